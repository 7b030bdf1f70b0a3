/*
 * Checks the section of a form that holds its field definitions: reading it from XML, writing it
 * back, and finding the field that shows a given graphic element. Definitions come either from a
 * text passed through the parser or from NewField, and in both cases end up in the section of a
 * test design, which also collects the reading errors. The look-up by element answers from an
 * index. Several tests therefore ask once before they change links, IDs or fields, so that a stale
 * index would show.
 */
#include "fielddesign.h"

#include "model/older/xmlparser.h"

#include "platform/runtime/stringlist.h"

#include <gtest/gtest.h>

using namespace model;
using testsupport::FieldDesign;
using testsupport::TestField;

namespace {

// The result of the reading is not returned. Tests look at the section and at the errors collected
// by its design.
void LoadDefinitions(TVKD2DataFieldsDefinitions& section, const QString& text)
{
    TVKD2XMLParser parser;
    parser.SetXML(text);
    section.LoadFromNode(parser, parser.DocumentElement());
}

QString Saved(TVKD2DataFieldsDefinitions& section)
{
    platform::TStringList lines;
    section.SaveToStrings(lines, true, false);
    return lines.Text();
}

// The section holds the new field from here on, so tests do not delete it. The order of the calls
// matters, because the look-up by element prefers earlier fields.
TestField* NewField(FieldDesign& design, int id, std::initializer_list<int> elements)
{
    auto* field = new TestField(&design);
    field->SetID(id);
    for (int e : elements)
        field->AddGraphicElementID(e, false);
    design.fields->AddFieldDefinition(field);
    return field;
}

// Mixes the accepted spellings on purpose: SF and StringField, GID and GraphicID, the symbol as an
// attribute or as a child element. Inside a quoted value a doubled quote stands for one quote, and
// the quotes protect the comma in the caption.
const QString kFieldsDef = QStringLiteral(
    "<FIELDSDEF>"
    "<SF ID=\"7\" SYMBOL=\"K_1\"><SV>\"1. Nazwisko\"</SV><GID>12,13</GID><CP>\"Nazwisko, imię \"\"pierwsze\"\"\"</CP>"
    "<NE>1</NE><TV>ignored</TV></SF>"
    "<StringField S=\"K_2\"><GraphicID>20</GraphicID></StringField>"
    "<SF ID=\"9\"><S>K_3</S></SF>"
    "</FIELDSDEF>");

} // namespace

TEST(FieldDefinition, ReadsTheCommonKeys)
{
    FieldDesign design;
    LoadDefinitions(*design.fields, kFieldsDef);
    ASSERT_EQ(design.fields->Count(), 3);
    TVKD2FieldDefinition* first = design.fields->FieldDefinition(0);
    EXPECT_EQ(first->ID(), 7);
    EXPECT_EQ(first->Symbol(), QStringLiteral("K_1"));
    EXPECT_EQ(first->DisplaySymbol(), QStringLiteral("1. Nazwisko"));
    EXPECT_EQ(first->Caption(), QStringLiteral("Nazwisko, imię \"pierwsze\""));
    EXPECT_TRUE(first->NoEditing());
    ASSERT_EQ(first->GraphicElementCount(), 2);
    EXPECT_EQ(first->GraphicElementID(1), 13);
    // An index past the last link gives 0 and does not fail.
    EXPECT_EQ(first->GraphicElementID(2), 0);
    EXPECT_EQ(design.fields->FieldDefinition(1)->Symbol(), QStringLiteral("K_2"));
    EXPECT_EQ(design.fields->FieldDefinition(2)->Symbol(), QStringLiteral("K_3"));
    EXPECT_TRUE(design.errors.isEmpty());
}

// Neither error stops the reading: the SF after them still becomes a field. The child of the
// misplaced PEN causes no report of its own.
TEST(FieldDefinition, ReadingReportsMisplacedAndUnknownChildren)
{
    FieldDesign design;
    LoadDefinitions(*design.fields, QStringLiteral("<FIELDSDEF><PEN><C>1</C></PEN><NOSUCH/><SF S=\"A\"/></FIELDSDEF>"));
    EXPECT_EQ(design.fields->Count(), 1);
    EXPECT_EQ(
        design.errors,
        QStringList({QStringLiteral("Niewłaściwe miejsce elementu PEN."), QStringLiteral("Nieznany element NOSUCH.")}));
}

// Every parameter is written, so that a section written and read back is the same.
TEST(FieldDefinition, WrittenSectionReadsBackTheSame)
{
    FieldDesign design;
    LoadDefinitions(*design.fields, kFieldsDef);
    design.fields->FieldDefinition(1)->AddGraphicElementID(99, true); // made at run time: not written
    const QString text = Saved(*design.fields);
    // The tag closes right after the ID, so the other values, the symbol included, are written as
    // child elements even where they were read from attributes.
    EXPECT_TRUE(text.contains(QStringLiteral("<SF ID=\"7\">"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("<GID>12,13</GID>"))) << qPrintable(text);
    // The digits 99 occur nowhere in the source text, so finding them could only mean that the
    // run-time link was written.
    EXPECT_FALSE(text.contains(QStringLiteral("99"))) << qPrintable(text);

    FieldDesign again;
    LoadDefinitions(*again.fields, text);
    ASSERT_EQ(again.fields->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TVKD2FieldDefinition* a = design.fields->FieldDefinition(i);
        TVKD2FieldDefinition* b = again.fields->FieldDefinition(i);
        EXPECT_EQ(b->ID(), a->ID());
        EXPECT_EQ(b->Symbol(), a->Symbol());
        EXPECT_EQ(b->DisplaySymbol(), a->DisplaySymbol());
        EXPECT_EQ(b->Caption(), a->Caption());
        EXPECT_EQ(b->NoEditing(), a->NoEditing());
        // Temporary links are left out of the expected side. For the second field, 20 and 99 on
        // the original become just 20 on the one read back.
        std::vector<TRGraphicElementsID> stored;
        for (const TRGraphicElementsID& e : a->GraphicElementsID())
            if (!e.Temporary)
                stored.push_back(e);
        EXPECT_EQ(b->GraphicElementsID(), stored);
    }
    // Writing what was read back gives the same text, so repeated saving does not let the section
    // drift.
    EXPECT_EQ(Saved(*again.fields), text);
}

TEST(FieldDefinition, EmptySectionIsWrittenEmpty)
{
    FieldDesign design;
    // Only the element itself is compared. The white space around it is trimmed away.
    EXPECT_EQ(Saved(*design.fields).trimmed(), QStringLiteral("<FIELDSDEF/>"));
}

TEST(FieldDefinition, GraphicElementIDRemoveKeepsTheOthersInOrder)
{
    FieldDesign design;
    TestField* field = NewField(design, 1, {5, 7, 9, 7});
    // One call removes every link with that ID: 5,7,9,7 becomes 5,9. A second call finds nothing
    // and says so with false.
    EXPECT_TRUE(field->GraphicElementIDRemove(7));
    ASSERT_EQ(field->GraphicElementCount(), 2);
    EXPECT_EQ(field->GraphicElementID(0), 5);
    EXPECT_EQ(field->GraphicElementID(1), 9);
    EXPECT_FALSE(field->GraphicElementIDRemove(7));
}

TEST(FieldDefinition, FieldByElementIDPrefersTheFirstAndMainFields)
{
    FieldDesign design;
    TestField* main = NewField(design, 1, {10, 13});
    TestField* other = NewField(design, 2, {11, 12});
    TestField* sub = NewField(design, 3, {12, 13});
    // Sub-fields are named by field ID. The index now takes main, then sub, then other, and the
    // first field to show an element keeps it. Element 12 therefore goes to sub, though other was
    // added earlier.
    main->subFields = {3};
    EXPECT_EQ(design.fields->GetFieldByElementID(10), main);
    // A sub-field is indexed right after its main field, before later fields.
    EXPECT_EQ(design.fields->GetFieldByElementID(12), sub);
    // Shown by the main field and by its sub-field: the main field.
    EXPECT_EQ(design.fields->GetFieldByElementID(13), main);
    EXPECT_EQ(design.fields->GetFieldByElementID(11), other);
    EXPECT_EQ(design.fields->GetFieldByElementID(99), nullptr);
    EXPECT_EQ(sub->DataFieldByID(2), other);
    EXPECT_EQ(sub->DataFieldByID(4), nullptr);
}

// The index follows links, fields and IDs that change after the first look-up.
TEST(FieldDefinition, FieldByElementIDFollowsEveryChange)
{
    FieldDesign design;
    TestField* a = NewField(design, 1, {10});
    // A miss is asked for first, so that the index already exists when the link to 20 is added.
    EXPECT_EQ(design.fields->GetFieldByElementID(20), nullptr);
    a->AddGraphicElementID(20, true);
    EXPECT_EQ(design.fields->GetFieldByElementID(20), a);
    a->GraphicElementIDRemove(10);
    EXPECT_EQ(design.fields->GetFieldByElementID(10), nullptr);
    TestField* b = NewField(design, 2, {30});
    EXPECT_EQ(design.fields->GetFieldByElementID(30), b);
    design.fields->RemoveFieldDefinition(b);
    EXPECT_EQ(design.fields->GetFieldByElementID(30), nullptr);
    TestField* c = NewField(design, 5, {40});
    // No field has the ID 6 yet, so this sub-field leads nowhere and 40 still belongs to c.
    a->subFields = {6};
    EXPECT_EQ(design.fields->GetFieldByElementID(40), c);
    a->AddGraphicElementID(40, false);
    // Changing an ID alone can turn a field into a sub-field, so it has to refresh the index too.
    c->SetID(6); // now a sub-field of a, which shows 40 too
    EXPECT_EQ(design.fields->GetFieldByElementID(40), a);
    design.fields->Clear();
    EXPECT_EQ(design.fields->GetFieldByElementID(20), nullptr);
}

// Sub-fields that name each other do not hang the index.
TEST(FieldDefinition, SubFieldLoopStops)
{
    FieldDesign design;
    TestField* a = NewField(design, 1, {10});
    TestField* b = NewField(design, 2, {20});
    // Field 1 leads to 2 and 2 leads back to 1. Each field must be visited without end being
    // possible, and each still answers for its own element.
    a->subFields = {2};
    b->subFields = {1};
    EXPECT_EQ(design.fields->GetFieldByElementID(20), b);
    EXPECT_EQ(design.fields->GetFieldByElementID(10), a);
}

TEST(FieldDefinition, DuplicateCopiesTheCommonFields)
{
    FieldDesign design;
    LoadDefinitions(*design.fields, kFieldsDef);
    TVKD2FieldDefinition* source = design.fields->FieldDefinition(0);
    // The duplicate keeps the ID of its source. It belongs to the caller and not to the section,
    // hence the delete at the end.
    auto* copy = static_cast<TVKD2FieldDefinition*>(source->GetDuplicate(true));
    EXPECT_EQ(copy->ID(), 7);
    EXPECT_EQ(copy->Symbol(), source->Symbol());
    EXPECT_EQ(copy->Caption(), source->Caption());
    EXPECT_EQ(copy->GraphicElementsID(), source->GraphicElementsID());
    EXPECT_TRUE(copy->NoEditing());
    delete copy;
}
