/*
 * Tests the document-data object between a fake engine document, a fake hidden-error list and a
 * fake database. The fixture installs the two services before it creates the object, and the tests
 * then act on the object and check what reached the fakes, or change the fakes and ask the object.
 * The fakes behind the services are globals because the installed factories capture nothing.
 * Further tests cover creation, the thread rule and the notes list by itself.
 */
#include "builders.h"
#include "fakes.h"

#include "model/newer/documentdata.h"
#include "model/newer/notes.h"
#include "model/newer/services.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "tests/support/testkit.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace model;
using namespace builders;
using testsupport::MessageOf;

namespace {

// The application-wide hidden-error list of a user profile.
class TFakeHiddenErrors
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IGlobalnaListaUkrytychBledow>
{
public:
    QStringList ids;
    void Add(const QString& ID) override
    {
        // An ID is listed once however often it is added, so a single Remove is enough to show it
        // again.
        if (!ids.contains(ID))
            ids << ID;
    }
    bool Remove(const QString& ID) override { return ids.removeAll(ID) > 0; }
    bool IsID(const QString& ID) override { return ids.contains(ID); }
    int32_t Count() override { return int32_t(ids.size()); }
    // Every line ends with a line break, the last one too, while an empty list gives an empty text
    // and not a lone line break.
    QString GetAsText() override { return ids.isEmpty() ? QString() : ids.join("\r\n") + "\r\n"; }
};

IntfPtr<TFakeHiddenErrors> gHidden;
IntfPtr<fakes::TFakeDBManager> gDatabase;

class DocumentData : public testing::Test
{
protected:
    void SetUp() override
    {
        // The ID matters to the hidden-error tests: an error belongs to this document when its
        // text starts with "DOC7#".
        engine->id = QStringLiteral("DOC7");
        engine->dataArea = QStringLiteral("*");
        gHidden = core::New<TFakeHiddenErrors>();
        gDatabase = core::New<fakes::TFakeDBManager>();
        // The factory reads gHidden each time it is called, so it hands out the list made for the
        // current test.
        platform::InstallService<interfaces::HiddenErrorListService>(
            [] { return IntfPtr<interfaces::IGlobalnaListaUkrytychBledow>(gHidden); });
        platform::InstallService<interfaces::DocumentDatabaseService>(
            [](bool) { return IntfPtr<interfaces::IDocumentDatabaseAccess>(gDatabase); });
        data = core::New<TVKD5DaneDokumentu>(engine.Get(), nullptr, QStringLiteral("Firma"));
    }
    void TearDown() override
    {
        // The object goes first, while the engine and the services it may use still exist. The
        // services are reset next, and only then are the globals behind them released.
        data = nullptr;
        ResetNewerModelServices();
        gHidden = nullptr;
        gDatabase = nullptr;
    }

    IntfPtr<fakes::TFakeDoc> engine{core::New<fakes::TFakeDoc>()};
    IntfPtr<IVKD5DaneDokumentu> data;
};

TEST(DocumentDataCreation, NeedsAnEngineDocumentAndSeedsUnsetSeparators)
{
    // The list is compared with its size at the start, so the test does not depend on it being
    // empty.
    const size_t live = LiveDocumentData().size();
    EXPECT_EQ(MessageOf<platform::Exception>([&] { TVKD5DaneDokumentu rejected(nullptr, nullptr, QString()); }),
              "Brak IFormularzeZUV_Doc");
    // The failed constructor must leave no entry behind for an object that never came to exist.
    EXPECT_EQ(LiveDocumentData().size(), live);

    TFormFixture f;
    // The definition supplies the decimal separator and the date format. It names no date
    // separator, so "-" is expected for that, and the engine's own thousand separator is set
    // beforehand to show that a present value wins.
    Value(f.def, QStringLiteral("DC"), Text("."));
    Value(f.def, QStringLiteral("DTF"), Text("yyyy.MM.dd"));
    IntfPtr<fakes::TFakeDoc> engine(core::New<fakes::TFakeDoc>());
    engine->thousandSeparator = u'\'';
    {
        IntfPtr<IVKD5DaneDokumentu> data(core::New<TVKD5DaneDokumentu>(engine.Get(), f.def->AsDefinition(), "A1"));
        EXPECT_EQ(LiveDocumentData().size(), live + 1);
        EXPECT_EQ(engine->decimalSeparator, u'.');
        EXPECT_EQ(engine->thousandSeparator, u'\''); // set already: kept
        EXPECT_EQ(engine->dateSeparator, u'-');
        EXPECT_EQ(engine->dateFormat, "yyyy.MM.dd");
        EXPECT_EQ(data->GetOrgDataArea(), "A1");
        ASSERT_TRUE(engine->onGetDataStream);
    }
    // Destroyed: the engine no longer asks it for data streams.
    EXPECT_FALSE(engine->onGetDataStream);
    EXPECT_EQ(LiveDocumentData().size(), live);
}

TEST(DocumentDataDeathTest, LiveListIsTouchedOnTheMainThreadOnly)
{
    // In this style the child process runs the test program anew instead of going on from a fork,
    // which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    IntfPtr<fakes::TFakeDoc> engine(core::New<fakes::TFakeDoc>());
    EXPECT_DEATH(
        {
            std::thread worker([&] {
                IntfPtr<IVKD5DaneDokumentu> data(core::New<TVKD5DaneDokumentu>(engine.Get(), nullptr, QString()));
            });
            worker.join();
        },
        "TVKD5DaneDokumentu.*called outside the main thread");
}

TEST_F(DocumentData, HidesOwnErrorsOnceAndGlobalOnesApplicationWide)
{
    struct Case
    {
        const char* id;
        bool hiddenHere;
        bool hiddenGlobally;
    };
    // The IDs decide the place: the document's own prefix hides an error here, "errGlobal!" puts
    // it into the application-wide list, and anything else is hidden nowhere.
    const Case cases[] = {
        {"DOC7#P1:E1", true, false},
        {"DOC8#P1:E1", false, false}, // another document's error
        {"DOC7P1", false, false}, // no number sign after the ID
        {"x errGlobal!E5", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case, because only an error added to the document's own list may mark
        // the document as modified.
        engine->modified = false;
        data->AddHideError(QString::fromLatin1(c.id));
        EXPECT_EQ(data->IsHideError(QString::fromLatin1(c.id)), c.hiddenHere || c.hiddenGlobally);
        EXPECT_EQ(gHidden->IsID(QString::fromLatin1(c.id)), c.hiddenGlobally);
        EXPECT_EQ(engine->modified, c.hiddenHere);
    }
    engine->modified = false;
    data->AddHideError(QStringLiteral("DOC7#P1:E1")); // a second time changes nothing
    EXPECT_FALSE(engine->modified);
    // Uses what the loop left behind. With false the application-wide errors come first and the
    // document's own follow; with true only the latter are given.
    EXPECT_EQ(data->GetHideErrorList(false), "x errGlobal!E5\r\nDOC7#P1:E1\r\n");
    EXPECT_EQ(data->GetHideErrorList(true), "DOC7#P1:E1\r\n");

    data->RemoveHideError(QStringLiteral("x errGlobal!E5"));
    data->RemoveHideError(QStringLiteral("DOC7#P1:E1"));
    EXPECT_EQ(data->GetHideErrorList(false), "");
    EXPECT_TRUE(engine->modified);

    // The three lines take three ways: the first stays with the document, the second carries
    // another document's ID and is not listed here, and the third goes to the application-wide
    // list.
    data->SetHideErrorList(false, QStringLiteral("DOC7#a\r\nDOC9#b\r\nq errGlobal!c"));
    EXPECT_EQ(data->GetHideErrorList(true), "DOC7#a\r\n");
    EXPECT_TRUE(gHidden->IsID(QStringLiteral("q errGlobal!c")));
}

TEST_F(DocumentData, SetAsStringSkipsTheTextItJustGaveUntilAChange)
{
    engine->asString = QStringLiteral("P1=1\r\nP2=2\r\n");
    const QString text = data->GetAsString({}, {});
    EXPECT_EQ(text, "P1=1\r\nP2=2\r\n");
    // The engine's text is changed behind the object's back, so it shows whether SetAsString
    // passed anything on.
    engine->asString = QStringLiteral("changed");
    data->SetAsString({}, {}, text);
    EXPECT_EQ(engine->asString, "changed"); // not sent
    // Setting the flag makes the object forget the text it gave out, so the same text is now sent
    // to the engine.
    data->SetModifiedFlag(true);
    data->SetAsString({}, {}, text);
    EXPECT_EQ(engine->asString, text);
}

TEST_F(DocumentData, ParentAndChildIdsAndExtraData)
{
    data->SetParentDataDocsID(QStringLiteral("A1;B2"));
    EXPECT_EQ(data->ParentDataDocIDCount(), 2);
    EXPECT_EQ(data->GetParentDataDocID(1), "B2");
    // An index past the end gives an empty text instead of an exception.
    EXPECT_EQ(data->GetParentDataDocID(2), "");
    EXPECT_EQ(data->GetParentDataDocsID(), "A1;B2");
    // An empty text means no parents at all, not one parent with an empty ID.
    data->SetParentDataDocsID(QString());
    EXPECT_EQ(data->ParentDataDocIDCount(), 0);
    EXPECT_TRUE(data->GetIsModified());

    data->SetDataEx(QStringLiteral("a"), QStringLiteral("1"));
    data->SetDataEx(QStringLiteral("b"), QStringLiteral("2"));
    data->SetDataEx(QStringLiteral("c"), QStringLiteral("3"));
    EXPECT_EQ(data->DataExCount(), 3);
    EXPECT_EQ(data->GetDataEx(QStringLiteral("b")), "2");
    EXPECT_EQ(data->GetDataExName(2), "c");
    // Cleared so that the flag checked below can only come from DataExClear.
    data->SetIsModified(false);
    data->DataExClear();
    EXPECT_EQ(data->DataExCount(), 0);
    EXPECT_TRUE(data->GetIsModified());
}

TEST_F(DocumentData, ChildIdsChangeNothingWhenTheTextIsTheSame)
{
    data->SetChildDataDocsID(QStringLiteral("C1;C2"));
    EXPECT_EQ(data->ChildDataDocIDCount(), 2);
    data->SetIsModified(false);
    data->SetChildDataDocsID(QStringLiteral("C1;C2"));
    EXPECT_FALSE(data->GetIsModified());
    // While the engine lists child documents, another text frees the list.
    engine->childDocs = 1;
    // The same text changes nothing even while the engine reports a child document. "C3" differs,
    // so the list is emptied instead of taking the new ID, and setting an empty text afterwards is
    // again no change.
    data->SetChildDataDocsID(QStringLiteral("C1;C2"));
    EXPECT_FALSE(data->GetIsModified());
    data->SetChildDataDocsID(QStringLiteral("C3"));
    EXPECT_TRUE(data->GetIsModified());
    EXPECT_EQ(data->ChildDataDocIDCount(), 0);
    data->SetIsModified(false);
    data->SetChildDataDocsID(QString());
    EXPECT_FALSE(data->GetIsModified());
}

TEST_F(DocumentData, UserCaptionJoinsLines)
{
    // Both kinds of line break become one space each.
    data->SetUserCaption(QStringLiteral("Zeznanie\r\nroczne\nkorekta"));
    EXPECT_EQ(data->GetUserCaption(), "Zeznanie roczne korekta");
    // Without a caption of its own the object takes the engine's default one, whose line breaks
    // are joined in the same way.
    data->SetUserCaption(QString());
    engine->caption = QStringLiteral("PIT-37\r\n2025");
    EXPECT_EQ(data->GetUserCaption(), "PIT-37 2025");
    EXPECT_TRUE(data->GetSaveQueryRequired());
}

TEST_F(DocumentData, NotesListHoldsTheFormNoteWhenAsked)
{
    EXPECT_EQ(data->CreateNotesList({}, false)->Count(), 0);
    // "FormData" asks for the note of the form itself, which is listed even though it has no text
    // yet.
    IntfPtr<IVKD5NotesList> list = data->CreateNotesList({QStringLiteral("FormData")}, false);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Items(0)->GetID(), "FormData");
    EXPECT_EQ(list->Items(0)->GetCaption(), "Notatka do formularza");
    EXPECT_FALSE(list->Items(0)->GetModified());

    EXPECT_FALSE(data->SaveNotesList(list.Get())); // nothing modified
    list->Items(0)->SetText(QStringLiteral("uwaga"));
    // Setting the text is not enough in this test's steps; saving looks for notes marked as
    // modified, and its result tells whether anything was changed.
    list->Items(0)->SetModified(true);
    EXPECT_TRUE(data->SaveNotesList(list.Get()));
    EXPECT_EQ(engine->notes, "uwaga");
    EXPECT_FALSE(data->SaveNotesList(nullptr));
}

TEST_F(DocumentData, FieldNotesAreListedByPrintedNumberAndSaved)
{
    // Two fields with notes, one without, one asked for by symbol.
    const auto field = [&](const char* symbol, const char* user, const char* notes) {
        auto f = fakes::Field(QString::fromUtf8(symbol), interfaces::vt_Text, {}, QString::fromUtf8(user));
        fakes::AsFake(f)->notes = QString::fromUtf8(notes);
        engine->fields.push_back(f);
    };
    // The order of these calls fixes the positions used at the end of the test: P3 is engine field
    // 1 and P9 is engine field 3.
    field("P12", "12", "dwanaście");
    field("P3", "-3", "trzy");
    field("P7", "7", "");
    field("P9", "9", "");
    // P9 has no note but is asked for by symbol, so it is listed. P7 has none either and is left
    // out, which makes three.
    IntfPtr<IVKD5NotesList> list = data->CreateNotesList({QStringLiteral("P9")}, true);
    ASSERT_EQ(list->Count(), 3);
    // Ordered by the printed number padded to the right ("-3" sorts after "9"); the
    // leading "-" is not shown.
    EXPECT_EQ(list->Items(0)->GetID(), "P9");
    EXPECT_EQ(list->Items(1)->GetID(), "P3");
    EXPECT_EQ(list->Items(1)->GetCaption(), "poz.3");
    EXPECT_EQ(list->Items(1)->GetText(), "trzy");
    EXPECT_EQ(list->Items(2)->GetID(), "P12");

    data->SetIsModified(false);
    list->Items(0)->SetText(QStringLiteral("nowa"));
    list->Items(0)->SetModified(true);
    list->Items(1)->SetModified(true); // the same text: no change
    EXPECT_TRUE(data->SaveNotesList(list.Get()));
    EXPECT_EQ(fakes::AsFake(engine->fields[3])->notes, "nowa");
    EXPECT_EQ(fakes::AsFake(engine->fields[1])->notes, "trzy");
    EXPECT_TRUE(data->GetIsModified());
}

TEST_F(DocumentData, SavesTheEnginesDataStreamsSkippingEmptyNewOnes)
{
    gDatabase->streams->values["OLD"] = QStringLiteral("1");
    // US and RS are written because they have values, and RS is split at the first equals sign
    // only. OLD is written empty because the store has a value to clear, NEW is skipped because it
    // has none, and "noname" is skipped for want of an equals sign.
    engine->dataStreams = QStringLiteral("US=1471\r\nOLD=\r\nNEW=\r\nnoname\r\nRS=a=b\r\n");
    data->SaveDataStreams();
    EXPECT_EQ(gDatabase->streams->writes,
              (std::vector<std::pair<QString, QString>>{
                  {u"US"_qs, u"1471"_qs}, {u"OLD"_qs, QString()}, {u"RS"_qs, u"a=b"_qs}}));
    // Nothing to save: the database is not touched.
    engine->dataStreams.clear();
    data->SaveDataStreams();
    // Still the three writes of the first call.
    EXPECT_EQ(gDatabase->streams->writes.size(), 3u);
}

TEST_F(DocumentData, AStarOriginalDataAreaFollowsTheDocumentsUntilOneIsSet)
{
    // The fixture's engine has the area "*", yet the area given to the constructor is the one
    // returned.
    EXPECT_EQ(data->GetOrgDataArea(), "Firma");
    IntfPtr<fakes::TFakeDoc> other(core::New<fakes::TFakeDoc>());
    IntfPtr<IVKD5DaneDokumentu> star(core::New<TVKD5DaneDokumentu>(other.Get(), nullptr, QStringLiteral("*")));
    EXPECT_EQ(star->GetOrgDataArea(), "*");
    other->dataArea = QStringLiteral("Firma2");
    EXPECT_EQ(star->GetOrgDataArea(), "Firma2");
    // An area set explicitly ends the following: the engine's later change to "Trzecia" no longer
    // shows.
    star->SetDataArea(QStringLiteral("Inna"));
    other->dataArea = QStringLiteral("Trzecia");
    EXPECT_EQ(star->GetOrgDataArea(), "Inna");
}

TEST(NotesList, HasTheOperationsOfAnInterfaceList)
{
    IntfPtr<IVKD5NotesList> list(core::New<TVKD5NotesList>());
    // An empty list answers with null here, whereas a bad index given to Delete, Exchange or
    // Insert throws.
    EXPECT_EQ(list->First(), nullptr);
    EXPECT_EQ(list->Last(), nullptr);
    IntfPtr<IVKD5Note> a(core::New<TVKD5Note>()), b(core::New<TVKD5Note>()), c(core::New<TVKD5Note>());
    list->Add(a.Get());
    list->Add(c.Get());
    list->Insert(1, b.Get());
    // Gives the positions of a, b and c in that order, so {2, 1, 0} means that the list holds c,
    // b, a.
    const auto ids = [&] {
        QList<int> at;
        for (IVKD5Note* n : {a.Get(), b.Get(), c.Get()})
            at << list->IndexOf(n);
        return at;
    };
    EXPECT_EQ(ids(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(list->First().Get(), a.Get());
    EXPECT_EQ(list->Last().Get(), c.Get());
    list->Exchange(0, 2);
    EXPECT_EQ(ids(), (QList<int>{2, 1, 0}));
    // Remove returns the position the note had, or -1 once it is no longer there. The list is now
    // c, a, so deleting position 0 leaves a.
    EXPECT_EQ(list->Remove(b.Get()), 1);
    EXPECT_EQ(list->Remove(b.Get()), -1);
    EXPECT_EQ(list->IndexOf(b.Get()), -1);
    list->Delete(0);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->First().Get(), a.Get());
    list->Insert(1, c.Get()); // at Count: appends
    EXPECT_EQ(list->Last().Get(), c.Get());
    // With two notes, Insert accepts positions up to 2, so 3 is the first one refused, while
    // Delete already refuses 2.
    for (const auto& bad : std::initializer_list<std::function<void()>>{
             [&] { list->Delete(2); }, [&] { list->Exchange(0, -1); }, [&] { list->Insert(3, b.Get()); }})
        EXPECT_TRUE(MessageOf<platform::EListError>(bad).startsWith(u"List index out of bounds"_qs));
    // The refused calls left the list as it was.
    EXPECT_EQ(list->Count(), 2);
}

TEST_F(DocumentData, DataStreamsComeFromTheDatabase)
{
    gDatabase->streams->values["US"] = QStringLiteral("1471");
    gDatabase->defaults->values["US"] = QStringLiteral("0000");
    ASSERT_TRUE(engine->onGetDataStream);
    EXPECT_EQ(engine->onGetDataStream->GetDataStream(QStringLiteral("US"), QString()), "1471");
    EXPECT_EQ(engine->onGetDataStream->GetDataStreamDefault(QStringLiteral("US"), QString()), "0000");
    EXPECT_EQ(engine->onGetDataStream->GetDataStream(QStringLiteral("NONE"), QString()), "");
    // The hook stays connected, and gDatabase still holds "1471", but without an installed service
    // the answer is an empty text and not an error.
    ResetNewerModelServices();
    EXPECT_EQ(engine->onGetDataStream->GetDataStream(QStringLiteral("US"), QString()), "");
}

} // namespace
