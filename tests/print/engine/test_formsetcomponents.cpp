// The components that hold a form set, a page painter and a form design, and the question
// whether to write one PDF or several.
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/pagepainter.h"
#include "platform/runtime/stringlist.h"
#include "print/engine/formsetcomponents.h"
#include "print/engine/savepdfquery.h"
#include "render/canvas/drawingsettings.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/support/testdata.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using print::TVKD2VCLFormuls;

// A form set that says when it goes.
class TTrackedFormuls : public model::TVKD2Formuls
{
public:
    explicit TTrackedFormuls(int* freed) : Freed(freed) { }
    // Counting instead of setting a flag lets one counter follow two sets in turn: 1 after the
    // first is freed, 2 after the second. The counter belongs to the test and must outlive the
    // set.
    ~TTrackedFormuls() override { ++*Freed; }
    int* Freed;
};

class FormSetComponentsTest : public printtest::PrintEngineTest
{ };

// The set is deleted while the component still points to it. The component has to drop its pointer
// at that moment, or the reads that follow and its own destructor would touch freed memory.
TEST_F(FormSetComponentsTest, ASetFreedElsewhereIsForgotten)
{
    int freed = 0;
    auto* set = new TTrackedFormuls(&freed);
    {
        TVKD2VCLFormuls component;
        component.SetFormuls(set);
        EXPECT_EQ(component.Formuls(), set);
        delete set;
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(component.Formuls(), nullptr);
        // With no set held, the component answers with a count of 0 and a null pointer, so callers
        // must be ready for null.
        EXPECT_EQ(component.FormulDefCount(), 0);
        EXPECT_EQ(component.GetFormulData(0), nullptr);
    }
    EXPECT_EQ(freed, 1); // nothing freed twice

    // A set held at the end goes with the component; so does its parent QObject's.
    auto* parent = new QObject;
    // The component must be on the heap here: a QObject deletes its children, so deleting the
    // parent runs the component's destructor, which frees the set and takes the counter from 1 to
    // 2.
    auto* component = new TVKD2VCLFormuls(parent);
    component->SetFormuls(new TTrackedFormuls(&freed));
    delete parent;
    EXPECT_EQ(freed, 2);
}

TEST_F(FormSetComponentsTest, TheDefinitionCallBackIsRelayed)
{
    TVKD2VCLFormuls component;
    // A new component already holds a set of its own, so SetFormuls is optional.
    model::TVKD2Formuls* set = component.Formuls();
    ASSERT_NE(set, nullptr);
    // The component hooks itself into the set before a user handler exists. The relay looks for
    // the user's handler at the time of the call, which is why one installed later on is still
    // reached.
    ASSERT_TRUE(set->OnGetFormulDefinition());
    // Without a handler the set simply gets none.
    model::TVKD2FormulDefinition* definition = nullptr;
    set->OnGetFormulDefinition()(set, QStringLiteral("PIT-37"), QStringLiteral("1"), definition);
    EXPECT_EQ(definition, nullptr);

    QObject* sender = nullptr;
    QStringList asked;
    model::TVKD2FormulDefinition answer;
    // The handler hands out the address of a local object, so whoever receives the definition must
    // not delete it.
    component.SetOnGetFormulDefinition(
        [&](QObject* s, const QString& symbol, const QString& version, model::TVKD2FormulDefinition*& out) {
            sender = s;
            asked << symbol << version;
            out = &answer;
        });
    // The set passes itself as sender, yet the handler must see the component: the relay swaps the
    // sender and passes symbol, version and the out pointer through.
    set->OnGetFormulDefinition()(set, QStringLiteral("PIT-37"), QStringLiteral("24"), definition);
    EXPECT_EQ(sender, &component);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("PIT-37"), QStringLiteral("24")}));
    EXPECT_EQ(definition, &answer);
}

TEST_F(FormSetComponentsTest, TheFooterTextIsTheProcesssFooter)
{
    TVKD2VCLFormuls first;
    TVKD2VCLFormuls second;
    EXPECT_FALSE(first.IsFooterText());
    first.SetFooterText(QStringLiteral("Wydrukowano w biurze rachunkowym"));
    EXPECT_TRUE(first.IsFooterText());
    EXPECT_TRUE(render::FooterReplacement());
    EXPECT_EQ(render::FooterText(), u"Wydrukowano w biurze rachunkowym");
    // A null text set through the second component replaces what the first one set, since both
    // write to the same state in render.
    second.SetFooterText(QString());
    EXPECT_EQ(render::FooterText(), QString());
    // The drawing settings outlive both components, so without this reset the footer would carry
    // over into later tests of the same process.
    render::ResetDrawingSettings();
}

TEST_F(FormSetComponentsTest, LoadingRunsUnderTheWaitCursorAndSavesBack)
{
    TVKD2VCLFormuls component;
    platform::TStringList definition;
    definition.LoadFromFile(testsupport::TestDataPath(QStringLiteral("older/pagerender_form.xml")));
    ASSERT_TRUE(component.LoadFromStrings(definition));
    platform::TStringList document;
    document.LoadFromFile(testsupport::TestDataPath(QStringLiteral("older/pagerender_doc.xml")));
    ASSERT_TRUE(component.LoadFromStrings(document));
    // Counted before the copy loads anything, since each load adds a pair: two loads so far, two
    // cursors shown and two restored.
    EXPECT_EQ(ui.CountOf(QStringLiteral("ShowWaitCursor")), 2);
    EXPECT_EQ(ui.CountOf(QStringLiteral("RestoreCursor")), 2);
    ASSERT_EQ(component.FormulDefCount(), 1);
    ASSERT_EQ(component.FormulDataCount(), 1);
    model::TVKD2FormulDefinition* def = component.GetFormulDef(0);
    EXPECT_EQ(component.FormulDefByID(def->ID()), def);
    // One definition makes 0 the only valid index; past the end and below zero both give null.
    EXPECT_EQ(component.GetFormulDef(1), nullptr);
    EXPECT_EQ(component.GetFormulDef(-1), nullptr);
    model::TVKD2FormulData* data = component.GetFormulData(0);
    EXPECT_EQ(component.FormulDataByID(data->ID()), data);
    EXPECT_EQ(component.FormulDataByID(QStringLiteral("nie-ma")), nullptr);

    platform::TStringList saved;
    component.SaveToStrings(saved);
    TVKD2VCLFormuls copy;
    ASSERT_TRUE(copy.LoadFromStrings(saved));
    EXPECT_EQ(copy.FormulDefCount(), 1);
    EXPECT_EQ(copy.FormulDataCount(), 1);
    component.Clear();
    EXPECT_EQ(component.FormulDefCount(), 0);
    EXPECT_EQ(component.FormulDataCount(), 0);

    // Either outcome passes: a refused empty list, or an accepted one that leaves no definitions.
    // Only success together with leftover definitions fails.
    EXPECT_FALSE(component.LoadFromStrings(platform::TStringList()) && component.FormulDefCount() > 0);
}

TEST_F(FormSetComponentsTest, PainterAndDesignHoldersForgetWhatGoesElsewhere)
{
    auto* design = new model::TVKD2FormulDesign;
    {
        print::TVKD2VCLGraphicsDefinitions holder;
        holder.SetGraphicDefs(design);
        delete design;
        EXPECT_EQ(holder.GraphicDefs(), nullptr);
    }
    auto* painter = new model::TVKD2PagePainter(nullptr, nullptr);
    {
        print::TVKD2VCLPagePainter holder;
        holder.SetPagePainter(painter);
        EXPECT_EQ(holder.PagePainter(), painter);
        delete painter;
        EXPECT_EQ(holder.PagePainter(), nullptr);
        // Held at the end: freed with the holder (the sanitizers see a leak otherwise).
        holder.SetPagePainter(new model::TVKD2PagePainter(nullptr, nullptr));
    }
    // Let go before it is freed: the holder hears nothing more of it.
    auto* other = new model::TVKD2FormulDesign;
    print::TVKD2VCLGraphicsDefinitions holder;
    holder.SetGraphicDefs(other);
    // Setting null releases the design without freeing it. The delete that follows relies on this
    // and would otherwise free it a second time.
    holder.SetGraphicDefs(nullptr);
    delete other;
    EXPECT_EQ(holder.GraphicDefs(), nullptr);
}

TEST_F(FormSetComponentsTest, TheSaveQueryRemembersTheLastChoice)
{
    // The queued function plays the user: it receives the dialog, clicks its buttons, and returns
    // the result the caller gets from the modal run.
    ui.ModalAnswers.append([](QDialog* dialog) {
        // The cast is unchecked, so it holds only while the save query is the dialog being run.
        auto* query = static_cast<print::TVKD2SavePDFQuery*>(dialog);
        EXPECT_EQ(dialog->windowTitle(), u"Jak zapisać formularze?");
        EXPECT_TRUE(query->c_OneFile->isChecked());
        QTest::mouseClick(query->c_ManyFiles, Qt::LeftButton);
        QTest::mouseClick(query->b_Save, Qt::LeftButton);
        return dialog->result();
    });
    bool oneFile = true;
    EXPECT_TRUE(print::ExecuteSavePDFQuery(oneFile));
    EXPECT_FALSE(oneFile);

    ui.ModalAnswers.append([](QDialog* dialog) {
        auto* query = static_cast<print::TVKD2SavePDFQuery*>(dialog);
        EXPECT_TRUE(query->c_ManyFiles->isChecked());
        QTest::mouseClick(query->b_Cancel, Qt::LeftButton);
        return dialog->result();
    });
    // Cancel returns false and leaves the caller's variable as it was.
    EXPECT_FALSE(print::ExecuteSavePDFQuery(oneFile));
    EXPECT_FALSE(oneFile);
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 2);
}

TEST_F(FormSetComponentsTest, TheSaveQueryStandsOverTheActiveWindow)
{
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    // Without an active window the query has nothing to stand over, and the position checked below
    // would mean nothing.
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform activates no window";
    QPoint shownAt;
    QWidget* parentWhileShown = nullptr;
    ui.ModalAnswers.append([&](QDialog* dialog) {
        // Position and parent are noted while the dialog runs, because the parent is taken away
        // again afterwards.
        shownAt = dialog->pos();
        parentWhileShown = dialog->parentWidget();
        return int(QDialog::Accepted);
    });
    bool oneFile = false;
    EXPECT_TRUE(print::ExecuteSavePDFQuery(oneFile));
    // False goes in and true comes out with no button clicked, so the answer is read from the
    // dialog and the incoming value does not preset it.
    EXPECT_TRUE(oneFile);
    EXPECT_EQ(parentWhileShown, &window);
    const QSize size = print::SavePDFQuery().size();
    // Centred on the window: with a dialog 300 wide and the window at x = 100, the left edge lands
    // at 100 + (600 - 300) / 2 = 250.
    EXPECT_EQ(shownAt, QPoint(window.x() + (600 - size.width()) / 2, window.y() + (400 - size.height()) / 2));
    // The dialog is one lasting object. Left as a child, it would be deleted along with this local
    // window.
    EXPECT_EQ(print::SavePDFQuery().parentWidget(), nullptr);
}

} // namespace
