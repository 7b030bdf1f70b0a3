// The pages show what the documents hold: a PDR-1 document in the window, typed into as
// a user types, then undone and redone with Ctrl+Z / Ctrl+Y, pasted into through
// "Wklej dane" and cleared through "Usuń dane i ustawienia" of the menu. Right after
// each command every affected field's rectangle shows the document's value, and the
// error window drops an error that an undo took away.
#include "tests/app/formsfixture.h"
#include "tests/app/shownfields.h"

#include "calc/document/tecla3document.h"
#include "core/base/interfacedobject.h"

#include "app/dialogs/importclipboardform.h"
#include "app/main/documentwatch.h"
#include "app/main/errorpanel.h"
#include "app/main/fendozuvform.h"
#include "app/main/mojdokument.h"
#include "app/main/pagesviewer.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/classes/shapes.h"
#include "editor/classes/texteditor.h"
#include "editor/windows/errorbox.h"
#include "model/newer/fieldformat.h"
#include "tests/support/waituntil.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using apptest::FormsWindowTest;

class DocumentWatch : public FormsWindowTest
{
protected:
    void SetUp() override
    {
        FormsWindowTest::SetUp();
        form = new app::TFendoZUVForm(nullptr, true);
        form->resize(900, 700);
        form->FormInitialize(false, false, false);
        const app::TMojeDokumenty opened = form->AddNewFormuls(QStringList{symbol}, QString(), false);
        ASSERT_EQ(opened.size(), 1u);
        document = opened.front();
        dane = document->GetDaneDokumentu();
        ASSERT_TRUE(dane);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        viewer = qobject_cast<editor::TFMPagesViewer*>(form->GetPagesViewers(0)->Widget());
        ASSERT_TRUE(viewer && viewer->isVisible());
        // The history starts at the opened document, as after an opening from the
        // forms chooser (which stores its step once the new document has its identifier).
        form->ClearUndoManager();
        form->StoreToUndo(true);
    }
    void TearDown() override
    {
        dane = nullptr;
        document = nullptr;
        delete form;
        FormsWindowTest::TearDown();
    }

    editor::TFieldRectangle* RectOf(const QString& Symbol, editor::TFMRysownik** Page = nullptr) const
    {
        return apptest::ShownFieldRect(viewer, Symbol, Page);
    }
    // Scrolls the field into view and waits until its page has been painted, so that
    // the page shows texts rather than putting them off.
    editor::TFieldRectangle* InView(const QString& Symbol)
    {
        editor::TFMRysownik* page = nullptr;
        editor::TFieldRectangle* rect = RectOf(Symbol, &page);
        EXPECT_TRUE(rect) << Symbol.toStdString();
        if (!rect)
            return nullptr;
        viewer->ensureVisible(QRectF(page->mapToScene(rect->DrawerRect).boundingRect()));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return page->BuildPass() >= 2; })) << Symbol.toStdString();
        return rect;
    }
    // What the page shows of the field: the rectangle's text and each of its text shapes'.
    static QStringList Shown(editor::TFieldRectangle* Rect)
    {
        QStringList texts{Rect->Text()};
        for (const editor::TMainShapePtr& shape : Rect->GraphicElements())
            if (auto* text = dynamic_cast<editor::ITextShape*>(shape.Get()))
                texts << text->GetTextShapeText();
        return texts;
    }
    // What the document holds for the field, as the page must show it.
    QString Held(const QString& Symbol) const
    {
        const auto field = dane->DataFieldBySymbol(Symbol, false);
        return field ? model::ShownFieldText(dane.Get(), field.Get()) : QString();
    }
    // The page shows what the document holds for every one of the fields.
    ::testing::AssertionResult ShowsHeld(const QStringList& Symbols)
    {
        for (const QString& field : Symbols) {
            editor::TFieldRectangle* rect = RectOf(field);
            if (!rect)
                return ::testing::AssertionFailure() << "no rectangle for " << field.toStdString();
            for (const QString& text : Shown(rect))
                if (text != Held(field))
                    return ::testing::AssertionFailure()
                        << "field " << field.toStdString() << " shows \"" << text.toStdString()
                        << "\", the document holds \"" << Held(field).toStdString() << "\"";
        }
        return ::testing::AssertionSuccess();
    }
    QString ValueOf(const QString& Symbol) const
    {
        const auto field = dane->DataFieldBySymbol(Symbol, false);
        return field ? field->GetValueAsText() : QString();
    }
    // A click into the field, the text typed and Enter; the editor is closed after it.
    void Type(const QString& Symbol, const QString& Text)
    {
        editor::TFMRysownik* page = nullptr;
        editor::TFieldRectangle* rect = RectOf(Symbol, &page);
        ASSERT_TRUE(rect) << Symbol.toStdString();
        InView(Symbol);
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier,
                          viewer->mapFromScene(page->mapToScene(rect->DrawerRect.center())));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return viewer->IsEditing(); })) << Symbol.toStdString();
        QTest::keyClicks(viewer, Text, Qt::NoModifier, 5);
        QTest::keyClick(viewer, Qt::Key_Return);
        if (viewer->IsEditing())
            QTest::keyClick(viewer, Qt::Key_Escape);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !viewer->IsEditing(); }));
    }
    // Opens a menu of the menu bar with the mouse and clicks the item, going through the
    // sub-menus on the way.
    void ClickMenu(const QStringList& Path)
    {
        QMenuBar* bar = form->menuBar();
        QMenu* menu = nullptr;
        for (QAction* top : bar->actions())
            if (top->menu() && top->menu()->objectName() == Path.front())
                menu = top->menu();
        ASSERT_TRUE(menu) << Path.front().toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->isVisible(); })) << Path.front().toStdString();
        for (qsizetype i = 1; i < Path.size(); ++i) {
            QAction* item = nullptr;
            for (QAction* action : menu->actions())
                if (action->objectName() == Path[i] || (action->menu() && action->menu()->objectName() == Path[i]))
                    item = action;
            ASSERT_TRUE(item && item->isEnabled()) << Path[i].toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
            if (item->menu()) {
                menu = item->menu();
                ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->isVisible(); })) << Path[i].toStdString();
            }
        }
    }
    QString ErrorButtonText() const { return form->ErrorPanel().bOpenErrorBox->text(); }
    bool PanelHas(const QString& Text)
    {
        editor::TFMErrorBox* box = form->ErrorPanel().ErrorBox;
        for (int i = 0; i < box->ErrorCount(); ++i)
            if (box->GetErrRec(i).Text.contains(Text))
                return true;
        return false;
    }

    // PDR-1's name fields, the first income row and its column's total (calculated).
    static inline const QString kNazwisko = QStringLiteral("6");
    static inline const QString kImie = QStringLiteral("7");
    static inline const QString kPrzychod = QStringLiteral("23");
    static inline const QString kRazem = QStringLiteral("53");

    app::TFendoZUVForm* form = nullptr;
    editor::TFMPagesViewer* viewer = nullptr;
    platform::IntfPtr<app::IMojDokument> document;
    platform::IntfPtr<model::IVKD5DaneDokumentu> dane;
};

TEST_F(DocumentWatch, UndoAndRedoShowTheRestoredValuesAtOnce)
{
    Type(kNazwisko, QStringLiteral("Kowalski"));
    Type(kPrzychod, QStringLiteral("160000"));
    ASSERT_EQ(ValueOf(kNazwisko).toUpper(), u"KOWALSKI");
    const QStringList fields{kNazwisko, kPrzychod, kRazem};
    InView(kRazem);
    ASSERT_TRUE(ShowsHeld(fields));
    ASSERT_TRUE(RectOf(kRazem)->Text().startsWith(u"160 000")) << RectOf(kRazem)->Text().toStdString();


    // Two steps back: the form as it was opened.
    QTest::keyClick(viewer, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ValueOf(kPrzychod).isEmpty(); })) << "undone";
    EXPECT_TRUE(ShowsHeld(fields));
    EXPECT_EQ(ValueOf(kNazwisko).toUpper(), u"KOWALSKI");
    QTest::keyClick(viewer, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ValueOf(kNazwisko).isEmpty(); })) << "undone twice";
    EXPECT_TRUE(ShowsHeld(fields));
    EXPECT_TRUE(RectOf(kNazwisko)->Text().isEmpty());

    // One step forward: the name again, the income still empty.
    // The menu's state follows the history at its next refresh.
    QAction* redo = form->findChild<QAction*>(QStringLiteral("mRedo"));
    ASSERT_TRUE(redo);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return redo->isEnabled(); }));
    QTest::keyClick(viewer, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !ValueOf(kNazwisko).isEmpty(); })) << "redone";
    EXPECT_TRUE(ShowsHeld(fields));
    EXPECT_EQ(RectOf(kNazwisko)->Text().toUpper(), u"KOWALSKI");
    EXPECT_TRUE(ValueOf(kPrzychod).isEmpty());
}

TEST_F(DocumentWatch, APasteOfFormDataShowsThePastedValuesAtOnce)
{
    InView(kNazwisko);
    const QString text = QStringLiteral("[ID=OBCY,SYM=") + symbol + QStringLiteral(",CAPT=obcy]\r\n#DataVersion=1\r\n")
        + kNazwisko + QStringLiteral("=V=Nowak\r\n") + kImie + QStringLiteral("=V=Anna\r\n");
    QGuiApplication::clipboard()->setText(text);
    // The dialog is accepted as the user accepts it: the window's only document is
    // the target, and every line is taken.
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* dialog = qobject_cast<app::TImportClipboardForm*>(Dialog);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->cbDoFormularza->currentIndex(), 1) << "the viewer's only document";
        // Every line of the text, then OK.
        QTest::mouseClick(dialog->BitBtn3, Qt::LeftButton);
        EXPECT_EQ(dialog->lb_dane->selectedItems().size(), 2);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(dialog->isHidden()) << "accepted";
        return dialog->result();
    };
    ClickMenu({QStringLiteral("mEdit"), QStringLiteral("mClipBrdPaste")});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ValueOf(kNazwisko).toUpper() == u"NOWAK"; }));
    EXPECT_EQ(ValueOf(kImie).toUpper(), u"ANNA");
    EXPECT_TRUE(ShowsHeld({kNazwisko, kImie}));
    EXPECT_EQ(RectOf(kNazwisko)->Text().toUpper(), u"NOWAK");
}

TEST_F(DocumentWatch, ClearingTheDocumentFromTheMenuShowsTheEmptyFieldsAtOnce)
{
    Type(kNazwisko, QStringLiteral("Kowalski"));
    Type(kPrzychod, QStringLiteral("160000"));
    const QStringList fields{kNazwisko, kPrzychod, kRazem};
    InView(kRazem);
    ASSERT_TRUE(ShowsHeld(fields));
    ASSERT_FALSE(RectOf(kNazwisko)->Text().isEmpty());

    ClickMenu({QStringLiteral("mFormularz"), QStringLiteral("mClearForm"), QStringLiteral("mClearDataAndParams")});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ValueOf(kNazwisko).isEmpty(); })) << "cleared";
    EXPECT_TRUE(ValueOf(kPrzychod).isEmpty());
    EXPECT_TRUE(ShowsHeld(fields));
    EXPECT_TRUE(RectOf(kNazwisko)->Text().isEmpty());
}

// A wrong PESEL is an error of the form; undoing it takes the error out of the error
// window with no further edit.
TEST_F(DocumentWatch, AnUndoThatRemovesAnErrorRemovesItFromTheErrorWindow)
{
    Type(QStringLiteral("1"), QStringLiteral("85031512345"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return PanelHas(QStringLiteral("Niepoprawny numer PESEL")); }))
        << ErrorButtonText().toStdString();
    EXPECT_TRUE(ErrorButtonText().startsWith(u"Błędy: 1")) << ErrorButtonText().toStdString();

    QTest::keyClick(viewer, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ValueOf(QStringLiteral("1")).isEmpty(); })) << "undone";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !PanelHas(QStringLiteral("Niepoprawny numer PESEL")); }));
    EXPECT_TRUE(ErrorButtonText().startsWith(u"Błędy: 0")) << ErrorButtonText().toStdString();
    EXPECT_TRUE(ShowsHeld({QStringLiteral("1")}));
}

// The watch follows the list it is given: a document taken out of it is no longer
// heard of (nor kept alive by it), one given again is heard of once.
TEST(DocumentsWatch, ItHearsExactlyTheDocumentsOfItsLastList)
{
    using TDoc = platform::IntfPtr<interfaces::IFormularzeZUV_Doc>;
    const TDoc first(core::New<calc::document::TTecla3Fields>());
    const TDoc second(core::New<calc::document::TTecla3Fields>());
    std::vector<interfaces::IFormularzeZUV_Doc*> heard;
    app::TDocumentsWatch watch(
        [&](interfaces::IFormularzeZUV_Doc& Document, const interfaces::TDocumentChange&) { heard.push_back(&Document); });
    // Clearing a set modified flag is what the store tells as a save.
    const auto save = [](const TDoc& Document) {
        Document->SetModifiedFlag(true);
        Document->SetModifiedFlag(false);
    };
    watch.Watch({first, second, first});
    EXPECT_EQ(watch.Count(), 2);
    save(first);
    save(second);
    EXPECT_EQ(heard, (std::vector<interfaces::IFormularzeZUV_Doc*>{first.Get(), second.Get()}));

    heard.clear();
    watch.Watch({second, nullptr});
    EXPECT_EQ(watch.Count(), 1);
    save(first);
    save(second);
    EXPECT_EQ(heard, std::vector<interfaces::IFormularzeZUV_Doc*>{second.Get()});

    heard.clear();
    watch.Clear();
    save(second);
    EXPECT_TRUE(heard.empty());
}

} // namespace
