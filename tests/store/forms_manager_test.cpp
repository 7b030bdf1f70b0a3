/*
 * Exercises the forms-module manager through the exported functions: sharing one manager per path,
 * building entries on Reload, the online update, adding one module, errors and shutdown. Reload
 * asks the host for the saved catalogue text, scans the folder when needed and hands changed text
 * back to the host; the entries are then made from the catalogue. The tests follow this path
 * through the host's recorded calls, the loader's counters and a progress receiver that can also
 * steer the update. The fixture points the server address at a local port, so an online update
 * ends in an error and not in real traffic.
 */
#include "core/net/internetsettings.h"
#include "interfaces/enginedocument.h"
#include "interfaces/servicemodules.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/services.h"
#include "store/catalogue/offlinefile.h"
#include "tests/store/forms_fixture.h"
#include "tests/support/recording_ui.h"

#include <QDir>

namespace {

using platform::IntfPtr;
using testsupport::FormsFixture;

class FormsManager : public FormsFixture
{ };

// Gives the settings in the packed text form that the extended export takes and
// GetInternetSettings returns.
QString PackedSettings(const QString& wsdl)
{
    core::TTarn2LIBInternetSettings settings;
    settings.SetIgnoreProxy(true);
    settings.SetWSDLLocation(wsdl);
    return settings.asString();
}

TEST_F(FormsManager, OneManagerPerExactPathText)
{
    // The program's own factory is the export, with the loader's argument widths.
    interfaces::TFormsManagerFactory own = &FormsZUVManagerMainIntfEx;
    // The real check is the assignment above: it compiles only while the export's signature
    // matches the factory type.
    ASSERT_NE(own, nullptr);

    const auto first = Manager();
    ASSERT_TRUE(first);
    // The first manager is still held here, so the second call must find it and not make another.
    EXPECT_EQ(Manager().Get(), first.Get());
    // Paths compare as the file system does: another letter case is another folder,
    // and the text is not normalised before the look-up.
    EXPECT_NE(Manager(forms.toUpper()).Get(), first.Get());
    EXPECT_NE(Manager(forms + u'/').Get(), first.Get());
    // The managers for the upper-case path and for the trailing slash were held by temporaries
    // only, so just the first one remains.
    EXPECT_EQ(store::FormsManagerCount(), 1) << "the others went with their last reference";

    // The plain export finds the same manager; the extended one applies its internet
    // settings to the manager found, nothing else.
    interfaces::IInterface* raw = nullptr;
    const std::u16string path = forms.toStdU16String();
    // The export writes a counted reference into raw; AdoptIntf takes it over, so it is released
    // exactly once.
    FormsZUVManagerMainIntf(&raw, path.c_str(), nullptr);
    EXPECT_EQ(platform::AdoptIntf(raw).Query<interfaces::IMainVovuVOZOvi_ver1_1>().Get(), first.Get());
    const QByteArray settings = PackedSettings(QStringLiteral("https://ws.example.pl")).toLatin1();
    const std::u16string other = QStringLiteral("/elsewhere").toStdU16String();
    // The path is known already, so the other temporary folder, the update kinds and the
    // identifier have no effect; only the packed settings reach the manager found.
    FormsZUVManagerMainIntfEx(&raw, path.c_str(), other.c_str(), nullptr, interfaces::ut_now, 1, interfaces::ut_now,
                              settings.constData(), u"ID");
    auto again = platform::AdoptIntf(raw);
    EXPECT_EQ(again.Query<interfaces::IMainVovuVOZOvi_ver1_1>().Get(), first.Get());
    EXPECT_EQ(first->GetInternetSettings(), QString::fromLatin1(settings));
    auto* manager = dynamic_cast<store::TMainVovuVOZOvi_ver1_0*>(first.Get());
    ASSERT_NE(manager, nullptr);
    // Still the folder given when the manager was first made, not /elsewhere.
    EXPECT_EQ(manager->TempDir(), temp);
    // The service loader reaches it as the setup interface.
    EXPECT_NE(dynamic_cast<interfaces::IFormsModuleManagerSetup*>(again.Get()), nullptr);
}

TEST_F(FormsManager, AnEmptyPathIsTheCurrentFolderAndNoEntryExistsBeforeAReload)
{
    interfaces::IInterface* raw = nullptr;
    FormsZUVManagerMainIntf(&raw, u"", nullptr);
    auto manager = platform::AdoptIntf(raw).Query<interfaces::IMainVovuVOZOvi_ver1_1>();
    ASSERT_TRUE(manager);
    EXPECT_EQ(dynamic_cast<store::TMainVovuVOZOvi_ver1_0*>(manager.Get())->Path(), QDir::currentPath());
    EXPECT_EQ(manager->FormCount(), 0);
    // An index outside the list gives an empty reference, here already for 0.
    EXPECT_FALSE(manager->Get_Forms(0));
    FormsZUVManagerMainIntf(nullptr, u"", nullptr); // no out-parameter: nothing happens
}

TEST_F(FormsManager, ReloadBuildsTheEntriesFromTheFolder)
{
    // A leading minus in GS marks the module as hidden and is cut from the group symbol: -PIT
    // reads back as hidden with group PIT.
    WriteModule(QStringLiteral("pit37.q3m"),
                QStringLiteral("SY=PIT-37\nGS=-PIT\nGN=Zeznania\nST=PIT-37\nTI=Zeznanie roczne\nIV=29\nMV=8\n"));
    // The upper-case extension is deliberate: the scan has to pick up ZAL.Q3M as well.
    WriteModule(QStringLiteral("ZAL.Q3M"), QStringLiteral("SY=ZAŁ-1\nGS=ZAL\nIV=1\nMV=0\n"));
    WriteModule(QStringLiteral("new.q3m"), QStringLiteral("SY=NEW-1\nGS=NEW\nIV=1\nMV=9\n"));
    const auto manager = Manager();
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
    ASSERT_EQ(manager->FormCount(), 3);
    EXPECT_EQ(manager->LastErrorCount(), 0);

    // Looked up in lower case on purpose; the symbol read back keeps its own spelling.
    const auto pit = manager->Get_FormBySymbol(QStringLiteral("pit-37"));
    ASSERT_TRUE(pit);
    EXPECT_EQ(pit->Symbol(), QStringLiteral("PIT-37"));
    EXPECT_EQ(pit->Title(), QStringLiteral("Zeznanie roczne"));
    EXPECT_EQ(pit->GroupName(), QStringLiteral("Zeznania"));
    EXPECT_TRUE(pit->HiddenModule());
    EXPECT_EQ(pit->GroupSymbol(), QStringLiteral("PIT"));
    EXPECT_EQ(pit->IntVersion(), 29);
    EXPECT_TRUE(pit->OffLine());
    EXPECT_TRUE(pit->Current());
    EXPECT_EQ(pit->ModuleFileName(), QDir(forms).filePath(QStringLiteral("pit37.q3m")));
    EXPECT_EQ(pit->ModuleName(), QStringLiteral("pit37"));
    EXPECT_EQ(pit->GetModuleSize(), QFileInfo(pit->ModuleFileName()).size());
    EXPECT_NE(pit->GetModuleTime(), 0);

    // Module names: any extension, letters a to z in any case.
    EXPECT_EQ(manager->Get_FormByModuleName(QStringLiteral("PIT37.xyz")).Get(), pit.Get());
    EXPECT_EQ(manager->Get_FormByModuleName(QStringLiteral("zal")).Get(), manager->Get_FormBySymbol(u"ZAŁ-1"_qs).Get());
    // The whole name must match; pit is only the beginning of pit37.
    EXPECT_FALSE(manager->Get_FormByModuleName(QStringLiteral("pit")));
    // Only a to z fold: a Polish capital is another letter.
    EXPECT_FALSE(manager->Get_FormBySymbol(QStringLiteral("zał-1")));
    // Only z and a are folded here, while Ł matches itself exactly.
    EXPECT_TRUE(manager->Get_FormBySymbol(QStringLiteral("zaŁ-1")));

    // Module interface versions 0, 8 and 9.
    EXPECT_EQ(manager->Get_FormBySymbol(u"ZAŁ-1"_qs)->ModuleVersionActual(), interfaces::mva_modulNieaktualny);
    EXPECT_EQ(pit->ModuleVersionActual(), interfaces::mva_aktualny);
    EXPECT_EQ(manager->Get_FormBySymbol(u"NEW-1"_qs)->ModuleVersionActual(), interfaces::mva_ProgramNieaktualny);
    EXPECT_FALSE(manager->Get_FormBySymbol(u"NEW-1"_qs)->HiddenModule());

    // A second reload makes new entries.
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
    EXPECT_EQ(manager->FormCount(), 3);
    // The old entry is still held through pit, so its address cannot be reused and the comparison
    // really tells two objects apart.
    EXPECT_NE(manager->Get_FormBySymbol(QStringLiteral("PIT-37")).Get(), pit.Get());
}

TEST_F(FormsManager, TheHostKeepsTheCatalogueTextAndAnUnchangedFolderIsNotScannedAgain)
{
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nIV=1\n"));
    const auto manager = Manager();
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
    // The host has no text at first, so LoadData fails, the folder is scanned and the result is
    // saved under the same path.
    EXPECT_EQ(host->calls, (QStringList{u"LoadData "_qs + forms, u"SaveData "_qs + forms}));
    const int loads = loader.loads;
    // Making the entry costs one load, because the scan reads the description out of the module
    // itself.
    EXPECT_EQ(loads, 1);

    // The next reload reads the host's text again; the folder did not change, so the
    // update is not a full one and the text, unchanged, is not saved.
    host->calls.clear();
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
    EXPECT_EQ(host->calls, QStringList{u"LoadData "_qs + forms});
    EXPECT_EQ(loader.loads, loads);
    EXPECT_EQ(manager->FormCount(), 1);

    // Without any update kind nothing is saved either.
    host->calls.clear();
    manager->Reload(interfaces::ut_none, interfaces::ut_none, nullptr, temp, QString());
    EXPECT_EQ(host->calls, QStringList{u"LoadData "_qs + forms});
}

class RecordingProgress final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_UpdateProgress>
{
public:
    void Work(bool OffLineUpdate, bool UnZIP, bool& InternetUpdate, int32_t MaxValue, int32_t Progress,
              bool& BreakAll) noexcept override
    {
        // Recorded before the answers below are given, so a call shows the flags as the manager
        // passed them.
        calls << QStringLiteral("%1%2%3 %4/%5")
                     .arg(QChar(OffLineUpdate ? u'S' : u'-'), QChar(UnZIP ? u'Z' : u'-'),
                          QChar(InternetUpdate ? u'I' : u'-'))
                     .arg(Progress)
                     .arg(MaxValue);
        // InternetUpdate is passed by reference, and the manager reads the answer back. It is
        // cleared only outside the offline stage.
        if (skipInternet && !OffLineUpdate)
            InternetUpdate = false;
        if (breakAll)
            BreakAll = true;
    }
    QStringList calls;
    bool skipInternet = false;
    bool breakAll = false;
};

TEST_F(FormsManager, AnEmptyCatalogueIsScannedFullyAndUpdatedOnline)
{
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nIV=1\n"));
    const auto manager = Manager();
    const auto progress = core::NewIntf<RecordingProgress>();
    manager->Reload(interfaces::ut_planned, interfaces::ut_planned, progress.Get(), temp, QStringLiteral("ID"));
    // The online stage first, then the full scan of the one module.
    ASSERT_GE(progress->calls.size(), 3);
    EXPECT_EQ(progress->calls[0], QStringLiteral("--I 0/1"));
    EXPECT_EQ(progress->calls[1], QStringLiteral("--I 1/1"));
    EXPECT_TRUE(progress->calls.last().startsWith(u"S"));
    EXPECT_EQ(manager->FormCount(), 1);

    // No server answers here: one single-showing error of the online update.
    ASSERT_EQ(manager->LastErrorCount(), 1);
    // The fetched error stays valid after its batch is dropped, because this reference holds it.
    const auto error = manager->GetLastErrors(0);
    EXPECT_EQ(error->Text(), QStringLiteral("Nie powiodła się aktualizacja listy formularzy z internetu."));
    EXPECT_EQ(error->Extended(),
              QStringLiteral("Program próbował pobrać z sewera internetowego informacje o zmianach "
                             "w liście dostępnych formularzy.\nPołączenie z serwerem nie powiodło się."));
    EXPECT_EQ(error->Range(), interfaces::er_Low);
    EXPECT_EQ(error->TimeInSec(), 300);
    EXPECT_TRUE(error->Single());
    // Fetched once, it is still there until the next count, then gone.
    EXPECT_FALSE(manager->GetLastErrors(1));
    EXPECT_FALSE(manager->GetLastErrors(-1));
    // Nothing new has happened since the last count, so this one replaces the batch with an empty
    // one.
    EXPECT_EQ(manager->LastErrorCount(), 0);
    EXPECT_FALSE(manager->GetLastErrors(0));
}

TEST_F(FormsManager, TheCallerMaySkipTheOnlineUpdateOrStopEverything)
{
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nIV=1\n"));
    const auto manager = Manager();
    const auto progress = core::NewIntf<RecordingProgress>();
    progress->skipInternet = true;
    manager->Reload(interfaces::ut_planned, interfaces::ut_now, progress.Get(), temp, QString());
    EXPECT_EQ(progress->calls.value(1), QStringLiteral("--- 1/1"));
    EXPECT_EQ(manager->LastErrorCount(), 0) << "the server was not asked";
    // Skipping the online part does not stop the folder scan, so the module is still found.
    EXPECT_EQ(manager->FormCount(), 1);

    // A stop before the online update leaves out the scan of a planned update too.
    WriteModule(QStringLiteral("b.q3m"), QStringLiteral("SY=B\nGS=B\nIV=1\n"));
    const auto stopping = core::NewIntf<RecordingProgress>();
    stopping->breakAll = true;
    const int loads = loader.loads;
    // The stored folder date no longer fits the folder, so an unchanged folder cannot be the
    // reason why nothing is loaded below.
    dynamic_cast<store::TMainVovuVOZOvi_ver1_0*>(manager.Get())->Catalogue()->SetLastDirDate(1);
    manager->Reload(interfaces::ut_none, interfaces::ut_now, stopping.Get(), temp, QString());
    // The stop is honoured at once: not even the closing 1/1 step of the online stage is reported.
    EXPECT_EQ(stopping->calls, QStringList{u"--I 0/1"_qs});
    EXPECT_EQ(loader.loads, loads);
}

TEST_F(FormsManager, AddModuleAddsOneFileOfTheFolder)
{
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nIV=1\n"));
    const auto manager = Manager();
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
    const auto a = manager->Get_FormBySymbol(u"A"_qs);
    ASSERT_TRUE(a);
    WriteModule(QStringLiteral("b.q3m"), QStringLiteral("SY=B\nGS=B\nIV=1\n"));
    EXPECT_FALSE(manager->AddModule(QStringLiteral("missing.q3m"), false, nullptr));
    // A name that carries a path is refused, even though b.q3m does exist in the folder.
    EXPECT_FALSE(manager->AddModule(QStringLiteral("../Formularze/b.q3m"), false, nullptr));
    EXPECT_TRUE(manager->AddModule(QStringLiteral("b.q3m"), false, nullptr));
    // The new entry is there without a Reload.
    ASSERT_EQ(manager->FormCount(), 2);
    // The entry list was not cleared: the first entry is the same object.
    EXPECT_EQ(manager->Get_FormBySymbol(u"A"_qs).Get(), a.Get());
    EXPECT_TRUE(manager->Get_FormBySymbol(u"B"_qs)->OffLine());
}

TEST_F(FormsManager, TheModuleCopyFlagIsOffWhileUpdatingAndRestoredAfter)
{
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nIV=1\n"));
    const auto manager = Manager();
    manager->SetCreateTempQ3MFile(true);
    EXPECT_TRUE(manager->GetCreateTempQ3MFile());
    // Drops whatever was recorded earlier, so the first value seen below belongs to this reload.
    loader.copiesSeen.clear();
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
    EXPECT_EQ(loader.copiesSeen.value(0), false);
    // The flag the caller set is back once the update is over.
    EXPECT_TRUE(manager->GetCreateTempQ3MFile());
}

TEST_F(FormsManager, TheUpdateTimeIsTheStartInUTC)
{
    const platform::TDateTime local = 46000.5;
    // Stops the clock at 46000.5, noon of that day, so the start time can be compared exactly.
    platform::ScopedClock clock(local);
    const auto manager = Manager();
    manager->Reload(interfaces::ut_none, interfaces::ut_none, nullptr, temp, QString());
    // The time is noted even though both update kinds are none.
    EXPECT_DOUBLE_EQ(manager->UpdateTime(), platform::LocalToUTC(local));
}

TEST_F(FormsManager, GroupSymbolsAndStatusComeFromTheCatalogue)
{
    // An item only the host's text knows (the server offered it): not present.
    const QString text = QStringLiteral("SRV.q3m=SY=SRV-1,GS=-SRV,TI=Serwerowy,NC=1\r\n");
    host->texts.insert(forms, text);
    const auto manager = Manager();
    // With both update kinds off, the entry can come only from the text the host returns.
    manager->Reload(interfaces::ut_none, interfaces::ut_none, nullptr, temp, QString());
    const auto srv = manager->Get_FormBySymbol(u"SRV-1"_qs);
    ASSERT_TRUE(srv);
    // The folder has no SRV.q3m, so the entry is listed but not present.
    EXPECT_FALSE(srv->OffLine());
    EXPECT_TRUE(srv->HiddenModule());
    EXPECT_EQ(srv->GroupSymbol(), QStringLiteral("SRV"));
    EXPECT_FALSE(srv->Current());
    // The text has no MV field, and the entry is judged like a module of version 0.
    EXPECT_EQ(srv->ModuleVersionActual(), interfaces::mva_modulNieaktualny);
}

TEST_F(FormsManager, ShutdownEmptiesTheManagersAndTellsOfThoseStillHeld)
{
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nIV=1\n"));
    // Has to stand before the shutdown, since it catches the message box that the shutdown shows.
    testsupport::RecordingUI ui;
    store::StartUpFormsManager();
    // Start-up registers the program's own export as the factory service; the shutdown takes it
    // away again, as checked below.
    EXPECT_EQ(platform::Service<interfaces::OwnFormsManagerFactoryService>(), &FormsZUVManagerMainIntfEx);
    // Held across the shutdown on purpose: a manager that still has a holder is what brings up the
    // box.
    const auto manager = Manager();
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
    const auto entry = manager->Get_Forms(0);
    store::ShutDownFormsManager();
    // The manager object lives on through this reference, but its entries have been let go.
    EXPECT_EQ(manager->FormCount(), 0);
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Caption, QStringLiteral("UWAGA błąd aplikacji"));
    EXPECT_FALSE(platform::Service<interfaces::OwnFormsManagerFactoryService>());
    // The entry a caller still holds outlives its manager safely.
    EXPECT_EQ(entry->Symbol(), QStringLiteral("A"));
    // The catalogue is gone while the manager still exists, so code that holds a manager past the
    // shutdown must expect a null here.
    EXPECT_FALSE(dynamic_cast<store::TMainVovuVOZOvi_ver1_0*>(manager.Get())->Catalogue());
}

} // namespace
