// A client of the form-filling interface built against abi/ alone, as a
// module of another maker would be: it reaches the program's three exports by name
// (resolved in the program when the library loads) and calls everything through the
// interfaces' tables. PrintClientRun runs the whole road and reports the first check
// that failed; PrintClientMain hands the main object it holds to the test.
#include "abi/automation.h"
#include "abi/printmodule.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace interfaces;

extern "C" {
// Each entry point hands back an object through Main with a reference that the caller must
// release. PrintClientRun expects the three to give three different objects.
void FormZUVMainInterface(IInterface* FeedBack, IInterface** Main) noexcept;
void FormZUVMainInterface_ver1_1(IInterface* FeedBack, IInterface** Main) noexcept;
void FormZUVMainInterface_ver1_2(IInterface* FeedBack, IInterface** Main) noexcept;
}

namespace {

// Holds the text of the first failure only. PrintClientRun empties it at the start and copies it
// out at the end.
char g_failure[512];
int g_failed = 0;

// A failed check is counted but does not stop the run, so code after a check must test a pointer
// again before using it.
void Check(bool ok, const char* what, int line)
{
    if (ok)
        return;
    if (g_failed++ == 0)
        std::snprintf(g_failure, sizeof g_failure, "line %d: %s", line, what);
}
// The expression is evaluated exactly once, so calls with side effects can stand inside a check.
// Its source text and line become the failure message.
#define PC_CHECK(x) Check((x), #x, __LINE__)

// UTF-16 helpers without any library.
bool SameText(const char16_t* a, int32_t n, const char16_t* b)
{
    int32_t i = 0;
    for (; i < n && b[i]; ++i)
        if (a[i] != b[i])
            return false;
    // Equal only when both texts end together: "KL" with n = 2 against "KLIENT" leaves the loop at
    // i = 2, where b[2] is 'I', so the answer is false.
    return i == n && b[i] == 0;
}

// Owns one variant for a scope: initialised on construction, cleared on destruction, so strings
// put into it or read into it need no separate free.
struct PcVariant
{
    TAutoVariant v;
    PcVariant() { AutoVariantInit(&v); }
    explicit PcVariant(const char16_t* text)
    {
        AutoVariantInit(&v);
        v.vt = avString;
        v.vString = FzWideStrAlloc(text, -1);
    }
    ~PcVariant() { AutoVariantClear(&v); }
    bool Is(const char16_t* text) const
    {
        // An empty variant counts as equal to empty text; any other type that is not a string
        // never matches.
        if (v.vt != avString)
            return text[0] == 0 && v.vt == avEmpty;
        return SameText(v.vString, FzWideStrLength(v.vString), text);
    }
};

// The client's call-back: counts the definitions asked for and answers with Text.
class PcFeedBack final : public IMainEvents_v1_1
{
public:
    // One pointer serves all three ids because the class has a single base. Success adds a
    // reference for the caller; an unknown id sets the result to null.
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
        // The new count is kept in a local because the member is gone once the object deletes
        // itself.
        const int32_t n = --count;
        if (n == 0)
            delete this;
        return n;
    }
    WordBool LoadData(const TAutoVariant&, int32_t, TAutoVariant* Data) noexcept override
    {
        AutoVariantClear(Data);
        return WordFalse;
    }
    WordBool SaveData(const TAutoVariant&, int32_t, const TAutoVariant&) noexcept override { return WordFalse; }
    HRESULT DeleteData(const TAutoVariant&, int32_t) noexcept override { return S_OK; }
    HRESULT RegisterFormDefinition(IMain_ver1_0* Main, const TAutoVariant& Symbol) noexcept override
    {
        // Counted before the test for text, so a request that registers nothing still shows in
        // asked.
        ++asked;
        // With no Text the answer is still S_OK but nothing is registered, which is how the second
        // call-back makes NewForm come back empty.
        if (Main && Text && Symbol.vt == avString) {
            PcVariant data(Text);
            Main->RegisterFormsDefinitionsFromData(data.v);
        }
        return S_OK;
    }
    HRESULT PrintWindowCloseQuery(IPrintWindow_ver1_0*, WordBool*) noexcept override { return S_OK; }
    HRESULT PrintWindowClose(IPrintWindow_ver1_0*) noexcept override { return S_OK; }

    // Starts at one for the code that created the object; PrintClientRun drops that reference at
    // its end.
    std::atomic<int32_t> count{1};
    int asked = 0;
    // Borrowed, not copied: the buffer must stay valid for as long as a definition may be asked
    // for.
    const char16_t* Text = nullptr;
};

// Carries one reference from PrintClientRun until PrintClientRelease, so the object outlives the
// run.
IMain_ver1_2* g_main = nullptr;

// A result that is not null carries its own reference, which the caller releases. A null object
// gives null.
template <class T>
T* Query(IInterface* object, const TGUID& iid)
{
    void* found = nullptr;
    return object && object->QueryInterface(iid, &found) == S_OK ? static_cast<T*>(found) : nullptr;
}

// Uses the caller's form without releasing it. If either field is missing, the rest of the
// function is skipped.
void RunFields(IForm_ver1_1* form)
{
    PcVariant symbol(u"NAZWISKO");
    IField_ver1_1* field = nullptr;
    PC_CHECK(form->Get_Field(symbol.v, &field) == S_OK && field);
    if (!field)
        return;
    PcVariant visible(u"KOWALSKI Jan");
    PC_CHECK(field->Set_VisibleText(visible.v) == S_OK);
    PC_CHECK(field->Set_Color(0x00FF00) == S_OK);
    PcVariant font(u"Arial");
    PC_CHECK(field->Set_FontName(font.v) == S_OK);
    PC_CHECK(field->Set_FontBold(WordTrue) == S_OK);
    PC_CHECK(field->Set_FontItalic(WordFalse) == S_OK);
    PcVariant read;
    PC_CHECK(field->Get_VisibleText(&read.v) == S_OK && read.Is(u"KOWALSKI Jan"));
    int32_t color = 0;
    PC_CHECK(field->Get_Color(&color) == S_OK && color == 0x00FF00);
    PC_CHECK(field->Get_FontName(&read.v) == S_OK && read.Is(u"Arial"));
    // Both start at the opposite of the expected value, so a getter that writes nothing fails its
    // check.
    WordBool bold = 0, italic = -1;
    PC_CHECK(field->Get_FontBold(&bold) == S_OK && bold == WordTrue);
    PC_CHECK(field->Get_FontItalic(&italic) == S_OK && italic == WordFalse);
    // The variant still holds "Arial" from the font check, so a call that leaves it untouched is
    // caught by the next line.
    field->Symbol(&read.v);
    PC_CHECK(read.Is(u"NAZWISKO"));
    IForm_ver1_1* owner = nullptr;
    PC_CHECK(field->Get_MainForm(&owner) == S_OK && owner == form);
    if (owner)
        owner->_Release();
    field->_Release();

    // A date through the date field, and the error line of a bad one.
    PcVariant dateSymbol(u"DATA");
    PC_CHECK(form->Get_Field(dateSymbol.v, &field) == S_OK && field);
    if (!field)
        return;
    PcVariant date(u"31-12-2024");
    PC_CHECK(field->Set_AsDateTime(date.v) == S_OK);
    PC_CHECK(field->Get_AsDateTime(&read.v) == S_OK && read.Is(u"31-12-2024"));
    PcVariant wrong(u"2024-12-31");
    // Year-first order is the bad input here, yet the setter must still return S_OK; the problem
    // shows only in the field's error list, read below through IBase.
    PC_CHECK(field->Set_AsDateTime(wrong.v) == S_OK);
    IBase* errors = Query<IBase>(field, IBase::IID);
    PC_CHECK(errors != nullptr);
    if (errors) {
        int32_t code = 0;
        PC_CHECK(errors->ErrorCount() >= 1);
        PC_CHECK(errors->Get_Errors(0, &code) == S_OK && code == 1);
        errors->_Release();
    }
    field->_Release();
}

} // namespace

// The road of a client: 0 when every check held, else the number that failed, and the
// first one's text in Failure.
extern "C" __attribute__((visibility("default"))) int32_t PrintClientRun(const char16_t* Definition, char* Failure,
                                                                         int32_t Size) noexcept
{
    g_failed = 0;
    g_failure[0] = 0;
    auto* first = new PcFeedBack;
    auto* second = new PcFeedBack;
    // Only the first call-back gets a definition; the second keeps a null Text.
    first->Text = Definition;

    // 1.2: one object; the first call-back stays.
    IInterface* raw = nullptr;
    FormZUVMainInterface_ver1_2(first, &raw);
    IInterface* again = nullptr;
    FormZUVMainInterface_ver1_2(second, &again);
    // Both calls must give the same object, each with its own reference; the extra one is released
    // next and the one in raw passes to g_main.
    PC_CHECK(raw && raw == again);
    if (again)
        again->_Release();
    g_main = static_cast<IMain_ver1_2*>(raw);
    if (g_main) {
        IMainEvents_v1_1* events = nullptr;
        PC_CHECK(g_main->Get_Events(&events) == S_OK && events == first);
        if (events)
            events->_Release();
        // Needs a main object in which nothing has been registered yet; the same count is expected
        // to be 1 after NewForm.
        PC_CHECK(g_main->FormDefinitionCount() == 0);
        PC_CHECK(g_main->Set_ApplicationHandle(0x1234) == S_OK);
        intptr_t handle = 0;
        PC_CHECK(g_main->Get_ApplicationHandle(&handle) == S_OK && handle == 0x1234);
        IFormsFooter* footer = nullptr;
        PC_CHECK(g_main->Get_FormsFooter(&footer) == S_OK && footer);
        if (footer) {
            PcVariant text(u"Stopka klienta");
            PC_CHECK(footer->Set_Text(text.v) == S_OK);
            footer->_Release();
        }

        ISetForms_ver1_2* set = g_main->NewSetForms_ver1_2();
        PC_CHECK(set != nullptr);
        if (set) {
            // Print windows are made lazily: making and releasing one opens nothing.
            IPrintWindow_ver1_3* window = set->NewPrintWindow_ver1_3();
            PC_CHECK(window != nullptr);
            if (window)
                window->_Release();
            PcVariant symbol(u"KLIENT");
            IForm_ver1_1* form = set->NewForm(symbol.v);
            PC_CHECK(form != nullptr);
            // NewForm must fetch the unknown symbol through the call-back kept from the first
            // call: one request there, none to the second.
            PC_CHECK(first->asked == 1 && second->asked == 0);
            PC_CHECK(g_main->FormDefinitionCount() == 1);
            const char16_t* name = nullptr;
            // Six is the length of KLIENT. A shorter name mismatches at its terminator, so the
            // comparison reads no further.
            PC_CHECK(g_main->Get_FormDefinitionSymbols(0, &name) == S_OK && name && SameText(name, 6, u"KLIENT"));
            if (form) {
                PcVariant title(u"Tytuł");
                PC_CHECK(form->Set_Title(title.v) == S_OK);
                PcVariant read;
                PC_CHECK(form->Get_Title(&read.v) == S_OK && read.Is(u"Tytuł"));
                ISetForms_ver1_1* owner = nullptr;
                PC_CHECK(form->Get_MainSetForms(&owner) == S_OK && owner == set);
                if (owner)
                    owner->_Release();
                RunFields(form);
                form->_Release();
            }
            set->_Release();
        }
        // The 1.0 interface of the same object.
        IMain_ver1_0* old = Query<IMain_ver1_0>(g_main, IMain_ver1_0::IID);
        PC_CHECK(old != nullptr);
        if (old) {
            // The definition registered through the 1.2 interface must be visible here too, since
            // both interfaces belong to one object.
            PC_CHECK(old->FormDefinitionCount() == 1);
            old->_Release();
        }
    }

    // 1.0: the call-back is replaced on every call.
    IInterface* m10 = nullptr;
    FormZUVMainInterface(first, &m10);
    IInterface* m10b = nullptr;
    FormZUVMainInterface(second, &m10b);
    PC_CHECK(m10 && m10 == m10b && static_cast<IInterface*>(g_main) != m10);
    // Borrows the reference held in m10, which is released near the end, so main10 itself is not
    // released.
    if (auto* main10 = static_cast<IMain_ver1_0*>(m10)) {
        ISetForms_ver1_0* set = main10->NewSetForms();
        PcVariant symbol(u"INNY");
        IForm_ver1_0* form = set ? set->NewForm(symbol.v) : nullptr;
        PC_CHECK(form == nullptr); // the second call-back has nothing to give
        // The second call-back goes from 0 to 1 while the first stays at 1 from the 1.2 part,
        // which shows that the 1.0 object asks the latest one.
        PC_CHECK(second->asked == 1 && first->asked == 1);
        if (set)
            set->_Release();
    }
    // 1.1 keeps an object of its own.
    IInterface* m11 = nullptr;
    FormZUVMainInterface_ver1_1(second, &m11);
    PC_CHECK(m11 && m11 != m10 && m11 != static_cast<IInterface*>(g_main));
    if (m11) {
        // The 1.1 object must refuse the 1.2 interface.
        PC_CHECK(Query<IMain_ver1_2>(m11, IMain_ver1_2::IID) == nullptr);
        m11->_Release();
    }
    // The two pointers are equal, but each call gave a reference, so both are released.
    if (m10b)
        m10b->_Release();
    if (m10)
        m10->_Release();

    first->_Release();
    second->_Release();
    if (Failure && Size > 0) {
        // strncpy adds no terminator when the text fills the space, so the last byte is set by
        // hand: Size 5 gives at most 4 characters and a zero.
        std::strncpy(Failure, g_failure, size_t(Size) - 1);
        Failure[Size - 1] = 0;
    }
    return g_failed;
}

// The 1.2 main object the client holds (no reference for the caller); null when none.
extern "C" __attribute__((visibility("default"))) IInterface* PrintClientMain() noexcept
{
    return g_main;
}

// Lets the main object go.
extern "C" __attribute__((visibility("default"))) void PrintClientRelease() noexcept
{
    // Clearing the pointer afterwards makes a second call harmless and lets PrintClientMain answer
    // null.
    if (g_main)
        g_main->_Release();
    g_main = nullptr;
}
