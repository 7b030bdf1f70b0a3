// The PDF settings dialog offscreen, driven with QTest: the size list and its rules, the
// pattern printer, the folder choice, and the round trip with the PDF printer.
#include "print/engine/pdfprintersetupform.h"
#include "tests/print/engine/print_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

using print::TPDFPrinterSetupForm;
using print::TPrinterOrientation;
using print::TTARN2LIBPDFPrinter;

// Types the number into the spin edit as a user would.
void SetupTypeInto(QSpinBox* edit, int value)
{
    // The focus and the selection come first, so that the keys replace the old number instead of
    // adding to it. The digits arrive one at a time: for 297 the text passes through 2 and 29.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(value));
}

// The form's pattern printer writes PDF, so that its sheet is known without a queue.
void SetupPdfPattern(TPDFPrinterSetupForm& form)
{
    form.Printer().Printer().setOutputFormat(QPrinter::PdfFormat);
    form.Printer().Printer().setPageSize(QPageSize(QPageSize::A4));
    // Left, top, right and bottom all differ, so a check that mixes up two sides cannot pass by
    // accident.
    form.Printer().Printer().setPageMargins(QMarginsF(4, 6, 8, 10), QPageLayout::Millimeter);
}

// Adds nothing to the shared fixture; the derived name only gives these tests a suite of their
// own.
class PdfSetupFormTest : public printtest::PrintEngineTest
{ };

TEST_F(PdfSetupFormTest, ItOpensOnA4WithFiveMillimetreMargins)
{
    TPDFPrinterSetupForm form;
    EXPECT_EQ(form.windowTitle(), u"Ustawienia dla tworzenia pliku PDF");
    EXPECT_EQ(form.c_PaperSize->count(), 5);
    EXPECT_EQ(form.c_PaperSize->itemText(3), u"Pobrany z drukarki");
    EXPECT_EQ(form.c_PaperSize->itemText(4), u"Dowolny rozmiar");
    // An entry is the name, the width and the height in millimetres, separated by commas. The A3
    // of this list is 418 high, and the size tests below rely on that number.
    EXPECT_EQ(form.SizeList().value(2), u"A3,297,418");
    EXPECT_EQ(form.c_PaperSize->currentText(), u"A4");
    EXPECT_EQ(form.e_SheetWidth->value(), 210);
    EXPECT_EQ(form.e_SheetHeight->value(), 297);
    for (QSpinBox* margin : {form.e_MargTop, form.e_MargBottom, form.e_MargLeft, form.e_MargRight})
        EXPECT_EQ(margin->value(), 5);
    // The printer list and its button belong to entry 3, the size taken from a printer. With a
    // fixed size such as A4 both are disabled and no printer is selected, hence the index -1.
    EXPECT_FALSE(form.c_PrinterList->isEnabled());
    EXPECT_FALSE(form.b_printerSetup->isEnabled());
    EXPECT_EQ(form.c_PrinterList->currentIndex(), -1);
    // Sorted names, each with its index in the printer list.
    EXPECT_EQ(form.c_PrinterList->itemText(0), u"Biuro");
    // Ącki stands behind Biuro, so the names are ordered by character code; the Polish alphabet
    // would put Ą before B.
    EXPECT_EQ(form.c_PrinterList->itemText(2), u"Ącki");
    EXPECT_EQ(form.c_PrinterList->itemData(1).toInt(), 1);
    EXPECT_TRUE(form.rb_tempDir->isChecked());
    EXPECT_TRUE(form.c_OpenFolder->isChecked());
    EXPECT_FALSE(form.UsePrinter());
    // A QSpinBox holds 0 to 99 unless told otherwise. The wide range lets odd sizes such as -1
    // stay as typed.
    EXPECT_TRUE(form.e_SheetWidth->minimum() < -1000000 && form.e_SheetWidth->maximum() > 1000000);
}

// The edits drive the combo box here: each typed pair is looked up in the size list, and the entry
// found must not write its own numbers back into the edits.
TEST_F(PdfSetupFormTest, TypedSizesSelectTheirEntryWithoutARefresh)
{
    TPDFPrinterSetupForm form;
    form.show();
    struct Row
    {
        int w, h;
        const char16_t* entry;
    };
    // The match is exact: 297 x 418 is A3, while 297 x 420 differs by 2 mm and falls to the free
    // size. The pairs -1 and 0 match no entry and must survive unchanged.
    const Row rows[] = {{297, 418, u"A3"}, {297, 420, u"Dowolny rozmiar"}, {150, 210, u"A5"},
                        {210, 297, u"A4"}, {-1, -1, u"Dowolny rozmiar"},   {0, 0, u"Dowolny rozmiar"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.w);
        // The width goes in first, so between the two calls the form holds a mixed pair, for
        // example 297 x 297 in the first row. A write-back at that moment would spoil the values
        // checked below.
        SetupTypeInto(form.e_SheetWidth, row.w);
        SetupTypeInto(form.e_SheetHeight, row.h);
        EXPECT_EQ(form.c_PaperSize->currentText(), QString::fromUtf16(row.entry));
        EXPECT_EQ(form.e_SheetWidth->value(), row.w);
        EXPECT_EQ(form.e_SheetHeight->value(), row.h);
        EXPECT_TRUE(form.e_SheetWidth->isEnabled());
    }
    // Choosing an entry refreshes.
    form.c_PaperSize->setCurrentIndex(0);
    EXPECT_EQ(form.e_SheetWidth->value(), 150);
    EXPECT_EQ(form.e_SheetHeight->value(), 210);
    // The free size brings no numbers of its own, so the 150 of the entry chosen before stays and
    // can be edited.
    form.c_PaperSize->setCurrentIndex(4);
    EXPECT_EQ(form.e_SheetWidth->value(), 150);
    EXPECT_TRUE(form.e_SheetWidth->isEnabled());
}

// A landscape pattern printer is shown as an upright sheet, so the form swaps the two sides and
// the margins with them. The test also follows the controls as they are enabled for entry 3 and
// disabled again on leaving it.
TEST_F(PdfSetupFormTest, ThePatternPrintersSheetInPortraitForm)
{
    TPDFPrinterSetupForm form;
    SetupPdfPattern(form);
    form.Printer().SetOrientation(TPrinterOrientation::poLandscape);
    // Set again after the turn, so that 4, 6, 8 and 10 are the left, top, right and bottom of the
    // landscape sheet, whatever the change of orientation did to them.
    form.Printer().Printer().setPageMargins(QMarginsF(4, 6, 8, 10), QPageLayout::Millimeter);
    // The printer is prepared before this line, because choosing the entry is what brings its
    // sheet into the edits.
    form.c_PaperSize->setCurrentIndex(3);
    EXPECT_TRUE(form.UsePrinter());
    // The landscape printer's sheet is 297 wide and 210 high; the edits show it upright
    // (595 x 842 points, in whole millimetres).
    const print::TPrinterMargins wide = form.Printer().PrinterMargins();
    ASSERT_GT(wide.sheetWidth, wide.sheetHeight);
    EXPECT_EQ(form.e_SheetWidth->value(), wide.sheetHeight / 100);
    // Sheet sizes are in hundredths of a millimetre. 595 points are 595 / 72 * 25.4 = 209.9 mm,
    // and the integer division by 100 drops the fraction: 209, not 210.
    EXPECT_EQ(form.e_SheetWidth->value(), 209);
    EXPECT_EQ(form.e_SheetHeight->value(), wide.sheetWidth / 100);
    // Each margin changes places with its neighbour across the diagonal: top with left, bottom
    // with right. The upright left edit thus shows the 6 mm top of the landscape sheet, up to
    // rounding.
    EXPECT_EQ(form.e_MargLeft->value(), wide.TopMarg / 100);
    EXPECT_EQ(form.e_MargTop->value(), wide.LeftMarg / 100);
    EXPECT_EQ(form.e_MargRight->value(), wide.BottomMarg / 100);
    EXPECT_EQ(form.e_MargBottom->value(), wide.RightMarg / 100);
    // Guards the four checks above: with equal margins they would hold even without the swap.
    EXPECT_NE(form.e_MargLeft->value(), form.e_MargTop->value());
    for (QWidget* edit : {static_cast<QWidget*>(form.e_SheetWidth), static_cast<QWidget*>(form.e_SheetHeight),
                          static_cast<QWidget*>(form.e_MargTop), static_cast<QWidget*>(form.e_MargBottom),
                          static_cast<QWidget*>(form.e_MargLeft), static_cast<QWidget*>(form.e_MargRight)})
        EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(form.c_PrinterList->isEnabled());
    EXPECT_TRUE(form.b_printerSetup->isEnabled());
    EXPECT_EQ(form.c_PrinterList->currentText(), u"Kadry");
    for (QLabel* label : form.findChildren<QLabel*>()) {
        // Only the labels tied to these two controls are looked at; each has to be greyed or
        // enabled together with its buddy.
        if (label->buddy() == form.e_SheetWidth || label->buddy() == form.c_PrinterList) {
            EXPECT_EQ(label->isEnabled(), label->buddy()->isEnabled()) << label->text().toStdString();
        }
    }

    // Another printer in the list becomes the dialog's pattern printer only.
    form.c_PrinterList->setCurrentIndex(form.c_PrinterList->findText(QStringLiteral("Ącki")));
    EXPECT_EQ(form.Printer().ID(), u"Ącki");
    EXPECT_EQ(print::GlobalPrinterDevice().Name, u"Kadry");

    // Back to a fixed size: the chosen printer is no longer the source, and the list loses its
    // selection.
    form.c_PaperSize->setCurrentIndex(1);
    EXPECT_FALSE(form.UsePrinter());
    EXPECT_EQ(form.c_PrinterList->currentIndex(), -1);
    EXPECT_FALSE(form.c_PrinterList->isEnabled());
}

TEST_F(PdfSetupFormTest, ThePrinterSetupButtonRunsTheModalDialog)
{
    TPDFPrinterSetupForm form;
    SetupPdfPattern(form);
    form.c_PaperSize->setCurrentIndex(3);
    // The answer must be queued before the click, because the dialog runs and ends inside it.
    ui.ModalAnswers.append([](QDialog*) { return int(QDialog::Rejected); });
    QTest::mouseClick(form.b_printerSetup, Qt::LeftButton);
    // value() gives an empty default when nothing was recorded, so a missing call fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(ui.CallsNamed(QStringLiteral("ExecModal")).value(0).Args.value(0), u"PrinterSetupDialog");
}

TEST_F(PdfSetupFormTest, AMissingFolderIsCreatedOnlyWhenAsked)
{
    TPDFPrinterSetupForm form;
    const QString wanted = Path(QStringLiteral("nowy/folder/pdf"));
    // Both clicks choose the same missing folder; the first question is answered No, the second
    // Yes.
    ui.DialogAnswers = {QStringList{wanted}, QStringList{wanted}};
    ui.BoxAnswers = {platform::IDNO, platform::IDYES};
    QTest::mouseClick(form.b_FolderName, Qt::LeftButton);
    // After No nothing may change: no folder on disk, the temporary folder still selected, the
    // edit still empty.
    EXPECT_FALSE(QFileInfo::exists(wanted));
    EXPECT_TRUE(form.rb_tempDir->isChecked());
    EXPECT_EQ(form.e_FolderName->text(), QString());
    QTest::mouseClick(form.b_FolderName, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    // Taking a folder also moves the radio button, so the user need not select the folder option
    // separately.
    EXPECT_TRUE(form.rb_Folder->isChecked());
    EXPECT_FALSE(form.rb_tempDir->isChecked());
    EXPECT_EQ(form.e_FolderName->text(), wanted);
    ASSERT_EQ(ui.Boxes.size(), 2);
    EXPECT_EQ(ui.Boxes[0].Text, u"Wybrany katalog nie istnieje. Czy utworzyć?");
    // The mask keeps only the button set, so an icon or default button in the flags does not
    // disturb the check.
    EXPECT_EQ(ui.Boxes[0].Flags & platform::MB_TYPEMASK, platform::MB_YESNO);
    // An existing folder is taken without a question.
    ui.DialogAnswers = {QStringList{temp}};
    QTest::mouseClick(form.b_FolderName, Qt::LeftButton);
    EXPECT_EQ(form.e_FolderName->text(), temp);
    EXPECT_EQ(ui.Boxes.size(), 2);
}

TEST_F(PdfSetupFormTest, AltDownOpensTheFolderChooserOnlyInTheFolderEdit)
{
    TPDFPrinterSetupForm form;
    form.show();
    QTest::keyClick(form.e_SheetWidth, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(ui.CountOf(QStringLiteral("SelectFolder")), 0);
    QTest::keyClick(form.e_FolderName, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(ui.CountOf(QStringLiteral("SelectFolder")), 1);
    // The key obeys the state of the button: while it is disabled, Alt+Down in the folder edit
    // does nothing and the count stays at 1.
    form.b_FolderName->setEnabled(false);
    QTest::keyClick(form.e_FolderName, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(ui.CountOf(QStringLiteral("SelectFolder")), 1);
}

TEST_F(PdfSetupFormTest, ANewPrinterOpensOnA4AndOKTakesTheValues)
{
    TTARN2LIBPDFPrinter printer;
    printer.SetStoredSheet(print::TPrinterMargins{}); // width 0: the form's defaults
    // Runs inside SetupDialogExecute, while the form is open. The cast is unchecked and relies on
    // the setup form being the dialog run here. The result is the one left by the click on the
    // button, so the button itself is tested too.
    ui.ModalAnswers.append([](QDialog* dialog) {
        auto* form = static_cast<TPDFPrinterSetupForm*>(dialog);
        EXPECT_EQ(form->c_PaperSize->currentText(), u"A4");
        EXPECT_EQ(form->e_SheetWidth->value(), 210);
        EXPECT_EQ(form->e_MargLeft->value(), 5);
        EXPECT_TRUE(form->rb_tempDir->isChecked());
        SetupTypeInto(form->e_SheetWidth, 297);
        SetupTypeInto(form->e_SheetHeight, 418);
        SetupTypeInto(form->e_MargRight, 12);
        form->c_emailAttached->setChecked(true);
        form->cb_ViewPDF_default->setChecked(true);
        form->rb_Folder->setChecked(true);
        form->e_FolderName->setText(QStringLiteral("/srv/pdf"));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        return dialog->result();
    });
    printer.SetFileNameMask(QStringLiteral("maska"));
    ASSERT_TRUE(printer.SetupDialogExecute(nullptr));
    const print::TPrinterMargins s = printer.StoredSheet();
    // Millimetres from the edits are stored in hundredths: 297 becomes 29700 and 12 becomes 1200.
    // The left margin was not touched and keeps the default 5, stored as 500.
    EXPECT_EQ(s.sheetWidth, 29700);
    EXPECT_EQ(s.sheetHeight, 41800);
    EXPECT_EQ(s.RightMarg, 1200);
    EXPECT_EQ(s.LeftMarg, 500);
    EXPECT_EQ(s.lpx, 0);
    EXPECT_TRUE(printer.SendEmail());
    EXPECT_TRUE(printer.AutoLaunch());
    EXPECT_FALSE(printer.TempFolderPDF());
    EXPECT_EQ(printer.FolderPDF(), u"/srv/pdf");
    // The mask set before the dialog is gone after OK.
    EXPECT_EQ(printer.FileNameMask(), QString());
    EXPECT_FALSE(printer.UsePrinter());
    EXPECT_EQ(printer.PrinterMargins().sheetWidth, 29700);
}

TEST_F(PdfSetupFormTest, TheStoredSheetIsShownAndCancelChangesNothing)
{
    TTARN2LIBPDFPrinter printer;
    // Starts from the printer's own sheet and changes three fields, so the others keep their
    // values.
    print::TPrinterMargins s = printer.StoredSheet();
    s.sheetWidth = 29700;
    s.sheetHeight = 41800;
    s.TopMarg = 1000;
    printer.SetStoredSheet(s);
    printer.SetOpenFolderAfterSave(false);
    printer.SetFolderPDF(QStringLiteral("/srv/pdf"));
    // The whole serialised state is kept, so the comparison after Cancel covers more than the two
    // settings altered in the dialog.
    const QByteArray before = printer.PrinterData();
    ui.ModalAnswers.append([](QDialog* dialog) {
        auto* form = static_cast<TPDFPrinterSetupForm*>(dialog);
        EXPECT_EQ(form->c_PaperSize->currentText(), u"A3");
        EXPECT_EQ(form->e_MargTop->value(), 10);
        EXPECT_FALSE(form->c_OpenFolder->isChecked());
        EXPECT_EQ(form->e_FolderName->text(), u"/srv/pdf");
        SetupTypeInto(form->e_SheetWidth, 100);
        form->c_OpenFolder->setChecked(true);
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        return dialog->result();
    });
    EXPECT_FALSE(printer.SetupDialogExecute(nullptr));
    EXPECT_EQ(printer.PrinterData(), before);
}

TEST_F(PdfSetupFormTest, APatternPrinterIsTakenAgainOrForgotten)
{
    // The stored pattern printer is shown with its sheet; OK takes it as the source.
    TTARN2LIBPDFPrinter printer;
    // The settings travel as key=value lines ended by CR LF, encoded as hex of their UTF-8 text.
    printer.SetPrinterData(
        core::StrToUTF8Hex(QStringLiteral("UsePrinter=1\r\nPrinterID=Biuro\r\nPrinterDriverID=x\r\n")));
    ui.ModalAnswers.append([](QDialog* dialog) {
        auto* form = static_cast<TPDFPrinterSetupForm*>(dialog);
        EXPECT_EQ(form->c_PaperSize->currentText(), u"Pobrany z drukarki");
        EXPECT_TRUE(form->UsePrinter());
        EXPECT_EQ(form->c_PrinterList->currentText(), u"Biuro");
        EXPECT_EQ(form->Printer().ID(), u"Biuro");
        // Nothing is edited before accepting, so what the printer holds afterwards is what the
        // form was opened with.
        dialog->accept();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(printer.SetupDialogExecute(nullptr));
    EXPECT_TRUE(printer.UsePrinter());
    EXPECT_EQ(printer.PrinterID(), u"Biuro");
    EXPECT_FALSE(printer.PrinterDriverID().isEmpty());

    // A printer that is no longer installed is forgotten, even on Cancel.
    TTARN2LIBPDFPrinter gone;
    gone.SetPrinterData(core::StrToUTF8Hex(QStringLiteral("UsePrinter=1\r\nPrinterID=Zniknięta\r\n")));
    ui.ModalAnswers.append([](QDialog* dialog) {
        auto* form = static_cast<TPDFPrinterSetupForm*>(dialog);
        EXPECT_EQ(form->c_PaperSize->currentText(), u"A4");
        return int(QDialog::Rejected);
    });
    // Rejected, and yet UsePrinter is off afterwards: the missing printer is dropped independently
    // of the answer.
    EXPECT_FALSE(gone.SetupDialogExecute(nullptr));
    EXPECT_FALSE(gone.UsePrinter());
}

} // namespace
