/*
 * Exercises on/off switches gathered into a group whose value is a set of bits, and checks that
 * both sides stay in step. The fixture builds a group on a fake document, and each test writes
 * through one route (a switch, the group's text, its set or an alias) and reads the result through
 * another. The switch with index i is member i+1 of the set, because position 0 of the set and of
 * its text belongs to no switch. Build has to run before Switch, since the group pointer starts
 * out null. Document and settings are shared by the fields of a test, so a flag changed midway
 * applies to all of them.
 */
#include "calc/fields/switchfields.h"

#include "tests/calc/fields/valuedocfake.h"

#include <gtest/gtest.h>

namespace {

using calc::TBitsValue;
using calc::TPrzelacznikField;
using calc::TPrzelacznikiField;
using platform::IntfPtr;
using testsupport::NewSettings;
using testsupport::NewTyped;

// A group of field number 5 with one switch per entry of choiceGroups, indexes from 0.
class SwitchGroup : public ::testing::Test
{
protected:
    void Build(std::initializer_list<uint8_t> choiceGroups)
    {
        // Replaces the pointer, so a second Build starts a new group; the old one lives on only if
        // somebody else holds a reference.
        group = NewTyped<TPrzelacznikiField>(&doc, 5, settings.Get());
        int32_t index = 0;
        for (uint8_t choice : choiceGroups) {
            auto s = NewTyped<TPrzelacznikField>(&doc, 5, settings.Get());
            // AddBit places a switch by its index, so the index has to be set before the switch is
            // added.
            s->SetIndex(index++);
            s->SetChoiceGroup(choice);
            group->AddBit(s.Get());
        }
    }
    TPrzelacznikField* Switch(int32_t i) { return group->Bit(i); }
    static TBitsValue Bits(std::initializer_list<size_t> members)
    {
        TBitsValue bits;
        for (size_t m : members)
            bits.set(m);
        return bits;
    }

    // The fields get raw pointers to doc and settings. Members are destroyed in reverse order, so
    // keeping group last releases it first.
    testsupport::TValueFields doc;
    IntfPtr<testsupport::FakeRObjectPolaFormul> settings = NewSettings();
    IntfPtr<TPrzelacznikiField> group;
};

TEST_F(SwitchGroup, TextIsZeroThenOneCharacterPerSwitch)
{
    Build({0, 0, 0});
    // The text runs to the highest member that is on but is never empty here: three switches that
    // are off give "00", not "0000".
    EXPECT_EQ(group->GetAsTekst(), QStringLiteral("00"));
    EXPECT_TRUE(group->IsNull());

    Switch(1)->SetAsBool(true);
    // Index 1 is member 2, which puts the 1 at position 2 of "001".
    EXPECT_EQ(group->GetAsBits(), Bits({2}));
    EXPECT_EQ(group->GetAsTekst(), QStringLiteral("001"));
    // The text value leaves out the leading position: "001" becomes "01". Going the other way,
    // "101" maps straight to switches 0, 1 and 2 and reads back as "0101".
    EXPECT_EQ(group->GetTextValue(), QStringLiteral("01"));
    EXPECT_FALSE(group->IsNull());

    group->SetTextValue(QStringLiteral("101"));
    EXPECT_TRUE(Switch(0)->GetAsBool());
    EXPECT_FALSE(Switch(1)->GetAsBool());
    EXPECT_TRUE(Switch(2)->GetAsBool());
    EXPECT_EQ(group->GetAsTekst(), QStringLiteral("0101"));
    EXPECT_EQ(group->GetTekstWyswietlany(), QStringLiteral("0101"));

    group->SetTextValue(QString());
    EXPECT_TRUE(group->IsNull());
    EXPECT_EQ(group->GetAsTekst(), QStringLiteral("00"));
    // The value interface is the set itself.
    IntfPtr<interfaces::IFormularzeZUV_BitsValue> bits;
    ASSERT_TRUE(platform::Supports<interfaces::IFormularzeZUV_BitsValue>(
        static_cast<interfaces::IFormularzeZUV_DataField*>(group.Get()), bits));
    bits->SetValue(Bits({1, 3}));
    EXPECT_EQ(group->GetAsTekst(), QStringLiteral("0101"));
    // Counts the switches in the group, not the two that are on.
    EXPECT_EQ(bits->CountBits(), 3);
    // GetBit takes the index from 0, not the member number, so 2 is the last switch.
    EXPECT_EQ(bits->GetBit(2).Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(Switch(2)));
}

TEST_F(SwitchGroup, ChoiceGroupsBehaveAsRadioButtons)
{
    // The first two switches share choice group 1; 0 stands for no choice group.
    Build({1, 1, 0, 0});
    Switch(0)->SetAsBool(true);
    Switch(1)->SetAsBool(true);
    EXPECT_FALSE(Switch(0)->GetAsBool());
    EXPECT_TRUE(Switch(0)->GetWartoscPelna()); // turned off, but filled
    EXPECT_TRUE(Switch(1)->GetAsBool());

    // Switches outside a choice group are independent.
    Switch(2)->SetAsBool(true);
    Switch(3)->SetAsBool(true);
    EXPECT_TRUE(Switch(1)->GetAsBool());
    EXPECT_EQ(group->GetAsBits(), Bits({2, 3, 4}));

    // A set with two switches of one choice group keeps the later one.
    group->SetAsBits(Bits({1, 2}));
    EXPECT_EQ(group->GetAsBits(), Bits({2}));
}

TEST_F(SwitchGroup, SwitchTextsAndSystemValues)
{
    Build({0});
    TPrzelacznikField* s = Switch(0);
    // On and filled are separate: "0" leaves the switch off and unfilled, while an empty text and
    // "T" leave it off but filled. Only "T" is kept as an invalid text.
    const struct
    {
        const char16_t* text;
        bool on;
        bool filled;
        const char16_t* invalid;
    } cases[] = {
        {u"1", true, true, u""}, {u"0", false, false, u""}, {u"", false, true, u""}, {u"T", false, true, u"T"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // Starts from on, so that an off result must come from the text just written.
        s->SetAsBool(true);
        s->SetAsTekst(QString::fromUtf16(c.text));
        EXPECT_EQ(s->GetAsBool(), c.on);
        EXPECT_EQ(s->GetWartoscPelna(), c.filled);
        EXPECT_EQ(s->GetInvalidTextValue(), QString::fromUtf16(c.invalid));
    }
    // The last case left an invalid text, and that is returned in place of the value.
    EXPECT_EQ(s->GetAsTekst(), QStringLiteral("T"));

    doc.sysValues = true;
    for (const char16_t* on : {u"tak", u"True", u"1", u"TAK"}) {
        // Turned off before each spelling, so a word that was not understood could not pass on the
        // value of the one before.
        s->SetAsBool(false);
        s->SetValueAsText(QString::fromUtf16(on));
        EXPECT_TRUE(s->GetAsBool()) << QString::fromUtf16(on).toStdString();
    }
    s->SetValueAsText(QStringLiteral("nie"));
    EXPECT_FALSE(s->GetAsBool());
    EXPECT_EQ(s->GetValueAsText(), QStringLiteral("0")); // off, but filled
    // Written this way the zero leaves the switch unfilled, so the system text is empty, where
    // "nie" above gave "0".
    s->SetAsTekst(QStringLiteral("0"));
    EXPECT_EQ(s->GetValueAsText(), QString());
    EXPECT_EQ(group->GetValueAsText(), QString());
    s->SetAsBool(true);
    EXPECT_EQ(group->GetValueAsText(), QStringLiteral("01"));
}

TEST_F(SwitchGroup, AnInvalidSwitchTextIsReportedWhenTesting)
{
    Build({0, 0});
    Switch(0)->SetAsTekst(QStringLiteral("T"));
    // "X" is no logical value either, yet it must not raise the error that "T" does.
    Switch(1)->SetAsTekst(QStringLiteral("X")); // a cross-out mark
    group->Test();
    EXPECT_EQ(Switch(0)->ErrCount(), 0); // only with the test switch on
    settings->czyTest = true;
    group->Test();
    // Exactly one error, although Test has run twice: the first run added none.
    ASSERT_EQ(Switch(0)->ErrCount(), 1);
    EXPECT_EQ(Switch(0)->GetErrs(0).tx, QStringLiteral("Tekstu \"T\" nie można przetłumaczyć na wartość logiczną."));
    EXPECT_EQ(Switch(0)->GetErrs(0).ranga, calc::rb_blad2);
    EXPECT_EQ(Switch(1)->ErrCount(), 0);
}

TEST_F(SwitchGroup, SwitchesTakeTheGroupsStateAndNumbers)
{
    Build({0, 0});
    TPrzelacznikField* s = Switch(1);
    // Symbols count from 1, so index 1 is shown as 2.
    EXPECT_EQ(s->Symbol(), QStringLiteral("5_2"));
    EXPECT_EQ(s->UserSymbol(), QStringLiteral("5[2]"));
    // The minus in front of the group's printed number is dropped when the switch derives its own
    // symbol from it.
    group->SetNrPolaUzytkownika(QStringLiteral("-14"));
    EXPECT_EQ(s->UserSymbol(), QStringLiteral("14[2]"));
    s->SetNrPolaUzytkownika(QStringLiteral("14.b"));
    EXPECT_EQ(s->UserSymbol(), QStringLiteral("14.b"));

    group->SetHelpURL(QStringLiteral("pomoc.htm"));
    EXPECT_EQ(s->GetHelpURL(), QStringLiteral("pomoc.htm"));
    EXPECT_TRUE(s->HelpExists());
    // The lock belongs to the whole group: setting it on one switch is seen on the group and on
    // the sibling.
    s->SetObliczeniaZablokowane(true);
    EXPECT_TRUE(group->GetObliczeniaZablokowane());
    EXPECT_TRUE(Switch(0)->GetObliczeniaZablokowane());
    EXPECT_EQ(s->ParentField().Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(group.Get()));

    // Character i+1 goes to switch i, so the leading 0 is skipped and switch 0 gets "X".
    group->SetTekstWyswietlany(QStringLiteral("0X1"));
    EXPECT_EQ(Switch(0)->GetTekstWyswietlany(), QStringLiteral("X"));
    EXPECT_EQ(s->GetTekstWyswietlany(), QStringLiteral("1"));
}

TEST_F(SwitchGroup, PrintedNumberOfTheGroup)
{
    // The group's own number wins. Without one, the switches' numbers are joined: "123." ends in a
    // dot, so later entries shrink to ".2" and ".3", while "41a, 41b" stays in full although "41"
    // is common.
    const struct
    {
        const char16_t* own; // the group's own printed number
        std::vector<const char16_t*> switches;
        const char16_t* number;
        const char16_t* common;
    } cases[] = {
        {u"", {u"123.1", u"123.2", u"123.3"}, u"123.1, .2, .3", u"123."},
        {u"", {u"41a", u"41b"}, u"41a, 41b", u"41"},
        {u"P.7", {u"7a", u"7b"}, u"P.7", u""},
        {u"", {u"", u""}, u"5", u""}, // the switches' numbers begin with the field number
        {u"", {u"5a", u"5b"}, u"5", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.number).toStdString());
        // A group without switches for each case, so no number of the previous case can enter the
        // joined text.
        Build({});
        group->SetNrPolaUzytkownika(QString::fromUtf16(c.own));
        for (size_t i = 0; i < c.switches.size(); ++i) {
            auto s = NewTyped<TPrzelacznikField>(&doc, 5, settings.Get());
            s->SetIndex(int32_t(i));
            s->SetNrPolaUzytkownika(QString::fromUtf16(c.switches[i]));
            group->AddBit(s.Get());
        }
        EXPECT_EQ(group->GetNrPolaUzytkownikaCommonPart(), QString::fromUtf16(c.common));
        EXPECT_EQ(group->GetNrPolaUzytkownika(), QString::fromUtf16(c.number));
    }
}

TEST_F(SwitchGroup, AddBitPlacesSwitchesByIndex)
{
    Build({});
    for (int32_t index : {2, 0, 1}) {
        auto s = NewTyped<TPrzelacznikField>(&doc, 5, settings.Get());
        s->SetIndex(index);
        group->AddBit(s.Get());
    }
    // 2 is appended, 0 goes before it, 1 between them.
    EXPECT_EQ(Switch(0)->Index(), 0);
    EXPECT_EQ(Switch(1)->Index(), 1);
    EXPECT_EQ(Switch(2)->Index(), 2);
    // Indexes 0 to 2 are taken, so 3 is the first that does not exist.
    EXPECT_TRUE(group->BitExists(2));
    EXPECT_FALSE(group->BitExists(3));
}

TEST_F(SwitchGroup, EmptyUntilASwitchIsSet)
{
    Build({0, 0});
    EXPECT_TRUE(group->GetEmptyValue());
    // A written "0" ends the empty state without making anything filled.
    Switch(1)->SetAsTekst(QStringLiteral("0"));
    EXPECT_FALSE(group->GetEmptyValue());
    EXPECT_FALSE(group->GetWartoscPelna());
    // An empty text makes its switch filled, and one filled switch is enough for the group.
    Switch(0)->SetAsTekst(QString());
    EXPECT_TRUE(group->GetWartoscPelna());
}

TEST_F(SwitchGroup, CopiesItsSetToDuplicateGroups)
{
    Build({0, 0});
    // Keeps the first group alive when the next Build replaces the pointer.
    IntfPtr<TPrzelacznikiField> first = group;
    Build({0, 0});
    for (TPrzelacznikiField* g : {first.Get(), group.Get()}) {
        // The groups find each other through the document's list by an equal printed number and
        // the duplicate flag, so all three are set up before the value is written.
        g->SetNrPolaUzytkownika(QStringLiteral("Z"));
        g->SetIsDuplicateField(true);
        doc.fields.push_back(g);
    }
    first->SetAsBits(Bits({2}));
    EXPECT_EQ(group->GetAsTekst(), QStringLiteral("001"));
}

TEST_F(SwitchGroup, AnAliasReadsAndWritesTheGroupsSet)
{
    Build({0, 0, 0});
    // Kind 5 gives an alias that answers the bit set interface. It holds no set of its own: member
    // 3 written through it turns on switch 2 of the group.
    const auto alias = calc::NewTypedAlias(5, &doc, group.Get(), 2);
    ASSERT_TRUE(alias);
    IntfPtr<interfaces::IFormularzeZUV_BitsValue> bits;
    ASSERT_TRUE(platform::Supports<interfaces::IFormularzeZUV_BitsValue>(
        static_cast<interfaces::IFormularzeZUV_DataField*>(alias.Get()), bits));
    bits->SetValue(Bits({3}));
    EXPECT_TRUE(Switch(2)->GetAsBool());
    EXPECT_EQ(bits->GetValue(), Bits({3}));
    EXPECT_EQ(bits->CountBits(), 3);
}

} // namespace
