// The field-position correction frame over the test form: the position boxes in 0.1 mm
// against the set's rectangles in 0.01 mm, the dashed correction rectangle made, moved
// and removed on the page, the marker's blink colours, restoring, saving, the close
// question and the field list.
#include "model/older/fielddefinition.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "platform/runtime/services.h"
#include "platform/runtime/variant.h"
#include "print/engine/correctioneditor.h"
#include "print/views/timersource.h"
#include "print/views/vcleditors.h"
#include "render/geometry/geometry.h"
#include "tests/print/views/panel_fixture.h"
#include "tests/support/recording_ui.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using print::TVKD2CorrectFieldRectangle;
using print::TVKD2VCLCustomFieldsCorrectFrame;
using print::TVKD2VCLCustomFieldsCorrectPositionEditor;
using Editor = TVKD2VCLCustomFieldsCorrectPositionEditor;

namespace {

// The test form in the frame's own form set with a new user set "Moja korekta".
struct CfrFixture
{
    QDialog window; // the correction-position window stands in
    // The window is the frame's parent and deletes it, so the fixture has no destructor of its
    // own.
    TVKD2VCLCustomFieldsCorrectFrame* frame = new TVKD2VCLCustomFieldsCorrectFrame(&window);
    model::TVKD2FormulDesign* design = nullptr;
    // Stays nullptr when the fixture is made with withSet false.
    model::TVKD2FieldsCorrect* set = nullptr;

    explicit CfrFixture(const QStringList& files = {QStringLiteral("pagerender_form.xml"),
                                                    QStringLiteral("pagerender_doc.xml")},
                        bool withSet = true)
    {
        // The empty form set is given to the frame first and then filled. The correction set comes
        // after loading, because it is built on the design of the loaded form.
        auto* formuls = new model::TVKD2Formuls;
        frame->Formuls()->SetFormuls(formuls);
        EXPECT_TRUE(printtest::LoadTestFormInto(*formuls, files));
        design = formuls->GetFormulDefinition(0)->FormulDesign();
        if (withSet) {
            set = new model::TVKD2FieldsCorrect(design);
            set->SetTitle(QStringLiteral("Moja korekta"));
            frame->SetFieldsCorrect(set);
        }
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        window.resize(900, 600);
        // Shown, so the layout gives the editor its size before the pages are fitted.
        window.show();
        frame->Init();
    }
    Editor* Ed() const { return frame->FieldsCorrectPositionEditor(); }
    // Looks the field up by its exact symbol in the form's definitions and gives nullptr for an
    // unknown one. Rectangles() uses the result directly, so it needs a symbol the form has.
    model::TVKD2FieldDefinition* Field(const QString& symbol) const
    {
        model::TVKD2DataFieldsDefinitions* section = design->DataFieldsDefinitions();
        for (int i = 0; i < section->Count(); ++i)
            if (section->FieldDefinition(i)->Symbol() == symbol)
                return section->FieldDefinition(i);
        return nullptr;
    }
    // Goes through the combo box as a user would, and the index change opens the field for
    // editing. Qt reports no change for an index that is already set, so the same field can be
    // opened again this way only after it has been closed.
    void Choose(const QString& entry) const
    {
        const int index = frame->cb_FieldCaption->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        frame->cb_FieldCaption->setCurrentIndex(index);
    }
    // Takes tenths of a millimetre. The boxes are set one by one, so each value that differs from
    // the box's own arrives as a separate change and the correction passes through intermediate
    // rectangles before it reaches the final one.
    void Type(int x, int y, int w, int h) const
    {
        frame->e_LeftPosition->setValue(x);
        frame->e_TopPosition->setValue(y);
        frame->e_Width->setValue(w);
        frame->e_Height->setValue(h);
    }
    // Left, top, width and height in one vector, so a single comparison shows all four when it
    // fails.
    std::vector<int> Boxes() const
    {
        return {frame->e_LeftPosition->value(), frame->e_TopPosition->value(), frame->e_Width->value(),
                frame->e_Height->value()};
    }
    // The correction rectangles linked to the field.
    std::vector<TVKD2CorrectFieldRectangle*> Rectangles(const QString& symbol) const
    {
        std::vector<TVKD2CorrectFieldRectangle*> found;
        model::TVKD2FieldDefinition* field = Field(symbol);
        // A field's links also lead to its ordinary elements, such as its label. The cast drops
        // those, and ids that lead to no element as well.
        for (int i = 0; i < field->GraphicElementCount(); ++i)
            if (auto* r = dynamic_cast<TVKD2CorrectFieldRectangle*>(design->GetElementByID(field->GraphicElementID(i))))
                found.push_back(r);
        return found;
    }
    // Searches by the id of the page definition, which need not be the panel's position in the
    // editor.
    print::TVKD2VCLCustomPagePanel* Page(int id) const
    {
        for (int i = 0; i < Ed()->PagePanelsCount(); ++i)
            if (Ed()->PagePanels(i)->GetPageDefID() == id)
                return Ed()->PagePanels(i);
        return nullptr;
    }
};

} // namespace

TEST(CorrectionFrame, BoxesInTenthsOfAMillimetreBothWays)
{
    CfrFixture f;
    EXPECT_FALSE(f.frame->e_LeftPosition->isEnabled());
    EXPECT_EQ(f.frame->l_FormulName->text(), QStringLiteral("Korekta pól formularza:\nTEST-1"));
    EXPECT_EQ(f.frame->e_CorrectName->text(), QStringLiteral("Moja korekta"));
    f.Choose(QStringLiteral("NAZWISKO"));
    ASSERT_EQ(f.Ed()->EditField(), f.Field(QStringLiteral("NAZWISKO")));
    EXPECT_EQ(f.Ed()->EditPanel(), f.Page(1));
    EXPECT_TRUE(f.frame->e_LeftPosition->isEnabled());
    EXPECT_TRUE(f.frame->b_Restore->isEnabled());
    // The label's own rectangle 1000,11000 - 9000,11600: the width and height count
    // both edges.
    EXPECT_EQ(f.Boxes(), (std::vector<int>{100, 1100, 801, 61}));
    // Choosing a field just shows its place: no correction is made and nothing counts as changed.
    EXPECT_FALSE(f.frame->Modified());
    EXPECT_EQ(f.set->Count(), 0);

    f.Type(105, 200, 300, 45);
    model::TVKD2CustomFieldCorrect* correct = f.set->FieldCorrectByFieldSymbol(QStringLiteral("NAZWISKO"));
    ASSERT_NE(correct, nullptr);
    // The edges are counted in, so the right edge is 1050 + (300 - 1) * 10 = 4040 and the bottom
    // is 2000 + (45 - 1) * 10 = 2440.
    EXPECT_EQ(correct->RectNew(), (render::TRect{1050, 2000, 4040, 2440}));
    EXPECT_TRUE(f.frame->Modified());
    EXPECT_TRUE(f.frame->Timer1Active());
    // The marker follows at once, the pages only after the pause.
    const render::TRect px = f.Page(1)->LPToDP(render::TRect{1050, 2000, 4040, 2440});
    EXPECT_EQ(f.Ed()->Editor()->geometry().topLeft(), QPoint(px.Left, px.Top));
    EXPECT_TRUE(f.Rectangles(QStringLiteral("NAZWISKO")).empty());
    // Reads the boxes back from the stored rectangle: (4040 - 1050) / 10 + 1 = 300. Going there
    // and back must not lose a tenth, or each refresh would shrink or move the field.
    f.frame->UpdateFrame();
    EXPECT_EQ(f.Boxes(), (std::vector<int>{105, 200, 300, 45}));
}

// Follows one correction rectangle through its life. The pause timer is fired by hand, so the test
// does not wait, and the field is closed and chosen again between the steps.
TEST(CorrectionFrame, CorrectionRectangleMadeMovedAndRemoved)
{
    CfrFixture f;
    f.Choose(QStringLiteral("NAZWISKO"));
    // Below every element of page 1, on white paper.
    f.Type(1000, 2000, 300, 45);
    f.frame->Timer1Fired();
    // The timer stops itself after firing; the next change has to start it again.
    EXPECT_FALSE(f.frame->Timer1Active());
    auto rects = f.Rectangles(QStringLiteral("NAZWISKO"));
    ASSERT_EQ(rects.size(), 1u);
    TVKD2CorrectFieldRectangle* r = rects[0];
    EXPECT_TRUE(r->Has(model::TVKD2BasicGraphState(4))) << "never saved";
    // The same counting of edges as for the correction itself: 10000 + 299 * 10 = 12990 and 20000
    // + 44 * 10 = 20440.
    EXPECT_EQ(render::PointsBoundsRect(r->XY()), (render::TRect{10000, 20000, 12990, 20440}));
    // The rectangle belongs to the page's definition, so the page paints it with its other
    // elements and it can be looked up there by id.
    EXPECT_EQ(r->GetParentElement(), f.Page(1)->GetPageDefinition());
    // Painted as the page's aqua tint where the paper is white.
    f.Ed()->CloseEdit();
    print::TVKD2VCLCustomPagePanel* page = f.Page(1);
    // The field was closed first, because its marker lies on the same place and could be what the
    // picture shows.
    const render::TRect px = page->LPToDP(render::TRect{10000, 20000, 12990, 20440});
    const QImage shot = page->grab().toImage();
    // The middle of the rectangle keeps clear of its dashed outline. The second sample, six pixels
    // below the bottom edge, shows that the tint ends with the rectangle.
    const QColor inside = shot.pixelColor((px.Left + px.Right) / 2, (px.Top + px.Bottom) / 2);
    EXPECT_EQ(inside, QColor(0, 255, 255)) << inside.name().toStdString();
    EXPECT_EQ(shot.pixelColor((px.Left + px.Right) / 2, px.Bottom + 6), QColor(Qt::white));

    // A second change moves the same rectangle; no second one appears.
    f.Choose(QStringLiteral("NAZWISKO"));
    f.Type(1100, 2000, 300, 45);
    f.frame->Timer1Fired();
    rects = f.Rectangles(QStringLiteral("NAZWISKO"));
    ASSERT_EQ(rects.size(), 1u);
    // The left box went from 1000 to 1100, so the edge is now at 11000.
    EXPECT_EQ(render::PointsBoundsRect(rects[0]->XY()).Left, 11000);

    // Restoring removes the correction and its rectangle; the marker turns lime.
    const int rectangleID = rects[0]->ID();
    EXPECT_EQ(f.Ed()->MarkerColor(), Editor::kAqua);
    QTest::mouseClick(f.frame->b_Restore, Qt::LeftButton);
    EXPECT_EQ(f.set->Count(), 0);
    EXPECT_TRUE(f.Rectangles(QStringLiteral("NAZWISKO")).empty());
    // Looked up by the id kept before restoring, since the rectangle itself is gone and the old
    // pointers to it must not be used.
    EXPECT_EQ(f.Page(1)->GetPageDefinition()->ElementByID(rectangleID), nullptr);
    EXPECT_EQ(f.Ed()->MarkerColor(), Editor::kLime);
    // The field is still open after restoring, so the boxes show the label's own place again and
    // not zeros.
    EXPECT_EQ(f.Boxes(), (std::vector<int>{100, 1100, 801, 61}));
    // "O&K" closes the field and empties the boxes.
    QTest::mouseClick(f.frame->b_FieldOK, Qt::LeftButton);
    EXPECT_EQ(f.Ed()->EditField(), nullptr);
    EXPECT_EQ(f.Boxes(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(f.frame->b_FieldOK->isEnabled());
    EXPECT_EQ(f.frame->cb_FieldCaption->currentIndex(), -1);
}

// The marker's pair of colours tells whether the field is moved: lime and green at its own place,
// aqua and blue when corrected to another one.
TEST(CorrectionFrame, MarkerBlinkColours)
{
    // A change to apply once the field is open, with the colours expected before and after one
    // blink.
    struct Row
    {
        const char* name;
        std::function<void(CfrFixture&)> correct;
        QColor first, second;
    };
    const Row rows[] = {
        {"no correction", [](CfrFixture&) {}, Editor::kLime, Editor::kGreen},
        {"correction equal to the field's own place", [](CfrFixture& f) { f.Type(100, 1100, 801, 61); }, Editor::kLime,
         Editor::kGreen},
        {"moved", [](CfrFixture& f) { f.Type(100, 1200, 801, 61); }, Editor::kAqua, Editor::kBlue},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row, so a correction made in one row cannot colour the next.
        CfrFixture f;
        f.Choose(QStringLiteral("NAZWISKO"));
        EXPECT_TRUE(f.Ed()->Blinking());
        EXPECT_FALSE(f.Ed()->Editor()->isEnabled()) << "the marker takes no typing";
        row.correct(f);
        EXPECT_EQ(f.Ed()->MarkerColor(), row.first);
        // What the marker shows, not only its palette.
        const QImage shot = f.Ed()->Editor()->grab().toImage();
        // The marker is disabled, and Qt paints disabled widgets from a separate palette group. A
        // colour set just for the enabled state would pass the check above and fail here.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), row.first);
        f.Ed()->BlinkTimerFired();
        EXPECT_EQ(f.Ed()->MarkerColor(), row.second);
        // The second tick brings the first colour back, so the blink has exactly two phases.
        f.Ed()->BlinkTimerFired();
        EXPECT_EQ(f.Ed()->MarkerColor(), row.first);
        f.Ed()->CloseEdit();
        EXPECT_FALSE(f.Ed()->Blinking());
    }
}

TEST(CorrectionFrame, ClosingWithUnsavedChangesAsks)
{
    // In place before the frame is made, so its questions are recorded and answered here instead
    // of waiting on the screen.
    testsupport::RecordingUI ui;
    CfrFixture f;
    f.window.show();
    // Nothing changed: no question.
    EXPECT_TRUE(f.window.close());
    EXPECT_TRUE(ui.Boxes.isEmpty());
    // Closing merely hides this window, so it can be shown again with the same frame.
    f.window.show();
    f.Choose(QStringLiteral("NAZWISKO"));
    f.Type(105, 200, 300, 45);
    ui.BoxAnswers = {platform::IDNO};
    // A refused close makes close() return false, and the window and the changes stay.
    EXPECT_FALSE(f.window.close());
    EXPECT_TRUE(f.window.isVisible());
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, QStringLiteral("Czy anulować naniesione zmiany?"));
    EXPECT_EQ(ui.Boxes[0].Caption, QStringLiteral("UWAGA!"));
    // The second button, No, is the default, so pressing Enter by habit keeps the changes.
    EXPECT_EQ(ui.Boxes[0].Flags, platform::MB_ICONQUESTION | platform::MB_YESNO | platform::MB_DEFBUTTON2);
    // "Anuluj" asks the same, and Yes lets the window go.
    ui.BoxAnswers = {platform::IDYES};
    QTest::mouseClick(f.frame->b_Cancel, Qt::LeftButton);
    // Exactly one more question: leaving through the button must not ask once for the button and
    // again for the closing window.
    EXPECT_EQ(ui.Boxes.size(), 2);
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_EQ(f.window.result(), QDialog::Rejected);
}

// Saving is left to OnSaveCorrect, and the frame takes the changes as stored when that handler is
// set.
TEST(CorrectionFrame, SavingClearsModifiedOnlyWithAHandler)
{
    testsupport::RecordingUI ui;
    CfrFixture f;
    f.Choose(QStringLiteral("NAZWISKO"));
    f.Type(105, 200, 300, 45);
    f.frame->SaveCorrect();
    EXPECT_TRUE(f.frame->Modified()) << "nobody stored it";
    int saved = 0;
    f.frame->OnSaveCorrect = [&](QObject*) { ++saved; };
    f.window.show();
    // The button saves once and then accepts the dialog. The changes are no longer pending by the
    // time the window closes, so no question appears.
    QTest::mouseClick(f.frame->b_ok, Qt::LeftButton);
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(f.frame->Modified());
    EXPECT_TRUE(ui.Boxes.isEmpty());
    EXPECT_EQ(f.window.result(), QDialog::Accepted);
    // A rename is a change: closing now would ask before dropping it.
    QTest::keyClicks(f.frame->e_CorrectName, QStringLiteral(" 2"));
    // The typed text reaches the set's title at once, without a save. The set is therefore already
    // renamed while the frame reports unsaved changes.
    EXPECT_EQ(f.set->Title(), QStringLiteral("Moja korekta 2"));
    EXPECT_TRUE(f.frame->Modified());
}

// The boxes still take the typed values, but there is nowhere to record them. Asking for a
// correction with true gives nullptr too.
TEST(CorrectionFrame, WithoutASetPositionChangesDoNothing)
{
    CfrFixture f({QStringLiteral("pagerender_form.xml"), QStringLiteral("pagerender_doc.xml")}, false);
    f.Choose(QStringLiteral("NAZWISKO"));
    f.Type(105, 200, 300, 45);
    EXPECT_FALSE(f.frame->Modified());
    EXPECT_EQ(f.Ed()->GetFieldCorrect(true), nullptr);
}

TEST(CorrectionFrame, ClickOnTheCorrectionRectangleChoosesItsField)
{
    CfrFixture f;
    f.Choose(QStringLiteral("NAZWISKO"));
    f.Type(1000, 2000, 300, 45);
    f.frame->Timer1Fired();
    // Closes the field, so what the combo box and the boxes show below can come only from
    // OpenEdit.
    f.Ed()->CloseEdit();
    print::TVKD2VCLCustomPagePanel* page = f.Page(1);
    std::vector<model::TVKD2FieldDefinition*> fields;
    // The point lies inside the correction rectangle, 10000 to 12990 across and 20000 to 20440
    // down, and far below the field's own label, which ends at 11600. A hit therefore has to come
    // through the rectangle's link to the field.
    page->GetFieldsByPoint(page->LPToDP(render::TPoint{11000, 20200}), fields);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0], f.Field(QStringLiteral("NAZWISKO")));
    EXPECT_TRUE(f.Ed()->OpenEdit(page, fields[0], true));
    EXPECT_EQ(f.frame->cb_FieldCaption->currentText(), QStringLiteral("NAZWISKO"));
    // The boxes show the corrected place and not the label's.
    EXPECT_EQ(f.Boxes(), (std::vector<int>{1000, 2000, 300, 45}));
}

TEST(CorrectionFrame, FieldListEntries)
{
    // One definition: the fields with elements, by display symbol.
    {
        CfrFixture f;
        QStringList entries;
        for (int i = 0; i < f.frame->cb_FieldCaption->count(); ++i)
            entries << f.frame->cb_FieldCaption->itemText(i);
        EXPECT_EQ(entries,
                  (QStringList{QStringLiteral("NAZWISKO"), QStringLiteral("KWOTA"), QStringLiteral("LICZBA")}));
    }
    // Two definitions: each entry starts with its definition's short caption.
    QFile file(testsupport::TestDataPath(QStringLiteral("older/pagerender_form.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString second = QString::fromUtf8(file.readAll());
    // A second name for the same form text, so that loading it adds another definition beside the
    // first.
    second.replace(QStringLiteral("TEST-1"), QStringLiteral("TEST-2"));
    auto* formuls = new model::TVKD2Formuls;
    // This frame has no window around it and is not shown; filling the list does not need either.
    TVKD2VCLCustomFieldsCorrectFrame frame;
    frame.Formuls()->SetFormuls(formuls);
    ASSERT_TRUE(printtest::LoadTestFormInto(*formuls, {QStringLiteral("pagerender_form.xml")}));
    platform::TStringList lines;
    lines.SetText(second);
    ASSERT_TRUE(formuls->LoadFromStrings(lines));
    ASSERT_EQ(formuls->FormulDefinitionCount(), 2);
    frame.Init();
    // Three entries for each definition, one definition after the other, so the second one starts
    // at index 3.
    ASSERT_EQ(frame.cb_FieldCaption->count(), 6);
    EXPECT_EQ(frame.cb_FieldCaption->itemText(0), QStringLiteral("TEST-1: NAZWISKO"));
    EXPECT_EQ(frame.cb_FieldCaption->itemText(3), QStringLiteral("TEST-2: NAZWISKO"));
}

TEST(CorrectionFrame, ASwitchFieldIsMarkedNotToggled)
{
    // The check box ZNACZNIK is the first position of BITY and draws with DW 25.
    QFile file(testsupport::TestDataPath(QStringLiteral("older/pagerender_form.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString form = QString::fromUtf8(file.readAll());
    // The two replacements make the check box 104 and BITY 106 name each other. A search text that
    // is not found is passed over silently, so they must match the form file to the letter.
    form.replace(QStringLiteral("<BF ID=\"104\"><S>ZNACZNIK</S></BF>"),
                 QStringLiteral("<BF ID=\"104\"><S>ZNACZNIK</S><GID>25</GID><BI>106</BI></BF>"));
    form.replace(QStringLiteral("<BIF ID=\"106\"><S>BITY</S></BIF>"),
                 QStringLiteral("<BIF ID=\"106\"><S>BITY</S><BI>104</BI></BIF>"));
    TVKD2VCLCustomFieldsCorrectFrame frame;
    auto* formuls = new model::TVKD2Formuls;
    frame.Formuls()->SetFormuls(formuls);
    platform::TStringList lines;
    lines.SetText(form);
    ASSERT_TRUE(formuls->LoadFromStrings(lines));
    // The document is loaded after the form it is filled in for, as its design comes from that
    // form.
    ASSERT_TRUE(printtest::LoadTestFormInto(*formuls, {QStringLiteral("pagerender_doc.xml")}));
    model::TVKD2FormulData* doc = formuls->FormulDataByID(QStringLiteral("DOC-1"));
    ASSERT_NE(doc, nullptr);
    frame.SetFieldsCorrect(new model::TVKD2FieldsCorrect(doc->FormulDesign()));
    frame.Init();
    Editor* editor = frame.FieldsCorrectPositionEditor();
    model::TVKD2FieldDefinition* box = doc->FormulDesign()->DataFieldsDefinitions()->FieldByID(104);
    // No page panel is given, and the field must still open.
    ASSERT_TRUE(editor->OpenEdit(nullptr, box, true));
    EXPECT_FALSE(editor->Editor()->isEnabled());
    EXPECT_EQ(editor->MarkerColor(), Editor::kLime);
    editor->CloseEdit();
    // The value read from the document is unchanged. Had opening the field worked as a click on
    // the check box, the first position would have flipped and given 001.
    EXPECT_EQ(platform::VarToStr(doc->FieldDataList().ItemBySymbol(QStringLiteral("BITY"))->GetValue(0)),
              QStringLiteral("101"));
}

TEST(CorrectionFrame, TheMarkerBlinksEverySecondAndThePagesFollowTheTypingPause)
{
    print::TManualPrintTimerSource timers;
    // Installed before the fixture is made, so the frame and its editor run on the manual clock.
    // Nothing fires until Advance moves the time.
    platform::InstallService<print::IPrintTimerSource>(&timers);
    {
        // The inner block destroys the frame while the timer source is still installed and alive.
        CfrFixture f;
        f.Choose(QStringLiteral("NAZWISKO"));
        ASSERT_EQ(f.Ed()->MarkerColor(), Editor::kLime);
        // One millisecond short of the second must change nothing; the next one completes it.
        timers.Advance(999);
        EXPECT_EQ(f.Ed()->MarkerColor(), Editor::kLime);
        timers.Advance(1);
        EXPECT_EQ(f.Ed()->MarkerColor(), Editor::kGreen);
        timers.Advance(1000);
        EXPECT_EQ(f.Ed()->MarkerColor(), Editor::kLime);
        // A moved place: the correction rectangle is made once the typing pauses 500 ms.
        f.Type(100, 1200, 801, 61);
        EXPECT_TRUE(f.frame->Timer1Active());
        // 400 ms and then 100 ms make up the 500 ms pause. The typing changed just the top box, so
        // the pause was started once.
        timers.Advance(400);
        EXPECT_TRUE(f.frame->Timer1Active());
        timers.Advance(100);
        EXPECT_FALSE(f.frame->Timer1Active());
        EXPECT_EQ(f.Rectangles(QStringLiteral("NAZWISKO")).size(), 1u);
        f.Ed()->CloseEdit();
        EXPECT_FALSE(f.Ed()->Blinking());
    }
    // The source is a local variable, so the service must not keep pointing at it after the test
    // ends.
    platform::ResetServiceIf<print::IPrintTimerSource>(&timers);
}
