/*
 * Loads form definitions from XML text and checks the resulting object tree, the sharing of
 * drawing attributes and the reported errors. Load runs a new parser and loader on each text and
 * copies the results into a TLoad, which outlives both. The tests then find elements by ID or walk
 * the drawing and the field definitions. One larger definition comes from a test data file, while
 * the error and pen cases use short inline texts. Raw pointers taken from a definition are valid
 * only while its TLoad is held.
 */
#include "model/newer/datasections.h"
#include "model/newer/fielddefs.h"
#include "model/newer/fieldrectangle.h"
#include "model/newer/formdefinition.h"
#include "model/newer/graphics.h"
#include "model/newer/xmlloader.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testdata.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace model;
using core::TRect;
using platform::IntfPtr;

namespace {

// Everything a test needs after the loader is gone: a counted reference to the definition, the
// error texts in the loader's order, and the number of distinct attribute objects of each kind.
struct TLoad
{
    IntfPtr<IVKD5DefinicjaFormularza> definition;
    QStringList errors;
    int layers = 0, pens = 0, brushes = 0, fonts = 0;
};

TLoad Load(const QString& text)
{
    // A parser of its own for each call, so no state passes from one load to the next.
    IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    TVKD5XMLLoader loader(parser);
    platform::TStringList lines;
    lines.SetText(text);
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    TLoad result;
    result.definition = loader.DefinicjaFormularza();
    // The errors belong to the loader, which is local, so they are copied out before it is
    // destroyed.
    for (int32_t i = 0; i < loader.ErrorCount(); ++i)
        result.errors << loader.GetErrors(i);
    result.layers = loader.LayerCount();
    result.pens = loader.PenCount();
    result.brushes = loader.BrushCount();
    result.fonts = loader.FontCount();
    return result;
}

QString Fixture(const char* name)
{
    QFile file(testsupport::TestDataPath(QStringLiteral("newer/") + QString::fromLatin1(name)));
    // EXPECT is used because ASSERT can only return from a void function. If the file cannot be
    // opened, the failure is recorded and the text comes back empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// Finds an element by ID and casts it to the class the test expects. The result is an unowned
// pointer, so the definition must stay held while it is used.
template <class T>
T* ById(TVKD5DefinicjaFormularza* def, int32_t id)
{
    return ObjectAs<T>(def->FindByID(id));
}

TEST(DefinitionLoader, LoadsTheTwoPageFixtureIntoTheExpectedTree)
{
    // Kept in a named variable for the whole test, since every pointer below leads into its
    // definition.
    const TLoad load = Load(Fixture("twopage.xml"));
    EXPECT_EQ(load.errors, QStringList());
    auto* def = ObjectAs<TVKD5DefinicjaFormularza>(load.definition);
    ASSERT_TRUE(def);

    // Header.
    EXPECT_EQ(def->GetSymbol(), "PIT-T");
    EXPECT_EQ(def->GetVersion(), "3");
    EXPECT_EQ(def->GetCaption(), "Zeznanie próbne");
    EXPECT_EQ(def->GetHeaderCaptionForErr(), "[PIT-T ]");
    EXPECT_EQ(def->GetDefaultThousadChar(), u' ');
    EXPECT_EQ(def->GetFormulInternalVersion(), 12);
    EXPECT_TRUE(def->GetFormulTestVersion());

    // Drawing: two pages numbered by "DP" read before "GRAPHICS".
    TVKD5DefinicjaRysunkuFormularza* drawing = def->Drawing();
    ASSERT_TRUE(drawing);
    ASSERT_EQ(drawing->ElementyCount(), 2);
    auto* first = ObjectAs<TVKD5DefinicjaRysunkuStrony>(drawing->GetElementy(0));
    auto* second = ObjectAs<TVKD5DefinicjaRysunkuStrony>(drawing->GetElementy(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetPageNumber(), 1);
    EXPECT_EQ(second->GetPageNumber(), 2);
    EXPECT_EQ(first->GetMargin()->GetValue(), (core::TPoint{100, 200}));
    // Attributes are not children; page 1 keeps its six elements and the field
    // rectangle made for P2.
    EXPECT_EQ(first->ElementyCount(), 7);
    // Page 2 is counted separately; the rectangle made for P2 went to page 1.
    EXPECT_EQ(second->ElementyCount(), 4);

    // Equal attributes are one object; the current attributes carry on.
    EXPECT_EQ(load.layers, 2);
    // These counts come from the loader: two layers but one pen, brush and font for all the
    // elements of both pages.
    EXPECT_EQ(load.pens, 1);
    EXPECT_EQ(load.brushes, 1);
    EXPECT_EQ(load.fonts, 1);
    ASSERT_EQ(drawing->LayerCount(), 2);
    auto* line = ById<TVKD5PolyLine>(def, 10);
    auto* memo = ById<TVKD5MemoLabel>(def, 20);
    auto* inFigure = ById<TVKD5PolyLine>(def, 22);
    auto* ellipse = ById<TVKD5Ellipse>(def, 23);
    ASSERT_TRUE(line && memo && inFigure && ellipse);
    EXPECT_EQ(line->GetLayer()->GetSymbol(), "bg");
    // Compares pointers, not contents: the line, the memo and the line inside the figure must
    // refer to the very same layer object.
    EXPECT_EQ(line->GetLayer(), memo->GetLayer());
    EXPECT_EQ(inFigure->GetLayer(), memo->GetLayer());
    EXPECT_EQ(ellipse->GetLayer()->GetSymbol(), "other");
    // The ellipse lies on another layer but still has the same pen, so a change of layer leaves
    // the current pen in place.
    EXPECT_EQ(line->GetPen(), ellipse->GetPen());
    EXPECT_EQ(line->GetPen()->GetWidth(), 10);
    // Styles are bit sets, with the enumerator as the bit number, so a single style is 1 shifted
    // left by it.
    EXPECT_EQ(line->GetBrush()->GetStyle(), 1u << bsClear);
    EXPECT_EQ(line->GetFont()->GetName(), "Arial");
    EXPECT_EQ(line->GetFont()->GetStyle(), 1u << fsBold);
    EXPECT_EQ(memo->MarginLeftType(), lmt_Fixed);
    EXPECT_EQ(memo->MarginLeft(), 5);
    EXPECT_EQ(ById<TVKD5CellLabel>(def, 13)->CellSize(), (core::TPoint{50, 60}));
    EXPECT_EQ(ById<TVKD5CellLabel>(def, 13)->Align(), la_Right);
    EXPECT_EQ(ById<TVKD5Label>(def, 11)->GetTextDefault(), "Imię"); // the quotes are the parser's

    // IDs: the largest includes the layers'; new IDs count on from it.
    EXPECT_EQ(def->MaxID(), 130);
    // NewID changes the definition's state, so the largest ID has to be checked before this call.
    EXPECT_EQ(def->NewID(), 131);
    EXPECT_TRUE(ById<TVKD5Figure>(def, 21));

    // Field definitions, their graphics and the rectangles made after loading.
    TVKD5DefinicjaPolDanych* fields = def->FieldDefinitions();
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->ElementyCount(), 4);
    auto* p1 = fields->FieldBySymbol(QStringLiteral("P1"));
    ASSERT_EQ(p1->ElementSkojarzonyCount(), 2);
    // The link works both ways: the field lists its graphics, and the rectangle points back to the
    // field.
    EXPECT_EQ(ById<TVKD5FieldRectangle>(def, 12)->DefinicjaPolaDanych(), p1);
    ASSERT_TRUE(p1->GetDataSection());
    EXPECT_EQ(p1->GetDataSection()->Nazwa(), "Sekcja pierwsza");

    // The lookup returns the common field class; the cast also proves that P2 was created as a
    // currency field.
    auto* p2 = dynamic_cast<TVKD5CurrencyField*>(fields->FieldBySymbol(QStringLiteral("P2")));
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->DefaultValue().Raw(), 12346);
    EXPECT_EQ(p2->Settings().Round, 0.01);
    ASSERT_EQ(p2->ElementSkojarzonyCount(), 3); // 14, 15 once, and the rectangle made for it
    // Made rectangles are appended after the graphics named in the text, so with three entries it
    // is the one at index 2.
    auto* made = ObjectAs<TVKD5FieldRectangle>(p2->GetElementSkojarzony(2));
    ASSERT_TRUE(made);
    // The differences between the coordinates give 300 by 100 here, and 400 by 100 for P3 below.
    EXPECT_EQ(made->GetRect(), (TRect{0, 395, 300, 495}));
    // The new rectangle becomes a child of the first page, which is why that page has 6 + 1 = 7
    // elements.
    EXPECT_EQ(made->Parent(), first);

    auto* p3 = fields->FieldBySymbol(QStringLiteral("P3"));
    ASSERT_EQ(p3->ElementSkojarzonyCount(), 2);
    EXPECT_EQ(ObjectAs<TVKD5FieldRectangle>(p3->GetElementSkojarzony(1))->GetRect(), (TRect{0, 0, 400, 100}));
    // A field can end up with no graphics at all; no rectangle is made for P4.
    EXPECT_EQ(fields->FieldBySymbol(QStringLiteral("P4"))->ElementSkojarzonyCount(), 0);
}

TEST(DefinitionLoader, LoadingTwiceGivesTwoIndependentDefinitions)
{
    const QString text = Fixture("twopage.xml");
    const TLoad a = Load(text);
    const TLoad b = Load(text);
    ASSERT_TRUE(a.definition && b.definition);
    // Both definitions are held at the same time, so different addresses really mean different
    // objects, for the roots as well as for element 10.
    EXPECT_NE(a.definition.Get(), b.definition.Get());
    EXPECT_NE(a.definition->FindByID(10).Get(), b.definition->FindByID(10).Get());
}

TEST(DefinitionLoader, BadInputIsReportedAndTheRestLoads)
{
    // The definition flag tells whether a definition must result. The listed errors must be among
    // those reported, and others may appear beside them; an empty list means that none may be
    // reported.
    struct Case
    {
        const char* xml;
        bool definition;
        QStringList errors;
    };
    // The first case must stay first, because it is loaded again after the loop. Its unknown
    // element is reported twice, once with the full path and once with the name of its parent.
    // Only the text with a foreign root gives no definition; an unknown attribute or child still
    // leaves one.
    const Case cases[] = {
        {"<FDEF S=\"X\"><DC>,</DC><GRAPHICS><PD ID=\"1\"><XX/><PL "
         "ID=\"2\"><XY>0,0,1,1</XY></PL></PD></GRAPHICS></FDEF>",
         true,
         {"Nieznana nazwa \"/root/FDEF/GRAPHICS/PD/XX\".", "Niezdefiniowana gałąź \"XX\" w elemencie \"PD\"."}},
        {"<FDEF S=\"X\" Q=\"1\"><DC>,</DC></FDEF>", true, {"Nieznany atrybut \"Q\" w gałęzi \"/root/FDEF\"."}},
        {"<FDEF S=\"X\"><FIELDSDEF><OF><S>A</S><X>abc</X></OF></FIELDSDEF></FDEF>", true, {}},
        {"<OTHER><DC>,</DC></OTHER>", false, {"Nieznana nazwa \"/root/OTHER\"."}},
        {"<FDEF S=\"X\"><GRAPHICS><PD><FN><N>Arial</N><Charset>238</Charset></FN></PD></GRAPHICS></FDEF>",
         true,
         {"Niezdefiniowana gałąź \"Charset\" w elemencie \"FN\"."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The messages and texts contain Polish letters, so the literals are decoded as UTF-8.
        const TLoad load = Load(QString::fromUtf8(c.xml));
        EXPECT_EQ(bool(load.definition), c.definition);
        for (const QString& error : c.errors)
            EXPECT_TRUE(load.errors.contains(error))
                << error.toStdString() << " in " << load.errors.join('|').toStdString();
        // Without this check an empty list would prove nothing, as the loop above would not run.
        if (c.errors.isEmpty()) {
            EXPECT_EQ(load.errors, QStringList());
        }
    }
    // The element after the unknown one still loads.
    const TLoad load = Load(QString::fromUtf8(cases[0].xml));
    EXPECT_TRUE(ObjectAs<TVKD5PolyLine>(load.definition->FindByID(2)));
}

TEST(DefinitionLoader, ElementsBeforeAnyPenKeepTheirOwnEmptyPen)
{
    const TLoad load = Load(
        QStringLiteral("<FDEF S=\"X\"><GRAPHICS><PD><PL ID=\"1\"><XY>0,0,5,5</XY></PL><PEN><C>255</C><W>30</W></PEN>"
                       "<PL ID=\"2\"><XY>0,0,5,5</XY></PL><PL><XY>1,1</XY></PL></PD></GRAPHICS></FDEF>"));
    ASSERT_TRUE(load.definition);
    auto* def = ObjectAs<TVKD5DefinicjaFormularza>(load.definition);
    auto* before = ById<TVKD5PolyLine>(def, 1);
    auto* after = ById<TVKD5PolyLine>(def, 2);
    EXPECT_EQ(before->GetPen()->GetColor(), 0u);
    EXPECT_EQ(before->GetPen()->GetWidth(), 0);
    EXPECT_EQ(after->GetPen()->GetColor(), 255u);
    // The element without an ID is registered but not indexed.
    EXPECT_EQ(def->AllElementsCount(), 5); // drawing, page, three lines
    EXPECT_FALSE(def->FindByID(0));
    // The text has no FIELDSDEF, so the pointer is null rather than an empty collection; code that
    // uses it has to check first.
    EXPECT_EQ(def->FieldDefinitions(), nullptr);
}

} // namespace
