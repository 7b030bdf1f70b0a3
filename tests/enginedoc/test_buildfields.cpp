/*
 * Checks what fields the engine's document makes of the answers and drawing records of a module:
 * their classes, limits, sub-fields, switches and data links. A test joins script lines into one
 * string, Build writes them to the table beside a new copy of the scripted sample, and asking for
 * the data field count makes the document build its list. The checks then read fields back by
 * symbol or by place in the list. They hold plain pointers into the document, which the fixture
 * keeps until TearDown. The last test reads the sample return's module in place of a script.
 */
#include "builtdocument.h"

#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/tecla3fieldalias.h"
#include "calc/fields/textfield.h"
#include "calc/links/datalink.h"

#include <set>
#include <typeinfo>

namespace {

using namespace enginedoctest;
using calc::TPrzelacznikField;
using calc::TPrzelacznikiField;
using calc::TTecla3FieldAlias;

// A frame of field N on page 1: nrp xl xp xs y1 maxLin maxZn paramPola maskaHi.
QString Frame(int n, int maxLin = 1, int maxZn = 0, int param = 0, int y = 500)
{
    // The arguments fill the places in the order n, y, maxLin, maxZn, param, which is not the
    // order of the parameters. Frame(31, 1, 12, 1) gives " | 31 100 300 100 500 1 12 1 0": one
    // line, at most 12 characters, parameter 1.
    return QStringLiteral(" | %1 100 300 100 %2 %3 %4 %5 0").arg(n).arg(y).arg(maxLin).arg(maxZn).arg(param);
}

// Makes one whole drawing line with a default frame for each number, so Frames({7}, 2) draws field
// 7 on page 2 without a length limit.
QString Frames(std::initializer_list<int> numbers, int page = 1)
{
    QString line = QStringLiteral("@%1/0 RysujTekstyWPolach wys=40").arg(page);
    for (int n : numbers)
        line += Frame(n);
    // The line break ends the record line, so that results can be joined with each other and with
    // other script lines.
    return line + u'\n';
}

// Passes a null field through as null, so a failed lookup shows up as a failed comparison and does
// not end the test program.
TTecla3Field* MainOf(TTecla3Field* f)
{
    return f ? f->GetPoleGlowne() : nullptr;
}

// The second number of a type record picks the class: 0 text, 1 amount, 2 percent, 3 number, 4
// date, 5 switches. For amounts the next three numbers are the rounding step, the decimals and the
// truncation, so "13 2 0.1 1 1 0" is a percent field with step 0.1, one decimal and truncation.
TEST_F(BuiltDocument, EachTypeRecordGivesItsFieldClass)
{
    auto& d = Build(QStringLiteral("@1/3 PrzegladajTypyPol | 11 0 0 0 0 0 | 12 1 0 2 0 0 | 13 2 0.1 1 1 0 "
                                   "| 14 3 0 0 0 0 | 15 4 0 0 0 3 | 16 5 0 0 0 0 | 18 1 0.5 0 0 0 | 19 1 0 11 0 0\n")
                    + Frames({11, 12, 13, 14, 15, 16, 17, 18, 19}));
    // One expected result: the exact class and the value type that the field reports. Amount and
    // percent share vt_Currency, so only the class tells them apart.
    struct TCase
    {
        const char* symbol;
        const std::type_info& cls;
        interfaces::TFormularzeZUV_ValueType type;
    };
    const TCase cases[] = {
        {"11", typeid(calc::TTekstField), interfaces::vt_Text},
        {"12", typeid(calc::TKwotaField), interfaces::vt_Currency},
        {"13", typeid(calc::TProcentField), interfaces::vt_Currency},
        {"14", typeid(calc::TNumerField), interfaces::vt_Int},
        {"15", typeid(calc::TDataField), interfaces::vt_Date},
        {"16", typeid(TPrzelacznikiField), interfaces::vt_Bits},
        // A frame without a type record.
        {"17", typeid(calc::TTekstField), interfaces::vt_Text},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.symbol);
        TTecla3Field* f = Field(QString::fromLatin1(c.symbol));
        // Must stop here on null, because typeid of a dereferenced null pointer throws.
        ASSERT_NE(f, nullptr);
        // typeid compares the exact class. A dynamic_cast would not do, since a percent field also
        // casts to TKwotaField, as the checks below use.
        EXPECT_EQ(typeid(*f), c.cls);
        EXPECT_EQ(f->ValueType(), c.type);
    }
    // Two decimals without a rounding step round to 0.01; a step given is kept; the
    // step is made only for 1 to 10 decimals.
    auto* amount = dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("12")));
    EXPECT_EQ(amount->Dec(), 2);
    // Record 12 has step 0 and two decimals, so the step is made from the decimals: 10 to the
    // power of -2 is 0.01.
    EXPECT_DOUBLE_EQ(amount->Round(), 0.01);
    EXPECT_FALSE(amount->Trunc());
    auto* percent = dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("13")));
    EXPECT_EQ(percent->Dec(), 1);
    EXPECT_DOUBLE_EQ(percent->Round(), 0.1);
    EXPECT_TRUE(percent->Trunc());
    EXPECT_DOUBLE_EQ(dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("18")))->Round(), 0.5);
    // Eleven decimals lie outside the range for which a step is made, so the 0 of the record
    // stays.
    EXPECT_DOUBLE_EQ(dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("19")))->Round(), 0.0);
    // A date of month and year shows only those parts.
    auto* date = dynamic_cast<calc::TDataField*>(Field(QStringLiteral("15")));
    // The last number of record 15 is 3, which cuts the document's dd-mm-yyyy down to month and
    // year.
    EXPECT_EQ(date->DateFormat(), QStringLiteral("mm-yyyy"));
    EXPECT_EQ(date->DateSeparator(), d.GetDateSeparator());
    EXPECT_EQ(d.ErrorCount(), 0);
}

// Type 9 stands in two places, the type record of field 21 and the entry f21 of the sub-field
// table. Building goes on with text classes in both, and two errors are counted.
TEST_F(BuiltDocument, AnUnknownTypeMakesATextFieldAndAModuleError)
{
    // The doubled backslashes put the characters \r\n into the table file, so the whole sub-field
    // answer stays on one line. A real line break would end the answer early.
    auto& d = Build(QStringLiteral("@1/3 PrzegladajTypyPol | 21 9 0 0 0 0\n"
                                   "81 = H:21=21\\r\\nf21=9\n")
                    + Frames({21}));
    TTecla3Field* f = Field(QStringLiteral("21"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(typeid(*f), typeid(calc::TTekstField));
    // Its alias from a sub-field record of the same unknown type is a text alias.
    TTecla3Field* alias = Field(QStringLiteral("21~1"));
    // The entry 21=21 names the field as its own sub-field, which makes an alias with the symbol
    // of the field, "~" and a number counted from 1.
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(typeid(*alias), typeid(calc::TTekstFieldAlias));
    ASSERT_EQ(d.ErrorCount(), 2);
    ASSERT_TRUE(d.GetErrors(0));
    EXPECT_TRUE(d.GetErrors(0)->Text().contains(QStringLiteral("21"))) << d.GetErrors(0)->Text().toStdString();
    EXPECT_NE(d.ErrorRange(), interfaces::er_none);
}

// The frame parameter is read as bits: 1 removes separators in an amount, 2 does so in a date, and
// 4 hides the field. The frames pair each case with a near miss: 31 with limit 12 against 33 with
// none, and date 32 with bit 1 against date 34 with bit 0.
TEST_F(BuiltDocument, TheFrameGivesLimitsHidingAndSeparatorRemoval)
{
    Build(QStringLiteral("@1/3 PrzegladajTypyPol | 31 1 0 2 0 0 | 32 4 0 0 0 0 | 33 1 0 2 0 0 | 34 4 0 0 0 0\n"
                         "@1/0 RysujTekstyWPolach wys=40")
          + Frame(31, 1, 12, 1) + Frame(32, 1, 10, 2) + Frame(33, 1, 0, 1) + Frame(34, 1, 10, 1) + Frame(35, 3, 40, 4)
          + u'\n');
    EXPECT_TRUE(Field(QStringLiteral("31"))->GetRemoveSeparatorsInOutputText());
    EXPECT_EQ(Field(QStringLiteral("31"))->GetMaxLength(), 12);
    EXPECT_TRUE(Field(QStringLiteral("32"))->GetRemoveSeparatorsInOutputText());
    // Without a length limit the bit means nothing; a date reads bit 1, not bit 0.
    EXPECT_FALSE(Field(QStringLiteral("33"))->GetRemoveSeparatorsInOutputText());
    EXPECT_FALSE(Field(QStringLiteral("34"))->GetRemoveSeparatorsInOutputText());
    TTecla3Field* text = Field(QStringLiteral("35"));
    // Parameter 4 sets only the hiding bit; the 3 lines and 40 characters come from the same
    // frame.
    EXPECT_TRUE(text->GetHide());
    EXPECT_EQ(text->GetMaxLines(), 3);
    EXPECT_EQ(text->GetMaxLength(), 40);
    EXPECT_FALSE(Field(QStringLiteral("31"))->GetHide());
}

// Printed numbers and descriptions come in records of their own, matched to the drawn frames by
// field number. The number is text, not a count, so "1a" is kept as it stands.
TEST_F(BuiltDocument, PrintedNumbersAndDescriptionsComeFromThePages)
{
    Build(QStringLiteral("@1/4 PrzegladajNumeryPol | 1 0 \"1a\" | 5 0 \"-5\"\n"
                         "@1/1 PrzegladajTekstyDoPol | 1 0 \"Nazwisko\" 0\n")
          + Frames({1, 5}));
    EXPECT_EQ(Field(QStringLiteral("1"))->GetNrPolaUzytkownika(), QStringLiteral("1a"));
    EXPECT_FALSE(Field(QStringLiteral("1"))->GetNoEdit());
    EXPECT_TRUE(Field(QStringLiteral("1"))->GetOpisPola().contains(QStringLiteral("Nazwisko")));
    // A printed number with "-" keeps it and marks a field that cannot be edited.
    EXPECT_EQ(Field(QStringLiteral("5"))->GetNrPolaUzytkownika(), QStringLiteral("-5"));
    EXPECT_TRUE(Field(QStringLiteral("5"))->GetNoEdit());
}

// The list follows the drawn frames, ordered by field number and not by page: 7 from page 1, 7
// from page 2, then 8. Code that walks the list must therefore expect to meet a field more than
// once.
TEST_F(BuiltDocument, AFieldDrawnTwiceStandsTwiceInTheList)
{
    auto& d = Build(Frames({7, 8}) + Frames({7}, 2));
    EXPECT_EQ(d.DataFieldCount(), 3);
    EXPECT_EQ(Symbols(), (QStringList{QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("8")}));
    // Both places hold the same object, so a value typed into one is the value of the other.
    EXPECT_EQ(d.Field(0), d.Field(1));
    // The cast turns the class pointer into the interface pointer that DataFieldNext hands out, so
    // that like is compared with like.
    EXPECT_EQ(d.DataFieldNext(d.Field(0)).Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(d.Field(1)));
}

TEST_F(BuiltDocument, SubFieldRecordsMakeAliasesSubFieldsAndSwitches)
{
    // Field 12 names itself twice (two aliases), a stand-alone field 40 (which it takes
    // over through an alias) and a new field 41 (a sub-field of its own); field 50 has
    // a switch group 51 of two captions as its sub-field.
    auto& d = Build(
        QStringLiteral("@1/3 PrzegladajTypyPol | 12 1 0 2 0 0 | 40 3 0 0 0 0\n"
                       "@1/4 PrzegladajNumeryPol | 51 0 \"51.a\" | 51 1 \"51.b\"\n"
                       "81 = H:12=12\\r\\no12=Pierwszy\\r\\nt12=12a\\r\\n12=12\\r\\n12=40\\r\\n12=41\\r\\nf41=1\\r\\n"
                       "d41=3\\r\\n50=51\\r\\nf51=5\\r\\nd51=1\\r\\nb51=Tak,Nie\n")
        + Frames({12, 40, 50}));
    // In the table, o12 and t12 follow the first 12=12 and give the description and printed number
    // of alias 12~1. For a new sub-field, f is the type, d the decimals and b the captions of the
    // switches.
    TTecla3Field* parent = Field(QStringLiteral("12"));
    auto* first = dynamic_cast<TTecla3FieldAlias*>(Field(QStringLiteral("12~1")));
    auto* second = dynamic_cast<TTecla3FieldAlias*>(Field(QStringLiteral("12~2")));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ParentDataField(), parent);
    EXPECT_EQ(first->AliasNum(), 1);
    EXPECT_EQ(second->AliasNum(), 2);
    EXPECT_EQ(typeid(*first), typeid(calc::TKwotaFieldAlias)) << "the parent's type";
    EXPECT_EQ(MainOf(first), parent);
    EXPECT_EQ(first->GetNrPolaUzytkownika(), QStringLiteral("12a"));
    EXPECT_EQ(first->GetOpisPola(), QStringLiteral("Pierwszy"));

    TTecla3Field* standAlone = Field(QStringLiteral("40"));
    auto* taken = dynamic_cast<TTecla3FieldAlias*>(Field(QStringLiteral("40~1")));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->ParentDataField(), standAlone);
    EXPECT_EQ(typeid(*taken), typeid(calc::TNumerFieldAlias)) << "the stand-alone field's type";
    EXPECT_EQ(MainOf(taken), parent);
    // The stand-alone field gives its place on the form to its alias: it is hidden and locked,
    // while the alias stays visible and can be edited. It keeps no main field itself; only the
    // alias hangs under 12.
    EXPECT_TRUE(standAlone->GetHide());
    EXPECT_TRUE(standAlone->GetNoEdit());
    EXPECT_FALSE(taken->GetHide());
    EXPECT_FALSE(taken->GetNoEdit());
    EXPECT_EQ(MainOf(standAlone), nullptr);

    // A sub-field of a type of its own: an amount of three decimals.
    auto* own = dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("41")));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Dec(), 3);
    // d41=3 gives three decimals and no step, so the step is made as for type records: 0.001.
    EXPECT_DOUBLE_EQ(own->Round(), 0.001);
    EXPECT_EQ(MainOf(own), parent);

    auto* group = dynamic_cast<TPrzelacznikiField*>(Field(QStringLiteral("51")));
    ASSERT_TRUE(group);
    EXPECT_EQ(MainOf(group), Field(QStringLiteral("50")));
    ASSERT_EQ(group->CountBits(), 2);
    EXPECT_EQ(group->Bit(0)->GetOpisPola(), QStringLiteral("Tak"));
    EXPECT_EQ(group->Bit(1)->GetOpisPola(), QStringLiteral("Nie"));
    // Bit counts from 0 but the symbols count from 1, so Bit(1) is 51_2. Its printed number comes
    // from the record "51 1".
    EXPECT_EQ(group->Bit(1)->Symbol(), QStringLiteral("51_2"));
    EXPECT_EQ(group->Bit(0)->ChoiceGroup(), 1);
    EXPECT_EQ(group->Bit(1)->OwnNrPolaUzytkownika(), QStringLiteral("51.b"));

    // Each main field stands after its sub-fields; a sub-field also stands on its own
    // number's place only when it is a main field there.
    const QStringList symbols = Symbols();
    // Sub-fields come before their main field in the list, so a walk from the start meets the
    // parts before the whole.
    EXPECT_LT(symbols.indexOf(QStringLiteral("12~1")), symbols.indexOf(QStringLiteral("12")));
    EXPECT_LT(symbols.indexOf(QStringLiteral("41")), symbols.indexOf(QStringLiteral("12")));
    EXPECT_EQ(symbols.count(QStringLiteral("41")), 1);
    EXPECT_EQ(symbols.count(QStringLiteral("40")), 1);
    EXPECT_EQ(d.ErrorCount(), 0);
}

TEST_F(BuiltDocument, SwitchBoxesMakeGroupsOfOneNumber)
{
    // Boxes 12_1 and 12_2 of one group; then a second group drawn with number 12 whose
    // boxes repeat index 1; then a single box 30_0 of a group whose box is not of a
    // choice group (bit 0 of its kind set).
    auto& d = Build(QStringLiteral("@1/4 PrzegladajNumeryPol | 12 0 \"-12\"\n"
                                   "@1/0 RysujRamki szer=40 wys=40 | 12 1 100 100 1 0 0 | 12 2 200 100 1 0 0\n"
                                   "@1/0 RysujRamki szer=40 wys=40 | 12 1 100 300 1 0 0 | 12 2 200 300 1 0 0\n"
                                   "@1/0 RysujRamki szer=40 wys=40 | 30 0 100 500 1 0 1\n"));
    // Both groups have number 12, so a lookup by symbol could not return the two of them. The list
    // is walked instead, and the search keeps out a group that is already collected.
    std::vector<TPrzelacznikiField*> groups;
    for (int32_t i = 0; i < d.FieldCount(); ++i)
        if (auto* g = dynamic_cast<TPrzelacznikiField*>(d.Field(i)); g && g->GetnrPola() == 12)
            if (std::find(groups.begin(), groups.end(), g) == groups.end())
                groups.push_back(g);
    ASSERT_EQ(groups.size(), 2u);
    for (TPrzelacznikiField* g : groups) {
        ASSERT_EQ(g->CountBits(), 2);
        EXPECT_EQ(g->Bit(0)->Symbol(), QStringLiteral("12_1"));
        EXPECT_EQ(g->Bit(1)->Symbol(), QStringLiteral("12_2"));
        EXPECT_EQ(g->Bit(0)->ChoiceGroup(), 1);
        // The group's printed number makes it and its switches read-only.
        EXPECT_TRUE(g->GetNoEdit());
        EXPECT_TRUE(g->Bit(1)->GetNoEdit());
    }
    // The two groups use the same switch symbols, yet each has switch objects of its own.
    EXPECT_NE(groups[0]->Bit(0), groups[1]->Bit(0));
    auto* single = dynamic_cast<TPrzelacznikiField*>(Field(QStringLiteral("30")));
    ASSERT_TRUE(single);
    ASSERT_EQ(single->CountBits(), 1);
    // The box was drawn with index 0, but its symbol still counts from 1.
    EXPECT_EQ(single->Bit(0)->Symbol(), QStringLiteral("30_1"));
    EXPECT_EQ(single->Bit(0)->ChoiceGroup(), 0);
    // Each switch has the box's drawing parameters.
    ASSERT_TRUE(groups[0]->Bit(1)->GetParametryGrafiki());
}

// A symbol record holds the field number, an index, the symbol, the section name, and the variant
// and type of the data source. Two records for field 1 join into one link with two symbols, in
// record order.
TEST_F(BuiltDocument, FieldSymbolsGiveDataLinksAndSections)
{
    auto& d =
        Build(QStringLiteral("@1/2 PrzegladajSymbolePol | 1 0 \"PESEL\" \"Naglowek\" 3 2 | 1 0 \"ID\" \"Naglowek\" 3 2"
                             " | 2 0 \"NrRef\" \"eDeklaracje\" 0 0 | 3 0 \"Kwota\" \"eDeklaracje\" 0 0"
                             " | 99 0 \"Brak\" \"Naglowek\" 3 2\n")
              + Frames({1, 2, 3, 4}));
    auto link = Field(QStringLiteral("1"))->DefaultDataLink();
    ASSERT_TRUE(link);
    ASSERT_EQ(link->LinkSymbolCount(), 2);
    EXPECT_EQ(link->GetLinkSymbols(0), QByteArray("PESEL"));
    EXPECT_EQ(link->GetLinkSymbols(1), QByteArray("ID"));
    // Sections are numbered as they first appear: Naglowek is S1 and eDeklaracje is S2.
    EXPECT_EQ(link->GetSectionID(), QStringLiteral("S1"));
    EXPECT_EQ(link->GetSectionName(), QStringLiteral("Naglowek"));
    EXPECT_EQ(link->DefaultDataSourceVariant(), 3);
    EXPECT_EQ(link->DefaultDataSourceType(), 2);
    EXPECT_EQ(Field(QStringLiteral("2"))->DefaultDataLink()->GetSectionID(), QStringLiteral("S2"));
    // A reference number of the e-declaration section keeps its letter case; others
    // of that section do not.
    EXPECT_TRUE(Field(QStringLiteral("2"))->GetNoUpperCase());
    EXPECT_FALSE(Field(QStringLiteral("3"))->GetNoUpperCase());
    // Field 4 has a frame but no symbol record, so it gets no link at all.
    EXPECT_FALSE(Field(QStringLiteral("4"))->HasDefaultDataLink());
    // Five records name only two different sections, and the record for field 99, which has no
    // frame, adds none.
    EXPECT_EQ(d.DataLinkSectionCount(), 2);
}

// Field zero exists apart from the list: the count is 0 while Pole0 is there. An empty result
// still counts as built.
TEST_F(BuiltDocument, AModuleWithoutPagesGivesFieldZeroOnly)
{
    auto& d = Build(QString());
    EXPECT_EQ(d.DataFieldCount(), 0);
    ASSERT_NE(d.Pole0(), nullptr);
    EXPECT_EQ(d.Pole0()->GetnrPola(), 0);
    EXPECT_TRUE(d.Pole0()->GetAsBits().test(1));
    EXPECT_TRUE(d.FieldsBuilt());
}

TEST_F(BuiltDocument, AskingAgainDoesNotBuildAgain)
{
    auto& d = Build(Frames({1, 2}));
    // Kept to show that later questions, by count, symbol or place, leave the same object in the
    // list.
    TTecla3Field* first = d.Field(0);
    EXPECT_EQ(d.DataFieldCount(), 2);
    EXPECT_EQ(d.DataFieldBySymbol(QStringLiteral("1"), false, 0).Get(),
              static_cast<interfaces::IFormularzeZUV_DataField*>(first));
    EXPECT_EQ(d.Field(0), first);
}

// Main fields must outlive a rebuild, because callers may hold pointers to them; sub-fields are
// made anew. The old pointers are compared for 12 and 20, while sub-fields are looked up again by
// symbol.
TEST_F(BuiltDocument, ARebuildReplacesTheSubFields)
{
    auto& d = Build(QStringLiteral("81 = H:12=12\\r\\n12=13\n") + Frames({12, 20}));
    TTecla3Field* parent = Field(QStringLiteral("12"));
    TTecla3Field* twenty = Field(QStringLiteral("20"));
    ASSERT_NE(Field(QStringLiteral("12~1")), nullptr);
    ASSERT_NE(Field(QStringLiteral("13")), nullptr);
    // The module's table changes: field 12 now has only the sub-field 14.
    QFile table(adapter->GetLibFileName() + QStringLiteral(".tab"));
    // Appending leaves the first answer 81 in the file; the test counts on the later line taking
    // its place.
    ASSERT_TRUE(table.open(QIODevice::Append));
    table.write("\n81 = H:12=14\n");
    table.close();
    // Switched off and on so that the module starts again with the changed table.
    adapter->SetActive(false);
    adapter->SetActive(true);
    // The flag asks for new sub-fields, and UpdatePolaFormul does the work and clears it.
    d.SetUaktualnijPodpola(true);
    d.UpdatePolaFormul();
    EXPECT_FALSE(d.GetUaktualnijPodpola());
    // The main fields are kept; the sub-fields are the new ones.
    EXPECT_EQ(d.FieldBySymbol(QStringLiteral("12")), parent);
    EXPECT_EQ(d.FieldBySymbol(QStringLiteral("20")), twenty);
    // Asked of the document directly, because the fixture's Field reports a failure when it finds
    // nothing.
    EXPECT_EQ(d.FieldBySymbol(QStringLiteral("12~1")), nullptr);
    EXPECT_EQ(d.FieldBySymbol(QStringLiteral("13")), nullptr);
    TTecla3Field* fourteen = Field(QStringLiteral("14"));
    ASSERT_NE(fourteen, nullptr);
    EXPECT_EQ(fourteen->GetPoleGlowne(), parent);
    // A count of one shows that the former alias and field 13 have also left their parent, not
    // just the symbol lookup.
    ASSERT_EQ(parent->SubFieldCount(false), 1);
}

TEST_F(BuiltDocument, TheSampleReturnBuildsEveryFieldOfItsPages)
{
    // Set up by hand because Build would write a script table. Using the fixture's members keeps
    // Field and TearDown working.
    adapter = NewAdapter(testsupport::SampleModule(QStringLiteral("PDR1.Q3M")));
    adapter->SetActive(true);
    doc = core::New<TTecla3Fields>();
    doc->SetTecla3DLL(adapter.Get());
    // 90 fields, and the switches of the groups 5, 19 and 82 (two boxes) and 81 (one).
    EXPECT_EQ(doc->DataFieldCount(), 97);
    std::set<QString> symbols;
    for (int32_t i = 0; i < doc->DataFieldCount(); ++i)
        symbols.insert(doc->Field(i)->Symbol());
    // A set drops repeats, so a size equal to the list's count of 97, which is 90 fields and 7
    // switches, proves that no symbol stands twice.
    EXPECT_EQ(symbols.size(), 97u) << "each field once";
    EXPECT_EQ(typeid(*Field(QStringLiteral("1"))), typeid(calc::TTekstField));
    EXPECT_EQ(typeid(*Field(QStringLiteral("8"))), typeid(calc::TDataField));
    EXPECT_EQ(typeid(*Field(QStringLiteral("64"))), typeid(calc::TProcentField));
    EXPECT_EQ(typeid(*Field(QStringLiteral("71"))), typeid(calc::TNumerField));
    auto* amount = dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("55")));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->Dec(), 2);
    EXPECT_DOUBLE_EQ(amount->Round(), 0.01);
    auto* group = dynamic_cast<TPrzelacznikiField*>(Field(QStringLiteral("82")));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->CountBits(), 2);
    EXPECT_EQ(group->Bit(1)->GetNrPolaUzytkownika(), QStringLiteral("82.2"));
    EXPECT_EQ(Field(QStringLiteral("1"))->GetOpisPola(), QStringLiteral("1. Identyfikator podatkowy PESEL"));
    auto link = Field(QStringLiteral("55"))->DefaultDataLink();
    ASSERT_EQ(link->LinkSymbolCount(), 1);
    EXPECT_EQ(link->GetLinkSymbols(0), QByteArray("P_55"));
    EXPECT_FALSE(link->GetSectionID().isEmpty());
    EXPECT_EQ(doc->ErrorCount(), 0);
    // Only a lower bound, so more sections in the module do not break the test.
    EXPECT_GE(doc->DataLinkSectionCount(), 3);
}

} // namespace
