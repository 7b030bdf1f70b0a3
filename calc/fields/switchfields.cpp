/*
 * Implements a yes/no switch and a group that presents its switches as one set of bits. The group
 * computes its bits from the switches each time, and writing bits calls SetAsBool on each switch.
 * The group's list holds references to the switches, while a switch points back with a plain
 * pointer that AddBit sets and the group's destructor clears. Through that pointer a switch drops
 * the group's stored display text, turns off the others of its choice group and takes over the
 * group's lock, help and number. Bit 0 belongs to no switch: a switch with FIndex 0 is bit 1, and
 * the group's texts start with a character for bit 0.
 */
#include "calc/fields/switchfields.h"

#include "calc/text/bitstext.h"
#include "core/text/textutils.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace calc {

using platform::IntfPtr;

// --- The switch -------------------------------------------------------------------------

TPrzelacznikField::TPrzelacznikField(TTecla3Fields* Document) : TTypedValueField(Document)
{ }

TPrzelacznikField::~TPrzelacznikField() = default;

void TPrzelacznikField::SetAsBool(bool Value)
{
    BeginTypedStore(Value != FValue, true);
    FValue = Value;
    // Both states count as filled here, so a caller that wants an unfilled switch must clear the
    // flag after this call.
    EndTypedStore(true);
    // The group's display text is built from its switches, so this store makes it out of date.
    if (FPrzelaczniki)
        FPrzelaczniki->ForgetDisplayText();
    // Choice group 0 means none. If switches 0, 1 and 2 share group 1 and switch 3 has group 0,
    // turning 1 on turns 0 and 2 off and leaves 3 alone. The others are set to off, so they do not
    // start this loop again.
    if (Value && FPrzelaczniki && FChoiceGroup != 0) {
        // Radio behaviour: the others of the choice group go off and count as filled.
        for (int32_t i = 0; i < FPrzelaczniki->CountBits(); ++i) {
            TPrzelacznikField* other = FPrzelaczniki->Bit(i);
            if (other != this && other->FChoiceGroup == FChoiceGroup)
                other->SetTextValue(QString());
        }
    }
    PropagateToDuplicates([Value](TTecla3Field& other) { other.SetAsBool(Value); });
}

QString TPrzelacznikField::GetAsTekst()
{
    if (!Texts().BlednyTekst.isEmpty())
        return Texts().BlednyTekst;
    return FValue ? QStringLiteral("1") : QStringLiteral("0");
}

void TPrzelacznikField::SetAsTekst(const QString& Value)
{
    if (FLockTekst)
        return;
    // An empty text and "0" both turn the switch off, but only "0" leaves it unfilled. The flag is
    // set after SetAsBool, which would otherwise overwrite it.
    if (Value.isEmpty()) {
        SetAsBool(false);
        FWartoscPelna = true;
    } else if (Value == u"0") {
        SetAsBool(false);
        FWartoscPelna = false;
    } else if (Value == u"1") {
        SetAsBool(true);
        FWartoscPelna = true;
    } else {
        // An unknown text turns the switch off and is kept in BlednyTekst for GetAsTekst to return
        // and Test to report.
        SetAsBool(false);
        EditTexts().BlednyTekst = Value;
        EditTexts().ErrorText.clear();
        FWartoscPelna = true;
    }
}

QString TPrzelacznikField::GetTekstWyswietlany()
{
    if (Texts().TekstWyswietlany.isEmpty() && !FJestTekstWyswietlany)
        EditTexts().TekstWyswietlany = GetAsTekst();
    return Texts().TekstWyswietlany;
}

QString TPrzelacznikField::GetValueAsText()
{
    if (!SysValues())
        return GetAsTekst();
    // A switch that is off gives "0" only when it is filled and not empty; otherwise the text is
    // empty.
    if (FValue || (!GetEmptyValue() && FWartoscPelna))
        return FValue ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

void TPrzelacznikField::SetValueAsText(const QString& Value)
{
    if (!SysValues()) {
        SetAsTekst(Value);
        return;
    }
    const QString upper = Value.toUpper();
    // Letter case does not matter, and anything but these three words means off, without becoming
    // an error text.
    SetAsBool(upper == u"1" || upper == u"TRUE" || upper == u"TAK");
}

void TPrzelacznikField::SetInputText(const QString& Value)
{
    TTecla3Field_::SetInputText(Value);
    SetAsTekst(Value);
    // Written again after SetAsTekst, so the typed text stands whatever the value store did to it.
    EditTexts().InputText = Value;
    FEmptyValue = false;
    FAdder = nullptr;
}

IntfPtr<interfaces::IFormularzeZUV_BitsValue> TPrzelacznikField::BitsValue()
{
    return FPrzelaczniki ? static_cast<interfaces::IFormularzeZUV_BitsValue*>(FPrzelaczniki) : nullptr;
}

IntfPtr<interfaces::IFormularzeZUV_DataField> TPrzelacznikField::ParentField()
{
    if (!FPrzelaczniki)
        return TTypedValueField::ParentField();
    return static_cast<interfaces::IFormularzeZUV_DataField*>(FPrzelaczniki);
}

bool TPrzelacznikField::GetObliczeniaZablokowane()
{
    // Inside a group the switch's own flag is not asked: the group's answer decides even when the
    // two differ.
    return FPrzelaczniki ? FPrzelaczniki->GetObliczeniaZablokowane() : FObliczeniaZablokowane;
}

void TPrzelacznikField::SetObliczeniaZablokowane(bool Value)
{
    FObliczeniaZablokowane = Value;
    // Since the switches of a group read the lock from it, locking one switch this way locks them
    // all.
    if (FPrzelaczniki)
        FPrzelaczniki->SetObliczeniaZablokowane(Value);
}

QString TPrzelacznikField::GetHelpURL()
{
    // The switch's own address comes first, even over a group that has one.
    if (!FHelpURL.isEmpty() || !FPrzelaczniki)
        return FHelpURL;
    return FPrzelaczniki->GetHelpURL();
}

bool TPrzelacznikField::HelpExists()
{
    return !GetHelpURL().isEmpty();
}

bool TPrzelacznikField::GetNoSave()
{
    return FNoSave || (FPrzelaczniki && FPrzelaczniki->GetNoSave());
}

QString TPrzelacznikField::Symbol()
{
    // Field number 12 with FIndex 0 gives "12_1". Widening before adding 1 keeps the largest index
    // from overflowing.
    return platform::IntToStr(GetnrPola()) + u'_' + platform::IntToStr(int64_t(FIndex) + 1);
}

QString TPrzelacznikField::GetNrPolaUzytkownika()
{
    const QString index = u'[' + platform::IntToStr(int64_t(FIndex) + 1) + u']';
    QString result;
    // The order is the switch's own number, the group's own number with the index, then the field
    // number with the index, such as "12[1]". The group is asked for OwnNrPolaUzytkownika because
    // its GetNrPolaUzytkownika asks the switches in turn, and the two would call each other
    // without end.
    if (!FNrPolaUzytkownika.isEmpty())
        result = FNrPolaUzytkownika;
    else if (FPrzelaczniki && !FPrzelaczniki->OwnNrPolaUzytkownika().isEmpty())
        result = FPrzelaczniki->OwnNrPolaUzytkownika() + index;
    else
        result = platform::IntToStr(GetnrPola()) + index;
    // One leading minus is dropped, so "-5[1]" becomes "5[1]".
    if (result.startsWith(u'-'))
        result.remove(0, 1);
    return result;
}

bool TPrzelacznikField::Test()
{
    if (!TestEnabled())
        return true;
    if (!Texts().BlednyTekst.isEmpty() && !IsMarkerText(Texts().BlednyTekst)) {
        AddErr(rb_blad2,
               QStringLiteral("Tekstu \"%1\" nie można przetłumaczyć na wartość logiczną.").arg(Texts().BlednyTekst));
        return false;
    }
    return true;
}

// --- The switch group ---------------------------------------------------------------------

TPrzelacznikiField::TPrzelacznikiField(TTecla3Fields* Document)
    : platform::Implements<TTecla3TypedField_, interfaces::IFormularzeZUV_BitsValue>(Document)
{ }

TPrzelacznikiField::~TPrzelacznikiField()
{
    // A switch can outlive the group through another reference, so its plain pointer must not be
    // left dangling.
    for (const auto& s : FListaPrzelacznikow)
        s->FPrzelaczniki = nullptr;
}

void TPrzelacznikiField::AddBit(TPrzelacznikField* Switch)
{
    IntfPtr<TPrzelacznikField> held(Switch);
    // Adding FIndex 2, 0, 1 in that order gives the lists 2, then 0 2, then 0 1 2. An index that
    // is negative or not below the current count goes to the end, so with gaps a switch's position
    // differs from its FIndex.
    if (Switch->FIndex >= 0 && Switch->FIndex < CountBits())
        FListaPrzelacznikow.insert(FListaPrzelacznikow.begin() + Switch->FIndex, held);
    else
        FListaPrzelacznikow.push_back(held);
    Switch->FPrzelaczniki = this;
}

bool TPrzelacznikiField::BitExists(int32_t Index)
{
    // Searches by FIndex, since a position in the list need not equal it.
    for (const auto& s : FListaPrzelacznikow)
        if (s->FIndex == Index)
            return true;
    return false;
}

IntfPtr<interfaces::IFormularzeZUV_DataField> TPrzelacznikiField::GetBit(int32_t Index)
{
    // An index outside the switches answers as a missing switch does.
    if (Index < 0 || size_t(Index) >= FListaPrzelacznikow.size())
        return nullptr;
    return static_cast<interfaces::IFormularzeZUV_DataField*>(Bit(Index));
}

TBitsValue TPrzelacznikiField::GetAsBits()
{
    TBitsValue bits;
    // Switches 0 and 2 being on gives bits 1 and 3. A switch whose bit would fall outside the set
    // is left out.
    for (const auto& s : FListaPrzelacznikow)
        if (s->FValue && s->FIndex >= 0 && s->FIndex + 1 < int32_t(bits.size()))
            bits.set(size_t(s->FIndex + 1));
    return bits;
}

void TPrzelacznikiField::SetAsBits(const TBitsValue& Value)
{
    for (const auto& s : FListaPrzelacznikow) {
        const int32_t member = s->FIndex + 1;
        // A switch outside the set is turned off. The radio rule applies at each step, so if two
        // switches of one choice group are both set in Value, the later one in the list stays on.
        s->SetAsBool(member >= 0 && member < int32_t(Value.size()) && Value.test(size_t(member)));
        // A change in a single switch is enough to mark the whole group as modified.
        if (s->GetModified())
            SetModified(true);
    }
    ForgetDisplayText();
    if (!FZmienioneObliczane)
        EditTexts().InputText.clear();
    FEmptyValue = false;
    ErrClear();
    FWartoscPelna = true;
    PropagateToDuplicates([&Value](TTecla3Field& other) { other.SetAsBits(Value); });
}

QString TPrzelacznikiField::GetAsTekst()
{
    return BitsToText(GetAsBits());
}

void TPrzelacznikiField::SetAsTekst(const QString& Value)
{
    if (FLockTekst)
        return;
    // The character at position p (from 1) stands for member p - 1.
    TBitsValue bits;
    // The text "0101" turns on the switches with FIndex 0 and 2. The first character is skipped,
    // and so is everything after the 256th.
    for (qsizetype p = 2; p <= Value.size() && p <= 256; ++p)
        if (Value.at(p - 1) == u'1')
            bits.set(size_t(p - 1));
    SetAsBits(bits);
    ForgetDisplayText();
    if (!FZmienioneObliczane)
        EditTexts().InputText.clear();
    FEmptyValue = false;
    // SetAsBits has just set this flag, so an empty text has to take it back afterwards.
    FWartoscPelna = !Value.isEmpty();
}

void TPrzelacznikiField::SetTextValue(const QString& Value)
{
    // Here the text starts with the first switch: "101" becomes "0101" before it is read. An empty
    // text stays empty, so that it still counts as unfilled above.
    SetAsTekst(Value.isEmpty() ? QString() : u'0' + Value);
}

QString TPrzelacznikiField::GetTekstWyswietlany()
{
    if (Texts().TekstWyswietlany.isEmpty() && !FJestTekstWyswietlany)
        EditTexts().TekstWyswietlany = BitsToText(GetAsBits());
    return Texts().TekstWyswietlany;
}

void TPrzelacznikiField::SetTekstWyswietlany(const QString& Value)
{
    TTecla3Field_::SetTekstWyswietlany(Value);
    for (int32_t i = 0; i < CountBits(); ++i) {
        const qsizetype at = qsizetype(i) + 1; // character i + 2, counted from 1
        // Characters are handed out by position in the list, and a switch beyond the end of the
        // text gets an empty one.
        Bit(i)->SetTekstWyswietlany(at < Value.size() ? QString(Value.at(at)) : QString());
    }
}

QString TPrzelacznikiField::GetValueAsText()
{
    if (SysValues() && GetAsBits().none())
        return QString();
    return GetAsTekst();
}

bool TPrzelacznikiField::GetEmptyValue()
{
    // The group is empty only if its own flag and every switch say so; without switches its own
    // flag decides.
    if (!FEmptyValue)
        return false;
    for (const auto& s : FListaPrzelacznikow)
        if (!s->GetEmptyValue())
            return false;
    return true;
}

bool TPrzelacznikiField::GetWartoscPelna()
{
    // One filled switch is enough. The group's own FWartoscPelna is not asked, so a group without
    // switches is never filled.
    for (const auto& s : FListaPrzelacznikow)
        if (s->GetWartoscPelna())
            return true;
    return false;
}

void TPrzelacznikiField::AddErr(TRodzajBledu Kind, const QString& Text)
{
    // The error goes to each switch as well as to the group, and ErrClear removes it from both in
    // the same way.
    for (const auto& s : FListaPrzelacznikow)
        s->AddErr(Kind, Text);
    TTecla3Field_::AddErr(Kind, Text);
}

void TPrzelacznikiField::ErrClear()
{
    for (const auto& s : FListaPrzelacznikow)
        s->ErrClear();
    TTecla3Field_::ErrClear();
}

void TPrzelacznikiField::SetJestTekstWyswietlany(bool Value)
{
    // This setter and the three that follow overwrite what each switch had, so a different value
    // for one switch must be set after the group's. AddBit copies none of them to a switch that
    // joins later.
    TTecla3Field_::SetJestTekstWyswietlany(Value);
    for (const auto& s : FListaPrzelacznikow)
        s->SetJestTekstWyswietlany(Value);
}

void TPrzelacznikiField::SetKolPorIndex(int32_t Value)
{
    TTecla3Field_::SetKolPorIndex(Value);
    for (const auto& s : FListaPrzelacznikow)
        s->SetKolPorIndex(Value);
}

void TPrzelacznikiField::SetWynikowe(bool Value)
{
    TTecla3Field_::SetWynikowe(Value);
    for (const auto& s : FListaPrzelacznikow)
        s->SetWynikowe(Value);
}

void TPrzelacznikiField::SetTabStop(bool Value)
{
    TTecla3Field_::SetTabStop(Value);
    for (const auto& s : FListaPrzelacznikow)
        s->SetTabStop(Value);
}

QString TPrzelacznikiField::GetNrPolaUzytkownika()
{
    // a.
    const QString n = TTecla3Field_::GetNrPolaUzytkownika();
    const QString number = platform::IntToStr(GetnrPola());
    // A number that differs from the plain field number was given to the group itself and is used
    // as it is.
    if (!n.isEmpty() && n != number)
        return n;
    // b.
    if (!n.isEmpty())
        for (const auto& s : FListaPrzelacznikow)
            if (s->GetNrPolaUzytkownika().startsWith(n))
                return n;
    // c.
    QString result;
    // Reached when the field number is empty or no switch's number begins with it. Switches
    // numbered "12[1]" and "12[2]" in field 12 do not get here, as the answer is then "12".
    for (const auto& s : FListaPrzelacznikow) {
        QString own = s->GetNrPolaUzytkownika();
        if (own.isEmpty())
            continue;
        if (!result.isEmpty()) {
            int start = 0;
            int end = 0;
            if (core::FindCommonPart(result, own, true, start, end)) {
                // The ends count from 1: start 1 and end 4 take the first four characters. Each
                // later match replaces the part kept here.
                FNrPolaUzytkownikaCommonPart = own.mid(start - 1, end - start + 1);
                if (end - start > 2)
                    own = own.mid(start + end - 2);
            }
            result += QStringLiteral(", ");
        }
        result += own;
    }
    FCommonPartKnown = true;
    return result;
}

QString TPrzelacznikiField::GetNrPolaUzytkownikaCommonPart()
{
    // The common part is a by-product of joining the switches' numbers. If GetNrPolaUzytkownika
    // returns before that, the flag stays unset and the next call asks again.
    if (!FCommonPartKnown)
        GetNrPolaUzytkownika();
    return FNrPolaUzytkownikaCommonPart;
}

bool TPrzelacznikiField::Test()
{
    bool ok = true;
    // Test is called before ok is looked at, so a failed switch does not keep the rest from being
    // tested and reporting their errors.
    for (const auto& s : FListaPrzelacznikow)
        ok = s->Test() && ok;
    return ok;
}

void TPrzelacznikiField::ForgetDisplayText()
{
    // Both go together: with the flag left set, the getter would take the empty text for a valid
    // answer and not rebuild it.
    EditTexts().TekstWyswietlany.clear();
    FJestTekstWyswietlany = false;
}

} // namespace calc
