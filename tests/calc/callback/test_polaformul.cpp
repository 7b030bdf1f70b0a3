/*
 * Exercises the call-back object through which a calculation module reads and writes a document's
 * fields, reports errors, returns results and reaches the window. Most tests build a
 * CallBackFixture and call through the module's interface, then look at the fields directly. Two
 * members steer much of the behaviour: obliczanePole names the field that receives a result, and
 * FCzyTest switches from writing results to comparing them. Other tests follow the reference
 * counts of shared objects, calls made after the document has gone, and the 8-bit twin of the
 * interface.
 */
#include "calc/callback/polaformul.h"

#include "calc/fields/datefield.h"
#include "calc/fields/extendedbits.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/textfield.h"
#include "tests/calc/fields/typedfakes.h"
#include "tests/support/testkit.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using calc::TKwotaField;
using calc::TPolaFormul_implement;
using interfaces::IPolaFormul;
using interfaces::IPolaFormulEx;
using platform::IntfPtr;
using testsupport::NewTyped;

// Takes over a string returned to a module: copies it, then frees it, so each returned string must
// pass through here once. Null reads as an empty text.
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
    // The call-back object gets plain pointers to the document and the settings. Members are
    // destroyed in reverse order, so keep these two declared before it.
    testsupport::TTypedFakeFields document;
    testsupport::TTypedSettings settings{false};
    IntfPtr<TPolaFormul_implement> object;
    // A plain pointer without a reference of its own; tests that expect a RefCount of 1 depend on
    // that.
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
    // The pointer returned owns nothing, and the local holder ends here. A caller that removes the
    // field from the object must take a reference first, as the UsunPole test does.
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
    // The text of a number is the user's symbol if the field has one, otherwise the number itself,
    // even where no field exists.
    EXPECT_EQ(Take(f.module->NrPolaTx(10)), u"P.10"_qs);
    EXPECT_EQ(Take(f.module->NrPolaTx(20)), u"20"_qs);
    EXPECT_EQ(Take(f.module->NrPolaTx(99)), u"99"_qs);
    // Open arrays: the highest index, not the count.
    const uint16_t one[] = {10};
    EXPECT_EQ(f.module->Suma(one, 0), 12.5L);
    const uint16_t some[] = {10, 99, 11, 20};
    // 12.5 + 7.25; the missing field 99 and the empty text field 20 add nothing and do not count
    // as filled either.
    EXPECT_EQ(f.module->Suma(some, 3), 19.75L);
    EXPECT_EQ(f.module->IleWypelnionych(some, 3), 2);
    f.module->SetTekst(20, u"abc");
    EXPECT_EQ(Take(f.module->GetTekst(20)), u"abc"_qs);
    EXPECT_EQ(f.module->IleWypelnionych(some, 3), 3);
    // The size passed is 2 characters, and the third place is for the terminator. The x filling
    // shows that it really gets written.
    char16_t buf[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(f.module->GetTekstBuf(20, buf, 2), buf);
    EXPECT_EQ(QString::fromUtf16(buf), u"ab"_qs);
    EXPECT_EQ(f.module->GetTekstBuf(20, nullptr, 2), nullptr);
}

TEST(PolaFormul, WritingAMissingAmountCreatesItOutsideCheckingOnly)
{
    CallBackFixture f;
    f.object->FCzyTest = true;
    // In checking mode the write is dropped without creating field 30. The same call in normal
    // mode then makes it.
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
    // The value goes straight into the field before it is locked, so that 3 can be told from the 5
    // the module tries to write.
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
        // Field numbers have 16 bits. Cut to that size, 70000 would become 70000 - 65536 = 4464,
        // so that number has a row of its own further down. "#1F" is hexadecimal: 16 + 15 = 31.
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
    // Three fields from the fixture and three created by the rows with a nonzero number; the
    // refused symbols left nothing behind.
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
    // The user's symbol is found without regard to case and yields both fields, whereas the
    // lookups by number give just the latest.
    EXPECT_EQ(f.object->FieldsByUserSymbol(u"p.10"_qs).size(), 2u);
    // Keeps the field alive through its removal, so that the raw pointer stays valid.
    IntfPtr<calc::TTecla3Field> keep(second);
    f.object->UsunPole(second);
    EXPECT_EQ(f.object->FieldByNrPola(10, 0, false), first);
    // The mark goes as soon as the number is held by a single field again.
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
    // The entry carries the number of the field being calculated when the error was set.
    EXPECT_EQ(f.module->GetNumerPolaOstBledu(), 10);
    // BladSys is recorded only while the settings object's level is set.
    f.module->SetBladSys(u"sys");
    EXPECT_EQ(f.object->ErrCount(), 1);
    f.object->obliczanePole = nullptr;
    f.module->SetInfo0(u"info");
    f.module->SetNumerPolaOstBledu(11);
    // Hands the collected entries over to their fields and leaves the list empty, after which the
    // text is found among the errors of field 10.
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
    // Writing a result also marks the field as one that a calculation fills.
    EXPECT_TRUE(field->GetWynikowe());
    // The field the user changed keeps its value; the write still counts.
    f.object->FpoleNadawca = field;
    // Cleared first, so that a true value below can come just from the second write.
    field->SetBylZapisWyniku(false);
    f.module->SetWynikKwota(9);
    EXPECT_EQ(field->GetAsKwota(), 4.5L);
    EXPECT_TRUE(field->GetBylZapisWyniku());
    // Checking mode compares.
    f.object->FpoleNadawca = nullptr;
    f.object->FCzyTest = true;
    // An equal value leaves no error. The next one, 5.5 against 4.5, leaves one and does not
    // change the field.
    f.module->SetWynikKwota(4.5L);
    EXPECT_TRUE(testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field)).isEmpty());
    f.module->SetWynikKwota(5.5L);
    EXPECT_EQ(field->GetAsKwota(), 4.5L);
    const QStringList errors = testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field));
    ASSERT_EQ(errors.size(), 1);
    // The message goes on with the difference, so just its beginning is compared.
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
        // The message depends on how many of the three are filled: none, more than allowed, or the
        // whole list when fewer were allowed, which has a text of its own. Three filled with three
        // allowed is accepted before that last case can apply.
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
        // A new fixture for each row, because GetBlad0 would otherwise still return the text of
        // the row before.
        CallBackFixture f;
        f.AddAmount(12, u"P.12"_qs);
        const uint16_t pola[] = {10, 11, 12};
        for (int i = 0; i < row.filled; ++i)
            f.module->SetKwota(pola[i], 1);
        // The 2 is the highest index of the array, so three fields are looked at.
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
    // The last argument is a shift: field n has the position n - shift in the set. Position 10
    // lies in the second byte, as bit 2, since 10 = 8 + 2.
    f.module->WylaczPolaSkreslen(pola, 2, 1, &skreslone, 10);
    EXPECT_EQ(skreslone.Bits[0], 0b10); // 11 - 10
    EXPECT_EQ(skreslone.Bits[1], 0b100); // 20 - 10
    interfaces::tTakNie none{};
    // With two allowed and one filled a choice is still open, so nothing is struck out.
    f.module->WylaczPolaSkreslen(pola, 2, 2, &none, 10);
    EXPECT_EQ(none.Bits[0] | none.Bits[1], 0);
    // The table takes the numbers not struck out; with a shift the rest stays.
    uint16_t tab[4] = {7, 7, 7, 7};
    // With shift 5 the fields have positions 5, 6 and 15, and the set holds 1 and 10. None
    // matches, so all three numbers are taken and the fourth place keeps its 7.
    f.module->WypelnijTabPol(pola, 2, tab, 3, &skreslone, 5);
    EXPECT_EQ(tab[0], 10);
    EXPECT_EQ(tab[1], 11);
    EXPECT_EQ(tab[2], 20);
    EXPECT_EQ(tab[3], 7);
    std::fill(tab, tab + 4, uint16_t(7));
    // With shift 10 the positions are 0, 1 and 10. The last two are in the set, so just field 10
    // goes into the table.
    f.module->WypelnijTabPol(pola, 2, tab, 3, &skreslone, 10);
    EXPECT_EQ(tab[0], 10);
    EXPECT_EQ(tab[1], 7);
    interfaces::tTakNie struck{};
    // Bit 3 of the second byte below is position 8 + 3 = 11, so field 11 is left out. The call
    // without a shift also clears the unused places: tab[2] was 7 before and becomes 0.
    struck.Bits[0] = 0b10; // 11 without a shift is position 11, not 1
    struck.Bits[1] = 0b1000;
    f.module->WypelnijTabPol(pola, 2, tab, 3, &struck, 0);
    EXPECT_EQ(tab[0], 10);
    EXPECT_EQ(tab[1], 20);
    EXPECT_EQ(tab[2], 0);
}

// A module object that announces its destruction and may take messages; it holds
// the receiver it is given, as modules' objects do.
class TModuleObject : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IInterfaceEventsSource,
                                                  interfaces::IMsgClient>
{
public:
    // A counted reference to the call-back object. As that object keeps this one in its registry,
    // the two would hold each other; the tests on the reference counts show how the ring is
    // opened.
    IntfPtr<interfaces::ITarn2LibInterfaceEvents> receiver;
    int messages = 0;
    void SetEventsReceiver(interfaces::ITarn2LibInterfaceEvents* Receiver) noexcept override { receiver = Receiver; }
    void Reserved() noexcept override { }
    void Message(interfaces::IInterface*) noexcept override { ++messages; }
};

// Announces its end like the class above but takes no messages, so adding it concerns the
// reference counts and not the list of message clients.
class TPlainObject : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IInterfaceEventsSource>
{
public:
    IntfPtr<interfaces::ITarn2LibInterfaceEvents> receiver;
    void SetEventsReceiver(interfaces::ITarn2LibInterfaceEvents* Receiver) noexcept override { receiver = Receiver; }
    // Tells the receiver that it goes, as the object's destructor would.
    void Announce()
    {
        // The receiver is told while this object still holds it. Letting go first would leave no
        // pointer to call and would drop a reference that had not been taken back yet.
        receiver->OnDestroyEvent(static_cast<interfaces::IInterfaceEventsSource*>(this));
        receiver = nullptr;
    }
};

TEST(PolaFormul, ObjectsKeptInTheDocument)
{
    CallBackFixture f;
    IPolaFormulEx* ex = f.object.Get();
    auto a = core::NewIntf<interfaces::IInterface, core::TTarn2LibInterfacedObject>();
    auto b = core::NewIntf<interfaces::IInterface, core::TTarn2LibInterfacedObject>();
    // Two objects share one identifier on purpose: lookup answers with the one added first,
    // removal takes the one added last. After one removal a is therefore still found, and it takes
    // a second to empty the name.
    ex->AddObject(u"x", a.Get());
    ex->AddObject(u"x", b.Get());
    ex->AddObject(u"n", nullptr);
    // GetObject returns a reference that belongs to the caller. The holder takes one of its own,
    // so the returned one is given back here; without that, each lookup would leak a reference.
    const auto get = [&](const char16_t* id) {
        IntfPtr<interfaces::IInterface> held;
        interfaces::IInterface* r = ex->GetObject(id);
        if (r) {
            held = r;
            r->_Release();
        }
        return held;
    };
    EXPECT_EQ(get(u"x").Get(), a.Get()); // the first
    EXPECT_EQ(get(u"n").Get(), nullptr);
    // These objects ask for no events receiver, so none of them holds the call-back object.
    EXPECT_EQ(f.object->RefCount(), 1);
    ex->RemoveObject(u"x"); // the last
    EXPECT_EQ(get(u"x").Get(), a.Get());
    ex->RemoveObject(u"x");
    EXPECT_EQ(get(u"x").Get(), nullptr);
    ex->ClearObjects();
    EXPECT_EQ(get(u"n").Get(), nullptr);
}

TEST(PolaFormul, ObjectsHoldingTheCallBackObjectDoNotKeepItAlive)
{
    CallBackFixture f;
    IPolaFormulEx* ex = f.object.Get();
    IntfPtr<TPlainObject> plain(core::New<TPlainObject>());
    ex->AddObject(u"p", static_cast<interfaces::IInterfaceEventsSource*>(plain.Get()));
    // The object's reference on the call-back object is given back.
    EXPECT_EQ(f.object->RefCount(), 1);
    // Counts the references that were given back on behalf of registered objects. Each must be
    // taken again before its holder releases it, or the call-back object would be released once
    // too often and destroyed early.
    EXPECT_EQ(f.object->SelfReleaseCount(), 1);
    // It announces that it goes: it leaves the registry and the reference is taken
    // back before the object lets go of its own.
    plain->Announce();
    // The registry let go of it without releasing (a going object is not touched);
    // here it does not really go, so the test gives that reference back itself.
    plain->_Release();
    // After the announcement nothing is outstanding and the count stands at the fixture's own
    // reference.
    EXPECT_EQ(f.object->SelfReleaseCount(), 0);
    EXPECT_EQ(f.object->RefCount(), 1);
    ex->RemoveObject(u"p"); // nothing left to remove
    // The entry left with the announcement, so removing it again must not change the count a
    // second time.
    EXPECT_EQ(f.object->RefCount(), 1);

    // A message client goes into the process-wide list and leaves it with its entry.
    const int32_t clients = TPolaFormul_implement::MsgClientCount();
    IntfPtr<TModuleObject> client(core::New<TModuleObject>());
    ex->AddObject(u"m", static_cast<interfaces::IMsgClient*>(client.Get()));
    EXPECT_EQ(TPolaFormul_implement::MsgClientCount(), clients + 1);
    ex->RemoveObject(u"m");
    EXPECT_EQ(TPolaFormul_implement::MsgClientCount(), clients);
    // Makes sure the client holds no reference when the counts are read. It comes after the
    // removal, which has to settle the reference given back in advance first.
    client->receiver = nullptr;
    EXPECT_EQ(f.object->RefCount(), 1);
    EXPECT_EQ(f.object->SelfReleaseCount(), 0);
}

TEST(PolaFormul, AModuleReleasingTheObjectAfterTheDocumentIsGone)
{
    // Declared outside the block, so that the object outlives the fixture with its document and
    // settings.
    IntfPtr<IPolaFormul> held;
    {
        CallBackFixture f;
        held = f.module;
        f.module->SetKwota(10, 2);
        // Must run while the document still exists: it cuts the object's ties, and the fixture is
        // destroyed right after.
        f.object->DocumentDestroyed();
    }
    // The document is gone: every field is missing, nothing is reached.
    EXPECT_EQ(held->GetKwota(10), 0);
    EXPECT_FALSE(held->JestPole(10));
    held->SetKwota(10, 3);
    held->SetTekst(10, u"x");
    EXPECT_EQ(Take(held->GetTekst(10)), u""_qs);
    // This call returns a reference of its own, which is released below once the two queries are
    // done.
    IPolaFormulEx* ex = held->PolaFormulEx();
    EXPECT_EQ(ex->FieldCount(), 0);
    EXPECT_EQ(ex->GetField(0), nullptr);
    ex->_Release();
    held = nullptr;
}

class TThrowingAmount : public TKwotaField
{
public:
    using TKwotaField::TKwotaField;
    // Just the reading of the value fails, so the field can be created and added like others and
    // the exception starts within the module's call.
    long double GetAsKwota() override { throw std::runtime_error("broken field"); }
};

TEST(PolaFormul, NoFailureReachesTheModule)
{
    CallBackFixture f;
    auto broken = NewTyped<TThrowingAmount>(&f.document, 40, f.settings.get());
    f.object->DodajPole(broken.Get());
    EXPECT_EQ(f.module->GetKwota(40), 0);
    const uint16_t pola[] = {10, 40};
    // One failing field makes the whole sum 0 rather than a partial sum.
    EXPECT_EQ(f.module->Suma(pola, 1), 0);
    IPolaFormulEx* ex = f.object.Get();
    EXPECT_EQ(ex->GetField(-1), nullptr);
    EXPECT_EQ(ex->GetField(ex->FieldCount()), nullptr);
    // One entry for each failing call: GetKwota, Suma and the two GetField calls with an index
    // just outside the range. The first one carries the text of the exception.
    ASSERT_EQ(f.object->ErrCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(f.object->GetTRListaBledow(i).ranga, calc::rb_BladSysHigh);
    EXPECT_TRUE(f.object->GetTRListaBledow(0).tresc.contains(u"broken field"_qs));
}

// The window's services as a document window would answer them, recorded.
class TRecordingAppEvents : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IAppEvents>
{
public:
    QStringList calls;
    // The answer for the next save request; a test changes it to see another outcome passed on.
    interfaces::TOnSaveFormulsResult save = interfaces::TOnSaveFormulsResult::sft_Saved;
    void OnRefreshUserinterface(bool Allways) noexcept override
    {
        calls << u"refresh "_qs + (Allways ? u"1"_qs : u"0"_qs);
    }
    void OnCloseUserinterface(const QString& ID) noexcept override { calls << u"close "_qs + ID; }
    interfaces::TOnSaveFormulsResult OnSaveFormuls(bool, uintptr_t) noexcept override { return save; }
    int32_t OnMessageBox(const QString& Text, const QString& Caption, uint32_t uType) noexcept override
    {
        calls << u"box "_qs + Text + u'|' + Caption + u'|' + QString::number(uType);
        // This answer and the two handles below are different numbers, so a call routed to the
        // wrong method would show.
        return 6;
    }
    void OnOpenWWW(const QString& url, const QString&) noexcept override { calls << u"www "_qs + url; }
    intptr_t OnGetWindowHandle() noexcept override { return 11; }
    intptr_t OnGetAppHandle() noexcept override { return 22; }
};

TEST(PolaFormul, WindowServicesGoThroughTheDocumentsWindow)
{
    CallBackFixture f;
    IPolaFormulEx* ex = f.object.Get();
    // Without a window.
    EXPECT_EQ(ex->SaveFormuls(false, 0), interfaces::sfr_NoSave);
    EXPECT_EQ(ex->MessageBox(u"a", u"b", 0), 0);
    EXPECT_EQ(ex->AppHandle(), 0);
    // With no window there is nobody to open the address. It does not turn up later either, as the
    // list at the end shows.
    ex->OpenWWW(u"https://example.org");

    IntfPtr<TRecordingAppEvents> window(core::New<TRecordingAppEvents>());
    f.object->SetAppEvents(window.Get());
    // CloseUserinterface takes no argument; the window receives this identifier with the request.
    f.object->SetDocumentID(u"DOC1"_qs);
    ex->RefreshUserinterface(true);
    ex->CloseUserinterface();
    EXPECT_EQ(ex->MessageBox(u"Tekst", u"Tytuł", 4), 6);
    EXPECT_EQ(ex->WindowHandleUserInterface(), 11);
    EXPECT_EQ(ex->AppHandle(), 22);
    // The window answers with its own enumeration and the module sees another, so two of the
    // values are checked across the conversion.
    EXPECT_EQ(ex->SaveFormuls(true, 5), interfaces::sfr_Saved);
    window->save = interfaces::TOnSaveFormulsResult::sfr_Cancel;
    EXPECT_EQ(ex->SaveFormuls(true, 5), interfaces::sfr_Cancel);
    // Only web addresses are opened.
    for (const char16_t* url : {u"http://example.org/a?b=1", u"https://e-deklaracje.example/x", u"file:///etc/passwd",
                                u"/bin/sh", u"javascript:alert(1)", u"cmd.exe /c del", u"https://"})
        ex->OpenWWW(url);
    // The exact list shows that the refused addresses left no trace, among them the bare scheme
    // with no host after it. Order counts too.
    EXPECT_EQ(window->calls,
              (QStringList{u"refresh 1"_qs, u"close DOC1"_qs, u"box Tekst|Tytuł|4"_qs,
                           u"www http://example.org/a?b=1"_qs, u"www https://e-deklaracje.example/x"_qs}));
}

// Takes bytes already in the 8-bit code page, unlike a conversion from text. There may be 255 at
// most, as the length is one byte.
interfaces::TShortString ShortOf(const QByteArray& bytes)
{
    interfaces::TShortString s{};
    s.Length = uint8_t(bytes.size());
    std::memcpy(s.Text, bytes.constData(), size_t(bytes.size()));
    return s;
}

TEST(PolaFormul, TheEightBitTwinConvertsAndCuts)
{
    CallBackFixture f;
    interfaces::IPolaFormulA* ansi = f.object.Get();
    const auto text = ShortOf(QByteArray("za\xBF\xF3\xB3\xE6")); // "zażółć" in Windows-1250
    ansi->SetTekstA(20, &text);
    EXPECT_EQ(Take(f.module->GetTekst(20)), u"zażółć"_qs);
    const auto back = ansi->GetTekstA(20);
    EXPECT_EQ(QByteArray(back.Text, back.Length), QByteArray("za\xBF\xF3\xB3\xE6"));
    // The long text is a temporary that lives until the end of this statement, so the call must be
    // done with the pointer by then.
    f.module->SetTekst(20, reinterpret_cast<const char16_t*>(QString(300, u'a').utf16()));
    // 300 characters are cut to 255, the most a length byte can express.
    EXPECT_EQ(ansi->GetTekstA(20).Length, 255);
    char buf[4] = {};
    EXPECT_EQ(ansi->GetTekstBufA(20, buf, 3), buf);
    EXPECT_STREQ(buf, "aaa");
    const auto tx = ShortOf("poz.1");
    const uint16_t pola[] = {10};
    EXPECT_TRUE(ansi->SprWyboryA(pola, 0, 1, &tx));
    const auto blad = ansi->GetBlad0A();
    // A hex escape in a literal swallows each hex digit that follows it. The letters a, d and c
    // after such an escape are therefore written as escapes too, or they would become part of the
    // number before them.
    EXPECT_EQ(QByteArray(blad.Text, blad.Length),
              QByteArray("Nie wybrano \xBF\x61\x64nej mo\xBFliwo\x9C\x63i: poz.1 ."));
}

TEST(PolaFormul, OneTableAnswersThreeIdentifiers)
{
    CallBackFixture f;
    // Gives back the reference at once and returns the bare address. The fixture keeps the object
    // alive, so the address can still be compared and even called further down.
    const auto query = [&](const platform::TGUID& iid) {
        void* p = nullptr;
        EXPECT_EQ(f.module->QueryInterface(iid, &p), 0);
        if (p)
            static_cast<interfaces::IInterface*>(p)->_Release();
        return p;
    };
    void* base = query(interfaces::IPolaFormul::IID);
    EXPECT_EQ(query(interfaces::IPolaFormulEx::IID), base);
    EXPECT_EQ(query(interfaces::IPolaFormulNewCalc::IID), base);
    // The 8-bit twin and the program's own interface have tables of their own, hence other
    // addresses. A pointer must be cast to the interface whose identifier was asked for.
    EXPECT_NE(query(interfaces::IPolaFormulA::IID), base);
    EXPECT_NE(query(interfaces::IPolaFormulInt::IID), base);
    EXPECT_NE(query(interfaces::IPolaFormulInt::IID), nullptr);
    EXPECT_EQ(f.module->Version(), 8);
    // The program's own table passes the shared slots on to the object.
    f.module->SetKwota(10, 6);
    auto* own = static_cast<interfaces::IPolaFormulInt*>(query(interfaces::IPolaFormulInt::IID));
    EXPECT_EQ(own->GetKwota(10), 6);
    EXPECT_EQ(own->Version(), 8);
    // The cast from base is valid because the identifier of this interface gave the same address
    // above.
    auto* newCalc = static_cast<interfaces::IPolaFormulNewCalc*>(base);
    EXPECT_EQ(newCalc->NewCalcCall(1, 2, 3, 4), 0);
}

TEST(PolaFormul, FlagsAndSettingsSeenThroughTheObject)
{
    CallBackFixture f;
    IPolaFormulEx* ex = f.object.Get();
    EXPECT_FALSE(f.module->CzyJestAlias(u"")); // no alias of its own
    f.settings.object->Set_alias(u"Pit37");
    // Aliases are compared without regard to case.
    EXPECT_TRUE(f.module->CzyJestAlias(u"PIT37"));
    EXPECT_FALSE(f.module->CzyJestAlias(u"PIT36"));
    // A number that has no field answers as one that is not saved.
    EXPECT_TRUE(ex->GetNoSaveField(u"99")); // no field
    ex->SetNoSaveField(u"10", true);
    EXPECT_TRUE(ex->GetNoSaveField(u"10"));
    EXPECT_FALSE(ex->GetNoSaveField(u"11"));
    f.module->SetKwota(10, 1);
    // Clearing the document's mark must clear the marks of its fields as well, which the
    // expectation on field 10 checks.
    f.module->SetIsModified(false);
    EXPECT_FALSE(f.module->GetIsModified());
    EXPECT_FALSE(f.object->FieldByNrPola(10, 0, false)->GetModified());
    // Switching mismatches off while a field is calculated makes it no result field.
    auto* field = f.object->FieldByNrPola(10, 0, false);
    f.object->obliczanePole = field;
    f.module->SetWynikKwota(2);
    ASSERT_TRUE(field->GetWynikowe());
    f.module->SetNieDajBleduNiezgodnosci(true);
    EXPECT_TRUE(f.module->GetNieDajBleduNiezgodnosci());
    EXPECT_FALSE(field->GetWynikowe());
    f.settings.object->Set_dokladnoscKwot(2);
    EXPECT_EQ(Take(f.module->KwotaNaTekst(1234.5L)), u"1 234,50"_qs);
}

TEST(PolaFormul, ADateResultIsWrittenAndZeroEmptiesTheField)
{
    CallBackFixture f;
    auto date = NewTyped<calc::TDataField>(&f.document, 50, f.settings.get());
    f.object->DodajPole(date.Get());
    f.object->obliczanePole = date.Get();
    // Dates count days from 30 December 1899, so 45000 is 15 March 2023, the date whose parts are
    // read below.
    f.module->SetWynikData(45000);
    EXPECT_EQ(f.module->GetData(50), 45000);
    // The date's parts, although a field without a date format writes no text.
    EXPECT_EQ(f.module->GetData_Rok(50), 2023);
    EXPECT_EQ(f.module->GetData_mies(50), 3);
    EXPECT_EQ(f.module->GetData_dzien(50), 15);
    // Zero as a result stands for no date: the field becomes empty and its year reads 0.
    f.module->SetWynikData(0);
    EXPECT_TRUE(f.module->GetPuste(50));
    EXPECT_EQ(f.module->GetData_Rok(50), 0);
    f.module->SetUseData0(true);
    f.module->SetWynikData(0);
    EXPECT_EQ(f.module->GetData(50), 0);
}

// --- Text results in checking mode ----------------------------------------------------------

// The field a text result is compared with, by kind: "text" (20), "number" (40, empty),
// "amount" (11, empty) or "group" (30, three switches).
calc::TTecla3Field* TextResultField(CallBackFixture& f, const char* kind, const QString& have)
{
    const QString k = QString::fromLatin1(kind);
    calc::TTecla3Field* field = nullptr;
    if (k == u"text") {
        field = f.object->FieldByNrPola(20, 0, false);
        field->SetAsTekst(have);
    } else if (k == u"number") {
        // The number field starts empty; the have text is not used for this kind, nor for the
        // amount.
        auto n = NewTyped<calc::TNumerField>(&f.document, 40, f.settings.get());
        f.object->DodajPole(n.Get());
        field = n.Get();
    } else if (k == u"amount") {
        field = f.object->FieldByNrPola(11, 0, false);
    } else {
        auto group = NewTyped<calc::TPrzelacznikiField>(&f.document, 30, f.settings.get());
        for (int32_t i = 0; i < 3; ++i) {
            // The three switches share the group's number and are told apart by their index, 0 to
            // 2. The group then takes its state as one character for each switch.
            auto s = NewTyped<calc::TPrzelacznikField>(&f.document, 30, f.settings.get());
            s->SetIndex(i);
            group->AddBit(s.Get());
        }
        f.object->DodajPole(group.Get());
        group->SetTextValue(have);
        field = group.Get();
    }
    // The messages name the field by this symbol, so it is set alike for each kind.
    field->SetNrPolaUzytkownika(u"P."_qs + QString::number(field->GetnrPola()));
    return field;
}

TEST(PolaFormul, TextResultsAreComparedByTheKindOfTheField)
{
    // A group's own text is a "0" followed by its switches, so 101 reads "0101". The proposal
    // "1101" has its first character turned to "0" and then matches. In messages that first
    // character is left out and x or o stands for a switch: have 100 against "0101" gives "xoo"
    // and "xox". For texts a no-break space equals a blank, and an empty number or amount equals a
    // proposed zero.
    const struct
    {
        const char* kind;
        const char16_t* have; // the group: its switches as "101"
        const char16_t* proposed;
        const char16_t* error; // null: none
    } cases[] = {
        {"text", u"ab c", u"ab\u00A0c", nullptr},
        {"text", u"1 000", u"1\u00A0000", nullptr},
        {"text", u"a", u"b", u"Tekst \"a\" w poz.P.20 jest niezgodny z proponowanym \"b\"."},
        {"number", u"", u"0", nullptr},
        {"number", u"", u"#0", nullptr},
        {"number", u"", u"7", u"Tekst \"\" w poz.P.40 jest niezgodny z proponowanym \"7\"."},
        {"number", u"", u"x", u"Tekst \"\" w poz.P.40 jest niezgodny z proponowanym \"x\"."},
        {"amount", u"", u"0", nullptr},
        {"amount", u"", u"12", u"Tekst \"\" w poz.P.11 jest niezgodny z proponowanym \"12\"."},
        // A leading "1" of the proposal stands for the group's own "0".
        {"group", u"101", u"1101", nullptr},
        {"group", u"", u"1", nullptr},
        {"group", u"", u"0", nullptr},
        {"group", u"100", u"0101", u"Zaznaczenie \"xoo\" w poz.P.30 jest niezgodne z proponowanym \"xox\"."},
        // The group's text drops its trailing zeros ("01"): the marks run to the longer text.
        {"group", u"100", u"", u"Zaznaczenie \"x\" w poz.P.30 jest niezgodne z proponowanym \"o\"."},
        {"group", u"001", u"10", u"Zaznaczenie \"oox\" w poz.P.30 jest niezgodne z proponowanym \"ooo\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + QString::fromUtf16(c.have).toStdString() + " / "
                     + QString::fromUtf16(c.proposed).toStdString());
        CallBackFixture f;
        calc::TTecla3Field* field = TextResultField(f, c.kind, QString::fromUtf16(c.have));
        f.object->obliczanePole = field;
        f.object->FCzyTest = true;
        f.module->SetWynikTekst(c.proposed);
        const QStringList errors = testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field));
        if (c.error)
            EXPECT_EQ(errors, QStringList{QString::fromUtf16(c.error)});
        else
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        // The field counts as a written result even when the comparison failed.
        EXPECT_TRUE(field->GetWynikowe());
        EXPECT_TRUE(field->GetBylZapisWyniku());
    }
}

TEST(PolaFormul, AResultForANumberWithoutFieldGoesToANewTextField)
{
    CallBackFixture f;
    // A target given by number alone. The first result written creates the field and makes it the
    // current target, as the expectation on obliczanePole shows.
    f.object->FObliczanePoleTempNrPola = 77;
    f.module->SetWynikTekst(u"wynik");
    calc::TTecla3Field* made = f.object->FieldByNrPola(77, 0, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(f.object->obliczanePole, made);
    EXPECT_EQ(made->GetAsTekst(), u"wynik"_qs);
    EXPECT_TRUE(made->GetBylZapisWyniku());
}

// --- Typed writes and limits -------------------------------------------------------------------

TEST(PolaFormul, NumberAndDateWritesCreateTheirFieldsOutsideCheckingOnly)
{
    CallBackFixture f;
    f.object->SetNumer(60, -12);
    // The cast checks the class as well: SetNumer must create a number field, and SetData below a
    // date field.
    auto* number = dynamic_cast<calc::TNumerField*>(f.object->FieldByNrPola(60, 0, false));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(f.module->GetNumer(60), -12);
    f.object->SetData(61, 45000);
    ASSERT_NE(dynamic_cast<calc::TDataField*>(f.object->FieldByNrPola(61, 0, false)), nullptr);
    EXPECT_EQ(f.module->GetData(61), 45000);
    EXPECT_TRUE(f.module->GetIsModified());

    f.object->FCzyTest = true;
    f.object->SetNumer(62, 1);
    f.object->SetData(63, 1);
    EXPECT_FALSE(f.module->JestPole(62));
    EXPECT_FALSE(f.module->JestPole(63));
}

TEST(PolaFormul, LimitsOfNumbersPercentsAndAmounts)
{
    CallBackFixture f;
    auto percent = NewTyped<calc::TProcentField>(&f.document, 70, f.settings.get());
    f.object->DodajPole(percent.Get());
    auto number = NewTyped<calc::TNumerField>(&f.document, 71, f.settings.get());
    f.object->DodajPole(number.Get());

    // Another class or no field: the fixed answers.
    EXPECT_EQ(f.object->GetNumerMax(10), 2147483647);
    // The fixed lower answer is the negative of the upper one, which is one more than the smallest
    // 32-bit integer.
    EXPECT_EQ(f.object->GetNumerMin(99), -2147483647);
    // The two fixed answers are not mirror images: the upper is a tenth of the largest long
    // double, the lower is the whole of it with a minus sign.
    EXPECT_EQ(f.object->GetProcentMax(10), std::numeric_limits<long double>::max() / 10);
    EXPECT_EQ(f.object->GetProcentMin(99), -std::numeric_limits<long double>::max());
    // This is the largest 64-bit integer divided by 10000, the bound of an amount kept in
    // ten-thousandths.
    EXPECT_EQ(f.module->GetKwotaMax(70), 922337203685477.5807L) << "a percent field is not an amount here";

    f.object->SetNumerMax(71, 500);
    f.object->SetNumerMin(71, -5);
    EXPECT_EQ(f.object->GetNumerMax(71), 500);
    EXPECT_EQ(f.object->GetNumerMin(71), -5);
    f.object->SetNumerMax(10, 1); // an amount field: left alone
    f.object->SetProcentMax(70, 99.5L);
    EXPECT_EQ(f.object->GetProcentMax(70), 99.5L);
    // The call must leave the amount field as it was, so its lower limit is read back next and
    // compared with the field's own.
    f.object->SetProcentMin(10, 3); // not a percent field
    EXPECT_EQ(f.module->GetKwotaMin(10),
              dynamic_cast<calc::TKwotaField*>(f.object->FieldByNrPola(10, 0, false))->MinUnits());

    // Limits are kept to ten-thousandths, a half going to the even one.
    f.module->SetKwotaMax(10, 1.00025L);
    // 1.00025 is 10002.5 ten-thousandths and goes down to the even 10002. Below, 0.00015 is 1.5 of
    // them and goes up to 2.
    EXPECT_EQ(f.module->GetKwotaMax(10), 10002.0L / 10000.0L);
    f.object->SetProcentMin(70, 0.00015L);
    EXPECT_EQ(f.object->GetProcentMin(70), 2.0L / 10000.0L);
}

// --- Related documents ----------------------------------------------------------------------------

// A document that finds one related document under the alias "ZAL".
class TRelatedFakeFields : public testsupport::TTypedFakeFields
{
public:
    // A plain pointer; whoever sets it must keep the related object alive for as long as this
    // document is used.
    interfaces::IPolaFormulEx* related = nullptr;
    interfaces::IPolaFormulEx* RelatedPolaFormul(const QString& Alias) override
    {
        return Alias == u"ZAL" ? related : nullptr;
    }
};

TEST(PolaFormul, ByAliasOperationsReachTheRelatedDocumentOrAnswerNothing)
{
    // Declared first so that it is destroyed last, after the document that points to it.
    CallBackFixture other;
    other.module->SetKwota(10, 7.25L);
    other.module->SetTekst(20, u"obcy");
    // The opposite of what the fixture sets, so the text read through the alias shows whether this
    // mode comes back unchanged afterwards.
    other.settings.object->Set_OrgValue(false);

    TRelatedFakeFields document;
    testsupport::TTypedSettings settings{false};
    IntfPtr<TPolaFormul_implement> object(core::New<TPolaFormul_implement>(&document, settings.get()));
    document.related = other.object.Get();
    IPolaFormulEx* module = object.Get();

    EXPECT_EQ(module->GetKwotaEx(u"ZAL", 10), 7.25L);
    EXPECT_EQ(static_cast<interfaces::IPolaFormulA*>(object.Get())->GetKwotaExA("ZAL", 10), 7.25L);
    EXPECT_EQ(module->GetKwotaEx(u"INNY", 10), 0);
    module->SetKwotaEx(u"ZAL", 11, 3);
    EXPECT_EQ(other.module->GetKwota(11), 3);
    // An unknown alias must not fall back on some other document, so the 3 written just before has
    // to remain.
    module->SetKwotaEx(u"INNY", 11, 5);
    EXPECT_EQ(other.module->GetKwota(11), 3);
    // The other document's value text, its own mode given back afterwards.
    EXPECT_EQ(Take(module->GetTekstEx(u"ZAL", 20)), u"obcy"_qs);
    EXPECT_FALSE(other.settings.object->Get_OrgValue());
    EXPECT_EQ(Take(module->GetTekstEx(u"INNY", 20)), QString());
    const uint16_t both[] = {10, 11};
    // 7.25 from the start plus the 3 written through the alias.
    EXPECT_EQ(module->SumaEx(u"ZAL", both, 1), 10.25L);

    IntfPtr<platform::IInterface> kept(core::New<core::TTarn2LibInterfacedObject>());
    module->AddObjectEx(u"ZAL", u"k", kept.Get());
    // The reference returned belongs to the caller and is released below, as is the one from
    // GetPolaFormulEx.
    platform::IInterface* got = module->GetObjectEx(u"ZAL", u"k");
    EXPECT_EQ(got, kept.Get());
    if (got)
        got->_Release();
    EXPECT_EQ(module->GetObjectEx(u"INNY", u"k"), nullptr);
    module->RemoveObjectEx(u"ZAL", u"k");
    EXPECT_EQ(other.object->GetObject(u"k"), nullptr);

    IPolaFormul* found = module->GetPolaFormulEx(u"ZAL");
    EXPECT_EQ(found, static_cast<IPolaFormul*>(other.object.Get()));
    if (found)
        found->_Release();
    EXPECT_EQ(module->GetPolaFormulEx(u"INNY"), nullptr);
    // Attachments and parents: none, whatever the position.
    EXPECT_EQ(module->ZalacznikiCount(), 0);
    EXPECT_EQ(module->GetZalacznik(0), nullptr);
    EXPECT_EQ(module->GetParent(-1), nullptr);
}

// --- The other results --------------------------------------------------------------------------

interfaces::tTakNie SetOf(std::initializer_list<int> members)
{
    interfaces::tTakNie set{};
    // Member m is bit m % 8 of byte m / 8; 10, for example, is bit 2 of the second byte.
    for (int m : members)
        set.Bits[m / 8] = uint8_t(set.Bits[m / 8] | (1u << (m % 8)));
    return set;
}

TEST(PolaFormul, CheckingModeMessagesOfPercentDateAndSwitchResults)
{
    // The unlocked and the locked field get different messages for the same mismatch. Just the
    // start is given, because the percent message continues with the difference.
    const struct
    {
        const char* kind;
        bool locked;
        const char16_t* error;
    } cases[] = {
        {"percent", false, u"Wartość w poz.P.70 jest niezgodna z obliczoną o "},
        {"percent", true, u"Przeliczanie poz.P.70 jest zablokowane (wartość jest niezgodna z obliczoną)."},
        {"date", false, u"Data w poz.P.50 jest niezgodna z obliczoną."},
        {"date", true, u"Przeliczanie poz.P.50 jest zablokowane (data jest niezgodna z obliczoną)."},
        {"group", false, u"Zaznaczenia poz.P.30 są niezgodne z obliczonymi na podstawie aktualnych danych."},
        {"group", true, u"Przeliczanie poz.P.30 jest zablokowane."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.locked ? " locked" : ""));
        CallBackFixture f;
        const QString kind = QString::fromLatin1(c.kind);
        calc::TTecla3Field* field = nullptr;
        if (kind == u"percent") {
            auto p = NewTyped<calc::TProcentField>(&f.document, 70, f.settings.get());
            f.object->DodajPole(p.Get());
            p->SetAsProcent(5);
            field = p.Get();
        } else if (kind == u"date") {
            auto d = NewTyped<calc::TDataField>(&f.document, 50, f.settings.get());
            f.object->DodajPole(d.Get());
            d->SetAsData(45000);
            field = d.Get();
        } else
            field = TextResultField(f, "group", u"101"_qs);
        field->SetNrPolaUzytkownika(u"P."_qs + QString::number(field->GetnrPola()));
        field->SetObliczeniaZablokowane(c.locked);
        f.object->obliczanePole = field;
        f.object->FCzyTest = true;
        // A switch with index i is member i + 1 of the set, so the group 101 equals {1, 3}.
        const auto same = SetOf({1, 3});
        const auto other = SetOf({2});
        if (kind == u"percent") {
            f.module->SetWynikProcent(5);
            // Writing the value already held leaves no error, not even on a locked field; it takes
            // a difference to raise one.
            EXPECT_TRUE(testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field)).isEmpty());
            f.module->SetWynikProcent(6);
        } else if (kind == u"date") {
            f.module->SetWynikData(45000);
            EXPECT_TRUE(testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field)).isEmpty());
            f.module->SetWynikData(45001);
        } else {
            f.module->SetWynikTak(&same);
            EXPECT_TRUE(testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field)).isEmpty());
            f.module->SetWynikTak(&other);
        }
        const QStringList errors = testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(field));
        // A single entry, so the lock does not add a second message to the mismatch.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QString::fromUtf16(c.error))) << errors[0].toStdString();
        // Nothing was written.
        if (kind == u"group") {
            EXPECT_EQ(field->GetAsBits(), calc::TBitsValue().set(1).set(3));
        }
    }
}

TEST(PolaFormul, SwitchFormulaAndNoZeroResultsInNormalMode)
{
    CallBackFixture f;
    calc::TTecla3Field* group = TextResultField(f, "group", u"101"_qs);
    f.object->obliczanePole = group;
    // Member 0 is no switch. A module can pass it alone to clear the group.
    const auto onlyZero = SetOf({0});
    f.module->SetWynikTak(&onlyZero);
    EXPECT_TRUE(group->GetAsBits().none()) << "the set of only 0 is the empty set";
    const auto two = SetOf({2});
    f.module->SetWynikTak(&two);
    EXPECT_EQ(group->GetAsBits(), calc::TBitsValue().set(2));
    EXPECT_TRUE(group->GetWynikowe());

    // A formula is written, never compared.
    calc::TTecla3Field* amount = f.object->FieldByNrPola(10, 0, false);
    f.object->obliczanePole = amount;
    f.object->FCzyTest = true;
    // The target is an empty amount field in checking mode, where an ordinary result that differs
    // would leave an error.
    f.module->SetWynikWzor(u"=SUM(11)");
    EXPECT_TRUE(testsupport::ErrorTexts(*dynamic_cast<calc::TTecla3Field_*>(amount)).isEmpty());
    EXPECT_TRUE(amount->GetBylZapisWyniku());
    f.object->FCzyTest = false;

    // Without zeros: the settings object's zero display, never the full value.
    for (bool zeros : {false, true}) {
        SCOPED_TRACE(zeros);
        f.settings.object->Set_czyZeraKwotWidoczne(zeros);
        // Set to true beforehand, so that the false below must come from the write. The percent
        // field is prepared in the same way.
        amount->SetWartoscPelna(true);
        f.module->SetWynikKwotaNZ(0);
        EXPECT_EQ(amount->GetCzyZeraWidoczne(), zeros);
        EXPECT_FALSE(amount->GetWartoscPelna());
        // The loop runs twice and the sum gives 70 and then 71, so each round works on a field
        // number of its own.
        auto percent = NewTyped<calc::TProcentField>(&f.document, 70 + int(zeros), f.settings.get());
        f.object->DodajPole(percent.Get());
        f.object->obliczanePole = percent.Get();
        percent->SetWartoscPelna(true);
        f.module->SetWynikProcentNZ(2.5L);
        EXPECT_EQ(percent->GetAsProcent(), 2.5L);
        EXPECT_EQ(percent->GetCzyZeraWidoczne(), zeros);
        EXPECT_FALSE(percent->GetWartoscPelna());
        // The percent field became the target above; the next round needs the amount again.
        f.object->obliczanePole = amount;
    }
}

// An amount field of a class of its own that changes nothing: the call-back object
// reaches it through the virtual setter, the plain amount field without it.
class TAmountByDispatch : public TKwotaField
{
public:
    using TKwotaField::TKwotaField;
};

// Everything a module's write of an amount leaves behind, as text.
QString Bytes(long double v)
{
    // Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, neither of which a
    // comparison of the numbers would do.
    const auto b = calc::BitsOf(v);
    return QString::number(b.signExponent, 16) + u':' + QString::number(b.significand, 16);
}

// Performs the given writes on one field and returns a line of state after each. Setup is an index
// into the list of names in the test below, 0 for plain up to 7 for zeros shown, so the conditions
// here and that list must keep the same order.
template <class Amount>
QStringList WritesThroughTheModule(int Setup, const std::vector<long double>& Values)
{
    CallBackFixture f;
    auto make = [&](uint16_t nr) {
        auto a = NewTyped<Amount>(&f.document, nr, f.settings.get());
        a->SetNrPolaUzytkownika(u"K.1"_qs);
        a->SetDec(2);
        a->SetRound(Setup == 1 ? 0.01 : 0);
        a->SetTrunc(Setup == 2);
        f.document.fields.push_back(a.Get());
        f.object->DodajPole(a.Get());
        return a;
    };
    auto field = make(50);
    IntfPtr<Amount> twin;
    // A second field with the same user symbol but another number. Its value goes into the trace,
    // to show what a write to field 50 does to it.
    if (Setup == 3)
        twin = make(51);
    field->SetObliczeniaZablokowane(Setup == 4);
    f.object->FCzyTest = Setup == 5;
    field->SetZmienioneObliczane(Setup == 6);
    field->SetCzyZeraWidoczne(Setup == 7);
    QStringList trace;
    for (long double v : Values) {
        // The marks are cleared before each write, so a line shows what this one write set and not
        // what is left from earlier ones.
        field->SetModified(false);
        f.object->ClearIsModified();
        f.document.documentModified = false;
        f.document.callBackModified = false;
        f.module->SetKwota(50, v);
        QStringList state{Bytes(f.module->GetKwota(50)),
                          Bytes(field->GetAsKwota()),
                          Bytes(field->OrgValue()),
                          QString::number(field->GetModified()),
                          QString::number(field->GetWartoscPelna()),
                          QString::number(field->GetEmptyValue()),
                          QString::number(f.object->GetIsModified()),
                          QString::number(f.document.documentModified),
                          QString::number(f.document.callBackModified),
                          testsupport::ErrorTexts(*field).join(u'|'),
                          twin ? Bytes(twin->GetAsKwota()) : QString()};
        trace << state.join(u' ');
    }
    return trace;
}

TEST(PolaFormul, AmountWritesWithoutDispatchLeaveWhatTheVirtualSetterLeaves)
{
    using L = std::numeric_limits<long double>;
    // Each value twice: the second write changes nothing.
    std::vector<long double> values;
    // The values include both zeros, halves, NaN, the infinities and the ends of the range. The
    // product is 1e600, which overflows a double but is finite in the 80-bit format. -0.0 comes
    // twice because the value held before it differs, 12.5 the first time.
    for (long double v : {7.5L, 12.5L, -0.0L, 0.0L, 0.004L, -3.999L, L::quiet_NaN(), L::infinity(), -L::infinity(),
                          L::denorm_min(), L::max(), 1e300L * 1e300L, -0.0L})
        values.insert(values.end(), {v, v});
    const char* setups[] = {
        "plain", "step", "truncated", "duplicate", "locked", "checking", "changed by calculation", "zeros shown"};
    for (int setup = 0; setup < int(std::size(setups)); ++setup) {
        SCOPED_TRACE(setups[setup]);
        // The two traces are compared with each other, not with fixed values. A change to how the
        // virtual setter works must therefore be made on the direct path too, or the lines drift
        // apart.
        const QStringList direct = WritesThroughTheModule<TKwotaField>(setup, values);
        const QStringList dispatched = WritesThroughTheModule<TAmountByDispatch>(setup, values);
        EXPECT_EQ(direct, dispatched);
    }
}

} // namespace
