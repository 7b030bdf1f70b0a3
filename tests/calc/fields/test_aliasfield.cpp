/*
 * Checks an alias, a second appearance of a field that shares the value of its parent. Each test
 * builds the same pair through the fixture: field 12 and alias number 1 on top of it. Value, notes
 * and errors written to the alias arrive in the parent, while user symbol, caption, order index
 * and main field may be the alias's own and otherwise come from the parent. The tab stop can live
 * on either side, depending on whether both are equally editable.
 */
#include "calc/fields/tecla3fieldalias.h"
#include "platform/runtime/exception.h"
#include "tests/calc/fields/fieldfakes.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

using calc::TTecla3FieldAlias;
using platform::IntfPtr;
using testsupport::NewField;
using testsupport::TFakeFields;
using testsupport::TTestField;
using namespace Qt::StringLiterals;

// Member order matters: the parent needs the document and the alias needs both. Members are built
// in this order and destroyed in reverse.
struct AliasFixture
{
    TFakeFields document;
    IntfPtr<TTestField> parent = NewField(&document, 12);
    IntfPtr<TTecla3FieldAlias> alias{core::New<TTecla3FieldAlias>(&document, parent.Get())};
    AliasFixture() { alias->SetAliasNum(1); }
};

TEST(AliasField, SymbolNamesTheAppearanceAndSharesTheAbsoluteOne)
{
    AliasFixture f;
    // Parent symbol, "~" and the alias number.
    EXPECT_EQ(f.alias->Symbol(), u"12~1"_qs);
    EXPECT_EQ(f.alias->SymbolAbsolute(), f.parent->SymbolAbsolute());
    EXPECT_EQ(f.alias->SymbolAbsolute(), u"12"_qs);
}

TEST(AliasField, TypingIntoTheAliasChangesTheParent)
{
    AliasFixture f;
    // IT carries no text of its own; the input text comes out equal to the value, 5.
    f.alias->SetAsString(u"V=5,IT,N=uwaga"_qs);
    EXPECT_EQ(f.parent->GetAsTekst(), u"5"_qs);
    EXPECT_EQ(f.parent->GetInputText(), u"5"_qs);
    EXPECT_EQ(f.alias->GetAsString(), f.parent->GetAsString());
    EXPECT_EQ(f.alias->GetNotes(), u"uwaga"_qs);
    EXPECT_EQ(f.document.notes.value(u"12"_qs), u"uwaga"_qs); // the parent's note
    f.alias->AddErr(calc::rb_blad0, u"e"_qs);
    EXPECT_EQ(f.parent->ErrorCount(), 1);
    EXPECT_EQ(f.alias->ErrorRange(), interfaces::er_Low);
    EXPECT_EQ(f.alias->ValueType(), interfaces::vt_Currency);
    // The very same object is handed out, not a copy, hence the comparison of pointers.
    EXPECT_EQ(f.alias->GetFieldValue().Get(), static_cast<interfaces::IFormularzeZUV_Value*>(f.parent.Get()));
}

TEST(AliasField, ReadsTextsByTheParentsSpaceRule)
{
    AliasFixture f;
    f.parent->convert32To160 = true;
    f.alias->SetAsString(u"\"V=a b\""_qs);
    // The blank has become U+00A0 because the parent's convert32To160 is on, although the text was
    // given to the alias.
    EXPECT_EQ(f.parent->GetAsTekst(), u"a\u00A0b"_qs);
    f.parent->SetNoSave(true);
    EXPECT_TRUE(f.alias->GetNoSave());
}

TEST(AliasField, UserSymbolAndCaptionFallBackToTheParent)
{
    AliasFixture f;
    // With no user symbol on either side the parent's 12 is used, not the alias's own 12~1.
    EXPECT_EQ(f.alias->UserSymbol(), u"12"_qs);
    f.parent->SetNrPolaUzytkownika(u"P.12"_qs);
    f.parent->SetOpisPola(u"Kwota"_qs);
    EXPECT_EQ(f.alias->UserSymbol(), u"P.12"_qs);
    EXPECT_EQ(f.alias->Caption(), u"Kwota"_qs);
    f.alias->SetNrPolaUzytkownika(u"P.12a"_qs);
    f.alias->SetOpisPola(u"Kwota (kopia)"_qs);
    EXPECT_EQ(f.alias->UserSymbol(), u"P.12a"_qs);
    EXPECT_EQ(f.alias->Caption(), u"Kwota (kopia)"_qs);
    EXPECT_EQ(f.parent->UserSymbol(), u"P.12"_qs);
}

TEST(AliasField, TabStopIsOwnOnlyWhenEditabilityDiffers)
{
    AliasFixture f;
    f.parent->SetNoEdit(true);
    f.parent->SetTabStop(false);
    f.alias->SetNoEdit(false); // editable while the parent is not
    f.alias->SetTabStop(true);
    EXPECT_TRUE(f.alias->GetTabStop());
    EXPECT_FALSE(f.parent->GetTabStop());

    f.alias->SetNoEdit(true); // same editability: the parent's tab stop
    EXPECT_FALSE(f.alias->GetTabStop());
    // While editability is equal, the setter writes through to the parent as well.
    f.alias->SetTabStop(true);
    EXPECT_TRUE(f.parent->GetTabStop());
}

TEST(AliasField, OrderIndexAndMainField)
{
    AliasFixture f;
    f.parent->SetKolPorIndex(4);
    EXPECT_EQ(f.alias->OrderIndex(), 4);
    f.alias->SetKolPorIndex(9);
    EXPECT_EQ(f.alias->OrderIndex(), 9);
    // The alias's own 9 changes OrderIndex only; TabStopIndex still gives the parent's 4.
    EXPECT_EQ(f.alias->TabStopIndex(), 4);

    auto main = NewField(&f.document, 1);
    f.parent->SetPoleGlowne(main.Get());
    EXPECT_EQ(f.alias->GetPoleGlowne(), main.Get());
    EXPECT_FALSE(f.alias->ParentField()); // only the own main field counts

    auto own = NewField(&f.document, 2);
    // Setting a main field enters the alias in that field's sub-field list, and setting null takes
    // it out again.
    f.alias->SetPoleGlowne(own.Get());
    EXPECT_EQ(own->SubFieldCount(false), 1);
    EXPECT_EQ(f.alias->ParentField().Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(own.Get()));
    f.alias->SetPoleGlowne(nullptr);
    EXPECT_EQ(own->SubFieldCount(false), 0);
}

TEST(AliasField, SubFieldsAreCountedOnlyForReal)
{
    AliasFixture f;
    auto sub = NewField(&f.document, 12);
    sub->SetPodnumer(1);
    sub->SetPoleGlowne(f.parent.Get());
    // With false the alias reports no sub-fields; with true it counts the parent's one. That
    // sub-field still does not pass as belonging to the alias.
    EXPECT_EQ(f.alias->SubFieldCount(false), 0);
    EXPECT_EQ(f.alias->SubFieldCount(true), 1);
    EXPECT_FALSE(f.alias->IsSubfield(sub.Get()));
}

TEST(AliasField, NextNeverTakesAnEqualIndex)
{
    AliasFixture f;
    auto a = NewField(&f.document, 1);
    auto b = NewField(&f.document, 2);
    // The alias itself is not put in the list; it searches from its own index 5.
    for (auto* x : {a.Get(), b.Get()}) {
        x->SetTabStop(true);
        f.document.fields.push_back(x);
    }
    a->SetKolPorIndex(5);
    b->SetKolPorIndex(6);
    f.alias->SetKolPorIndex(5);
    // Field a has the same index 5 and is passed over, so 6 is next. Nothing lies below 5, hence
    // no previous field.
    EXPECT_EQ(f.alias->GetNextDataField().Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(b.Get()));
    EXPECT_EQ(f.alias->GetPrevDataField().Get(), nullptr);
    EXPECT_EQ(f.alias->GetLastDataField().Get(), static_cast<interfaces::IFormularzeZUV_DataField*>(b.Get()));
}

TEST(AliasField, OperationsLeftWithoutBodyRaiseTheAbstractError)
{
    AliasFixture f;
    // Each call gets its own try block, so one that throws does not keep the others from running.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        try {
            switch (i) {
            case 0:
                f.alias->ReservedHook(0);
                break;
            case 1:
                f.alias->RemoveErr(calc::rb_blad0);
                break;
            case 2:
                f.alias->RemoveSysErr(1);
                break;
            case 3:
                f.alias->GetObliczone();
                break;
            default:
                f.alias->SetObliczone(true);
            }
            // Reached only when the call returned normally.
            ADD_FAILURE() << "no error";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), u"Abstract Error"_qs);
        }
    }
}

TEST(AliasField, DataExchangeLeavesTheDocumentFormatAlone)
{
    AliasFixture f;
    IntfPtr<testsupport::TFakeRecord> record(core::New<testsupport::TFakeRecord>());
    record->SetAsText(u"7"_qs);
    f.alias->SetAsDataRW(record.Get());
    EXPECT_EQ(f.parent->GetAsTekst(), u"7"_qs);
    // The record brings its own '.' as decimal separator; after the exchange the document must
    // have its middle dot again.
    EXPECT_EQ(f.document.decimal, QChar(0x00B7));
}

} // namespace
