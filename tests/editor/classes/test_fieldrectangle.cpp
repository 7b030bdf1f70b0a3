// The field rectangle on its own: the colour behind a field in each state, and text
// typed into its value shapes.

#include "editor/classes/fieldeditor.h"
#include "tests/editor/classes/pagefixtures.h"

#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;

namespace {

// One row of the fill table. The colour counts only when solid is true; rows without a fill carry
// 0 there and it is not compared.
struct FieldFillCase
{
    const char* name;
    TFieldFillState state;
    TAlphaColor color;
    bool solid;
};

// Sets these four flags and leaves the other members at the defaults of TFieldFillState, so a row
// states only what differs.
TFieldFillState FieldFillState(bool Editing, bool Hover, bool Selected, bool Focused = false)
{
    TFieldFillState s;
    s.Editing = Editing;
    s.Hover = Hover;
    s.Selected = Selected;
    s.Focused = Focused;
    return s;
}

// Takes the state by value, so Change works on a copy: idle, hover and selected stay unchanged and
// can be the base of many rows.
template <typename F>
TFieldFillState FieldFillWith(TFieldFillState S, F Change)
{
    Change(S);
    return S;
}

} // namespace

TEST(FieldRectangle, TheFillFollowsPointerSelectionComputationNotesAndErrors)
{
    const TFieldFillState idle = FieldFillState(true, false, false);
    const TFieldFillState hover = FieldFillState(true, true, false);
    const TFieldFillState selected = FieldFillState(true, false, true);
    // The rows pin which condition wins when several hold. Hover keeps the last six digits of the
    // idle error colour and halves the top byte: 0x7FFF3200 for a high error turns into
    // 0x3FFF3200. A selected field with errors stays 0x3FFFFF00 while focused, but without focus
    // it gets the idle colour, 0x3FFF8000 for mid. The last row has Editing false and gets the
    // idle to-fill colour despite Hover.
    const FieldFillCase cases[] = {
        {"hidden field", FieldFillWith(hover, [](auto& s) { s.Visible = false; }), 0, false},
        {"idle, nothing to fill", idle, 0, false},
        {"idle, to fill", FieldFillWith(idle, [](auto& s) { s.ToFill = true; }), 0x3F90EE90, true},
        {"idle, notes over to fill", FieldFillWith(idle, [](auto& s) { s.ToFill = s.HasNotes = true; }), 0x3F00A2E8,
         true},
        {"idle, info", FieldFillWith(idle, [](auto& s) { s.HighestRange = er_info; }), 0x3F00A2E8, true},
        {"idle, low", FieldFillWith(idle, [](auto& s) { s.HighestRange = er_Low; }), 0x0EFF0000, true},
        {"idle, mid over notes", FieldFillWith(idle, [](auto& s) { s.HasNotes = true, s.HighestRange = er_Mid; }),
         0x3FFF8000, true},
        {"idle, high", FieldFillWith(idle, [](auto& s) { s.HighestRange = er_High; }), 0x7FFF3200, true},
        {"hovered", hover, 0x3FFFFF00, true},
        {"hovered, computed", FieldFillWith(hover, [](auto& s) { s.Resulting = true; }), 0x1F808080, true},
        {"hovered, computed with sub-fields",
         FieldFillWith(hover, [](auto& s) { s.Resulting = s.HasSubFields = true; }), 0x3FFFFF00, true},
        {"hovered, info", FieldFillWith(hover, [](auto& s) { s.HighestRange = er_info; }), 0x1F00A2E8, true},
        {"hovered, low", FieldFillWith(hover, [](auto& s) { s.HighestRange = er_Low; }), 0x07FF0000, true},
        {"hovered, mid", FieldFillWith(hover, [](auto& s) { s.HighestRange = er_Mid; }), 0x1FFF8000, true},
        {"hovered, high", FieldFillWith(hover, [](auto& s) { s.HighestRange = er_High; }), 0x3FFF3200, true},
        {"selected", selected, 0x3FFFFF00, true},
        {"selected, computed", FieldFillWith(selected, [](auto& s) { s.Resulting = true; }), 0x3F808080, true},
        {"selected keeps its colour over errors",
         FieldFillWith(selected, [](auto& s) { s.Focused = true, s.ErrorCount = 1, s.HighestRange = er_High; }),
         0x3FFFFF00, true},
        {"selected, unfocused with errors is idle",
         FieldFillWith(selected, [](auto& s) { s.ErrorCount = 1, s.HighestRange = er_Mid; }), 0x3FFF8000, true},
        {"not editable: hovered is idle",
         FieldFillWith(FieldFillState(false, true, false), [](auto& s) { s.ToFill = true; }), 0x3F90EE90, true},
    };
    for (const FieldFillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TFieldFill fill = FieldFillFor(c.state);
        EXPECT_EQ(fill.Solid, c.solid);
        if (c.solid) {
            // Printed in hex so that a failure can be compared with the table above.
            EXPECT_EQ(fill.Color, c.color) << std::hex << fill.Color;
        }
    }
}

TEST(FieldRectangle, PutTextFeedsEveryValueShapeAndNeverShowsAMarkCode)
{
    pagetest::FixedShapeMetrics metrics;
    // No page, field or data: PutText has to work from the graphic elements alone.
    TFieldRectangle rect(nullptr, nullptr, nullptr);
    auto first = core::NewIntf<TMainText>();
    auto second = core::NewIntf<TMainText>();
    auto box = core::NewIntf<TRectangles>();
    rect.AddGraphicElement(first.Get());
    // A shape between the two texts: the second text gets the value only if PutText goes on past
    // this one.
    rect.AddGraphicElement(box.Get());
    rect.AddGraphicElement(second.Get());

    QString text = QStringLiteral("Lublin");
    rect.PutText(text, false);
    EXPECT_EQ(text, QStringLiteral("Lublin"));
    EXPECT_EQ(rect.Text(), QStringLiteral("Lublin"));
    EXPECT_EQ(first->Text(), QStringLiteral("Lublin"));
    EXPECT_EQ(second->Text(), QStringLiteral("Lublin"));

    // A mark code typed into a text field is no text.
    for (const char* mark : {"!!x", "!!X", "!!-", "!!/", "!!\\"}) {
        SCOPED_TRACE(mark);
        QString typed = QString::fromLatin1(mark);
        // PutText also empties the string it is given, so the caller ends up without the mark too.
        rect.PutText(typed, true);
        EXPECT_TRUE(typed.isEmpty());
        EXPECT_TRUE(first->Text().isEmpty());
        // Puts a text back, so the empty check of the next round cannot pass on what this round
        // cleared.
        rect.PutText(text = QStringLiteral("A"), false);
    }
    // Same two leading characters, another third one: the prefix alone does not make a mark, so
    // the text stays.
    QString other = QStringLiteral("!!=");
    rect.PutText(other, false);
    EXPECT_EQ(second->Text(), QStringLiteral("!!="));
}
