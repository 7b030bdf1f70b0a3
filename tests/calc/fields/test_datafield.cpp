/*
 * Checks the behaviour that typed fields inherit from their common base, using a test field whose
 * value is plain text. The groups go from error records over texts, flags, symbols and formulas to
 * choice lists, movement and the view given to modules. Tests set members of a document double to
 * steer the field, then read both the field and what it reported to the document. Duplicate and
 * movement tests must also push their fields into the document's list, because other fields are
 * found through it.
 */
#include "calc/fields/tecla3field_.h"
#include "calc/settings/robjectpolaformul.h"
#include "interfaces/errorobject.h"
#include "tests/calc/fields/fieldfakes.h"

#include <QString>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using calc::TFieldError;
using platform::IntfPtr;
using testsupport::NewField;
using testsupport::TFakeFields;
using testsupport::TTestField;
using namespace Qt::StringLiterals;

// --- Errors ---------------------------------------------------------------------------------

TEST(DataFieldErrors, SameTextKeepsOneErrorWithTheLastKind)
{
    // Three calls leave two records. The second "a" does not append: it changes the kind of the
    // first record, which keeps its place and its level 3.
    TFakeFields document;
    auto field = NewField(&document, 1);
    field->AddSysErr(3, u"a"_qs);
    field->AddErr(calc::rb_blad1, u"b"_qs);
    field->AddErr(calc::rb_informacja, u"a"_qs);
    ASSERT_EQ(field->ErrorCount(), 2);
    EXPECT_EQ(field->GetErrs(0).ranga, calc::rb_informacja);
    EXPECT_EQ(field->GetErrs(0).rbSys, 3); // the level stays with the text
    EXPECT_EQ(field->GetErrs(1).tx, u"b"_qs);
    // An index outside the list, on either side, gives an empty record of kind rb_brak instead of
    // throwing.
    EXPECT_EQ(field->GetErrs(5).ranga, calc::rb_brak);
    EXPECT_EQ(field->GetErrs(-1).tx, QString());
}

TEST(DataFieldErrors, SystemErrorLevels)
{
    // Levels 1 and 2 both map to the high kind, 3 to mid and 4 to low; 0 and 5 lie outside the
    // range and add nothing. With suppression on, level 1 is dropped while 2 and 3 still get
    // through.
    struct Case
    {
        uint8_t level;
        bool suppress;
        int count;
        calc::TRodzajBledu kind;
    } cases[] = {
        {1, false, 1, calc::rb_BladSysHigh}, {2, false, 1, calc::rb_BladSysHigh}, {3, false, 1, calc::rb_BladSysMid},
        {4, false, 1, calc::rb_BladSysLow},  {0, false, 0, calc::rb_brak},        {5, false, 0, calc::rb_brak},
        {1, true, 0, calc::rb_brak},         {2, true, 1, calc::rb_BladSysHigh},  {3, true, 1, calc::rb_BladSysMid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.level) << (c.suppress ? " suppressed" : ""));
        TFakeFields document;
        document.nieDajBleduNiezgodnosci = c.suppress;
        auto field = NewField(&document, 1);
        field->AddSysErr(c.level, u"niezgodność"_qs);
        // Must stop the test on a wrong count, since the record is read next.
        ASSERT_EQ(field->ErrorCount(), c.count);
        if (c.count) {
            EXPECT_EQ(field->GetErrs(0).ranga, c.kind);
            EXPECT_EQ(field->GetErrs(0).rbSys, c.level);
        }
    }
}

TEST(DataFieldErrors, RemovingByLevelAndKindKeepsTheOrderOfTheRest)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    // System and ordinary errors are interleaved so that removing one group would reveal any
    // reordering of the rest.
    field->AddSysErr(1, u"s1"_qs);
    field->AddErr(calc::rb_blad0, u"e1"_qs);
    field->AddSysErr(2, u"s2"_qs);
    field->AddErr(calc::rb_blad0, u"e2"_qs);
    field->AddErr(calc::rb_BladSysHigh, u"plain"_qs); // high, but not a system-level record
    field->RemoveSysErr(1);
    ASSERT_EQ(field->ErrorCount(), 4);
    EXPECT_EQ(field->GetErrs(0).tx, u"e1"_qs);
    EXPECT_EQ(field->GetErrs(1).tx, u"s2"_qs);
    // Removes both e1 and e2, though s2 stands between them. The "plain" record stays because its
    // kind differs.
    field->RemoveErr(calc::rb_blad0);
    ASSERT_EQ(field->ErrorCount(), 2);
    EXPECT_EQ(field->GetErrs(0).tx, u"s2"_qs);
    EXPECT_EQ(field->GetErrs(1).tx, u"plain"_qs);
    field->ErrClear();
    EXPECT_EQ(field->ErrorCount(), 0);
}

TEST(DataFieldErrors, RangeIsTheHighestOfTheKinds)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    EXPECT_EQ(field->ErrorRange(), interfaces::er_none);
    // Kinds are added in rising severity, so the range has to move up by one step after each call.
    field->AddErr(calc::rb_informacja, u"i"_qs);
    EXPECT_EQ(field->ErrorRange(), interfaces::er_info);
    field->AddErr(calc::rb_BladSysLow, u"l"_qs);
    EXPECT_EQ(field->ErrorRange(), interfaces::er_Low);
    field->AddErr(calc::rb_blad1, u"m"_qs);
    EXPECT_EQ(field->ErrorRange(), interfaces::er_Mid);
    field->AddErr(calc::rb_bladProgramisty, u"h"_qs);
    EXPECT_EQ(field->ErrorRange(), interfaces::er_High);
}

TEST(DataFieldErrors, ErrorObjectsCarryRangeAndSplitText)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    // The first line becomes the text and the remainder the extended part, without the closing
    // line break.
    field->AddErr(calc::rb_blad2, u"Pierwsza\r\nreszta\r\n"_qs);
    IntfPtr<interfaces::IFormularzeZUV_Error> error = field->GetErrors(0);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Range(), interfaces::er_High);
    EXPECT_EQ(error->Text(), u"Pierwsza"_qs);
    EXPECT_EQ(error->Extended(), u"reszta"_qs);
    // Past the last error the result is a null pointer, not an empty object.
    EXPECT_FALSE(field->GetErrors(1));
}

TEST(DataFieldErrors, CrossOutIsNoValueError)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    // Either nothing or exactly one of these marks is accepted, x in both cases.
    for (const char16_t* text : {u"", u"-", u"/", u"X", u"\\", u"x"}) {
        field->SetInvalidTextValue(QString::fromUtf16(text));
        EXPECT_FALSE(field->IsValueError()) << QString::fromUtf16(text).toStdString();
    }
    // A mark that is doubled fails just like an ordinary letter.
    for (const char16_t* text : {u"xx", u"a", u"--"}) {
        field->SetInvalidTextValue(QString::fromUtf16(text));
        EXPECT_TRUE(field->IsValueError()) << QString::fromUtf16(text).toStdString();
    }
}

// --- Texts, notes, state ----------------------------------------------------------------------

TEST(DataFieldTexts, InputTextDropsAdderAndDisplayedText)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    // The field has the default currency type, so the =SUM( text turns it into an adder.
    field->SetInputText(u"=SUM(1;2)"_qs);
    EXPECT_TRUE(field->IsAdder());
    auto adder = field->GetAdder();
    ASSERT_TRUE(adder);
    EXPECT_EQ(adder.Get(), field->GetAdder().Get()); // built once
    field->SetTekstWyswietlany(u"3"_qs);
    // New input text drops both the display text and the adder built earlier. The lower-case
    // spelling is recognised as well.
    field->SetInputText(u"=sum(4;5)"_qs);
    EXPECT_FALSE(field->GetJestTekstWyswietlany());
    auto rebuilt = field->GetAdder();
    ASSERT_TRUE(rebuilt);
    // The test still holds the first adder, so its address cannot have been reused; a different
    // pointer really means a new object.
    EXPECT_NE(rebuilt.Get(), adder.Get());
    // The cast holds because the document double creates no other class of adder.
    EXPECT_EQ(static_cast<testsupport::TFakeAdder*>(rebuilt.Get())->text, u"=sum(4;5)"_qs);
    EXPECT_FALSE(field->GetEmptyValue());
    EXPECT_TRUE(document.documentModified);
    EXPECT_TRUE(document.callBackModified);

    // A text field takes the same string as ordinary text: no adder state and no adder object.
    auto text = NewField(&document, 2, interfaces::vt_Text);
    text->SetInputText(u"=SUM(1)"_qs);
    EXPECT_FALSE(text->IsAdder());
    EXPECT_FALSE(text->GetAdder());
}

TEST(DataFieldTexts, NoSaveFieldNeverCountsAsModified)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    // NoSave keeps the change out of all three flags: the field's, the document's and the
    // call-back's.
    field->SetNoSave(true);
    field->SetInputText(u"1"_qs);
    EXPECT_FALSE(field->GetModified());
    EXPECT_FALSE(document.documentModified);
    EXPECT_FALSE(document.callBackModified);
}

TEST(DataFieldTexts, DuplicateFieldsShareTheDisplayedText)
{
    TFakeFields document;
    auto a = NewField(&document, 1);
    auto b = NewField(&document, 2);
    auto c = NewField(&document, 3);
    // All three share one user symbol, but only a and b are marked as duplicates below. The third
    // shows that an equal symbol alone does not spread the text.
    for (auto* f : {a.Get(), b.Get(), c.Get()}) {
        f->SetNrPolaUzytkownika(u"P.10"_qs);
        document.fields.push_back(f);
    }
    a->SetIsDuplicateField(true);
    b->SetIsDuplicateField(true);
    // The text travels in both directions: here from b to a, further down from a to b.
    b->SetTekstWyswietlany(u"tekst"_qs);
    EXPECT_EQ(a->GetTekstWyswietlany(), u"tekst"_qs);
    EXPECT_TRUE(a->GetIsDuplicateField());
    EXPECT_FALSE(c->GetJestTekstWyswietlany());
    a->SetTekstWyswietlany(u"inny"_qs);
    EXPECT_EQ(b->GetTekstWyswietlany(), u"inny"_qs);

    document.formatting = true; // the formatting pass sets each field itself
    a->SetTekstWyswietlany(u"pass"_qs);
    // Had the text been shared during the formatting pass, b would now show "pass".
    EXPECT_EQ(b->GetTekstWyswietlany(), u"inny"_qs);
}

TEST(DataFieldTexts, OutputTextIsUpperCasedUnlessLocked)
{
    TFakeFields document;
    document.upperCase = true;
    auto text = NewField(&document, 1, interfaces::vt_Text);
    text->SetTekstWyswietlany(u"zażółć"_qs);
    EXPECT_EQ(text->GetOutputText(), u"ZAŻÓŁĆ"_qs);
    // The calculation lock keeps the text as it was set, even though the document asks for upper
    // case.
    text->SetCalcLock(true);
    EXPECT_EQ(text->GetOutputText(), u"zażółć"_qs);
    // Lifts the lock so that SetNoUpperCase alone is responsible for the next result.
    text->SetCalcLock(false);
    text->SetNoUpperCase(true);
    EXPECT_EQ(text->GetOutputText(), u"zażółć"_qs);
    // An amount field ignores the document's upper-case wish; the rule covers the text type.
    auto amount = NewField(&document, 2);
    amount->SetTekstWyswietlany(u"abc"_qs);
    EXPECT_EQ(amount->GetOutputText(), u"abc"_qs);
}

TEST(DataFieldTexts, NotesLiveInTheDocument)
{
    TFakeFields document;
    auto field = NewField(&document, 7);
    // Clearing a note that does not exist neither creates a record nor marks the field as
    // modified.
    field->SetNotes(QString());
    EXPECT_FALSE(document.notes.contains(u"7"_qs)); // no record for an empty note
    EXPECT_FALSE(field->GetModified());
    field->SetNotes(u"n"_qs);
    EXPECT_EQ(document.notes.value(u"7"_qs), u"n"_qs);
    EXPECT_TRUE(field->GetModified());
    // Once a record exists, an empty note overwrites it and the key stays.
    field->SetNotes(QString());
    EXPECT_TRUE(document.notes.contains(u"7"_qs));
    EXPECT_EQ(field->GetNotes(), QString());
}

TEST(DataFieldTexts, ClearEmptiesEverything)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    // Fills value, input text, output text, note and calculation lock in one call, so that Clear
    // has something to undo in each.
    field->SetAsString(u"V=1,I=2,O=3,N=4,CL"_qs);
    field->SetInvalidTextValue(u"zle"_qs);
    field->AddErr(calc::rb_blad0, u"e"_qs);
    field->SetWynikowe(true);
    field->SetObliczone(true);
    // Lowered first, so that the last check proves that Clear itself raised it.
    field->SetModified(false);
    field->Clear();
    EXPECT_EQ(field->GetAsTekst(), QString());
    EXPECT_EQ(field->GetInputText(), QString());
    EXPECT_EQ(field->GetInvalidTextValue(), QString());
    EXPECT_FALSE(field->GetJestTekstWyswietlany());
    EXPECT_TRUE(field->GetEmptyValue());
    EXPECT_FALSE(field->GetCalcLock());
    EXPECT_EQ(field->GetNotes(), QString());
    EXPECT_EQ(field->ErrorCount(), 0);
    EXPECT_FALSE(field->GetWynikowe());
    EXPECT_FALSE(field->GetObliczone());
    EXPECT_TRUE(field->GetModified());
}

TEST(DataFieldTexts, FlagSettersMarkModifiedOnlyOnChange)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    // These values equal the initial ones, so nothing changes and the flag must stay down.
    field->SetTabStop(false);
    field->SetNoEdit(false);
    field->SetCzyZeraWidoczne(false);
    EXPECT_FALSE(field->GetModified());
    field->SetTabStop(true);
    EXPECT_TRUE(field->GetModified());
    EXPECT_TRUE(document.callBackModified);
    // Reset so that the next setter is judged on its own.
    field->SetModified(false);
    field->SetWartoscPelna(true);
    EXPECT_TRUE(field->GetModified());
    EXPECT_FALSE(field->GetCzyZeraWidoczne());
    // Entering a 0 makes zeros visible; until then they stay hidden, even after the setter above.
    field->SetInputText(u"0"_qs);
    EXPECT_TRUE(field->GetCzyZeraWidoczne());
}

TEST(DataFieldTexts, ResultWrittenFlagLivesInTheSettingsObject)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    field->SetBylZapisWyniku(true); // no settings object: nothing
    EXPECT_FALSE(field->GetBylZapisWyniku());
    // The flag is stored in this object, so it can be read back directly from it as well as
    // through the field.
    IntfPtr<calc::TRObjectPolaFormul_Implement> settings(core::New<calc::TRObjectPolaFormul_Implement>());
    field->SetRObject(settings.Get());
    field->SetBylZapisWyniku(true);
    EXPECT_TRUE(settings->Get_bylZapisWyniku());
    EXPECT_TRUE(field->GetBylZapisWyniku());
}

// --- Symbols and sub-fields -------------------------------------------------------------------

TEST(DataFieldSymbols, SubFieldSymbolAndUserSymbol)
{
    TFakeFields document;
    // Field 12 gets a choice table and a function on purpose: when the sub-field reports neither,
    // the reason is its sub-number and not missing data.
    document.choiceTables[12] = u"a=1"_qs;
    document.functions[12] = true;
    auto main = NewField(&document, 12);
    auto sub = NewField(&document, 12);
    sub->SetPodnumer(3);
    EXPECT_EQ(sub->Symbol(), u"12_3"_qs);
    EXPECT_EQ(sub->SymbolAbsolute(), u"12_3"_qs);
    EXPECT_EQ(sub->UserSymbol(), u"12_3"_qs);
    sub->SetNrPolaUzytkownika(u"12a"_qs);
    EXPECT_EQ(sub->UserSymbol(), u"12a"_qs);
    EXPECT_FALSE(sub->ListOfTextsToChooseExists(QString()));
    // The list object is still returned, only without entries, so callers can ask for its count.
    EXPECT_EQ(sub->GetListOfTextsToChoose(QString())->Count(), 0);
    EXPECT_FALSE(sub->SpecFunctionExists());
    EXPECT_FALSE(sub->SpecFunctionExecute(5));
    EXPECT_TRUE(main->SpecFunctionExists());
}

TEST(DataFieldSymbols, MainFieldKeepsItsSubFieldListInStep)
{
    TFakeFields document;
    auto main = NewField(&document, 1);
    auto other = NewField(&document, 2);
    auto sub = NewField(&document, 1);
    sub->SetPodnumer(1);
    sub->SetPoleGlowne(main.Get());
    // Setting the same main field twice must not enter the sub-field twice.
    sub->SetPoleGlowne(main.Get()); // no duplicate
    EXPECT_EQ(main->SubFieldCount(false), 1);
    EXPECT_EQ(main->GetSubFields(0).Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(sub.Get()));
    EXPECT_FALSE(main->GetSubFields(1));
    EXPECT_EQ(sub->ParentField().Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(main.Get()));
    EXPECT_TRUE(main->IsSubfield(sub.Get()));
    EXPECT_FALSE(main->IsSubfield(other.Get()));
    EXPECT_FALSE(main->IsSubfield(nullptr));
    // Moving to another main field takes the sub-field off the first one's list.
    sub->SetPoleGlowne(other.Get());
    EXPECT_EQ(main->SubFieldCount(false), 0);
    EXPECT_EQ(other->SubFieldCount(true), 1);
    // Drops the last reference. The main field's list does not keep its sub-fields alive, so the
    // sub-field is destroyed here and has to remove its own entry.
    sub = nullptr; // a sub-field that goes leaves its main field's list
    EXPECT_EQ(other->SubFieldCount(false), 0);
}

TEST(DataFieldSymbols, AdditionalParamsFallBackToTheMainField)
{
    // Only the identity of this object matters to the test; the zero answers are placeholders.
    class TParams : public platform::Implements<core::TTarn2LibInterfacedObject,
                                                interfaces::IFormularzeZUV_DataFieldAdditionalParameters>
    {
        uint16_t FormulPage() override { return 0; }
        bool Hide() override { return false; }
        int32_t MaxChars() override { return 0; }
        int32_t MaxLines() override { return 0; }
        core::TRect Rect() override { return {}; }
    };
    TFakeFields document;
    auto main = NewField(&document, 1);
    auto sub = NewField(&document, 1);
    sub->SetPodnumer(2);
    sub->SetPoleGlowne(main.Get());
    // Null as long as neither the sub-field nor its main field has parameters.
    EXPECT_FALSE(sub->AdditionalParams());
    IntfPtr<TParams> params(core::New<TParams>());
    main->SetParametryGrafiki(params.Get());
    EXPECT_EQ(sub->AdditionalParams().Get(), params.Get());
}

TEST(DataFieldSymbols, CompareAmountsWithinATolerance)
{
    // Fixed values make the comparison predictable without any parsing.
    class TAmountField : public TTestField
    {
    public:
        using TTestField::TTestField;
        long double GetAsKwota() override { return 10.5L; }
        long double GetAsProcent() override { return 0.25L; }
    };
    TFakeFields document;
    IntfPtr<TAmountField> field(core::New<TAmountField>(&document, 1));
    // A difference of 1e-9 lies within the tolerance and yields exactly zero, hence EXPECT_EQ on a
    // floating-point result.
    EXPECT_EQ(field->CompareAsKwota(10.5L + 1e-9L), 0.0L);
    // Outside the tolerance the signed difference comes back, field minus argument: 10.5 - 10 =
    // 0.5, and below 0.25 - 0.5 = -0.25.
    EXPECT_NEAR(double(field->CompareAsKwota(10.0L)), 0.5, 1e-12);
    EXPECT_NEAR(double(field->CompareAsProcent(0.5L)), -0.25, 1e-12);
}

// --- Formulas -------------------------------------------------------------------------------

TEST(DataFieldFormulas, EvaluatesWithTheInternalSeparators)
{
    TFakeFields document;
    auto field = NewField(&document, 1);
    // 1·5+2 gives 3.5 with the document's middle dot as decimal separator. In the second case 2*3
    // counts and the list 4;5 does not, so the result is 6. The third lacks its closing
    // parenthesis and fails.
    struct Case
    {
        QString formula;
        long double result;
        bool fails;
    } cases[] = {
        {u"1\u00B75+2"_qs, 3.5L, false},
        {u"2*3=SUM(4;5)"_qs, 6, false}, // only the part before "=" of an adder's text
        {u"(1+2"_qs, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        long double result = -1;
        // Starts with a leftover text, because a successful run has to empty it.
        QString error = u"stale"_qs;
        const int32_t code = field->ObliczWzor(c.formula, result, error);
        EXPECT_EQ(code != 0, c.fails);
        EXPECT_EQ(error.isEmpty(), !c.fails);
        // On failure only the code and the error text are checked; the result is left open.
        if (!c.fails) {
            EXPECT_NEAR(double(result), double(c.result), 1e-12);
        }
    }
}

// --- Choice lists and the special function -----------------------------------------------------

TEST(DataFieldChoices, ListFromTheModuleOrTheCaller)
{
    // Lines have the form name=value, and the value is what the list returns. The line with \x02
    // as its value becomes the caption instead of an entry. Texts passed by the caller replace the
    // module's table: with A=a and B=b the values are a and b, not 1, yet the list is still
    // reported as not existing.
    struct Case
    {
        QString table, params;
        QString caption;
        QStringList values;
        bool exists;
    } cases[] = {
        {u"Tak=1\r\nNie=2"_qs, {}, {}, {u"1"_qs, u"2"_qs}, true},
        {u"Wybierz=\x02\r\nTak=1"_qs, {}, u"Wybierz"_qs, {u"1"_qs}, true},
        {u"-Tak=1"_qs, {}, {}, {}, false},
        {u"x=\x02@extprocin:lista"_qs, {}, {}, {}, false},
        {u"Tak=1"_qs, u"A=a\r\nB=b"_qs, {}, {u"a"_qs, u"b"_qs}, false},
        {{}, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        TFakeFields document;
        document.choiceTables[4] = c.table;
        auto field = NewField(&document, 4);
        auto list = field->GetListOfTextsToChoose(c.params);
        // Even a table that yields no entries gives a list object, so the reads below are valid.
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetCaption(), c.caption);
        QStringList values;
        for (int32_t i = 0; i < list->Count(); ++i)
            values << list->GetItemsValue(i);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(field->ListOfTextsToChooseExists(c.params), c.exists);
    }
}

TEST(DataFieldChoices, SpecialFunctionRunsWithTheWindowAndTakesTheModifiedFlag)
{
    TFakeFields document;
    document.functions[8] = true;
    // Makes the document double raise the call-back flag during the run, as a function that
    // changes something would.
    document.functionSetsModified = true;
    auto field = NewField(&document, 8);
    // Field number 0 has no function, and executing it returns false without adding a run.
    auto none = NewField(&document, 0);
    EXPECT_FALSE(none->SpecFunctionExists());
    EXPECT_FALSE(none->SpecFunctionExecute(1));
    EXPECT_TRUE(field->SpecFunctionExecute(4711));
    // Still a single run, so the call on field 0 did not reach the document.
    ASSERT_EQ(document.functionRuns.size(), 1u);
    EXPECT_EQ(document.functionRuns[0].first, 8);
    EXPECT_EQ(document.functionRuns[0].second, 4711);
    EXPECT_TRUE(document.orgValue);
    EXPECT_TRUE(document.documentModified);
}

// --- Movement -------------------------------------------------------------------------------

struct MovementFixture
{
    // Declared before the fields so that it outlives them. The vector below holds the references,
    // while the document's own list has only raw pointers.
    TFakeFields document;
    std::vector<IntfPtr<TTestField>> fields;
    // Fields in list order with (tab stop, order index).
    explicit MovementFixture(std::initializer_list<std::pair<bool, int32_t>> layout)
    {
        // Numbers run from 1, so each field has its own symbol and position i holds number i + 1.
        uint16_t nr = 1;
        for (const auto& [tab, index] : layout) {
            auto f = NewField(&document, nr++);
            f->SetTabStop(tab);
            f->SetKolPorIndex(index);
            fields.push_back(f);
            document.fields.push_back(f.Get());
        }
    }
    // Borrowed pointer for comparing results; ownership stays with the vector.
    interfaces::IFormularzeZUV_DataField* at(size_t i) { return fields.at(i).Get(); }
};

TEST(DataFieldMovement, NextAndPrevFollowTheOrderIndex)
{
    // By index the walk goes from field 1 (index 1) to field 0 (index 2) and then to index 3.
    // There field 2 has no tab stop, and of 3 and 4 the later is taken. Backwards from field 4,
    // field 3 is skipped because its index is equal, which leads to field 0.
    MovementFixture m({{true, 2}, {true, 1}, {false, 3}, {true, 3}, {true, 3}});
    EXPECT_EQ(m.fields[1]->GetNextDataField().Get(), m.at(0));
    EXPECT_EQ(m.fields[0]->GetNextDataField().Get(), m.at(4)); // the last among equals; no tab stop skipped
    EXPECT_FALSE(m.fields[4]->GetNextDataField());
    EXPECT_EQ(m.fields[4]->GetPrevDataField().Get(), m.at(0));
    EXPECT_FALSE(m.fields[1]->GetPrevDataField());
    // Navigation asks the document to refresh its form fields; only the fact is checked, not how
    // often.
    EXPECT_GT(m.document.updates, 0);
}

TEST(DataFieldMovement, NextTakesASubFieldWithTheSameIndex)
{
    MovementFixture m({{true, 1}, {true, 1}, {true, 2}});
    // Fields 0 and 1 share index 1, and an equal index is normally passed over. Being a sub-field
    // of field 0 is what makes field 1 reachable from it.
    m.fields[1]->SetPoleGlowne(m.fields[0].Get());
    EXPECT_EQ(m.fields[0]->GetNextDataField().Get(), m.at(1));
    EXPECT_EQ(m.fields[1]->GetNextDataField().Get(), m.at(2));
}

TEST(DataFieldMovement, FirstAndLast)
{
    // Field 3 has the smallest index, 0, but no tab stop, so the first place goes to index 1 and
    // there to the earlier of two.
    MovementFixture m({{true, 3}, {true, 1}, {true, 1}, {false, 0}, {true, 5}});
    // Not pushed into the list, so it only asks the question and cannot be the answer itself.
    auto outside = NewField(&m.document, 99);
    EXPECT_EQ(outside->GetFirstDataField().Get(), m.at(1)); // smallest, first among equals
    EXPECT_EQ(outside->GetLastDataField().Get(), m.at(4));

    // Fields 1 and 3 have no tab stop. Field 0 is met first, but with index 0 it yields to field
    // 2, which has a tab stop and the same index.
    MovementFixture zeros({{true, 0}, {false, 0}, {true, 0}, {false, 0}});
    auto self = NewField(&zeros.document, 99);
    EXPECT_EQ(self->GetFirstDataField().Get(), zeros.at(2)); // index 0 gives way to every later one

    // Without any tab stop in the list the asking field gets itself back rather than null.
    MovementFixture none({{false, 1}});
    auto alone = NewField(&none.document, 99);
    EXPECT_EQ(alone->GetFirstDataField().Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(alone.Get()));
}

// --- The module's field interface ----------------------------------------------------------

TEST(DataFieldModuleSlots, ForwardAndReportFailuresInsteadOfThrowing)
{
    // Overrides one getter with a throwing one, to see what happens to an exception on its way to
    // the module.
    class TThrowingField : public TTestField
    {
    public:
        using TTestField::TTestField;
        QString GetInputText() override { throw std::runtime_error("awaria"); }
    };
    TFakeFields document;
    IntfPtr<TThrowingField> field(core::New<TThrowingField>(&document, 6));
    interfaces::IFormulField* moduleView = field->AsTecla3Field();
    const int32_t before = field->RefCount();
    // Counting through the module's view must move the field's own counter; the release below
    // balances it so the field is still freed at the end.
    moduleView->_AddRef();
    EXPECT_EQ(field->RefCount(), before + 1); // one count with the field
    moduleView->_Release();

    // The module side passes plain UTF-16 text, and it must take effect in the field just as a
    // QString does.
    moduleView->SetAsString(u"V=9,CL");
    EXPECT_EQ(field->GetAsTekst(), u"9"_qs);
    EXPECT_TRUE(moduleView->GetCalcLock());
    interfaces::WideStrHolder symbol(moduleView->Symbol());
    EXPECT_EQ(QString::fromUtf16(symbol.Get(), symbol.Length()), u"6"_qs);
    interfaces::WideStrHolder input(moduleView->GetInputText());
    // The exception does not come through the call: the module receives a null string, and the
    // document gets one error made of the method name and the exception's message.
    EXPECT_EQ(input.Get(), nullptr);
    ASSERT_EQ(document.moduleErrors.size(), 1);
    EXPECT_EQ(document.moduleErrors[0], u"GetInputText: awaria"_qs);
}

} // namespace
