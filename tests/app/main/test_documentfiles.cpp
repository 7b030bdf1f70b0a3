// The main window's document files over real PDR-1 documents and real one-file
// stores: the export (new, appended, replaced, over a file that is not a store, data
// areas), the opening of text files and stores, the import window and the export that
// hands it to modules.
#include "tests/app/formsfixture.h"
#include "tests/support/waituntil.h"
#include "tests/support/named.h"

#include "app/dialogs/decisionform.h"
#include "app/dialogs/savequeryform.h"
#include "app/dialogs/wybordanychform.h"
#include "app/main/errorpanel.h"
#include "app/main/mojdokument.h"
#include "interfaces/dbmanagerservice.h"
#include "store/onefile/onefile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <functional>

namespace {

using apptest::FormsWindowTest;

// The main window under test, with its save and its files chooser open to the tests. The save can
// be told to fail, and the chooser is replaced by a recorder that notes what the window looked
// like at the moment it would have been shown. The short messages are kept as well and still
// passed on to the real window.
class FilesWindow : public app::TFendoZUVForm
{
public:
    FilesWindow() : TFendoZUVForm(nullptr, true) { }
    // While set, SaveDaneDokumentow returns false without reaching the real save, so an export
    // gets as far as writing and then fails there.
    bool FailSave = false;
    int ChooserRuns = 0;
    // Minus one means the recorder has not run yet, since 0 is a valid number of open documents.
    int DocumentsAtChooser = -1;
    bool ChooserSawStore = false;
    // Starts as true, the value the tests do not want, so a chooser that never ran cannot pass for
    // one that found the menu disabled.
    bool MenuEnabledAtChooser = true;
    QStringList FastInfos;
    bool SaveDaneDokumentow(const app::TMojeDokumenty& Documents, bool UseDocDates, bool ToFile) override
    {
        if (FailSave)
            return false;
        return TFendoZUVForm::SaveDaneDokumentow(Documents, UseDocDates, ToFile);
    }
    // Hands the call to the real chooser. The recording fields then stay untouched, so ChooserRuns
    // does not count these runs and the tests watch the modal answers instead.
    bool RealChooser = false;
    QString RunFilesChooser() override
    {
        if (RealChooser)
            return TFendoZUVForm::RunFilesChooser();
        ++ChooserRuns;
        // Either part being enabled counts as enabled, so a false here proves that both the menu
        // bar and the error panel were out of use.
        MenuEnabledAtChooser = menuBar()->isEnabled() || ErrorPanel().ErrorStatusPanel->isEnabled();
        DocumentsAtChooser = MojeDokumentyCount();
        const auto get = platform::Service<interfaces::DBManagerService>();
        // Asks the service for its manager while the chooser would be running. The cast succeeds
        // only if the store's manager stands in for the program's own at that moment; a missing
        // service also gives false.
        ChooserSawStore =
            get && dynamic_cast<store::TFormularzeZUVOneFile_DBManagerForReadMultipleFiles*>(get(false).Get());
        // A fixed answer that the tests look for in the returned identifiers. Nothing is opened
        // for it, so the number of open documents does not change.
        return QStringLiteral("Z1");
    }
    void ShowFastInfo(const QString& Text, bool Ok, int ATimeLen) override
    {
        FastInfos << Text;
        TFendoZUVForm::ShowFastInfo(Text, Ok, ATimeLen);
    }
    using TFendoZUVForm::FormCloseQuery;
    QPushButton* FromFileButton() const { return bFromFile; }
};

class DocumentFiles : public FormsWindowTest
{
protected:
    FilesWindow* Window()
    {
        auto* form = new FilesWindow;
        form->FormInitialize(false, false, false);
        return form;
    }
    // Adds a document and captions it. The caption is set on the data behind the window's back, so
    // UpdateAll has to follow for the window to take it up. The result may be null, which callers
    // assert before using it.
    platform::IntfPtr<app::IMojDokument> NewPdr(FilesWindow* Form, const QString& Caption)
    {
        const auto document = Form->AddNewFormul({symbol, QString()}, QString(), {});
        if (document) {
            document->GetDaneDokumentu()->SetUserCaption(Caption);
            Form->UpdateAll(nullptr);
        }
        return document;
    }
    // The export's answers: the file, then the "Czy zapisać do pliku?" window
    // confirmed with every row.
    void AnswerExport(const QString& File)
    {
        // Both answers are queued ahead of the export, so this must be called before
        // SaveFormsToFile, once for each export. The cast in the handler catches a different
        // window turning up in its place.
        ui.DialogAnswers << QStringList{File};
        ui.ModalAnswers << [](QDialog* Dialog) {
            EXPECT_TRUE(qobject_cast<app::TSaveQueryToFileForm*>(Dialog));
            Dialog->accept();
            return int(QDialog::Accepted);
        };
    }
    // Answers the window that asks what to do with an existing store: the tests pass 1 to append
    // and 0 to replace. Queue it after AnswerExport, because the export's own window comes first.
    // The real OK button is clicked, so the result is the one the window itself sets.
    void AnswerDecision(int Choice)
    {
        ui.ModalAnswers << [Choice](QDialog* Dialog) {
            auto* decision = qobject_cast<app::TTarn2LIBDecisionForm*>(Dialog);
            EXPECT_TRUE(decision);
            if (!decision)
                return int(QDialog::Rejected);
            decision->SetItemIndex(Choice);
            decision->bOK->click();
            return decision->result();
        };
    }
    // The documents of a store, by identifier.
    bool StoreHas(const QString& File, const QString& ID)
    {
        const auto manager =
            core::NewIntf<store::TFormularzeZUVOneFile_DBManager>(File, false, apptest::TDatabaseFake::Manager.Get());
        if (!manager->IsDataFileValid())
            return false;
        const auto file = manager->GetDataFile(symbol, QString(), QString());
        return file && file->DataDocByID(ID);
    }
    // An empty result stands for an empty file and for one that cannot be opened, so a test
    // comparing contents has to check first that it read something.
    static QByteArray Bytes(const QString& File)
    {
        QFile file(File);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString StoreFile(const QString& Name = QStringLiteral("eksport.FENDZUV")) { return root.filePath(Name); }
};

TEST_F(DocumentFiles, AnExportedStoreOpensAgainAndTheManagerComesBack)
{
    FilesWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Kowalski"));
    ASSERT_TRUE(document);
    const QString id = document->GetDaneDokumentu()->GetID();
    // The manager service is remembered so that later checks can show that the export and the
    // opening both put it back after working over the store.
    const auto before = platform::Service<interfaces::DBManagerService>();
    AnswerExport(StoreFile());
    form->SaveFormsToFile();
    EXPECT_TRUE(StoreHas(StoreFile(), id));
    EXPECT_EQ(form->FastInfos.value(0), QStringLiteral("Zapisano do pliku: \"%1\"").arg(StoreFile()));
    EXPECT_EQ(platform::Service<interfaces::DBManagerService>(), before);
    EXPECT_FALSE(apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString())->DataDocByID(id))
        << "nothing written into the program's database";

    // "Z pliku" offers the store's documents through the chooser, over the store.
    QString ids;
    ui.DialogAnswers << QStringList{StoreFile()};
    EXPECT_TRUE(form->OpenFormsFromFile(ids));
    EXPECT_EQ(form->ChooserRuns, 1);
    EXPECT_TRUE(form->ChooserSawStore);
    EXPECT_EQ(ids, QStringLiteral("Z1"));
    // Still the one document made above: the recorder only returns an identifier and opens
    // nothing.
    EXPECT_EQ(form->DatasList().size(), 1u);
    EXPECT_EQ(platform::Service<interfaces::DBManagerService>(), before);
}

// The whole road: exported from the window into a store named in lower case, the
// document comes back through "Z pliku" and the documents chooser over the store with
// its caption, as a document new to the database (an identifier of its own, asking to
// be saved), and the program's database is left alone.
TEST_F(DocumentFiles, AStoreExportedFromTheWindowOpensAgainThroughZPliku)
{
    FilesWindow* form = Window();
    form->RealChooser = true;
    const auto document = NewPdr(form, QStringLiteral("Kowalski"));
    ASSERT_TRUE(document);
    const QString id = document->GetDaneDokumentu()->GetID();
    const QString file = StoreFile(QStringLiteral("eksport.fendzuv"));
    AnswerExport(file);
    form->SaveFormsToFile();
    ASSERT_TRUE(StoreHas(file, id));
    // Empties the window, so the single document counted later can only have come out of the
    // store.
    form->DeleteMojeDokumenty(form->MojeDokumenty(), false);
    ASSERT_EQ(form->MojeDokumentyCount(), 0);
    const auto before = platform::Service<interfaces::DBManagerService>();

    QStringList listed;
    // Each flag starts with the opposite of what is expected, so the checks fail if the chooser's
    // handler never runs.
    bool fromFileMode = false, deleteOffered = true, datesShown = true;
    ui.DialogAnswers << QStringList{file};
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(Dialog);
        EXPECT_TRUE(chooser);
        if (!chooser)
            return int(QDialog::Rejected);
        // The handler takes the place of the modal loop, so it has to show the window itself
        // before a mouse click can be sent to its button.
        chooser->show();
        fromFileMode = chooser->Mode() == app::wdm_fromFile && chooser->FromFile();
        deleteOffered = chooser->pmDelete->isEnabled();
        // isVisibleTo asks whether the panel would be seen with the chooser on show, so the answer
        // does not depend on the window having reached the screen.
        datesShown = chooser->p_Bottom->isVisibleTo(chooser);
        for (int row = 0; row < chooser->DatasListBox->count(); ++row)
            listed << chooser->DatasListBox->text(row);
        // The row is found by caption, so this step also relies on the caption having survived the
        // trip through the store.
        chooser->DatasListBox->SetChecked(chooser->DatasListBox->FindRow(QStringLiteral("Kowalski")), true);
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
        return chooser->result();
    };
    QString ids;
    EXPECT_TRUE(form->OpenFormsFromFile(ids));
    EXPECT_TRUE(fromFileMode);
    EXPECT_FALSE(deleteOffered) << "nothing is deleted from a store";
    EXPECT_FALSE(datesShown) << "a store's documents are listed whatever their dates";
    EXPECT_EQ(listed, QStringList{QStringLiteral("Kowalski")});
    ASSERT_EQ(form->MojeDokumentyCount(), 1);
    const auto opened = form->GetMojeDokumenty(0)->GetDaneDokumentu();
    EXPECT_EQ(opened->GetUserCaption(), QStringLiteral("Kowalski"));
    // The document opened is a copy with a new identifier, and that new one is what the call
    // reports in ids.
    EXPECT_NE(opened->GetID(), id);
    EXPECT_TRUE(opened->GetSaveQueryRequired());
    EXPECT_EQ(ids, opened->GetID());
    EXPECT_EQ(platform::Service<interfaces::DBManagerService>(), before);
    EXPECT_FALSE(apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString())->DataDocByID(id))
        << "nothing written into the program's database";

    // Cancelled, the chooser opens nothing and reports nothing loaded.
    ui.DialogAnswers << QStringList{file};
    ui.ModalAnswers << [](QDialog* Dialog) {
        Dialog->show();
        Dialog->reject();
        return Dialog->result();
    };
    // Cancelling still counts as success for the return value. ids holds the identifier from the
    // first run at this point, so finding it empty afterwards shows that the call resets it.
    EXPECT_TRUE(form->OpenFormsFromFile(ids));
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_EQ(form->MojeDokumentyCount(), 1);
}

// Runs a menu item with the keyboard alone: Alt with the menu's letter, then Down to each
// item of Path, Right into a sub-menu and Enter on the last.
void DfChooseByKeys(QWidget* Window, Qt::Key Letter, std::initializer_list<const char*> Path)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window, Letter, Qt::AltModifier);
    ASSERT_TRUE(testsupport::WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 2000));
    const auto* last = Path.end() - 1;
    for (const char* const* name = Path.begin(); name != Path.end(); ++name) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << *name;
        // The active item is compared before each key press, so an item already selected takes no
        // Down at all. The limit of 40 ends the search when the name is not in the menu, where
        // Down would otherwise go round for ever.
        for (int step = 0; step < 40 && !(menu->activeAction() && menu->activeAction()->objectName() == *name); ++step)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_TRUE(menu->activeAction() && menu->activeAction()->objectName() == *name) << *name;
        if (name != last) {
            QTest::keyClick(menu, Qt::Key_Right);
            // The sub-menu may open a moment later. Without this wait the next round could pick up
            // the parent menu again and search it for the wrong name.
            ASSERT_TRUE(testsupport::WaitUntil([menu] { return QApplication::activePopupWidget() != menu; }, 2000));
        } else {
            QTest::keyClick(menu, Qt::Key_Return);
        }
    }
}

TEST_F(DocumentFiles, ZPlikuOfDocumentsOpenAlreadyBringsTheirTabForward)
{
    FilesWindow* form = Window();
    form->RealChooser = true;
    ASSERT_TRUE(NewPdr(form, QStringLiteral("Kowalski")));
    ASSERT_TRUE(NewPdr(form, QStringLiteral("Nowak")));
    const QString file = StoreFile();
    AnswerExport(file);
    form->SaveFormsToFile();
    ASSERT_TRUE(QFile::exists(file));
    form->show();
    form->activateWindow();
    // The menu is driven by keys sent to the focus widget, so the window has to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Moves to the first tab, so a later index above 0 can only come from the opening and not from
    // the documents having just been added.
    QTest::mouseClick(form->TabBar(), Qt::LeftButton, Qt::NoModifier, form->TabBar()->tabRect(0).center());
    ASSERT_EQ(form->TabBar()->currentIndex(), 0) << "\"Razem\" in front";

    ui.DialogAnswers << QStringList{file};
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(Dialog);
        EXPECT_TRUE(chooser);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->show();
        chooser->DatasListBox->SetChecked(chooser->DatasListBox->FindRow(QStringLiteral("Kowalski")), true);
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
        return chooser->result();
    };
    DfChooseByKeys(form, Qt::Key_P, {"mImport", "mOpenFromFile"});
    // The chooser's handler leaves the queue when it is used, so an empty queue is the sign that
    // the chooser was reached.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return ui.ModalAnswers.isEmpty(); }, 5000)) << "the chooser ran";
    EXPECT_EQ(form->MojeDokumentyCount(), 2) << "nothing opened a second time";
    ASSERT_TRUE(testsupport::WaitUntil([form] { return form->TabBar()->currentIndex() > 0; }, 2000));
    ASSERT_EQ(form->ActiveViewerDocuments().size(), 1u);
    EXPECT_EQ(form->ActiveViewerDocuments().front().DaneDokumentu->GetUserCaption(), QStringLiteral("Kowalski"))
        << "its tab is in front";
    EXPECT_TRUE(form->FastInfos.contains(QStringLiteral("Wybrane formularze są już otwarte.")));
    form->hide();
}

TEST_F(DocumentFiles, TheFilesChooserOverASmallWindowOpensWhollyOnTheScreen)
{
    FilesWindow* form = Window();
    form->RealChooser = true;
    ASSERT_TRUE(NewPdr(form, QStringLiteral("Kowalski")));
    const QString file = StoreFile();
    AnswerExport(file);
    form->SaveFormsToFile();
    form->DeleteMojeDokumenty(form->MojeDokumenty(), false);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A small window in the screen's corner is the hard case for placing a dialog. One 640 wide,
    // centred over a window 320 wide at x = 0, would start at (320 - 640) / 2 = -160, off the
    // screen.
    form->resize(320, 240);
    form->move(screen.topLeft());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QRect shown;
    ui.DialogAnswers << QStringList{file};
    ui.ModalAnswers << [&shown](QDialog* Dialog) {
        Dialog->show();
        // Taken with the window frame included, and before the dialog is rejected and hidden.
        shown = Dialog->frameGeometry();
        Dialog->reject();
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(testsupport::Named<QPushButton>(form, "bFromFile"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return ui.ModalAnswers.isEmpty(); }, 5000));
    EXPECT_GT(shown.width(), 320) << "the chooser is larger than the window";
    // Wholly on the screen as far as its least size allows (the test screen is small).
    EXPECT_TRUE(screen.contains(shown.topLeft())) << shown.x() << "," << shown.y();
    // A dialog that fits must end inside the screen; one too large must start at the screen's
    // edge. On a screen from 0 to 799, a dialog 900 wide passes only with its left side at 0. The
    // next line asks the same of the height.
    EXPECT_TRUE(shown.right() <= screen.right() || shown.left() == screen.left()) << shown.width();
    EXPECT_TRUE(shown.bottom() <= screen.bottom() || shown.top() == screen.top()) << shown.height();
    form->hide();
}

// A damaged store met through "Otwórz z pliku" is named with what is wrong with it and
// what the program did, never shown as an empty list.
TEST_F(DocumentFiles, ADamagedStoreIsNamedWithWhatIsWrongInsteadOfAnEmptyList)
{
    FilesWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Kowalski"));
    ASSERT_TRUE(document);
    AnswerExport(StoreFile());
    form->SaveFormsToFile();
    const QByteArray whole = Bytes(StoreFile());
    ASSERT_TRUE(whole.contains("[DocList]"));
    form->DeleteMojeDokumenty(form->MojeDokumenty(), false);
    form->resize(900, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ASSERT_TRUE(testsupport::WaitUntil([form] { return form->FromFileButton()->isVisible(); }, 2000));

    // The record's packed data cut short: the list survives, the document does not.
    const qsizetype packed = whole.indexOf("\nData=");
    ASSERT_GT(packed, 0);
    // packed points at the line break before "Data=". With packed at 100 the first 140 bytes are
    // kept: 6 for the break and the key, then 34 of the value, and everything after is lost.
    const QByteArray cut = whole.left(packed + 40);
    // A UTF-8 byte order mark is dropped before converting, otherwise it would turn into a second
    // mark behind the UTF-16 one added below.
    const QString utf16Text = QString::fromUtf8(whole.startsWith("\xEF\xBB\xBF") ? whole.mid(3) : whole);
    QByteArray utf16("\xFF\xFE");
    // The size is doubled because QString counts 16-bit units while append takes bytes. The units
    // are in the machine's own byte order, which agrees with the FF FE mark on a little-endian
    // machine.
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    // Four damaged files and one whole store as the control, which proves that the same click does
    // reach the chooser. The first entry gives its length outright because the bytes contain
    // zeros, at which a plain C string would end.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* says; // a part of the message; empty: the store reads
    } cases[] = {
        {"smieci.FENDZUV", QByteArray("\x01\x7F binarne\0\0 dane \x02", 20), "nie zawiera listy dokumentów"},
        {"pusty.FENDZUV", QByteArray(), "jest pusty"},
        {"urwany.FENDZUV", cut, "Kowalski"},
        {"utf16.FENDZUV", utf16, "UTF-16"},
        {"dobry.FENDZUV", whole, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = root.filePath(QString::fromLatin1(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        // Boxes and chooser runs pile up over the cases, so the boxes are cleared and the run
        // count is noted to judge each file by itself.
        ui.Boxes.clear();
        const int runs = form->ChooserRuns;
        ui.DialogAnswers << QStringList{file};
        QTest::mouseClick(form->FromFileButton(), Qt::LeftButton);
        // Waits for whichever outcome comes first, a message or the chooser, so that a wrong
        // outcome is reported by the checks below and not as a timeout.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !ui.Boxes.isEmpty() || form->ChooserRuns > runs; }, 3000));
        if (QByteArray(c.says).isEmpty()) {
            EXPECT_TRUE(ui.Boxes.isEmpty()) << ui.Boxes.value(0).Text.toStdString();
            EXPECT_EQ(form->ChooserRuns, runs + 1) << "the store's documents are offered";
            continue;
        }
        ASSERT_EQ(ui.Boxes.size(), 1);
        const QString text = ui.Boxes[0].Text;
        EXPECT_TRUE(text.contains(file)) << "names the file: " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << "says what is wrong: " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("pominięto")) || text.contains(QStringLiteral("Pozostałe")))
            << "says what the program did: " << text.toStdString();
    }
}

TEST_F(DocumentFiles, AppendingKeepsTheStoresOtherDocuments)
{
    FilesWindow* form = Window();
    const auto first = NewPdr(form, QStringLiteral("Pierwszy"));
    ASSERT_TRUE(first);
    const QString firstID = first->GetDaneDokumentu()->GetID();
    AnswerExport(StoreFile());
    form->SaveFormsToFile();
    ASSERT_TRUE(StoreHas(StoreFile(), firstID));
    // The first document is closed before the second export, so it can be in the file afterwards
    // only if appending kept it there.
    form->CloseDocumentByID(firstID);
    QTest::qWait(5);
    Settle();
    const auto second = NewPdr(form, QStringLiteral("Drugi"));
    ASSERT_TRUE(second);
    const QString secondID = second->GetDaneDokumentu()->GetID();
    AnswerExport(StoreFile());
    AnswerDecision(1);
    form->SaveFormsToFile();
    EXPECT_TRUE(StoreHas(StoreFile(), firstID));
    EXPECT_TRUE(StoreHas(StoreFile(), secondID));
}

TEST_F(DocumentFiles, ReplacingWithAFailingWriteKeepsTheOldFile)
{
    FilesWindow* form = Window();
    const auto first = NewPdr(form, QStringLiteral("Pierwszy"));
    ASSERT_TRUE(first);
    AnswerExport(StoreFile());
    form->SaveFormsToFile();
    const QByteArray old = Bytes(StoreFile());
    ASSERT_FALSE(old.isEmpty());
    // The failure is switched on only after a good store has been written and its bytes kept, so
    // there is something to lose when the replacing goes wrong.
    form->FailSave = true;
    AnswerExport(StoreFile());
    AnswerDecision(0);
    // Declines the offer to choose another file name, which ends the export here.
    ui.BoxAnswers << platform::IDCANCEL;
    form->SaveFormsToFile();
    EXPECT_EQ(ui.Boxes.last().Text,
              QStringLiteral("Pliku \"%1\" nie można zapisać!\n\nCzy wybierzesz inną nazwę pliku?").arg(StoreFile()));
    EXPECT_EQ(Bytes(StoreFile()), old) << "the old store stays whole";
    // A successful replace drops the other documents.
    form->FailSave = false;
    const QString firstID = first->GetDaneDokumentu()->GetID();
    form->CloseDocumentByID(firstID);
    QTest::qWait(5);
    Settle();
    const auto second = NewPdr(form, QStringLiteral("Drugi"));
    AnswerExport(StoreFile());
    AnswerDecision(0);
    form->SaveFormsToFile();
    EXPECT_TRUE(StoreHas(StoreFile(), second->GetDaneDokumentu()->GetID()));
    // The check just above found the second document in the same file, so this false means that
    // the first is really gone and not that the store is unreadable.
    EXPECT_FALSE(StoreHas(StoreFile(), firstID));
}

TEST_F(DocumentFiles, AFileThatIsNotAStoreIsReplacedOnlyWhenConfirmed)
{
    FilesWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Kowalski"));
    ASSERT_TRUE(document);
    const QString other = StoreFile(QStringLiteral("notatki.FENDZUV"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("zwykły tekst\n");
    }
    AnswerExport(other);
    // A file that is not a store brings a plain yes or no question, so no answer is queued for the
    // decision window. No must leave the text byte for byte as it was.
    ui.BoxAnswers << platform::IDNO;
    form->SaveFormsToFile();
    EXPECT_EQ(ui.Boxes.last().Text, QStringLiteral("Plik \"%1\" już istnieje!\n\nCzy zastąpić go?").arg(other));
    EXPECT_EQ(Bytes(other), QByteArray("zwykły tekst\n"));
    AnswerExport(other);
    ui.BoxAnswers << platform::IDYES;
    form->SaveFormsToFile();
    EXPECT_TRUE(StoreHas(other, document->GetDaneDokumentu()->GetID()));
}

TEST_F(DocumentFiles, TheStoreGetsTheDataAreaOnlyWithItsSwitchAndTheWindowKeepsIt)
{
    // "Zapisz z kontekstem" is the export window's own (hidden) check box.
    struct
    {
        bool Checked;
        QString Stored;
    } const cases[] = {{false, QString()}, {true, QStringLiteral("2024")}};
    FilesWindow* form = Window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Checked);
        const auto document = NewPdr(form, QStringLiteral("Kowalski"));
        ASSERT_TRUE(document);
        const auto dane = document->GetDaneDokumentu();
        dane->SetDataArea(QStringLiteral("2024"));
        // Each case writes to a name of its own, so the second export meets no existing file and
        // no decision window.
        const QString file = StoreFile(c.Checked ? QStringLiteral("z.FENDZUV") : QStringLiteral("bez.FENDZUV"));
        bool hidden = false;
        ui.DialogAnswers << QStringList{file};
        ui.ModalAnswers << [&](QDialog* Dialog) {
            auto* window = qobject_cast<app::TSaveQueryToFileForm*>(Dialog);
            EXPECT_TRUE(window);
            if (!window)
                return int(QDialog::Rejected);
            EXPECT_EQ(window->c_SaveDateArea->text(), QStringLiteral("Zapisz z kontekstem"));
            EXPECT_FALSE(window->c_SaveDateArea->isChecked());
            // isHidden tells whether the box itself was hidden. Testing for visibility would prove
            // nothing here, since the dialog is never shown and none of its controls are visible.
            hidden = window->c_SaveDateArea->isHidden();
            window->c_SaveDateArea->setChecked(c.Checked);
            window->bSave->click();
            return window->result();
        };
        form->SaveFormsToFile();
        EXPECT_TRUE(hidden);
        // The area left out of the store in the first case must not be lost from the open document
        // as well.
        EXPECT_EQ(dane->GetDataArea(), QStringLiteral("2024")) << "the window's document keeps its area";
        const auto manager =
            core::NewIntf<store::TFormularzeZUVOneFile_DBManager>(file, false, apptest::TDatabaseFake::Manager.Get());
        ASSERT_TRUE(manager->IsDataFileValid());
        const auto storeFile = manager->GetDataFile(symbol, QString(), QString());
        const auto stored = storeFile ? storeFile->DataDocByID(dane->GetID()) : nullptr;
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->GetDataAreaID(), c.Stored);
    }
}

TEST_F(DocumentFiles, ATextAndAStoreOpenedTogetherPasteTheTextFirst)
{
    FilesWindow* form = Window();
    const QString text = root.filePath(QStringLiteral("dane klienta.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The Symbol line ties the text to a form; the text used further down has none and is
        // refused.
        file.write(QStringLiteral("Symbol=%1\r\np1=Kowalski\r\n").arg(symbol).toUtf8());
    }
    const QString store = StoreFile(QStringLiteral("maly.fendzuv"));
    {
        // A store listing one document.
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An entry without a record behind it is enough, because the recorder chooser never reads
        // the document.
        file.write("[DocList]\r\nD1=PIT11\r\n");
    }
    QString ids;
    // The store is passed first on purpose, so the text being pasted before the chooser runs shows
    // that the order follows the kind of file and not the list.
    form->OpenFormsFromFiles({store, text}, ids);
    EXPECT_EQ(form->ChooserRuns, 1) << "a lower-case extension is a store all the same";
    EXPECT_EQ(form->DocumentsAtChooser, 1) << "the text was pasted first";
    EXPECT_TRUE(ids.endsWith(QStringLiteral("Z1")));
    // The identifiers come back in the order of work: the pasted document's at the front and the
    // chooser's at the end.
    EXPECT_TRUE(ids.startsWith(form->GetMojeDokumenty(0)->GetDaneDokumentu()->GetID()));

    // A text that is no form data: "Import danych:", Cancel ends the run.
    const QString bad = root.filePath(QStringLiteral("zle.txt"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x=1\r\n");
    }
    ui.BoxAnswers << platform::IDCANCEL;
    // The bad text comes up before the store, so after Cancel the chooser count stays at the 1
    // left by the first run.
    form->OpenFormsFromFiles({bad, store}, ids);
    EXPECT_EQ(ui.Boxes.last().Caption, QStringLiteral("Import danych:"));
    EXPECT_EQ(form->ChooserRuns, 1) << "the run ended";
}

TEST_F(DocumentFiles, OneImportWindowAndTheExportAnswersOnlyForAMainWindow)
{
    FilesWindow* form = Window();
    platform::IntfPtr<interfaces::IImportManager_Intf> intf;
    app::ImportNLZUVProc(intf, QString());
    EXPECT_FALSE(intf) << "no active window";

    auto* plain = new app::TDocumentsForm(nullptr, QStringLiteral("Inne"));
    plain->show();
    QApplication::setActiveWindow(plain);
    // Activation can take effect later, and the import looks at the active window, so the test
    // waits until that window is the one reported.
    ASSERT_TRUE(testsupport::WaitUntil([plain] { return app::ActiveDocumentsForm() == plain; }, 2000));
    app::ImportNLZUVProc(intf, QString());
    EXPECT_FALSE(intf) << "another class of window: none, no error";

    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(testsupport::WaitUntil([form] { return app::ActiveDocumentsForm() == form; }, 2000));
    app::ImportNLZUVProc(intf, QString());
    ASSERT_TRUE(intf);
    EXPECT_EQ(intf->OpenImport(0, 0, u"", nullptr), 1);
    QWidget* window = form->ImportWindow();
    ASSERT_TRUE(window);
    // Opening again reports success as before but must bring back the same window, which is
    // compared by pointer.
    EXPECT_EQ(intf->OpenImport(0, 0, u"", nullptr), 1);
    EXPECT_EQ(form->ImportWindow(), window) << "one window";
    EXPECT_FALSE(form->FormCloseQuery()) << "closing refused while it is open";
    window->close();
    // Lets the closing finish before the window is asked for. The old pointer must not be used
    // from here on.
    Settle();
    EXPECT_FALSE(form->ImportWindow());
    EXPECT_TRUE(form->ImportWindowExists() == false);
}

} // namespace

namespace {

TEST_F(DocumentFiles, AnImportMenuEntryRunsOnceFromTheActionTimer)
{
    FilesWindow* form = Window();
    // The click only starts the timer; the entry is handled when the timer fires. The timer must
    // then stop by itself, or the entry would be run again and again.
    form->MenuImportOnClick(1);
    EXPECT_TRUE(form->TimerUpdateTabsCaption.isActive());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !form->TimerUpdateTabsCaption.isActive(); }, 2000))
        << "no module here: nothing runs and nothing repeats";
}

} // namespace

namespace {

TEST_F(DocumentFiles, TheFileFlowsRunWithTheWindowsMenuOutOfUse)
{
    FilesWindow* form = Window();
    const auto document = NewPdr(form, QStringLiteral("Kowalski"));
    ASSERT_TRUE(document);
    auto* exportItem = form->findChild<QAction*>(QStringLiteral("mSaveToFile"));
    auto* fromFileItem = form->findChild<QAction*>(QStringLiteral("mOpenFromFile"));
    auto* fromFileButton = form->findChild<QPushButton*>(QStringLiteral("bFromFile"));
    ASSERT_TRUE(exportItem && fromFileItem && fromFileButton);

    bool menuInUse = true;
    ui.DialogAnswers << QStringList{StoreFile()};
    ui.ModalAnswers << [&](QDialog* Dialog) {
        // True if anything is out of place: the menu bar or the error panel still enabled, or the
        // status bar disabled. The status bar has to stay in use while the other two are switched
        // off.
        menuInUse = form->menuBar()->isEnabled() || form->ErrorPanel().ErrorStatusPanel->isEnabled()
            || !form->statusBar()->isEnabled();
        Dialog->accept();
        return int(QDialog::Accepted);
    };
    exportItem->trigger();
    EXPECT_FALSE(menuInUse) << "out of use while the export's window is shown";
    EXPECT_TRUE(form->menuBar()->isEnabled());
    EXPECT_TRUE(form->ErrorPanel().ErrorStatusPanel->isEnabled());
    ASSERT_TRUE(StoreHas(StoreFile(), document->GetDaneDokumentu()->GetID()));

    // "Z pliku" and the start button: the same while the store's chooser runs.
    for (const std::function<void()>& run : {std::function<void()>([&] { fromFileItem->trigger(); }),
                                             std::function<void()>([&] { fromFileButton->click(); })}) {
        const int runs = form->ChooserRuns;
        // Set back to true on each pass, since the run before left it false and would hide a
        // chooser that found the menu enabled or did not run.
        form->MenuEnabledAtChooser = true;
        ui.DialogAnswers << QStringList{StoreFile()};
        run();
        EXPECT_EQ(form->ChooserRuns, runs + 1);
        EXPECT_FALSE(form->MenuEnabledAtChooser);
        EXPECT_TRUE(form->menuBar()->isEnabled());
        EXPECT_TRUE(form->ErrorPanel().ErrorStatusPanel->isEnabled());
    }
}

} // namespace
