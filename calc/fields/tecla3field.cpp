/*
 * Implements the common part of a form field: its whole state is written to and read from one
 * comma-separated text, or copied to and from a data-exchange record. GetAsString gathers the
 * state through virtual getters; SetAsString clears the field, parses the text into a
 * TFieldSetAsStringRec and applies it. Both reading paths set the value first, then the input
 * text, then the output text, raising FLockTekst and FLockInputCalc around the input text when a
 * value came with it. Typed accessors get neutral or error-recording defaults, and the module
 * slots forward to the field without letting exceptions out.
 */
#include "calc/fields/tecla3field.h"

#include "calc/fields/tecla3fields.h"
#include "core/base/diagnostics.h"
#include "core/text/numberutils.h"
#include "interfaces/datafieldrw.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/widetext.h"

#include <QVarLengthArray>
#include <exception>

namespace calc {

using interfaces::TWideStr;
using platform::IntfPtr;

namespace {

// The writer puts only the 8-bit substitute for a CR LF pair; value, input and output items accept
// either one when a value text is read.
constexpr QChar kSubstituteAnsi(interfaces::kLineBreakSubstituteAnsi);
constexpr QChar kSubstituteWide(interfaces::kLineBreakSubstituteWide);
const QString kCrLf = QStringLiteral("\r\n");

// The abstract-call error of the runtime.
class EAbstractError : public platform::Exception
{
public:
    using platform::Exception::Exception;
};

using platform::FromWide;

// Allocates a new string of exactly text.size() characters; the length is passed along, so a NUL
// inside the text does not end the copy.
TWideStr ToWide(const QString& text) noexcept
{
    return FzWideStrAlloc(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

// Every sub (one character) turned into CR LF; the text is shared, not copied, when
// it holds none.
QString ReplaceCharByCrLf(const QString& text, QChar sub1, QChar sub2)
{
    // A first pass only looks for a substitute, so that the usual text without one needs no
    // allocation.
    qsizetype first = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == sub1 || text[i] == sub2) {
            first = i;
            break;
        }
    if (first < 0)
        return text;
    QString result;
    // Each replacement makes the text one character longer, so the spare 8 covers eight line
    // breaks before the buffer has to grow.
    result.reserve(text.size() + 8);
    result.append(QStringView(text).left(first));
    for (qsizetype i = first; i < text.size(); ++i) {
        if (text[i] == sub1 || text[i] == sub2)
            result.append(kCrLf);
        else
            result.append(text[i]);
    }
    return result;
}

// The treatment of a read text: spaces to U+00A0 for fields that ask for it, both
// line-break substitutes to CR LF.
QString ReadTextForField(const QString& text, bool convert32To160)
{
    // Notes do not pass through here: ReadItem expands their line breaks itself and leaves their
    // spaces as they are.
    QString result = ReplaceCharByCrLf(text, kSubstituteAnsi, kSubstituteWide);
    if (convert32To160 && result.contains(QChar(u' ')))
        result.replace(QChar(u' '), QChar(0x00A0));
    return result;
}

// Judged on the text as written, CR LF pairs already replaced by the substitute.
bool NeedsQuotes(QStringView item)
{
    for (qsizetype i = 0; i < item.size(); ++i) {
        const QChar c = item[i];
        // Only a complete pair is skipped. A lone CR or LF reaches the test below and forces
        // quotes.
        if (c == u'\r' && i + 1 < item.size() && item[i + 1] == u'\n') {
            ++i;
            continue;
        }
        // An unquoted item ends at a comma or at any character up to the space, and a doubled
        // quote is undone only inside a quoted item, so each of these needs the quoted form.
        if (c.unicode() <= u' ' || c == u',' || c == u'"')
            return true;
    }
    return false;
}

// The value text is written here first: most texts fit, and one equal to the text the
// field holds already is not made a new string.
using TValueTextBuffer = QVarLengthArray<char16_t, 256>;

// Appends one item "name" + text (CR LF pairs written as the 8-bit substitute) by the
// comma-text rules.
void AppendItem(TValueTextBuffer& out, QStringView name, QStringView text)
{
    // Item names are not empty, so a non-empty buffer means that an item precedes this one.
    if (!out.isEmpty())
        out.append(u',');
    // The quotes enclose name and text together: "V=" with the text a b becomes "V=a b", not V="a
    // b". The parser depends on this, since it looks for a quote only at the start of an item.
    const bool quoted = NeedsQuotes(name) || NeedsQuotes(text);
    if (quoted)
        out.append(u'"');
    out.append(name.utf16(), name.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out.append(kSubstituteAnsi.unicode());
            ++i;
        } else if (c == u'"') {
            out.append(u'"');
            out.append(u'"');
        } else {
            out.append(c);
        }
    }
    if (quoted)
        out.append(u'"');
}

} // namespace

// Does not return normally, which lets GetObliczone call it without giving a result.
// EAbstractError is local to this source, so code elsewhere catches it as platform::Exception.
void RaiseAbstractError()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

// --- The parsed field value text ---------------------------------------------------------

namespace {

// Stores one item, already freed of its quotes, in Rec. The name ends at the first "=", so V=a=b
// gives the text a=b. Names are matched whole and by case, unknown ones are ignored, and a
// repeated item overwrites the earlier one.
void ReadItem(QStringView item, const QString& owned, TFieldSetAsStringRec& Rec)
{
    const qsizetype eq = item.indexOf(u'=');
    const QStringView name = eq < 0 ? item : item.left(eq);
    auto value = [&]() -> QString {
        if (eq < 0)
            return QString();
        // owned is the unquoted copy when doubled quotes had to be resolved, and null when item
        // points into the caller's text. In both cases the value is copied out, so Rec does not
        // refer to either buffer.
        if (!owned.isNull())
            return owned.mid(eq + 1);
        return item.mid(eq + 1).toString();
    };
    if (name == u"V") {
        Rec.t = value();
        Rec.jestT = true;
    } else if (name == u"I") {
        Rec.it = value();
        Rec.jestI = true;
    } else if (name == u"IT") {
        // IT and OT copy the value read so far, so V has to stand before them, as GetAsString
        // writes it. With no V they give an empty text but still count as present.
        Rec.it = Rec.t;
        Rec.jestI = true;
    } else if (name == u"O") {
        Rec.ot = value();
        Rec.jestO = true;
    } else if (name == u"OT") {
        Rec.ot = Rec.t;
        Rec.jestO = true;
    } else if (name == u"CL") {
        Rec.CalcLock = true;
    } else if (name == u"N") {
        Rec.Notes = ReplaceCharByCrLf(value(), kSubstituteAnsi, kSubstituteAnsi);
    }
}

} // namespace

void ParseFieldValueText(QStringView Text, TFieldSetAsStringRec& Rec)
{
    // Starts from a fresh record, so nothing from an earlier parse survives when an item is
    // absent.
    Rec = TFieldSetAsStringRec();
    const qsizetype n = Text.size();
    // A NUL ends the text just as its length does, so it must not count as a blank that may be
    // skipped.
    auto blank = [&](qsizetype i) { return i < n && Text[i].unicode() != 0 && Text[i].unicode() <= u' '; };
    auto atEnd = [&](qsizetype i) { return i >= n || Text[i].unicode() == 0; };
    qsizetype p = 0;
    while (blank(p))
        ++p;
    // Each pass takes one item, then blanks and at most one comma. A comma is not required: V=a CL
    // gives two items. A stray comma yields an empty item, which ReadItem ignores, and is then
    // consumed, so the loop always moves forward.
    while (!atEnd(p)) {
        if (Text[p] == u'"') {
            // A quoted item: doubled quotes stand for one; no closing quote takes the rest.
            ++p;
            const qsizetype start = p;
            bool doubled = false;
            // n marks "no closing quote yet"; a real closing quote lies below n, so the two cannot
            // be confused.
            qsizetype end = n;
            while (!atEnd(p)) {
                if (Text[p] == u'"') {
                    // In "V=a ""b""" the three quotes at the end are read as one doubled quote and
                    // then the closing one, which leaves V=a "b". Testing for the pair first is
                    // what keeps the item from ending too early.
                    if (p + 1 < n && Text[p + 1] == u'"') {
                        doubled = true;
                        p += 2;
                        continue;
                    }
                    end = p;
                    ++p;
                    break;
                }
                ++p;
            }
            // The scan ran out at the end of the text or at a NUL; p is that place, so a NUL and
            // what follows it stay out of the item.
            if (end == n)
                end = p;
            const QStringView raw = Text.mid(start, end - start);
            if (doubled) {
                QString unquoted = raw.toString();
                // Pairs are collapsed only after the bounds of the item are known. The copy has to
                // live until ReadItem returns, because item is a view into it.
                unquoted.replace(u"\"\""_qs, u"\""_qs);
                ReadItem(unquoted, unquoted, Rec);
            } else {
                ReadItem(raw, QString(), Rec);
            }
        } else {
            const qsizetype start = p;
            // Inside an unquoted item a quote is an ordinary character.
            while (!atEnd(p) && Text[p].unicode() > u' ' && Text[p] != u',')
                ++p;
            ReadItem(Text.mid(start, p - start), QString(), Rec);
        }
        while (blank(p))
            ++p;
        if (!atEnd(p) && Text[p] == u',') {
            ++p;
            while (blank(p))
                ++p;
        }
    }
}

// --- Construction -------------------------------------------------------------------------

TTecla3Field::TTecla3Field(TTecla3Fields* Document) : FTecla3Fields(Document)
{ }

TTecla3Field::~TTecla3Field() = default;

// --- Base behaviour of the virtual operations --------------------------------------------

TBitsValue TTecla3Field::GetAsBits()
{
    // Reading a field through an accessor of another type gives an empty or zero result and
    // records nothing. Derived fields override the accessors that fit their type.
    return {};
}

bool TTecla3Field::GetAsBool()
{
    return false;
}

platform::TDateTime TTecla3Field::GetAsData()
{
    return 0;
}

long double TTecla3Field::GetAsKwota()
{
    return 0;
}

int64_t TTecla3Field::GetAsNumer()
{
    return 0;
}

long double TTecla3Field::GetAsProcent()
{
    return 0;
}

QString TTecla3Field::GetAsTekst()
{
    return {};
}

// A set of bits written to a field that does not override this is dropped without an error entry,
// unlike the typed setters that follow.
void TTecla3Field::SetAsBits(const TBitsValue&)
{ }

void TTecla3Field::SetAsBool(bool)
{
    // The base stores nothing; the wrong use is recorded as a programmer's error on the field
    // instead of being thrown here.
    AddErr(rb_bladProgramisty, QStringLiteral("Nastąpiła próba zapisania liczby do pola danych innego rodzaju."));
}

void TTecla3Field::SetAsData(platform::TDateTime)
{
    AddErr(rb_bladProgramisty, QStringLiteral("Nastąpiła próba zapisania daty do pola danych innego rodzaju."));
}

void TTecla3Field::SetAsKwota(long double)
{
    AddErr(rb_bladProgramisty, QStringLiteral("Nastapiła próba zapisania kwoty do pola danych innego rodzaju."));
}

void TTecla3Field::SetAsNumer(int64_t)
{
    AddErr(rb_bladProgramisty, QStringLiteral("Nastapiła próba zapisania liczby do pola danych innego rodzaju."));
}

void TTecla3Field::SetAsProcent(long double)
{
    AddErr(rb_bladProgramisty, QStringLiteral("Nastapiła próba zapisania kwoty do pola danych innego rodzaju."));
}

void TTecla3Field::SetAsTekst(const QString&)
{
    AddErr(rb_bladProgramisty, QStringLiteral("Nastąpiła próba zapisania tekstu do pola danych innego rodzaju."));
}

void TTecla3Field::SetValueAsText(const QString&)
{ }

// This and the other operations that raise the abstract error have no base behaviour: a class on
// which they are called must override them.
void TTecla3Field::ReservedHook(intptr_t)
{
    RaiseAbstractError();
}

bool TTecla3Field::GetConvert32To160()
{
    return false;
}

bool TTecla3Field::GetNoSave()
{
    return FNoSave;
}

void TTecla3Field::RemoveErr(TRodzajBledu)
{
    RaiseAbstractError();
}

void TTecla3Field::RemoveSysErr(uint8_t)
{
    RaiseAbstractError();
}

bool TTecla3Field::GetObliczone()
{
    RaiseAbstractError();
}

void TTecla3Field::SetObliczone(bool)
{
    RaiseAbstractError();
}

// The link is made by the document on first use and kept, so later calls return the same one. A
// field without a document gets null as long as no link has been made.
IntfPtr<interfaces::IFormularzeZUV_DataLink> TTecla3Field::DefaultDataLink()
{
    if (!FDataLink && FTecla3Fields)
        FDataLink = FTecla3Fields->NewDataLink(*this);
    return FDataLink;
}

IntfPtr<interfaces::IFormularzeZUV_Doc> TTecla3Field::FormularzeZUV_Doc()
{
    return FTecla3Fields ? FTecla3Fields->Document() : nullptr;
}

// --- The field value text -----------------------------------------------------------------

QString TTecla3Field::GetAsString()
{
    // Writes V, I, O, N and CL in that order, leaving out what is absent. With value 5, input 5
    // and shown text 5,00 the result is V=5,IT,"O=5,00": IT because the input repeats the value,
    // quotes because the shown text holds a comma.
    const bool empty = GetEmptyValue();
    // An empty value is left out altogether, and the comparisons below then run against an empty
    // text.
    const QString t = empty ? QString() : GetAsTekst();
    const QString input = GetInputText();
    const QString shown = GetTekstWyswietlany();
    const bool shownSet = GetJestTekstWyswietlany();
    const QString notes = GetNotes();
    TValueTextBuffer out;
    // The 24 covers the fixed characters at their longest: five names of two characters, four
    // commas and four pairs of quotes make 22. Only doubled quotes inside a text can need more.
    out.reserve(t.size() + input.size() + shown.size() + notes.size() + 24);
    if (!empty)
        AppendItem(out, u"V=", t);
    if (!input.isEmpty()) {
        if (input == t)
            AppendItem(out, u"IT", {});
        else
            AppendItem(out, u"I=", input);
    }
    // The flag alone is enough to write an item: a shown text equal to the value but explicitly
    // set becomes OT, so the flag is raised again on reading.
    if (shown != t || shownSet) {
        if (shown == t)
            AppendItem(out, u"OT", {});
        else
            AppendItem(out, u"O=", shown);
    }
    if (!notes.isEmpty())
        AppendItem(out, u"N=", notes);
    if (GetCalcLock())
        AppendItem(out, u"CL", {});
    // The text last read or written is handed out again when it is what the field
    // writes now: a field read and saved unchanged costs no new text.
    const QStringView written(out.constData(), out.size());
    // A null string compares equal to an empty one, so the null test is needed to store an empty
    // result the first time.
    if (FValueText.isNull() || FValueText != written)
        FValueText = written.toString();
    return FValueText;
}

void TTecla3Field::SetAsString(const QString& Value)
{
    // ApplyFieldValueText touches value, input and output only when their items are present;
    // without this call the old ones would remain.
    Clear();
    TFieldSetAsStringRec rec;
    ParseFieldValueText(Value, rec);
    ApplyFieldValueText(rec);
    // Kept only as a candidate: GetAsString compares it with the text it has just built, so V=5,
    // IT with its extra blank is replaced by V=5,IT when the field is written.
    FValueText = Value;
}

void TTecla3Field::ApplyFieldValueText(const TFieldSetAsStringRec& Rec)
{
    // Lock and notes are set even when their items are absent, which resets them to the record's
    // defaults.
    SetCalcLock(Rec.CalcLock);
    SetNotes(Rec.Notes);
    const bool convert = GetConvert32To160();
    if (Rec.jestT)
        SetAsTekst(ReadTextForField(Rec.t, convert));
    if (Rec.jestI) {
        // The flags are up for this one call only, and only if a V item has just been applied; an
        // input text on its own is taken with them down.
        FLockTekst = Rec.jestT;
        FLockInputCalc = Rec.jestT;
        try {
            SetInputText(ReadTextForField(Rec.it, convert));
        } catch (...) {
            // Without this an exception would leave both flags raised for later, unrelated calls.
            FLockTekst = FLockInputCalc = false;
            throw;
        }
        FLockTekst = FLockInputCalc = false;
    }
    if (Rec.jestO) {
        SetTekstWyswietlany(ReadTextForField(Rec.ot, convert));
        // Raised even for an empty output text, because the presence of the item is what counts.
        SetJestTekstWyswietlany(true);
    }
}

void TTecla3Field::AddAsString(const QString& Value)
{
    // Adds only to a field that is not locked for calculation and has no input text; otherwise
    // Value is ignored.
    if (GetCalcLock() || !GetInputText().isEmpty())
        return;
    // SetAsString clears the field, so the old state is saved as text first and read back if the
    // new one turns out null. For a switch, null means off: adding V=0 to one that is on leaves it
    // on.
    const QString previous = GetAsString();
    SetAsString(Value);
    if (IsNull())
        SetAsString(previous);
}

// --- The data-exchange record -------------------------------------------------------------

IntfPtr<interfaces::IDataFieldRW> TTecla3Field::GetAsDataRW(interfaces::IDataFieldRW* Record)
{
    // Record must not be null; the same record is returned. The cast relies on both enumerations
    // using the same number for the same type.
    const interfaces::TFormularzeZUV_ValueType type = ValueType();
    Record->SetValueType(static_cast<interfaces::TDataFormReadWrite_ValueType>(type));
    // An empty value, an empty input text and an output text whose flag is down are not written to
    // the record, whereas notes and lock are written regardless.
    if (!GetEmptyValue()) {
        QString text = GetFieldValue()->GetTextValue();
        // The value text of a switch group lacks the leading "0" of its full text, and the record
        // carries the full form: with no switch on, "0" becomes "00".
        if (type == interfaces::vt_Bits)
            text.prepend(u'0');
        Record->SetAsText(text);
    }
    const QString input = GetInputText();
    if (!input.isEmpty())
        Record->SetInputText(input);
    if (GetJestTekstWyswietlany())
        Record->SetOutputText(GetOutputText());
    Record->SetNotes(GetNotes());
    Record->SetCalcLock(GetCalcLock());
    return Record;
}

namespace {

// The document's internal format switched to the exchange form's for one copy and
// given back on every way out.
class TExchangeFormatScope
{
public:
    TExchangeFormatScope(TTecla3Fields* document, interfaces::IDataFieldRW& record) : FDocument(document)
    {
        // Without a document there is no format to switch; FSaved stays false and the destructor
        // does nothing.
        if (!FDocument)
            return;
        FDecimal = FDocument->InternalDecimalSeparator();
        FDateSeparator = FDocument->InternalDateSeparator();
        FDateFormat = FDocument->InternalShortDateFormat();
        FSaved = true;
        FDocument->SetInternalDecimalSeparator(record.GetDefaultDecimalSeparator());
        FDocument->SetInternalDateSeparator(record.GetDefaultDateSeparator());
        FDocument->SetInternalShortDateFormat(record.GetDefaultDateFormat());
    }
    ~TExchangeFormatScope()
    {
        if (!FSaved)
            return;
        // The destructor may run while another exception is unwinding, where a second one escaping
        // would end the program, so a failure is logged and goes no further.
        try {
            FDocument->SetInternalDecimalSeparator(FDecimal);
            FDocument->SetInternalDateSeparator(FDateSeparator);
            FDocument->SetInternalShortDateFormat(FDateFormat);
        } catch (const std::exception& e) {
            core::LogFailure(core::lcCore(), QString::fromUtf8(e.what()));
        } catch (...) {
            core::LogFailure(core::lcCore(), QStringLiteral("restoring the internal format failed"));
        }
    }
    // A copy would restore the saved format a second time.
    TExchangeFormatScope(const TExchangeFormatScope&) = delete;
    TExchangeFormatScope& operator=(const TExchangeFormatScope&) = delete;

private:
    TTecla3Fields* FDocument;
    bool FSaved = false;
    QChar FDecimal, FDateSeparator;
    QString FDateFormat;
};

} // namespace

// Copies the record into the field without clearing it first, unlike SetAsString: a value, input
// or output text missing from the record leaves the field's own in place, while notes and lock are
// replaced.
void TTecla3Field::SetAsDataRW(interfaces::IDataFieldRW* Record)
{
    const interfaces::TFormularzeZUV_ValueType type = ValueType();
    const auto recordType = Record->GetValueType();
    // A different type is only recorded as an error and the copy goes on; a record of unknown type
    // is accepted without an entry.
    if (recordType != interfaces::TDataFormReadWrite_ValueType::vt_unknown
        && recordType != static_cast<interfaces::TDataFormReadWrite_ValueType>(type))
        AddErr(rb_BladSysHigh, QStringLiteral("Niezgodność typu danej wejściowej do poz.") + Symbol() + u'.');
    // Must stand before the first text is set, because the record's texts use its own separators
    // and date format. It lasts to the end of the method, exceptions included.
    TExchangeFormatScope format(FTecla3Fields, *Record);
    const bool hasValue = Record->GetValueExists();
    if (hasValue) {
        QString text = Record->GetAsText();
        if (type == interfaces::vt_Bits)
            text.remove(0, 1);
        GetFieldValue()->SetTextValue(text);
    }
    if (Record->GetInputTextExists()) {
        // Same rule as in ApplyFieldValueText: the flags are raised only if the record has also
        // supplied a value.
        FLockTekst = FLockInputCalc = hasValue;
        try {
            // Here only the 8-bit substitute is expanded and spaces are not turned into U+00A0,
            // unlike in the value text.
            SetInputText(ReplaceCharByCrLf(Record->GetInputText(), kSubstituteAnsi, kSubstituteAnsi));
        } catch (...) {
            FLockTekst = FLockInputCalc = false;
            throw;
        }
        FLockTekst = FLockInputCalc = false;
    }
    if (Record->GetOutputTextExists()) {
        SetTekstWyswietlany(ReplaceCharByCrLf(Record->GetOutputText(), kSubstituteAnsi, kSubstituteAnsi));
        SetJestTekstWyswietlany(true);
    }
    SetNotes(Record->GetNotes());
    SetCalcLock(Record->GetCalcLock());
}

// --- Non-virtual operations ---------------------------------------------------------------

void TTecla3Field::OutputTextClear()
{
    SetTekstWyswietlany(QString());
    // The flag has to go down as well, since GetAsDataRW writes an output text whenever it is up.
    SetJestTekstWyswietlany(false);
}

bool TTecla3Field::GetBylZapisWyniku()
{
    // Without a settings object the answer is false, and the setter below drops its value.
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    return settings && settings->Get_bylZapisWyniku();
}

void TTecla3Field::SetBylZapisWyniku(bool Value)
{
    if (interfaces::IRObjectPolaFormul* settings = GetRObject())
        settings->Set_bylZapisWyniku(Value);
}

QChar TTecla3Field::InternalDecimalSeparator()
{
    // A field without a document falls back on the fixed internal format; with one, it follows the
    // document, including the temporary format of an exchange copy.
    return FTecla3Fields ? FTecla3Fields->InternalDecimalSeparator() : QChar(interfaces::kInternalDecimalSeparator);
}

QChar TTecla3Field::InternalThousandSeparator()
{
    return FTecla3Fields ? FTecla3Fields->InternalThousandSeparator() : QChar(interfaces::kInternalThousandSeparator);
}

QChar TTecla3Field::InternalDateSeparator()
{
    return FTecla3Fields ? FTecla3Fields->InternalDateSeparator() : QChar(interfaces::kInternalDateSeparator);
}

QString TTecla3Field::InternalShortDateFormat()
{
    return FTecla3Fields ? FTecla3Fields->InternalShortDateFormat()
                         : QString::fromUtf16(interfaces::kInternalShortDateFormat);
}

// Rewrites the output text of number, amount and date fields using the separators from the
// settings. It does nothing unless FRemoveSeparatorsInOutputText is set and there is an output
// text.
void TTecla3Field::ApplyOutputTextSeparators()
{
    if (!FRemoveSeparatorsInOutputText)
        return;
    const QString text = GetOutputText();
    if (text.isEmpty())
        return;
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    // NUL takes the place of a sign when there are no settings.
    const QChar thousands =
        settings ? interfaces::FirstCharOrNul(interfaces::SettingsThousandSign(*settings)) : QChar(0);
    QString result;
    switch (ValueType()) {
    case interfaces::vt_Int:
        // An integer has no decimal sign, so the thousands sign goes first and NUL second; amounts
        // pass the decimal sign first, then the thousands sign.
        result = core::RemoveDigitSeparators(text, thousands, QChar(0));
        break;
    case interfaces::vt_Float:
    case interfaces::vt_Currency: {
        const QChar decimal =
            settings ? interfaces::FirstCharOrNul(interfaces::SettingsDecimalSign(*settings)) : QChar(0);
        result = core::RemoveDigitSeparators(text, decimal, thousands);
        break;
    }
    case interfaces::vt_Date:
        result = core::RemoveCharBetweenDigits(text, settings ? QChar(settings->Get_separatorDaty()) : QChar(0));
        break;
    default:
        // Fields of other types leave before their output text is touched.
        return;
    }
    // Read before the text is replaced and put back afterwards, so reformatting does not change
    // whether the output text counts as set.
    const bool shown = GetJestTekstWyswietlany();
    SetTekstWyswietlany(result);
    SetJestTekstWyswietlany(shown);
}

// --- The module's slots -------------------------------------------------------------------

template <class R, class F>
R TTecla3FieldModuleSlots::Guarded(const char* slot, R fallback, F&& body) noexcept
{
    // Runs body and returns its result, or fallback when it throws. The slots are noexcept, so an
    // exception passing through one would end the program.
    QString message;
    try {
        return body();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("unknown exception");
    }
    // Building the message and handing it to the document can throw too; then, or when the field
    // has no document, the message goes to the log below.
    try {
        message = QString::fromLatin1(slot) + QStringLiteral(": ") + message;
        if (TTecla3Fields* document = FField.Tecla3Fields()) {
            document->AddModuleError(message);
            return fallback;
        }
    } catch (...) { }
    core::LogFailure(core::lcCore(), message);
    return fallback;
}

interfaces::HRESULT TTecla3FieldModuleSlots::QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept
{
    // The three interface methods go to the field itself, so a reference taken through the slots
    // counts on the field and keeps it alive.
    return FField.QueryInterface(iid, obj);
}

int32_t TTecla3FieldModuleSlots::_AddRef() noexcept
{
    return FField._AddRef();
}

int32_t TTecla3FieldModuleSlots::_Release() noexcept
{
    return FField._Release();
}

// The slot and the field's method share one name, which also becomes the prefix of the error
// message. A failure gives a null string.
#define FZ_SLOT_TEXT(Name)                                                                                             \
    TWideStr TTecla3FieldModuleSlots::Name() noexcept                                                                  \
    {                                                                                                                  \
        return Guarded(#Name, TWideStr(nullptr), [&] { return ToWide(FField.Name()); });                               \
    }
// Type{} makes the result after a failure 0 or false.
#define FZ_SLOT_VALUE(Type, Name)                                                                                      \
    Type TTecla3FieldModuleSlots::Name() noexcept                                                                      \
    {                                                                                                                  \
        return Guarded(#Name, Type{}, [&] { return FField.Name(); });                                                  \
    }
// The ", 0" gives the void call a value, since Guarded needs a result to return; the 0 itself is
// discarded.
#define FZ_SLOT_SET_TEXT(Name)                                                                                         \
    void TTecla3FieldModuleSlots::Name(const char16_t* Value) noexcept                                                 \
    {                                                                                                                  \
        Guarded(#Name, 0, [&] { return FField.Name(FromWide(Value)), 0; });                                            \
    }
#define FZ_SLOT_SET_BOOL(Name)                                                                                         \
    void TTecla3FieldModuleSlots::Name(bool Value) noexcept                                                            \
    {                                                                                                                  \
        Guarded(#Name, 0, [&] { return FField.Name(Value), 0; });                                                      \
    }

// Each line defines one slot, so the name must exist in both classes with a matching signature.
FZ_SLOT_TEXT(Caption)
FZ_SLOT_VALUE(int32_t, ErrorCount)
FZ_SLOT_TEXT(GetAsString)
FZ_SLOT_VALUE(bool, GetCalcLock)
FZ_SLOT_TEXT(GetHelpURL)
FZ_SLOT_TEXT(GetInputText)
FZ_SLOT_TEXT(GetOutputText)
FZ_SLOT_VALUE(bool, GetIsEmpty)
FZ_SLOT_TEXT(GetNotes)
FZ_SLOT_VALUE(bool, HelpExists)
FZ_SLOT_VALUE(bool, IsAdder)
FZ_SLOT_VALUE(bool, IsResultingField)
FZ_SLOT_VALUE(int32_t, OrderIndex)
FZ_SLOT_SET_TEXT(SetAsString)
FZ_SLOT_SET_BOOL(SetCalcLock)
FZ_SLOT_SET_TEXT(SetHelpURL)
FZ_SLOT_SET_TEXT(SetInputText)
FZ_SLOT_SET_TEXT(SetOutputText)
FZ_SLOT_SET_BOOL(SetIsEmpty)
FZ_SLOT_SET_TEXT(SetNotes)
FZ_SLOT_VALUE(bool, SpecFunctionExists)
FZ_SLOT_TEXT(Symbol)
FZ_SLOT_TEXT(SymbolAbsolute)
FZ_SLOT_VALUE(bool, DoTabStop)
FZ_SLOT_VALUE(bool, DoNoEdit)
FZ_SLOT_VALUE(bool, Visible)
FZ_SLOT_TEXT(UserSymbol)
FZ_SLOT_TEXT(GetValueAsText)
FZ_SLOT_SET_TEXT(SetValueAsText)
FZ_SLOT_VALUE(bool, GetModified)
FZ_SLOT_SET_BOOL(SetModified)

#undef FZ_SLOT_TEXT
#undef FZ_SLOT_VALUE
#undef FZ_SLOT_SET_TEXT
#undef FZ_SLOT_SET_BOOL

void TTecla3FieldModuleSlots::Clear() noexcept
{
    Guarded("Clear", 0, [&] { return FField.Clear(), 0; });
}

bool TTecla3FieldModuleSlots::ListOfTextsToChooseExists(const char16_t* InParams) noexcept
{
    // After a failure the answer is false, the same as when there are no texts to choose from.
    return Guarded("ListOfTextsToChooseExists", false,
                   [&] { return FField.ListOfTextsToChooseExists(FromWide(InParams)); });
}

bool TTecla3FieldModuleSlots::SpecFunctionExecute(intptr_t ParentWindowHandle) noexcept
{
    return Guarded("SpecFunctionExecute", false, [&] { return FField.SpecFunctionExecute(ParentWindowHandle); });
}

int32_t TTecla3FieldModuleSlots::SubFieldCount(bool AsReal) noexcept
{
    return Guarded("SubFieldCount", 0, [&] { return FField.SubFieldCount(AsReal); });
}

} // namespace calc
