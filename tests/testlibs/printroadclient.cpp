// A client that prints through the form-filling interface the way another maker's module
// does: built against abi/ alone, it reaches the program's exports by name and
// calls everything through the interfaces' tables. It keeps the print dialog's stored
// texts in a store of its own (seeded and read back by the test), registers the form
// definition it was given when the program asks for it, fills documents and opens the
// print window in the show mode the test chooses. Texts cross as zero-terminated UTF-16.
#include "abi/automation.h"
#include "abi/printmodule.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

using namespace interfaces;

extern "C" {
void FormZUVMainInterface_ver1_2(IInterface* FeedBack, IInterface** Main) noexcept;
}

namespace {

std::string g_prFailure;

void PrFail(const char* what, int line)
{
    if (g_prFailure.empty()) {
        char text[256];
        std::snprintf(text, sizeof text, "line %d: %s", line, what);
        g_prFailure = text;
    }
}
#define PR_CHECK(x)                                                                                                    \
    do {                                                                                                               \
        if (!(x))                                                                                                      \
            PrFail(#x, __LINE__);                                                                                      \
    } while (0)

std::u16string PrText(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::u16string PrVariantText(const TAutoVariant& v)
{
    if (v.vt != avString || !v.vString)
        return {};
    return std::u16string(v.vString, size_t(FzWideStrLength(v.vString)));
}

struct PrVariant
{
    TAutoVariant v;
    explicit PrVariant(const std::u16string& text)
    {
        AutoVariantInit(&v);
        v.vt = avString;
        v.vString = FzWideStrAlloc(text.c_str(), int32_t(text.size()));
    }
    ~PrVariant() { AutoVariantClear(&v); }
    PrVariant(const PrVariant&) = delete;
    PrVariant& operator=(const PrVariant&) = delete;
};

std::u16string PrKey(int32_t kind, const std::u16string& id)
{
    std::u16string key;
    for (char c : std::to_string(kind))
        key += char16_t(c);
    return key + u'|' + id;
}

// The client's call-back: its store, the definition it gives, and what the window told.
class PrFeedBack final : public IMainEvents_v1_1
{
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override
    {
        if (iid == IInterface::IID || iid == IFeedBack::IID || iid == IMainEvents_v1_1::IID) {
            _AddRef();
            *obj = this;
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() noexcept override { return ++count; }
    int32_t _Release() noexcept override
    {
        const int32_t n = --count;
        if (n == 0)
            delete this;
        return n;
    }
    WordBool LoadData(const TAutoVariant& DataID, int32_t DataType, TAutoVariant* Data) noexcept override
    {
        const std::u16string key = PrKey(DataType, PrVariantText(DataID));
        log += u"load " + key + u'\n';
        AutoVariantClear(Data);
        const auto found = store.find(key);
        if (found == store.end())
            return WordFalse;
        Data->vt = avString;
        Data->vString = FzWideStrAlloc(found->second.c_str(), int32_t(found->second.size()));
        return WordTrue;
    }
    WordBool SaveData(const TAutoVariant& DataID, int32_t DataType, const TAutoVariant& Data) noexcept override
    {
        const std::u16string key = PrKey(DataType, PrVariantText(DataID));
        log += u"save " + key + u'\n';
        store[key] = PrVariantText(Data);
        return WordTrue;
    }
    HRESULT DeleteData(const TAutoVariant& DataID, int32_t DataType) noexcept override
    {
        const std::u16string key = PrKey(DataType, PrVariantText(DataID));
        log += u"delete " + key + u'\n';
        store.erase(key);
        return S_OK;
    }
    HRESULT RegisterFormDefinition(IMain_ver1_0* Main, const TAutoVariant&) noexcept override
    {
        ++asked;
        if (Main && !definition.empty()) {
            PrVariant data(definition);
            Main->RegisterFormsDefinitionsFromData(data.v);
        }
        return S_OK;
    }
    HRESULT PrintWindowCloseQuery(IPrintWindow_ver1_0*, WordBool*) noexcept override { return S_OK; }
    HRESULT PrintWindowClose(IPrintWindow_ver1_0*) noexcept override
    {
        ++closed;
        return S_OK;
    }

    std::atomic<int32_t> count{1};
    std::u16string definition;
    std::map<std::u16string, std::u16string> store;
    std::u16string log;
    int asked = 0;
    int closed = 0;
};

PrFeedBack* g_prFeedBack = nullptr;
IMain_ver1_2* g_prMain = nullptr;
ISetForms_ver1_2* g_prSet = nullptr;
IPrintWindow_ver1_3* g_prWindow = nullptr;
std::u16string g_prAnswer;

template <class T>
void PrRelease(T*& object)
{
    if (object)
        object->_Release();
    object = nullptr;
}

// One field of a form: "V" sets the value, anything else the visible text.
void PrFillField(IForm_ver1_1* form, const std::u16string& how, const std::u16string& symbol,
                 const std::u16string& value)
{
    PrVariant name(symbol);
    IField_ver1_1* field = nullptr;
    PR_CHECK(form->Get_Field(name.v, &field) == S_OK && field);
    if (!field)
        return;
    PrVariant text(value);
    if (how == u"V")
        PR_CHECK(field->Set_FieldValue(text.v) == S_OK);
    else
        PR_CHECK(field->Set_VisibleText(text.v) == S_OK);
    field->_Release();
}

} // namespace

#define PR_EXPORT extern "C" __attribute__((visibility("default")))

// Loads the program's 1.2 main object with this client's call-back, which answers every
// definition request with Definition, and makes a form set. 0 when it holds.
PR_EXPORT int32_t PrClientStart(const char16_t* Definition) noexcept
{
    g_prFailure.clear();
    g_prFeedBack = new PrFeedBack;
    g_prFeedBack->definition = PrText(Definition);
    IInterface* raw = nullptr;
    FormZUVMainInterface_ver1_2(g_prFeedBack, &raw);
    g_prMain = static_cast<IMain_ver1_2*>(raw);
    PR_CHECK(g_prMain != nullptr);
    if (!g_prMain)
        return 1;
    IMainEvents_v1_1* events = nullptr;
    PR_CHECK(g_prMain->Get_Events(&events) == S_OK && events == g_prFeedBack); // no older object in the way
    if (events)
        events->_Release();
    g_prSet = g_prMain->NewSetForms_ver1_2();
    PR_CHECK(g_prSet != nullptr);
    return g_prFailure.empty() ? 0 : 1;
}

// A block in the client's store, as the program would find it.
PR_EXPORT void PrClientSeed(int32_t Kind, const char16_t* Key, const char16_t* Value) noexcept
{
    if (g_prFeedBack)
        g_prFeedBack->store[PrKey(Kind, PrText(Key))] = PrText(Value);
}

// A stored block (valid until the next call), null when none.
PR_EXPORT const char16_t* PrClientStored(int32_t Kind, const char16_t* Key) noexcept
{
    if (!g_prFeedBack)
        return nullptr;
    const auto found = g_prFeedBack->store.find(PrKey(Kind, PrText(Key)));
    if (found == g_prFeedBack->store.end())
        return nullptr;
    g_prAnswer = found->second;
    return g_prAnswer.c_str();
}

// Every request of the store so far, one "load|save|delete kind|key" per line.
PR_EXPORT const char16_t* PrClientLog() noexcept
{
    g_prAnswer = g_prFeedBack ? g_prFeedBack->log : std::u16string();
    return g_prAnswer.c_str();
}

// How many times the program asked for a definition, and told of a closed window.
PR_EXPORT int32_t PrClientAsked() noexcept
{
    return g_prFeedBack ? g_prFeedBack->asked : -1;
}
PR_EXPORT int32_t PrClientClosed() noexcept
{
    return g_prFeedBack ? g_prFeedBack->closed : -1;
}

// A document of Symbol titled Title, its fields filled from lines "how|symbol|value"
// (how "V": the value, else the visible text). 0 when every call held.
PR_EXPORT int32_t PrClientAddDocument(const char16_t* Symbol, const char16_t* Title, const char16_t* Fields) noexcept
{
    if (!g_prSet)
        return 1;
    PrVariant symbol(PrText(Symbol));
    IForm_ver1_1* form = g_prSet->NewForm(symbol.v);
    PR_CHECK(form != nullptr);
    if (!form)
        return 1;
    PrVariant title(PrText(Title));
    PR_CHECK(form->Set_Title(title.v) == S_OK);
    const std::u16string lines = PrText(Fields);
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find(u'\n', start);
        if (end == std::u16string::npos)
            end = lines.size();
        const std::u16string line = lines.substr(start, end - start);
        start = end + 1;
        const size_t a = line.find(u'|');
        const size_t b = a == std::u16string::npos ? a : line.find(u'|', a + 1);
        if (b == std::u16string::npos)
            continue;
        PrFillField(form, line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1));
    }
    form->_Release();
    return g_prFailure.empty() ? 0 : 1;
}

// Opens a 1.3 print window over the set: default action, title, PDF folder, owner window
// and show mode, then Show. IsCancel gets the window's answer after Show (-1 when the
// call failed). The window object is kept until PrClientStop, as a client must keep it
// until the window tells it closed. 0 when every call held.
PR_EXPORT int32_t PrClientShow(int32_t Mode, intptr_t Parent, int32_t Action, const char16_t* PdfDir,
                               const char16_t* Title, int32_t* IsCancel) noexcept
{
    if (!g_prSet)
        return 1;
    PrRelease(g_prWindow);
    g_prWindow = g_prSet->NewPrintWindow_ver1_3();
    PR_CHECK(g_prWindow != nullptr);
    if (!g_prWindow)
        return 1;
    PR_CHECK(g_prWindow->Set_DefaultAction(Action) == S_OK);
    PrVariant title(PrText(Title));
    PR_CHECK(g_prWindow->Set_PrintTitle(title.v) == S_OK);
    if (PdfDir)
        g_prWindow->Set_PDFDir(PdfDir);
    TWideStr dir = g_prWindow->Get_PDFDir();
    PR_CHECK(PrText(PdfDir) == (dir ? std::u16string(dir, size_t(FzWideStrLength(dir))) : std::u16string()));
    FzWideStrFree(dir);
    PR_CHECK(g_prWindow->Set_ParentWindowHandle(Parent) == S_OK);
    PR_CHECK(g_prWindow->Set_ShowMode(Mode) == S_OK);
    PR_CHECK(g_prWindow->Show() == S_OK);
    WordBool cancel = WordFalse;
    const bool read = g_prWindow->Get_IsCancel(&cancel) == S_OK;
    PR_CHECK(read);
    if (IsCancel)
        *IsCancel = read ? (cancel ? 1 : 0) : -1;
    return g_prFailure.empty() ? 0 : 1;
}

// The window's handle through the interface (makes the window when there is none).
PR_EXPORT intptr_t PrClientWindowHandle() noexcept
{
    return g_prWindow ? g_prWindow->WindowHandle() : 0;
}

// The first check that failed, empty when none.
PR_EXPORT const char* PrClientFailure() noexcept
{
    return g_prFailure.c_str();
}

// Lets everything go: the window object, the set, the main object, the call-back.
PR_EXPORT void PrClientStop() noexcept
{
    PrRelease(g_prWindow);
    PrRelease(g_prSet);
    PrRelease(g_prMain);
    PrRelease(g_prFeedBack);
}
