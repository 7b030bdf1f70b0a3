#include "calc/callback/polaformul.h"

#include "calc/fields/kwotafield.h"
#include "calc/fields/textfield.h"
#include "tests/calc/fields/typedfakes.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <stdexcept>

namespace {

using calc::TKwotaField;
using calc::TPolaFormul_implement;
using interfaces::IPolaFormul;
using interfaces::IPolaFormulEx;
using platform::IntfPtr;
using testsupport::NewTyped;

QString Take(interfaces::TWideStr s)
{
    const QString text = s ? QString::fromUtf16(s) : QString();
    FzWideStrFree(s);
    return text;
}

// A document of known fields: amounts 10 ("P.10") and 11, a text field 20, and
// the call-back object a module is handed.
struct CallBackFixture
{
    testsupport::TTypedFakeFields document;
    testsupport::TTypedSettings settings{false};
    IntfPtr<TPolaFormul_implement> object;
    IPolaFormul* module = nullptr;

    CallBackFixture()
    {
        settings.object->Set_OrgValue(true);
        object = IntfPtr<TPolaFormul_implement>(core::New<TPolaFormul_implement>(&document, settings.get()));
        AddAmount(10, u"P.10"_qs);
        AddAmount(11, u"P.11"_qs);
        auto text = NewTyped<calc::TTekstField>(&document, 20, settings.get());
        object->DodajPole(text.Get());
        module = object.Get();
    }
    TKwotaField* AddAmount(uint16_t nr, const QString& user)
    {
        auto f = NewTyped<TKwotaField>(&document, nr, settings.get());
        f->SetNrPolaUzytkownika(user);
        f->SetDec(2);
        object->DodajPole(f.Get());
        return f.Get();
    }
};

TEST(PolaFormul, ReadsAndWritesFieldsByNumber)
{
    CallBackFixture f;
    f.module->SetKwota(10, 12.5L);
    f.module->SetKwota(11, 7.25L);
    EXPECT_EQ(f.module->GetKwota(10), 12.5L);
    EXPECT_TRUE(f.module->GetIsModified());
    EXPECT_TRUE(f.module->JestPole(10));
    EXPECT_FALSE(f.module->GetPuste(10));
    // A number without a field.
    EXPECT_EQ(f.module->GetKwota(99), 0);
    EXPECT_TRUE(f.module->GetPuste(99));
    EXPECT_FALSE(f.module->JestPole(99));
    EXPECT_EQ(f.module->GetData_Rok(99), 0);
    EXPECT_EQ(Take(f.module->NrPolaTx(10)), u"P.10"_qs);
    EXPECT_EQ(Take(f.module->NrPolaTx(20)), u"20"_qs);
    EXPECT_EQ(Take(f.module->NrPolaTx(99)), u"99"_qs);
    // Open arrays: the highest index, not the count.
    const uint16_t one[] = {10};
    EXPECT_EQ(f.module->Suma(one, 0), 12.5L);
    const uint16_t some[] = {10, 99, 11, 20};
    EXPECT_EQ(f.module->Suma(some, 3), 19.75L);
    EXPECT_EQ(f.module->IleWypelnionych(some, 3), 2);
    f.module->SetTekst(20, u"abc");
    EXPECT_EQ(Take(f.module->GetTekst(20)), u"abc"_qs);
    EXPECT_EQ(f.module->IleWypelnionych(some, 3), 3);
    char16_t buf[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(f.module->GetTekstBuf(20, buf, 2), buf);
    EXPECT_EQ(QString::fromUtf16(buf), u"ab"_qs);
    EXPECT_EQ(f.module->GetTekstBuf(20, nullptr, 2), nullptr);
}

TEST(PolaFormul, WritingAMissingAmountCreatesItOutsideCheckingOnly)
{
    CallBackFixture f;
    f.object->FCzyTest = true;
    f.module->SetKwota(30, 1);
    EXPECT_FALSE(f.module->JestPole(30));
    f.object->FCzyTest = false;
    f.module->SetKwota(30, 1);
    ASSERT_TRUE(f.module->JestPole(30));
    EXPECT_NE(dynamic_cast<TKwotaField*>(f.object->FieldByNrPola(30, 0, false)), nullptr);
    EXPECT_EQ(f.module->GetKwota(30), 1);
}

TEST(PolaFormul, ALockedFieldKeepsItsValueAndGetsTheLockError)
{
    CallBackFixture f;
    auto* field = f.object->FieldByNrPola(10, 0, false);
    field->SetAsKwota(3);
    field->SetObliczeniaZablokowane(true);
    f.module->SetKwota(10, 5);
    EXPECT_EQ(f.module->GetKwota(10), 3);
    EXPECT_TRUE(testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field))
                    .contains(u"Przeliczanie poz.P.10 jest zablokowane."_qs));
}

TEST(PolaFormul, SymbolsCreateFieldsOnlyForNumbersAFieldCanCarry)
{
    CallBackFixture f;
    const struct
    {
        QString symbol;
        int nr; // 0: no field
    } rows[] = {
        {u"70000"_qs, 0},   {u"0"_qs, 0},    {u"-5"_qs, 0},        {u"abc"_qs, 0},
        {u"4464"_qs, 4464}, {u"#1F"_qs, 31}, {u"65535"_qs, 65535},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.symbol);
        calc::TTecla3Field* field = f.object->FieldBySymbol(row.symbol, true);
        EXPECT_EQ(field ? int(field->GetnrPola()) : 0, row.nr);
    }
    // 70000 did not land on 4464's field.
    EXPECT_EQ(f.object->FieldBySymbol(u"4464"_qs, false)->GetCreatedInCode(), true);
    EXPECT_EQ(f.object->Count(), 3 + 3);
}

TEST(PolaFormul, TheLatestFieldOfANumberAnswersAndRemovalUncoversTheEarlier)
{
    CallBackFixture f;
    auto* first = f.object->FieldByNrPola(10, 0, false);
    auto* second = f.AddAmount(10, u"P.10"_qs);
    EXPECT_EQ(f.object->FieldByNrPola(10, 0, false), second);
    EXPECT_EQ(f.object->FieldBySymbol(u"10"_qs, false), second);
    EXPECT_TRUE(first->GetIsDuplicateField());
    EXPECT_TRUE(second->GetIsDuplicateField());
    EXPECT_EQ(f.object->FieldsByUserSymbol(u"p.10"_qs).size(), 2u);
    IntfPtr<calc::TTecla3Field> keep(second);
    f.object->UsunPole(second);
    EXPECT_EQ(f.object->FieldByNrPola(10, 0, false), first);
    EXPECT_FALSE(first->GetIsDuplicateField());
}

TEST(PolaFormul, ModuleErrorsInCheckingModeAndOutsideCalculations)
{
    CallBackFixture f;
    auto* field = f.object->FieldByNrPola(10, 0, false);
    // In normal mode a module's errors count only outside field calculations.
    f.object->obliczanePole = field;
    f.module->SetBlad0(u"zle");
    EXPECT_EQ(f.object->ErrCount(), 0);
    f.object->FCzyTest = true;
    f.module->SetBlad0(u"zle");
    f.module->SetBlad1(u"zle"); // the same text for the same field: one entry, new kind
    EXPECT_EQ(f.object->ErrCount(), 1);
    EXPECT_EQ(Take(f.module->GetBlad1()), u"zle"_qs);
    EXPECT_EQ(Take(f.module->GetBlad0()), u""_qs);
    EXPECT_TRUE(f.module->GetBylBlad());
    EXPECT_EQ(f.module->GetNumerPolaOstBledu(), 10);
    // BladSys is recorded only while the settings object's level is set.
    f.module->SetBladSys(u"sys");
    EXPECT_EQ(f.object->ErrCount(), 1);
    f.object->obliczanePole = nullptr;
    f.module->SetInfo0(u"info");
    f.module->SetNumerPolaOstBledu(11);
    f.object->PrzekazBledyDoPol();
    EXPECT_EQ(f.object->ErrCount(), 0);
    EXPECT_TRUE(testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field)).contains(u"zle"_qs));
}

TEST(PolaFormul, ResultsAreWrittenComparedOrLeftAlone)
{
    CallBackFixture f;
    auto* field = f.object->FieldByNrPola(10, 0, false);
    f.object->obliczanePole = field;
    f.module->SetWynikKwota(4.5L);
    EXPECT_EQ(f.module->GetWynikKwota(), 4.5L);
    EXPECT_TRUE(field->GetWynikowe());
    // The field the user changed keeps its value; the write still counts.
    f.object->FpoleNadawca = field;
    field->SetBylZapisWyniku(false);
    f.module->SetWynikKwota(9);
    EXPECT_EQ(field->GetAsKwota(), 4.5L);
    EXPECT_TRUE(field->GetBylZapisWyniku());
    // Checking mode compares.
    f.object->FpoleNadawca = nullptr;
    f.object->FCzyTest = true;
    f.module->SetWynikKwota(4.5L);
    EXPECT_TRUE(testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field)).isEmpty());
    f.module->SetWynikKwota(5.5L);
    EXPECT_EQ(field->GetAsKwota(), 4.5L);
    const QStringList errors = testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(u"Wartość w poz.P.10 jest niezgodna z obliczoną o "_qs))
        << errors[0].toStdString();
    // Without a target nothing happens.
    f.object->obliczanePole = nullptr;
    f.module->SetWynikKwota(1);
    EXPECT_EQ(f.module->GetWynikKwota(), 0);
}

TEST(PolaFormul, ChoiceChecks)
{
    const struct
    {
        int filled; // of the three listed fields
        uint8_t ile;
        bool reported;
        QString message;
    } rows[] = {
        {0, 1, true, u"Nie wybrano żadnej możliwości: poz.1 ."_qs},
        {1, 1, false, u""_qs},
        {2, 1, true, u"Wybrano za dużo możliwości: poz.1 ."_qs},
        {3, 1, true, u"Wybrano żadnej możliwości: poz.1 ."_qs},
        // All may be chosen: choosing all is no error.
        {3, 3, false, u""_qs},
    };
    for (const auto& row : rows) {
        FZ_ROW(QString::number(row.filled) + u'/' + QString::number(row.ile));
        CallBackFixture f;
        f.AddAmount(12, u"P.12"_qs);
        const uint16_t pola[] = {10, 11, 12};
        for (int i = 0; i < row.filled; ++i)
            f.module->SetKwota(pola[i], 1);
        EXPECT_EQ(f.module->SprWybory(pola, 2, row.ile, u"poz.1"), row.reported);
        EXPECT_EQ(Take(f.module->GetBlad0()), row.message);
    }
}

TEST(PolaFormul, StruckOutChoices)
{
    CallBackFixture f;
    f.module->SetKwota(10, 1);
    const uint16_t pola[] = {10, 11, 20};
    // One filled of one allowed: the empty ones are struck out.
    interfaces::tTakNie skreslone{};
    f.module->WylaczPolaSkreslen(pola, 2, 1, &skreslone, 10);
    EXPECT_EQ(skreslone.Bits[0], 0b10); // 11 - 10
    EXPECT_EQ(skreslone.Bits[1], 0b100); // 20 - 10
    interfaces::tTakNie none{};
    f.module->WylaczPolaSkreslen(pola, 2, 2, &none, 10);
    EXPECT_EQ(none.Bits[0] | none.Bits[1], 0);
    // The table takes the numbers not struck out; with a shift the rest stays.
    uint16_t tab[4] = {7, 7, 7, 7};
    f.module->WypelnijTabPol(pola, 2, tab, 3, &skreslone, 5);
    EXPECT_EQ(tab[0], 10);
    EXPECT_EQ(tab[1], 11);
    EXPECT_EQ(tab[2], 20);
    EXPECT_EQ(tab[3], 7);
    std::fill(tab, tab + 4, uint16_t(7));
    f.module->WypelnijTabPol(pola, 2, tab, 3, &skreslone, 10);
    EXPECT_EQ(tab[0], 10);
    EXPECT_EQ(tab[1], 7);
    interfaces::tTakNie struck{};
    struck.Bits[0] = 0b10; // 11 without a shift is position 11, not 1
    struck.Bits[1] = 0b1000;
    f.module->WypelnijTabPol(pola, 2, tab, 3, &struck, 0);
    EXPECT_EQ(tab[0], 10);
    EXPECT_EQ(tab[1], 20);
    EXPECT_EQ(tab[2], 0);
}

} // namespace
