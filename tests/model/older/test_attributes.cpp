/*
 * Checks pens, brushes, fonts and layers along three paths: values read from XML or from parameter
 * lists, values given back by GetParamValues, and the records that Paint adds to a metafile. Read
 * covers the first path by parsing a small text and loading the attribute from its root element.
 * Each test declares its FakeDesign before the attributes built on it, so the design is destroyed
 * after them. Where a test paints, TPaintParams only points at a metafile that the test itself
 * owns.
 */
#include "fakedesign.h"

#include "model/older/attributes.h"
#include "model/older/xmlparser.h"
#include "render/canvas/scaler.h"
#include "tests/support/testkit.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace model;
using testsupport::FakeDesign;

namespace {

using platform::Variant;

TVariants Values(std::initializer_list<Variant> v)
{
    return TVariants(v);
}

// Reads an attribute from its XML text, as the figure reader does.
template <class T>
std::unique_ptr<T> Read(FakeDesign& d, const QString& xml, bool* answer = nullptr)
{
    // The parser ends with this call while the attribute lives on in the caller, so whatever the
    // tests check later must have been taken over by LoadFromNode.
    TVKD2XMLParser parser;
    parser.SetXML(xml);
    auto a = std::make_unique<T>(&d);
    // Without an answer pointer a refused load does not stop the test; it shows only in the values
    // checked afterwards.
    const bool ok = a->LoadFromNode(parser, parser.DocumentElement());
    if (answer)
        *answer = ok;
    return a;
}

TEST(PenAttribute, StyleReadingBuildsThePlainOrTheExtendedRecord)
{
    const Variant solid(QStringLiteral("Solid")), dash(QStringLiteral("Dash")), dot(QStringLiteral("Dot"));
    struct Case
    {
        const char* name;
        TVariants values;
        bool taken;
        // The style is a set with one bit per member, while flags holds the Windows PS_ value, so
        // the two numbers differ for the same pen.
        TVKD2PenStyles style;
        bool extended;
        uint32_t flags;
    };
    // The pen adds PS_GEOMETRIC to each extended record, even if the style lacks psGEOMETRIC.
    // Solid with a bevel join gives 0 + 4096 + 65536 = 69632. PS_ENDCAP_ROUND is 0, so round ends
    // show in Style() but leave the dash flags at 65537. Dot alone already needs the extended
    // form; solid or clear alone stays plain.
    const Case cases[] = {
        {"solid", {solid}, true, PenStyleBit(psSolid), false, PS_SOLID},
        {"dash, round ends",
         {dash, Variant(QStringLiteral("EndcapRound"))},
         true,
         TVKD2PenStyles(PenStyleBit(psDash) | PenStyleBit(psENDCAP_ROUND)),
         true,
         PS_DASH | PS_ENDCAP_ROUND | PS_GEOMETRIC},
        // 160 = clear and geometric.
        {"mask 160",
         {Variant(int32_t(160))},
         true,
         TVKD2PenStyles(PenStyleBit(psClear) | PenStyleBit(psGEOMETRIC)),
         true,
         PS_NULL | PS_GEOMETRIC},
        // A solid pen with a join style needs the extended form.
        {"solid, bevel",
         {solid, Variant(QStringLiteral("JoinBevel"))},
         true,
         TVKD2PenStyles(PenStyleBit(psSolid) | PenStyleBit(psJOIN_BEVEL)),
         true,
         PS_SOLID | PS_JOIN_BEVEL | PS_GEOMETRIC},
        // An unknown name is refused; the other values are kept.
        {"unknown name",
         {dot, Variant(QStringLiteral("Wavy"))},
         false,
         PenStyleBit(psDot),
         true,
         PS_DOT | PS_GEOMETRIC},
        {"clear", {Variant(QStringLiteral("clear"))}, true, PenStyleBit(psClear), false, PS_NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesign d;
        TVKD2Pen pen(&d);
        // The flag is set on a pen that has not been painted yet; afterwards the test expects both
        // the flag and a finished record.
        pen.Include(bgs_transform);
        EXPECT_EQ(pen.AddParamValues(QStringLiteral("STYLE"), c.values), c.taken);
        EXPECT_EQ(pen.Style(), c.style);
        TVKD2MetaGraphic g;
        TPaintParams params;
        params.MetaGraphic = &g;
        pen.Paint(&params);
        EXPECT_TRUE(pen.Has(bgs_transform));
        ASSERT_EQ(g.Count(), 1);
        if (c.extended) {
            // The branches assert rather than expect, because the next lines dereference the
            // pointer. Just one of the two records may exist at a time.
            ASSERT_NE(pen.ExtLogPen(), nullptr);
            EXPECT_EQ(pen.LogPen(), nullptr);
            EXPECT_EQ(pen.ExtLogPen()->elpPenStyle, c.flags);
            // No width was given, so 100 is what a new pen brings to the record.
            EXPECT_EQ(pen.ExtLogPen()->elpWidth, 100u);
            EXPECT_NE(dynamic_cast<TMetaUseExtPen*>(g.Records(0)), nullptr);
        } else {
            ASSERT_NE(pen.LogPen(), nullptr);
            EXPECT_EQ(pen.ExtLogPen(), nullptr);
            EXPECT_EQ(pen.LogPen()->lopnStyle, c.flags);
            EXPECT_NE(dynamic_cast<TMetaUsePen*>(g.Records(0)), nullptr);
        }
    }
}

TEST(PenAttribute, WritesBackAndRebuildsAfterChanges)
{
    FakeDesign d;
    auto pen = Read<TVKD2Pen>(d, QStringLiteral("<PEN ID=\"3\"><C>255</C><W>40</W><S>Dash</S></PEN>"));
    EXPECT_EQ(pen->ID(), 3);
    struct Row
    {
        int index;
        const char* key;
        int value;
        bool isNull;
    };
    // Parameters are numbered from 1. The style comes back as its bit mask, not as the name "Dash"
    // it was read from.
    const Row rows[] = {{1, "C", 255, false}, {2, "W", 40, false}, {3, "S", PenStyleBit(psDash), false}};
    for (const Row& r : rows) {
        FZ_ROW(r.index);
        QString key;
        TVariants v;
        // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
        // check.
        bool isNull = true;
        ASSERT_TRUE(pen->GetParamValues(r.index, key, v, isNull));
        EXPECT_EQ(key, QLatin1String(r.key));
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].AsInteger(), r.value);
        EXPECT_EQ(isNull, r.isNull);
    }
    // Solid is the default style, so GetParamValues now reports the parameter as null.
    pen->SetStyle(PenStyleBit(psSolid));
    QString key;
    TVariants v;
    bool isNull = false;
    pen->GetParamValues(3, key, v, isNull);
    EXPECT_TRUE(isNull);

    TPaintParams params;
    // Transform builds the pen's record without a metafile; params carries none here.
    pen->Transform(&params);
    ASSERT_NE(pen->LogPen(), nullptr);
    pen->ScaleSize(TVKD2Scaler(0.5f, 0.5f, static_cast<const TVKD2CustomCanvas*>(nullptr)));
    EXPECT_EQ(pen->Width(), 20);
    // Scaling must drop the flag. Otherwise the next Transform could keep the record made for
    // width 40 instead of building one for 40 * 0.5 = 20.
    EXPECT_FALSE(pen->Has(bgs_transform));
    pen->Transform(&params);
    EXPECT_EQ(pen->LogPen()->lopnWidth.X, 20);
    // The stored colour keeps red in its lowest byte: 255 is 0x0000FF, pure red.
    EXPECT_EQ(pen->LogPen()->lopnColor, RGBColor(255, 0, 0));

    // GetDuplicate hands over a new object, which copy owns; p2 only looks at it.
    std::unique_ptr<TVKD2BasicGraph> copy(pen->GetDuplicate(true));
    auto* p2 = static_cast<TVKD2Pen*>(copy.get());
    EXPECT_EQ(p2->Width(), 20);
    EXPECT_EQ(p2->Color(), 255);
    EXPECT_EQ(p2->LogPen(), nullptr); // records are not copied
}

TEST(BrushAttribute, StylesAndHatches)
{
    struct Case
    {
        const char* style;
        uint8_t number;
        uint32_t lbStyle, hatch;
    };
    // The last row gives the style as digits: "5" is read as a number and ends at the same hatch
    // as "BDiagonal".
    const Case cases[] = {
        {"Solid", 0, BS_SOLID, 0},
        {"Clear", 1, BS_NULL, 0},
        {"Horizontal", 2, BS_HATCHED, HS_HORIZONTAL},
        {"Vartical", 3, BS_HATCHED, HS_VERTICAL},
        {"FDiagonal", 4, BS_HATCHED, HS_FDIAGONAL},
        {"BDiagonal", 5, BS_HATCHED, HS_BDIAGONAL},
        {"Cross", 6, BS_HATCHED, HS_CROSS},
        {"DiagCross", 7, BS_HATCHED, HS_DIAGCROSS},
        {"5", 5, BS_HATCHED, HS_BDIAGONAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        FakeDesign d;
        auto brush =
            Read<TVKD2Brush>(d, QStringLiteral("<BRUSH><C>16711680</C><S>%1</S></BRUSH>").arg(QLatin1String(c.style)));
        EXPECT_EQ(brush->Style(), c.number);
        TVKD2MetaGraphic g;
        TPaintParams params;
        params.MetaGraphic = &g;
        brush->Paint(&params);
        ASSERT_EQ(g.Count(), 1);
        auto* rec = dynamic_cast<TMetaUseBrush*>(g.Records(0));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->RBrush.lbStyle, c.lbStyle);
        EXPECT_EQ(rec->RBrush.lbHatch, c.hatch);
        // 16711680 is 0xFF0000, and the highest of the three bytes is blue.
        EXPECT_EQ(rec->RBrush.lbColor, RGBColor(0, 0, 255));
        QString key;
        TVariants v;
        bool isNull = false;
        brush->GetParamValues(2, key, v, isNull);
        // Only style 0 counts as null, yet its value is still delivered, so the next line can read
        // it.
        EXPECT_EQ(isNull, c.number == 0);
        EXPECT_EQ(v.at(0).AsInteger(), c.number);
    }
    FakeDesign d;
    TVKD2Brush brush(&d);
    EXPECT_FALSE(brush.AddParamValues(QStringLiteral("S"), Values({Variant(QStringLiteral("Dotted"))})));
    // Style numbers run from 0 to 7. A refused value, whether name or number, leaves the style at
    // 0.
    EXPECT_FALSE(brush.AddParamValues(QStringLiteral("S"), Values({Variant(int32_t(9))})));
    EXPECT_EQ(brush.Style(), 0);
}

TEST(FontAttribute, StyleNamesMasksAndMembers)
{
    struct Case
    {
        const char* style;
        TFontStyles expected;
    };
    // The digit 3 has two meanings. Alone it is the mask 1 + 2, bold and italic; in "0,3" it is
    // member 3, whose bit is 8, so the result is 1 + 8 = 9.
    const Case cases[] = {
        {"Bold", fsBold},
        {"B,I", TFontStyles(fsBold | fsItalic)},
        {"Undeline,SO", TFontStyles(fsUnderline | fsStrikeOut)},
        // A lone number is the bit mask the writer gives: 3 is bold and italic.
        {"3", TFontStyles(fsBold | fsItalic)},
        {"8", fsStrikeOut},
        // In a list, numbers are style members.
        {"0,3", TFontStyles(fsBold | fsStrikeOut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        FakeDesign d;
        auto font = Read<TVKD2Font>(d, QStringLiteral("<FONT><S>%1</S></FONT>").arg(QLatin1String(c.style)));
        EXPECT_EQ(font->Style(), c.expected);
        // What is written reads back the same.
        QString key;
        TVariants v;
        bool isNull = true;
        font->GetParamValues(3, key, v, isNull);
        EXPECT_FALSE(isNull);
        TVKD2Font again(&d);
        // The written form has to be one the reader takes as a mask: 9 from "0,3" must come back
        // as bold and strikeout, not as a member number.
        again.AddParamValues(key, v);
        EXPECT_EQ(again.Style(), c.expected);
    }
}

TEST(FontAttribute, NameWeightAndColour)
{
    FakeDesign d;
    auto font = Read<TVKD2Font>(d, QStringLiteral("<FONT><N>Tahoma CE</N><C>65280</C><W>700</W><CS>238</CS></FONT>"));
    // Only a closing " CE" is cut off, so "Courier CEE" below stays whole.
    EXPECT_EQ(font->FontName(), QStringLiteral("Tahoma"));
    font->SetFontName(QStringLiteral("Times New Roman CE"));
    EXPECT_EQ(font->FontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(font->Charset(), 238);
    font->SetFontName(QStringLiteral("Courier CEE"));
    EXPECT_EQ(font->FontName(), QStringLiteral("Courier CEE"));
    const struct
    {
        int stored, weight;
    } weights[] = {{0, 100}, {-5, 100}, {1000, 100}, {33468, 700}, {700, 700}, {-33468, 700}};
    // SetWeight keeps the number as given and Weight() works out the usable one. 33468 is 32768 +
    // 700 and yields 700 with either sign, while 0, -5 and 1000 fall back to 100.
    for (const auto& w : weights) {
        font->SetWeight(w.stored);
        EXPECT_EQ(font->Weight(), w.weight) << w.stored;
    }
    font->SetWeight(33468);
    QString key;
    TVariants v;
    bool isNull = false;
    font->GetParamValues(4, key, v, isNull);
    EXPECT_EQ(v.at(0).AsInteger(), 33468); // the stored weight is written
    TVKD2MetaGraphic g;
    TPaintParams params;
    params.MetaGraphic = &g;
    font->Paint(&params);
    // Painting a font records its text colour and nothing else; 65280 is 0x00FF00, green.
    ASSERT_EQ(g.Count(), 1);
    EXPECT_EQ(dynamic_cast<TMetaTextColor*>(g.Records(0))->FColor, RGBColor(0, 255, 0));
}

TEST(LayerAttribute, ReadsWritesAndRecordsEvenAnEmptySymbol)
{
    FakeDesign d;
    auto layer = Read<TVKD2Layer>(d, QStringLiteral("<LAYER ID=\"9\"><S>ZAL</S><CP>Załącznik</CP></LAYER>"));
    EXPECT_EQ(layer->Symbol(), QStringLiteral("ZAL"));
    EXPECT_EQ(layer->Caption(), QStringLiteral("Załącznik"));
    EXPECT_EQ(layer->ID(), 9);
    // The layer takes no ID as a parameter.
    EXPECT_FALSE(layer->AddParamValues(QStringLiteral("ID"), Values({Variant(int32_t(2))})));
    QString key;
    TVariants v;
    bool isNull = true;
    ASSERT_TRUE(layer->GetParamValues(2, key, v, isNull));
    EXPECT_EQ(key, QStringLiteral("CP"));
    EXPECT_EQ(v.at(0).AsString(), QStringLiteral("Załącznik"));

    TVKD2MetaGraphic g;
    TPaintParams params;
    params.MetaGraphic = &g;
    // With layer X already in use, a skipped empty layer would leave later drawing on X, so the
    // empty symbol needs a record of its own.
    g.UseLayer(QStringLiteral("X"));
    TVKD2Layer empty(&d);
    empty.Paint(&params);
    ASSERT_EQ(g.Count(), 2);
    EXPECT_NE(dynamic_cast<TMetaUseLayer*>(g.Records(1)), nullptr);
}

TEST(InternalFont, LogoFaceTakesTheDefaultCharacterSet)
{
    FakeDesign d;
    TVKD2InternalFont font(&d);
    TLogFontW lf;
    lf.lfCharSet = 238;
    lf.lfHeight = -300;
    const QString face = QStringLiteral("Zuv Logo");
    SetFaceName(lf, reinterpret_cast<const char16_t*>(face.utf16()), int(face.size()));
    font.SetLogFont(lf);
    EXPECT_EQ(font.LogFont().lfCharSet, 1);
    EXPECT_EQ(font.LogFont().lfHeight, -300);
    const QString other = QStringLiteral("Arial");
    SetFaceName(lf, reinterpret_cast<const char16_t*>(other.utf16()), int(other.size()));
    // lf still holds 238 from above, so getting 238 back also shows that the logo face changed the
    // font's copy and not the caller's.
    font.SetLogFont(lf);
    EXPECT_EQ(font.LogFont().lfCharSet, 238);
    TVKD2MetaGraphic g;
    TPaintParams params;
    params.MetaGraphic = &g;
    font.Paint(&params);
    EXPECT_EQ(g.Count(), 1);
}

} // namespace
