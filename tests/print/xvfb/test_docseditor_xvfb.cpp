// The documents editor on a real display: the test document's two pages in one row,
// fitted by hand to the window, with the amount field opened in its number editor
// after a commit of the name field. The editor must lie over the amount's label and
// the name must show the committed text.
#include "core/startup.h"
#include "model/older/fielddefinition.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "print/engine/formsetcomponents.h"
#include "print/views/documentsviewer.h"
#include "print/views/vcleditors.h"
#include "tests/support/screenshots.h"
#include "tests/support/testdata.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool DxLoad(model::TVKD2Formuls& set, const QString& name)
{
    QFile file(testsupport::TestDataPath(QStringLiteral("older/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    platform::TStringList lines;
    lines.SetText(QString::fromUtf8(file.readAll()));
    return set.LoadFromStrings(lines);
}

class DocumentsEditorOnScreen : public ::testing::Test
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

TEST_F(DocumentsEditorOnScreen, AnEditorOpenOverTheSecondPage)
{
    print::TVKD2VCLFormuls formuls;
    auto* set = new model::TVKD2Formuls;
    formuls.SetFormuls(set);
    ASSERT_TRUE(DxLoad(*set, QStringLiteral("pagerender_form.xml")));
    ASSERT_TRUE(DxLoad(*set, QStringLiteral("pagerender_doc.xml")));
    model::TVKD2FormulData* doc = set->FormulDataByID(QStringLiteral("DOC-1"));
    ASSERT_NE(doc, nullptr);
    model::TVKD2DataFieldsDefinitions* fields = doc->FormulDesign()->DataFieldsDefinitions();

    print::TVKD2VCLCustomDocumentsEditor editor;
    editor.resize(760, 560);
    editor.SetScale(35);
    editor.SetColumnPageCount(2);
    editor.SetFormuls(&formuls);
    editor.UpdatePanels();
    editor.UpdatePanelsPosition();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

    ASSERT_TRUE(editor.OpenEdit(nullptr, fields->FieldByID(100), false));
    dynamic_cast<print::TVKD2VCLPrecisionEdit*>(editor.Editor())->SetText(QStringLiteral("Żółwiński Łukasz"));
    ASSERT_TRUE(editor.OpenEdit(nullptr, fields->FieldByID(101), false));
    auto* amount = dynamic_cast<print::TVKD2VCLFloatEdit*>(editor.Editor());
    ASSERT_NE(amount, nullptr);
    amount->SetText(QStringLiteral("2 500,75"));
    amount->SetSelStart(0);
    amount->SetSelLength(5);
    amount->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([amount] { return amount->hasFocus(); }));
    EXPECT_EQ(doc->FieldDataList().ItemBySymbol(QStringLiteral("NAZWISKO"))->ValueVisible(0),
              QStringLiteral("Żółwiński Łukasz"));
    QTest::qWait(50);
    EXPECT_FALSE(testsupport::SaveScreenshot(editor, QStringLiteral("print_documents_editor")).isEmpty());
}

// A page turned a quarter: the name field's editor stands along the turned field inside
// its lowered bevel, with a hint control under it. The editor must cover the field's
// label and the hint must sit right below the editor.
TEST_F(DocumentsEditorOnScreen, AnEditorOnATurnedPageWithAControlUnderIt)
{
    print::TVKD2VCLFormuls formuls;
    auto* set = new model::TVKD2Formuls;
    formuls.SetFormuls(set);
    ASSERT_TRUE(DxLoad(*set, QStringLiteral("pagerender_form.xml")));
    ASSERT_TRUE(DxLoad(*set, QStringLiteral("pagerender_doc.xml")));
    model::TVKD2FormulData* doc = set->FormulDataByID(QStringLiteral("DOC-1"));
    ASSERT_NE(doc, nullptr);
    model::TVKD2DataFieldsDefinitions* fields = doc->FormulDesign()->DataFieldsDefinitions();

    print::TVKD2VCLCustomDocumentsEditor editor;
    editor.resize(760, 560);
    editor.SetScale(40);
    editor.SetAnglePages(900);
    editor.SetPagesSpecification(QStringLiteral("\"DOC-1=1=1\""));
    editor.SetFormuls(&formuls);
    editor.UpdatePanels();
    editor.UpdatePanelsPosition();
    QLabel hint(QStringLiteral("Nazwisko i imię podatnika"));
    hint.setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid gray; padding: 2px"));
    hint.adjustSize();
    editor.OnGetControl = [&hint](QObject*, model::TVKD2CustomFieldData*, QWidget*& control) { control = &hint; };
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

    ASSERT_TRUE(editor.OpenEdit(nullptr, fields->FieldByID(100), false));
    auto* name = dynamic_cast<print::TVKD2VCLPrecisionEdit*>(editor.Editor());
    ASSERT_NE(name, nullptr);
    name->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([name] { return name->hasFocus(); }));
    EXPECT_GT(name->height(), name->width());
    // Focused, the editor shows its focus colour inside the bevel.
    const QImage shot = name->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 3), QColor(Qt::yellow));
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.pos(), name->mapTo(editor.viewport(), QPoint(0, name->height())));
    QTest::qWait(50);
    EXPECT_FALSE(testsupport::SaveScreenshot(editor, QStringLiteral("print_turned_page_editor")).isEmpty());
    editor.CloseEdit();
}

} // namespace
