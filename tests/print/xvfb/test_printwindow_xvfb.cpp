// The print window on a real display: the print dialog over a form set of two
// documents, and the profile editor. The pictures go to <build>/screenshots/.
#include "core/startup.h"
#include "model/older/corrections.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "print/dialog/printwindow.h"
#include "print/engine/correctioneditor.h"
#include "print/engine/formsetcomponents.h"
#include "print/engine/savepdfquery.h"
#include "tests/support/recording_ui.h"
#include "tests/support/screenshots.h"
#include "tests/support/testdata.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PrintWindowOnScreen : public ::testing::Test
{
protected:
    // The model is started on top of the core, so the teardown runs the other way round, and the
    // global printer device is dropped first, while both are still up.
    static void SetUpTestSuite()
    {
        core::StartUpCore();
        model::StartUpModel();
    }
    static void TearDownTestSuite()
    {
        print::ResetGlobalPrinterDeviceForTests();
        model::ShutDownModel();
        core::ShutDownCore();
    }
    // A fixed listing with two invented queues stands in for the machine's printers, so the
    // windows do not depend on what is installed.
    platform::ScopedService<print::PrinterListService> printers{[] {
        return print::TPrinterListing{{QStringLiteral("Biuro – drukarka laserowa"), QStringLiteral("Księgowość")},
                                      QStringLiteral("Księgowość")};
    }};
};

// Builds a form set with one form definition and two documents made from a single file. The caller
// owns the result and must keep it alive for as long as a frame shows it, since the frame is given
// only a raw pointer.
std::unique_ptr<print::TVKD2VCLFormuls> PwsTwoDocuments()
{
    auto set = std::make_unique<print::TVKD2VCLFormuls>();
    auto* formuls = new model::TVKD2Formuls;
    set->SetFormuls(formuls);
    QFile def(testsupport::TestDataPath(QStringLiteral("print/dialog/three_pages_form.xml")));
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function with
    // a result cannot do. A failed load is reported and the function still goes on.
    EXPECT_TRUE(def.open(QIODevice::ReadOnly));
    platform::TStringList lines;
    lines.SetText(QString::fromUtf8(def.readAll()));
    // The form definition goes in before the documents that are filled in on it.
    EXPECT_TRUE(formuls->LoadFromStrings(lines));
    QFile doc(testsupport::TestDataPath(QStringLiteral("print/dialog/three_pages_doc.xml")));
    EXPECT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    for (int d = 1; d <= 2; ++d) {
        platform::TStringList docLines;
        // replace() changes the string it is called on, so each pass works on a copy. The first
        // pass turns DOC-1 into D1 and the second into D2; without the copy the second pass would
        // find no DOC-1 and load D1 again.
        docLines.SetText(QString(text).replace(QStringLiteral("DOC-1"), QStringLiteral("D%1").arg(d)));
        EXPECT_TRUE(formuls->LoadFromStrings(docLines));
    }
    // Titles are numbered from 1 while the index runs from 0, so document 0 becomes "część 1".
    for (int d = 0; d < set->FormulDataCount(); ++d) {
        set->GetFormulData(d)->SetTitle(QStringLiteral("Zeznanie roczne – część %1").arg(d + 1));
        set->GetFormulData(d)->SetTitleShort(QStringLiteral("Część %1").arg(d + 1));
    }
    return set;
}

TEST_F(PrintWindowOnScreen, ThePrintWindowOverTwoDocuments)
{
    auto set = PwsTwoDocuments();
    // Created with new and deleted by hand before the test ends, so the form is gone before set,
    // which its frame points to.
    auto* form = new print::TPrintForm;
    form->PrinterFrame->SetFormuls(set.get());
    form->SetPrintTitle(QStringLiteral("Zeznanie roczne"));
    form->resize(1000, 720);
    form->PrinterFrame->UpdateFrame();
    form->PrinterFrame->UpdateAndRepaint(true);
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("print_window")).isEmpty());
    form->PrinterFrame->SetDualPageMode(true);
    // The change of page mode is followed by the same two updates as the first picture, so the
    // second one shows the new layout.
    form->PrinterFrame->UpdateFrame();
    form->PrinterFrame->UpdateAndRepaint(true);
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("print_window_dual")).isEmpty());
    delete form;
}

TEST_F(PrintWindowOnScreen, TheProfileEditor)
{
    print::TVKD2VCLProfileEditorForm editor;
    editor.setWindowTitle(QStringLiteral("Tworzenie nowego profilu drukowania"));
    editor.c_Printers->addItems({QStringLiteral("=> Do pliku PDF"), QStringLiteral("Księgowość")});
    // Index 1 is the named printer; index 0 is the entry for the PDF file.
    editor.c_Printers->setCurrentIndex(1);
    editor.e_ProfileName->setText(QStringLiteral("Nadruk na oryginałach"));
    EXPECT_FALSE(testsupport::SaveScreenshot(editor, QStringLiteral("print_profileeditor")).isEmpty());
}

// Editing a user set of the sample form from the print window's correction menu: the
// correction-position window with the name field moved.
TEST_F(PrintWindowOnScreen, TheCorrectionPositionWindow)
{
    // Answers modal dialogs in place of a user, so that the modal call below returns without
    // anyone at the screen.
    testsupport::RecordingUI ui;
    auto set = std::make_unique<print::TVKD2VCLFormuls>();
    auto* formuls = new model::TVKD2Formuls;
    set->SetFormuls(formuls);
    // The order of the names counts: the form definition is loaded first, then the document for
    // it.
    for (const char* name : {"pagerender_form.xml", "pagerender_doc.xml"}) {
        QFile file(testsupport::TestDataPath(QStringLiteral("older/") + QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        platform::TStringList lines;
        lines.SetText(QString::fromUtf8(file.readAll()));
        ASSERT_TRUE(formuls->LoadFromStrings(lines));
    }
    auto* form = new print::TPrintForm;
    print::TVKD2VCLCustomPrinterFrame* frame = form->PrinterFrame;
    // Each transfer, whatever its type or action, leaves with empty data, so the frame gets no
    // stored corrections from outside and starts without any.
    frame->SetOnDataTransfer([](QObject*, const QString&, QByteArray& data, interfaces::TDataTransferType,
                                print::TDataTransferAction) { data.clear(); });
    frame->SetFormuls(set.get());
    form->resize(1000, 720);
    form->show();
    // Filled only inside the answer below; if the dialog never opens or has no editor it stays
    // empty, and the check after the call fails.
    QString shot;
    ui.ModalAnswers << [&](QDialog* dialog) {
        dialog->resize(900, 600);
        dialog->show();
        auto* editor = dialog->findChild<print::TVKD2VCLCustomFieldsCorrectFrame*>();
        // A fatal assertion cannot be used in a lambda that returns a value, so a missing editor
        // is reported and the dialog is then rejected. The cast keeps both returns of type int, as
        // the deduced return type requires.
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        editor->cb_FieldCaption->setCurrentIndex(editor->cb_FieldCaption->findText(QStringLiteral("NAZWISKO")));
        editor->e_LeftPosition->setValue(150);
        editor->e_TopPosition->setValue(1250);
        // Runs the timer's handler directly instead of waiting for it, so the new position is
        // handled before the picture is taken.
        editor->Timer1Fired();
        shot = testsupport::SaveScreenshot(*dialog, QStringLiteral("print_correction_window"));
        // A real click on the button closes the dialog through its own handler, and its result is
        // then what the modal call receives.
        QTest::mouseClick(editor->b_ok, Qt::LeftButton);
        return dialog->result();
    };
    frame->NewFieldsCorrect(false);
    EXPECT_FALSE(shot.isEmpty());
    // Exactly one correction set must have been added by accepting the dialog.
    EXPECT_EQ(model::UserFieldsCorrectList().Count(), 1);
    // The print window with the new set chosen in its list.
    frame->UpdateAndRepaint(true);
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("print_window_correction")).isEmpty());
    delete form;
    set.reset();
    // The list is global, so it is emptied for later tests, after the form and the set that worked
    // with it are gone.
    model::FreeUserFieldsCorrectList();
}

} // namespace
