/*
 * Checks the frame that a field rectangle builds for the sub-fields of its engine field, and the
 * rectangles a form adds for fields drawn without one. The fixture links a form field MAIN to a
 * rectangle and a label, which serve as the template copied for ordinary sub-fields. A test sets
 * the engine field's sub-fields and calls Build, then inspects the frame in the drawing and the
 * definitions in the form's field list. Both are state shared between builds, so several tests
 * build twice to show that a rebuild replaces the earlier result and does not add to it.
 */
#include "builders.h"
#include "fakes.h"

#include "model/newer/vkd5geometry.h"
#include "platform/runtime/stringlist.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace model;
using namespace builders;
using core::TRect;
using interfaces::IFormularzeZUV_DataField;

namespace {

using FieldPtr = IntfPtr<IFormularzeZUV_DataField>;

// A page with the field rectangle of field MAIN (and a label drawn for it), an
// engine field MAIN whose sub-fields each test sets, and a fixed measuring canvas.
class SubFieldFrame : public testing::Test
{
protected:
    // The order matters: elements and the field come first, registration makes their IDs findable,
    // and linking then resolves the field's IDs 10 and 11. The maximum ID is raised to 100, above
    // the IDs 1, 10, 11 and 20 that the tests on this fixture choose by hand.
    SubFieldFrame()
    {
        page = Make<TVKD5DefinicjaRysunkuStrony>(f.keep, 1);
        Add(f.drawing, page);
        rectangle = Make<TVKD5FieldRectangle>(f.keep, 10);
        Value(rectangle, QStringLiteral("R"), Points({{100, 100}, {500, 400}}));
        Value(rectangle, QStringLiteral("FS"), Text("MAIN"));
        label = Make<TVKD5Label>(f.keep, 11);
        Value(label, QStringLiteral("R"), Points({{120, 150}, {480, 350}}));
        Add(page, rectangle);
        Add(page, label);
        main = f.Field<TVKD5StringField>(QStringLiteral("MAIN"), {10, 11});
        f.def->SetMaxID(100);
        f.RegisterAll();
        f.fields->LinkAllGraphicElements();
        engineField = fakes::Field(QStringLiteral("MAIN"), interfaces::vt_Text);
    }

    // Replaces the whole list of sub-fields; the drawing does not change until the next Build.
    void SetSubFields(std::vector<FieldPtr> subFields) { fakes::AsFake(engineField)->subFields = std::move(subFields); }

    // Gives null when no frame results, which is the expected answer for a field without
    // sub-fields. A rebuild may replace the frame together with its contents, so take the pointers
    // anew after each call.
    TVKD5ElementGraficznyZlozony* Build()
    {
        return ObjectAs<TVKD5ElementGraficznyZlozony>(
            rectangle->GetDefinicjaRamkiPodpol(engineField.Get(), canvas.Get()));
    }

    // The frames in the drawing (composites that are neither pages nor figures).
    int FramesInDrawing()
    {
        int frames = 0;
        // The cast alone would also accept pages, which are composites too, so the exact type is
        // compared. Only the drawing's direct children are visited.
        for (int32_t i = 0; i < f.drawing->ElementyCount(); ++i)
            if (auto* c = ObjectAs<TVKD5ElementGraficznyZlozony>(f.drawing->GetElementy(i)))
                frames += typeid(*c) == typeid(TVKD5ElementGraficznyZlozony) ? 1 : 0;
        return frames;
    }

    // Counts instead of looking up, because FieldBySymbol returns a single definition and would
    // not reveal a duplicate left by an earlier build.
    int CountSymbol(const QString& symbol)
    {
        int n = 0;
        for (int32_t i = 0; i < f.fields->ElementyCount(); ++i)
            if (auto* d = ObjectAs<TVKD5DefinicjaPolaDanych>(f.fields->GetElementy(i)))
                n += d->GetSymbol() == symbol ? 1 : 0;
        return n;
    }

    // Collects the direct children whose type is exactly T, leaving out derived types, in the
    // frame's own order. The tests rely on that order when they take the first label as the
    // heading or the last polyline as the outline.
    template <class T>
    static std::vector<T*> Children(TVKD5ElementGraficznyZlozony* frame)
    {
        std::vector<T*> found;
        for (int32_t i = 0; i < frame->ElementyCount(); ++i)
            if (auto* c = ObjectAs<T>(frame->GetElementy(i)); c && typeid(*c) == typeid(T))
                found.push_back(c);
        return found;
    }

    // Makes an engine field whose switches sit inside its value, not in its list of sub-fields,
    // which is how a switch group differs from an ordinary field with sub-fields.
    static FieldPtr Switches(const QString& symbol, const QString& caption, std::vector<FieldPtr> bits)
    {
        FieldPtr group = fakes::Field(symbol, interfaces::vt_Bits, caption);
        fakes::AsFake(group)->value = core::New<fakes::TFakeBitsValue>(std::move(bits));
        return group;
    }

    // Declared first and so destroyed last: the raw pointers below refer to objects that this
    // fixture keeps alive.
    TFormFixture f;
    TVKD5DefinicjaRysunkuStrony* page = nullptr;
    TVKD5FieldRectangle* rectangle = nullptr;
    TVKD5Label* label = nullptr;
    TVKD5StringField* main = nullptr;
    FieldPtr engineField;
    IntfPtr<fakes::TFixedCanvas> canvas{core::New<fakes::TFixedCanvas>()};
};

// Follows one rectangle through no frame, a frame, and no frame again. IsDefinicjaRamkiPodpol is
// true when there are sub-fields to show or a frame left to remove, so it is already true before
// the first Build and still true after the sub-fields are taken away.
TEST_F(SubFieldFrame, FieldWithoutSubFieldsRemovesThePreviousFrame)
{
    EXPECT_FALSE(rectangle->IsDefinicjaRamkiPodpol(engineField.Get()));
    SetSubFields({fakes::Field(QStringLiteral("S1"), interfaces::vt_Text, QStringLiteral("Pierwsze"))});
    EXPECT_TRUE(rectangle->IsDefinicjaRamkiPodpol(engineField.Get()));
    TVKD5ElementGraficznyZlozony* frame = Build();
    ASSERT_TRUE(frame);
    // The rectangle remembers its frame by ID, and the same ID must find the frame through the
    // form.
    EXPECT_EQ(rectangle->IDDefinicjiRamkiPodpol(), frame->GetID());
    EXPECT_EQ(ObjectAs<TVKD5ElementGraficznyZlozony>(f.def->FindByID(frame->GetID())), frame);
    EXPECT_EQ(FramesInDrawing(), 1);
    EXPECT_EQ(CountSymbol(QStringLiteral("S1")), 1);

    SetSubFields({});
    EXPECT_TRUE(rectangle->IsDefinicjaRamkiPodpol(engineField.Get())); // the frame still exists
    // Building with no sub-fields is what cleans up: it clears the remembered ID, takes the frame
    // out of the drawing and removes the definition made for S1.
    EXPECT_FALSE(Build());
    EXPECT_EQ(rectangle->IDDefinicjiRamkiPodpol(), 0);
    EXPECT_EQ(FramesInDrawing(), 0);
    EXPECT_EQ(CountSymbol(QStringLiteral("S1")), 0);
    EXPECT_FALSE(rectangle->IsDefinicjaRamkiPodpol(engineField.Get()));
    EXPECT_FALSE(rectangle->GetDefinicjaRamkiPodpol(nullptr, canvas.Get()));
}

// SUB1 already has a definition in the form, while SUB2 has to be given one. The form's own
// definition must be used and survive a rebuild, whereas the generated one may be replaced but
// never doubled.
TEST_F(SubFieldFrame, BuildingTwiceKeepsTheFormsOwnDefinitions)
{
    auto* own = f.Field<TVKD5StringField>(QStringLiteral("SUB1"));
    Value(own, QStringLiteral("CP"), Text("z formularza"));
    SetSubFields({fakes::Field(QStringLiteral("SUB1"), interfaces::vt_Text, QStringLiteral("Pierwsze")),
                  fakes::Field(QStringLiteral("SUB2"), interfaces::vt_Float, QStringLiteral("Drugie"))});
    ASSERT_TRUE(Build());
    // Recorded so that the second build can be compared with it. If the links to the first frame's
    // copies were not dropped, the count would rise from 2 to 4.
    const int32_t ownLinks = own->ElementSkojarzonyCount();
    EXPECT_EQ(ownLinks, 2); // copies of the rectangle and the label
    auto* sub2 = f.fields->FieldBySymbol(QStringLiteral("SUB2"));
    // The generated definition's class follows the engine field's type, here vt_Float.
    ASSERT_TRUE(dynamic_cast<TVKD5FloatField*>(sub2));

    TVKD5ElementGraficznyZlozony* frame = Build();
    ASSERT_TRUE(frame);
    EXPECT_EQ(FramesInDrawing(), 1);
    EXPECT_EQ(f.fields->FieldBySymbol(QStringLiteral("SUB1")), own);
    EXPECT_EQ(CountSymbol(QStringLiteral("SUB1")), 1);
    EXPECT_EQ(CountSymbol(QStringLiteral("SUB2")), 1);
    EXPECT_NE(f.fields->FieldBySymbol(QStringLiteral("SUB2")), nullptr);
    EXPECT_EQ(own->ElementSkojarzonyCount(), ownLinks);
    // The form's caption wins over "Pierwsze", the caption supplied by the engine field.
    EXPECT_EQ(own->GetCaptionForUser(), "z formularza");
    EXPECT_EQ(f.fields->ElementyCount(), 3); // MAIN, SUB1 and one SUB2

    // The copies of the template's field rectangle edit the sub-field.
    std::vector<TVKD5FieldRectangle*> copies = Children<TVKD5FieldRectangle>(frame);
    // One copy per sub-field, in sub-field order. The template's rectangle starts at x = 100, so
    // its copy is shifted by -90 to reach x = 10.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->DefinicjaPolaDanych(), own);
    EXPECT_EQ(copies[0]->FieldSymbol(), "SUB1");
    // A copy starts without a frame of its own, although the rectangle it was copied from has one.
    EXPECT_EQ(copies[0]->IDDefinicjiRamkiPodpol(), 0);
    EXPECT_EQ(copies[1]->DefinicjaPolaDanych(), f.fields->FieldBySymbol(QStringLiteral("SUB2")));
    // Copies are moved so that the template's top-left point sits at (10, y).
    EXPECT_EQ(copies[0]->GetRect().Left, 10);
}

// The longer heading appears when a sub-field's caption contains the phrase asking to choose the
// right sub-field. The rows show that the phrase may stand anywhere in the caption and that case
// is ignored, also for Polish letters such as Ł and Ś.
TEST_F(SubFieldFrame, HeadingAsksToChooseWhenACaptionSaysSo)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Zwykłe pole", "Dane uzupełniające:"},
        {"Proszę WYBIERZ WŁAŚCIWE PODPOLE", "Dane uzupełniające (należy wybrać właściwe podpole):"},
        {"wybierz Właściwe podpole", "Dane uzupełniające (należy wybrać właściwe podpole):"},
    };
    for (const auto& [caption, heading] : cases) {
        SCOPED_TRACE(caption);
        SetSubFields({fakes::Field(QStringLiteral("S1"), interfaces::vt_Text, QString::fromUtf8(caption))});
        TVKD5ElementGraficznyZlozony* frame = Build();
        ASSERT_TRUE(frame);
        std::vector<TVKD5Label*> labels = Children<TVKD5Label>(frame);
        // Asks for at least two labels, not exactly two, because the copy of the template's label
        // can be among them.
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ(labels[0]->GetTextDefault(), QString::fromUtf8(heading));
        EXPECT_EQ(labels[0]->GetFont()->GetStyle(), 1u << fsItalic);
        EXPECT_EQ(labels[0]->GetFont()->GetColor(), 0xFF0000u);
        EXPECT_EQ(labels[0]->Points(), (core::TPoints{{10, 5}, {1010, 305}}));
        EXPECT_EQ(labels[1]->GetTextDefault(), QString::fromUtf8(caption));
    }
}

// Each switch in the group gets its own boolean definition and its own drawn parts, while the
// group field itself gets no definition. The template's rectangle and label are not copied here,
// as the exact counts below show.
TEST_F(SubFieldFrame, SwitchGroupGetsOneCheckBoxPerSwitch)
{
    SetSubFields(
        {Switches(QStringLiteral("GRP"), QStringLiteral("Wybór"),
                  {fakes::Field(QStringLiteral("B1"), interfaces::vt_Bool, QStringLiteral("Tak"), QStringLiteral("1.")),
                   fakes::Field(QStringLiteral("B2"), interfaces::vt_Bool, QStringLiteral("Nie")),
                   fakes::Field(QStringLiteral("B3"), interfaces::vt_Bool, QStringLiteral("Może"))})});
    TVKD5ElementGraficznyZlozony* frame = Build();
    ASSERT_TRUE(frame);

    for (const char* symbol : {"B1", "B2", "B3"}) {
        SCOPED_TRACE(symbol);
        auto* def = dynamic_cast<TVKD5BooleanField*>(f.fields->FieldBySymbol(QString::fromLatin1(symbol)));
        ASSERT_TRUE(def);
        EXPECT_EQ(def->ElementSkojarzonyCount(), 5); // box, caption, border, two ticks
        EXPECT_EQ(def->GetTempGraphicsID()->Count(), 4); // the caption has no ID
    }
    EXPECT_EQ(f.fields->FieldBySymbol(QStringLiteral("B1"))->GetSymbolForUser(), "1.");
    EXPECT_EQ(f.fields->FieldBySymbol(QStringLiteral("GRP")), nullptr);

    std::vector<TVKD5Label*> labels = Children<TVKD5Label>(frame);
    ASSERT_EQ(labels.size(), 5u); // heading, the group's caption, three switch captions
    EXPECT_EQ(labels[1]->GetTextDefault(), "Wybór");
    EXPECT_EQ(Children<TVKD5FieldRectangle>(frame).size(), 3u);
    EXPECT_EQ(Children<TVKD5Rectangle>(frame).size(), 3u);
    std::vector<TVKD5PolyLine*> lines = Children<TVKD5PolyLine>(frame);
    ASSERT_EQ(lines.size(), 7u); // two ticks per switch and one group outline
    // The group outline comes after the ticks of its switches, so it is the last polyline.
    TVKD5PolyLine* outline = lines.back();
    // Five points describe four corners, the fifth repeating the first to close the shape.
    ASSERT_EQ(outline->GetXY()->Count(), 5);
    EXPECT_EQ(outline->GetXY()->GetItem(0), outline->GetXY()->GetItem(4));
    EXPECT_EQ(outline->GetPen()->GetWidth(), 10);
    // The group reaches past the last check box.
    const TRect lastBox = Children<TVKD5Rectangle>(frame).back()->GetRect();
    EXPECT_EQ(outline->GetXY()->GetItem(2).Y, lastBox.Bottom + 75);
    // Each tick carries a filter on its visibility; the first one's holds the single entry "1".
    // The pointer is asserted first because the next line reads through it.
    ASSERT_TRUE(lines[0]->GetVisibleFilter());
    EXPECT_EQ(lines[0]->GetVisibleFilter()->CommaText(), "1");

    // A second build leaves one frame and one set of switch definitions.
    ASSERT_TRUE(Build());
    EXPECT_EQ(FramesInDrawing(), 1);
    // MAIN plus B1, B2 and B3. If the first build's definitions had stayed, there would be seven.
    EXPECT_EQ(f.fields->ElementyCount(), 4);
}

// The box is 400 high, so one caption height is smaller and the other larger. At 300 the caption
// starts (400 - 300) / 2 = 50 below the top of the box; at 500 the box starts (500 - 400) / 2 = 50
// below the top of the caption. Whichever is smaller moves down.
TEST_F(SubFieldFrame, CheckBoxCaptionIsCentredOnTheBox)
{
    for (int32_t height : {300, 500}) {
        SCOPED_TRACE(height);
        // The canvas reports this height for the text "Tak", which keeps the layout independent of
        // the fonts installed.
        canvas->heights = {{QStringLiteral("Tak"), height}};
        SetSubFields({Switches(QStringLiteral("GRP"), QString(),
                               {fakes::Field(QStringLiteral("B1"), interfaces::vt_Bool, QStringLiteral("Tak"))})});
        TVKD5ElementGraficznyZlozony* frame = Build();
        ASSERT_TRUE(frame);
        const TRect box = Children<TVKD5FieldRectangle>(frame).at(0)->GetRect();
        // Linked element 1 is the caption, after the box at 0. The qualified call runs the base
        // class's GetRect without virtual dispatch.
        const TRect caption =
            ObjectAs<TVKD5Label>(f.fields->FieldBySymbol(QStringLiteral("B1"))->GetElementSkojarzony(1))
                ->TVKD5ElementGraficzny::GetRect(false);
        EXPECT_EQ(box.Bottom - box.Top, 400);
        EXPECT_EQ(box.Left, 10);
        EXPECT_EQ(caption.Left, 10 + 400 + 100);
        // Comparing the sums of top and bottom compares the centres without a division that could
        // round.
        EXPECT_EQ(caption.Top + caption.Bottom, box.Top + box.Bottom); // same centre
        if (height == 300) {
            EXPECT_EQ(caption.Top, box.Top + 50);
        } else {
            EXPECT_EQ(box.Top, caption.Top + 50);
        }
    }
}

// For a symbol with a tilde, the part before it names a main field: "K~1" takes its graphics, data
// link and section from K. "NOPE~1" names no existing field, so it falls back on MAIN's graphics
// and gets no data link.
TEST_F(SubFieldFrame, TildeSymbolTakesTemplateAndDataLinkFromItsMainField)
{
    auto* other = Make<TVKD5Rectangle>(f.keep, 20);
    Value(other, QStringLiteral("R"), Points({{1000, 1000}, {1200, 1100}}));
    Add(page, other);
    auto* linked = f.Field<TVKD5StringField>(QStringLiteral("K"), {20});
    Value(linked, QStringLiteral("LS"), Text("link"));
    Value(linked, QStringLiteral("DS"), Text("sec"));
    // Element 20 and field K were added after the fixture's constructor had registered and linked
    // everything, so both steps are repeated, the linking just for K.
    f.RegisterAll();
    linked->LinkGraphicElements();

    SetSubFields({fakes::Field(QStringLiteral("K~1"), interfaces::vt_Text),
                  fakes::Field(QStringLiteral("NOPE~1"), interfaces::vt_Text)});
    TVKD5ElementGraficznyZlozony* frame = Build();
    ASSERT_TRUE(frame);
    auto* withLink = f.fields->FieldBySymbol(QStringLiteral("K~1"));
    ASSERT_TRUE(withLink);
    EXPECT_EQ(withLink->GetDataLinkSymbols(), "link");
    EXPECT_EQ(withLink->GetDataSectionSymbol(), "sec");
    ASSERT_EQ(withLink->ElementSkojarzonyCount(), 1);
    EXPECT_TRUE(ObjectAs<TVKD5Rectangle>(withLink->GetElementSkojarzony(0)));
    // K's rectangle starts at x = 1000 and its copy at 10, so the shift is worked out from the
    // template in use, not from MAIN's.
    EXPECT_EQ(ObjectAs<TVKD5Rectangle>(withLink->GetElementSkojarzony(0))->GetRect().Left, 10);

    auto* without = f.fields->FieldBySymbol(QStringLiteral("NOPE~1"));
    ASSERT_TRUE(without);
    EXPECT_EQ(without->GetDataLinkSymbols(), "");
    EXPECT_EQ(without->ElementSkojarzonyCount(), 2); // copies of MAIN's rectangle and label
}

// When the drawing has a layer with the symbol "cf", the frame uses that very object. Otherwise it
// gets a layer of its own, "cfpp", which is not added to the drawing, so the layer count stays 0.
TEST_F(SubFieldFrame, FrameLayerIsTheDrawingsOrItsOwn)
{
    SetSubFields({fakes::Field(QStringLiteral("S1"), interfaces::vt_Text, QStringLiteral("x"))});
    TVKD5ElementGraficznyZlozony* frame = Build();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetLayer()->GetSymbol(), "cfpp");
    EXPECT_EQ(frame->GetLayer()->GetCaption(), "Opisy podpól");
    EXPECT_EQ(f.drawing->LayerCount(), 0);

    auto* cf = Make<TVKD5Layer>(f.keep);
    Value(cf, QStringLiteral("S"), Text("cf"));
    f.drawing->AssignLayers({IntfPtr<IVKD5Layer>(static_cast<IVKD5Layer*>(cf))});
    // The layer is picked during the build, so a new build is needed before the assigned one shows
    // up.
    frame = Build();
    ASSERT_TRUE(frame);
    EXPECT_EQ(ObjectAs<TVKD5Layer>(frame->GetLayer()), cf);
    EXPECT_EQ(canvas->fontName, "Arial");
}

// Three fields cover the choices: A has labels but no rectangle and gets one, B already has a
// rectangle and stays as it is, and C has no graphics to surround and gets nothing. Label 3
// belongs to both A and B, so B's rectangle must not count for A.
TEST(MissingFieldRectangles, FieldDrawnWithoutRectangleGetsOneOverItsGraphics)
{
    TFormFixture f;
    auto* page = Make<TVKD5DefinicjaRysunkuStrony>(f.keep, 1);
    Add(f.drawing, page);
    auto* a = Make<TVKD5Label>(f.keep, 2);
    Value(a, QStringLiteral("R"), Points({{0, 0}, {10, 10}}));
    auto* b = Make<TVKD5Label>(f.keep, 3);
    Value(b, QStringLiteral("R"), Points({{20, 0}, {30, 10}}));
    auto* existing = Make<TVKD5FieldRectangle>(f.keep, 4);
    Value(existing, QStringLiteral("R"), Points({{0, 50}, {10, 60}}));
    for (auto* e : std::initializer_list<TVKD5ElementGraficzny*>{a, b, existing})
        Add(page, e);
    auto* drawn = f.Field<TVKD5StringField>(QStringLiteral("A"), {2, 3});
    auto* boxed = f.Field<TVKD5StringField>(QStringLiteral("B"), {3, 4});
    auto* bare = f.Field<TVKD5StringField>(QStringLiteral("C"));
    f.RegisterAll();
    f.fields->LinkAllGraphicElements();
    // Runs after linking, since a field's linked elements tell whether a rectangle is missing and
    // what area it has to cover.
    f.def->CreateMissingFieldRectangles();

    ASSERT_EQ(drawn->ElementSkojarzonyCount(), 3);
    auto* made = ObjectAs<TVKD5FieldRectangle>(drawn->GetElementSkojarzony(2));
    ASSERT_TRUE(made);
    // The smallest rectangle around both labels: x from 0 to 10 and from 20 to 30 together give 0
    // to 30, including the gap between them.
    EXPECT_EQ(made->GetRect(), (TRect{0, 0, 30, 10}));
    EXPECT_EQ(made->Parent(), page);
    EXPECT_EQ(made->DefinicjaPolaDanych(), drawn);
    // The new rectangle is reached through its parent and its field, and carries no ID of its own.
    EXPECT_EQ(made->GetID(), 0);
    EXPECT_EQ(page->ElementyCount(), 4);
    EXPECT_EQ(boxed->ElementSkojarzonyCount(), 2);
    EXPECT_EQ(bare->ElementSkojarzonyCount(), 0);
}

} // namespace
