/*
 * Drives TTecla3Fields and the call-back object it owns through a scripted module adapter and
 * checks what each side sees of the other. A typical test makes a module with Module() and a
 * document with Doc(), joins them with SetTecla3DLL, then calls the document or plays the module
 * by calling its IPolaFormulEx. The fake's public members hold both the answers to give and the
 * traces of calls received, so a test sets them before the call that reads them. Fields are added
 * after binding, because binding a new module empties the field lists. Process-wide state such as
 * services, allowed folders, the destroy watch and g_log outlives a document, so the tests that
 * touch it reset it.
 */
#include "calc/document/tecla3document.h"

#include "calc/extproc/extprocs.h"
#include "calc/fields/kwotafield.h"
#include "core/base/automation.h"
#include "core/files/fileutils.h"
#include "interfaces/errorobject.h"
#include "interfaces/privatefonts.h"
#include "interfaces/registrylookup.h"
#include "platform/os/library.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "tests/calc/fields/fieldfakes.h"
#include "tests/support/fake_modules.h"
#include "tests/support/null_moduleadapter.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <vector>

namespace {

using calc::document::TTecla3Fields;
using interfaces::er_High;
using interfaces::er_info;
using interfaces::er_Low;
using interfaces::er_Mid;
using interfaces::er_none;
using platform::IntfPtr;

// Written by the destructors of TFakeModule and TLoggedField and by the destroy watch of the
// lifetime test. A fake module adds its entry in whichever test it dies, so a test that compares
// the whole log has to clear it first.
QStringList g_log;

// A module adapter answering from its members; it logs when it is released.
class TFakeModule : public testsupport::TNullModuleAdapter
{
public:
    // Runs when the last reference goes, so the place of this entry in g_log tells at which step
    // of its destruction the document let go of the module.
    ~TFakeModule() override { g_log << QStringLiteral("module released"); }

    // Binding carries these values over into the document. Other tests lean on them without
    // repeating them: the "same decimal" and "same format" cases of the setter test count on ','
    // and dd-MM-yyyy being in force already, so a changed default here also has to be changed
    // there.
    bool crossed = true, useTh = true, zak = true, kontrola = true, active = true;
    QChar dateSep = u'-', dec = u',', th = u' ';
    QString dateFormat = QStringLiteral("dd-MM-yyyy"), caption = QStringLiteral("Nowy PIT"),
            symbol = QStringLiteral("PIT-X");
    // The folder part of libFile is what counts: help addresses are built under /moduly/pit, and
    // outside libraries and fonts are looked up beside this path. The file itself need not exist;
    // the tests with a temporary folder name a PIT.Q3M they do not create.
    QString help, libFile = QStringLiteral("/moduly/pit/PIT.Q3M"), digXName, packID, scripts, xml, xmlRes;
    QString dataStream;
    interfaces::TMode mode = interfaces::f3m_VKD5;
    // The DigX test finds its resources with this handle and loses them after changing it to 8, so
    // the value has to agree with the one the fake resource service answers for.
    intptr_t handle = 7;
    // Counters let a test tell a kept answer from one asked for again. xmlReads is raised by both
    // GetXML and GetXMLUseRes, so it stays a total of definition reads whichever form the mode
    // selects.
    int xmlReads = 0, scriptReads = 0, closes = 0, saves = 0, inits = 0;
    // Recorded page entries by page.
    std::vector<std::vector<interfaces::TRProjectArr>> pages;

    int32_t ModuleVersion() override { return 1; }
    bool CzyPustePolaPrzekreslone() override { return crossed; }
    bool GetActive() override { return active; }
    QString GetDataStream(interfaces::IPolaFormulEx*) override { return dataStream; }
    QString GetFormatDaty() override { return dateFormat; }
    QString GetFormulSymbol() override { return symbol; }
    int32_t GetFormulVersion() override { return 1; }
    QString GetLibFileName() override { return libFile; }
    interfaces::TMode GetMode() override { return mode; }
    // at() throws for a page or entry out of range, so an engine loop that runs past PageCount or
    // ProjectArrCount fails the test instead of reading foreign memory. The returned item is a
    // copy, but its InfoHdr still points into the TPageFixture that made it.
    interfaces::TRProjectArr GetProjectArrItems(int32_t PageIndex, int32_t Index) override
    {
        return pages.at(size_t(PageIndex)).at(size_t(Index));
    }
    QChar GetSeparatorDaty() override { return dateSep; }
    QChar GetSeparatorDec() override { return dec; }
    QChar GetSeparatorTh() override { return th; }
    QString GetTabPomocy() override { return help; }
    bool GetUseSeparatorTh() override { return useTh; }
    QString GetXML() override
    {
        ++xmlReads;
        return xml;
    }
    bool GetZakanczanieKwotBezDec() override { return zak; }
    QString GetDigXName(interfaces::IPolaFormulEx*) override { return digXName; }
    int32_t ProjectArrCount(int32_t Index) override { return int32_t(pages.at(size_t(Index)).size()); }
    QString ProponowanyOpis(interfaces::IPolaFormulEx*) override { return caption; }
    // The graph object changes the definition type by writing here, which is why the graph test
    // can read the result from the mode member.
    void SetMode(interfaces::TMode Value) override { mode = Value; }
    bool KontrolaUjemnychWartosci() override { return kontrola; }
    // Keeps the bare pointer without taking a reference. It serves for comparing identities while
    // the document lives and must not be followed after that.
    void UpdateBeforeClose(interfaces::IPolaFormulEx* APolaFormul) override
    {
        ++closes;
        seen = APolaFormul;
    }
    void UpdateBeforeSave(interfaces::IPolaFormulEx*) override { ++saves; }
    int32_t PageCount(bool) override { return int32_t(pages.size()); }
    QString GetScripts() override
    {
        ++scriptReads;
        return scripts;
    }
    QString GetDigXPackID(interfaces::IPolaFormulEx*) override { return packID; }
    uint8_t TrybObliczen(interfaces::IPolaFormulEx*) override { return 2; }
    void InitValues(interfaces::IPolaFormulEx*) override { ++inits; }
    QString GetXMLUseRes() override
    {
        ++xmlReads;
        return xmlRes;
    }
    intptr_t ResourceHandle() override { return handle; }
    // Hands out the address of a member, so the list is valid only while this module lives. A test
    // may fill it before or after binding, as the engine gets the live list and not a copy.
    const platform::TStringList* ListaSekcjiFormularza() override { return &sections; }
    platform::TStringList sections;

    // What the call-back object takes from the adapter.
    void SetPolaFormul_(interfaces::IPolaFormulEx* Value) override { bound = Value; }
    // Gives back what SetPolaFormul_ stored, without adding a reference: the returned pointer is
    // good only as long as bound holds the object.
    interfaces::IPolaFormulEx* GetPolaFormul_() override { return bound.Get(); }
    // The counter is what proves that the call-back object asks once and then keeps the procedure;
    // the returned pointer alone would look the same either way.
    void* GetProcObliczenia() override
    {
        ++procReads;
        return procObliczenia;
    }
    QString GetFieldCalcQueue(interfaces::IPolaFormulEx*) override { return calcQueue; }
    QString GetFieldTabsQueue(interfaces::IPolaFormulEx*) override { return tabsQueue; }
    bool TrwaBlokadaRozkazow() override { return commandsBlocked; }
    interfaces::IPolaFormulEx* seen = nullptr;
    // A counted reference, so while it is set the call-back object can outlive its document. The
    // document's end has to clear it, which the outliving test checks by reading it after the
    // document has gone.
    IntfPtr<interfaces::IPolaFormulEx> bound;
    void* procObliczenia = nullptr;
    int procReads = 0;
    QString calcQueue, tabsQueue;
    bool commandsBlocked = false;
};

// The caller gets a counted pointer of its own. Because the test keeps it after passing
// module.Get() to a document, the counters and the bound pointer can still be read once that
// document has been destroyed.
IntfPtr<TFakeModule> Module()
{
    return IntfPtr<TFakeModule>(core::New<TFakeModule>());
}

IntfPtr<TTecla3Fields> Doc()
{
    return IntfPtr<TTecla3Fields>(core::New<TTecla3Fields>());
}

// Calls one text getter of the settings object, chosen by member pointer. The getter returns a
// TWideStr that the caller has to dispose of; TakeWideStr takes it over and gives a QString, so
// the tests have no raw text to free.
QString Settings(TTecla3Fields& doc, interfaces::TWideStr (interfaces::IRObjectPolaFormul::*get)())
{
    return interfaces::TakeWideStr((doc.Settings().*get)());
}

// --- Creation and binding -------------------------------------------------------------------

class TAppEventsFake : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IAppEvents>
{
public:
    void OnRefreshUserinterface(bool) noexcept override { }
    // Keeps the ID it was given, so the test can tell that the close request named the right
    // document and not merely that a request came.
    void OnCloseUserinterface(const QString& ID) noexcept override { closed << ID; }
    interfaces::TOnSaveFormulsResult OnSaveFormuls(bool, uintptr_t) noexcept override
    {
        return interfaces::TOnSaveFormulsResult::sfr_NoSave;
    }
    // Counts the box and answers at once, so a message from the engine cannot hold up the run
    // waiting for a user.
    int32_t OnMessageBox(const QString&, const QString&, uint32_t) noexcept override
    {
        ++messages;
        return 0;
    }
    void OnOpenWWW(const QString&, const QString&) noexcept override { }
    // Any value other than 0 would do: it lets the test tell an answer that came from the window
    // from an empty default.
    intptr_t OnGetWindowHandle() noexcept override { return 77; }
    intptr_t OnGetAppHandle() noexcept override { return 0; }
    QStringList closed;
    int messages = 0;
};

// The call-back object exists from the document's creation, before a module is bound. After that
// the test changes fields and errors from one side and reads them from the other, which works only
// while both share one field list and one error list.
TEST(EngineDocument, OwnsItsCallBackObjectAndHandsItToTheModule)
{
    auto module = Module();
    auto doc = Doc();
    calc::TPolaFormul_implement* pf = doc->PolaFormul();
    ASSERT_NE(pf, nullptr);
    // The getter hands a reference over, as a module receives it.
    EXPECT_EQ(platform::AdoptIntf(pf->GetRObject()).Get(),
              static_cast<interfaces::IRObjectPolaFormul*>(&doc->Settings()));
    doc->SetTecla3DLL(module.Get());
    EXPECT_EQ(pf->GetTecla3DLL(), module.Get());
    doc->UpdateBeforeClose();
    EXPECT_EQ(module->seen, doc->PolaFormulEx()) << "module calls carry the document's call-back object";

    // The fields live in the call-back object: what the document adds a module reads
    // (after the build, which finds no pages in this module).
    doc->UpdatePolaFormul();
    auto field = testsupport::NewField(doc.Get(), 12);
    doc->AddField(field.Get());
    field->SetAsTekst(QStringLiteral("abc"));
    EXPECT_EQ(pf->Count(), 1);
    EXPECT_EQ(interfaces::TakeWideStr(pf->GetTekst(12)), QStringLiteral("abc"));
    EXPECT_EQ(doc->DataFieldCount(), 1);
    // A field a module creates in code is the document's too.
    pf->SetTekst(40, u"nowe");
    EXPECT_EQ(doc->DataFieldCount(), 2);
    // Positions count from 0, so Field(1) is the field that SetTekst(40) created behind field 12.
    // That it is found by its user symbol shows it was entered like one added through AddField.
    EXPECT_EQ(doc->FieldsByUserSymbolCount(doc->Field(1)->UserSymbol()), 1);

    // Module errors are the call-back object's list, seen by the document.
    pf->AddError(12, calc::rb_blad1, QStringLiteral("źle"));
    EXPECT_EQ(doc->ErrorCount(), 1);
    EXPECT_EQ(doc->GetErrors(0), QStringLiteral("źle"));
    // The opposite direction: the document adds the error, and the count seen by the module goes
    // from 1 to 2.
    doc->AddModuleError(3, calc::rb_informacja, QStringLiteral("info"));
    EXPECT_EQ(pf->ErrCount(), 2);

    // The window's events and the document's identity reach the window services.
    IntfPtr<TAppEventsFake> events(core::New<TAppEventsFake>());
    doc->SetAppEvents(events.Get());
    EXPECT_EQ(doc->GetAppEvents().Get(), events.Get());
    EXPECT_EQ(pf->WindowHandleUserInterface(), 77);
    pf->CloseUserinterface();
    EXPECT_EQ(events->closed, QStringList{doc->GetID()});
}

// A module may still hold its IPolaFormulEx when the document is destroyed, and held plays that
// part. The inner block ends the document's life while the object stays alive; from then on reads
// answer false or 0 and writes are dropped, so the object must not keep using the document's
// address.
TEST(EngineDocument, TheCallBackObjectOutlivesTheDocumentAnsweringNoField)
{
    auto module = Module();
    IntfPtr<interfaces::IPolaFormulEx> held;
    {
        auto doc = Doc();
        doc->SetTecla3DLL(module.Get());
        auto field = testsupport::NewField(doc.Get(), 5);
        doc->AddField(field.Get());
        // Two outside references now exist. This one sits in the module, where the document can
        // clear it on its way out; held lies outside the document's reach and keeps the object
        // alive.
        module->SetPolaFormul_(doc->PolaFormulEx());
        held = doc->PolaFormulEx();
        EXPECT_TRUE(held->JestPole(5));
    }
    EXPECT_EQ(module->bound.Get(), nullptr) << "the module's reference goes with the document";
    EXPECT_FALSE(held->JestPole(5));
    EXPECT_EQ(held->GetKwota(5), 0.0L);
    held->SetTekst(5, u"x"); // no document: nothing happens, nothing is reached
    EXPECT_EQ(held->FieldCount(), 0);
}

TEST(EngineDocument, TheFactoryIsTheProcessWideServiceAndBindsTheModule)
{
    interfaces::IEngineDocumentFactory* factory = platform::Service<interfaces::IEngineDocumentFactory>();
    ASSERT_EQ(factory, &calc::document::EngineDocumentFactory()) << "the engine's start-up installs it";
    auto module = Module();
    IntfPtr<interfaces::IFormularzeZUV_Doc> doc = factory->CreateDocument(module.Get());
    // The factory's result is known only by its interface. The cast back to the engine class is
    // needed to compare the module held by the document with the one held by its call-back object;
    // both have to be the module passed in.
    auto* engine = dynamic_cast<TTecla3Fields*>(doc.Get());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetTecla3DLL().Get(), module.Get());
    EXPECT_EQ(engine->PolaFormul()->GetTecla3DLL(), module.Get());
    EXPECT_EQ(doc->DefaultCaption(true), QStringLiteral("Nowy PIT"));
}

// Attachment calls have fixed answers here, false, 0 or null, even for a real second document, so
// a caller cannot read them as a sign of bad arguments. The format values are set through the
// interface and partly read back through the class, which shows that both ways reach one stored
// value.
TEST(EngineDocument, TheInterfaceAnswersAttachmentsAndItsOtherFixedOperations)
{
    auto doc = Doc();
    interfaces::IFormularzeZUV_Doc& intf = *doc;
    auto other = Doc();
    EXPECT_FALSE(intf.AddChildDoc(other.Get(), QStringLiteral("Z"), true, false, false));
    EXPECT_FALSE(intf.AddChildDocs({IntfPtr<interfaces::IFormularzeZUV_Doc>(other.Get())}, {}, true, false, false));
    EXPECT_EQ(intf.ChildDocCount(), 0);
    EXPECT_EQ(intf.ParentDocCount(), 0);
    EXPECT_EQ(intf.RemoveChildDoc(other.Get(), true, false), 0);
    EXPECT_EQ(intf.GetChildDoc(0), nullptr);
    EXPECT_EQ(intf.GetParentDoc(0), nullptr);
    EXPECT_EQ(intf.ChildDocSpecCount(), 0);
    EXPECT_EQ(intf.GetChildDocSpec(0), nullptr);
    EXPECT_EQ(intf.ParentDocSpecCount(), 0);
    EXPECT_EQ(intf.GetParentDocSpec(0), nullptr);
    EXPECT_FALSE(intf.IsChildDoc(other.Get()));
    EXPECT_FALSE(intf.IsParentDoc(other.Get()));

    // The internal format: the engine's fixed one until the document sets its own.
    EXPECT_EQ(intf.GetInternalDecimalSeparator_(), QChar(u'\u00B7'));
    EXPECT_EQ(intf.GetInternalDateFormat_(), QStringLiteral("yyyy-MM-dd"));
    intf.SetInternalDecimalSeparator_(u',');
    intf.SetInternalThousandSeparator_(u'.');
    intf.SetInternalDateSeparator_(u'/');
    intf.SetInternalDateFormat_(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(doc->InternalDecimalSeparator(), QChar(u','));
    EXPECT_EQ(intf.GetInternalThousandSeparator_(), QChar(u'.'));
    EXPECT_EQ(intf.GetInternalDateSeparator_(), QChar(u'/'));
    EXPECT_EQ(doc->InternalShortDateFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_FALSE(doc->GetModifiedFlag()) << "stored, nothing else";

    EXPECT_EQ(intf.GetDefaultCrossType(), interfaces::ct_x);
    intf.SetDefaultCrossType(interfaces::ct_dash);
    EXPECT_EQ(intf.GetDefaultCrossType(), interfaces::ct_dash);
    intf.SetHelpURL(QStringLiteral("https://example.org/pomoc"));
    EXPECT_EQ(intf.GetHelpURL(), QStringLiteral("https://example.org/pomoc"));
    EXPECT_EQ(intf.GetOnGetDataStream(), nullptr);
}

// --- Tax tables, outside procedures and the registry channel through the call-back object ---

TEST(EngineDocumentServices, TheTaxComesFromTheDocumentsStreamsAndFollowsTheirChanges)
{
    auto doc = Doc();
    interfaces::IPolaFormulEx* pf = doc->PolaFormulEx();
    // The tax alone cannot tell "nothing to pay" from "not computed", since both are 0.
    // GetresultOblPodDoch reports on the last call: 1 when no tax was computed, 0 when it was, so
    // it has to be read right after OblPodDoch.
    EXPECT_EQ(pf->OblPodDoch(500, 2023), 0);
    EXPECT_EQ(pf->GetresultOblPodDoch(), 1) << "no scale";
    // The stream's name ends in the tax year, and each row has an upper limit, a base amount and a
    // percentage. An income of 1500 is above the first limit of 1000, so row 2 applies, whose
    // limit of 0 leaves it open: 100 + (1500 - 1000) * 20% = 200.
    doc->AddDataStream(QStringLiteral("PL_PITScale2023"),
                       QStringLiteral("DOKWOTY_1=1000\nKWOTA_1=0\nPROC_1=10\nDOKWOTY_2=0\nKWOTA_2=100\nPROC_2=20\n"));
    EXPECT_NEAR(double(pf->OblPodDoch(1500, 2023)), 200, 1e-9);
    EXPECT_EQ(pf->GetresultOblPodDoch(), 0);
    EXPECT_EQ(doc->Settings().Get_resultOblPodDoch(), 0);
    // A stream changed in the same session is read again.
    doc->AddDataStream(QStringLiteral("PL_PITScale2023"), QStringLiteral("DOKWOTY_1=0\nKWOTA_1=0\nPROC_1=50\n"));
    // The replacing table has one open row at 50%, so 1500 gives 750. A result still at 200 would
    // mean that the table parsed for the first call was kept.
    EXPECT_NEAR(double(pf->OblPodDoch(1500, 2023)), 750, 1e-9);
    // This time the text is changed on the stream object itself, without going through
    // AddDataStream, so the document must notice the change by another way than its own add call.
    // 1500 at 1% is 15.
    doc->GetDataStreams(0)->SetDataStream(u"DOKWOTY_1=0\nKWOTA_1=0\nPROC_1=1\n");
    EXPECT_NEAR(double(pf->OblPodDoch(1500, 2023)), 15, 1e-9);

    // A broken threshold is no exception in the module: 0, not computed, a module error.
    doc->AddDataStream(QStringLiteral("PL_PITScale2024"), QStringLiteral("DOKWOTY_-1=10\nKWOTA_-1=0\nPROC_-1=10\n"));
    EXPECT_EQ(pf->OblPodDoch(100, 2024), 0);
    EXPECT_EQ(pf->GetresultOblPodDoch(), 1);
    // One error after two failed calculations: the missing scale at the start only set the result
    // to 1, while the broken table also left a message.
    EXPECT_EQ(doc->ErrorCount(), 1);
    EXPECT_EQ(doc->GetErrors(0), QStringLiteral("Przekroczenie zakresu progów podatkowych"));
}

// GetProc takes a bare library name and looks in the folder of the module's file, which must also
// be among the allowed folders. Hence the order: copy the library, allow the folder, point libFile
// into it, and only then bind. The inner block destroys the document so that the counts can be
// read after its end.
TEST(EngineDocumentServices, OutsideProceduresComeFromTheModulesFolderAndGoWithTheCallBackObject)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString lib = QStringLiteral("ExtProcs.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FZ_EXTPROC_LIB), folder.filePath(lib)));
    // The permission is process-wide and filed under a name of its own. The last call of the test
    // passes an empty list under the same name to take it back, so later tests do not inherit a
    // folder that is about to be deleted.
    platform::SetAllowedLibraryFolders(QStringLiteral("callback-extproc"), {folder.path()});
    auto module = Module();
    module->libFile = folder.filePath(QStringLiteral("PIT.Q3M"));
    {
        auto doc = Doc();
        doc->SetTecla3DLL(module.Get());
        interfaces::IPolaFormulEx* pf = doc->PolaFormulEx();
        void* proc = pf->GetProc(u"ExtProcs.so", u"Nic");
        EXPECT_NE(proc, nullptr);
        EXPECT_EQ(pf->GetProc(u"ExtProcs.so", u"Brak"), nullptr);
        EXPECT_EQ(pf->GetProc(u"../ExtProcs.so", u"Nic"), nullptr) << "bare names only";
        EXPECT_EQ(doc->PolaFormul()->LoadedModules(), QStringList{lib});
        // Both lookups of a procedure in this library, the found and the missing one, leave a
        // single user. The count goes by call-back object and not by call, so one release at the
        // end is enough to bring it to 0.
        EXPECT_EQ(calc::GlobalLoadedModules().Users(lib), 1);
    }
    EXPECT_EQ(calc::GlobalLoadedModules().Users(lib), 0);
    EXPECT_TRUE(calc::GlobalRec().Libraries().empty()) << "the last user frees the library";
    platform::SetAllowedLibraryFolders(QStringLiteral("callback-extproc"), {});
}

// A global, because the key service below is a lambda without captures that reads the value each
// time it is called.
QString g_userKey;

// The channel's return value and its text are separate answers: -1 says that the probe is
// supported, and 0 stands both for an unknown channel and for a refused request. The channel name
// is accepted in lower and upper case.
TEST(EngineDocumentServices, TheRegistryChannelAnswersItsProbeAndRefusesWithoutAUserKey)
{
    auto doc = Doc();
    IntfPtr<TAppEventsFake> events(core::New<TAppEventsFake>());
    doc->SetAppEvents(events.Get());
    interfaces::IPolaFormulEx* pf = doc->PolaFormulEx();
    // The last argument goes both ways: the call frees the text it finds there before writing its
    // own. It must therefore hold either an allocated string, as here with 5 characters, or null.
    interfaces::TWideStr out = FzWideStrAlloc(u"stare", 5);
    EXPECT_EQ(pf->KanalKomunikacji(u"danegus", u"supports", &out), -1);
    EXPECT_EQ(interfaces::TakeWideStr(out), QString()) << "the old text is freed, the answer empty";
    // TakeWideStr has taken the text over, so out no longer points to anything usable. Without the
    // reset the next call would free the same string a second time.
    out = nullptr;
    EXPECT_EQ(pf->KanalKomunikacji(u"INNY", u"NIP=1", &out), 0);
    interfaces::TakeWideStr(out);

    // An empty user key setting: nothing is sent, the window shows why.
    g_userKey.clear();
    platform::ScopedService<interfaces::RegistryUserKeyService> key{[] { return g_userKey; }};
    out = nullptr;
    EXPECT_EQ(pf->KanalKomunikacji(u"DANEGUS", u"NIP=5260250274", &out), 0);
    interfaces::TakeWideStr(out);
    // A single message for the whole test, so the unknown channel above was turned down silently
    // and only the missing key is shown to the user.
    EXPECT_EQ(events->messages, 1);
}

// --- Commands and queues -------------------------------------------------------------------

std::vector<uint8_t> CommandTypes(calc::TPolaFormul_implement& pf)
{
    std::vector<uint8_t> types;
    // Reads the queued commands without removing them, so a test can look at the types first and
    // then at the command objects themselves.
    for (const auto& c : pf.Kolejki().FListaRozkazow)
        types.push_back(c->GetTypRozkazu());
    return types;
}

// A module call does not act at once; it appends a command object to FListaRozkazow, to be run
// later. The test therefore reads the list and not the effect. In order of the calls the types are
// 1 for a range of fields, 2 and 3 for the two changed queues and 8 for changed sub-fields.
TEST(EngineDocumentCommands, ModuleCallsPostCommandsInOrderUnlessHeldBack)
{
    auto module = Module();
    auto doc = Doc();
    doc->SetTecla3DLL(module.Get());
    calc::TPolaFormul_implement& pf = *doc->PolaFormul();
    interfaces::IPolaFormulEx* asModule = doc->PolaFormulEx();
    asModule->ObliczajPola(10, 12);
    asModule->ZmianaKolPoruszania();
    asModule->ZmianaKolObliczen();
    asModule->ZmianaPodpol();
    EXPECT_EQ(CommandTypes(pf), (std::vector<uint8_t>{1, 2, 3, 8}));
    // The list holds commands by their common base, so the cast is needed to reach the range.
    // ObliczajPola was called first and therefore stands at the front.
    auto* range = dynamic_cast<calc::document::TRozkaz_ObliczajPola*>(pf.Kolejki().FListaRozkazow.front().Get());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->nrPolaOd, 10);
    EXPECT_EQ(range->nrPolaDo, 12);

    // Commands that arrive while commands run, or while the adapter rebinds the
    // module, are dropped.
    pf.trwaWykonywanieRozkazow = true;
    asModule->ObliczajPola(1, 2);
    pf.trwaWykonywanieRozkazow = false;
    module->commandsBlocked = true;
    asModule->ZmianaPodpol();
    module->commandsBlocked = false;
    // Still the four commands from the start: one was dropped because trwaWykonywanieRozkazow was
    // set, the other because the adapter answered TrwaBlokadaRozkazow with true. Dropped commands
    // are not made up for once the block is lifted.
    EXPECT_EQ(pf.Kolejki().FListaRozkazow.size(), 4u);
    // The 8-bit table posts into the same list.
    IntfPtr<interfaces::IPolaFormulA> ansi;
    // Supports asks the same object for its 8-bit interface, so ansi and asModule share one list
    // and the next command makes five.
    ASSERT_TRUE(platform::Supports(static_cast<platform::IInterface*>(asModule), ansi));
    ansi->ObliczajPola(3, 4);
    EXPECT_EQ(pf.Kolejki().FListaRozkazow.size(), 5u);
}

// The queue has two sources, a text from the module or the numbers of the fields, and is filled on
// the first count. A test that changes the source has to call KolejkaObliczenClear before it
// counts again.
TEST(EngineDocumentCommands, TheCalculationQueueComesFromTheModuleElseFromTheFields)
{
    auto doc = Doc();
    // Number 4 is added twice on purpose: the fallback lists field objects, so 30, 4, 17, 4
    // becomes 4, 4, 17, 30 and not a set of three numbers.
    for (uint16_t nr : {30, 4, 17, 4})
        doc->AddField(testsupport::NewField(doc.Get(), nr).Get());
    calc::TPolaFormul_implement& pf = *doc->PolaFormul();
    // No module: every field object's number, ascending, duplicates kept.
    EXPECT_EQ(pf.KolejkaObliczenCount(), 4);
    EXPECT_EQ(pf.Kolejki().FKolejkaObliczen, (std::vector<uint16_t>{4, 4, 17, 30}));
    pf.Koniec();
    EXPECT_TRUE(pf.CzyKoniecObliczen());

    // The module's queue, line by line; what is no field number reads as 0. Its own
    // queue is not ended by Koniec.
    auto module = Module();
    // Five lines give five entries; the final line end does not open a sixth. "x" is no number and
    // 70000 is above 65535, the largest 16-bit value, yet both keep their place as 0, so the other
    // entries are not shifted.
    module->calcQueue = QStringLiteral("17\r\n4\r\nx\r\n70000\r\n30\r\n");
    doc->SetTecla3DLL(module.Get());
    // Binding emptied the field lists, so the document needs fields again.
    for (uint16_t nr : {30, 4, 17})
        doc->AddField(testsupport::NewField(doc.Get(), nr).Get());
    pf.KolejkaObliczenClear();
    EXPECT_EQ(pf.KolejkaObliczenCount(), 5);
    EXPECT_EQ(pf.Kolejki().FKolejkaObliczen, (std::vector<uint16_t>{17, 4, 0, 0, 30}));
    EXPECT_FALSE(pf.CzyKoniecObliczen());
    // Filled once: a second count does not ask again.
    module->calcQueue = QStringLiteral("1\r\n");
    EXPECT_EQ(pf.KolejkaObliczenCount(), 5);
}

// Without a module the movement list is built from the fields, sorted by a text key: the number
// padded to five digits and, for a sub-field, an underscore and a second number. The padding makes
// text order equal number order. Field 2 is left out as hidden and field 4 as not editable.
TEST(EngineDocumentCommands, TheMovementQueueComesFromTheModuleElseFromTheMovableFields)
{
    auto doc = Doc();
    // Returns the counted pointer so that a test can go on setting the field up. The setters then
    // run after AddField, which means the list must judge hiding and editing when it is built, not
    // when a field is added.
    auto add = [&](uint16_t nr) {
        auto f = testsupport::NewField(doc.Get(), nr);
        doc->AddField(f.Get());
        return f;
    };
    add(3);
    add(1)->SetHide(false);
    add(2)->SetHide(true);
    add(4)->SetNoEdit(true);
    auto main = add(7);
    auto sub = add(7);
    // Naming a main field turns the second 7 into its sub-field, and its key becomes 00007_00001.
    // Without this both fields would carry the same key.
    sub->SetPoleGlowne(main.Get());
    calc::TPolaFormul_implement& pf = *doc->PolaFormul();
    std::vector<QString> keys;
    for (const auto& e : pf.ListaPoruszania(false))
        keys.push_back(e.key);
    EXPECT_EQ(keys,
              (std::vector<QString>{QStringLiteral("00001"), QStringLiteral("00003"), QStringLiteral("00007"),
                                    QStringLiteral("00007_00001")}));
    EXPECT_EQ(pf.ListaPoruszania(true).back().field, sub.Get());
    // Here the keys are turned back into numbers: 00001 gives 1 and 00007 gives 7, but 00007_00001
    // is no plain number and gives 0. The entry is kept, so the count stays equal to the length of
    // the list.
    EXPECT_EQ(pf.KolejkaPoruszaniaCount(), 4);
    EXPECT_EQ(pf.Kolejki().FKolejkaPoruszania, (std::vector<uint16_t>{1, 3, 7, 0})) << "a sub-field entry reads as 0";

    auto module = Module();
    module->tabsQueue = QStringLiteral("7\r\n3\r\n");
    // The module is given to the call-back object alone. Binding it through the document would
    // empty the field lists, and the last check still needs the four movable fields.
    doc->PolaFormul()->SetTecla3DLL(module.Get());
    pf.KolejkaPoruszaniaClear();
    EXPECT_EQ(pf.KolejkaPoruszaniaCount(), 2);
    EXPECT_EQ(pf.Kolejki().FKolejkaPoruszania, (std::vector<uint16_t>{7, 3}));
    EXPECT_EQ(pf.ListaPoruszania(true).size(), 4u) << "all fields: the module's queue is not asked";
}

TEST(EngineDocument, TheCallBackObjectAnswersTheDocumentsStateSymbolAndAlias)
{
    auto module = Module();
    auto doc = Doc();
    doc->SetTecla3DLL(module.Get());
    interfaces::IPolaFormulEx* pf = doc->PolaFormulEx();
    // The answer is a set of bits, one for each state and placed by the state's number. The
    // creation state is on from the start and binding a module does not end it; typing data then
    // adds its own bit and leaves this one alone.
    EXPECT_EQ(pf->DajStanFormul(), 1 << calc::document::fs_TworzenieFormularza);
    doc->SetTrwaWpisywanieDanych(true);
    EXPECT_EQ(pf->DajStanFormul(),
              (1 << calc::document::fs_TworzenieFormularza) | (1 << calc::document::fs_WpisywanieDanych));
    EXPECT_EQ(interfaces::TakeWideStr(pf->Symbol()), QStringLiteral("PIT-X"));

    doc->SetAlias(QStringLiteral("Żona"));
    EXPECT_EQ(interfaces::TakeWideStr(pf->Alias()), QStringLiteral("Żona"));
    EXPECT_TRUE(pf->CzyWlasnyAlias(u"Żona"));
    EXPECT_FALSE(pf->CzyWlasnyAlias(u"żona")) << "exact comparison";
    // The 8-bit table takes Windows-1250 text, where Ż is the single byte 0xAF. The bytes have to
    // be converted before they are compared with the alias, or the comparison would fail for every
    // letter outside ASCII.
    IntfPtr<interfaces::IPolaFormulA> ansi;
    ASSERT_TRUE(platform::Supports(static_cast<platform::IInterface*>(pf), ansi));
    EXPECT_TRUE(ansi->CzyWlasnyAliasA("\xAF"
                                      "ona")); // Windows-1250
    // This engine finds no related document.
    EXPECT_EQ(pf->GetPolaFormulEx(u"Żona"), nullptr);
    // The alias asked for is this document's own, and the amount is still 0: the search does not
    // fall back on the document itself.
    EXPECT_EQ(pf->GetKwotaEx(u"Żona", 1), 0);
}

// Notes the file names instead of registering fonts. AddFontFile reports success for whatever it
// gets, so a refusal seen in the test comes from the engine's own checks before this call.
class TFontsFake : public interfaces::IPrivateFonts
{
public:
    bool AddFontFile(const QString& FileName) override
    {
        added << FileName;
        return true;
    }
    void RemoveFontFile(const QString& FileName) override { removed << FileName; }
    QStringList added, removed;
};

// A font is asked for by bare name, found in the folder of the module's file and counted once per
// document. The document sits in an inner block because its destructor hands the font back, which
// has to happen while the fake service is still installed and can be observed before the test
// ends.
TEST(EngineDocument, FontsAModuleAddsComeFromItsFolderOnceAndStayWhileTheDocumentLives)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An empty file is enough: the engine has to find it by name, and the fake does not open it.
    QFile font(folder.filePath(QStringLiteral("Znaki.ttf")));
    ASSERT_TRUE(font.open(QIODevice::WriteOnly));
    font.close();
    TFontsFake fonts;
    platform::ScopedService<interfaces::IPrivateFonts> installed{&fonts};
    auto module = Module();
    module->libFile = folder.filePath(QStringLiteral("PIT.Q3M"));
    {
        auto doc = Doc();
        doc->SetTecla3DLL(module.Get());
        interfaces::IPolaFormulEx* pf = doc->PolaFormulEx();
        // Both spellings name the one file Znaki.ttf. The first differs from it in case, so on a
        // case-sensitive file system the name must be matched against the folder's contents; the
        // second must be recognised as the same font, or it would be added twice.
        pf->DodajCzcionke(u"znaki.TTF");
        pf->DodajCzcionke(u"Znaki.ttf");
        pf->DodajCzcionke(u"brak.ttf"); // missing: ignored
        EXPECT_EQ(doc->PolaFormul()->DodaneCzcionkiCount(), 1);
        EXPECT_EQ(fonts.added.size(), 1);
        EXPECT_EQ(doc->PolaFormul()->ErrCount(), 0);
        pf->DodajCzcionke(u"../obca.ttf"); // out of the module's folder: refused with an error
        EXPECT_EQ(doc->PolaFormul()->DodaneCzcionkiCount(), 1);
        EXPECT_EQ(doc->PolaFormul()->ErrCount(), 1);
        EXPECT_TRUE(fonts.removed.isEmpty());
    }
    EXPECT_EQ(fonts.removed, fonts.added) << "the font goes with the last document that used it";
}

TEST(EngineDocument, ModuleProceduresComeFromTheAdapterUnlessTheModuleSetsItsOwn)
{
    auto module = Module();
    // The addresses of two locals stand for procedures. They are only compared, not called, so all
    // that matters is that they differ from each other and from null.
    int marker = 0, own = 0;
    module->procObliczenia = &marker;
    auto doc = Doc();
    interfaces::IPolaFormulEx* pf = doc->PolaFormulEx();
    EXPECT_EQ(pf->GetProcObliczenia(), nullptr) << "no module, no procedure";
    doc->SetTecla3DLL(module.Get());
    EXPECT_EQ(pf->GetProcObliczenia(), &marker);
    EXPECT_EQ(pf->GetProcObliczenia(), &marker);
    EXPECT_EQ(module->procReads, 1) << "taken once, then kept";
    pf->SetProcObliczenia(&own);
    EXPECT_EQ(pf->GetProcObliczenia(), &own);
    // Null does not mean "no procedure" here; it withdraws the module's own choice, after which
    // the adapter's procedure applies again.
    pf->SetProcObliczenia(nullptr);
    EXPECT_EQ(pf->GetProcObliczenia(), &marker) << "cleared: the adapter's again";
    // The fake module does not override this getter, so the answer is the one inherited from the
    // null adapter.
    EXPECT_EQ(pf->GetProcFormatowanie(), nullptr);
}

// With no module bound, what is read here can only come from the document itself. This is the
// baseline for the tests that bind a module and expect other values.
TEST(EngineDocument, ANewDocumentHasTheCreationDefaults)
{
    auto doc = Doc();
    EXPECT_FALSE(doc->GetTrwaWpisywanieDanych());
    EXPECT_EQ(doc->GetDefaultCrossType(), calc::document::ct_x);
    EXPECT_TRUE(doc->GetConvert32To160());
    EXPECT_TRUE(doc->HasState(calc::document::fs_TworzenieFormularza));
    EXPECT_FALSE(doc->ObliczeniaOdPolaNadawcy);
    EXPECT_FALSE(doc->GetModifiedFlag());
    EXPECT_EQ(doc->InternalDecimalSeparator(), QChar(u'\u00B7'));
    EXPECT_EQ(doc->InternalThousandSeparator(), QChar(u'\u00A0'));
    EXPECT_EQ(doc->InternalDateSeparator(), QChar(u'~'));
    EXPECT_EQ(doc->InternalShortDateFormat(), QStringLiteral("yyyy-MM-dd"));
    // Nothing bound: nothing asked, nothing crashes.
    doc->UpdateBeforeClose();
    doc->UpdateBeforeSave();
    EXPECT_EQ(doc->GetHelpURL(), QString());
    EXPECT_EQ(doc->ErrorRange(), er_none);

    // Typing is switched on and off beside the creation state, which has to stay set: the states
    // are kept as a set, not as one current value.
    doc->SetTrwaWpisywanieDanych(true);
    EXPECT_TRUE(doc->GetTrwaWpisywanieDanych());
    EXPECT_TRUE(doc->HasState(calc::document::fs_TworzenieFormularza));
    doc->SetTrwaWpisywanieDanych(false);
    EXPECT_FALSE(doc->GetTrwaWpisywanieDanych());
}

TEST(EngineDocument, BindingTakesTheModuleDefaultsIntoTheSettingsObject)
{
    auto module = Module();
    auto doc = Doc();
    doc->SetTecla3DLL(module.Get());
    EXPECT_TRUE(doc->GetCrossedFieldsBlank());
    EXPECT_EQ(doc->GetDateSeparator(), QChar(u'-'));
    EXPECT_EQ(doc->GetDateFormat(), QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(doc->GetDecimalSeparator(), QChar(u','));
    EXPECT_EQ(doc->GetThousandSeparator(), QChar(u' '));
    EXPECT_TRUE(doc->GetUseThousandsSeparator());
    EXPECT_TRUE(doc->GetTerminatesAmountWithoutDecimal());
    EXPECT_TRUE(doc->KontrolaUjemnychWartosci());
    EXPECT_EQ(doc->DefaultCaption(true), QStringLiteral("Nowy PIT"));
    EXPECT_FALSE(doc->GetModifiedFlag()) << "the module's defaults are no change";

    // The same settings are held a second time in the object that modules read, mostly as text, so
    // a separator comes back as a string of one character. Binding has to fill both places, or the
    // document and its module would format differently.
    EXPECT_EQ(Settings(*doc, &interfaces::IRObjectPolaFormul::Get_znakDziesietny), QStringLiteral(","));
    EXPECT_EQ(Settings(*doc, &interfaces::IRObjectPolaFormul::Get_znakTysiecy), QStringLiteral(" "));
    EXPECT_EQ(Settings(*doc, &interfaces::IRObjectPolaFormul::Get_formatDaty), QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(Settings(*doc, &interfaces::IRObjectPolaFormul::Get_formatDatyFormul), QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(doc->Settings().Get_separatorDaty(), u'-');
    EXPECT_TRUE(doc->GetZakKwotBezDec());
}

// Binding compares the new module with the one already held. The same module leaves fields and
// changed settings alone; another one empties the field lists and brings its own defaults. Only
// the proposed caption is kept from the first module.
TEST(EngineDocument, BindingTheSameModuleAgainChangesNothingAnotherOneRebinds)
{
    auto first = Module();
    auto doc = Doc();
    doc->SetTecla3DLL(first.Get());
    auto field = testsupport::NewField(doc.Get(), 1);
    doc->AddField(field.Get());
    // Set apart from the module's ',' on purpose: if binding the same module again took the
    // defaults once more, the comma would come back and show it.
    doc->SetDecimalSeparator(u'.');

    doc->SetTecla3DLL(first.Get());
    EXPECT_EQ(doc->FieldCount(), 1);
    EXPECT_EQ(doc->GetDecimalSeparator(), QChar(u'.')) << "the defaults are not taken again";

    auto second = Module();
    second->dec = u';';
    second->caption = QStringLiteral("inny");
    doc->SetTecla3DLL(second.Get());
    EXPECT_EQ(doc->FieldCount(), 0) << "the field lists are emptied";
    EXPECT_EQ(doc->GetDecimalSeparator(), QChar(u';'));
    EXPECT_EQ(doc->DefaultCaption(true), QStringLiteral("Nowy PIT")) << "the first proposed caption stays";
    EXPECT_EQ(doc->GetTecla3DLL().Get(), second.Get());
}

TEST(EngineDocument, TheFactoryMakesBoundDocuments)
{
    auto module = Module();
    // The factory is called directly, not through the service, and the result is used by its
    // interface alone, the way a caller outside the engine works with it.
    auto made = calc::document::EngineDocumentFactory().CreateDocument(module.Get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetDecimalSeparator(), QChar(u','));
    EXPECT_EQ(made->DefaultCaption(true), QStringLiteral("Nowy PIT"));
}

// Three ways to a field with different rules: by position in list order, by symbol, where
// duplicates are told apart by an index, and by number from a given field onwards. An index past
// the end gives null in each of them.
TEST(EngineDocument, FieldsByPositionSymbolAndNumber)
{
    auto doc = Doc();
    auto a = testsupport::NewField(doc.Get(), 1);
    auto b = testsupport::NewField(doc.Get(), 2);
    // Shares its number with a but gets the sub-number 2, which gives it another user symbol. So a
    // stays the only field under its symbol, while DataFieldNext, which goes by the number, still
    // leads from a to c.
    auto c = testsupport::NewField(doc.Get(), 1);
    c->SetPodnumer(2);
    for (auto* f : {a.Get(), b.Get(), c.Get()})
        doc->AddField(f);
    EXPECT_EQ(doc->DataFieldCount(), 3);
    // Both sides are brought to the same interface type before they are compared, since one object
    // can have different addresses for its different bases.
    EXPECT_EQ(doc->GetDataFields(1).Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(b.Get()));
    EXPECT_EQ(doc->GetDataFields(3).Get(), nullptr);
    EXPECT_EQ(doc->DataFieldBySymbol(b->Symbol(), false, 0).Get(),
              static_cast<interfaces::IFormularzeZUV_DataField*>(b.Get()));
    EXPECT_EQ(doc->DataFieldBySymbol(QStringLiteral("nic"), true, 0).Get(), nullptr);
    // Duplicates by user symbol, in list order.
    EXPECT_EQ(doc->FieldsByUserSymbolCount(a->UserSymbol()), 1);
    EXPECT_EQ(doc->FieldsByUserSymbol(b->UserSymbol(), 0), b.Get());
    EXPECT_EQ(doc->FieldsByUserSymbol(b->UserSymbol(), 1), nullptr);
    // A second field with number 2 and no sub-number has the same user symbol as b. The index 1
    // that gave null a moment ago now finds it, and it also follows b in the search by number.
    auto d = testsupport::NewField(doc.Get(), 2);
    doc->AddField(d.Get());
    EXPECT_EQ(doc->FieldsByUserSymbolCount(b->UserSymbol()), 2);
    EXPECT_EQ(doc->FieldsByUserSymbol(b->UserSymbol(), 1), d.Get());
    // The next field of the same number.
    EXPECT_EQ(doc->DataFieldNext(a.Get()).Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(c.Get()));
    EXPECT_EQ(doc->DataFieldNext(c.Get()).Get(), nullptr);
    EXPECT_EQ(doc->DataFieldNext(b.Get()).Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(d.Get()));
}

// A module's write marks the document and the call-back object modified again once
// either was cleared, whichever way: a plain amount field (reached directly) and a
// percent field (reached through the general path).
TEST(EngineDocument, ModuleWritesMarkTheDocumentAgainAfterItsFlagsWereCleared)
{
    auto doc = Doc();
    platform::IntfPtr<calc::TKwotaField> amount(core::New<calc::TKwotaField>(doc.Get()));
    amount->SetnrPola(1);
    platform::IntfPtr<calc::TProcentField> percent(core::New<calc::TProcentField>(doc.Get()));
    percent->SetnrPola(2);
    doc->AddField(amount.Get());
    doc->AddField(percent.Get());
    interfaces::IPolaFormulEx* pf = doc->PolaFormulEx();
    // Raised before each write that must count as a change: the first field gets 1, 2, 3, 4 and
    // the second 5, 6, 7, 8. The last write of each round repeats the value without raising it.
    long double value = 0;
    for (uint16_t nr : {uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE(nr);
        pf->SetKwota(nr, ++value);
        ASSERT_TRUE(doc->GetModifiedFlag());
        ASSERT_TRUE(doc->CallBackModified());
        ASSERT_TRUE(pf->GetIsModified());
        // Three flags can be cleared separately. Each entry clears through a different door, and
        // the write after it has to leave all three set, so a short cut that skips marking because
        // one flag is still on would be caught by one of the entries.
        const struct
        {
            const char* name;
            std::function<void()> clear;
        } clears[] = {
            {"the document's flag", [&] { doc->SetModifiedFlag(false); }},
            {"the call-back flag only", [&] { doc->SetCallBackModified(false); }},
            {"the call-back object's own flag", [&] { pf->SetIsModified(false); }},
        };
        for (const auto& c : clears) {
            SCOPED_TRACE(c.name);
            c.clear();
            pf->SetKwota(nr, ++value);
            EXPECT_TRUE(doc->GetModifiedFlag());
            EXPECT_TRUE(doc->CallBackModified());
            EXPECT_TRUE(pf->GetIsModified());
        }
        doc->SetModifiedFlag(false);
        pf->SetKwota(nr, value);
        EXPECT_TRUE(doc->GetModifiedFlag()) << "the field stays modified, so the same value marks it too";
    }
}

// The setters: which store, which apply the settings object, which mark the document.
TEST(EngineDocument, FormatSettersFollowTheirModifiedRules)
{
    struct Case
    {
        const char* name;
        // A plain function pointer; the lambdas in the table convert to it because they capture
        // nothing.
        void (*set)(TTecla3Fields&);
        bool modifies;
    };
    // The first group changes a value and marks the document. The second changes a value and does
    // not mark it, such as the thousands separator going from a space to '.'. The last two set
    // what binding had already put there, so a setter of the first group does not mark the
    // document for an equal value.
    const Case cases[] = {
        {"decimal", [](TTecla3Fields& d) { d.SetDecimalSeparator(u'.'); }, true},
        {"date separator", [](TTecla3Fields& d) { d.SetDateSeparator(u'/'); }, true},
        {"date format", [](TTecla3Fields& d) { d.SetDateFormat(QStringLiteral("yyyy/MM/dd")); }, true},
        {"use thousands", [](TTecla3Fields& d) { d.SetUseThousandsSeparator(false); }, true},
        {"upper case", [](TTecla3Fields& d) { d.SetUpperCaseOutputText(true); }, true},
        {"null currency", [](TTecla3Fields& d) { d.SetAlwaysNullVisibleInCurrencyResult(true); }, true},
        {"null numbers", [](TTecla3Fields& d) { d.SetAlwaysNullVisibleInNumbersResult(true); }, true},
        {"data area", [](TTecla3Fields& d) { d.SetDataArea(QStringLiteral("2024")); }, true},
        {"thousands", [](TTecla3Fields& d) { d.SetThousandSeparator(u'.'); }, false},
        {"terminates", [](TTecla3Fields& d) { d.SetTerminatesAmountWithoutDecimal(false); }, false},
        {"data area *", [](TTecla3Fields& d) { d.SetDataArea(QStringLiteral("*")); }, false},
        {"crossed", [](TTecla3Fields& d) { d.SetCrossedFieldsBlank(false); }, false},
        {"font", [](TTecla3Fields& d) { d.SetFontNameData(QStringLiteral("Arial")); }, false},
        {"alias", [](TTecla3Fields& d) { d.SetAlias(QStringLiteral("A")); }, false},
        {"zak", [](TTecla3Fields& d) { d.SetZakKwotBezDec(false); }, false},
        {"same decimal", [](TTecla3Fields& d) { d.SetDecimalSeparator(u','); }, false},
        {"same format", [](TTecla3Fields& d) { d.SetDateFormat(QStringLiteral("dd-MM-yyyy")); }, false},
    };
    auto module = Module();
    for (const Case& c : cases) {
        // A new document for each case, as a flag raised by one setter would still be up for the
        // next. The module can be shared because the setters change the document and not the
        // adapter.
        auto doc = Doc();
        doc->SetTecla3DLL(module.Get());
        c.set(*doc);
        EXPECT_EQ(doc->GetModifiedFlag(), c.modifies) << c.name;
        EXPECT_FALSE(doc->CallBackModified()) << c.name << ": only the document's own flag";
    }
}

TEST(EngineDocument, FormatSettersReachTheSettingsObject)
{
    auto module = Module();
    auto doc = Doc();
    doc->SetTecla3DLL(module.Get());
    doc->SetDecimalSeparator(u'.');
    EXPECT_EQ(Settings(*doc, &interfaces::IRObjectPolaFormul::Get_znakDziesietny), QStringLiteral("."));
    doc->SetThousandSeparator(u'\'');
    EXPECT_EQ(Settings(*doc, &interfaces::IRObjectPolaFormul::Get_znakTysiecy), QStringLiteral("'"));

    // Switched on directly in the settings object, so that the false read below can only come from
    // SetUseThousandsSeparator.
    doc->Settings().Set_jestZnaktysiecy(true);
    doc->SetUseThousandsSeparator(false);
    // The apostrophe is still the document's separator, but with grouping switched off the
    // settings object offers no sign; FirstCharOrNul turns that into character 0.
    EXPECT_EQ(interfaces::FirstCharOrNul(interfaces::SettingsThousandSign(doc->Settings())), QChar(0));
    EXPECT_FALSE(doc->Settings().Get_jestZnaktysiecy());

    doc->SetAlwaysNullVisibleInCurrencyResult(true);
    doc->SetAlwaysNullVisibleInNumbersResult(true);
    EXPECT_TRUE(doc->Settings().Get_czyZeraKwotWidoczne());
    EXPECT_TRUE(doc->Settings().Get_czyZeraNumerowWidoczne());

    // ZakKwotBezDec is the settings object's amount ending, which tells the document.
    doc->SetZakKwotBezDec(false);
    EXPECT_FALSE(doc->Settings().Get_zakanczanieKwotBezDec());
    EXPECT_FALSE(doc->GetZakKwotBezDec());
    EXPECT_FALSE(doc->GetTerminatesAmountWithoutDecimal());

    // SetModifiedFlag carries the call-back flag along in both directions. The format setters
    // differ in this: they raise the document's flag alone.
    doc->SetModifiedFlag(true);
    EXPECT_TRUE(doc->CallBackModified());
    doc->SetModifiedFlag(false);
    EXPECT_FALSE(doc->CallBackModified());
}

TEST(EngineDocument, IdentityAliasAndFixedAnswers)
{
    core::ResetFileUtils();
    auto doc = Doc();
    const QString id = doc->GetID();
    // An ID is made of three parts joined by '-'. It is stable for one document, differs from that
    // of another one, and can be replaced by SetID.
    EXPECT_EQ(id.split(u'-').size(), 3) << qPrintable(id);
    EXPECT_EQ(doc->GetID(), id);
    EXPECT_NE(Doc()->GetID(), id);
    doc->SetID(QStringLiteral("X"));
    EXPECT_EQ(doc->GetID(), QStringLiteral("X"));

    // The alias set is the alias answered, so exchange records keep it.
    doc->SetAlias(QStringLiteral("zal-1"));
    EXPECT_EQ(doc->GetAlias(), QStringLiteral("zal-1"));

    EXPECT_FALSE(doc->AddChildDoc(Doc().Get(), QString(), true, true, true));
    EXPECT_EQ(doc->ChildDocCount(), 0);
    EXPECT_EQ(doc->ParentDocCount(), 0);
    // Null is accepted in the child operations and gets the same fixed answers as a real document.
    EXPECT_EQ(doc->RemoveChildDoc(nullptr, true, true), 0);
    EXPECT_FALSE(doc->IsChildDoc(nullptr));
    // The alias searched for is the document's own, and the answer is still null: this search has
    // no documents to offer.
    EXPECT_EQ(doc->FindDocumentByAlias(QStringLiteral("zal-1")).Get(), nullptr);
}

// The scripts are read from the module once and then kept, so a later change in the module would
// not show. The update and init calls are passed on each time instead, one call for one call.
TEST(EngineDocument, ModuleOperationsAreAskedOnceOrPassedOn)
{
    auto module = Module();
    module->scripts = QStringLiteral("skrypt");
    auto doc = Doc();
    doc->SetTecla3DLL(module.Get());
    EXPECT_EQ(doc->GetScripts(), QStringLiteral("skrypt"));
    EXPECT_EQ(doc->GetScripts(), QStringLiteral("skrypt"));
    EXPECT_EQ(module->scriptReads, 1);
    EXPECT_EQ(doc->GetTrybObliczen(), 2);
    EXPECT_EQ(doc->GetSymbol(), QStringLiteral("PIT-X"));
    doc->UpdateBeforeClose();
    doc->UpdateBeforeSave();
    doc->InitValues();
    EXPECT_EQ(module->closes, 1);
    EXPECT_EQ(module->saves, 1);
    EXPECT_EQ(module->inits, 1);
}

TEST(EngineDocument, NotesAndClearingTheData)
{
    auto doc = Doc();
    auto field = testsupport::NewField(doc.Get(), 3);
    doc->AddField(field.Get());
    field->SetAsTekst(QStringLiteral("12"));
    doc->SetNote(QStringLiteral("3"), QStringLiteral("uwaga"));
    doc->AddModuleError(3, calc::document::rb_blad1, QStringLiteral("zle"));
    EXPECT_TRUE(doc->HasNote(QStringLiteral("3")));
    EXPECT_EQ(doc->Note(QStringLiteral("3")), QStringLiteral("uwaga"));

    // Clearing the data also drops what was gathered about it, the note filed under "3" and the
    // module's error, and leaves both modified flags set.
    doc->DataFieldsClear();
    EXPECT_FALSE(doc->HasNote(QStringLiteral("3")));
    EXPECT_EQ(doc->ModuleErrorCount(), 0);
    EXPECT_TRUE(doc->GetModifiedFlag());
    EXPECT_TRUE(doc->CallBackModified());
}

// --- Data streams -----------------------------------------------------------------------------

class TFakeStreamSource : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IOnGetDataStream>
{
public:
    // own answers the first question and fallback the second. An empty text means "not found" and
    // sends the engine on to its next source.
    QString own, fallback;
    QStringList asked;
    QString GetDataStream(const QString& ASymbol, const QString& DataArea) override
    {
        // One list records both calls as symbol@area, with a leading '*' for the default, so a
        // single comparison checks the order of the questions and their arguments.
        asked << ASymbol + u'@' + DataArea;
        return own;
    }
    QString GetDataStreamDefault(const QString& ASymbol, const QString& DataArea) override
    {
        asked << u'*' + ASymbol + u'@' + DataArea;
        return fallback;
    }
};

// Turns each saved stream into one text, symbol=value@area. The two other operations answer false,
// as the stream tests do not need them.
class TFakeFeedBack
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IMainVovuVOZOvi_Events_ver1_0>
{
public:
    QStringList saved;
    interfaces::WordBool LoadData(const interfaces::TAutoVariant&, interfaces::TAutoVariant*) noexcept override
    {
        return interfaces::WordFalse;
    }
    interfaces::WordBool SaveData(const interfaces::TAutoVariant&, const interfaces::TAutoVariant&) noexcept override
    {
        return interfaces::WordFalse;
    }
    void SaveDataStream(interfaces::IFormularzeZUV_DataStream* ADataStream,
                        const interfaces::TAutoVariant& DataArea) noexcept override
    {
        saved << calc::document::DataStreamSymbolText(ADataStream) + u'=' + calc::document::DataStreamText(ADataStream)
                + u'@' + platform::VarToStr(core::AutoToVariant(DataArea));
    }
};

TEST(EngineDocumentStreams, AddingTwiceKeepsOneStreamAndDropsTheParsedHandles)
{
    auto doc = Doc();
    // (The tax-scale handle is a block the settings object owns: not faked here.)
    doc->Settings().Set_hStawkiZUS(6);
    // The settings object keeps handles to tables already parsed from streams. Adding a stream has
    // to set them to 0, or calculations would go on with the old rates; the 6 put in above stands
    // for such a stale handle.
    auto first = doc->AddDataStream(QStringLiteral("SKALA"), QStringLiteral("1"));
    EXPECT_EQ(doc->Settings().Get_hStrukPodDoch(), 0);
    EXPECT_EQ(doc->Settings().Get_hStawkiZUS(), 0);
    auto second = doc->AddDataStream(QStringLiteral("SKALA"), QStringLiteral("2"));
    // The second add changes the text of the existing stream and returns the same object, so code
    // that still holds first also reads "2".
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(doc->DataStreamCount(), 1);
    EXPECT_EQ(calc::document::DataStreamText(doc->GetDataStreams(0).Get()), QStringLiteral("2"));
    EXPECT_EQ(doc->GetDataStreams(1).Get(), nullptr);
    // Exact symbols: another case is another stream.
    doc->AddDataStream(QStringLiteral("skala"), QStringLiteral("3"));
    EXPECT_EQ(doc->DataStreamCount(), 2);
}

TEST(EngineDocumentStreams, LookUpFallsBackToTheDocumentSourceThenTheDefault)
{
    auto doc = Doc();
    doc->SetDataArea(QStringLiteral("F1"));
    doc->AddDataStream(QStringLiteral("Zus"), QStringLiteral("stawki"));
    // The search ignores case and finds "Zus" as "ZUS", whereas adding compares exactly. Two
    // streams that differ only in case can therefore both exist.
    EXPECT_EQ(calc::document::DataStreamText(doc->DataStreamBySymbol(QStringLiteral("ZUS")).Get()),
              QStringLiteral("stawki"));
    EXPECT_EQ(doc->DataStreamBySymbol(QStringLiteral("brak")).Get(), nullptr) << "no source";

    IntfPtr<TFakeStreamSource> source(core::New<TFakeStreamSource>());
    doc->SetOnGetDataStream(source.Get());
    source->fallback = QStringLiteral("domyslna");
    // Nothing in the document matches, so the symbol is put in upper case and the source is asked
    // for SKALA in area F1. It has none of its own and is then asked for the default, which is
    // handed out but not stored, so the next search asks again.
    auto global = doc->DataStreamBySymbol(QStringLiteral("skala"));
    ASSERT_TRUE(global);
    EXPECT_EQ(calc::document::DataStreamSymbolText(global.Get()), QStringLiteral("SKALA"));
    EXPECT_EQ(calc::document::DataStreamText(global.Get()), QStringLiteral("domyslna"));
    EXPECT_EQ(doc->DataStreamCount(), 1) << "a default is not added";
    EXPECT_EQ(source->asked, QStringList({QStringLiteral("SKALA@F1"), QStringLiteral("*SKALA@F1")}));

    // A text of the document's own does get stored: the count goes to 2, and the later search for
    // "Skala" returns the very same object.
    source->own = QStringLiteral("wlasna");
    auto own = doc->DataStreamBySymbol(QStringLiteral("skala"));
    EXPECT_EQ(calc::document::DataStreamText(own.Get()), QStringLiteral("wlasna"));
    EXPECT_EQ(doc->DataStreamCount(), 2);
    EXPECT_EQ(doc->DataStreamBySymbol(QStringLiteral("Skala")).Get(), own.Get());

    source->own.clear();
    source->fallback.clear();
    EXPECT_EQ(doc->DataStreamBySymbol(QStringLiteral("inna")).Get(), nullptr);
}

TEST(EngineDocumentStreams, SavingGoesToTheFeedBackAndTheTextListsModuleLinesFirst)
{
    auto module = Module();
    module->dataStream = QStringLiteral("A=1\r\nB=2");
    auto doc = Doc();
    auto stream = doc->AddDataStream(QStringLiteral("S"), QStringLiteral("x"));
    doc->SaveDataStream(stream.Get()); // no feedback: nothing
    IntfPtr<TFakeFeedBack> feedBack(core::New<TFakeFeedBack>());
    doc->SetFeedBack(feedBack.Get());
    doc->SetDataArea(QStringLiteral("2024"));
    doc->SaveDataStream(stream.Get());
    EXPECT_EQ(feedBack->saved, QStringList({QStringLiteral("S=x@2024")}));

    // Each stream becomes symbol=text with a line end. The module's own text is put in front, and
    // since "A=1, B=2" comes without a final line end, one has to be added or S=x would run into
    // the last line.
    EXPECT_EQ(doc->GetDataStreamsAsString(), QStringLiteral("S=x\r\n"));
    doc->SetTecla3DLL(module.Get());
    EXPECT_EQ(doc->GetDataStreamsAsString(), QStringLiteral("A=1\r\nB=2\r\nS=x\r\n"));
}

// --- Errors ---------------------------------------------------------------------------------------

TEST(EngineDocumentErrors, ModuleErrorsMapTheirKindsToRanges)
{
    struct Case
    {
        int kind;
        interfaces::TFormularzeZUV_ErrorRange range;
    };
    // The three strengths each have a plain kind and a system kind that map to the same range. The
    // unknown kind 99 gets er_none, but the error is still recorded, as the loop finds it at
    // position 0.
    const Case cases[] = {{calc::document::rb_brak, er_none},
                          {calc::document::rb_informacja, er_info},
                          {calc::document::rb_blad0, er_Low},
                          {calc::document::rb_BladSysLow, er_Low},
                          {calc::document::rb_blad1, er_Mid},
                          {calc::document::rb_BladSysMid, er_Mid},
                          {calc::document::rb_blad2, er_High},
                          {calc::document::rb_BladSysHigh, er_High},
                          {calc::document::rb_bladProgramisty, er_High},
                          {99, er_none}};
    // Each kind needs a fresh document because ErrorRange is the highest over the module's errors.
    // The text is split at its first line break: the first line becomes Text, the rest Extended.
    for (const Case& c : cases) {
        auto doc = Doc();
        doc->AddModuleError(4, c.kind, QStringLiteral("pierwsza\r\ndruga"));
        EXPECT_EQ(doc->ErrorRange(), c.range) << c.kind;
        auto error = doc->ErrorItem(0);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->Range(), c.range) << c.kind;
        EXPECT_EQ(error->Text(), QStringLiteral("pierwsza"));
        EXPECT_EQ(error->Extended(), QStringLiteral("druga"));
    }
    auto doc = Doc();
    // The strongest of the three stands in the middle, so neither the first nor the last error
    // could pass for the highest.
    doc->AddModuleError(1, calc::document::rb_informacja, QStringLiteral("i"));
    doc->AddModuleError(2, calc::document::rb_blad1, QStringLiteral("m"));
    doc->AddModuleError(3, calc::document::rb_blad0, QStringLiteral("l"));
    EXPECT_EQ(doc->ErrorRange(), er_Mid) << "the highest";
}

TEST(EngineDocumentErrors, OutsideErrorsAreCountedRankedReplacedAndRemoved)
{
    auto doc = Doc();
    // Module errors come first in the numbering and outside errors follow, so this one keeps
    // position 0 for the whole test while the others start at 1.
    doc->AddModuleError(1, calc::document::rb_informacja, QStringLiteral("modul"));
    // Outside errors are counted but leave the range to the module's errors.
    doc->AddError(QStringLiteral("calc"), er_High, QStringLiteral("wyjatek"), QStringLiteral("stos"),
                  QStringLiteral("http://pomoc"));
    EXPECT_EQ(doc->ErrorCount(), 2);
    EXPECT_EQ(doc->ErrorRange(), er_info);
    auto outside = doc->ErrorItem(1);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->ID(), QStringLiteral("calc"));
    EXPECT_EQ(outside->Extended(), QStringLiteral("stos"));
    EXPECT_EQ(outside->URL(), QStringLiteral("http://pomoc"));
    EXPECT_EQ(doc->GetErrors(0), QStringLiteral("modul"));
    EXPECT_EQ(doc->GetErrors(1), QStringLiteral("wyjatek"));
    EXPECT_EQ(doc->ErrorItem(2).Get(), nullptr);
    EXPECT_EQ(doc->ErrorItem(-1).Get(), nullptr);

    doc->AddError(QString(), er_Low, QStringLiteral("a"), QString(), QString());
    doc->AddError(QString(), er_Low, QStringLiteral("b"), QString(), QString());
    EXPECT_EQ(doc->ErrorCount(), 4) << "errors without ID are appended";

    // Replaced in place.
    doc->AddError(QStringLiteral("calc"), er_Mid, QStringLiteral("nowy"), QString(), QString());
    EXPECT_EQ(doc->ErrorCount(), 4);
    EXPECT_EQ(doc->GetErrors(1), QStringLiteral("nowy"));
    // A replacement is a new object put at the old position. Someone who still holds the earlier
    // error goes on reading er_High, while position 1 answers er_Mid.
    EXPECT_EQ(outside->Range(), er_High) << "the earlier object is not changed";
    EXPECT_EQ(doc->ErrorItem(1)->Range(), er_Mid);

    // The model's form: the range as its number.
    doc->AddError(QStringLiteral("txt"), QStringLiteral("4"), QStringLiteral("tekst"), QString(), QString());
    // The list now runs modul, calc, a, b, txt, which puts the new error at 4. The "4" passed as
    // its range is a different matter: it is the number of er_High as text.
    EXPECT_EQ(doc->ErrorItem(4)->Range(), er_High);
    EXPECT_EQ(doc->ErrorRange(), er_info);

    // An empty text removes.
    doc->AddError(QStringLiteral("calc"), er_Mid, QString(), QString(), QString());
    doc->AddError(QStringLiteral("txt"), er_High, QString(), QString(), QString());
    // Of the five errors calc and txt are gone; modul, a and b remain. An error without an ID
    // could not be removed this way, since an empty ID makes a new entry instead of finding an old
    // one.
    EXPECT_EQ(doc->ErrorCount(), 3);

    doc->AddError(QStringLiteral("x"), er_High, QStringLiteral("1"), QString(), QString());
    doc->DeleteError(QStringLiteral("x"));
    doc->DeleteError(QStringLiteral("nic"));
    EXPECT_EQ(doc->ErrorCount(), 3);
}

TEST(EngineDocumentSections, SectionParametersComeFromTheModulesSectionList)
{
    auto module = Module();
    // The object slot carries a packed number, not an object. The low 16 bits are the variant and
    // the high 16 bits the type: 0x00030002 gives variant 2 and type 3, and the plain 5 of the
    // next entry gives variant 5 and type 0.
    module->sections.AddObject(QStringLiteral("Dane podatnika"),
                               reinterpret_cast<platform::TObject*>(intptr_t(0x00030002)));
    module->sections.AddObject(QStringLiteral("Dochody"), reinterpret_cast<platform::TObject*>(intptr_t(5)));
    auto doc = Doc();
    // Filled with leftovers so that the failing calls can show that they clear the caption instead
    // of leaving the caller's old text in place.
    QString caption = QStringLiteral("stale");
    int32_t variant = -1, type = -1;
    EXPECT_FALSE(doc->GetDefaultDataLinkSectionParams(QStringLiteral("S1"), caption, variant, type)) << "no module";
    EXPECT_EQ(caption, QString());
    doc->SetTecla3DLL(module.Get());
    ASSERT_TRUE(doc->GetDefaultDataLinkSectionParams(QStringLiteral("S1"), caption, variant, type));
    EXPECT_EQ(caption, QStringLiteral("Dane podatnika"));
    EXPECT_EQ(variant, 2);
    EXPECT_EQ(type, 3);
    ASSERT_TRUE(doc->GetDefaultDataLinkSectionParams(QStringLiteral("S2"), caption, variant, type));
    EXPECT_EQ(caption, QStringLiteral("Dochody"));
    EXPECT_EQ(variant, 5);
    EXPECT_EQ(type, 0);
    // Section IDs are "S" and a number from 1, so with two sections S0 and S3 are out of range and
    // the others are no section IDs. A refusal returns false and an empty caption.
    for (const char* id : {"S0", "X", "S3", "S", ""}) {
        caption = QStringLiteral("stale");
        EXPECT_FALSE(doc->GetDefaultDataLinkSectionParams(QString::fromLatin1(id), caption, variant, type)) << id;
        EXPECT_EQ(caption, QString()) << id;
    }
    // Fields without links give no sections.
    auto field = testsupport::NewField(doc.Get(), 1);
    doc->AddField(field.Get());
    EXPECT_EQ(doc->DataLinkSectionCount(), 0);
    EXPECT_EQ(doc->DefaultDataLinkSectionByID(QStringLiteral("S1")).Get(), nullptr);
}

// --- E-declaration package and graph definition -------------------------------------------------

QByteArray Packed(const QByteArray& text)
{
    // qCompress writes the length of the plain data in four bytes before the zlib stream. mid(4)
    // cuts them off and the four-byte mark takes their place, so a reader has to recognise the
    // mark, skip it and inflate the rest without knowing the length beforehand.
    return QByteArray("ziP\x01", 4) + qCompress(text).mid(4);
}

TEST(EngineDocumentDigX, ThePackageIsReadPackedOrPlainFromTheModuleResource)
{
    // Declared before the service that points to it, so it is destroyed after it.
    testsupport::FakeModules resources;
    platform::ScopedService<core::IModuleResources> service(&resources);
    auto module = Module();
    auto doc = Doc();
    doc->SetTecla3DLL(module.Get());

    // Without a name of its own the package takes the form symbol.
    EXPECT_EQ(doc->DigXName(), QStringLiteral("PIT-X"));
    EXPECT_FALSE(doc->DigXExists());
    EXPECT_EQ(doc->GetDigX(QStringLiteral("PIT-X")), QString());

    // The resource is named after the package with _DIGX added. The package name itself is
    // accepted in any case, as the request for "pit-x" shows.
    resources.resources[QStringLiteral("PIT-X_DIGX")] = QByteArray("<deklaracja/>\r\n");
    EXPECT_TRUE(doc->DigXExists());
    EXPECT_EQ(doc->GetDigX(QStringLiteral("pit-x")), QStringLiteral("<deklaracja/>\r\n"));

    // From here the module's own name takes the place of the form symbol. The resource for PIT-X
    // is still there, yet it is not used as a fallback.
    module->digXName = QStringLiteral("E-PIT");
    EXPECT_FALSE(doc->DigXExists()) << "the module names a package it does not hold";
    resources.resources[QStringLiteral("E-PIT_DIGX")] = Packed("<spakowana/>\r\n");
    EXPECT_TRUE(doc->DigXExists());
    EXPECT_EQ(doc->GetDigX(doc->DigXName()), QStringLiteral("<spakowana/>\r\n"));

    module->handle = 8;
    EXPECT_FALSE(doc->DigXExists()) << "only the bound module's resources";

    module->packID = QStringLiteral("PAK-1");
    EXPECT_EQ(doc->GetDigXPackID(), QStringLiteral("PAK-1"));
    // An ID set on the document, for example by an import, goes before the one the module answers.
    doc->SetDigXPackIDExt(QStringLiteral("IMPORT"));
    EXPECT_EQ(doc->GetDigXPackID(), QStringLiteral("IMPORT"));
}

TEST(EngineDocumentGraph, TheDefinitionIsReadOnceAndTheTypeFollowsTheModuleMode)
{
    auto module = Module();
    module->xml = QStringLiteral("<vkd5/>");
    module->xmlRes = QStringLiteral("<vkd5res/>");
    auto doc = Doc();
    // The empty answer before binding does not count as having read the definition; the same
    // document delivers a real one once a module is bound.
    EXPECT_EQ(doc->Graph()->DefinitionByXML(), QString()) << "nothing bound";
    doc->SetTecla3DLL(module.Get());
    auto graph = doc->Graph();
    EXPECT_EQ(graph->GetGraphDefinitionType(), interfaces::gdt_VKD5);
    // The graph has no type of its own to change: the call writes the module's mode, and the mode
    // decides whether GetXML or GetXMLUseRes is asked. It therefore has to come before the first
    // read, after which the text is kept.
    graph->SetGraphDefinitionType(interfaces::gdt_VKD5Res);
    EXPECT_EQ(module->mode, interfaces::f3m_VKD5Res);
    EXPECT_EQ(graph->DefinitionByXML(), QStringLiteral("<vkd5res/>"));
    graph->SetGraphDefinitionType(interfaces::gdt_VKD2);
    EXPECT_EQ(graph->DefinitionByXML(), QStringLiteral("<vkd5res/>")) << "kept once read";
    EXPECT_EQ(module->xmlReads, 1);
    // 9 is no known type, so the mode stays at VKD2, which the previous call had set.
    graph->SetGraphDefinitionType(interfaces::TGraphDefinitionType(9));
    EXPECT_EQ(module->mode, interfaces::f3m_VKD2);

    auto inactive = Module();
    // An inactive module is not even asked for its definition, which the untouched read counter
    // proves.
    inactive->active = false;
    auto other = Doc();
    other->SetTecla3DLL(inactive.Get());
    EXPECT_EQ(other->Graph()->DefinitionByXML(), QString());
    EXPECT_EQ(inactive->xmlReads, 0);
}

// --- Field parameters --------------------------------------------------------------------------

// Page records as the module adapter hands them out.
struct TPageFixture
{
    // The headers below point into these vectors, and the items handed out point to the headers.
    // So the vectors have to be filled before Fields() or Boxes() is called and must not grow
    // afterwards, and the fixture has to live until the engine has read the pages.
    std::vector<interfaces::tRekTekstowWPolach> fields;
    interfaces::TRInfoHdrPola fieldHdr{};
    std::vector<interfaces::tRekProstokatow> boxes;
    interfaces::TRInfoHdrRamki boxHdr{};

    interfaces::TRProjectArr Fields(uint16_t page)
    {
        fieldHdr.tab = fields.data();
        fieldHdr.ile = int32_t(fields.size());
        // The height is common to the page's fields and stands in the header, not in the records:
        // a field with its top at 60 ends at 60 + 40 = 100.
        fieldHdr.wys = 40;
        fieldHdr.str = page;
        interfaces::TRProjectArr item;
        item.IdType = interfaces::pat_Pola;
        item.InfoHdr = &fieldHdr;
        return item;
    }
    interfaces::TRProjectArr Boxes(uint16_t page)
    {
        boxHdr.tab = boxes.data();
        boxHdr.ile = int32_t(boxes.size());
        boxHdr.szer = 30;
        boxHdr.wys = 30;
        boxHdr.str = page;
        interfaces::TRProjectArr item;
        item.IdType = interfaces::pat_Ramki;
        item.InfoHdr = &boxHdr;
        return item;
    }
};

// xl and xp are the left and right edges and y1 the top. The other members start at zero, so a
// test names only what it needs; of param it uses bit 0x04, which hides the field.
interfaces::tRekTekstowWPolach FieldRec(uint16_t nrp, int16_t xl, int16_t xp, int16_t y1, uint8_t param = 0)
{
    interfaces::tRekTekstowWPolach r{};
    r.nrp = nrp;
    r.xl = xl;
    r.xp = xp;
    r.y1 = y1;
    r.maxLin = 2;
    r.maxZn = 15;
    r.paramPola = param;
    return r;
}

// A box record has a position and a number within its group, but no size. Width and height come
// from the page header.
interfaces::tRekProstokatow BoxRec(uint16_t nrp, uint8_t nr, int16_t x1, int16_t y1)
{
    interfaces::tRekProstokatow r{};
    r.nrp = nrp;
    r.nrRamki = nr;
    r.x1 = x1;
    r.y1 = y1;
    return r;
}

TEST(EngineDocumentParams, FieldFramesAndSwitchBoxesGiveRecords)
{
    TPageFixture page0, page2;
    page0.fields = {FieldRec(12, 100, 400, 50), FieldRec(13, 10, 20, 60, 0x04)};
    page0.boxes = {BoxRec(20, 1, 100, 500), BoxRec(20, 2, 160, 500), BoxRec(21, 1, 300, 500)};
    page2.fields = {FieldRec(12, 5, 6, 7)};
    auto module = Module();
    // Page 1 is empty on purpose: the engine has to pass over it and still reach page 2, where
    // field 12 is drawn a second time.
    module->pages = {{page0.Fields(0), page0.Boxes(0)}, {}, {page2.Fields(2)}};
    auto doc = Doc();
    doc->SetTecla3DLL(module.Get());

    auto field = doc->AdditionalParamsBySymbol(QStringLiteral("13"));
    ASSERT_TRUE(field);
    // The sides are left, top, right and bottom; the bottom is the top plus the header's height,
    // 60 + 40.
    EXPECT_EQ(field->Rect(), (core::TRect{10, 60, 20, 100}));
    EXPECT_EQ(field->MaxChars(), 15);
    EXPECT_EQ(field->MaxLines(), 2);
    EXPECT_EQ(field->FormulPage(), 0);
    EXPECT_TRUE(field->Hide());

    // Drawn on two pages: the later page's record.
    auto twice = doc->AdditionalParamsBySymbol(QStringLiteral("12"));
    EXPECT_EQ(twice->FormulPage(), 2);
    EXPECT_EQ(twice->Rect(), (core::TRect{5, 7, 6, 47}));
    EXPECT_FALSE(twice->Hide());

    // Each box one box wide; the group's record spans its boxes and 200 more.
    EXPECT_EQ(doc->AdditionalParamsBySymbol(QStringLiteral("20_1"))->Rect(), (core::TRect{100, 500, 130, 530}));
    EXPECT_EQ(doc->AdditionalParamsBySymbol(QStringLiteral("20_2"))->Rect(), (core::TRect{160, 500, 190, 530}));
    // The group starts at its first box, at 100, and ends 200 beyond the right edge of its last
    // one: 160 + 30 + 200 = 390. Group 21 has one box, which gives 300 + 30 + 200 = 530.
    EXPECT_EQ(doc->AdditionalParamsBySymbol(QStringLiteral("20"))->Rect(), (core::TRect{100, 500, 390, 530}));
    EXPECT_EQ(doc->AdditionalParamsBySymbol(QStringLiteral("21"))->Rect(), (core::TRect{300, 500, 530, 530}));
    EXPECT_EQ(doc->AdditionalParamsBySymbol(QStringLiteral("21_1"))->Rect(), (core::TRect{300, 500, 330, 530}));
    EXPECT_EQ(doc->AdditionalParamsBySymbol(QStringLiteral("99")).Get(), nullptr);
    // Field 12 counts twice, once for each page it is drawn on. With field 13, the three boxes and
    // the two groups this makes 8, so the later page wins in the search without the earlier record
    // being removed.
    EXPECT_EQ(doc->AdditionalParamsCount(), 8);

    // Built once.
    module->pages.clear();
    EXPECT_TRUE(doc->AdditionalParamsBySymbol(QStringLiteral("13")));
}

// --- Help table ------------------------------------------------------------------------------------

TEST(EngineDocumentHelp, TheHelpTableGivesTheFormAndItsFieldsTheirAddresses)
{
    struct Case
    {
        const char* table;
        const char* form;
        const char* field1;
        const char* field2;
    };
    // nPl names the help file in the module's folder, index its start page, and a number or a list
    // such as 1,2 the target of those fields. A target ending in .htm or .html, in any case, is a
    // page and joined with '/'; another one is an anchor and joined with '#', so 2=cel gives
    // pomoc#cel. With a start page even strona.htm becomes an anchor on it.
    const Case cases[] = {
        {"nPl=pomoc.chm\r\n1,2=strona.HTM\r\n3=kotwica", "/moduly/pit/pomoc.chm", "/moduly/pit/pomoc.chm/strona.HTM",
         "/moduly/pit/pomoc.chm/strona.HTM"},
        {"nPl=pomoc\r\n1=Strona.html\r\n2=cel", "/moduly/pit/pomoc", "/moduly/pit/pomoc/Strona.html",
         "/moduly/pit/pomoc#cel"},
        {"nPl=pomoc\r\nindex=spis.htm\r\n1=strona.htm\r\n2=cel", "/moduly/pit/pomoc/spis.htm",
         "/moduly/pit/pomoc/spis.htm#strona.htm", "/moduly/pit/pomoc/spis.htm#cel"},
        {"1=strona.htm", "", "/strona.htm", ""},
    };
    for (const Case& c : cases) {
        auto module = Module();
        module->help = QString::fromUtf8(c.table);
        auto doc = Doc();
        doc->SetTecla3DLL(module.Get());
        auto f1 = testsupport::NewField(doc.Get(), 1);
        auto f2 = testsupport::NewField(doc.Get(), 2);
        doc->AddField(f1.Get());
        doc->AddField(f2.Get());
        EXPECT_EQ(doc->GetHelpURL(), QString::fromUtf8(c.form)) << c.table;
        // Help exists when the form has an address. In the last case the table has no nPl line, so
        // the answer is false although field 1 still gets "/strona.htm".
        EXPECT_EQ(doc->HelpExists(), *c.form != 0) << c.table;
        EXPECT_EQ(f1->GetHelpURL(), QString::fromUtf8(c.field1)) << c.table;
        EXPECT_EQ(f2->GetHelpURL(), QString::fromUtf8(c.field2)) << c.table;
    }
}

// The first GetHelpURL reads the table and keeps the result. A table that changes in the module is
// picked up only through ReadHelpTable, so code that changes it has to make that call.
TEST(EngineDocumentHelp, TheTableIsReadOnceByTheGetterAndAgainOnRequest)
{
    auto module = Module();
    module->help = QStringLiteral("nPl=a");
    auto doc = Doc();
    doc->SetTecla3DLL(module.Get());
    EXPECT_EQ(doc->GetHelpURL(), QStringLiteral("/moduly/pit/a"));
    module->help = QStringLiteral("nPl=b");
    EXPECT_EQ(doc->GetHelpURL(), QStringLiteral("/moduly/pit/a"));
    doc->ReadHelpTable();
    EXPECT_EQ(doc->GetHelpURL(), QStringLiteral("/moduly/pit/b"));
}

// --- Joined descriptions -----------------------------------------------------------------------

TEST(EngineDocumentDescriptions, CommonLinesOfTwoDescriptions)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* common;
    };
    // Lines are matched without regard to case, and the result takes the spelling of the first
    // text: "p" and "q" come back as "P" and "Q". Matching lines may have others between them, as
    // R and S in the third case, and an empty description has nothing in common with any other.
    const Case cases[] = {
        {"P\r\nQ", "P\r\nQ", "P\r\nQ"},
        {"x\r\nP\r\nQ", "p\r\nq\r\ny", "P\r\nQ"},
        {"P\r\nR\r\nQ", "P\r\nS\r\nQ", "P\r\nQ"},
        {"P\r\nQ\r\nR", "P", "P"},
        {"A\r\nB", "C\r\nD", ""},
        {"", "P", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTecla3Fields::CommonDescriptionLines(QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
                  QString::fromUtf8(c.common))
            << c.a << " | " << c.b;
}

// Builds a document whose fields lie in chosen rows. It keeps a counted pointer to each field, so
// the references returned by Add stay good when the vector grows: the pointers move, not the
// fields.
class TParamsFixture
{
public:
    IntfPtr<TTecla3Fields> doc = Doc();
    std::vector<IntfPtr<testsupport::TTestField>> fields;

    // Numbers the fields from 1 in the order they are added. top is the row: equal values put
    // fields side by side, and each frame is 10 high. With params false the field gets no graphics
    // record at all, and top is then ignored.
    testsupport::TTestField& Add(const QString& description, int32_t top, bool params = true)
    {
        auto f = testsupport::NewField(doc.Get(), uint16_t(fields.size() + 1));
        f->SetOpisPola(description);
        if (params) {
            IntfPtr<calc::document::TTecla3DodatkoweParametryPola> p(
                core::New<calc::document::TTecla3DodatkoweParametryPola>());
            p->FRect = {0, top, 10, top + 10};
            f->SetParametryGrafiki(p.Get());
        }
        doc->AddField(f.Get());
        fields.push_back(f);
        return *f;
    }
};

TEST(EngineDocumentDescriptions, FieldsOfOneRowShareTheirCaptionOnOneLine)
{
    TParamsFixture row;
    auto& a = row.Add(QStringLiteral("P\r\nQ"), 100);
    auto& b = row.Add(QStringLiteral("P\r\nQ"), 100);
    // Joining keeps the lines that both fields of the row share and puts them on one line, so "P"
    // and "Q" become "P Q". The second fixture has no common line, and its line breaks must stay
    // as they are.
    row.doc->JoinRowDescriptions();
    EXPECT_EQ(a.GetOpisPola(), QStringLiteral("P Q"));
    EXPECT_EQ(b.GetOpisPola(), QStringLiteral("P Q"));

    TParamsFixture apart;
    auto& c = apart.Add(QStringLiteral("A\r\nB"), 100);
    auto& d = apart.Add(QStringLiteral("C\r\nD"), 100);
    apart.doc->JoinRowDescriptions();
    EXPECT_EQ(c.GetOpisPola(), QStringLiteral("A\r\nB"));
    EXPECT_EQ(d.GetOpisPola(), QStringLiteral("C\r\nD"));
}

TEST(EngineDocumentDescriptions, AFieldAloneInItsRowJoinsItsNeighbours)
{
    // Rows 100 (one field), 200 (one field), 300: at the change to 300 the fields
    // before are taken with the one that starts the new row.
    TParamsFixture f;
    auto& first = f.Add(QStringLiteral("Kwota\r\nnetto"), 100);
    auto& second = f.Add(QStringLiteral("x\r\nKwota\r\nnetto"), 200);
    // Has no graphics record, so it belongs to no row, but it still stands between the second and
    // the third field in the list. Joining goes by the position in the list, which is why its
    // description changes as well.
    auto& skipped = f.Add(QStringLiteral("Kwota\r\nnetto"), 0, false);
    auto& third = f.Add(QStringLiteral("inna"), 300);
    f.doc->JoinRowDescriptions();
    EXPECT_EQ(first.GetOpisPola(), QStringLiteral("Kwota netto"));
    // The second field also stands twice in the list of the change to 300, paired with
    // itself, so its remaining line break goes too.
    EXPECT_EQ(second.GetOpisPola(), QStringLiteral("x Kwota netto"));
    EXPECT_EQ(skipped.GetOpisPola(), QStringLiteral("Kwota netto")) << "taken by position";
    // Its description shares no line with the others, so it comes through unchanged although it
    // was compared with them.
    EXPECT_EQ(third.GetOpisPola(), QStringLiteral("inna"));
}

// --- Destruction --------------------------------------------------------------------------------

class TLoggedField : public testsupport::TTestField
{
public:
    using TTestField::TTestField;
    // Shows in the log at which step the document's last field goes; the document must then be the
    // only owner, so the test keeps no pointer to the field.
    ~TLoggedField() override { g_log << QStringLiteral("field released"); }
};

// Gives the document something in each of its parts, lets it die and compares the order in which
// the parts went. The order matters because fields point at the document and module calls may
// still come until the module is detached, so a changed destructor has to keep it or change this
// list knowingly.
TEST(EngineDocumentLifetime, TheModuleIsReleasedLastAfterTheStepsInOrder)
{
    // Modules released by earlier tests have left their entries here.
    g_log.clear();
    // The watch is static and would be called for any document destroyed afterwards. It is taken
    // off as soon as the inner block ends, before the log is compared.
    TTecla3Fields::SetDestroyWatch([](const char* step) { g_log << QString::fromUtf8(step); });
    {
        auto module = Module();
        auto doc = Doc();
        doc->SetTecla3DLL(module.Get());
        doc->Graph()->DefinitionByXML();
        doc->AddError(QStringLiteral("e"), er_Low, QStringLiteral("t"), QString(), QString());
        doc->SetNote(QStringLiteral("1"), QStringLiteral("n"));
        doc->AdditionalParamsBySymbol(QStringLiteral("1"));
        // The new field goes straight into the document, without a pointer on the test's side, so
        // its release is the document's doing.
        doc->AddField(core::New<TLoggedField>(doc.Get(), 1, interfaces::vt_Text));
        doc->AddDataStream(QStringLiteral("S"), QStringLiteral("v"));
        // Without this the local pointer would still hold the module when the document dies, and
        // "module released" would come after "unbound".
        module = nullptr; // the document holds the last reference
    }
    TTecla3Fields::SetDestroyWatch(nullptr);
    // "module detached" and "module released" are far apart: the module is cut off from the
    // document early, but its reference is kept until the fields and the call-back object are
    // gone. "unbound" follows once the adapter's destructor has run.
    EXPECT_EQ(g_log,
              QStringList({QStringLiteral("TrwaDestroy"), QStringLiteral("lists"), QStringLiteral("notes"),
                           QStringLiteral("params"), QStringLiteral("module detached"),
                           // The call-back object drops the fields as it loses the document:
                           // they point at the document.
                           QStringLiteral("field released"), QStringLiteral("back reference"),
                           QStringLiteral("call-back object"), QStringLiteral("module released"),
                           QStringLiteral("unbound")}));
}

} // namespace
