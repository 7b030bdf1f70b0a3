// The form set, its designs and painters with field definitions, field values and
// correction sets.
#include "model/older/corrections.h"
#include "model/older/fielddefinition.h"
#include "model/older/fieldrectangle.h"
#include "model/older/formuls.h"
#include "model/older/pagepainter.h"
#include "model/older/xmlparser.h"
#include "platform/runtime/stringlist.h"
#include "render/canvas/canvas.h"

#include <gtest/gtest.h>

using namespace model;

namespace {

// A page with a label per field, a check-box group of two boxes and a correction set.
const char* const kFieldsDefinition = R"(<FDEF SYMBOL="F" VERSION="1"><GRAPH>
<PD ID="1"><R>0,0,10000,10000</R>
  <LL ID="21"><R>1000,1000,5000,1500</R><TX>x</TX></LL>
  <LL ID="22"><R>1000,2000,5000,2500</R><TX>x</TX></LL>
  <LL ID="23"><R>1000,3000,1500,3500</R><TX>x</TX></LL>
  <LL ID="24"><R>2000,3000,2500,3500</R><TX>x</TX></LL>
  <LL ID="25"><R>6000,1000,9000,1500</R><TX>static</TX></LL>
</PD>
<FIELDSDEF>
  <SF ID="100"><S>NAZWISKO</S><GID>21</GID></SF>
  <CF ID="101"><S>KWOTA</S><GID>22</GID><D>2</D></CF>
  <BIF ID="102"><S>WYBOR</S><BI>103,104</BI></BIF>
  <BF ID="103"><S>WYBOR_1</S><GID>23</GID><BI>102</BI></BF>
  <BF ID="104"><S>WYBOR_2</S><GID>24</GID><BI>102</BI></BF>
</FIELDSDEF>
<FSC ID="K1" TITLE="Korekta"><FC S="NAZWISKO"><XY>1100,1050,5100,1550</XY></FC></FSC>
</GRAPH></FDEF>)";

// The document leaves out KWOTA, so tests can see a value being created for a field that has none.
// The inner quotes are part of the text and keep the comma in "Kowalski, Jan" from splitting the
// value.
const char* const kDocument = R"(<DOCDATA ID="D1"><FDS>"F"</FDS><FDV>"1"</FDV>
<S S="NAZWISKO"><V>"Kowalski, Jan"</V></S><B S="WYBOR"><V>"01"</V></B></DOCDATA>)";

// The caller owns the list. Where the result is dereferenced inside a call, the temporary lives
// until that full expression ends, so the callee can read it but the reference must not be kept.
std::unique_ptr<platform::TStringList> LinesOf(const QString& text)
{
    auto lines = std::make_unique<platform::TStringList>();
    lines->SetText(text);
    return lines;
}

// Gives a test its own set, so changes to values or handlers stay within that test. A failed load
// is reported from the constructor but does not stop the test, because the fatal assertions of
// gtest return from the function and cannot be used in a constructor.
struct LoadedSet
{
    TVKD2Formuls set;
    LoadedSet()
    {
        // XML permits a single outermost element, hence the added root around the two fragments.
        // The definition goes first because a document looks for its definition while it is being
        // read.
        EXPECT_TRUE(set.LoadFromStrings(*LinesOf(QStringLiteral("<root>") + QString::fromUtf8(kFieldsDefinition)
                                                 + QString::fromUtf8(kDocument) + QStringLiteral("</root>"))));
    }
    // Both accessors dereference entry 0 unchecked, so they hold only after a load that produced
    // one definition and one document.
    TVKD2FormulData& Doc() { return *set.GetFormulData(0); }
    TVKD2FormulDesign& Design() { return *set.GetFormulDefinition(0)->FormulDesign(); }
};

// Errors are stored on the object that met them, so an empty list on the set alone does not prove
// a faultless load. This gathers the lists of the set, then of each definition with its design,
// then of the documents.
QStringList AllErrors(TVKD2Formuls& set)
{
    QStringList errors;
    const auto add = [&errors](const platform::TStringList& list) {
        for (int i = 0; i < list.Count(); ++i)
            errors << list.Strings(i);
    };
    add(set.ErrorsList());
    for (int i = 0; i < set.FormulDefinitionCount(); ++i) {
        add(set.GetFormulDefinition(i)->ErrorsList());
        add(set.GetFormulDefinition(i)->FormulDesign()->ErrorsList());
    }
    for (int i = 0; i < set.FormulDataCount(); ++i)
        add(set.GetFormulData(i)->ErrorsList());
    return errors;
}

} // namespace

TEST(FormulFields, ValuesAreBoundToFieldsAndMissingOnesCreated)
{
    LoadedSet s;
    EXPECT_TRUE(AllErrors(s.set).isEmpty()) << AllErrors(s.set).join(u'\n').toStdString();
    TVKD2DataList& values = s.Doc().FieldDataList();
    TVKD2DataFieldsDefinitions* fields = s.Design().DataFieldsDefinitions();
    // Fatal, because the comparisons below call through this pointer.
    ASSERT_NE(fields, nullptr);
    // Read values keep their place; a value per field without one is added.
    ASSERT_EQ(values.Items(0)->Symbol(), QStringLiteral("NAZWISKO"));
    // Pointers are compared, so the value must refer to the very definition object held by the
    // design, not to an equal copy.
    EXPECT_EQ(values.Items(0)->FieldDefGraph(), fields->FieldByID(100));
    // KWOTA is absent from the document text, so finding it shows that the load added it. The
    // lower-case spelling shows that symbols are matched without regard to case.
    ASSERT_NE(values.ItemBySymbol(QStringLiteral("kwota")), nullptr);
    EXPECT_EQ(values.ItemBySymbol(QStringLiteral("KWOTA"))->FieldDefGraph(), fields->FieldByID(101));
    EXPECT_EQ(values.ItemBySymbol(QStringLiteral("KWOTA"))->FormulData(), &s.Doc());
    EXPECT_EQ(values.ItemBySymbol(QStringLiteral("WYBOR"))->FieldDefGraph(), fields->FieldByID(102));
}

TEST(FormulFields, TheSetAnswersFieldTextsOfItsDocuments)
{
    LoadedSet s;
    bool exist = false;
    QString text;
    TRParamForFieldData param;
    // Symbol and document ID are both given in the other letter case and must still match NAZWISKO
    // and D1.
    s.set.GetTextForField(QStringLiteral("nazwisko"), 0, QStringLiteral("d1"), exist, text, param);
    EXPECT_TRUE(exist);
    EXPECT_EQ(text, QStringLiteral("Kowalski, Jan"));
    // The text variable still holds "Kowalski, Jan" from the call before, so the empty result
    // below proves that a failed lookup clears it.
    s.set.GetTextForField(QStringLiteral("NAZWISKO"), 0, QStringLiteral("D2"), exist, text, param);
    EXPECT_FALSE(exist);
    EXPECT_TRUE(text.isEmpty());

    // Through the design: an element shows its field's text; a check box is
    // asked as its group's sub-field, numbered from 1.
    TVKD2FormulDesign& design = s.Design();
    EXPECT_TRUE(design.GetVisibleTextAndParamForElement(21, QStringLiteral("D1"), text, param));
    EXPECT_EQ(text, QStringLiteral("Kowalski, Jan"));
    // No field names element 25 in its GID, so there is no field text to show and the answer is
    // false.
    EXPECT_FALSE(design.GetVisibleTextAndParamForElement(25, QStringLiteral("D1"), text, param));
    QStringList asked;
    // The handler is copied before it is replaced, so that the recording wrapper can pass the
    // request on to the set. The wrapper captures locals by reference and is therefore valid only
    // inside this test.
    const TGetTextAndParamForFieldEvent setHandler = design.OnGetTextForField();
    design.SetOnGetTextForField([&](platform::TObject* sender, const QString& symbol, int sub, const QString& id,
                                    bool& e, QString& t, TRParamForFieldData& p) {
        asked << symbol + u'/' + QString::number(sub);
        setHandler(sender, symbol, sub, id, e, t, p);
    });
    EXPECT_TRUE(design.GetVisibleTextAndParamForElement(23, QStringLiteral("D1"), text, param));
    EXPECT_TRUE(design.GetVisibleTextAndParamForElement(24, QStringLiteral("D1"), text, param));
    // Element 23 belongs to field 103, the first box in the list "103,104" of group 102, so it is
    // asked as WYBOR/1. Element 24 leads to field 104, the second in that list, and gives WYBOR/2.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("WYBOR/1"), QStringLiteral("WYBOR/2")}));

    // Default parameters are asked for the field that shows the element.
    TVKD2BasicGraph* askedFor = nullptr;
    // This handler merely notes which object it was asked about. Element 22 is replaced by field
    // 101, whose GID names it, while element 25 has no field and is passed on as itself.
    design.SetOnGetDefaultParams(
        [&](platform::TObject*, TVKD2BasicGraph* e, const QString&, TRDefaultParams&) { askedFor = e; });
    TRDefaultParams params;
    design.GetDefaultParams(design.GetElementByID(22), QStringLiteral("D1"), params);
    EXPECT_EQ(askedFor, design.DataFieldsDefinitions()->FieldByID(101));
    design.GetDefaultParams(design.GetElementByID(25), QStringLiteral("D1"), params);
    EXPECT_EQ(askedFor, design.GetElementByID(25));
}

TEST(FormulFields, WrittenDocumentsReadBackToTheSameValues)
{
    LoadedSet s;
    // KWOTA starts without a value in the document, so this also sends a value created during
    // loading through the writer.
    s.Doc().FieldDataList().ItemBySymbol(QStringLiteral("KWOTA"))->SetValueVisible(0, QStringLiteral("12,50"));
    platform::TStringList lines;
    // The first flag writes the definitions and the second the documents. Both are needed here,
    // since the reloaded document has to find its definition in the same text.
    s.set.SaveToStrings(lines, true, true);
    TVKD2Formuls again;
    ASSERT_TRUE(again.LoadFromStrings(lines));
    EXPECT_TRUE(AllErrors(again).isEmpty()) << AllErrors(again).join(u'\n').toStdString() << lines.Text().toStdString();
    ASSERT_EQ(again.FormulDataCount(), 1);
    TVKD2FormulData* doc = again.GetFormulData(0);
    ASSERT_NE(doc->FormulDesign(), nullptr);
    // The field definitions went with the definition.
    ASSERT_NE(doc->FormulDesign()->DataFieldsDefinitions(), nullptr);
    // Five are the text field, the amount, the check-box group and its two boxes, IDs 100 to 104.
    EXPECT_EQ(doc->FormulDesign()->DataFieldsDefinitions()->Count(), 5);
    // Values are looked up by symbol and not by position, so the order after reading does not
    // matter. The count compared after the loop catches surplus values, which a walk over the
    // originals would miss.
    for (int i = 0; i < s.Doc().FieldDataList().Count(); ++i) {
        TVKD2CustomFieldData* original = s.Doc().FieldDataList().Items(i);
        SCOPED_TRACE(original->Symbol().toStdString());
        TVKD2CustomFieldData* read = doc->FieldDataList().ItemBySymbol(original->Symbol());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->ClassType(), original->ClassType());
        EXPECT_EQ(read->GetValueVisible(0), original->GetValueVisible(0));
        EXPECT_NE(read->FieldDefGraph(), nullptr);
    }
    EXPECT_EQ(doc->FieldDataList().Count(), s.Doc().FieldDataList().Count());
    // So did the correction set, with its field's new place.
    TVKD2FormulDesign* design = doc->FormulDesign();
    ASSERT_EQ(design->FieldsCorrectCount(), 1) << lines.Text().toStdString();
    // The lookup result is cast to the concrete type, so the null check below covers both a
    // missing set and one of another class.
    auto* corrections = dynamic_cast<TVKD2FieldsCorrect*>(design->FieldsCorrectByID(QStringLiteral("K1")));
    ASSERT_NE(corrections, nullptr);
    EXPECT_EQ(corrections->Title(), QStringLiteral("Korekta"));
    ASSERT_EQ(corrections->Count(), 1);
    EXPECT_EQ(corrections->FieldCorrect(0)->FieldSymbol(), QStringLiteral("NAZWISKO"));
}

// A user's correction set counts among those of the design but must stay out of the written
// definition.
TEST(FormulFields, WrittenDefinitionCarriesOnlyItsOwnCorrectionSets)
{
    LoadedSet s;
    auto* owner = new TVKD2FormulDesign;
    std::unique_ptr<TVKD2FormulDesign> user(owner);
    owner->SetFormulSymbol(QStringLiteral("F"));
    owner->SetFormulVersion(QStringLiteral("1"));
    auto* set = new TVKD2FieldsCorrect(owner);
    set->SetID(QStringLiteral("U1"));
    UserFieldsCorrectList().Add(set);
    // Two are the design's own K1 and the user's U1, which is counted because its owner has the
    // same symbol F and version 1.
    ASSERT_EQ(s.Design().FieldsCorrectCount(), 2);
    platform::TStringList lines;
    s.set.SaveToStrings(lines, true, false);
    EXPECT_TRUE(lines.Text().contains(QStringLiteral("<FSC ID=\"K1\"")));
    EXPECT_FALSE(lines.Text().contains(QStringLiteral("U1"))) << lines.Text().toStdString();
    // The user list is shared beyond this set, so U1 has to go before later tests count correction
    // sets.
    UserFieldsCorrectList().Clear();
}

TEST(FormulFields, WrittenNumbersAndFormulasReadBack)
{
    LoadedSet s;
    TVKD2CustomFieldData* amount = s.Doc().FieldDataList().ItemBySymbol(QStringLiteral("KWOTA"));
    amount->SetValue(0, platform::Variant(1234.5));
    // The formula holds a comma and a space, so it must come back as one piece and not be split
    // like a list.
    amount->SetFormula(0, QStringLiteral("=A+B, C"));
    // The expected text is taken from the field before saving, which keeps the test independent of
    // how the number is formatted.
    const QString shown = amount->GetValueVisible(0);
    EXPECT_FALSE(shown.isEmpty());
    platform::TStringList lines;
    s.set.SaveToStrings(lines, true, true);
    TVKD2Formuls again;
    ASSERT_TRUE(again.LoadFromStrings(lines));
    TVKD2CustomFieldData* read = again.GetFormulData(0)->FieldDataList().ItemBySymbol(QStringLiteral("KWOTA"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValueVisible(0), shown);
    EXPECT_EQ(read->Formula(0), QStringLiteral("=A+B, C"));
}

TEST(FormulFields, DuplicateFieldsSectionKeepsTheSecond)
{
    TVKD2FormulDesign design;
    TVKD2XMLParser parser;
    parser.SetXML(QStringLiteral("<GRAPH><FIELDSDEF><SF ID=\"1\"><S>A</S></SF></FIELDSDEF>"
                                 "<FIELDSDEF><SF ID=\"2\"><S>B</S></SF></FIELDSDEF></GRAPH>"));
    // The design reads the GRAPH element directly, so the duplicate is reported in its own error
    // list. Finding B at index 0 shows that the second section replaces the first and is not
    // appended to it.
    design.LoadFromNode(parser, parser.DocumentElement());
    ASSERT_EQ(design.ErrorsList().Count(), 1);
    EXPECT_EQ(design.ErrorsList().Strings(0), QStringLiteral("Zdublowana sekcja FIELDSDEF"));
    ASSERT_NE(design.DataFieldsDefinitions(), nullptr);
    EXPECT_EQ(design.DataFieldsDefinitions()->FieldDefinition(0)->Symbol(), QStringLiteral("B"));
}

TEST(FormulFields, CorrectionSetsOwnThenTheUsersOfTheSameForm)
{
    LoadedSet s;
    TVKD2FormulDesign& design = s.Design();
    ASSERT_EQ(design.FieldsCorrectCount(), 1);
    EXPECT_EQ(design.FieldsCorrectByID(QStringLiteral("K1")), design.FieldsCorrect(0));

    // Adds a set to the shared user list and returns its owner, which the caller must hold and
    // free.
    const auto userSet = [&](const QString& id, const QString& version) {
        // A user set belongs to a design of its form; one of that symbol and version.
        auto* owner = new TVKD2FormulDesign;
        owner->SetFormulSymbol(QStringLiteral("F"));
        owner->SetFormulVersion(version);
        auto* set = new TVKD2FieldsCorrect(owner);
        set->SetID(id);
        UserFieldsCorrectList().Add(set);
        return owner;
    };
    std::unique_ptr<TVKD2FormulDesign> other(userSet(QStringLiteral("U2"), QStringLiteral("2")));
    std::unique_ptr<TVKD2FormulDesign> same(userSet(QStringLiteral("U1"), QStringLiteral("1")));
    // U2 was added first but belongs to version 2, so it is passed over: index 0 is K1, index 1 is
    // U1, and index 2 gives null. The lookup by ID applies the same filter.
    EXPECT_EQ(design.FieldsCorrectCount(), 2);
    EXPECT_EQ(dynamic_cast<TVKD2CustomFieldsCorrect*>(design.FieldsCorrect(1))->ID(), QStringLiteral("U1"));
    EXPECT_EQ(design.FieldsCorrect(2), nullptr);
    EXPECT_EQ(design.FieldsCorrectByID(QStringLiteral("U1")), design.FieldsCorrect(1));
    EXPECT_EQ(design.FieldsCorrectByID(QStringLiteral("U2")), nullptr);
    UserFieldsCorrectList().Clear();
}

TEST(FormulFields, PainterMovesCorrectedFieldsWhileRecording)
{
    LoadedSet s;
    TVKD2PagePainter* painter = s.Design().NewPagePainter(1, QString());
    painter->SetFieldsCorrectID(QStringLiteral("K1"));
    // One entry per element of the corrected field.
    ASSERT_EQ(painter->CorrectPositionElementsList().Count(), 1);
    auto* entry = dynamic_cast<TCorrectPositionElement*>(painter->CorrectPositionElementsList().GetItems(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ID(), 21);
    EXPECT_EQ(entry->NewPosition, (TPoint{1100, 1050}));
    TVKD2CustomCanvas canvas;
    painter->CreateMetaFile(&canvas, QString(), QStringLiteral("D1"));
    EXPECT_TRUE(painter->HasRecording());
    // The design's element keeps its place.
    EXPECT_EQ(s.Design().GetElementByID(21)->GetRect(nullptr, false).Left, 1000);
    // Taking the correction away must also drop the recording, which was made with the field in
    // its moved place.
    painter->SetFieldsCorrectID(QString());
    EXPECT_EQ(painter->CorrectPositionElementsList().Count(), 0);
    EXPECT_FALSE(painter->HasRecording());
}
