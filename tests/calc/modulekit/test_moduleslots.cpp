// The slot tables the engine hands to modules, called from a module built with the
// module kit (tests/testlibs/calcslots.cpp): the settings object in both text modes, a
// field, and the engine document's call-back object in both text modes, also after
// its document is gone. The module answers what did not come back as expected.

#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/textfield.h"
#include "calc/settings/robjectpolaformul.h"
#include "core/lists/stringlistintf.h"
#include "interfaces/abi/widestring.h"
#include "interfaces/appevents.h"
#include "platform/os/library.h"
#include "tests/calc/fields/fieldfakes.h"
#include "tests/calc/settings/fakerobjectowner.h"

#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using platform::IntfPtr;
using namespace Qt::StringLiterals;

class ModuleSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString file = QStringLiteral(FZ_CALC_SLOTS_MODULE);
        platform::SetAllowedLibraryFolders(u"tests"_qs, {QFileInfo(file).absolutePath()});
        module = platform::LoadLibrary(file);
        ASSERT_NE(module, nullptr);
        static const interfaces::TFzHostFunctions host{sizeof(interfaces::TFzHostFunctions),
                                                       &FzWideStrAlloc,
                                                       &FzWideStrFree,
                                                       &FzArrayAlloc,
                                                       &FzArrayFree,
                                                       &FzWideStrArrayFree};
        auto setHost = reinterpret_cast<interfaces::TFzSetHostFunctions>(
            platform::GetProcAddress(module, interfaces::kExportSetHostFunctions));
        ASSERT_NE(setHost, nullptr);
        setHost(&host);
    }
    void TearDown() override
    {
        if (module)
            platform::FreeLibrary(module);
        platform::ResetAllowedLibraryFolders();
    }

    template <class Arg>
    QString Call(const char* name, Arg* arg)
    {
        using TCheck = interfaces::TWideStr (*)(Arg*) noexcept;
        auto check = reinterpret_cast<TCheck>(platform::GetProcAddress(module, name));
        if (!check)
            return u"no export "_qs + QString::fromLatin1(name);
        interfaces::WideStrHolder answer(check(arg));
        return QString::fromUtf16(answer.Get(), answer.Length());
    }

    platform::HMODULE module = nullptr;
};

// The settings object as the module meets it: an amount field being calculated, a
// document, the tax-scale stream and the field-number list.
struct SettingsForModule
{
    testsupport::TFakeRObjectOwner owner;
    IntfPtr<calc::TRObjectPolaFormul_Implement> object{core::New<calc::TRObjectPolaFormul_Implement>(&owner)};
    IntfPtr<interfaces::IStringList> list = core::NewStringList();

    explicit SettingsForModule(bool wide)
    {
        owner.wide = wide;
        owner.calculatedType = interfaces::vt_Currency;
        owner.streams = {{u"PROGRESSIVEPIT"_qs, u"0.17;85528"_qs}};
        object->Set_tabNumPol(list.Get());
    }
};

TEST_F(ModuleSlots, WideSettingsObject)
{
    SettingsForModule s(true);
    const int32_t listRefs = s.list->_AddRef() - 1;
    s.list->_Release();
    EXPECT_EQ(Call<interfaces::IRObjectPolaFormul>("CheckRObject", s.object.Get()), QString());
    EXPECT_EQ(s.owner.dec, 2);
    EXPECT_EQ(s.owner.round, 0.01L);
    EXPECT_EQ(s.owner.terminates, 1);
    EXPECT_TRUE(s.owner.errors.isEmpty());
    EXPECT_EQ(s.list->_AddRef() - 1, listRefs); // the module released its reference
    s.list->_Release();
    // The checks bite: a second round finds the values of the first, not the defaults.
    EXPECT_TRUE(Call<interfaces::IRObjectPolaFormul>("CheckRObject", s.object.Get())
                    .startsWith(u"znakDziesietny default; znakTysiecy without any"_qs));
}

TEST_F(ModuleSlots, AnsiSettingsObject)
{
    SettingsForModule s(false);
    EXPECT_EQ(Call<interfaces::IRObjectPolaFormulA>("CheckRObjectA", s.object.Get()), QString());
    EXPECT_EQ(s.owner.dec, 2);
    EXPECT_EQ(QString::fromUtf16(s.object->Get_alias()), u"Żółw"_qs); // stored wide
    EXPECT_TRUE(s.owner.errors.isEmpty());
}

TEST_F(ModuleSlots, Field)
{
    testsupport::TFakeFields document;
    document.choiceTables[12] = u"Tak=1"_qs;
    document.functions[12] = true;
    auto field = testsupport::NewField(&document, 12);
    field->SetNrPolaUzytkownika(u"P12"_qs);
    field->SetOpisPola(u"Opis"_qs);
    field->SetKolPorIndex(3);
    field->SetTabStop(true);
    const int32_t refs = field->RefCount();
    EXPECT_EQ(Call<interfaces::IFormulField>("CheckField", field->AsTecla3Field()), QString());
    EXPECT_EQ(field->RefCount(), refs);
    ASSERT_EQ(document.functionRuns.size(), 1u);
    EXPECT_EQ(document.functionRuns[0].second, 77);
    EXPECT_TRUE(document.moduleErrors.isEmpty());
}

// --- The call-back object of an engine document -------------------------------------------

// The document window as modules reach it: answers 6 to questions, "saved" to saving,
// and records what it is asked to open.
class TWindow : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IAppEvents>
{
public:
    void OnRefreshUserinterface(bool) noexcept override { }
    void OnCloseUserinterface(const QString&) noexcept override { }
    interfaces::TOnSaveFormulsResult OnSaveFormuls(bool, uintptr_t) noexcept override
    {
        return interfaces::TOnSaveFormulsResult::sft_Saved;
    }
    int32_t OnMessageBox(const QString&, const QString&, uint32_t) noexcept override { return 6; }
    void OnOpenWWW(const QString& url, const QString&) noexcept override { opened << url; }
    intptr_t OnGetWindowHandle() noexcept override { return 0; }
    intptr_t OnGetAppHandle() noexcept override { return 0; }
    QStringList opened;
};

class TFailingAmount : public calc::TKwotaField
{
public:
    using TKwotaField::TKwotaField;
    long double GetAsKwota() override { throw std::runtime_error("broken field"); }
};

// The document the module expects (see calcslots.cpp).
struct DocumentForModule
{
    IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    IntfPtr<TWindow> window{core::New<TWindow>()};

    DocumentForModule()
    {
        doc->SetDecimalSeparator(u',');
        doc->SetAppEvents(window.Get());
        Amount(10, 12.5L)->SetNrPolaUzytkownika(u"P.10"_qs);
        Amount(11, 7.25L);
        auto text = IntfPtr<calc::TTekstField>(core::New<calc::TTekstField>(doc.Get()));
        text->SetnrPola(20);
        doc->AddField(text.Get());
        text->SetAsTekst(u"Ala"_qs);
        auto group = IntfPtr<calc::TPrzelacznikiField>(core::New<calc::TPrzelacznikiField>(doc.Get()));
        group->SetnrPola(30);
        doc->AddField(group.Get());
        for (int32_t i = 0; i < 3; ++i) {
            auto box = IntfPtr<calc::TPrzelacznikField>(core::New<calc::TPrzelacznikField>(doc.Get()));
            box->SetnrPola(30);
            box->SetIndex(i);
            group->AddBit(box.Get());
        }
        group->SetAsBits(calc::TBitsValue().set(2));
        auto date = IntfPtr<calc::TDataField>(core::New<calc::TDataField>(doc.Get()));
        date->SetnrPola(50);
        doc->AddField(date.Get());
        date->SetAsData(45000);
        doc->PolaFormul()->SetIsModified(false);
    }
    calc::TKwotaField* Amount(uint16_t nr, long double value)
    {
        auto f = IntfPtr<calc::TKwotaField>(core::New<calc::TKwotaField>(doc.Get()));
        f->SetnrPola(nr);
        f->SetDec(2);
        doc->AddField(f.Get());
        f->SetAsKwota(value);
        return f.Get();
    }
};

TEST_F(ModuleSlots, CallBackObjectWide)
{
    DocumentForModule d;
    EXPECT_EQ(Call<interfaces::IPolaFormul>("CheckPolaFormul", d.doc->PolaFormulEx()), QString());
    // Only the web address went on to the window.
    EXPECT_EQ(d.window->opened, QStringList{u"https://www.podatki.gov.pl/"_qs});
    std::vector<uint8_t> commands;
    for (const auto& c : d.doc->PolaFormul()->Kolejki().FListaRozkazow)
        commands.push_back(c->GetTypRozkazu());
    EXPECT_EQ(commands, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(d.doc->ErrorCount(), d.doc->PolaFormul()->ErrCount()) << "no failure was recorded besides";
}

TEST_F(ModuleSlots, CallBackObjectAnsi)
{
    DocumentForModule d;
    EXPECT_EQ(
        Call<interfaces::IPolaFormulA>("CheckPolaFormulA", static_cast<interfaces::IPolaFormulA*>(d.doc->PolaFormul())),
        QString());
    EXPECT_EQ(interfaces::TakeWideStr(d.doc->PolaFormulEx()->GetTekst(22)), u"Żółw"_qs);
}

TEST_F(ModuleSlots, AModuleReleasesTheCallBackObjectAfterTheDocument)
{
    {
        DocumentForModule d;
        EXPECT_EQ(Call<interfaces::IPolaFormul>("HoldCallBack", d.doc->PolaFormulEx()), QString());
    }
    EXPECT_EQ(Call<interfaces::IPolaFormul>("UseHeldCallBack", nullptr), QString());
}

TEST_F(ModuleSlots, AFailureInsideTheProgramReachesTheModuleAsNothing)
{
    DocumentForModule d;
    auto failing = IntfPtr<TFailingAmount>(core::New<TFailingAmount>(d.doc.Get()));
    failing->SetnrPola(13);
    d.doc->AddField(failing.Get());
    EXPECT_EQ(Call<interfaces::IPolaFormul>("ReadFailingField", d.doc->PolaFormulEx()), QString());
    // Each failure is a system error of the high level for the document.
    ASSERT_EQ(d.doc->ErrorCount(), 3);
    EXPECT_EQ(d.doc->ErrorRange(), interfaces::er_High);
    EXPECT_TRUE(d.doc->GetErrors(0).startsWith(u"GetKwota: broken field"_qs)) << d.doc->GetErrors(0).toStdString();
}

} // namespace
