/*
 * Checks how field definitions link to drawn elements, read named values, and supply display
 * formats and shown texts. The form tests create elements and fields, then register them so that
 * IDs can be found, and link last. Values go in by short name through Value, which answers 0 when
 * the definition takes the value and -1 when it refuses it, and are read back through typed
 * getters. The format tests plant different signs in the form, the document, the field and the
 * process-wide settings, so that the answer shows which source won. The remaining tests drive
 * ShownFieldText and the adder helpers with fake engine objects.
 */
#include "builders.h"
#include "fakes.h"

#include "model/newer/documentdata.h"
#include "model/newer/fieldformat.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/services.h"

#include <gtest/gtest.h>

using namespace model;
using namespace builders;

namespace {

// The ID list {11, 99, 12, 11} covers three situations at once: 99 matches no element and is
// skipped, the second 11 is a duplicate and is skipped, and 11 and 12 are linked in list order.
// That leaves the label at index 0 and the rectangle at index 1.
TEST(FieldDefinitions, LinkGraphicElementsOncePerElementAndBindsFieldRectangles)
{
    TFormFixture f;
    auto* page = Make<TVKD5DefinicjaRysunkuStrony>(f.keep, 1);
    Add(f.drawing, page);
    auto* label = Make<TVKD5Label>(f.keep, 11);
    auto* rectangle = Make<TVKD5FieldRectangle>(f.keep, 12);
    Add(page, label);
    Add(page, rectangle);
    auto* field = f.Field<TVKD5StringField>(QStringLiteral("P1"), {11, 99, 12, 11});
    // Registration has to precede linking, because the field holds bare numbers that are resolved
    // to elements by ID.
    f.RegisterAll();
    f.fields->LinkAllGraphicElements();

    ASSERT_EQ(field->ElementSkojarzonyCount(), 2);
    EXPECT_EQ(ObjectAs<TVKD5Label>(field->GetElementSkojarzony(0)), label);
    EXPECT_EQ(ObjectAs<TVKD5FieldRectangle>(field->GetElementSkojarzony(1)), rectangle);
    // An index equal to the count gives an empty result, so callers may probe past the end.
    EXPECT_FALSE(field->GetElementSkojarzony(2));
    // Linking works both ways for a field rectangle: it also learns which field definition it
    // belongs to.
    EXPECT_EQ(rectangle->DefinicjaPolaDanych(), field);

    // A field outside a form definition, or without graphic IDs, links nothing.
    std::vector<Holder> keep;
    // This field sits in its own holder list and belongs to no form, so its ID 11 has nowhere to
    // be looked up, even though the fixture has an element with that ID.
    auto* loose = Make<TVKD5StringField>(keep);
    Value(loose, QStringLiteral("GID"), Ints({11}));
    loose->LinkGraphicElements();
    EXPECT_EQ(loose->ElementSkojarzonyCount(), 0);
    EXPECT_FALSE(f.Field<TVKD5StringField>(QStringLiteral("P2"))->HasTempGraphicsID());
}

// Follows the list of linked elements as it grows to 40 and shrinks to 9, checking that duplicates
// stay out and the order survives removals. An index kept beside the list must be updated on each
// unlink, or later lookups would find removed elements or wrong positions.
TEST(FieldDefinitions, LinksManyElementsOnceAndUnlinksThemInOrder)
{
    // Enough elements that the field looks them up through an index.
    TFormFixture f;
    auto* page = Make<TVKD5DefinicjaRysunkuStrony>(f.keep, 1);
    Add(f.drawing, page);
    std::vector<TVKD5Label*> labels;
    for (int32_t id = 100; id < 140; ++id) {
        labels.push_back(Make<TVKD5Label>(f.keep, id));
        Add(page, labels.back());
    }
    auto* field = f.Field<TVKD5StringField>(QStringLiteral("P1"));
    f.RegisterAll();
    // The second round offers the same 40 labels again and must add none. The links are made
    // directly with LinkElement, as the field was created without graphic IDs.
    for (size_t round = 0; round < 2; ++round)
        for (TVKD5Label* label : labels)
            field->LinkElement(label->AsElement());
    ASSERT_EQ(field->ElementSkojarzonyCount(), 40);

    // Takes out the first, a middle and the last element, the three positions where removal from
    // an ordered list differs.
    for (size_t i : {size_t(0), size_t(20), size_t(39)})
        field->UnlinkElement(labels[i]->AsElement());
    field->UnlinkElement(labels[20]->AsElement()); // no longer linked: nothing happens
    ASSERT_EQ(field->ElementSkojarzonyCount(), 37);
    // With 0, 20 and 39 gone, labels 1 to 19 fill positions 0 to 18, label 21 follows at 19, and
    // label 38 ends the list at 36.
    EXPECT_EQ(ObjectAs<TVKD5Label>(field->GetElementSkojarzony(0)), labels[1]);
    EXPECT_EQ(ObjectAs<TVKD5Label>(field->GetElementSkojarzony(19)), labels[21]);
    EXPECT_EQ(ObjectAs<TVKD5Label>(field->GetElementSkojarzony(36)), labels[38]);

    // Below the index's size again, an unlinked element can be linked anew, once.
    for (size_t i = 1; i < 30; ++i)
        field->UnlinkElement(labels[i]->AsElement());
    // Labels 30 to 38 remain here, nine in all; label 20 was met again in the loop above without
    // effect. Label 0 is appended once as the tenth, at index 9 and not at its old front position,
    // and label 35 is refused because it is still linked.
    field->LinkElement(labels[0]->AsElement());
    field->LinkElement(labels[0]->AsElement());
    field->LinkElement(labels[35]->AsElement());
    ASSERT_EQ(field->ElementSkojarzonyCount(), 10);
    EXPECT_EQ(ObjectAs<TVKD5Label>(field->GetElementSkojarzony(8)), labels[38]);
    EXPECT_EQ(ObjectAs<TVKD5Label>(field->GetElementSkojarzony(9)), labels[0]);
}

// Feeds named values to five kinds of field and reads back what was stored. Which names are known
// depends on the field's type: DEC is taken by the float field but refused by the date field, and
// R is taken by the float field but refused by the ordinal one.
TEST(FieldDefinitions, ReadsCommonAndTypedValues)
{
    std::vector<Holder> keep;
    auto* text = Make<TVKD5StringField>(keep);
    struct Case
    {
        TVKD5DefinicjaPolaDanych* field;
        const char* name;
        Holder value;
        int32_t result;
    };
    auto* number = Make<TVKD5FloatField>(keep);
    auto* date = Make<TVKD5DateField>(keep);
    auto* flag = Make<TVKD5BooleanField>(keep);
    auto* ordinal = Make<TVKD5OrdinalField>(keep);
    // The rows run in order on shared objects, so a refused row tests more than its -1. Text "V"
    // first takes "abc" and then refuses the integer 1, and the check below still finds "abc".
    // Likewise lower-case "s" is refused, as names are case-sensitive, and the symbol stays "P_1".
    const Case cases[] = {
        {text, "S", Text("P_1"), 0},
        {text, "SV", Text("1."), 0},
        {text, "CP", Text("Nazwa"), 0},
        {text, "TEXTVISIBLE", Text("x"), 0},
        {text, "NE", Bool(true), 0},
        {text, "ML", Int(40), 0},
        {text, "MASK", Text("99-999"), 0},
        {text, "V", Text("abc"), 0},
        {text, "V", Int(1), -1},
        {text, "s", Text("lower"), -1},
        {number, "DC", Text("ab"), 0},
        {number, "DEC", Int(2), 0},
        {number, "RT", Int(3), 0},
        {number, "X", Double(99.5), 0},
        {number, "R", Double(0.01), 0},
        {date, "DC", Text("/"), 0},
        {date, "F", Text("yyyy/MM/dd"), 0},
        {date, "DEC", Int(2), -1},
        {flag, "G", Int(4), 0},
        {flag, "BITSID", Int(7), 0},
        {flag, "V", Bool(true), 0},
        {ordinal, "TC", Text(" "), 0},
        {ordinal, "R", Double(1), -1},
        {ordinal, "N", Int(-5), 0},
        {ordinal, "ROUND", Int(5), 0}, // accepted and ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Value(c.field, QString::fromLatin1(c.name), c.value), c.result);
    }
    EXPECT_EQ(text->GetSymbol(), "P_1");
    EXPECT_EQ(text->GetSymbolForUser(), "1.");
    EXPECT_EQ(text->GetCaptionForUser(), "Nazwa");
    EXPECT_EQ(text->GetDefaultText(), "x");
    EXPECT_TRUE(text->GetNoEdit());
    EXPECT_EQ(text->MaxLength(), 40);
    EXPECT_EQ(text->Mask(), "99-999");
    EXPECT_EQ(text->DefaultValue(), "abc");
    // The definition keeps the whole text "ab"; cutting it down to a single character happens
    // later, when the display format is worked out.
    EXPECT_EQ(number->Settings().DecimalChar, "ab");
    EXPECT_EQ(number->Settings().Dec, 2);
    EXPECT_EQ(number->Settings().RoundType, rt_Trunc);
    EXPECT_EQ(number->Max(), 99.5);
    EXPECT_EQ(date->DateFormat(), "yyyy/MM/dd");
    EXPECT_EQ(flag->Group(), 4);
    EXPECT_EQ(flag->BitsID(), 7);
    EXPECT_TRUE(flag->DefaultValue());
    EXPECT_EQ(ordinal->Min(), -5);
}

TEST(FieldDefinitions, CurrencyValuesAreRoundedToFourDecimalsHalfToEven)
{
    const std::pair<double, int64_t> cases[] = {
        {1.23456, 12346}, {-1.23456, -12346}, {2.5, 25000}, {0.00004, 0}, {1e14, 1000000000000000000}};
    for (const auto& [value, raw] : cases) {
        SCOPED_TRACE(value);
        // A new field for each row keeps a value left by the previous one from passing for this
        // one's result.
        std::vector<Holder> keep;
        auto* field = Make<TVKD5CurrencyField>(keep);
        EXPECT_EQ(Value(field, QStringLiteral("VALUE"), Double(value)), 0);
        EXPECT_EQ(Value(field, QStringLiteral("MIN"), Double(value)), 0);
        EXPECT_EQ(field->DefaultValue().Raw(), raw);
        EXPECT_EQ(field->Min().Raw(), raw);
    }
    std::vector<Holder> keep;
    auto* field = Make<TVKD5CurrencyField>(keep);
    EXPECT_EQ(Value(field, QStringLiteral("ROUND"), Double(0.015)), 0);
    // ROUND reads back as the plain double 0.015, not as a currency amount.
    EXPECT_EQ(field->Settings().Round, 0.015);
    EXPECT_EQ(Value(field, QStringLiteral("MAX"), Double(1e300)), -1); // out of the currency range
}

// Assign copies the symbol, the caption and the linked elements, but not the data link: "LS" is
// set on the source and the copy still answers with an empty text. Linking must be done before
// copying, so that the source has an element to pass on.
TEST(FieldDefinitions, AssignCopiesTheUsersViewAndTheGraphics)
{
    TFormFixture f;
    auto* label = Make<TVKD5Label>(f.keep, 5);
    Add(f.drawing, label);
    auto* source = f.Field<TVKD5StringField>(QStringLiteral("A"), {5});
    Value(source, QStringLiteral("CP"), Text("Opis"));
    Value(source, QStringLiteral("LS"), Text("link"));
    f.RegisterAll();
    f.fields->LinkAllGraphicElements();

    std::vector<Holder> keep;
    auto* copy = Make<TVKD5StringField>(keep);
    copy->Assign(source);
    EXPECT_EQ(copy->GetSymbol(), "A");
    EXPECT_EQ(copy->GetCaptionForUser(), "Opis");
    EXPECT_EQ(copy->GetDataLinkSymbols(), "");
    EXPECT_EQ(copy->ElementSkojarzonyCount(), 1);
    ASSERT_TRUE(copy->HasTempGraphicsID());
    // The ID lists must be two objects with equal content; with a shared list, a change to the
    // copy's IDs would also alter the source.
    EXPECT_NE(copy->GetTempGraphicsID(), source->GetTempGraphicsID());
    EXPECT_EQ(copy->GetTempGraphicsID()->GetItem(0), 5);
}

// --- display formats -------------------------------------------------------------------

class FieldFormat : public testing::Test
{
protected:
    // Both the installed service and the system format settings are process-wide, so they are put
    // back after each test, including one that stops at a failed assertion. Otherwise the next
    // test would read separators set here.
    void TearDown() override
    {
        platform::ResetService<interfaces::EditingSettingsService>();
        platform::ResetSystemFormatSettings();
    }

    struct Result
    {
        QString dateFormat;
        QChar dateChar, thousandChar, decimalChar;
    };
    // Asks for the format of the field named by symbol. The engine field is always a vt_Float one,
    // so a date or text result in the tests below comes from the definition found in the form
    // under that symbol, not from the engine field's own type.
    static Result Format(IVKD5DefinicjaFormularza* def, IVKD5DaneDokumentu* doc, const QString& symbol,
                         bool userSettings = false)
    {
        Result r;
        IntfPtr<interfaces::IFormularzeZUV_DataField> field = fakes::Field(symbol, interfaces::vt_Float);
        GetDataFieldFormat(def, doc, field.Get(), userSettings, r.dateFormat, r.dateChar, r.thousandChar,
                           r.decimalChar);
        return r;
    }
};

// Plants competing values in the form, the document and two field definitions, then varies which
// of them are passed in. The rows show the precedence: built-in defaults, overridden by the form,
// then by the document, then by the field's own definition.
TEST_F(FieldFormat, TakesEachValueFromTheFirstSourceThatHasIt)
{
    TFormFixture f;
    Value(f.def, QStringLiteral("DC"), Text(";"));
    Value(f.def, QStringLiteral("TC"), Text("'"));
    Value(f.def, QStringLiteral("DTC"), Text("/"));
    Value(f.def, QStringLiteral("DTF"), Text("yyyy/MM/dd"));
    auto* number = f.Field<TVKD5FloatField>(QStringLiteral("NUM"));
    Value(number, QStringLiteral("DC"), Text("ab"));
    Value(number, QStringLiteral("TC"), Text("_"));
    auto* date = f.Field<TVKD5DateField>(QStringLiteral("DAT"));
    Value(date, QStringLiteral("DC"), Text("."));
    Value(date, QStringLiteral("F"), Text("dd.MM.yy"));
    f.Field<TVKD5StringField>(QStringLiteral("TXT"));

    // The test keeps hold of the fake engine because the loop below changes its useThousands after
    // the document has been built around it; the format must therefore be read from the engine at
    // call time.
    IntfPtr<fakes::TFakeDoc> engine(core::New<fakes::TFakeDoc>());
    engine->decimalSeparator = u'|';
    engine->thousandSeparator = u'~';
    engine->dateSeparator = u'*';
    engine->dateFormat = QStringLiteral("MM*dd*yyyy");
    IntfPtr<IVKD5DaneDokumentu> doc(core::New<TVKD5DaneDokumentu>(engine.Get(), nullptr, QString()));

    struct Case
    {
        const char* what;
        IVKD5DefinicjaFormularza* def;
        IVKD5DaneDokumentu* doc;
        const char* symbol;
        bool useThousand;
        Result expected;
    };
    IVKD5DefinicjaFormularza* def = f.def->AsDefinition();
    // Each value is resolved separately. NUM takes 'a', the first character of its "ab", and '_'
    // from itself, but its date format and date sign from the document. DAT does the reverse and
    // keeps the document's '|' as decimal sign. The thousand sign is the null character unless the
    // document uses thousands or the field names its own, so '_' appears even with useThousand
    // false, while the form's "'" does not show up at all.
    const Case cases[] = {
        {"nothing", nullptr, nullptr, "NUM", false, {"dd-MM-yyyy", u'-', u'.', u','}},
        {"form definition", def, nullptr, "TXT", false, {"yyyy/MM/dd", u'/', QChar(0), u';'}},
        {"document", def, doc.Get(), "TXT", false, {"MM*dd*yyyy", u'*', QChar(0), u'|'}},
        {"document using thousands", def, doc.Get(), "TXT", true, {"MM*dd*yyyy", u'*', u'~', u'|'}},
        {"float field", def, doc.Get(), "NUM", false, {"MM*dd*yyyy", u'*', u'_', u'a'}},
        {"date field", def, doc.Get(), "DAT", false, {"dd.MM.yy", u'.', QChar(0), u'|'}},
        {"unknown field", def, nullptr, "NONE", false, {"yyyy/MM/dd", u'/', QChar(0), u';'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One engine serves all rows, so the flag is set on each pass and cannot leak from the row
        // before.
        engine->useThousands = c.useThousand;
        const Result r = Format(c.def, c.doc, QString::fromLatin1(c.symbol));
        EXPECT_EQ(r.dateFormat, c.expected.dateFormat);
        EXPECT_EQ(r.dateChar, c.expected.dateChar);
        EXPECT_EQ(r.thousandChar, c.expected.thousandChar);
        EXPECT_EQ(r.decimalChar, c.expected.decimalChar);
    }
}

// The process-wide settings take effect when two things hold: the caller asks for user settings,
// and an editing settings service is installed that switches the system values on. The test walks
// through these conditions one at a time.
TEST_F(FieldFormat, UserSettingsTakeTheProcessWideFormatSettings)
{
    TFormFixture f;
    Value(f.def, QStringLiteral("DC"), Text(";"));
    platform::SystemFormatSettings().DecimalSeparator = u'#';
    platform::SystemFormatSettings().ThousandSeparator = u'^';
    platform::SystemFormatSettings().DateSeparator = u'!';
    platform::SystemFormatSettings().ShortDateFormat = QStringLiteral("yy!MM!dd");

    // Without installed settings: form values, and the thousand separator is kept.
    Result r = Format(f.def->AsDefinition(), nullptr, QStringLiteral("X"), true);
    EXPECT_EQ(r.decimalChar, u';');
    // The form names no date format, so the built-in one is used; the system's "yy!MM!dd" is
    // ignored while no service is installed.
    EXPECT_EQ(r.dateFormat, "dd-MM-yyyy");

    IntfPtr<fakes::TFakeEditingSettings> settings(core::New<fakes::TFakeEditingSettings>());
    platform::InstallService<interfaces::EditingSettingsService>(settings);
    settings->systemSeparators = true;
    settings->systemDateFormat = true;
    r = Format(f.def->AsDefinition(), nullptr, QStringLiteral("X"), true);
    // The system's '#' now beats the form's ';', the opposite of the result before the service was
    // installed.
    EXPECT_EQ(r.decimalChar, u'#');
    EXPECT_EQ(r.thousandChar, u'^');
    EXPECT_EQ(r.dateChar, u'!');
    EXPECT_EQ(r.dateFormat, "yy!MM!dd");

    // Changes the installed object in place; the next call must see it, so the settings may not be
    // cached between calls.
    settings->thousandSeparator = false;
    r = Format(f.def->AsDefinition(), nullptr, QStringLiteral("X"), true);
    EXPECT_EQ(r.thousandChar, QChar(0));
    // Without user settings the installed ones do not apply.
    r = Format(f.def->AsDefinition(), nullptr, QStringLiteral("X"), false);
    EXPECT_EQ(r.decimalChar, u';');
    EXPECT_EQ(r.thousandChar, QChar(0));
}

// --- shown texts -----------------------------------------------------------------------

// An engine field whose shown text, value text and error range the test sets.
class TShownField final : public fakes::TFakeDataField
{
public:
    // Left empty, outputText makes ShownFieldText fall back to valueText, so a row picks its path
    // by which of the two it fills.
    QString outputText, valueText;
    interfaces::TFormularzeZUV_ErrorRange range = interfaces::er_none;
    QString GetOutputText() override { return outputText; }
    QString GetValueAsText() override { return valueText; }
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override { return range; }
};

// The text a field shows (in the page editor and on paper) as the document shows it:
// the engine's text first, a typed number grouped with the document's separators, a
// refused number or date with the document's signs in place of the engine's.
TEST(ShownFieldText, IsTheEnginesTextElseTheTypedValueInTheDocumentsForm)
{
    IntfPtr<fakes::TFakeDoc> engine(core::New<fakes::TFakeDoc>());
    engine->decimalSeparator = u',';
    engine->thousandSeparator = u'.';
    engine->useThousands = true;
    engine->dateSeparator = u'/';
    engine->dateFormat = QStringLiteral("dd/MM/yyyy");
    IntfPtr<IVKD5DaneDokumentu> doc(core::New<TVKD5DaneDokumentu>(engine.Get(), nullptr, QString()));

    using namespace interfaces;
    struct Case
    {
        const char* what;
        TFormularzeZUV_ValueType type;
        const char16_t* output;
        const char16_t* value;
        TFormularzeZUV_ErrorRange range;
        const char16_t* expected;
    };
    // The first row proves the engine's text wins untouched, even over a differing typed value.
    // Typed amounts and floats are grouped, 1234567,89 becoming 1.234.567,89, but whole numbers
    // and texts are not. In refused text the engine's U+00A0, U+00B7 and '~' are replaced by the
    // document's '.', ',' and '/', while other characters stay: the trailing 'x' of the refused
    // amount survives. This happens for er_High; with er_Low the date keeps its '~'.
    const Case cases[] = {
        {"the engine's shown text", vt_Currency, u"1 234,50 zł", u"1234\u00B75", er_none, u"1 234,50 zł"},
        {"a typed amount, grouped", vt_Currency, u"", u"1234567,89", er_none, u"1.234.567,89"},
        {"a typed number, grouped", vt_Float, u"", u"12345", er_none, u"12.345"},
        {"a typed text as it is", vt_Text, u"", u"1234567", er_none, u"1234567"},
        {"a typed whole number as it is", vt_Int, u"", u"1234567", er_none, u"1234567"},
        {"a refused amount", vt_Currency, u"12\u00A0345\u00B75x", u"", er_High, u"12.345,5x"},
        {"a refused whole number", vt_Int, u"1\u00B72", u"", er_High, u"1,2"},
        {"a refused date", vt_Date, u"2024~01~31", u"", er_High, u"2024/01/31"},
        {"a date with a lesser error keeps its text", vt_Date, u"2024~01~31", u"", er_Low, u"2024~01~31"},
        {"a refused text keeps its signs", vt_Text, u"1\u00B72~3", u"", er_High, u"1\u00B72~3"},
        {"nothing shown, nothing typed", vt_Currency, u"", u"", er_none, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IntfPtr<TShownField> field(core::New<TShownField>());
        // The value object carries the type that decides whether the text is grouped or has its
        // signs replaced.
        field->value = core::New<fakes::TFakeValue>(c.type);
        field->outputText = QString::fromUtf16(c.output);
        field->valueText = QString::fromUtf16(c.value);
        field->range = c.range;
        EXPECT_EQ(ShownFieldText(doc.Get(), field.Get()), QString::fromUtf16(c.expected));
    }
}

// Covers a field without an adder, one with an empty adder, and one with two summands.
TEST(Adders, DescriptionListsEverySummand)
{
    IntfPtr<interfaces::IFormularzeZUV_DataField> field = fakes::Field(QStringLiteral("S1"), interfaces::vt_Currency);
    // Starts with leftover text to prove that the output is overwritten, and emptied when the
    // field has no adder.
    QString text = QStringLiteral("stale");
    EXPECT_FALSE(IsSumatorField(field.Get()));
    EXPECT_FALSE(IsSumatorField(nullptr));
    GetSumatorDescription(field.Get(), text);
    EXPECT_EQ(text, "");

    // The test goes on using this raw pointer after handing the adder to the field, so the field
    // has to outlive its last use.
    auto* adder = core::New<fakes::TFakeAdder>();
    fakes::AsFake(field)->adder = adder;
    EXPECT_TRUE(IsSumatorField(field.Get()));
    GetSumatorDescription(field.Get(), text);
    EXPECT_EQ(text, "Sumator:\r\n");
    adder->items.emplace_back(core::New<fakes::TFakeAdderItem>(QStringLiteral("Przychód"), QStringLiteral("P1+P2")));
    adder->items.emplace_back(core::New<fakes::TFakeAdderItem>(QStringLiteral("Koszt"), QStringLiteral("P3")));
    GetSumatorDescription(field.Get(), text);
    // Line breaks stand between entries only: the heading brings its own, and no break follows the
    // last summand.
    EXPECT_EQ(text, "Sumator:\r\nPrzychód : P1+P2\r\nKoszt : P3");
}

// At most one dash goes, and only from the front: "--5" keeps its second dash and "5-" is
// unchanged. The stale result shows that an empty input still overwrites the output.
TEST(Adders, StripLeadingDash)
{
    const std::pair<const char*, const char*> cases[] = {{"-", ""}, {"--5", "-5"}, {"5-", "5-"}, {"", ""}};
    for (const auto& [text, expected] : cases) {
        QString result = QStringLiteral("stale");
        StripLeadingDash(QString::fromLatin1(text), result);
        EXPECT_EQ(result, QString::fromLatin1(expected)) << text;
    }
}

} // namespace
