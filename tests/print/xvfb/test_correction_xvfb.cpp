// The field-position correction frame on a real display: the test form's two pages in
// the fitted editor, the name field moved below the page's drawings, so that its dashed
// aqua rectangle, the aqua marker over it and the frame's boxes all show.
#include "core/startup.h"
#include "model/older/fieldrectangle.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "print/engine/correctioneditor.h"
#include "print/engine/formsetcomponents.h"
#include "tests/support/screenshots.h"
#include "tests/support/testdata.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Drives the correction frame inside a dialog the way a user would and saves a picture of the
// result. The form and then the document are loaded into one set the frame already holds, and a
// correction object built from the first form definition is handed over before the window is shown
// and the frame initialised. A file that can't be opened makes the loader return false, which ends
// the test at its assertion.
bool CxLoad(model::TVKD2Formuls& set, const QString& name)
{
    QFile file(testsupport::TestDataPath(QStringLiteral("older/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    platform::TStringList lines;
    lines.SetText(QString::fromUtf8(file.readAll()));
    return set.LoadFromStrings(lines);
}

class CorrectionFrameOnScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        core::StartUpCore();
        model::StartUpModel();
    }
    // Takes things down in the reverse order of the start, the model before the core.
    static void TearDownTestSuite()
    {
        model::ShutDownModel();
        core::ShutDownCore();
    }
};

TEST_F(CorrectionFrameOnScreen, AFieldMovedOnThePage)
{
    QDialog window;
    window.setWindowTitle(QStringLiteral("Korekcja pozycji pól formularza"));
    // The dialog is the parent, so it deletes the frame when it goes out of scope.
    auto* frame = new print::TVKD2VCLCustomFieldsCorrectFrame(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    auto* set = new model::TVKD2Formuls;
    frame->Formuls()->SetFormuls(set);
    ASSERT_TRUE(CxLoad(*set, QStringLiteral("pagerender_form.xml")));
    ASSERT_TRUE(CxLoad(*set, QStringLiteral("pagerender_doc.xml")));
    auto* corrections = new model::TVKD2FieldsCorrect(set->GetFormulDefinition(0)->FormulDesign());
    corrections->SetTitle(QStringLiteral("Drukarka w pokoju 12"));
    frame->SetFieldsCorrect(corrections);
    window.resize(702, 478);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    frame->Init();

    // The field is chosen before its numbers are set. An unknown caption would make findText
    // return -1, which leaves the combo box with nothing selected.
    frame->cb_FieldCaption->setCurrentIndex(frame->cb_FieldCaption->findText(QStringLiteral("NAZWISKO")));
    frame->e_LeftPosition->setValue(1000);
    frame->e_TopPosition->setValue(1950);
    frame->e_Width->setValue(900);
    frame->e_Height->setValue(100);
    // Calls the timer's handler directly, so the check below needs no real delay.
    frame->Timer1Fired();
    EXPECT_TRUE(frame->Modified());
    QTest::qWait(50);
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("print_correction_frame")).isEmpty());
}

} // namespace
