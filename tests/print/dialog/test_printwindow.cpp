// The print window (caption, placement from the creation settings, refresh on
// activation), the profile editor's checks and the correction-position window.
#include "core/text/textutils.h"
#include "model/older/corrections.h"
#include "print/dialog/printwindow.h"
#include "print/engine/correctioneditor.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/print/views/panel_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The creation settings are shared by the whole process, so the fixture puts them back to their
// defaults after each test. Otherwise the placement set in one test would reach windows made in
// the next.
class PrintWindowTest : public printtest::PrintEngineTest
{
protected:
    void TearDown() override
    {
        print::PrintFormSettings() = print::TPrintFormSettings{};
        printtest::PrintEngineTest::TearDown();
    }
};

} // namespace

// The title is added to the designed caption and not to the current one, so a second call replaces
// the first: the result ends in ": VAT-7", not ": PIT-37: VAT-7".
TEST_F(PrintWindowTest, ThePrintTitleFollowsTheDesignedCaption)
{
    auto* form = new print::TPrintForm;
    const QString org = QStringLiteral("Drukowanie, tworzenie PDF, wysyłanie e-mail");
    EXPECT_EQ(form->windowTitle(), org);
    form->SetPrintTitle(QStringLiteral("PIT-37"));
    EXPECT_EQ(form->windowTitle(), org + QStringLiteral(": PIT-37"));
    form->SetPrintTitle(QStringLiteral("VAT-7"));
    EXPECT_EQ(form->windowTitle(), org + QStringLiteral(": VAT-7"));
    EXPECT_EQ(form->PrintTitle(), u"VAT-7");
    // An empty title still goes through the same joining, so the colon and space stay at the end
    // of the caption.
    form->SetPrintTitle(QString());
    EXPECT_EQ(form->windowTitle(), org + QStringLiteral(": "));
    EXPECT_TRUE(form->IsCancel());
    // The window has no parent and is not closed here, so the test deletes it itself.
    delete form;
}

TEST_F(PrintWindowTest, TheStoredPlacementAppliesByState)
{
    // A reference to the shared settings. The second half changes just WindowState and keeps the
    // position and size given here, which lets it show that a maximised window ignores them.
    print::TPrintFormSettings& s = print::PrintFormSettings();
    s.Left = 10;
    s.Top = 20;
    s.Width = 800;
    s.Height = 600;
    s.WindowState = 0;
    auto* normal = new print::TPrintForm;
    normal->ApplyPlacement();
    EXPECT_EQ(normal->pos(), QPoint(10, 20));
    EXPECT_EQ(normal->size(), QSize(800, 600));
    delete normal;

    // State 0 above took the stored position and size; state 2 maximises.
    s.WindowState = 2;
    auto* maximised = new print::TPrintForm;
    maximised->ApplyPlacement();
    EXPECT_TRUE(maximised->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(maximised->size(), QSize(695, 620)); // the stored size is not taken
    delete maximised;
}

TEST_F(PrintWindowTest, ClosingFreesTheWindowAndTellsOfIt)
{
    // QPointer turns null when the window is destroyed, so the test can ask about it afterwards
    // without touching freed memory.
    QPointer<print::TPrintForm> form = new print::TPrintForm;
    bool told = false;
    QObject::connect(form, &print::TPrintForm::Destroyed, [&](print::TPrintForm* f) { told = f != nullptr; });
    form->show();
    form->close();
    // Closing only posts the deletion, and no event loop runs in the test, so the posted deletion
    // is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(told);
    EXPECT_TRUE(form.isNull());
}

TEST_F(PrintWindowTest, TheProfileEditorAsksForTheNameBeforeThePrinter)
{
    print::TProfileEditorRequest request;
    request.PrinterNames = {QStringLiteral("=> Do pliku PDF"), QStringLiteral("P")};
    request.PrinterIndex = -1;
    // Empty name, no printer: only the name message; then a name: the printer message;
    // then a printer: accepted.
    ui.ModalAnswers << [](QDialog* d) {
        // The function plays the user in place of the dialog's own loop, and what it returns
        // becomes the dialog's result. The cast holds because RunProfileEditor opens this type of
        // form.
        auto* form = static_cast<print::TVKD2VCLProfileEditorForm*>(d);
        form->b_OK->click();
        EXPECT_FALSE(form->result() == QDialog::Accepted);
        // A single space is enough to pass the name check. It is also kept as typed, since the
        // request ends up with it untrimmed.
        form->e_ProfileName->setText(QStringLiteral(" "));
        form->b_OK->click();
        form->c_Printers->setCurrentIndex(1);
        form->b_OK->click();
        return form->result();
    };
    ASSERT_TRUE(print::RunProfileEditor(request, nullptr));
    // Three clicks on OK give two messages. The first click reports just the name although the
    // printer is missing too, and the third one passes.
    ASSERT_EQ(ui.Boxes.size(), 2);
    EXPECT_EQ(ui.Boxes[0].Text, u"Profil musi mieć nazwę!");
    EXPECT_EQ(ui.Boxes[0].Caption, u"UWAGA!");
    EXPECT_EQ(ui.Boxes[1].Text, u"Profil musi mieć wybraną drukarkę!");
    EXPECT_EQ(request.Name, u" ");
    EXPECT_EQ(request.PrinterIndex, 1);

    // Cancelling checks nothing and changes nothing.
    ui.Boxes.clear();
    ui.ModalAnswers << [](QDialog* d) {
        static_cast<print::TVKD2VCLProfileEditorForm*>(d)->e_ProfileName->clear();
        static_cast<print::TVKD2VCLProfileEditorForm*>(d)->b_Cancel->click();
        return d->result();
    };
    // The name box was cleared before cancelling, so the space still found in the request shows
    // that the fields are not copied back on this path.
    EXPECT_FALSE(print::RunProfileEditor(request, nullptr));
    EXPECT_TRUE(ui.Boxes.isEmpty());
    EXPECT_EQ(request.Name, u" ");
}

TEST_F(PrintWindowTest, EditingASetOpensTheCorrectionWindowWhoseSaveStoresTheSet)
{
    // Stands in for the program's storage: blocks by id, read and written by the handler below.
    QHash<QString, QByteArray> blocks;
    auto set = printtest::TestFormSet();
    QPointer<print::TPrintForm> form = new print::TPrintForm;
    print::TVKD2VCLCustomPrinterFrame* frame = form->PrinterFrame;
    frame->SetOnDataTransfer([&](QObject*, const QString& id, QByteArray& data, interfaces::TDataTransferType type,
                                 print::TDataTransferAction action) {
        // Other kinds of data are left untouched, so the frame gets nothing stored for them and
        // the map holds correction blocks alone.
        if (type != interfaces::dtt_FormulFieldsCorrect)
            return;
        if (action == print::dta_Load)
            data = blocks.value(id);
        else if (action == print::dta_Save)
            blocks.insert(id, data);
    });
    const QString id = QStringLiteral("FieldsCorrects_TEST-1_3");
    // Stored blocks are UTF-8 text written as hex. This one is a user set titled "Moja" without
    // any field, and it must be in the map before SetFormuls, which loads the list.
    blocks.insert(id, core::StrToUTF8Hex(QStringLiteral("<FSC ID=\"U1\" T=\"Moja\"></FSC>\r\n")));
    frame->SetFormuls(set.get());
    const int item = frame->cb_CorrectFieldList->findText(QStringLiteral("Moja"));
    ASSERT_GE(item, 0);
    frame->CorrectFieldListChange(item);
    // Editing has to be possible for the chosen user set, as triggering a disabled item would open
    // no window.
    ASSERT_TRUE(frame->m_FieldCorrectEdit->isEnabled());

    QString caption;
    ui.ModalAnswers << [&](QDialog* dialog) {
        caption = dialog->windowTitle();
        EXPECT_NE(qobject_cast<print::TFieldsCorrectPositionForm*>(dialog), nullptr);
        // The function runs instead of the dialog's loop, so the window has to be shown here
        // before the mouse is used on it.
        dialog->show();
        auto* editor = dialog->findChild<print::TVKD2VCLCustomFieldsCorrectFrame*>();
        EXPECT_NE(editor, nullptr);
        // The ASSERT macros return nothing and cannot be used in a function that returns int,
        // hence the check by hand.
        if (!editor)
            return int(QDialog::Rejected);
        editor->cb_FieldCaption->setCurrentIndex(editor->cb_FieldCaption->findText(QStringLiteral("NAZWISKO")));
        // The box counts tenths of a millimetre and the stored rectangle hundredths, so 150 is
        // saved as 1500.
        editor->e_LeftPosition->setValue(150);
        QTest::mouseClick(editor->b_ok, Qt::LeftButton); // "Zapamiętaj"
        return dialog->result();
    };
    frame->m_FieldCorrectEdit->trigger();
    EXPECT_EQ(caption, u"Korekcja pozycji pól formularza");
    const QString stored = core::UTF8HexToWideStr(blocks.value(id));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("<FSC ID=\"U1\" T=\"Moja\">\r\n<FC S=\"NAZWISKO\"><XY>1500,")))
        << stored.toStdString();
    // The save must reach the shared list in memory as well as the stored block.
    EXPECT_EQ(model::UserFieldsCorrectList().FieldsCorrectByID(QStringLiteral("U1"))->Count(), 1);
    // The window and its frame go before the set they point to. The shared list is freed last, so
    // that set U1 does not show up in later tests.
    delete form.data();
    set.reset();
    model::FreeUserFieldsCorrectList();
}
