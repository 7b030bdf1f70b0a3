// Saving open documents into the document database: the open documents' own save, load,
// close and deletion of real PDR-1 documents without a window; in the window the save
// commands, the close query with the save query window, a post that fails, and the save
// query window's own steps.
#include "tests/app/opendocsfixture.h"

#include "app/dialogs/savequeryform.h"
#include "app/main/documentrecords.h"
#include "app/main/mojdokument.h"
#include "core/text/packedstring.h"
#include "interfaces/documentstore.h"
#include "tests/support/waituntil.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using apptest::FormsWindowTest;

// The window under test is the real one; this subclass adds only a record of the short messages it
// shows and opens two inherited functions to the tests. Messages still go on to the base class, so
// the window behaves as it does for the user.
class SaveDocsWindow : public app::TFendoZUVForm
{
public:
    SaveDocsWindow() : TFendoZUVForm(nullptr, true) { }
    QStringList FastInfos;
    // The text is noted before the base class gets it, so the list follows the order of the calls.
    // The tests lean on that order: after a failed save the first entry has to be the error, and a
    // later entry must not claim success.
    void ShowFastInfo(const QString& Text, bool Ok, int ATimeLen) override
    {
        FastInfos << Text;
        TFendoZUVForm::ShowFastInfo(Text, Ok, ATimeLen);
    }
    using TDocumentsForm::GetMojeDokumentyToDelete;
    using TDocumentsForm::RemoveDokumentyQuery;
};

// A database whose tables cannot be had.
class SaveDocsNoTablesManager final : public store::TFormularzeZUV_DBManager
{
public:
    using TFormularzeZUV_DBManager::TFormularzeZUV_DBManager;
    // An empty pointer comes back whatever table is asked for, so saving and loading both meet a
    // missing table. The fixture's Stored goes through the same manager and finds nothing either,
    // which is why the tests with this manager judge by the document's own state and the messages,
    // not by records.
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFile> GetDataFile(const QString&, const QString&,
                                                                       const QString&) override
    {
        return {};
    }
};

// Tests for saving through a window. The usual course is Window, then NewPdr for a document with
// unsaved changes, then AnswerSaveQuery, and only then the command that brings the query up;
// Stored reads the outcome back from the database.
class SaveDocuments : public FormsWindowTest
{
protected:
    SaveDocsWindow* Window()
    {
        // FormInitialize is called directly, so a test can work with the window at once instead of
        // waiting for the start-up timer. The window is not shown here: tests that need focus or
        // real key presses show and activate it themselves. The caller gets a bare pointer, and
        // nothing in this helper frees the window.
        auto* form = new SaveDocsWindow;
        form->FormInitialize(false, false, false);
        return form;
    }
    platform::IntfPtr<app::IMojDokument> NewPdr(SaveDocsWindow* Form, const QString& Caption)
    {
        // The document may be null, which the tests check before they use it. The modified state
        // is set by hand because the close query is about changed documents; without it, closing
        // would have nothing to ask about.
        const auto document = Form->AddNewFormul({symbol, QString()}, QString(), {});
        if (document) {
            document->GetDaneDokumentu()->SetUserCaption(Caption);
            document->GetDaneDokumentu()->SetIsModified(true);
            Form->UpdateAll(nullptr);
        }
        return document;
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc> Stored(const QString& ID)
    {
        // The table is fetched anew at each call from the manager in force at that moment, so the
        // answer reflects the database and not the open document. A missing table gives null, the
        // same as an identifier without a record.
        const auto file = apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
        return file ? file->DataDocByID(ID) : nullptr;
    }
    // The save query shown next: Drive gets it and answers like the user.
    void AnswerSaveQuery(std::function<void(app::TSaveQueryForm&)> Drive)
    {
        // The answer is queued here and runs later, when the window opens the query, so it has to
        // be in place before the command that asks. Drive is captured by value because this
        // function has returned by then.
        ui.ModalAnswers << [this, Drive](QDialog* Dialog) {
            auto* query = qobject_cast<app::TSaveQueryForm*>(Dialog);
            EXPECT_TRUE(query) << "the save query window";
            // EXPECT_TRUE reports a wrong window but does not leave the function, so the null case
            // needs its own way out. The cast to int gives both return statements one type, which
            // the lambda's deduced return type requires.
            if (!query)
                return int(QDialog::Rejected);
            // The heading is noted before Drive acts, while the query still stands as it was
            // prepared. The size of Shown therefore also tells how many queries were asked.
            Shown << query->TitleLabel->text();
            Drive(*query);
            // The result is whatever the button pressed by Drive left on the dialog, and the
            // waiting command receives it as the user's choice.
            return query->result();
        };
    }
    QStringList Shown;
    // Saves the documents as they are.
    static void SaveAsTheyAre(SaveDocsWindow* Form, const app::TMojeDokumenty& Documents)
    {
        EXPECT_TRUE(Form->SaveDaneDokumentow(Documents, false, false));
    }
};

// --- Saving ----------------------------------------------------------------------------------

TEST_F(SaveDocuments, CtrlSWritesTheRecordAndClearsTheModifiedState)
{
    SaveDocsWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Zeznanie Kowalskiego"));
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    // A line break of two characters is put in to see how it is stored. The text has 8 + 2 + 5 =
    // 15 characters; the record must hold 14, with the single mark in place of the break, and the
    // document must give the two characters back after the save.
    dane->SetNotes(QStringLiteral("pierwsza\r\ndruga"));
    // The identifier exists before the first save and is read here, so the record found later
    // proves that a plain save stores under the identifier the document already had. Saving a copy
    // is the case where it changes.
    const QString id = dane->GetID();
    ASSERT_FALSE(id.isEmpty());

    form->SaveFormuls(false);

    const auto record = Stored(id);
    ASSERT_TRUE(record) << "the record is in the database";
    EXPECT_EQ(record->GetUserCaption(), QStringLiteral("Zeznanie Kowalskiego"));
    EXPECT_EQ(record->GetNotes(), QStringLiteral("pierwsza") + QChar(app::kLineBreakMark) + QStringLiteral("druga"));
    EXPECT_EQ(record->GetData(), dane->GetAsString({}, {}));
    EXPECT_FALSE(dane->GetIsModified()) << "reloaded from its record";
    EXPECT_EQ(dane->GetNotes(), QStringLiteral("pierwsza\r\ndruga"));
    // value(0) gives an empty string when no message came, so a silent save fails this comparison
    // instead of reading past the end of the list.
    EXPECT_EQ(form->FastInfos.value(0), QStringLiteral("Zapisane wszystko"));
    EXPECT_TRUE(form->UserProfile()->HistoryOpenedData()->Exists(id));
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 0) << "no question without the save-query mark";
}

TEST_F(SaveDocuments, TheSaveQueryMarkAsksFirstAndCancelSavesNothing)
{
    SaveDocsWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Z pliku"));
    ASSERT_TRUE(document);
    // A plain save asks nothing by itself, as the test before shows; this mark alone brings the
    // query up here.
    document->GetDaneDokumentu()->SetSaveQueryRequired(true);
    AnswerSaveQuery([](app::TSaveQueryForm& Query) { QTest::mouseClick(Query.bAnuluj, Qt::LeftButton); });
    form->SaveFormuls(false);
    EXPECT_EQ(Shown, QStringList{QStringLiteral("Zweryfikuj nazwę zapisywanego formularza.")});
    EXPECT_FALSE(Stored(document->GetDaneDokumentu()->GetID()));
    EXPECT_TRUE(document->GetDaneDokumentu()->GetIsModified());

    // Renamed in the list and confirmed: saved under the new name, the mark cleared.
    AnswerSaveQuery([](app::TSaveQueryForm& Query) {
        Query.ListBox->item(0)->setText(QStringLiteral("Nowa nazwa"));
        QTest::mouseClick(Query.bSave, Qt::LeftButton);
    });
    // The mark is not set a second time. That the query appears again shows that the cancelled one
    // left the mark on the document; the confirmed save is what clears it.
    form->SaveFormuls(false);
    const auto record = Stored(document->GetDaneDokumentu()->GetID());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetUserCaption(), QStringLiteral("Nowa nazwa"));
    EXPECT_FALSE(document->GetDaneDokumentu()->GetSaveQueryRequired());
}

TEST_F(SaveDocuments, SaveACopyStoresANewRecordAndLeavesTheOldOne)
{
    SaveDocsWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Oryginał"));
    ASSERT_TRUE(document);
    form->SaveFormuls(false);
    const QString oldID = document->GetDaneDokumentu()->GetID();
    ASSERT_TRUE(Stored(oldID));

    AnswerSaveQuery([](app::TSaveQueryForm& Query) {
        EXPECT_EQ(Query.windowTitle(), QStringLiteral("Czy zapisać jako?"));
        Query.ListBox->item(0)->setText(QStringLiteral("Kopia"));
        QTest::mouseClick(Query.bSave, Qt::LeftButton);
    });
    // Neither the mark nor a change is on the document now, since the save before cleared them,
    // yet saving a copy still asks, because a name is wanted. The open document then goes on under
    // the new identifier, and its former record is left with the old name.
    form->SaveFormuls(true);
    const QString newID = document->GetDaneDokumentu()->GetID();
    EXPECT_NE(newID, oldID);
    ASSERT_TRUE(Stored(newID));
    EXPECT_EQ(Stored(newID)->GetUserCaption(), QStringLiteral("Kopia"));
    EXPECT_EQ(Stored(oldID)->GetUserCaption(), QStringLiteral("Oryginał")) << "the copied record stays";
}

TEST_F(SaveDocuments, TheMenuCommandsSaveAndRename)
{
    SaveDocsWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Przed"));
    ASSERT_TRUE(document);
    auto* save = form->findChild<QAction*>(QStringLiteral("mSave"));
    ASSERT_TRUE(save);
    // The key is only compared here, because trigger() runs the action without any key event. The
    // way from a real key press to the save is covered by the test of a failing Ctrl+S.
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    save->trigger();
    const QString id = document->GetDaneDokumentu()->GetID();
    ASSERT_TRUE(Stored(id));

    // Renaming: the row is checked once its name differs; the new name is stored.
    AnswerSaveQuery([](app::TSaveQueryForm& Query) {
        EXPECT_EQ(Query.windowTitle(), QStringLiteral("Czy zmienić nazwy?"));
        EXPECT_EQ(Query.bSave->text(), QStringLiteral("Zmień"));
        // The stored name and the shown name are equal at first, so no row is checked and the
        // button is disabled. The edit has to check the row, and that has to enable the button;
        // otherwise the click below would have no effect and the old name would stay.
        EXPECT_EQ(Query.ListBox->item(0)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(Query.bSave->isEnabled());
        Query.ListBox->setCurrentRow(0);
        Query.ListBox->item(0)->setText(QStringLiteral("Po"));
        EXPECT_EQ(Query.ListBox->item(0)->checkState(), Qt::Checked);
        QTest::mouseClick(Query.bSave, Qt::LeftButton);
    });
    auto* rename = form->findChild<QAction*>(QStringLiteral("pmRename"));
    ASSERT_TRUE(rename);
    rename->trigger();
    EXPECT_EQ(Stored(id)->GetUserCaption(), QStringLiteral("Po"));
    // Renaming changes the record of the open document: it neither closes the document nor opens
    // another.
    EXPECT_EQ(form->MojeDokumentyCount(), 1);
}

// --- The close query -------------------------------------------------------------------------

TEST_F(SaveDocuments, ClosingAModifiedDocumentAsksAndCancelKeepsTheWindow)
{
    SaveDocsWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Do zamknięcia"));
    ASSERT_TRUE(document);
    AnswerSaveQuery([](app::TSaveQueryForm& Query) {
        EXPECT_TRUE(Query.bNoSave->isVisibleTo(&Query)) << "\"Nie zapisuj\" in the close query";
        EXPECT_EQ(Query.windowTitle(), QStringLiteral("Czy zapisać?"));
        QTest::mouseClick(Query.bAnuluj, Qt::LeftButton);
    });
    // close() returns false when the window refuses the close event, so the cancelled query has to
    // reach that far. The document is examined afterwards too, because a deletion mark left on it
    // would count it among the documents to close.
    EXPECT_FALSE(form->close()) << "a cancelled query keeps the window";
    EXPECT_EQ(Shown, QStringList{QStringLiteral("Dane w formularzu uległy modyfikacji.")});
    EXPECT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_FALSE(document->GetDeleted());

    // "Nie zapisuj": closes, nothing stored.
    AnswerSaveQuery([](app::TSaveQueryForm& Query) { QTest::mouseClick(Query.bNoSave, Qt::LeftButton); });
    // The identifier is taken while the window is still open; after the close the lookup needs
    // nothing but this string.
    const QString id = document->GetDaneDokumentu()->GetID();
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(Stored(id));
    Settle();
}

TEST_F(SaveDocuments, ClosingTheTabSavesTheCheckedDocumentAndClosesIt)
{
    SaveDocsWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Zakładka"));
    ASSERT_TRUE(document);
    const QString id = document->GetDaneDokumentu()->GetID();
    AnswerSaveQuery([](app::TSaveQueryForm& Query) { QTest::mouseClick(Query.bSave, Qt::LeftButton); });
    // The first document is made the active one, since the close started below concerns the
    // document in view.
    form->SetActivePagesViewer(0);
    form->StartDeferredAction(app::TDocumentsForm::da_Close);
    // The action is deferred and runs from the event loop, so the count is still 1 when the call
    // returns. The test lets events run for up to 5 seconds until the document is gone, and the
    // answer to the query has to be queued before that.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return form->MojeDokumentyCount() == 0; }, 5000))
        << "form->MojeDokumentyCount()";
    ASSERT_TRUE(Stored(id));
    EXPECT_EQ(Stored(id)->GetUserCaption(), QStringLiteral("Zakładka"));
}

TEST_F(SaveDocuments, AFailedPostKeepsTheDocumentModifiedAndRefusesTheClose)
{
    SaveDocsWindow* form = Window();
    const auto first = NewPdr(form, QStringLiteral("Pierwszy"));
    ASSERT_TRUE(first);
    // This save still succeeds, so the failure below happens to a document that already has a
    // record and was unmodified before the change.
    form->SaveFormuls(false);
    // From here on the database gives no table: nothing can be posted.
    const QString name = QStringLiteral("FendoZUV.DTA");
    apptest::TDatabaseFake::Manager = core::NewIntf<interfaces::IFormularzeZUV_DBManager, SaveDocsNoTablesManager>(
        name, data, name, data, name, data, false, false, false);
    const auto dane = first->GetDaneDokumentu();
    dane->SetUserCaption(QStringLiteral("Zmieniony"));
    dane->SetIsModified(true);
    // The successful save has left its own message in the list. Without clearing it, first() below
    // would read that one instead of the message of the failed save.
    form->FastInfos.clear();
    form->SaveFormuls(false);
    ASSERT_FALSE(form->FastInfos.isEmpty());
    EXPECT_EQ(form->FastInfos.first(), QStringLiteral("Wystąpił błąd zapisu."));
    for (const QString& info : form->FastInfos)
        EXPECT_FALSE(info.startsWith(QStringLiteral("Zapisane"))) << "a failed save is not reported as done";
    EXPECT_TRUE(dane->GetIsModified()) << "the document keeps its changes";
    const auto engine = app::EngineDocOf(first.Get());
    // The whole list is searched, so the test does not depend on where the message stands among
    // the form's errors, and empty entries are passed over. The text carries the caption
    // \"Zmieniony\", so it was made from the unsaved state of the document and not from its
    // earlier record.
    bool saveError = false;
    for (int32_t i = 0; i < engine->ErrorCount(); ++i) {
        const auto error = engine->GetErrors(i);
        saveError = saveError
            || (error && error->Text().contains(QStringLiteral("Wystąpił błąd zapisu danych formularza Zmieniony")));
    }
    EXPECT_TRUE(saveError) << "the \"SaveError\" message";

    // The close query's save fails too: the window stays, the document stays open.
    AnswerSaveQuery([](app::TSaveQueryForm& Query) { QTest::mouseClick(Query.bSave, Qt::LeftButton); });
    // The user chose to save, and the save fails, so closing would lose the changes. The refusal
    // has to come from the failed save itself, as the query was answered with consent.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_TRUE(dane->GetIsModified());
}

TEST_F(SaveDocuments, CtrlSThatFailsNeverSaysSaved)
{
    SaveDocsWindow* form = Window();
    form->resize(900, 700);
    form->show();
    // Key presses and shortcuts need an active window with a focused widget, so this test shows
    // the window and waits for it, unlike those that call the save directly.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    const auto document = NewPdr(form, QStringLiteral("Zeznanie przykładowe"));
    ASSERT_TRUE(document);
    const QString name = QStringLiteral("FendoZUV.DTA");
    apptest::TDatabaseFake::Manager = core::NewIntf<interfaces::IFormularzeZUV_DBManager, SaveDocsNoTablesManager>(
        name, data, name, data, name, data, false, false, false);
    QWidget* pages = form->ActiveViewer().Widget();
    pages->setFocus();
    form->FastInfos.clear();
    // The key goes to the page view, where the user's focus is while filling in a form, so the
    // shortcut has to work from there as well. The first message is then awaited for up to 2
    // seconds.
    QTest::keyClick(pages, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !form->FastInfos.isEmpty(); }, 2000));
    EXPECT_EQ(form->FastInfos.first(), QStringLiteral("Wystąpił błąd zapisu."));
    // All the messages are gone through, not just the first: a success message following the error
    // would be the last thing the user reads.
    for (const QString& info : form->FastInfos)
        EXPECT_FALSE(info.startsWith(QStringLiteral("Zapisane"))) << info.toStdString();
    EXPECT_TRUE(document->GetDaneDokumentu()->GetIsModified());
    // The failed save left the document modified, so closing asks once more. \"Nie zapisuj\" lets
    // the window close without needing the missing table.
    AnswerSaveQuery([](app::TSaveQueryForm& Query) { QTest::mouseClick(Query.bNoSave, Qt::LeftButton); });
    EXPECT_TRUE(form->close());
    Settle();
}

// --- Deleting stored documents ---------------------------------------------------------------

TEST_F(SaveDocuments, OnlyTheCheckedStoredDocumentsAreDeleted)
{
    SaveDocsWindow* form = Window();
    const auto kept = NewPdr(form, QStringLiteral("Zostaje"));
    const auto gone = NewPdr(form, QStringLiteral("Znika"));
    ASSERT_TRUE(kept && gone);
    // Two documents are open, and the save below has to store both. With -1 in place of a
    // document's index the command is not tied to one of them; the check on both records relies on
    // this.
    form->SetActivePagesViewer(-1);
    form->SaveFormuls(false);
    const QString keptID = kept->GetDaneDokumentu()->GetID();
    const QString goneID = gone->GetDaneDokumentu()->GetID();
    ASSERT_TRUE(Stored(keptID) && Stored(goneID));

    // Three cases in one call: a stored record left unchecked, a stored one that is checked, and a
    // checked identifier without a record. The last must neither stop the call nor undo the
    // deletion done for the second.
    form->DeleteDaneDokumentow({{keptID, false}, {goneID, true}, {QStringLiteral("nieznany"), true}});
    EXPECT_TRUE(Stored(keptID)) << "an unchecked item stays";
    EXPECT_FALSE(Stored(goneID));
    // The document stays open although its record is gone. Counting as modified again, it brings
    // up the save question when it is closed, so the data left in the window is not dropped
    // unnoticed.
    EXPECT_TRUE(gone->GetDaneDokumentu()->GetIsModified()) << "the open document is no longer stored";
    EXPECT_FALSE(kept->GetDaneDokumentu()->GetIsModified());
    EXPECT_FALSE(form->UserProfile()->HistoryOpenedData()->Exists(goneID));
    EXPECT_TRUE(form->UserProfile()->HistoryOpenedData()->Exists(keptID));
}

// --- Closing documents -------------------------------------------------------------------------

TEST_F(SaveDocuments, ClosingWithTheQueryAndCancelKeepsTheDocumentWithoutAMark)
{
    SaveDocsWindow* form = Window();
    const auto first = NewPdr(form, QStringLiteral("Pierwszy"));
    const auto second = NewPdr(form, QStringLiteral("Drugi"));
    ASSERT_TRUE(first && second);
    // The document is still modified from NewPdr and no answer is queued: without the query it
    // closes all the same, and its changes are given up.
    EXPECT_TRUE(form->DeleteMojeDokumenty({first}, false));
    ASSERT_EQ(form->MojeDokumentyCount(), 1);

    // With the query and Cancel: the document stays and keeps no mark.
    second->GetDaneDokumentu()->SetIsModified(true);
    // The mark is set beforehand as if left by an earlier attempt. Cancel has to take it away,
    // because marked documents are the ones collected for closing.
    second->SetDeleted(true);
    AnswerSaveQuery([](app::TSaveQueryForm& Query) { QTest::mouseClick(Query.bAnuluj, Qt::LeftButton); });
    EXPECT_FALSE(form->DeleteMojeDokumenty({second}, true));
    EXPECT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_FALSE(second->GetDeleted());
    // An empty list counts as success and asks nothing, so a caller may go on without checking the
    // list first.
    EXPECT_TRUE(form->DeleteMojeDokumenty({}, true)) << "nothing to close";
}

TEST_F(SaveDocuments, EnterInTheCloseQuerySavesAtEveryShowingAndAnUnnamedDocumentHasAName)
{
    SaveDocsWindow* form = Window();
    form->resize(900, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The query shown as the user sees it; Answer works on it and the window ends it.
    auto showAndAnswer = [this](std::function<void(app::TSaveQueryForm&)> Answer) {
        // Most answers in these tests press buttons of a query that is not on the screen. Enter
        // depends on focus and on the default button, which need a visible, active window, so here
        // the query is really shown. Its closing is awaited before the result is read.
        AnswerSaveQuery([Answer](app::TSaveQueryForm& Query) {
            Query.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&Query));
            Answer(Query);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return !Query.isVisible(); }, 2000)) << "the query closed";
        });
    };

    // The first query is answered with "Nie zapisuj": that button must not stay the default.
    const auto first = NewPdr(form, QStringLiteral("Pierwszy"));
    ASSERT_TRUE(first);
    const QString firstID = first->GetDaneDokumentu()->GetID();
    showAndAnswer([](app::TSaveQueryForm& Query) { QTest::mouseClick(Query.bNoSave, Qt::LeftButton); });
    QWidget* pages = form->ActiveViewer().Widget();
    pages->setFocus();
    // The document is closed by the keyboard here, so that the same query window is used for one
    // document and then, at the closing of the main window, for another.
    QTest::keyClick(pages, Qt::Key_F3, Qt::AltModifier);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return form->MojeDokumentyCount() == 0; }, 5000));
    EXPECT_FALSE(Stored(firstID)) << "\"Nie zapisuj\" stored nothing";

    // The next query, for a document without a name: Enter saves it.
    const auto second = NewPdr(form, QString());
    ASSERT_TRUE(second);
    const QString secondID = second->GetDaneDokumentu()->GetID();
    QString row;
    showAndAnswer([&row](app::TSaveQueryForm& Query) {
        // A failed ASSERT leaves only this lambda. No key is pressed then, the query stays visible
        // and the wait in showAndAnswer reports it as well.
        ASSERT_EQ(Query.ListBox->count(), 1);
        row = Query.ListBox->item(0)->text();
        // Return goes to whichever widget has the focus, not to a button picked by the test. After
        // the click on \"Nie zapisuj\" in the first showing, this reveals whether the default
        // button was set back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Shown.size(), 2);
    EXPECT_FALSE(row.trimmed().isEmpty()) << "the unnamed document has a name in the query";
    const auto stored = Stored(secondID);
    ASSERT_TRUE(stored) << "Enter answered \"Zapisz\"";
    EXPECT_TRUE(stored->GetUserCaption().isEmpty()) << "the stand-in name is not stored as the user's own";
    Settle();
}

// --- The open documents' own save, load, close and deletion, without a window ------------------

class SaveOpenDocuments : public apptest::OpenDocumentsTest
{
protected:
    platform::IntfPtr<app::IMojDokument> NewPdr(const QString& Caption)
    {
        // The same start as in the window tests, a named document with unsaved changes, but opened
        // straight among the open documents, so there is no view to update.
        const auto document = Open();
        if (document) {
            document->GetDaneDokumentu()->SetUserCaption(Caption);
            document->GetDaneDokumentu()->SetIsModified(true);
        }
        return document;
    }
    // Saves the documents as they are.
    void SaveAsTheyAre(const app::TMojeDokumenty& Documents)
    {
        EXPECT_TRUE(documents->SaveDaneDokumentow(Documents, false, false));
    }
    // A new document of the sample form over the stored identifier, its record loaded.
    platform::IntfPtr<app::IMojDokument> Reopen(const QString& ID, const app::TLoadDataOptions& Options)
    {
        const auto document = apptest::NewCatalogueDocument(symbol);
        if (!document)
            return nullptr;
        // The identifier has to be set before the load, since the load finds the record by it. The
        // rest of the new document is still empty, so whatever of the saved data the tests find in
        // it came from the record.
        document->GetDaneDokumentu()->SetID(ID);
        documents->LoadDaneDokumentow({document}, Options);
        return document;
    }
};

TEST_F(SaveOpenDocuments, ASaveWritesTheFamiliesRecordsAndAFailedPostKeepsTheChanges)
{
    const auto document = NewPdr(QStringLiteral("Pierwszy"));
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    // At this level the mark brings up no question: asking is the window's part. A successful save
    // only clears it, together with the modified state.
    dane->SetSaveQueryRequired(true);
    const QString id = dane->GetID();
    EXPECT_TRUE(documents->SaveDaneDokumentow({document}, false, false));
    const auto record = Stored(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetUserCaption(), QStringLiteral("Pierwszy"));
    EXPECT_FALSE(dane->GetIsModified());
    EXPECT_FALSE(dane->GetSaveQueryRequired());
    EXPECT_TRUE(documents->IsInternalSavedok());
    // The counters show what the host is told. A successful save raises Saved and ErrorsChanged to
    // 1 each; an empty list changes neither total of Saved nor the result; the failed save further
    // down leaves Saved at 1 and raises ErrorsChanged to 2, because its message joins the error
    // list.
    EXPECT_EQ(host.Saved, 1) << "the captions may have changed";
    EXPECT_EQ(host.ErrorsChanged, 1);
    EXPECT_TRUE(host.Infos.isEmpty());
    EXPECT_TRUE(apptest::TDatabaseFake::Manager->GetUserProfile(QString())->HistoryOpenedData()->Exists(id));
    EXPECT_TRUE(documents->SaveDaneDokumentow({}, false, false)) << "nothing to save";
    EXPECT_EQ(host.Saved, 1);

    // From here on the database gives no table: nothing can be posted.
    const QString name = QStringLiteral("FendoZUV.DTA");
    apptest::TDatabaseFake::Manager = core::NewIntf<interfaces::IFormularzeZUV_DBManager, SaveDocsNoTablesManager>(
        name, data, name, data, name, data, false, false, false);
    dane->SetUserCaption(QStringLiteral("Zmieniony"));
    dane->SetIsModified(true);
    EXPECT_FALSE(documents->SaveDaneDokumentow({document}, false, false));
    EXPECT_EQ(host.Infos, QStringList{QStringLiteral("Wystąpił błąd zapisu.")});
    EXPECT_EQ(host.Saved, 1);
    EXPECT_EQ(host.ErrorsChanged, 2);
    EXPECT_TRUE(dane->GetIsModified()) << "the document keeps its changes";
    const auto engine = app::EngineDocOf(document.Get());
    bool saveError = false;
    for (int32_t i = 0; i < engine->ErrorCount(); ++i) {
        const auto error = engine->GetErrors(i);
        saveError = saveError
            || (error && error->Text().contains(QStringLiteral("Wystąpił błąd zapisu danych formularza Zmieniony")));
    }
    EXPECT_TRUE(saveError) << "the \"SaveError\" message";
}

TEST_F(SaveOpenDocuments, TheHookBeforeSavingMayTakeTheSaveOver)
{
    const auto document = NewPdr(QStringLiteral("Przejęty"));
    ASSERT_TRUE(document);
    app::TMojeDokumenty seen;
    // Setting Handled ends the save right after the hook with the result true. Nothing is posted,
    // the modified state stays and the host hears of no save, so a hook that takes over has to see
    // to all of this itself.
    documents->SetOnSaveBefore([&seen](app::TMojeDokumenty& Documents, bool& Handled, bool ToFile) {
        seen = Documents;
        EXPECT_FALSE(ToFile);
        Handled = true;
    });
    EXPECT_TRUE(documents->SaveDaneDokumentow({document}, false, false));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Get(), document.Get());
    EXPECT_FALSE(Stored(document->GetDaneDokumentu()->GetID())) << "the hook saved it its own way";
    EXPECT_TRUE(document->GetDaneDokumentu()->GetIsModified());
    EXPECT_EQ(host.Saved, 0);
}

TEST_F(SaveOpenDocuments, AStoredDocumentOpensWithItsRecordAndWithoutATableKeepsItsData)
{
    const auto document = NewPdr(QStringLiteral("Zapisany"));
    ASSERT_TRUE(document);
    document->GetDaneDokumentu()->SetNotes(QStringLiteral("a\r\nb"));
    document->GetDaneDokumentu()->SetDataEx(QStringLiteral("Dodatek"), QStringLiteral("1"));
    SaveAsTheyAre({document});
    const QString id = document->GetDaneDokumentu()->GetID();

    // Default options take everything from the record, the extra items included; this is the
    // reference for the two loads that follow.
    app::TLoadDataOptions stored;
    const auto opened = Reopen(id, stored);
    ASSERT_TRUE(opened);
    const auto dane = opened->GetDaneDokumentu();
    EXPECT_EQ(dane->GetID(), id);
    EXPECT_EQ(dane->GetUserCaption(), QStringLiteral("Zapisany"));
    EXPECT_EQ(dane->GetNotes(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(dane->GetDataEx(QStringLiteral("Dodatek")), QStringLiteral("1"));
    EXPECT_TRUE(documents->WczytaneID().isEmpty()) << "the guard list is empty again";

    // ("*") takes none of the stored extra items.
    stored.ExcludeExtData = QStringList{QStringLiteral("*")};
    const auto noExtras = Reopen(id, stored);
    ASSERT_TRUE(noExtras);
    EXPECT_TRUE(noExtras->GetDaneDokumentu()->GetDataEx(QStringLiteral("Dodatek")).isEmpty());

    // A database without the table: the document keeps its own data.
    const QString name = QStringLiteral("FendoZUV.DTA");
    apptest::TDatabaseFake::Manager = core::NewIntf<interfaces::IFormularzeZUV_DBManager, SaveDocsNoTablesManager>(
        name, data, name, data, name, data, false, false, false);
    // The exclusion is lifted again, so that the missing table is the one thing that sets this
    // load apart from the first.
    stored.ExcludeExtData.clear();
    const auto kept = Reopen(id, stored);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetDaneDokumentu()->GetID(), id);
    // The identifier is the one Reopen set, so it proves nothing about a load; the caption does,
    // since \"Zapisany\" could have come only from the record.
    EXPECT_TRUE(kept->GetDaneDokumentu()->GetUserCaption() != QStringLiteral("Zapisany"));
}

TEST_F(SaveOpenDocuments, ARecordTheStoreRefusesIsReportedWithItsMessageNotThrown)
{
    const auto refused = NewPdr(QStringLiteral("Odrzucony"));
    ASSERT_TRUE(refused);
    // A real save comes first, so the file has the store's own layout and just one value in it
    // needs to be replaced.
    SaveAsTheyAre({refused});
    const QString id = refused->GetDaneDokumentu()->GetID();
    // The stored data replaced by a value packed a thousand times over, as a damaged or
    // hostile file holds it.
    const QString path = QDir(apptest::TDatabaseFake::Manager->GetDataPath()).filePath(QStringLiteral("D_") + symbol + QStringLiteral(".dta"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // The search includes the line feed, so it matches the name at the start of a line and not the
    // end of a longer one. These are 6 bytes, and the value runs up to the carriage return: with
    // at = 100 and end = 150, the 44 bytes from 106 to 149 are replaced.
    const qsizetype at = text.indexOf("\nData=");
    ASSERT_GE(at, 0);
    const qsizetype end = text.indexOf('\r', at + 1);
    // The value is 1048576 equal characters, which pack into very little: small in the file, huge
    // once unpacked. It is packed in the regular way, so the refusal concerns its size and not a
    // broken encoding.
    text.replace(at + 6, end - at - 6, core::PackString(QString(1024 * 1024, u'a'), false));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // The database is opened again after the file was rewritten, so that the load meets the
    // changed text. The function handed over below reads the manager at the time of each call and
    // so follows a later replacement.
    UseDatabase(apptest::TDatabaseMode::Real);
    documents->SetDBManager([] { return apptest::TDatabaseFake::Manager; });

    const auto first = apptest::NewCatalogueDocument(symbol);
    const auto second = apptest::NewCatalogueDocument(symbol);
    ASSERT_TRUE(first && second);
    first->GetDaneDokumentu()->SetID(id);
    // The second document has no record at all. That is no error: the load passes over it in
    // silence, so exactly one message is expected, the one about the refused record.
    second->GetDaneDokumentu()->SetID(QStringLiteral("nieznany"));
    EXPECT_NO_THROW(documents->LoadDaneDokumentow({first, second}, {}));
    ASSERT_EQ(host.Infos.size(), 1);
    // The caption in the message has to come from the record, because the new document was given
    // nothing but the identifier. The user thus learns which document is meant even though its
    // data was not loaded.
    EXPECT_TRUE(host.Infos[0].startsWith(QStringLiteral("Dokument \"Odrzucony\" z pliku D_") + symbol
                                         + QStringLiteral(".dta nie został wczytany.")))
        << host.Infos[0].toStdString();
    EXPECT_TRUE(documents->WczytaneID().isEmpty());
}

TEST_F(SaveOpenDocuments, ClearingEmptiesTheDataAndKeepsTheDocumentOpen)
{
    const auto document = NewPdr(QStringLiteral("Do wyczyszczenia"));
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    int32_t index = 0;
    // Resulting fields are calculated, so the test looks for the first one that takes input. The
    // assertion after the loop covers a form without such a field, where index would equal the
    // count.
    while (index < dane->DataFieldCount() && dane->GetDataField(index)->IsResultingField())
        ++index;
    ASSERT_LT(index, dane->DataFieldCount());
    dane->GetDataField(index)->SetInputText(QStringLiteral("123"));
    ASSERT_EQ(dane->GetDataField(index)->GetInputText(), QStringLiteral("123"));
    documents->ClearData({document});
    EXPECT_TRUE(dane->GetDataField(index)->GetInputText().isEmpty());
    EXPECT_EQ(documents->Count(), 1);
    // Clearing changes the values the results are made from. An empty waiting list shows that the
    // recalculation is done by the time the call returns.
    EXPECT_TRUE(documents->MojeDokumentyForCalculate().empty()) << "calculated";
}

TEST_F(SaveOpenDocuments, ClosingTakesNewEntriesAndClearsTheMarks)
{
    const auto first = NewPdr(QStringLiteral("Pierwszy"));
    const auto second = NewPdr(QStringLiteral("Drugi"));
    ASSERT_TRUE(first && second);
    first->GetDaneDokumentu()->SetIsModified(false);
    second->GetDaneDokumentu()->SetIsModified(false);

    // The documents to delete are new entries over the marked documents' data.
    second->SetDeleted(true);
    const app::TMojeDokumenty marked = documents->GetMojeDokumentyToDelete();
    ASSERT_EQ(marked.size(), 1u);
    // The entry is another object, but it shares the data and the form definition with the open
    // document. A change made to the data through such an entry therefore shows in the open
    // document, while dropping the entry does not take the document away.
    EXPECT_NE(marked[0].Get(), second.Get());
    EXPECT_EQ(marked[0]->GetDaneDokumentu().Get(), second->GetDaneDokumentu().Get());
    EXPECT_EQ(marked[0]->GetDefFormul().Get(), second->GetDefFormul().Get());
    EXPECT_TRUE(marked[0]->GetDeleted());
    // The mark is taken back by hand, since collecting the documents does not clear it. The close
    // below must concern the first document alone.
    second->SetDeleted(false);

    // Without the query: marked, closed, the marks cleared again.
    EXPECT_TRUE(documents->DeleteMojeDokumenty({first}, false));
    ASSERT_EQ(documents->Count(), 1);
    EXPECT_EQ(documents->GetMojeDokumenty(0), second.Get());
    EXPECT_FALSE(first->GetDeleted());
    EXPECT_TRUE(host.CloseQueries.empty()) << "no query was asked";
}

TEST_F(SaveOpenDocuments, AClosingCopyWritesNoSpecification)
{
    // The switch and the list of written identifiers are shared by the whole process. The list is
    // emptied so that its state at the end speaks for this test alone, and the switch is cleared
    // afterwards so that later tests write no specification.
    const QString file = root.filePath(QStringLiteral("spec.xml"));
    app::SpecOutCommandLine() = {QStringLiteral("/SPECOUT=") + file};
    app::SpecOutWrittenIDs().clear();
    const auto document = NewPdr(QStringLiteral("Ze specyfikacją"));
    ASSERT_TRUE(document);
    document->SetDeleted(true);
    // The returned list is not kept, so its entries are destroyed at the end of this statement.
    // That is the moment under test: the entry shares its data with a document that is still open,
    // and its end must not pass for the end of that document.
    documents->GetMojeDokumentyToDelete(); // the copies go at once
    document->SetDeleted(false);
    EXPECT_FALSE(QFile::exists(file)) << "a dropped copy writes nothing";
    EXPECT_TRUE(app::SpecOutWrittenIDs().isEmpty());
    app::SpecOutCommandLine().clear();
}

TEST_F(SaveOpenDocuments, DeletingTheRecordsOfOpenDocumentsClosesThemWithoutAQuestion)
{
    const auto document = NewPdr(QStringLiteral("Do usunięcia"));
    const auto unsaved = NewPdr(QStringLiteral("Niezapisany"));
    ASSERT_TRUE(document && unsaved);
    const QString id = document->GetDaneDokumentu()->GetID();
    SaveAsTheyAre({document});
    ASSERT_TRUE(Stored(id));
    unsaved->GetDaneDokumentu()->SetIsModified(true);

    // One of them has no record: not all were removed, both stay open.
    documents->DeleteDaneDokumentow(app::TMojeDokumenty{document, unsaved});
    EXPECT_FALSE(Stored(id));
    EXPECT_EQ(documents->Count(), 2);
    // The modified state is cleared even for the document that had no record to delete, although
    // it stays open.
    EXPECT_FALSE(unsaved->GetDaneDokumentu()->GetIsModified());

    // The deletion above removed the record while the document stayed open, so it is saved again,
    // and under the same identifier, before the case in which everything can be removed.
    SaveAsTheyAre({document});
    ASSERT_TRUE(Stored(id));
    document->GetDaneDokumentu()->SetIsModified(true);
    // The document is modified on purpose. The deletion has to clear that state before it closes
    // the document; otherwise the close would offer to save what the user has just deleted.
    documents->DeleteDaneDokumentow(app::TMojeDokumenty{document});
    EXPECT_FALSE(Stored(id));
    ASSERT_EQ(documents->Count(), 1);
    EXPECT_EQ(documents->GetMojeDokumenty(0), unsaved.Get());
    ASSERT_FALSE(host.CloseQueries.empty());
    for (const auto& closing : host.CloseQueries.back())
        EXPECT_FALSE(closing->GetDaneDokumentu()->GetIsModified()) << "nothing was left to save";
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 0);
}

// --- The save query window -------------------------------------------------------------------

TEST(SaveQueryTitles, ByModeRowsAndSets)
{
    struct Row
    {
        app::TSaveQueryFormMode Mode;
        int Rows, Sets;
        const char* Title;
    };
    // Sets tells how many of the rows are sets of forms. None gives the wording for forms, as many
    // as Rows the wording for sets, and a number between them names both: 3 rows with 1 set give
    // \"zestawów i formularzy\". One row takes the singular.
    const Row rows[] = {
        {app::sqfm_saveModified, 1, 1, "Dane w zestawie formularzy uległy modyfikacji."},
        {app::sqfm_saveModified, 1, 0, "Dane w formularzu uległy modyfikacji."},
        {app::sqfm_save, 1, 0, "Zweryfikuj nazwę zapisywanego formularza."},
        {app::sqfm_saveAs, 1, 1, "Nadaj nową nazwę dla kopii zestawu formularzy."},
        {app::sqfm_rename, 1, 0, "Zmień nazwę formularza."},
        {app::sqfm_saveBeforeSend, 1, 0, "Zapisz dane przed wysłaniem."},
        {app::sqfm_save, 3, 3, "Zweryfikuj nazwy zapisywanych zestawów formularzy."},
        {app::sqfm_saveModified, 2, 0,
         "W następujących formularzach dane uległy modyfikacji - zaznaczone zostaną zapisane."},
        {app::sqfm_saveAs, 3, 1, "Nadaj nowe nazwy dla kopiowanych zestawów i formularzy."},
        {app::sqfm_rename, 2, 2, "Zmień nazwy zestawów formularzy."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(app::SaveQueryTitle(row.Mode, row.Rows, row.Sets), QString::fromUtf8(row.Title))
            << int(row.Mode) << " " << row.Rows << " " << row.Sets;
}

TEST_F(SaveDocuments, TheWindowsChecksDatesAndOneInstance)
{
    SaveDocsWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Daty"));
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    // The value counts days from 30 December 1899, with the time as a fraction: 45000.25 is 15
    // March 2023, 6:00. The fraction is there so that a change to the time alone would be noticed
    // too.
    dane->SetDateCreate(45000.25);
    const platform::TDateTime created = dane->GetDateCreate();

    app::TSaveQueryForm* query = app::GetSaveQueryForm(form, false);
    EXPECT_EQ(app::GetSaveQueryForm(form, true), query) << "one window per process";
    query->SetMode(app::sqfm_saveModified);
    query->SetMojeDokumentyDoZapisu({document});
    EXPECT_TRUE(query->bSave->isEnabled());
    query->ListBox->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(query->bSave->isEnabled()) << "nothing checked: nothing to save";
    QTest::mouseClick(query->bNoSave, Qt::LeftButton);
    // \"Nie zapisuj\" accepts the query with an empty list, which lets the caller go on and save
    // nothing. Cancel has to be told apart from it by the result, not by the list.
    EXPECT_EQ(query->result(), QDialog::Accepted);
    EXPECT_TRUE(query->MojeDokumentyDoZapisu().empty());

    // A date that does not exist is refused and shown again.
    query->SetMojeDokumentyDoZapisu({document});
    query->cCreationDate->setChecked(true);
    query->ce_CreationDate->clear();
    QTest::keyClicks(query->ce_CreationDate, QStringLiteral("31.02.2020"));
    // The click before has left Accepted as the result. Set to 0 first, it shows that the refused
    // date did not end the window.
    query->setResult(0);
    query->bSaveClick();
    EXPECT_EQ(query->result(), 0) << "the window stays open";
    ASSERT_FALSE(ui.Boxes.isEmpty());
    EXPECT_EQ(ui.Boxes.last().Text, QStringLiteral("Data 31.02.2020 jest niezrozumiała"));
    EXPECT_EQ(ui.Boxes.last().Caption, QStringLiteral("Zmiana daty"));
    // The event loop runs for a moment, so whatever the refusal left for later is done before the
    // field is read. The user has to find the typed text again to correct it.
    QTest::qWait(30);
    EXPECT_EQ(query->ce_CreationDate->text(), QStringLiteral("31.02.2020"));
    EXPECT_EQ(dane->GetDateCreate(), created) << "nothing written";

    // A slash is turned into the process's separator while typing.
    platform::TFormatSettings& fs = platform::SystemFormatSettings();
    // The format settings belong to the whole process, and fs is a reference to them, so a copy is
    // kept and put back below. The checks in between do not leave the test when they fail, so the
    // restoring line is still reached.
    const platform::TFormatSettings saved = fs;
    fs.DateSeparator = u'-';
    fs.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    query->ce_CreationDate->clear();
    QTest::keyClicks(query->ce_CreationDate, QStringLiteral("2020/05/04"));
    EXPECT_EQ(query->ce_CreationDate->text(), QStringLiteral("2020-05-04"));
    query->bSaveClick();
    EXPECT_EQ(query->result(), QDialog::Accepted);
    // The conversion to a whole number cuts the time off, and the days are counted from 30
    // December 1899: 4 May 2020 is day 43955, whatever fraction follows.
    EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(dane->GetDateCreate())), QDate(2020, 5, 4))
        << "the new day with the current time";
    EXPECT_TRUE(dane->GetIsModified());
    fs = saved;

    // An unchanged date keeps the time of creation.
    const platform::TDateTime now = dane->GetDateCreate();
    query->SetMojeDokumentyDoZapisu({document});
    query->bSaveClick();
    EXPECT_EQ(dane->GetDateCreate(), now);

    // The query is destroyed while the main window lives on. The accessor has to notice this and
    // make a new one instead of handing out the old pointer.
    delete query;
    EXPECT_NE(app::GetSaveQueryForm(form, false), nullptr) << "made again after destruction";
    // The guarded pointer turns null when the object is destroyed, so the last check can ask about
    // the window without touching freed memory.
    const QPointer<app::TSaveQueryForm> last = app::GetSaveQueryForm(form, false);
    delete form;
    EXPECT_TRUE(last.isNull()) << "deleted with the main window";
}

TEST_F(SaveDocuments, TheFileQuestionWithoutANameAndACancelledDialogStaysOpen)
{
    SaveDocsWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Plik"));
    ASSERT_TRUE(document);
    app::TSaveQueryToFileForm question;
    question.SetMojeDokumentyDoZapisu({document});
    // An empty optional stands for a file dialog the user cancelled. The question then keeps its
    // result of 0 and can be answered again, which the second round does on the same object with a
    // file name.
    ui.DialogAnswers << std::nullopt;
    question.bSaveClick();
    EXPECT_EQ(question.result(), 0);
    ui.DialogAnswers << QStringList{QStringLiteral("/tmp/dane.FENDZUV")};
    question.bSaveClick();
    EXPECT_EQ(question.result(), QDialog::Accepted);
    EXPECT_EQ(question.FileName(), QStringLiteral("/tmp/dane.FENDZUV"));
    // The document set before the cancelled round is still in the list, so going back to the
    // question loses no selection.
    ASSERT_EQ(question.MojeDokumentyDoZapisu().size(), 1u);
}

} // namespace
