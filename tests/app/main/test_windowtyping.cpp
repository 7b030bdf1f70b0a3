// Typing into the document window as a user does: a click on a field of PDR-1 in the
// window's viewer opens its editor, whose memo takes the real keyboard focus; the keys
// are sent to the viewer (the widget the user's keys reach) and arrive in the editor:
// the typed text and the caret on the page, an amount grouped while typed, Enter saving
// and recalculating, Tab and Shift+Tab moving on, Esc closing the field, and the arrows
// scrolling again once no field is edited.
#include "tests/app/formsfixture.h"
#include "tests/app/shownfields.h"

#include "app/dialogs/applicationparamsform.h"
#include "app/dialogs/savequeryform.h"
#include "app/main/fendozuvform.h"
#include "app/main/mojdokument.h"
#include "app/main/pagesviewer.h"
#include "editor/classes/dokument.h"
#include "editor/classes/numbereditors.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/classes/texteditor.h"
#include "tests/support/waituntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

using apptest::FormsWindowTest;

class WindowTyping : public FormsWindowTest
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
        engine = app::EngineDocOf(document.Get());
        ASSERT_TRUE(engine);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        viewer = qobject_cast<editor::TFMPagesViewer*>(form->GetPagesViewers(0)->Widget());
        ASSERT_TRUE(viewer);
        ASSERT_TRUE(viewer->isVisible());
    }
    void TearDown() override
    {
        engine = nullptr;
        document = nullptr;
        delete form.data();
        FormsWindowTest::TearDown();
    }
    editor::TFieldRectangle* RectOf(const QString& Symbol, editor::TFMRysownik** Page = nullptr) const
    {
        return apptest::ShownFieldRect(viewer, Symbol, Page);
    }
    // The open editor of the viewer, if it is a text editor.
    editor::TMainTextEditor* OpenEditor() const
    {
        editor::TFMRysownik* page = viewer->FocusedRysownik();
        return page ? dynamic_cast<editor::TMainTextEditor*>(page->FieldEditor()) : nullptr;
    }
    // A click on the field as the user clicks it: on the viewer's viewport.
    editor::TMainTextEditor* ClickInto(const QString& Symbol)
    {
        editor::TFMRysownik* page = nullptr;
        editor::TFieldRectangle* rect = RectOf(Symbol, &page);
        EXPECT_TRUE(rect) << Symbol.toStdString();
        if (!rect)
            return nullptr;
        viewer->ensureVisible(QRectF(page->mapToScene(rect->DrawerRect).boundingRect()));
        QApplication::processEvents();
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier,
                          viewer->mapFromScene(page->mapToScene(rect->DrawerRect.center())));
        QApplication::processEvents();
        editor::TMainTextEditor* editor = OpenEditor();
        EXPECT_TRUE(editor && editor->FieldRectangle() == rect) << Symbol.toStdString();
        return editor;
    }
    QString Symbol() const
    {
        editor::TMainTextEditor* editor = OpenEditor();
        return editor && editor->DataField() ? editor->DataField()->Symbol() : QString();
    }
    QString ValueOf(const QString& Symbol) const
    {
        const auto field = engine->DataFieldBySymbol(Symbol, false, 0);
        return field ? field->GetValueAsText() : QString();
    }
    // Whole zloty of an amount field (separators of any kind dropped).
    qint64 Zloty(const QString& Symbol) const
    {
        QString text = ValueOf(Symbol);
        text.remove(QChar(0x00A0)).remove(u' ');
        const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[.,\\x{00B7}]")));
        return (cut >= 0 ? text.left(cut) : text).toLongLong();
    }

    // Clicks a menu of the window's bar, then one of its items, as the user does.
    void ClickMenuItem(const QString& Menu, const QString& Item)
    {
        QMenuBar* bar = form->menuBar();
        QMenu* menu = form->findChild<QMenu*>(Menu);
        ASSERT_TRUE(menu) << Menu.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->isVisible(); }, 2000)) << Menu.toStdString();
        QAction* item = form->findChild<QAction*>(Item);
        ASSERT_TRUE(item && item->isEnabled()) << Item.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    }

    // The settings dialog the modal answer is given, shown as the user sees it; null
    // (and a failure) for another dialog.
    static app::TApplicationParamsForm* ShownParams(QDialog* Dialog)
    {
        auto* params = dynamic_cast<app::TApplicationParamsForm*>(Dialog);
        EXPECT_TRUE(params) << "the settings dialog";
        if (!params)
            return nullptr;
        params->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(params));
        return params;
    }
    // Clicks the settings dialog's tab of this title.
    static void ClickParamsTab(app::TApplicationParamsForm& Params, const QString& Title)
    {
        QTabBar* tabs = Params.Tabs->tabBar();
        int index = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == Title)
                index = i;
        ASSERT_GE(index, 0) << Title.toStdString();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    }
    // Clicks a check box of the dialog once it shows.
    static void ClickParamsBox(QCheckBox* Box)
    {
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Box->isVisible(); }, 2000)) << Box->text().toStdString();
        QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(8, Box->height() / 2));
    }

    QPointer<app::TFendoZUVForm> form;
    editor::TFMPagesViewer* viewer = nullptr;
    platform::IntfPtr<app::IMojDokument> document;
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> engine;
};

TEST_F(WindowTyping, ANameTypedIntoTheViewerReachesThePageAndEnterStoresIt)
{
    editor::TMainTextEditor* editor = ClickInto(QStringLiteral("6"));
    ASSERT_TRUE(editor);
    // The memo itself holds the focus, so the page draws the caret.
    EXPECT_EQ(QApplication::focusWidget(), editor->Edit());
    EXPECT_TRUE(editor->IsEditFocused());
    QTest::keyClicks(viewer, QStringLiteral("Kowalczyk"));
    QTest::qWait(20);
    EXPECT_EQ(editor->Edit()->Text(), u"Kowalczyk");
    EXPECT_EQ(editor->FieldRectangle()->Text().toUpper(), u"KOWALCZYK") << "the page shows what is typed";
    EXPECT_TRUE(editor->CaretShown());
    EXPECT_GT(editor->CaretRect().left(), 0) << "the caret stands after the typed text";
    // An input method's committed text (a Polish letter) reaches the memo as well.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("ł"));
    QApplication::sendEvent(viewer, &composed);
    EXPECT_EQ(editor->Edit()->Text(), u"Kowalczykł");
    QTest::keyClick(viewer, Qt::Key_Backspace);
    QTest::keyClick(viewer, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ValueOf(QStringLiteral("6")).toUpper(), u"KOWALCZYK");
    EXPECT_TRUE(document->GetDaneDokumentu()->GetIsModified());
}

TEST_F(WindowTyping, AnAmountIsGroupedAsTypedAndEnterRecalculatesTheTotals)
{
    editor::TMainTextEditor* editor = ClickInto(QStringLiteral("23"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(dynamic_cast<editor::TMainCurrencyEditor*>(editor));
    QTest::keyClicks(viewer, QStringLiteral("160000"));
    QTest::qWait(20);
    // Regrouped while typed: the digits stay, a group separator came in.
    QString shown = editor->Edit()->Text();
    EXPECT_NE(shown, u"160000");
    EXPECT_EQ(shown.remove(QRegularExpression(QStringLiteral("\\D"))), u"160000");
    QTest::keyClick(viewer, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Zloty(QStringLiteral("23")), 160000);
    // The row's income and the column's total follow the module's rules.
    EXPECT_EQ(Zloty(QStringLiteral("25")), Zloty(QStringLiteral("23")) - Zloty(QStringLiteral("24")));
    EXPECT_EQ(Zloty(QStringLiteral("53")), Zloty(QStringLiteral("23")) + Zloty(QStringLiteral("28")));
    EXPECT_EQ(Zloty(QStringLiteral("53")), 160000);
    // The page shows the new total.
    editor::TFieldRectangle* total = RectOf(QStringLiteral("53"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->Text(), u"160 000,00");

    // Typed over a stored amount (all of it selected first, as Ctrl+A arrives from the
    // keyboard): grouped as well.
    editor = ClickInto(QStringLiteral("23"));
    ASSERT_TRUE(editor);
    QTest::sendKeyEvent(QTest::Click, viewer, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    EXPECT_EQ(editor->Edit()->SelLength(), editor->Edit()->Text().size());
    // Keys a few milliseconds apart, as a hand types them: the first one, shortening the
    // text, is a deletion; the following ones regroup at once.
    QTest::keyClicks(viewer, QStringLiteral("180000"), Qt::NoModifier, 5);
    QTest::qWait(20);
    EXPECT_EQ(editor->Edit()->Text(), u"180 000");
}

TEST_F(WindowTyping, ADateTypedInTheEditorsFormatReachesTheEngine)
{
    editor::TMainTextEditor* editor = ClickInto(QStringLiteral("8"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(dynamic_cast<editor::TMainDateEditor*>(editor));
    QString typed = editor->DateFormat;
    typed.replace(QStringLiteral("yyyy"), QStringLiteral("1990"), Qt::CaseInsensitive);
    typed.replace(QStringLiteral("mm"), QStringLiteral("02"), Qt::CaseInsensitive);
    typed.replace(QStringLiteral("dd"), QStringLiteral("01"), Qt::CaseInsensitive);
    QTest::keyClicks(viewer, typed);
    QTest::keyClick(viewer, Qt::Key_Return);
    QApplication::processEvents();
    const auto born = engine->DataFieldBySymbol(QStringLiteral("8"), false, 0);
    ASSERT_TRUE(born);
    EXPECT_EQ(born->GetInputText(), u"1990~02~01") << editor->DateFormat.toStdString();
}

TEST_F(WindowTyping, TabAndShiftTabMoveOnAndTheNextMemoTakesTheKeys)
{
    ASSERT_TRUE(ClickInto(QStringLiteral("6")));
    QTest::keyClicks(viewer, QStringLiteral("Nowak"));
    QTest::keyClick(viewer, Qt::Key_Tab);
    // The move runs after the key's event.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Symbol().isEmpty() && Symbol() != u"6"; }, 2000));
    // Leaving the field stores it; the next stop's editor has the focus.
    EXPECT_EQ(ValueOf(QStringLiteral("6")).toUpper(), u"NOWAK");
    const QString next = Symbol();
    ASSERT_FALSE(next.isEmpty()) << "Tab opened the next field";
    EXPECT_NE(next, u"6");
    ASSERT_TRUE(OpenEditor());
    EXPECT_EQ(QApplication::focusWidget(), OpenEditor()->Edit());
    QTest::keyClick(viewer, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Symbol() == u"6"; }, 2000));
    EXPECT_EQ(Symbol(), u"6") << "Shift+Tab came back";
    ASSERT_TRUE(OpenEditor());
    EXPECT_EQ(OpenEditor()->Edit()->Text().toUpper(), u"NOWAK");
    EXPECT_EQ(QApplication::focusWidget(), OpenEditor()->Edit());
}

TEST_F(WindowTyping, EscClosesTheFieldAndTheArrowsScrollOnlyWithoutAnEditor)
{
    editor::TMainTextEditor* editor = ClickInto(QStringLiteral("6"));
    ASSERT_TRUE(editor);
    QScrollBar* bar = viewer->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int at = bar->value();
    // Down belongs to the memo while the field is edited.
    QTest::keyClick(viewer, Qt::Key_Down);
    QTest::keyClick(viewer, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), at);
    EXPECT_TRUE(OpenEditor());
    QTest::keyClick(viewer, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(viewer->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), viewer) << "the keys stay with the viewer";
    QTest::keyClick(viewer, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), at);
}

} // namespace

TEST_F(WindowTyping, ClosingTheWindowKeepsTheFieldBeingTypedInADocumentsTab)
{
    const QString id = document->GetDaneDokumentu()->GetID();
    ASSERT_TRUE(ClickInto(QStringLiteral("6")));
    QTest::keyClicks(viewer, QStringLiteral("Zielinski"));
    QTest::keyClick(viewer, Qt::Key_Tab);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Symbol() == u"7"; }, 2000)) << "Tab moved to the first name";
    QTest::keyClicks(viewer, QStringLiteral("Piotr"));
    ASSERT_EQ(OpenEditor()->Edit()->Text(), u"Piotr");

    int queries = 0;
    ui.ModalAnswers << [&queries](QDialog* Dialog) {
        auto* query = qobject_cast<app::TSaveQueryForm*>(Dialog);
        EXPECT_TRUE(query) << "the save query";
        if (!query)
            return int(QDialog::Rejected);
        ++queries;
        QTest::mouseClick(query->bSave, Qt::LeftButton);
        return query->result();
    };
    ClickMenuItem(QStringLiteral("mFormularz"), QStringLiteral("MenuItem23"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return form.isNull() || !form->isVisible(); }, 5000))
        << "\"Koniec\" closed the window";
    EXPECT_EQ(queries, 1);

    const auto file = apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
    ASSERT_TRUE(file);
    const auto record = file->DataDocByID(id);
    ASSERT_TRUE(record) << "\"Zapisz\" stored the document";
    const QString text = record->GetData().toUpper();
    EXPECT_TRUE(text.contains(QStringLiteral("6=V=ZIELINSKI"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7=V=PIOTR"))) << "the field being typed is kept: " << text.toStdString();
}

TEST_F(WindowTyping, TheSettingsAppliedInOpenFormsReachTheOpenDocument)
{
    ASSERT_TRUE(ClickInto(QStringLiteral("23")));
    QTest::keyClicks(viewer, QStringLiteral("1234"));
    QTest::keyClick(viewer, Qt::Key_Return);
    // The total, a calculated amount, shows the grosze.
    editor::TFieldRectangle* amount = RectOf(QStringLiteral("53"));
    ASSERT_TRUE(amount);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return amount->Text() == u"1 234,00"; }, 2000)) << amount->Text().toStdString();
    const auto dane = document->GetDaneDokumentu();
    ASSERT_FALSE(dane->GetZakKwotBezDec());
    const int undoSteps = form->UndoManager().Count();

    // "Właściwości programu": amounts without grosze, applied in the open forms.
    ui.ModalAnswers << [](QDialog* Dialog) {
        app::TApplicationParamsForm* params = ShownParams(Dialog);
        if (!params)
            return int(QDialog::Rejected);
        ClickParamsTab(*params, QStringLiteral("Wyświetlanie"));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return params->cApplyInOpenForms->isVisible(); }, 2000));
        EXPECT_TRUE(params->cApplyInOpenForms->isEnabled()) << "offered while documents are open";
        for (QCheckBox* box : {params->cZakKwotBezDec, params->cApplyInOpenForms})
            ClickParamsBox(box);
        EXPECT_TRUE(params->cZakKwotBezDec->isChecked());
        EXPECT_TRUE(params->cApplyInOpenForms->isChecked());
        QTest::mouseClick(params->Button1, Qt::LeftButton);
        return params->result();
    };
    ClickMenuItem(QStringLiteral("mFormularz"), QStringLiteral("mAppPArams"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dane->GetZakKwotBezDec(); }, 5000)) << "the document took the option";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return amount->Text() == u"1 234,-"; }, 2000))
        << "the page shows the amount anew: " << amount->Text().toStdString();
    EXPECT_GT(form->UndoManager().Count(), undoSteps) << "an undo step for the change";
    EXPECT_EQ(ui.CountOf(QStringLiteral("MessageBox")), 0) << "the document could be changed";
}

// "Właściwości programu" applied in the open forms while an amount is being typed: the
// open editor takes the new editing format ("Grupuj tysiące" off) and keeps what was
// typed, also through the calculation that amounts without grosze start; Enter stores it.
TEST_F(WindowTyping, TheSettingsAppliedInOpenFormsReachTheFieldBeingTyped)
{
    editor::TMainTextEditor* editor = ClickInto(QStringLiteral("23"));
    ASSERT_TRUE(editor);
    QTest::keyClicks(viewer, QStringLiteral("1234567"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return editor->Edit()->Text() == u"1 234 567"; }, 2000))
        << "grouped while typed: " << editor->Edit()->Text().toStdString();
    ASSERT_FALSE(editor->ThousandSeparator.isNull());

    ui.ModalAnswers << [](QDialog* Dialog) {
        app::TApplicationParamsForm* params = ShownParams(Dialog);
        if (!params)
            return int(QDialog::Rejected);
        ClickParamsTab(*params, QStringLiteral("Edytowanie"));
        EXPECT_TRUE(params->cUseThousandSeparatorInEditing->isChecked());
        ClickParamsBox(params->cUseThousandSeparatorInEditing);
        EXPECT_FALSE(params->cUseThousandSeparatorInEditing->isChecked());
        // Amounts without grosze too: the open documents are calculated anew.
        ClickParamsTab(*params, QStringLiteral("Wyświetlanie"));
        ClickParamsBox(params->cZakKwotBezDec);
        EXPECT_TRUE(params->cZakKwotBezDec->isChecked());
        ClickParamsBox(params->cApplyInOpenForms);
        EXPECT_TRUE(params->cApplyInOpenForms->isChecked());
        QTest::mouseClick(params->Button1, Qt::LeftButton);
        return params->result();
    };
    ClickMenuItem(QStringLiteral("mFormularz"), QStringLiteral("mAppPArams"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ui.ModalAnswers.isEmpty(); }, 5000));

    editor = OpenEditor();
    ASSERT_TRUE(editor) << "the field is still being typed in";
    EXPECT_EQ(Symbol(), u"23");
    EXPECT_TRUE(editor->ThousandSeparator.isNull()) << "the editor took the new format";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return editor->Edit()->Text() == u"1234567"; }, 2000))
        << "the typed amount is kept, shown in the new format: " << editor->Edit()->Text().toStdString();
    QTest::keyClick(viewer, Qt::Key_Return);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Zloty(QStringLiteral("23")) == 1234567; }, 2000))
        << ValueOf(QStringLiteral("23")).toStdString();
    EXPECT_EQ(ui.CountOf(QStringLiteral("MessageBox")), 0);
}
