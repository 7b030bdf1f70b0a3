/*
 * Checks the definitions of form fields and the values made from them, for texts, floats, amounts,
 * whole numbers, dates and check boxes. A definition is created from the name of its XML element,
 * reads its keys, and then makes a value through CreateDataField. The value uses the definition's
 * settings to round what it is given and to format what it shows. Separators may come from the
 * value, the document, the definition or the design. The tests are grouped in that order:
 * definitions first, then setting values, then the visible text.
 */
#include "fielddesign.h"

#include "model/older/fieldvalues.h"
#include "model/older/xmlparser.h"
#include "platform/runtime/formatsettings.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <limits>

using namespace model;
using platform::Currency;
using platform::Variant;
using testsupport::FieldDesign;

namespace {

// A document with fixed default separators.
class Document : public TVKD2CustomFormulData
{
public:
    // Tests change this directly, and the value sees the change at its next request.
    TRDefaultParams defaults;
    void GetDefaultParams(TRDefaultParams& RDefaultParams) override { RDefaultParams = defaults; }
};

// Reads one definition text into a new definition of the design (not yet in its
// FIELDSDEF section).
template <class T>
T* ReadDefinition(IVKD2GraphDesign& d, const QString& xml)
{
    TVKD2XMLParser parser;
    parser.SetXML(xml);
    // The name of the root element decides which class is made, so T has to fit the text. If it
    // does not, the test fails here, the object is freed and the caller gets null.
    auto* object = d.GraphRegister()->CreateByKeyName(parser.DocumentElement().NodeName());
    auto* definition = dynamic_cast<T*>(object);
    EXPECT_NE(definition, nullptr) << xml.toStdString();
    if (!definition) {
        delete object;
        return nullptr;
    }
    // The design is set before the reading, so it is already in place while the keys are taken in.
    definition->SetFormulDesign(&d);
    definition->LoadFromNode(parser, parser.DocumentElement());
    return definition;
}

// A definition in the design's FIELDSDEF section (which holds it) and a value of it.
template <class D, class V>
struct Field
{
    // The section holds the definition, and this struct owns just the value. Declare the design,
    // and the document if there is one, before the Field: locals are destroyed in reverse order,
    // so the value then goes first.
    D* def = nullptr;
    std::unique_ptr<V> value;
    Field(FieldDesign& d, const QString& xml, TVKD2CustomFormulData* doc = nullptr)
    {
        def = ReadDefinition<D>(d, xml);
        d.fields->AddFieldDefinition(def);
        // The cast gives null when the definition makes another kind of value, so V has to be the
        // value class that belongs to D.
        value.reset(dynamic_cast<V*>(def->CreateDataField(doc)));
    }
};

// --- Definitions ------------------------------------------------------------

TEST(FieldDefinitions, KeysReadWriteBackAndCopy)
{
    struct Row
    {
        const char* name;
        const char* xml;
    };
    // Quotes are needed where a value is itself a separator or contains one: "," as the decimal
    // character, or "-5,5", which would otherwise read as two values.
    const Row rows[] = {
        {"text", "<SF ID=\"3\" S=\"P_1\"><GID>10,11</GID><CP>Nazwisko</CP><M>999</M><ML>40</ML></SF>"},
        {"float",
         "<FF ID=\"4\" S=\"P_2\"><TC>.</TC><DC>\",\"</DC><N>-5.5</N><X>1000.25</X><D>3</D><R>0.01</R>"
         "<RT>2</RT></FF>"},
        {"amount",
         "<CF ID=\"5\" S=\"P_3\"><TC>\" \"</TC><DC>\",\"</DC><N>\"-5,5\"</N><X>100</X><D>2</D><R>1</R>"
         "<RT>3</RT></CF>"},
        {"whole number", "<OF ID=\"6\" S=\"P_4\"><TC>'</TC><N>-3</N><X>99</X></OF>"},
        {"date", "<DF ID=\"7\" S=\"P_5\"><F>yyyy/mm/dd</F><DC>-</DC></DF>"},
        {"check box", "<BF ID=\"8\" S=\"P_6\"><G>7</G><BI>9</BI></BF>"},
        {"check boxes", "<BIF ID=\"9\" S=\"P_7\"><BI>8,12,13</BI><NE>1</NE></BIF>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::FakeDesign d;
        std::unique_ptr<TVKD2FieldDefinition> def(ReadDefinition<TVKD2FieldDefinition>(d, QString::fromUtf8(row.xml)));
        ASSERT_NE(def, nullptr);
        // This one starts out as an empty definition of the same class and is filled below, key by
        // key. The copy gets everything at once from GetDuplicate.
        std::unique_ptr<TVKD2FieldDefinition> again(static_cast<TVKD2FieldDefinition*>(def->CreateSame(&d)));
        std::unique_ptr<TVKD2FieldDefinition> copy(static_cast<TVKD2FieldDefinition*>(def->GetDuplicate(true)));
        QStringList written, rewritten, copied;
        // The original has to come first, because its pass also fills the second definition, which
        // is listed after it.
        for (TVKD2FieldDefinition* source : {def.get(), again.get(), copy.get()}) {
            QStringList& out = source == def.get() ? written : source == again.get() ? rewritten : copied;
            // Keys are numbered from 1, and false marks the end of the list.
            for (int i = 1;; ++i) {
                QString key;
                TVariants values;
                bool isNull = false;
                if (!source->GetParamValues(i, key, values, isNull))
                    break;
                // A key without a value is neither compared nor passed on.
                if (isNull)
                    continue;
                QStringList texts;
                for (const Variant& v : values)
                    texts << v.AsString();
                out << key + u'=' + texts.join(u',');
                if (source == def.get()) {
                    EXPECT_TRUE(again->AddParamValues(key, values)) << key.toStdString();
                }
            }
        }
        EXPECT_EQ(rewritten, written);
        EXPECT_EQ(copied, written); // a duplicate carries every key of its kind
        // Without this a kind that listed no keys at all would pass, since three empty lists are
        // equal.
        EXPECT_GE(written.size(), 3) << written.join(u' ').toStdString();
    }
}

TEST(FieldDefinitions, DecimalsStayWithinZeroToTen)
{
    FieldDesign d;
    // 15 is cut to 10 and -1 raised to 0, while 4 lies inside the range and stays.
    for (const auto& [text, dec] : {std::pair{"15", 10}, {"-1", 0}, {"4", 4}}) {
        std::unique_ptr<TVKD2FloatFieldDefinition> def(ReadDefinition<TVKD2FloatFieldDefinition>(
            d, QStringLiteral("<FF><D>%1</D></FF>").arg(QLatin1String(text))));
        EXPECT_EQ(def->Dec(), dec) << text;
    }
}

TEST(FieldDefinitions, EachKindMakesItsValueWithOneReference)
{
    testsupport::FakeDesign d;
    Document doc;
    struct Row
    {
        const char* xml;
        const char* valueClass; // nullptr: none
    };
    const Row rows[] = {
        {"<SF S=\"A\"/>", "TVKD2StringData"},
        {"<FF S=\"A\"/>", "TVKD2FloatData"},
        {"<CF S=\"A\"/>", "TVKD2CurrencyData"},
        {"<OF S=\"A\"/>", "TVKD2OrdinalData"},
        {"<DF S=\"A\"/>", "TVKD2DateData"},
        {"<BIF S=\"A\"/>", "TVKD2BitsData"},
        {"<BF S=\"A\"/>", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        std::unique_ptr<TVKD2FieldDefinition> def(ReadDefinition<TVKD2FieldDefinition>(d, QString::fromUtf8(row.xml)));
        // The test takes a reference of its own, so the count is 1 without a value, 2 while one
        // exists and 1 again after it. The definition thus outlives its value.
        BasicAddRef(def.get());
        std::unique_ptr<TVKD2CustomFieldData> value(def->CreateDataField(&doc));
        // A single check box makes no value. Its state is kept as one position in the value of its
        // group.
        if (!row.valueClass) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value->ClassType()->ClassName, row.valueClass);
            EXPECT_EQ(value->Symbol(), QStringLiteral("A"));
            EXPECT_EQ(value->FormulData(), &doc);
            EXPECT_EQ(def->RefCount(), 2);
        }
        value.reset();
        EXPECT_EQ(def->RefCount(), 1);
        // release() hands the pointer over, so the unique_ptr does not delete the definition a
        // second time after its last reference is dropped.
        BasicRelease(def.release(), true);
    }
}

TEST(FieldDefinitions, CheckBoxesOfAGroup)
{
    FieldDesign d;
    auto* bits = ReadDefinition<TVKD2BitsFieldDefinition>(d, QStringLiteral("<BIF ID=\"9\"><BI>1,2,3</BI></BIF>"));
    // Only box 2 of the three is defined. The group still counts all three IDs, but can return an
    // object just for the second.
    auto* box = ReadDefinition<TVKD2BooleanFieldDefinition>(d, QStringLiteral("<BF ID=\"2\"><BI>9</BI></BF>"));
    d.fields->AddFieldDefinition(bits);
    d.fields->AddFieldDefinition(box);
    EXPECT_EQ(bits->SubFieldCount(), 3);
    EXPECT_EQ(bits->BoolFieldCount(), 3);
    EXPECT_EQ(bits->GetBoolFieldID(2), 3);
    // Positions count from 0, so 3 is past the end and gives the ID 0.
    EXPECT_EQ(bits->GetSubFieldID(3), 0);
    EXPECT_EQ(bits->GetSubField(1), box);
    // The position is valid and names ID 1, but the section has no such field.
    EXPECT_EQ(bits->GetSubField(0), nullptr);
    // The search goes by field ID, not by position: ID 3 stands at position 2.
    EXPECT_EQ(bits->IndexOfSubField(3), 2);
    EXPECT_EQ(bits->IndexOfSubField(4), -1);
    EXPECT_EQ(box->MainFieldID(), 9);
    EXPECT_EQ(box->GetMainField(), bits);
    bits->SetBoolFieldID(0, 5);
    EXPECT_EQ(bits->GetBoolFieldID(0), 5);
    // Reading past the end is answered with 0, whereas writing there raises an exception.
    EXPECT_EQ(testsupport::MessageOf<platform::Exception>([&] { bits->SetBoolFieldID(3, 1); }),
              QStringLiteral("Przekoczenie zakresu."));
}

TEST(FieldDefinitions, DefaultSeparatorsFromTheDesignElseTheSystem)
{
    FieldDesign d;
    std::unique_ptr<TVKD2CurrencyFieldDefinition> amount(
        ReadDefinition<TVKD2CurrencyFieldDefinition>(d, QStringLiteral("<CF/>")));
    std::unique_ptr<TVKD2DateFieldDefinition> date(
        ReadDefinition<TVKD2DateFieldDefinition>(d, QStringLiteral("<DF><DC>/</DC></DF>")));
    amount->UpdateDefaultParams(QStringLiteral("DOC"));
    date->UpdateDefaultParams(QStringLiteral("DOC"));
    // The design offers no defaults yet, so the empty settings are filled with those of the
    // system, including a no-break space between thousands.
    EXPECT_EQ(amount->DecimalChar(), QStringLiteral(","));
    EXPECT_EQ(amount->ThousandChar(), QString(QChar(0x00A0)));
    EXPECT_EQ(date->DateFormat(), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(date->DateChar(), QStringLiteral("/")); // its own stays

    // The order is thousand character, decimal character, date format, date character. New
    // definitions are read below, because the first two already carry filled-in settings, and a
    // setting that is present is not replaced.
    d.defaults = {QStringLiteral("'"), QStringLiteral("."), QStringLiteral("yyyy-MM-dd"), QStringLiteral("-")};
    std::unique_ptr<TVKD2FloatFieldDefinition> number(
        ReadDefinition<TVKD2FloatFieldDefinition>(d, QStringLiteral("<FF/>")));
    std::unique_ptr<TVKD2DateFieldDefinition> other(
        ReadDefinition<TVKD2DateFieldDefinition>(d, QStringLiteral("<DF/>")));
    number->UpdateDefaultParams(QStringLiteral("DOC"));
    other->UpdateDefaultParams(QStringLiteral("DOC"));
    EXPECT_EQ(number->DecimalChar(), QStringLiteral("."));
    EXPECT_EQ(number->ThousandChar(), QStringLiteral("'"));
    EXPECT_EQ(other->DateFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(other->DateChar(), QStringLiteral("-"));
}

// --- Setting values ---------------------------------------------------------

TEST(FieldValues, FloatRoundsToItsUnit)
{
    struct Row
    {
        const char* params;
        double in;
        double out;
    };
    // The value is divided by a unit, made whole and multiplied back. With R 100, 1249.99 is
    // 12.4999 units and gives 1200, while 1250 is 12.5 units and gives 1300. The halves 0.125 and
    // 0.375 are exact in binary, so these rows test the rule for halves and not a representation
    // error.
    const Row rows[] = {
        {"", 2.5, 3}, // no D and no R: whole numbers, halves away from zero
        {"", -2.5, -3},
        {"", 2.4999, 2},
        {"<D>2</D><RT>1</RT>", 2.349, 2.34}, // down: toward zero
        {"<D>2</D><RT>1</RT>", -2.349, -2.34},
        {"<D>2</D><RT>3</RT>", -2.999, -2.99},
        {"<D>2</D><RT>2</RT>", 2.341, 2.35}, // up: away from zero
        {"<D>2</D><RT>2</RT>", -2.341, -2.35},
        {"<D>2</D><RT>2</RT>", 2.34, 2.34},
        {"<D>2</D>", 0.125, 0.13},
        {"<D>2</D>", -0.375, -0.38},
        {"<D>2</D>", 0.124, 0.12},
        {"<D>2</D><R>100</R>", 1249.99, 1200}, // the unit of Round wins over Dec
        {"<D>2</D><R>100</R>", 1250, 1300},
        {"<D>3</D><R>0.01</R>", 1.2345, 1.23},
        {"<D>1</D><R>0.001</R>", 1.26, 1.3}, // but never finer than Dec
        {"<D>10</D>", 1.234567890123, 1.234567890123}, // D 10 and no R: unchanged
        {"<D>15</D>", 0.1 + 0.2, 0.1 + 0.2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.params) + " " + std::to_string(row.in));
        FieldDesign d;
        Field<TVKD2FloatFieldDefinition, TVKD2FloatData> f(
            d, QStringLiteral("<FF S=\"A\">%1</FF>").arg(QLatin1String(row.params)));
        f.value->SetValue(0, Variant(row.in));
        EXPECT_TRUE(f.value->Has(ds_Modified));
        // The stored type is checked too, since the text and the arithmetic of a Variant depend on
        // it.
        EXPECT_EQ(f.value->GetValue(0).Type(), platform::varDouble);
        EXPECT_DOUBLE_EQ(f.value->GetValue(0).AsDouble(), row.out);
    }
}

TEST(FieldValues, AmountRoundsInCurrencyArithmetic)
{
    struct Row
    {
        const char* params;
        const char16_t* in;
        const char16_t* out;
    };
    // As a double, 1.005 lies slightly below the half and would round to 1.00. Currency holds it
    // exactly, so it becomes 1,01. In the fifth row -2,5 with RT 3 goes to -2, and in the sixth
    // 7,45 is 74.5 tenths, which rounds to 75.
    const Row rows[] = {
        {"<D>2</D>", u"1,005", u"1,01"}, // exact: the half goes away from zero
        {"<D>2</D>", u"-1,005", u"-1,01"},
        {"<D>2</D>", u"1,0049", u"1"},
        {"<D>2</D><RT>2</RT>", u"1,0001", u"1,01"},
        {"<D>0</D><RT>3</RT>", u"-2,5", u"-2"},
        {"<D>2</D><R>0.5</R>", u"7,45", u"7,5"}, // Round 0.5 is a unit of tenths
        {"<D>10</D>", u"3,1416", u"3,1416"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.params));
        FieldDesign d;
        Field<TVKD2CurrencyFieldDefinition, TVKD2CurrencyData> f(
            d, QStringLiteral("<CF S=\"A\">%1</CF>").arg(QLatin1String(row.params)));
        f.value->SetValue(0, Variant(platform::StrToCurr(QString::fromUtf16(row.in))));
        EXPECT_EQ(f.value->GetValue(0).Type(), platform::varCurrency);
        // The comparison is made on plain text, which has no trailing zeros, hence "1" and not
        // "1,00".
        EXPECT_EQ(platform::CurrToStr(f.value->GetValue(0).AsCurrency()), QString::fromUtf16(row.out));
    }
}

TEST(FieldValues, TooLargeNumbersAreReportedAndKeepTheOldValue)
{
    FieldDesign d;
    Field<TVKD2FloatFieldDefinition, TVKD2FloatData> number(d, QStringLiteral("<FF S=\"A\"><D>2</D></FF>"));
    number.value->SetValue(0, Variant(1.5));
    // Clears the flag set by 1.5, so the check below sees just the effect of the refused number.
    number.value->ClearModified();
    number.value->SetValue(0, Variant(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(number.value->ErrTx(), QStringLiteral("Prawdopodobnie zbyt duża liczba."));
    EXPECT_DOUBLE_EQ(number.value->GetValue(0).AsDouble(), 1.5);
    // The refused number still marks the value as modified, although 1.5 is kept. ErrTx is what
    // tells the two outcomes apart.
    EXPECT_TRUE(number.value->Has(ds_Modified));

    Field<TVKD2CurrencyFieldDefinition, TVKD2CurrencyData> amount(d, QStringLiteral("<CF S=\"B\"><D>2</D></CF>"));
    // 1e300 is finite, but far beyond what a Currency can hold, so the amount reports its own
    // message.
    amount.value->SetValue(0, Variant(1e300));
    EXPECT_EQ(amount.value->ErrTx(), QStringLiteral("Prawdopodobnie zbyt duża kwota."));
}

TEST(FieldValues, WholeNumbersTakeNumbersAndAnEmptyTextOnly)
{
    FieldDesign d;
    Field<TVKD2OrdinalFieldDefinition, TVKD2OrdinalData> f(d, QStringLiteral("<OF S=\"A\"/>"));
    // Differs from the float field, where 2.5 becomes 3.
    f.value->SetValue(0, Variant(2.5)); // halves to even
    EXPECT_EQ(f.value->GetValue(0).AsInt64(), 2);
    f.value->SetValue(0, Variant(int32_t(7)));
    EXPECT_EQ(f.value->GetValue(0).AsInt64(), 7);
    f.value->ClearModified();
    f.value->SetValue(0, Variant(QStringLiteral("12"))); // other texts are ignored
    EXPECT_EQ(f.value->GetValue(0).AsInt64(), 7);
    EXPECT_FALSE(f.value->Modified());
    // Sets a visible text beforehand, to show that emptying the value does not remove it.
    f.value->SetValueVisible(0, QStringLiteral("x"));
    f.value->SetValue(0, Variant(QString()));
    EXPECT_EQ(f.value->GetValue(0).AsInt64(), 0);
    // An emptied value is a zero of a small integer type, not a null.
    EXPECT_EQ(f.value->GetValue(0).Type(), platform::varSmallint);
    EXPECT_TRUE(f.value->Has(ds_SetValueVisible));
    EXPECT_TRUE(f.value->Has(ds_Modified));
    EXPECT_EQ(f.value->GetValueVisible(0), QStringLiteral("x"));
}

TEST(FieldValues, DocumentTextGivesNumbersOnlyAnEmptyValue)
{
    FieldDesign d;
    struct Row
    {
        const char* xml;
        bool cleared;
    };
    // The two documents differ only in V. A text with digits is ignored and leaves 5, while an
    // empty text resets the value to 0 and marks it modified.
    for (const Row& row : {Row{"<P_ORDINAL S=\"P_1\"><V>\"12\"</V></P_ORDINAL>", false},
                           Row{"<P_ORDINAL S=\"P_1\"><V>\"\"</V></P_ORDINAL>", true}}) {
        SCOPED_TRACE(row.xml);
        TVKD2XMLParser parser;
        parser.SetXML(QString::fromUtf8(row.xml));
        // Values in a document come from a register of their own, under names such as P_ORDINAL,
        // and need no definition to be read.
        std::unique_ptr<TVKD2Basic> object(DataClassesRegister()->CreateByKeyName(QStringLiteral("P_ORDINAL")));
        auto* value = dynamic_cast<TVKD2OrdinalData*>(object.get());
        ASSERT_NE(value, nullptr);
        value->SetValue(0, Variant(int32_t(5)));
        value->ClearModified();
        EXPECT_TRUE(value->LoadFromNode(parser, parser.DocumentElement()));
        EXPECT_EQ(value->Symbol(), QStringLiteral("P_1"));
        EXPECT_EQ(value->GetValue(0).AsInt64(), row.cleared ? 0 : 5);
        EXPECT_EQ(value->Modified(), row.cleared);
    }
}

TEST(FieldValues, CheckBoxPositionsAndGroups)
{
    FieldDesign d;
    auto* bits =
        ReadDefinition<TVKD2BitsFieldDefinition>(d, QStringLiteral("<BIF ID=\"9\" S=\"G\"><BI>1,2,3</BI></BIF>"));
    d.fields->AddFieldDefinition(bits);
    // Boxes 1 and 3 share the group 7, so at most one of them can be checked through this value.
    // Box 2 names no group and is independent.
    for (const char* box : {"<BF ID=\"1\"><G>7</G><BI>9</BI></BF>", "<BF ID=\"2\"><BI>9</BI></BF>",
                            "<BF ID=\"3\"><G>7</G><BI>9</BI></BF>"})
        d.fields->AddFieldDefinition(ReadDefinition<TVKD2BooleanFieldDefinition>(d, QString::fromUtf8(box)));
    std::unique_ptr<TVKD2CustomFieldData> value(bits->CreateDataField(nullptr));
    // Positions count from 1, and 0 stands for the whole string. Setting the third box of an empty
    // value fills the others with "0", which gives "001".
    value->SetValue(3, Variant(QStringLiteral("1")));
    EXPECT_EQ(value->GetValue(0).AsString(), QStringLiteral("001"));
    value->SetValue(2, Variant(QStringLiteral("1")));
    value->SetValue(1, Variant(QStringLiteral("1"))); // clears box 3 of its group, not box 2
    // Before the last call the string was "011". Checking box 1 cleared box 3 and left box 2,
    // which gives "110".
    EXPECT_EQ(value->GetValue(0).AsString(), QStringLiteral("110"));
    EXPECT_EQ(value->GetValue(2).AsString(), QStringLiteral("1"));
    // There is no fifth box, and the answer is an empty text, not "0".
    EXPECT_EQ(value->GetValue(5).AsString(), QString());
    value->SetValue(2, Variant(QString())); // empty counts as "0"
    EXPECT_EQ(value->GetValue(0).AsString(), QStringLiteral("100"));
    EXPECT_EQ(value->GetValueVisible(1), QStringLiteral("1"));

    value->SetValueVisible(0, QStringLiteral("@G")); // names itself: shown checked
    EXPECT_EQ(value->GetValueVisible(0), QStringLiteral("1"));
    // The visible text has positions as well and is independent of the value, which is still "100"
    // here.
    value->SetValueVisible(0, QStringLiteral("01"));
    EXPECT_EQ(value->GetValueVisible(2), QStringLiteral("1"));
    EXPECT_EQ(value->GetValueVisible(1), QStringLiteral("0"));
}

TEST(FieldValues, DatesTakeDates)
{
    FieldDesign d;
    // The slash in the format is a placeholder for the date character, so the date shows with "-"
    // between its parts.
    Field<TVKD2DateFieldDefinition, TVKD2DateData> f(d, QStringLiteral("<DF S=\"A\"><F>yyyy/mm/dd</F><DC>-</DC></DF>"));
    const platform::TDateTime day = platform::EncodeDate(2026, 12, 16);
    f.value->SetValue(0, Variant::FromDateTime(day));
    EXPECT_EQ(f.value->GetValue(0).AsDateTime(), day);
    EXPECT_EQ(f.value->GetValueVisible(0), QStringLiteral("2026-12-16"));
    // A date is stored as a number of days, but the type of the Variant decides, so a plain double
    // is ignored.
    f.value->SetValue(0, Variant(1.5)); // a number is no date
    EXPECT_EQ(f.value->GetValue(0).AsDateTime(), day);
    f.value->SetValue(0, Variant(QString()));
    // An empty text sets the date to 0, which here stands for no date.
    EXPECT_EQ(f.value->GetValue(0).AsDateTime(), 0);
}

// --- Visible text -------------------------------------------------------------

TEST(FieldValues, AmountsShowInTheNumberFormat)
{
    struct Row
    {
        const char* name;
        const char* params;
        double value;
        const char16_t* shown;
    };
    // Equal separators would make the text ambiguous, so the thousand character gives way: to a
    // point beside a decimal comma, to a space beside a decimal point. With ten decimals the
    // trailing zeros are cut, and the decimal character goes with them when nothing is left: 12
    // and not "12,".
    const Row rows[] = {
        {"grouped with two decimals", "<D>2</D><DC>\",\"</DC><TC>\" \"</TC>", 1234567.5, u"1 234 567,50"},
        {"negative", "<D>2</D><DC>\",\"</DC><TC>\" \"</TC>", -1234.5, u"-1 234,50"},
        {"both separators a comma", "<D>2</D><DC>\",\"</DC><TC>\",\"</TC>", 1234567.5, u"1.234.567,50"},
        {"both separators a point", "<D>2</D><DC>.</DC><TC>.</TC>", 1234567.5, u"1 234 567.50"},
        {"ten decimals cut", "<D>10</D><DC>\",\"</DC><TC>\" \"</TC>", 12.5, u"12,5"},
        {"ten decimals of a whole", "<D>10</D><DC>\",\"</DC><TC>\" \"</TC>", 12, u"12"},
        {"ten decimals of zero", "<D>10</D><DC>\",\"</DC><TC>\" \"</TC>", 0, u"0"},
        {"no decimals", "<D>0</D><DC>\",\"</DC><TC>\" \"</TC>", 1234.4, u"1 234"},
        {"no separators: comma and the system's", "<D>2</D>", 1234.5, u"1\u00A0234,50"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FieldDesign d;
        Field<TVKD2CurrencyFieldDefinition, TVKD2CurrencyData> f(
            d, QStringLiteral("<CF S=\"A\">%1</CF>").arg(QLatin1String(row.params)));
        // Formats the value passed in directly, so the rounding done by SetValue plays no part in
        // these rows.
        EXPECT_EQ(f.value->FormatValueVisible(Variant(row.value)), QString::fromUtf16(row.shown));
    }
}

TEST(FieldValues, VisibleTextIsFormattedOnceAndKept)
{
    FieldDesign d;
    Field<TVKD2CurrencyFieldDefinition, TVKD2CurrencyData> f(
        d, QStringLiteral("<CF S=\"A\"><D>2</D><DC>\",\"</DC><TC>.</TC></CF>"));
    EXPECT_EQ(f.value->GetValueVisible(0), QString()); // nothing for an empty value
    f.value->SetValue(0, Variant(Currency::FromInt(1234)));
    // Setting a value drops the stored text. The first request then formats it and sets the flag,
    // and later requests can use the kept text.
    EXPECT_FALSE(f.value->Has(ds_SetValueVisible));
    EXPECT_EQ(f.value->GetValueVisible(0), QStringLiteral("1.234,00"));
    EXPECT_TRUE(f.value->Has(ds_SetValueVisible));
    // A visible text naming the field itself after an "@" is shown as done.
    f.value->SetValueVisible(0, QStringLiteral("@SUMA(@A)"));
    // The field's symbol is A and the text contains "@A". A check box group shows "1" in the same
    // situation.
    EXPECT_EQ(f.value->GetValueVisible(0), QStringLiteral("OK!@SUMA(@A)"));

    // A float definition shows the plain text of the value.
    Field<TVKD2FloatFieldDefinition, TVKD2FloatData> number(d, QStringLiteral("<FF S=\"B\"><D>2</D></FF>"));
    number.value->SetValue(0, Variant(1234.5));
    // Two decimals are defined, yet neither a trailing zero nor a thousand separator appears.
    EXPECT_EQ(number.value->GetValueVisible(0), QStringLiteral("1234,5"));
}

TEST(FieldValues, WholeNumbersGroupWithTheirThousandCharacter)
{
    FieldDesign d;
    Document doc;
    Field<TVKD2OrdinalFieldDefinition, TVKD2OrdinalData> f(d, QStringLiteral("<OF S=\"A\"/>"), &doc);
    // The document exists but its defaults are still empty, so the character of the definition is
    // used.
    f.def->SetThousandChar(QStringLiteral("'")); // a whole-number field has no key for it
    EXPECT_EQ(f.value->FormatValueVisible(Variant(int64_t(-1234567))), QStringLiteral("-1'234'567"));
    // Its own character first, then the document's, the definition's, the design's.
    doc.defaults.ThousandChar = QStringLiteral("_");
    // The document now has a character and comes before the definition's.
    EXPECT_EQ(f.value->ThousandChar(), QStringLiteral("_"));
    f.value->SetThousandChar(QStringLiteral(" "));
    // The value's own character wins over the underscore that the document still offers.
    EXPECT_EQ(f.value->FormatValueVisible(Variant(int64_t(1234))), QStringLiteral("1 234"));

    Field<TVKD2OrdinalFieldDefinition, TVKD2OrdinalData> plain(d, QStringLiteral("<OF S=\"B\"/>"));
    d.defaults.ThousandChar = QStringLiteral("~");
    // This value has no document, no character of its own and none in its definition, so the
    // design's is the first one found.
    EXPECT_EQ(plain.value->ThousandChar(), QStringLiteral("~"));
}

} // namespace
