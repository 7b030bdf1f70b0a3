// What a module reaches through the engine document: its choice lists and field
// functions with the call-back object, its formatting pass, its precision for the
// field being calculated, and the document's own answers that the windows read.

#include "builtdocument.h"

#include "calc/callback/polaformul.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/switchfields.h"
#include "tests/modules/modulefixture.h"

namespace {

using namespace enginedoctest;

// Field 12 of the type given (0 text, 1 amount ...) with two lines, field 20 an amount.
QString ModulePathsScript(int type12)
{
    // The single %1 is field 12's type, so one arg() call completes the script. Both pieces end
    // with \n, so a test can put its own module answers in front, as the choice list and
    // formatting tests do.
    return QStringLiteral("@1/3 PrzegladajTypyPol | 12 %1 0 2 0 0 | 20 1 0 2 0 0\n"
                          "@1/0 RysujTekstyWPolach wys=40 | 12 100 300 100 500 2 0 0 0 | 20 100 300 100 600 1 0 0 0\n")
        .arg(type12);
}

// Gives the tests the two things they steer and watch: the document's call-back object and the log
// of calls the adapter made into the module.
class ModulePaths : public BuiltDocument
{
protected:
    // This is the document's own object and not a copy: a field put into obliczanePole counts as
    // the field being calculated until the test takes it out again.
    calc::TPolaFormul_implement& CallBackObject() { return *doc->PolaFormul(); }
    QStringList ModuleLog() { return CallLog(*adapter); }
};

TEST_F(ModulePaths, ChoiceListsAndFieldFunctionsGetTheCallBackObject)
{
    // Field 12's choice table and function: the function writes through the fields
    // interface the module asked for.
    Build(QStringLiteral("76/0x000C0000 = H:Tak\\r\\nNie\n90/0x000C0000 = T:PoleFunkcja\n"
                         "funkcja/12 = tekst Ala\n")
          + ModulePathsScript(0));
    // The log shows the module's field argument in decimal: the script's 0x000C0000 is 12 * 65536
    // = 786432, field 12 in the high word. That is why the entries looked for below read 76/786432
    // and 90/786432.
    TTecla3Field* field = Field(QStringLiteral("12"));
    adapter->SetPolaFormul_(doc->PolaFormulEx());
    // Cleared after the object is bound, so that the entries found below come from the calls made
    // here and not from building the document.
    ClearLog(*adapter);

    const IntfPtr<interfaces::IListOfTextsToChoose> choices = field->GetListOfTextsToChoose(QString());
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->Count(), 2);
    EXPECT_TRUE(ModuleLog().contains(QStringLiteral("76/786432 F"))) << ModuleLog().join(u' ').toStdString();
    EXPECT_EQ(adapter->GetPolaFormul_(), doc->PolaFormulEx()) << "the bound object stays";

    EXPECT_TRUE(field->SpecFunctionExists());
    EXPECT_TRUE(ModuleLog().contains(QStringLiteral("90/786432 F")));
    // The script answers this call by writing the text Ala into field 12, so the value read next
    // shows that the module reached the field through the bound object.
    EXPECT_TRUE(field->SpecFunctionExecute(0));
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("Ala"));
    EXPECT_EQ(adapter->GetPolaFormul_(), doc->PolaFormulEx());
}

TEST_F(ModulePaths, TheFormattingPassChangesWhatIsShownOnly)
{
    // The module formats field 12's amount as its text: a text field keeps its value.
    Build(QStringLiteral("212 = P:Formatuj\nformatuj/12 = kwota\n") + ModulePathsScript(0));
    TTecla3Field* field = Field(QStringLiteral("12"));
    field->SetAsTekst(QStringLiteral("5"));
    // The script's formatuj/12 = kwota takes effect during this call. The held text stays 5, while
    // the displayed text becomes 5,00, so the two getters below must differ.
    doc->Calculate(nullptr, false, false, false, false);
    EXPECT_TRUE(ModuleLog().contains(QStringLiteral("Formatuj/12/0 F"))) << ModuleLog().join(u' ').toStdString();
    EXPECT_FALSE(doc->FormattingDisplayedTexts()) << "only while the pass runs";
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("5"));
    EXPECT_EQ(field->GetTekstWyswietlany(), QStringLiteral("5,00"));
}

TEST_F(ModulePaths, ThePrecisionOfTheModuleReachesTheFieldBeingCalculated)
{
    Build(ModulePathsScript(0));
    auto* amount = dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("20")));
    ASSERT_NE(amount, nullptr);
    interfaces::IRObjectPolaFormul& settings = *amount->GetRObject();
    EXPECT_EQ(doc->CalculatedFieldValueType(), -1) << "no field being calculated";
    // With obliczanePole still null the new precision has no field to go to, and field 20 keeps
    // the 2 decimals of its type record.
    settings.Set_dokladnoscKwot(4);
    EXPECT_EQ(amount->Dec(), 2) << "outside a calculation the value is only stored";

    // Setting the pointer by hand puts the document into the state of a running calculation,
    // without a script that would change the precision from inside one.
    CallBackObject().obliczanePole = amount;
    EXPECT_EQ(doc->CalculatedFieldValueType(), interfaces::vt_Currency);
    settings.Set_dokladnoscKwot(0);
    EXPECT_EQ(amount->Dec(), 0);
    settings.Set_dokladnoscProc(3);
    EXPECT_EQ(amount->Dec(), 3);
    // The rounding step works beside the decimals: with step 0.5 the amount 2.3 is 4.6 steps,
    // which rounds to 5 steps, so 2.5 is held although the field now has 3 decimals.
    settings.Set_zaokraglenieKwot(0.5L);
    EXPECT_EQ(amount->Round(), 0.5);
    amount->SetAsKwota(2.3L);
    EXPECT_EQ(double(amount->GetAsKwota()), 2.5);

    // A text field being calculated takes none of it.
    TTecla3Field* text = Field(QStringLiteral("12"));
    // The settings object was obtained from the amount, yet the target is the field being
    // calculated. With a text field there, the amount must keep the 3 set before.
    CallBackObject().obliczanePole = text;
    EXPECT_EQ(doc->CalculatedFieldValueType(), interfaces::vt_Text);
    settings.Set_dokladnoscKwot(1);
    EXPECT_EQ(amount->Dec(), 3);
    CallBackObject().obliczanePole = nullptr;
}

TEST_F(ModulePaths, ADataFieldAskedForByNumberIsMadeWhenAsked)
{
    Build(ModulePathsScript(0));
    // Asked first without the create flag, because the creating call changes the document:
    // afterwards the same question finds the field. The later comparison of pointers proves that
    // it is the same object and not a second one with an equal symbol.
    EXPECT_FALSE(doc->DataFieldBySymbol(QStringLiteral("77"), false, interfaces::vt_Text));
    const IntfPtr<interfaces::IFormularzeZUV_DataField> made =
        doc->DataFieldBySymbol(QStringLiteral("77"), true, interfaces::vt_Text);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Symbol(), QStringLiteral("77"));
    EXPECT_EQ(doc->DataFieldBySymbol(QStringLiteral("77"), false, interfaces::vt_Text).Get(), made.Get());
    EXPECT_FALSE(doc->DataFieldBySymbol(QStringLiteral("abc"), true, interfaces::vt_Text)) << "no number";
}

TEST_F(ModulePaths, TheDocumentsSpaceSettingRulesMultiLineTextFields)
{
    Build(ModulePathsScript(0));
    TTecla3Field* field = Field(QStringLiteral("12"));
    ASSERT_TRUE(doc->GetConvert32To160());
    field->SetAsString(QStringLiteral("\"V=a b\""));
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("a\u00A0b"));
    // The same text has to be set again after the switch, since the field still holds the no-break
    // space from the first reading.
    doc->SetConvert32To160(false);
    field->SetAsString(QStringLiteral("\"V=a b\""));
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("a b"));
}

TEST_F(ModulePaths, AnIndexOutsideTheSwitchesIsNoSwitch)
{
    Build(QStringLiteral("@1/3 PrzegladajTypyPol | 16 5 0 0 0 0\n"
                         "@1/0 RysujTekstyWPolach wys=40 | 16 100 300 100 500 1 0 0 0\n"));
    auto* group = dynamic_cast<calc::TPrzelacznikiField*>(Field(QStringLiteral("16")));
    ASSERT_NE(group, nullptr);
    // Indexes run from 0, so count is the first one past the end. With -1 and 1000 it covers both
    // sides of the range, and each call has to answer false without throwing.
    const int32_t count = group->CountBits();
    EXPECT_NO_THROW(EXPECT_FALSE(group->GetBit(count)));
    EXPECT_NO_THROW(EXPECT_FALSE(group->GetBit(-1)));
    EXPECT_NO_THROW(EXPECT_FALSE(group->GetBit(1000)));
}

TEST_F(ModulePaths, ASwitchOfASubFieldGroupIsASubField)
{
    // Field 50 has the switch group 51 of two switches as its sub-field.
    Build(QStringLiteral("@1/4 PrzegladajNumeryPol | 51 0 \"51.a\" | 51 1 \"51.b\"\n"
                         "81 = H:50=51\\r\\nf51=5\\r\\nd51=1\\r\\nb51=Tak,Nie\n"
                         "@1/0 RysujTekstyWPolach wys=40 | 50 100 300 100 500 1 0 0 0 | 60 100 300 100 600 1 0 0 0\n"));
    // Fields 50 and 60 are drawn on the page, while 51 comes in through 50=51 in the module's
    // answer. Field 60 is the unrelated one: it must neither own the group's switches nor belong
    // to field 50.
    TTecla3Field* main = Field(QStringLiteral("50"));
    auto* group = dynamic_cast<calc::TPrzelacznikiField*>(Field(QStringLiteral("51")));
    ASSERT_TRUE(main && group);
    ASSERT_EQ(group->CountBits(), 2);
    EXPECT_TRUE(main->IsSubfield(group));
    EXPECT_TRUE(main->IsSubfield(group->Bit(0)));
    EXPECT_TRUE(main->IsSubfield(group->Bit(1)));
    EXPECT_FALSE(Field(QStringLiteral("60"))->IsSubfield(group->Bit(0)));
    EXPECT_FALSE(main->IsSubfield(Field(QStringLiteral("60"))));
}

} // namespace
