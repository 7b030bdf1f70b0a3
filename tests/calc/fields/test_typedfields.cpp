/*
 * Exercises fields that hold amounts, percents and whole numbers, together with the aliases that
 * stand in for them. It first asks fields for their value interfaces, then follows what storing a
 * value does: an equal value changes nothing, a new one drops leftover texts and errors and is
 * copied to duplicate fields found in the document's list. Marker texts and the wording of shared
 * messages come next, and last the aliases, which pass reads and writes on to a main field. Each
 * test makes its own document, and settings are attached only where parsing or checking needs
 * them.
 */
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/typedfields.h"
#include "platform/runtime/exception.h"
#include "tests/calc/fields/typedfakes.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

using calc::TKwotaField;
using calc::TNumerField;
using calc::TProcentField;
using platform::IntfPtr;
using testsupport::NewTyped;
using testsupport::TTypedFakeFields;
using testsupport::TTypedSettings;
using namespace Qt::StringLiterals;

TEST(TypedFields, ValueTypesAndTheSamePointerForBothInterfaces)
{
    TTypedFakeFields document;
    // Passing null leaves the field without settings, which is enough for value types and
    // interfaces.
    auto amount = NewTyped<TKwotaField>(&document, 1, nullptr);
    auto percent = NewTyped<TProcentField>(&document, 2, nullptr);
    auto number = NewTyped<TNumerField>(&document, 3, nullptr);
    EXPECT_EQ(amount->ValueType(), interfaces::vt_Currency);
    EXPECT_EQ(number->ValueType(), interfaces::vt_Int);

    IntfPtr<interfaces::IFormularzeZUV_FloatValue> asFloat;
    ASSERT_TRUE(platform::Supports(static_cast<calc::TTecla3Field*>(percent.Get()), asFloat));
    EXPECT_EQ(asFloat->ValueType(), interfaces::vt_Currency); // the amount's answer, not vt_Float
    IntfPtr<interfaces::IFormularzeZUV_Value> asValue;
    ASSERT_TRUE(platform::Supports(static_cast<calc::TTecla3Field*>(percent.Get()), asValue));
    // Compared as void pointers because the static types differ: asking for the general and for
    // the specific interface must give the same address.
    EXPECT_EQ(static_cast<void*>(asValue.Get()), static_cast<void*>(asFloat.Get()));

    IntfPtr<interfaces::IFormularzeZUV_CurrencyValue> asCurrency;
    ASSERT_TRUE(platform::Supports(static_cast<calc::TTecla3Field*>(amount.Get()), asCurrency));
    ASSERT_TRUE(platform::Supports(static_cast<calc::TTecla3Field*>(amount.Get()), asValue));
    EXPECT_EQ(static_cast<void*>(asValue.Get()), static_cast<void*>(asCurrency.Get()));
    // 12.5 has an exact binary form, so it can be compared with EXPECT_EQ.
    asCurrency->SetValue(12.5L);
    EXPECT_EQ(amount->GetAsKwota(), 12.5L);
    EXPECT_EQ(asValue->GetDataField().Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(amount.Get()));

    IntfPtr<interfaces::IFormularzeZUV_IntValue> asInt;
    ASSERT_TRUE(platform::Supports(static_cast<calc::TTecla3Field*>(number.Get()), asInt));
    asInt->SetValue(7);
    EXPECT_EQ(number->GetAsNumer(), 7);
    // The reverse case: an amount does not pass itself off as a whole number.
    EXPECT_FALSE(
        platform::Supports<interfaces::IFormularzeZUV_IntValue>(static_cast<calc::TTecla3Field*>(amount.Get())));
}

TEST(TypedFields, SameValueLeavesModifiedAndInputText)
{
    TTypedFakeFields document;
    auto amount = NewTyped<TKwotaField>(&document, 1, nullptr);
    auto number = NewTyped<TNumerField>(&document, 2, nullptr);
    // Typing "5" already stores the value 5, which is what makes the later write of 5 an equal
    // value.
    amount->SetInputText(u"5"_qs);
    number->SetInputText(u"5"_qs);
    // Cleared after the typing, so that a set flag further down could only come from the value
    // writes.
    amount->SetModified(false);
    number->SetModified(false);
    amount->SetAsKwota(5);
    number->SetAsNumer(5);
    EXPECT_FALSE(amount->GetModified());
    EXPECT_FALSE(number->GetModified());
    EXPECT_EQ(amount->GetInputText(), u"5"_qs);
    EXPECT_EQ(number->GetInputText(), u"5"_qs);

    // 6 differs from the stored 5, so this time the flag goes up and the typed "5" is dropped.
    amount->SetAsKwota(6);
    number->SetAsNumer(6);
    EXPECT_TRUE(amount->GetModified());
    EXPECT_EQ(amount->GetInputText(), QString());
    EXPECT_EQ(number->GetInputText(), QString());

    // A value the calculation changed keeps what was typed.
    amount->SetInputText(u"7"_qs);
    // Has to be on before the write, because it is the write that decides whether the typed text
    // goes.
    amount->SetZmienioneObliczane(true);
    amount->SetAsKwota(8);
    EXPECT_EQ(amount->GetInputText(), u"7"_qs);
}

TEST(TypedFields, StoringForgetsInvalidTextAndErrors)
{
    TTypedFakeFields document;
    TTypedSettings settings;
    auto amount = NewTyped<TKwotaField>(&document, 1, settings.get());
    // The unreadable text is kept as invalid text; the error is only added when Test runs.
    // TTypedSettings turns test mode on by default.
    amount->SetAsTekst(u"abc"_qs);
    EXPECT_EQ(amount->GetInvalidTextValue(), u"abc"_qs);
    amount->Test();
    EXPECT_EQ(amount->ErrCount(), 1);
    // A third leftover, next to the invalid text and the error, so one write has to clear all of
    // them.
    amount->SetTekstWyswietlany(u"outside"_qs);
    amount->SetAsKwota(3);
    EXPECT_EQ(amount->GetInvalidTextValue(), QString());
    EXPECT_EQ(amount->ErrCount(), 0);
    EXPECT_FALSE(amount->GetJestTekstWyswietlany());
    EXPECT_FALSE(amount->GetEmptyValue());
    // Filled only when zeros are visible for the field.
    EXPECT_FALSE(amount->GetWartoscPelna());
    amount->SetCzyZeraWidoczne(true);
    // Writes 4 rather than 3 again, so that this is a real change made with visible zeros.
    amount->SetAsKwota(4);
    EXPECT_TRUE(amount->GetWartoscPelna());
}

// Whatever set a text or an error, the next write of a value forgets it, also when
// the writes before it found nothing to forget; a typed text the calculation keeps
// is forgotten by the first write after that ends.
TEST(TypedFields, EveryWayOfSettingATextIsForgottenByTheNextWrite)
{
    // Each entry leaves one kind of leftover on the field. The lambdas capture nothing, which lets
    // them convert to plain function pointers.
    const struct
    {
        const char* name;
        void (*set)(calc::TTecla3Field_&);
    } ways[] = {
        {"invalid text", [](calc::TTecla3Field_& f) { f.SetInvalidTextValue(u"zle"_qs); }},
        {"parser message", [](calc::TTecla3Field_& f) { f.SetErrorText(u"komunikat"_qs); }},
        {"displayed text", [](calc::TTecla3Field_& f) { f.SetTekstWyswietlany(u"pokazany"_qs); }},
        {"input text", [](calc::TTecla3Field_& f) { f.SetInputText(u"9"_qs); }},
        {"error", [](calc::TTecla3Field_& f) { f.AddErr(calc::rb_blad1, u"blad"_qs); }},
        {"system error", [](calc::TTecla3Field_& f) { f.AddSysErr(3, u"systemowy"_qs); }},
        {"typed text", [](calc::TTecla3Field_& f) { f.SetAsTekst(u"abc"_qs); }},
    };
    // The casts are unchecked, so a writer may only be given a field of the type it names; the
    // loop below picks that type.
    const struct
    {
        const char* name;
        void (*write)(calc::TTecla3Field_&, int);
    } writers[] = {
        {"amount", [](calc::TTecla3Field_& f, int v) { static_cast<TKwotaField&>(f).SetAsKwota(v); }},
        {"amount, exact", [](calc::TTecla3Field_& f, int v) { static_cast<TKwotaField&>(f).StoreKwotaExact(v); }},
        {"number", [](calc::TTecla3Field_& f, int v) { static_cast<TNumerField&>(f).SetAsNumer(v); }},
    };
    TTypedFakeFields document;
    TTypedSettings settings;
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        IntfPtr<calc::TTecla3Field_> field;
        // The writer's name selects the field type. A new writer for amounts must have a name that
        // starts with "amount", or its cast would be applied to a number field.
        if (QString::fromLatin1(w.name).startsWith(u"amount"))
            field = NewTyped<TKwotaField>(&document, 1, settings.get());
        else
            field = NewTyped<TNumerField>(&document, 1, settings.get());
        // Declared outside the rounds so that the value keeps rising: two writes for each of seven
        // ways make 1 to 14 in the first round and 15 to 28 in the second, then 29 and 30 at the
        // end. No write repeats the value held, so none is skipped as equal.
        int value = 0;
        // The second round meets a field that has already been through every way, so a state left
        // behind by one of them would show.
        for (int round = 0; round < 2; ++round)
            for (const auto& way : ways) {
                SCOPED_TRACE(way.name);
                w.write(*field, ++value); // finds nothing to forget
                way.set(*field);
                w.write(*field, ++value);
                EXPECT_EQ(field->GetInvalidTextValue(), QString());
                EXPECT_EQ(field->ErrorText(), QString());
                EXPECT_EQ(field->GetInputText(), QString());
                EXPECT_EQ(field->ErrCount(), 0);
                EXPECT_FALSE(field->GetJestTekstWyswietlany());
                // The display text itself may now be the formatted value, so the check is only
                // that the outside text is gone.
                EXPECT_NE(field->GetTekstWyswietlany(), u"pokazany"_qs);
            }
        field->SetInputText(u"7"_qs);
        field->SetZmienioneObliczane(true);
        // Even with a new value, 29, the typed "7" stays while the flag is on; the write of 30
        // after it is off removes it.
        w.write(*field, ++value);
        EXPECT_EQ(field->GetInputText(), u"7"_qs) << "kept while the calculation changed the value";
        field->SetZmienioneObliczane(false);
        w.write(*field, ++value);
        EXPECT_EQ(field->GetInputText(), QString());
    }
}

// Fields that share a printed number, each with the duplicate flag.
struct Duplicates
{
    // Comes first because the fields below are built with its address. It is also destroyed last,
    // after the fields have been released.
    TTypedFakeFields document;
    IntfPtr<TNumerField> a = NewTyped<TNumerField>(&document, 1, nullptr);
    IntfPtr<TNumerField> b = NewTyped<TNumerField>(&document, 2, nullptr);
    IntfPtr<TNumerField> c = NewTyped<TNumerField>(&document, 3, nullptr);
    Duplicates()
    {
        // Only a and b get both the number and the flag.
        for (auto* f : {a.Get(), b.Get()}) {
            f->SetNrPolaUzytkownika(u"10"_qs);
            f->SetIsDuplicateField(true);
            document.fields.push_back(f);
        }
        c->SetNrPolaUzytkownika(u"10"_qs); // same number, but not a duplicate
        document.fields.push_back(c.Get());
    }
};

TEST(TypedFields, DuplicatesReceiveTheValueOnceAndDoNotSendItBack)
{
    Duplicates d;
    d.b->SetModified(false);
    d.a->SetModified(false);
    // Reaches b through the document's list, while c keeps 0 because an equal printed number alone
    // is not enough.
    d.a->SetAsNumer(42);
    EXPECT_EQ(d.b->GetAsNumer(), 42);
    EXPECT_EQ(d.c->GetAsNumer(), 0);
    EXPECT_TRUE(d.b->GetIsDuplicateField()); // the flag is back after the copy
    EXPECT_TRUE(d.a->GetIsDuplicateField());
    // Works only if the first copy restored b's flag.
    d.b->SetAsNumer(43);
    EXPECT_EQ(d.a->GetAsNumer(), 43);

    // No copies while the display texts are being formatted.
    d.document.formatting = true;
    d.a->SetAsNumer(44);
    // Still 43 from the write before: the 44 stays with a.
    EXPECT_EQ(d.b->GetAsNumer(), 43);
}

// A field that keeps its duplicate flag on whatever it is told: the copy that comes
// back must stop at the field that sent it.
class TStubbornNumer : public TNumerField
{
public:
    using TNumerField::TNumerField;
    // Counts copies as well as direct calls, since a copy arrives through the same virtual method.
    int sets = 0;
    // Ignores the argument, so switching the flag off during a copy has no effect and cannot be
    // what ends the exchange.
    void SetIsDuplicateField(bool) override { FIsDuplicateField = true; }
    void SetAsNumer(int64_t Value) override
    {
        ++sets;
        TNumerField::SetAsNumer(Value);
    }
};

TEST(TypedFields, DuplicatesThatIgnoreTheFlagDoNotLoop)
{
    TTypedFakeFields document;
    auto a = NewTyped<TStubbornNumer>(&document, 1, nullptr);
    auto b = NewTyped<TStubbornNumer>(&document, 2, nullptr);
    for (auto* f : {a.Get(), b.Get()}) {
        f->SetNrPolaUzytkownika(u"7"_qs);
        f->SetIsDuplicateField(true);
        document.fields.push_back(f);
    }
    a->SetAsNumer(5);
    EXPECT_EQ(b->GetAsNumer(), 5);
    // The trace is: a is written, copies to b, b copies back to a, and a stops there. A third call
    // would mean the value is still going round.
    EXPECT_EQ(a->sets, 2); // its own call and the one copy that came back
    // Only an upper bound, because it makes no difference whether a's second call reaches b once
    // more.
    EXPECT_LE(b->sets, 2);
}

TEST(TypedFields, MarkerTypedIntoAnAmountIsShownAsTypedWithoutError)
{
    for (const QString& mark : {u"X"_qs, u"x"_qs, u"-"_qs, u"/"_qs, u"\\"_qs}) {
        SCOPED_TRACE(mark.toStdString());
        // New objects for each mark, so neither an error nor a text carries over to the next.
        TTypedFakeFields document;
        TTypedSettings settings;
        auto amount = NewTyped<TKwotaField>(&document, 1, settings.get());
        amount->SetInputText(mark);
        // The mark is stored like any text that is no amount, but it is shown as typed and Test
        // accepts it, whereas "abc" in the same place gives an error.
        EXPECT_EQ(amount->GetInvalidTextValue(), mark);
        EXPECT_EQ(amount->GetTekstWyswietlany(), mark);
        EXPECT_TRUE(amount->Test());
        EXPECT_EQ(amount->ErrCount(), 0);
        EXPECT_FALSE(amount->IsValueError());
    }
}

TEST(TypedFields, SharedMessages)
{
    // The ending follows Polish plural forms: 1 has a sentence of its own, 3 and 24 take "cyfry i
    // znaki", and 5 takes "cyfr i znaków".
    EXPECT_EQ(calc::LengthErrorMessage(1), u"Liczba powinna mieć tylko 1 cyfrę"_qs);
    EXPECT_EQ(calc::LengthErrorMessage(3), u"Liczba nie powinna mieć więcej niż 3 cyfry i znaki."_qs);
    EXPECT_EQ(calc::LengthErrorMessage(24), u"Liczba nie powinna mieć więcej niż 24 cyfry i znaki."_qs);
    EXPECT_EQ(calc::LengthErrorMessage(5), u"Liczba nie powinna mieć więcej niż 5 cyfr i znaków."_qs);
    EXPECT_EQ(calc::LengthErrorMessage(12), u"Liczba nie powinna mieć więcej niż 12 cyfry i znaki."_qs);
    EXPECT_EQ(calc::AdderErrorMessage(u"P_12"_qs),
              u"W poz.(P_12) wystąpił błąd w składniku sumatora. Aby poprawić otwórz sumator"_qs);
    // The error is found by looking into the text of the adder, here one that holds an error mark
    // in front of the sum.
    EXPECT_TRUE(calc::ContainsAdderError(u"error=sum(1=a)"_qs));
    // A marker is a single character; the same letter twice is ordinary text.
    EXPECT_FALSE(calc::IsMarkerText(u"XX"_qs));
}

TEST(TypedAliases, NumberAliasReportsAndChangesTheMainField)
{
    TTypedFakeFields document;
    auto main = NewTyped<TNumerField>(&document, 4, nullptr);
    // Limits and value are set on the main field before the alias exists, so whatever the alias
    // reports must be read from there.
    main->SetMax(100);
    main->SetMin(-3);
    main->SetAsNumer(9);
    // Kind 3 answers the whole number interface, and the last argument becomes the alias number.
    IntfPtr<calc::TTecla3FieldAlias> alias = calc::NewTypedAlias(3, &document, main.Get(), 1);
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->AliasNum(), 1);
    IntfPtr<interfaces::IFormularzeZUV_IntValue> value;
    ASSERT_TRUE(platform::Supports(alias.Get(), value));
    EXPECT_EQ(value->GetValue(), 9);
    EXPECT_EQ(value->GetMax(), 100);
    EXPECT_EQ(value->GetMin(), -3);
    EXPECT_EQ(value->ValueType(), interfaces::vt_Int);
    value->SetValue(11);
    EXPECT_EQ(main->GetAsNumer(), 11);
    // Limits are passed on like values, so a change made through one alias holds for the main
    // field itself.
    value->SetMax(50);
    EXPECT_EQ(main->GetMax(), 50);
}

TEST(TypedAliases, KindsAndThePercentAlias)
{
    TTypedFakeFields document;
    auto percent = NewTyped<TProcentField>(&document, 4, nullptr);
    // No alias is made for kind 6 over this field: the result is null and nothing is raised, so a
    // caller has to check it.
    EXPECT_FALSE(calc::NewTypedAlias(6, &document, percent.Get(), 1));
    IntfPtr<calc::TTecla3FieldAlias> alias = calc::NewTypedAlias(2, &document, percent.Get(), 1);
    IntfPtr<interfaces::IFormularzeZUV_FloatValue> value;
    ASSERT_TRUE(platform::Supports(alias.Get(), value));
    // The same answer the percent field gives for itself, although the interface is the one for
    // floats.
    EXPECT_EQ(value->ValueType(), interfaces::vt_Currency);
    value->SetMax(250.5L);
    EXPECT_EQ(value->GetMax(), 250.5L);
    value->SetValue(1.25L);
    EXPECT_EQ(percent->GetAsProcent(), 1.25L);
    // A date alias over a field without a date value raises rather than answering.
    IntfPtr<calc::TTecla3FieldAlias> date = calc::NewTypedAlias(4, &document, percent.Get(), 2);
    IntfPtr<interfaces::IFormularzeZUV_DateValue> dateValue;
    // Making the alias and asking for its interface both succeed; the mismatch only comes out when
    // the value is read.
    ASSERT_TRUE(platform::Supports(date.Get(), dateValue));
    EXPECT_THROW(dateValue->GetValue(), platform::Exception);
}

} // namespace
