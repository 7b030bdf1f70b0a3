/*
 * Exercises single catalogue entries and the modules behind them: making a document, keeping
 * modules in the buffer, and taking sections, default streams and attached files from a module.
 * Each test writes fake modules as lines of KEY=value text, reloads a manager over the folder and
 * looks entries up by symbol. The loader's counters then tell what happened: loads shows whether a
 * call went to the loader, live shows whether a module still has a holder. The buffer and its
 * limit are shared by the whole store, so the fixture's shutdown has to clear them between tests.
 */
#include "interfaces/enginedocument.h"
#include "store/catalogue/offlinefiles.h"
#include "store/forms/formcatalogueaccess.h"
#include "store/sections/datastream.h"
#include "tests/store/forms_fixture.h"

#include <QDir>

namespace {

using platform::IntfPtr;

class FormEntry : public testsupport::FormsFixture
{
protected:
    // A manager over the folder's modules, reloaded once.
    IntfPtr<interfaces::IMainVovuVOZOvi_ver1_1> Loaded()
    {
        auto manager = Manager();
        // The first kind plans the folder scan and the second turns the online update off, so no
        // server is asked and no progress receiver is needed.
        manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
        return manager;
    }
    // Module i becomes file m<i>.q3m with symbol M<i>, group M and version i: a count of 3 gives
    // M0, M1 and M2.
    void WriteModules(int count)
    {
        for (int i = 0; i < count; ++i)
            WriteModule(QStringLiteral("m%1.q3m").arg(i), QStringLiteral("SY=M%1\nGS=M\nIV=%1\n").arg(i));
    }
};

TEST_F(FormEntry, ADocumentOfAnotherTechnologyIsNotMadeAndNothingLoads)
{
    WriteModules(1);
    const auto manager = Loaded();
    auto* entry = Entry(*manager, u"M0"_qs);
    ASSERT_NE(entry, nullptr);
    // Set on the entry after the reload, so the scan itself is not affected and only DataDoc meets
    // the other technology.
    entry->FTechnology = 1;
    // The scan has already loaded modules, so the count is compared with its value just before the
    // call and not with zero.
    const int loads = loader.loads;
    EXPECT_FALSE(entry->DataDoc());
    EXPECT_EQ(loader.loads, loads);
    EXPECT_EQ(factory.made, 0);
}

// The document owns a reference to the module, while the entry only points at it. The pointer must
// therefore be cleared when the module dies, or the entry would read freed memory.
TEST_F(FormEntry, ADocumentHoldsItsModuleAndTheEntryForgetsAModuleThatWent)
{
    WriteModule(QStringLiteral("pit.q3m"), QStringLiteral("SY=PIT\nGS=PIT\nGR=Podatki,Zeznania\nSG=Roczne,Inne\n"));
    const auto manager = Loaded();
    auto* entry = Entry(*manager, u"PIT"_qs);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetFormInfo(), QString()) << "no module loaded yet";

    auto doc = entry->DataDoc();
    ASSERT_TRUE(doc);
    ASSERT_NE(entry->LoadedModule(), nullptr);
    EXPECT_EQ(entry->GetFormInfo(), u"moduł: "_qs + entry->ModuleFileName() + u"\r\nSymbol: PIT"_qs);
    // The sections come from the module: every group gets every subgroup, and the
    // catalogue item shares the tree.
    ASSERT_EQ(entry->SectionCount(), 2);
    // GR names two groups and SG two subgroups, so the tree has Podatki and Zeznania, each with
    // Roczne and Inne below it.
    auto* podatki = entry->SectionsRoot()->GetSubSectionObject(0);
    EXPECT_EQ(podatki->GetName(), QStringLiteral("Podatki"));
    ASSERT_EQ(podatki->SubSectionCount(), 2);
    EXPECT_EQ(podatki->GetSubSectionObject(1)->GetName(), QStringLiteral("Inne"));
    EXPECT_EQ(entry->SectionsRoot()->GetSubSectionObject(1)->SubSectionCount(), 2);
    auto* catalogue = dynamic_cast<store::TMainVovuVOZOvi_ver1_0*>(manager.Get())->Catalogue();
    EXPECT_EQ(catalogue->GetItems(0)->SectionCount(), 2);
    // Valid indices are 0 and 1; an index equal to the count gives an empty reference.
    EXPECT_FALSE(entry->Get_Sections(2));

    // A second document reuses the module; when the last holder goes, so does the
    // module, and the entry no longer points at it.
    auto second = entry->DataDoc();
    // Still one live module with two documents open: both hold the same one.
    EXPECT_EQ(loader.live, 1);
    // No buffer limit was set in this test, so the two documents are the only holders and the
    // module goes with the second.
    doc.Reset();
    second.Reset();
    EXPECT_EQ(loader.live, 0);
    EXPECT_EQ(entry->LoadedModule(), nullptr);
    EXPECT_EQ(entry->GetFormInfo(), QString());
}

TEST_F(FormEntry, TheShutdownTakesTheBufferAndItsLimit)
{
    WriteModules(1);
    {
        // The inner scope releases the manager before the shutdown, leaving the buffer as the
        // module's only holder.
        const auto manager = Loaded();
        manager->SetFormBuffer(-1);
        // The document is a temporary that dies with this statement; the module stays alive
        // through the buffer alone.
        EXPECT_TRUE(Entry(*manager, u"M0"_qs)->DataDoc());
        ASSERT_EQ(store::ModuleBufferCount(), 1);
    }
    // The fixture's TearDown shuts down once more afterwards, so the call has to bear being
    // repeated.
    store::ShutDownFormsManager();
    EXPECT_FALSE(store::ModuleBufferExists());
    EXPECT_EQ(loader.live, 0);
    EXPECT_EQ(store::FormBuffer(), 0) << "the next start buffers nothing until told";
}

TEST_F(FormEntry, TheBufferKeepsTheNewestModulesUpToItsLimit)
{
    WriteModules(3);
    const auto manager = Loaded();
    manager->SetFormBuffer(2);
    EXPECT_EQ(manager->GetFormBuffer(), 2);
    // No document outlives its turn of the loop. With a limit of 2, M0 and M1 fill the buffer, and
    // M2 pushes out M0, the oldest.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Entry(*manager, QStringLiteral("M%1").arg(i))->DataDoc());
    EXPECT_EQ(store::ModuleBufferCount(), 2);
    EXPECT_FALSE(store::BufferedModule(u"M0"_qs)) << "the first left when the third came";
    EXPECT_TRUE(store::BufferedModule(u"M2"_qs));
    EXPECT_EQ(loader.live, 2);

    // A buffered module serves the entry again without a load.
    const int loads = loader.loads;
    EXPECT_TRUE(Entry(*manager, u"M2"_qs)->DataDoc());
    EXPECT_EQ(loader.loads, loads);

    // No limit keeps everything; 0 lets everything go.
    manager->SetFormBuffer(-1);
    // M0 was dropped earlier and has to be loaded again; it joins M1 and M2, which makes three.
    EXPECT_TRUE(Entry(*manager, u"M0"_qs)->DataDoc());
    EXPECT_EQ(store::ModuleBufferCount(), 3);
    // A limit of 0 removes the buffer object itself, not only its contents, and with it the last
    // references to the modules.
    manager->SetFormBuffer(0);
    EXPECT_FALSE(store::ModuleBufferExists());
    EXPECT_EQ(loader.live, 0);
}

TEST_F(FormEntry, AFailedInitialisationEmptiesTheBufferAndRetriesOnce)
{
    WriteModules(2);
    WriteModule(QStringLiteral("late.q3m"), QStringLiteral("SY=LATE\nGS=L\n"));
    const auto manager = Loaded();
    manager->SetFormBuffer(-1);
    EXPECT_TRUE(Entry(*manager, u"M0"_qs)->DataDoc());
    EXPECT_TRUE(Entry(*manager, u"M1"_qs)->DataDoc());
    ASSERT_EQ(store::ModuleBufferCount(), 2);

    // The failure is written only after the reload, because the scan loads modules too and would
    // use it up. F1 fails a single load with the given code, while FC in the next test fails each
    // one.
    WriteModule(QStringLiteral("late.q3m"), QStringLiteral("SY=LATE\nGS=L\nF1=1114\n"));
    const auto doc = Entry(*manager, u"LATE"_qs)->DataDoc();
    EXPECT_TRUE(doc);
    EXPECT_EQ(store::ModuleBufferCount(), 0) << "emptied, and the retried module not added";
    // The emptied buffer still exists, since its limit is still -1; only a limit of 0 or the
    // shutdown takes it away.
    EXPECT_TRUE(store::ModuleBufferExists());
    // M0 and M1 left with the buffer's contents, so the one live module is LATE, held by doc.
    EXPECT_EQ(loader.live, 1);
    EXPECT_EQ(manager->LastErrorCount(), 0);
}

TEST_F(FormEntry, AModuleThatDoesNotLoadIsAnErrorAndNoDocument)
{
    // One row is the line added to the module's text, the buffer limit to set, and the code
    // expected in the message.
    struct Case
    {
        const char* extra;
        int32_t buffer;
        const char* code;
    } cases[] = {
        {"FC=126\n", 0, "126"},
        {"FC=1114\n", 0, "1114"}, // no buffer: no retry
        {"FC=1114\n", -1, "1114"}, // buffer: one retry, failing again
        {"DX=1\n", -1, "0"}, // loaded and buffered, but its defaults do not read
    };
    WriteModule(QStringLiteral("bad.q3m"), QStringLiteral("SY=BAD\nGS=B\n"));
    const auto manager = Loaded();
    auto* entry = Entry(*manager, u"BAD"_qs);
    ASSERT_NE(entry, nullptr);
    // All rows share one entry and one manager, so a row that left a module or an error behind
    // would spoil the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        manager->SetFormBuffer(c.buffer);
        WriteModule(QStringLiteral("bad.q3m"), QStringLiteral("SY=BAD\nGS=B\n") + QString::fromUtf8(c.extra));
        EXPECT_FALSE(entry->DataDoc());
        // Counting comes first: LastErrorCount hands over the errors gathered so far, and
        // GetLastErrors reads from that batch.
        ASSERT_EQ(manager->LastErrorCount(), 1);
        const auto error = manager->GetLastErrors(0);
        EXPECT_EQ(error->Text(),
                  QStringLiteral("Nie znaleziono modułu formularza o symbolu BAD. Kod błędu (%1)").arg(c.code));
        EXPECT_EQ(error->Range(), interfaces::er_High);
        EXPECT_TRUE(error->Single());
        EXPECT_EQ(error->TimeInSec(), 0);
        // The second count drops the batch just read, so the next row starts with no errors.
        EXPECT_EQ(manager->LastErrorCount(), 0);
        // Nothing is left of the module: not in the buffer, not alive, not pointed at.
        EXPECT_EQ(store::ModuleBufferCount(), 0);
        EXPECT_EQ(loader.live, 0);
        EXPECT_EQ(entry->LoadedModule(), nullptr);
    }
}

TEST_F(FormEntry, AttachedFilesAreWorkedOutOnceTheModuleLoads)
{
    WriteModule(QStringLiteral("pit.q3m"), QStringLiteral("SY=PIT\nGS=P\nHP=nPl=Pomoc.PDF|x=y\nWM=a.wmf|b.wmf\n"));
    const auto manager = Loaded();
    auto* entry = Entry(*manager, u"PIT"_qs);
    ASSERT_NE(entry, nullptr);
    // Neither the help file nor the corrections exist yet, and the module fails to
    // load: nothing is remembered.
    WriteModule(QStringLiteral("pit.q3m"), QStringLiteral("SY=PIT\nFC=126\n"));
    EXPECT_EQ(entry->GetAttachedFiles(true), QString());
    EXPECT_EQ(entry->GetAttachedFiles(true), QString());
    (void)manager->LastErrorCount();

    // The same entry gets a loadable module again; the earlier empty answers must not stick.
    WriteModule(QStringLiteral("pit.q3m"), QStringLiteral("SY=PIT\nGS=P\nHP=nPl=Pomoc.PDF|x=y\nWM=a.wmf|b.wmf\n"));
    WriteModule(QStringLiteral("pomoc.pdf"), QStringLiteral("help"));
    WriteModule(QStringLiteral("PIT.KOR"), QStringLiteral("corrections"));
    const QString expected = QStringList{u"a.wmf"_qs, u"b.wmf"_qs, QDir(forms).filePath(u"pomoc.pdf"_qs),
                                         QDir(forms).filePath(u"PIT.KOR"_qs)}
                                 .join(u"\r\n"_qs);
    // The pictures named by WM come first as bare names, then the help file and the corrections as
    // full paths. The help file is found as pomoc.pdf although HP spells it Pomoc.PDF.
    EXPECT_EQ(entry->GetAttachedFiles(true), expected);
    // Remembered: the files no longer matter, nor the old-version flag.
    QFile::remove(QDir(forms).filePath(u"PIT.KOR"_qs));
    EXPECT_EQ(entry->GetAttachedFiles(false), expected);
    EXPECT_EQ(entry->LoadedModule(), nullptr) << "the module was used for the call only";
}

TEST_F(FormEntry, AttachedFilesOfAnAbsentModuleOrWithoutHelpAreEmpty)
{
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nHP=nPl=../a.q3m\n"));
    WriteModule(QStringLiteral("b.q3m"), QStringLiteral("SY=B\nGS=B\n"));
    const auto manager = Loaded();
    // A help name that leaves the folder is not looked for.
    EXPECT_EQ(Entry(*manager, u"A"_qs)->GetAttachedFiles(false), QString());
    EXPECT_EQ(Entry(*manager, u"B"_qs)->GetAttachedFiles(false), QString());
    auto* b = Entry(*manager, u"B"_qs);
    QFile::remove(b->ModuleFileName());
    // With the file gone and the entry marked as not present, the answer must be empty without a
    // call to the loader.
    b->FOffLine = false;
    const int loads = loader.loads;
    EXPECT_EQ(Entry(*manager, u"B"_qs)->GetAttachedFiles(false), QString());
    EXPECT_EQ(loader.loads, loads);
}

TEST_F(FormEntry, TheModulesDefaultStreamsBelongToTheEntry)
{
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nDS=KOD=1234|NIP=5\n"));
    const auto manager = Loaded();
    auto* entry = Entry(*manager, u"A"_qs);
    ASSERT_NE(entry, nullptr);
    // DS holds symbol=value pairs parted by a bar, so the reload alone already gives KOD=1234 and
    // NIP=5.
    ASSERT_EQ(entry->DataStreamDefaultCount(), 2);
    EXPECT_TRUE(entry->Get_DataStream(1));
    EXPECT_FALSE(entry->Get_DataStream(2));
    EXPECT_FALSE(entry->Get_DataStream(-1));
    // Streams are found in a list common to the store, and the lower-case kod finds KOD.
    const auto kod = store::FindDataStreamGlobal(u"kod"_qs);
    ASSERT_TRUE(kod);
    EXPECT_EQ(kod->DataStream(), QStringLiteral("1234"));
    // Loading the module applies its defaults again: the existing stream takes them.
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nDS=KOD=99\n"));
    EXPECT_TRUE(entry->DataDoc());
    // The reference taken before the load sees 99, so the stream was updated in place and not
    // replaced.
    EXPECT_EQ(kod->DataStream(), QStringLiteral("99"));
    // NIP stays although the new text no longer names it: loading updates or adds defaults but
    // does not remove them.
    EXPECT_EQ(entry->DataStreamDefaultCount(), 2);
}

TEST_F(FormEntry, FixedAnswersOfTheEntry)
{
    WriteModules(1);
    const auto manager = Loaded();
    const auto entry = manager->Get_Forms(0).Query<interfaces::IFormParam_ver1_1>();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ChildFormParamCount(), 0);
    EXPECT_FALSE(entry->GetChildFormParam(0));
    EXPECT_EQ(entry->CountMax(), 0);
    EXPECT_EQ(entry->MakeAlias(3), QString());
    EXPECT_FALSE(entry->GetForDownload());
    // Unlike the answers around it, this one is state: it starts as false and keeps what the
    // caller sets.
    entry->SetForDownload(true);
    EXPECT_TRUE(entry->GetForDownload());
    EXPECT_EQ(entry->GetFileName(), entry->ModuleFileName());
    EXPECT_TRUE(entry.Query<interfaces::IFormParam_ver1_0>());
}

} // namespace

namespace {

TEST_F(FormEntry, TheFormModelSeesTheCatalogueThroughItsOwnInterfaces)
{
    WriteModule(QStringLiteral("a.q3m"), QStringLiteral("SY=A\nGS=A\nDS=KOD=7\nOD=2026-01-01\nDO=2026-12-31\n"));
    WriteModule(QStringLiteral("b.q3m"), QStringLiteral("SY=B\nGS=B\nGR=Podatki\\Roczne\n"));
    const auto manager = Loaded();
    // Without a manager there is no view, and the caller gets an empty reference.
    EXPECT_FALSE(store::FormCatalogueAccess(nullptr));
    const auto catalogue = store::FormCatalogueAccess(manager.Get());
    ASSERT_EQ(catalogue->Get_FormsCount(), 2);
    const auto a = catalogue->Get_Forms(0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Get_Symbol(), QStringLiteral("A"));
    // One view per entry while it is held: the model compares entries by identity.
    EXPECT_EQ(catalogue->Get_Forms(0).Get(), a.Get());
    EXPECT_FALSE(catalogue->Get_Forms(2));
    EXPECT_TRUE(a->Get_OffLine());
    EXPECT_TRUE(a->Get_Current());
    EXPECT_FALSE(a->Get_TestVersion());
    EXPECT_EQ(a->Get_EndDate(), Entry(*manager, u"A"_qs)->DateEnd());
    ASSERT_EQ(a->DataStreamDefaultCount(), 1);
    EXPECT_EQ(a->Get_DataStream(0)->GetDataStreamSymbol(), QStringLiteral("KOD"));
    EXPECT_EQ(a->Get_DataStream(0)->GetDataStream(), QStringLiteral("7"));
    EXPECT_FALSE(a->Get_DataStream(1));

    // Sections after the module was loaded once.
    auto* b = Entry(*manager, u"B"_qs);
    // The sections are read from the module, so it has to be loaded before the view is asked for
    // them.
    EXPECT_TRUE(b->DataDoc());
    const auto bView = store::FormEntryAccess(b);
    // A backslash in GR nests: Podatki\Roczne is one top section, Podatki, with Roczne below it.
    ASSERT_EQ(bView->Get_SectionsCount(), 1);
    const auto podatki = bView->Get_Sections(0);
    EXPECT_EQ(podatki->Get_Name(), QStringLiteral("Podatki"));
    ASSERT_EQ(podatki->Get_SubsectionsCount(), 1);
    EXPECT_EQ(podatki->Get_Subsections(0)->Get_Name(), QStringLiteral("Roczne"));
    EXPECT_FALSE(podatki->Get_Subsections(1));
    EXPECT_FALSE(bView->Get_Sections(1));
}

} // namespace
