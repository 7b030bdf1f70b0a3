// The open documents without a window over recording engine documents: the calculation
// queue (one batch call or the mixed walk, child documents calculated through their
// parents, each queued document once, no calculation inside a calculation), the families
// to close; and in a window, closing one document of a set closing the whole set.
#include "tests/app/opendocsfixture.h"

#include "app/main/documentrecords.h"
#include "app/main/mojdokument.h"
#include "app/main/opendocuments.h"
#include "model/newer/documentdata.h"
#include "platform/runtime/exception.h"
#include "tests/support/null_enginedoc.h"

#include <QTabBar>
#include <QTest>

namespace {

// Shared by the recording documents of both fixtures. The list is a function-local static, so it
// outlives a single test, and each SetUp has to clear it or lines from an earlier test would break
// the exact comparisons.
QStringList& OpenDocsLog()
{
    static QStringList log;
    return log;
}

// An engine document that records its calculations and knows its parents and children.
class TOpenDocsRecordingDoc final : public testsupport::TNullDoc
{
public:
    explicit TOpenDocsRecordingDoc(const QString& Name) : FName(Name) { }
    QString FName;
    // Read only by CalculateDocs; a single Calculate call still logs when it is set.
    bool Raise = false;
    // Parents are raw back pointers while Children holds counted ones, so parent and child do not
    // keep each other alive in a cycle. A parent must therefore live as long as its child may be
    // asked for it; the tests hold each document in a local.
    std::vector<TOpenDocsRecordingDoc*> Parents;
    std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Doc>> Children;

    // Writes one line per call. The data field and the third flag are unnamed and do not reach the
    // log, so a test cannot tell calls apart by them.
    void Calculate(interfaces::IFormularzeZUV_DataField*, bool TestOnly, bool, bool FormatOnly, bool FullCalc) override
    {
        OpenDocsLog() << QStringLiteral("%1 test=%2 format=%3 full=%4")
                             .arg(FName)
                             .arg(int(TestOnly))
                             .arg(int(FormatOnly))
                             .arg(int(FullCalc));
    }
    // Writes one line for the whole call, with the names in the order received. The "batch" prefix
    // lets a test tell one call for several documents from separate Calculate calls.
    void CalculateDocs(const TDocs& Docs, interfaces::IFormularzeZUV_DataField*, bool TestOnly, bool, bool FormatOnly,
                       bool FullCalc) override
    {
        // Thrown before anything is logged, so a failed batch leaves no line behind.
        if (Raise)
            throw platform::Exception(QStringLiteral("błąd obliczeń"));
        QStringList names;
        // The static_cast is unchecked: it holds only while each document in the batch is a
        // TOpenDocsRecordingDoc. Do not mix other engine documents into these tests.
        for (const auto& doc : Docs)
            names << static_cast<TOpenDocsRecordingDoc*>(doc.Get())->FName;
        OpenDocsLog() << QStringLiteral("batch %1 test=%2 format=%3 full=%4")
                             .arg(names.join(u','))
                             .arg(int(TestOnly))
                             .arg(int(FormatOnly))
                             .arg(int(FullCalc));
    }
    QString GetID() override { return FName; }
    int32_t ParentDocCount() override { return int32_t(Parents.size()); }
    int32_t ChildDocCount() override { return int32_t(Children.size()); }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetParentDoc(int32_t Index) override
    {
        // A negative or too large index makes at() throw instead of reading outside the vector; a
        // negative one turns into a huge size_t first.
        return platform::IntfPtr<interfaces::IFormularzeZUV_Doc>(Parents.at(size_t(Index)));
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetChildDoc(int32_t Index) override
    {
        return Children.at(size_t(Index));
    }
};

// Documents over recording engine documents, in a list of no window.
class OpenDocsQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenDocsLog().clear();
        // The list already got the host's address in its constructor; this sets the opposite link.
        host.Documents = &documents;
    }
    // Wraps the engine document in a data object and that in a list entry, then appends it. The
    // order of the Open calls is the order in the list, which the index checks depend on.
    platform::IntfPtr<app::IMojDokument> Open(const platform::IntfPtr<TOpenDocsRecordingDoc>& Doc)
    {
        auto entry = core::NewIntf<app::IMojDokument, app::TMojDokument>();
        entry->SetDaneDokumentu(
            core::NewIntf<model::IVKD5DaneDokumentu, model::TVKD5DaneDokumentu>(Doc.Get(), nullptr, QString()).Get());
        documents.Add(entry);
        return entry;
    }
    static platform::IntfPtr<TOpenDocsRecordingDoc> Doc(const char* Name)
    {
        return core::NewIntf<TOpenDocsRecordingDoc>(QString::fromLatin1(Name));
    }
    // Fills both lists, because the double answers ParentDocCount and ChildDocCount independently;
    // with one side missing, a walk could go up but not down again. The order of the calls fixes
    // the child indexes.
    static void Attach(TOpenDocsRecordingDoc& Parent, const platform::IntfPtr<TOpenDocsRecordingDoc>& Child)
    {
        Parent.Children.push_back(platform::IntfPtr<interfaces::IFormularzeZUV_Doc>(Child.Get()));
        Child->Parents.push_back(&Parent);
    }
    // Reads the identifiers from the engine documents and keeps the order of the list, so a
    // comparison checks order as well as membership.
    static QStringList Names(const app::TMojeDokumenty& List)
    {
        QStringList names;
        for (const auto& entry : List)
            names << app::EngineDocOf(entry.Get())->GetID();
        return names;
    }

    // Declared before documents, which stores its address: members are destroyed in reverse order,
    // so the host outlives the list that points to it.
    apptest::TRecordingOpenDocumentsHost host;
    app::TOpenDocuments documents{&host};
};

TEST_F(OpenDocsQueue, AQueueOfEqualFlagsIsOneBatchAndMixedFlagsAreCalculatedOneByOne)
{
    const auto a = Doc("A");
    const auto b = Doc("B");
    const auto child = Doc("C");
    Attach(*a, child);
    const auto ea = Open(a);
    const auto eb = Open(b);
    const auto ec = Open(child);

    // The child is queued between A and B, all three with the same flags. The batch must then read
    // "A,B", showing that C is taken out of the middle while the others keep their order.
    documents.ToCalculate(ea.Get(), true, false);
    documents.ToCalculate(ec.Get(), true, false);
    documents.ToCalculate(eb.Get(), true, false);
    documents.CalculateMojeDokumenty(true, false, false);
    EXPECT_EQ(OpenDocsLog(), QStringList{QStringLiteral("batch A,B test=1 format=0 full=0")})
        << "the child is calculated through its parent";

    OpenDocsLog().clear();
    // The three requests differ: A has neither flag, B is test-only, C is format-only. Each log
    // line must show its own pair, while full=1 on all three follows the last argument of the
    // calculation. C now gets its own line although its parent is queued too.
    documents.ToCalculate(ea.Get(), false, false);
    documents.ToCalculate(eb.Get(), true, false);
    documents.ToCalculate(ec.Get(), false, true);
    documents.CalculateMojeDokumenty(false, false, true);
    EXPECT_EQ(OpenDocsLog(),
              (QStringList{QStringLiteral("A test=0 format=0 full=1"), QStringLiteral("B test=1 format=0 full=1"),
                           QStringLiteral("C test=0 format=1 full=1")}))
        << "mixed flags: each by its own, all documents with All";
    EXPECT_TRUE(documents.MojeDokumentyForCalculate().empty());
}

TEST_F(OpenDocsQueue, EachQueuedDocumentIsCalculatedOnceAndNotInsideACalculation)
{
    const auto a = Doc("A");
    const auto b = Doc("B");
    const auto ea = Open(a);
    const auto eb = Open(b);
    // A is asked for twice and a null once. The repeat adds no entry and A keeps its first place,
    // the null is ignored, so the queue holds two and the batch reads "A,B".
    documents.ToCalculate(ea.Get(), false, false);
    documents.ToCalculate(eb.Get(), false, false);
    documents.ToCalculate(ea.Get(), false, false);
    documents.ToCalculate(nullptr, false, false);
    ASSERT_EQ(documents.MojeDokumentyForCalculate().size(), 2u);
    host.Detailed = true;
    // A calculation asked for while the queue runs does nothing.
    host.OnBeforeCalculate = [this] {
        // The lock must already be held when the host is told that a calculation is about to
        // start; that is what stops the call below.
        EXPECT_TRUE(documents.CalculateLock());
        // Without the lock this would enter the hook again and recurse. One batch line and a
        // BeforeCalculate count of 1 show that the inner call returned early.
        documents.CalculateMojeDokumenty(true, false, false);
    };
    documents.CalculateMojeDokumenty(false, false, false);
    EXPECT_EQ(OpenDocsLog(), QStringList{QStringLiteral("batch A,B test=0 format=0 full=0")});
    EXPECT_EQ(host.BeforeCalculate, 1);
    EXPECT_EQ(host.UndoSteps, 1) << "one undo step after the calculation";
    EXPECT_FALSE(documents.CalculateLock());
    EXPECT_TRUE(documents.MojeDokumentyForCalculate().empty());

    OpenDocsLog().clear();
    host.OnBeforeCalculate = nullptr;
    documents.CalculateMojeDokumenty(false, false, false);
    EXPECT_TRUE(OpenDocsLog().isEmpty()) << "an empty queue calculates nothing";
}

TEST_F(OpenDocsQueue, ACalculationThatRaisesEmptiesTheQueueAndStoresNoStep)
{
    const auto a = Doc("A");
    a->Raise = true;
    const auto ea = Open(a);
    documents.ToCalculate(ea.Get(), false, false);
    // The exception reaches the caller, yet the queue is emptied and the lock released on the way
    // out. No undo step is stored, as the calculation did not finish.
    EXPECT_THROW(documents.CalculateMojeDokumenty(false, false, false), platform::Exception);
    EXPECT_TRUE(documents.MojeDokumentyForCalculate().empty());
    EXPECT_FALSE(documents.CalculateLock());
    EXPECT_EQ(host.UndoSteps, 0);

    // The second run is the real proof of the released lock: with the lock still held the call
    // would do nothing and the log would stay empty. The log needs no clearing here because the
    // batch that raised wrote no line.
    a->Raise = false;
    documents.ToCalculate(ea.Get(), false, false);
    documents.CalculateMojeDokumenty(false, false, false);
    EXPECT_EQ(OpenDocsLog(), QStringList{QStringLiteral("batch A test=0 format=0 full=0")}) << "the lock was released";
}

TEST_F(OpenDocsQueue, AFamilyIsTakenParentsFirstAndClosesTogether)
{
    const auto parent = Doc("P");
    const auto first = Doc("C1");
    const auto second = Doc("C2");
    const auto single = Doc("S");
    Attach(*parent, first);
    Attach(*parent, second);
    Open(parent);
    Open(first);
    Open(second);
    const auto alone = Open(single);

    // Only C1 is given, yet its sibling C2 is in the result: the selection goes up to P and takes
    // P's children from there. Selecting also sets the deleted mark, which is why S is checked for
    // not having it.
    const app::TMojeDokumenty family = documents.SelectFormulsToDelete({first.Get()});
    EXPECT_EQ(Names(family), (QStringList{QStringLiteral("P"), QStringLiteral("C1"), QStringLiteral("C2")}))
        << "parents first, then the document, then its children";
    EXPECT_FALSE(alone->GetDeleted());
    // The argument is S, then C2. Working from the last, C2 brings in P, C1 and C2, and S follows.
    // Marks left by the previous selection do not keep a document out of this result.
    EXPECT_EQ(Names(documents.SelectFormulsToDelete({single.Get(), second.Get()})),
              (QStringList{QStringLiteral("P"), QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("S")}))
        << "the shown documents from the last; a family once";

    // The close query refuses: nothing goes and no mark stays on what it was given.
    documents.ClearDeletedMarks();
    // Called for the marks it sets, its result being dropped; GetMojeDokumentyToDelete then
    // collects what is marked. S was marked by the selection above, so without the clearing before
    // this line the count would be 4 instead of 3.
    documents.SelectFormulsToDelete({first.Get()});
    const app::TMojeDokumenty copies = documents.GetMojeDokumentyToDelete();
    ASSERT_EQ(copies.size(), 3u);
    host.RefuseClose = true;
    EXPECT_FALSE(documents.DeleteMojeDokumenty(copies, true));
    EXPECT_EQ(documents.Count(), 4);
    // A refused close must not report a change to the host either.
    EXPECT_EQ(host.Changed, 0);
    for (const auto& copy : copies)
        EXPECT_FALSE(copy->GetDeleted());

    host.RefuseClose = false;
    // The same list is passed again although the refusal has taken the marks off, so the close
    // goes by the list it is given and needs no new selection.
    EXPECT_TRUE(documents.DeleteMojeDokumenty(copies, true));
    ASSERT_EQ(documents.Count(), 1);
    EXPECT_EQ(documents.GetMojeDokumenty(0), alone.Get());
    // One query for the refused call and one for the accepted call: the host is asked once per
    // close, not once per document.
    EXPECT_EQ(host.CloseQueries.size(), 2u);

    // An empty list counts as success; the host is told through NothingToClose.
    EXPECT_TRUE(documents.DeleteMojeDokumenty({}, true)) << "nothing to close";
    EXPECT_EQ(host.NothingToClose, 1);
}

// --- Documents of the sample form on the real engine ------------------------------------------

using OpenDocumentsOnTheEngine = apptest::OpenDocumentsTest;

// --- The calculation queue ------------------------------------------------------------------

TEST_F(OpenDocumentsOnTheEngine, TheQueueKeepsAQueuedDocumentsFormattingFlagAndEmptiesAfterCalculating)
{
    const auto document = Open();
    ASSERT_TRUE(document);
    // The two requests carry opposite flags, (false, true) and then (true, false). If the second
    // replaced the first, FormatOnly would end as false; it stays true while TestOnly becomes
    // true, and the queue still has one entry.
    documents->ToCalculate(document.Get(), false, true);
    documents->ToCalculate(document.Get(), true, false);
    ASSERT_EQ(documents->MojeDokumentyForCalculate().size(), 1u);
    EXPECT_TRUE(document->GetTestOnly());
    EXPECT_TRUE(document->GetFormatOnly()) << "a second request changes only the test-only flag";
    documents->ToCalculate(nullptr, true, true);
    EXPECT_EQ(documents->MojeDokumentyForCalculate().size(), 1u);
    // Reset so that the count below covers the calculation alone.
    host.UndoSteps = 0;
    documents->CalculateMojeDokumenty(false, false, false);
    EXPECT_TRUE(documents->MojeDokumentyForCalculate().empty());
    EXPECT_EQ(host.UndoSteps, 1);
}

// --- Bringing the list in line with a snapshot ------------------------------------------------

TEST_F(OpenDocumentsOnTheEngine, LoadFormsReloadsTheSameSetInPlaceAndOpensOrMarksTheRest)
{
    const auto first = Open();
    const auto second = Open();
    ASSERT_TRUE(first && second);
    const auto item = [](const QString& ID, const QString& Data, const QString& Symbol) {
        const auto made = core::New<app::TImportFormData>();
        made->SetID(ID);
        made->SetData(Data);
        made->SetFormSymbol(Symbol);
        return platform::IntfPtr<app::IImportFormData>(made);
    };
    // Saves the document's data to a string at the moment of the call, so later edits of the
    // document do not reach the item.
    const auto itemOf = [&](const platform::IntfPtr<app::IMojDokument>& Document) {
        const auto dane = Document->GetDaneDokumentu();
        return item(dane->GetID(), app::SaveToDataString(dane.Get()), symbol);
    };
    const auto snapshot = [](std::vector<platform::IntfPtr<app::IImportFormData>> Items) {
        const auto made = core::New<app::TImportFormsDatas>();
        made->FormDataList = std::move(Items);
        return platform::IntfPtr<app::IImportFormsDatas>(made);
    };
    // The same set: every document takes its item's data in place.
    first->GetDaneDokumentu()->SetNotes(QStringLiteral("jeden"));
    second->GetDaneDokumentu()->SetNotes(QStringLiteral("dwa"));
    const auto same = snapshot({itemOf(first), itemOf(second)});
    // Emptied after the snapshot was taken, so the notes checked below can only have come back
    // from its items.
    first->GetDaneDokumentu()->SetNotes(QString());
    second->GetDaneDokumentu()->SetNotes(QString());
    EXPECT_TRUE(documents->LoadForms(same.Get(), QString(), true, false, false, false, true));
    EXPECT_EQ(first->GetDaneDokumentu()->GetNotes(), QStringLiteral("jeden"));
    EXPECT_EQ(second->GetDaneDokumentu()->GetNotes(), QStringLiteral("dwa"));
    EXPECT_TRUE(host.Opened.isEmpty());
    ASSERT_EQ(documents->Count(), 2);
    EXPECT_EQ(documents->GetMojeDokumenty(0), first.Get()) << "no document was closed";
    // One notice for the whole load, though two documents were reloaded.
    EXPECT_EQ(host.TextsChanged, 1);

    // A snapshot without the second document: it is marked and goes.
    EXPECT_TRUE(documents->LoadForms(snapshot({itemOf(first)}).Get(), QString(), true, false, false, false, true));
    ASSERT_EQ(documents->Count(), 1);
    EXPECT_EQ(documents->GetMojeDokumenty(0), first.Get());

    // An item that cannot open leaves the window as it was.
    const auto fresh = item(QStringLiteral("NOWY-1"), QString(), symbol);
    // The form symbol is what makes this item fail; the fresh one uses the fixture's symbol.
    const auto broken = item(QStringLiteral("NOWY-2"), QString(), QStringLiteral("XYZ"));
    // The item that can open stands before the broken one, so the load must also leave nothing of
    // NOWY-1 behind. The count stays 1, and the first document carries no deleted mark.
    EXPECT_FALSE(documents->LoadForms(snapshot({itemOf(first), fresh, broken}).Get(), QString(), true, false, false,
                                      false, true));
    ASSERT_EQ(documents->Count(), 1);
    EXPECT_EQ(documents->GetMojeDokumenty(0), first.Get());
    EXPECT_FALSE(first->GetDeleted());

    // A new item opens with its identifier.
    EXPECT_TRUE(
        documents->LoadForms(snapshot({itemOf(first), fresh}).Get(), QString(), true, true, false, false, true));
    // The item from the failed snapshot opens once the broken one is gone. This call also differs
    // from the earlier ones in passing true as its fourth argument.
    ASSERT_EQ(documents->Count(), 2);
    EXPECT_TRUE(documents->MojDokumentByDaneDokumentuID(QStringLiteral("NOWY-1")));
}

// In a window the tab's documents close with their family.
class OpenDocsWindow : public app::TFendoZUVForm
{
public:
    OpenDocsWindow() : TFendoZUVForm(nullptr, true) { }
};

// Repeats the helpers of the windowless fixture, but the entries are created with the form and go
// into the form's own list, so closing runs through pages and tabs.
class OpenDocuments : public apptest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The log is shared with the windowless tests, so it is cleared here as well.
        OpenDocsLog().clear();
        form = new OpenDocsWindow;
        form->FormInitialize(false, false, false);
    }
    platform::IntfPtr<app::IMojDokument> Open(const platform::IntfPtr<TOpenDocsRecordingDoc>& Doc)
    {
        auto entry = core::NewIntf<app::IMojDokument, app::TMojDokument>(form);
        entry->SetDaneDokumentu(
            core::NewIntf<model::IVKD5DaneDokumentu, model::TVKD5DaneDokumentu>(Doc.Get(), nullptr, QString()).Get());
        form->OpenDocuments().Add(entry);
        return entry;
    }
    static platform::IntfPtr<TOpenDocsRecordingDoc> Doc(const char* Name)
    {
        return core::NewIntf<TOpenDocsRecordingDoc>(QString::fromLatin1(Name));
    }
    static void Attach(TOpenDocsRecordingDoc& Parent, const platform::IntfPtr<TOpenDocsRecordingDoc>& Child)
    {
        Parent.Children.push_back(platform::IntfPtr<interfaces::IFormularzeZUV_Doc>(Child.Get()));
        Child->Parents.push_back(&Parent);
    }

    OpenDocsWindow* form = nullptr;
};

TEST_F(OpenDocuments, ClosingOneDocumentOfASetClosesTheWholeSet)
{
    const auto parent = Doc("P");
    const auto first = Doc("C1");
    const auto second = Doc("C2");
    const auto single = Doc("S");
    Attach(*parent, first);
    Attach(*parent, second);
    Open(parent);
    Open(first);
    Open(second);
    const auto alone = Open(single);
    // The entries were added straight to the list, so the window is updated before its pages and
    // tabs are counted.
    form->UpdateAll(nullptr);
    ASSERT_EQ(form->PagesViewerCount(), 4);
    // The bar has one tab more than there are documents: 5 for 4 here, and 2 for the 1 left at the
    // end.
    ASSERT_EQ(form->TabBar()->count(), 5);

    const app::TMojeDokumenty family = form->SelectFormulsToDelete({1}); // C1's tab
    QStringList names;
    for (const auto& entry : family)
        names << app::EngineDocOf(entry.Get())->GetID();
    EXPECT_EQ(names, (QStringList{QStringLiteral("P"), QStringLiteral("C1"), QStringLiteral("C2")}))
        << "parents first, then the document, then its children";
    EXPECT_FALSE(alone->GetDeleted());
    // Takes off the marks set by the selection above, so the close below has to find the whole set
    // by itself.
    form->ClearDeletedMarks();

    form->TabBar()->setCurrentIndex(2);
    // The close is deferred and has not necessarily happened when this returns. The wait below
    // runs the event loop until one document is left, for at most 2000 ms, and stops the test if
    // that does not happen.
    form->StartDeferredAction(app::TDocumentsForm::da_Close);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->MojeDokumentyCount() == 1; }, 2000));
    EXPECT_EQ(form->GetMojeDokumenty(0), alone.Get());
    EXPECT_EQ(form->TabBar()->count(), 2);
}

} // namespace
