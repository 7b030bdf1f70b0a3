// A precision editor open over the test form's memo field on a real display: it must lie
// exactly over the field and show the typed text in the form's own font, on the focus
// colour.
#include "core/startup.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/graph.h"
#include "model/older/textelements.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "print/engine/formsetcomponents.h"
#include "print/views/pagepanel.h"
#include "print/views/vcleditors.h"
#include "tests/support/screenshots.h"
#include "tests/support/testdata.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Places a text editor over one element of a rendered form page, gives it focus and a selection,
// and saves a picture. Only the form is loaded, so the shown text comes from the test itself. The
// panel is told which definition, page and scale to use before its elements are looked up and
// their rectangle is turned into pixels for the editor.
bool ExLoad(model::TVKD2Formuls& set, const QString& name)
{
    QFile file(testsupport::TestDataPath(QStringLiteral("older/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    platform::TStringList lines;
    lines.SetText(QString::fromUtf8(file.readAll()));
    return set.LoadFromStrings(lines);
}

class EditorsOnScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        core::StartUpCore();
        model::StartUpModel();
    }
    static void TearDownTestSuite()
    {
        model::ShutDownModel();
        core::ShutDownCore();
    }
};

TEST_F(EditorsOnScreen, APrecisionEditorOverAField)
{
    print::TVKD2VCLFormuls formuls;
    auto* set = new model::TVKD2Formuls;
    formuls.SetFormuls(set);
    ASSERT_TRUE(ExLoad(*set, QStringLiteral("pagerender_form.xml")));

    QWidget window;
    window.resize(560, 720);
    // Declared after the window and before the editor, so destruction runs from the innermost
    // child outwards and no parent deletes a stack object.
    print::TVKD2VCLPagePanel panel(&window);
    panel.SetVCLFormuls(&formuls);
    panel.SetFormulDefSymbol(QStringLiteral("TEST-1"));
    panel.SetFormulDefVersion(QStringLiteral("3"));
    panel.SetPageDefID(1);
    panel.SetPageNum(1);
    panel.SetScaleX(30);
    panel.SetScaleY(30);
    panel.setGeometry(0, 0, 560, 720);
    // The cast gives null if element 23 isn't a text element, and the assertion then stops the
    // test before the pointer is used.
    auto* memo = dynamic_cast<model::TVKD2TextElement*>(panel.GetGraphicsDefs()->GetElementByID(23));
    ASSERT_NE(memo, nullptr);

    print::TVKD2VCLPrecisionEdit edit(&panel);
    // Same scale as the panel, so the text matches the size of the page under it.
    edit.SetScaleX(30);
    edit.SetScaleY(30);
    edit.SetTextElement(memo);
    // The result is in the panel's pixels, which setGeometry can take as they are because the
    // editor is the panel's child.
    const render::TRect field = panel.LPToDP(memo->GetRect(nullptr, false));
    edit.setGeometry(field.Left, field.Top, field.Right - field.Left, field.Bottom - field.Top);
    edit.SetText(QStringLiteral("Zażółć gęślą jaźń\r\ndrugi wiersz"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit.setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&edit] { return edit.hasFocus(); }));
    EXPECT_EQ(edit.palette().color(QPalette::Window), QColor(Qt::yellow));
    // "gęślą" selected: the selection merged over the text.
    edit.SetSelStart(7);
    // Offsets count from 0: "Zażółć" and the space fill 0 to 6, so the five letters at 7 to 11 are
    // selected.
    edit.SetSelLength(5);
    // Paints at once instead of queuing an update.
    edit.repaint();
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("print_precision_editor")).isEmpty());
}

} // namespace
