/*
 * Carries a document's data, settings, notes and extra items between the live document and three
 * other forms: the stored record, a delimited Key=Value text and the exchange record. Each save
 * has a matching load, and two converters fill an exchange record straight from the stored record
 * or the text, with no document involved. The forms agree on setting names and on how Booleans,
 * dates and colours are spelled, so a key changed in one place must change in the others. Loads
 * run in three stages: settings and data, then dates, then notes, hidden messages and extra items.
 * A shared undo flag suppresses the middle stage.
 */
#include "app/main/documentrecords.h"

#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"

#include <algorithm>
#include <functional>

namespace app {

// Folds each CR LF pair into the single mark character, so that a text of several lines fits into
// one line of stored text. A lone CR or LF is not a pair and stays as it is.
QString NotesToStored(const QString& Notes)
{
    QString stored = Notes;
    stored.replace(QStringLiteral("\r\n"), QString(QChar(kLineBreakMark)));
    return stored;
}

// The reverse of NotesToStored: each mark becomes CR LF again. The pair restores a text exactly as
// long as the text did not hold the mark character itself. Field values of stored data texts are
// decoded with it as well.
QString NotesFromStored(const QString& Stored)
{
    QString notes = Stored;
    notes.replace(QChar(kLineBreakMark), QStringLiteral("\r\n"));
    return notes;
}

// Hands out a reference to one flag shared by the whole program, so a caller switches it by
// assigning to the result. While it is true, the three loads leave the document's creation and
// modification dates alone. Whoever sets it must also set it back, or later loads will skip the
// dates too.
bool& RestoringFromUndo()
{
    static bool restoring = false;
    return restoring;
}

namespace {

// Decides whether a load takes an extra item. An empty list excludes nothing, and a list that
// starts with "*" excludes everything. Otherwise names are compared without regard to case, so an
// excluded "Abc" also stops "ABC".
bool ExtItemTaken(const QString& Name, const QStringList& ExcludeExtDataNames)
{
    if (ExcludeExtDataNames.isEmpty())
        return true;
    // The star has this meaning only as the first entry; further down the list it is compared like
    // an ordinary name.
    if (ExcludeExtDataNames.first() == QStringLiteral("*"))
        return false;
    return !ExcludeExtDataNames.contains(Name, Qt::CaseInsensitive);
}

} // namespace

// Copies the document into its stored record, setting by setting; with either pointer null nothing
// happens. The save also touches the document itself, because its relation lists are emptied on
// the way.
void SaveToDataDoc(model::IVKD5DaneDokumentu* ADaneDokumentu, interfaces::IFormularzeZUV_DataDoc* ADataDoc,
                   bool SaveAllways)
{
    if (!ADaneDokumentu || !ADataDoc)
        return;
    model::IVKD5DaneDokumentu& dane = *ADaneDokumentu;
    interfaces::IFormularzeZUV_DataDoc& record = *ADataDoc;
    record.SetData(dane.GetAsString({}, {}));
    record.SetUserCaption(dane.GetUserCaption());
    record.SetNotes(NotesToStored(dane.GetNotes()));
    // The record may have no list of hidden messages, in which case they are simply not stored.
    if (const auto hidden = record.HiddenInfoIDs())
        hidden->SetAsString(dane.GetHideErrorList(true));
    record.SetDecimalSeparator(dane.GetDecimalChar());
    record.SetThousandSeparator(dane.GetThousadChar());
    record.SetDateSeparator(dane.GetDateChar());
    record.SetDateFormat(dane.GetDateFormat());
    record.SetUseThousandSeparator(dane.GetUseThousandChar());
    record.SetTerminatesAmountWithoutDecimal(dane.GetTerminatesAmountWithoutDecimal());
    record.SetUpperCaseOutputText(dane.GetUpperCaseOutputText());
    record.SetFontName(dane.GetFontNameForEdit());
    // The colour stays a Windows colour value in the document data: it passes as it is.
    record.SetFontColor(dane.GetFontColorForEdit());
    record.SetFontStyles(dane.GetFontStylesForEdit());
    record.SetAlwaysNullVisibleInCurrencyResult(dane.GetAlwaysNullVisibleInCurrencyResult());
    record.SetAlwaysNullVisibleInNumbersResult(dane.GetAlwaysNullVisibleInNumbersResult());
    record.SetZakKwotBezDec(dane.GetZakKwotBezDec());
    record.SetDateCreate(dane.GetDateCreate());
    record.SetDateModify(dane.GetDateModify());
    record.SetDataAreaID(dane.GetDataArea());
    // The relation lists are emptied before they are copied below, so the record receives empty
    // ones. The test avoids a needless set, which would count as a change of a document that had
    // nothing to clear.
    if (!dane.GetParentDataDocsID().isEmpty())
        dane.SetParentDataDocsID(QString());
    if (!dane.GetChildDataDocsID().isEmpty())
        dane.SetChildDataDocsID(QString());
    record.SetParentDataDocsID(dane.GetParentDataDocsID());
    record.SetChildDataDocsID(dane.GetChildDataDocsID());
    record.SetAlias(dane.GetAlias());
    // Extra items are written by name. Nothing here removes an item that the record already holds
    // and the document does not.
    for (int32_t i = 0; i < dane.DataExCount(); ++i) {
        const QString name = dane.GetDataExName(i);
        record.SetDataEx(name, dane.GetDataEx(name));
    }
    // Changing the alias and putting it back gives the record a real change of value even when
    // everything written above equals what it held. The alias ends as it began: "abc" becomes
    // "abcx" and then "abc" again.
    if (SaveAllways) {
        const QString alias = record.GetAlias();
        record.SetAlias(alias + u'x');
        record.SetAlias(alias);
    }
}

// Fills the document from its stored record. OnlyDates limits the load to the two dates; the
// section lists are passed on with the data text, and ExcludeExtDataNames filters the extra items
// through ExtItemTaken.
void LoadFromDataDoc(model::IVKD5DaneDokumentu* ADaneDokumentu, interfaces::IFormularzeZUV_DataDoc* ADataDoc,
                     bool OnlyDates, const QStringList& OnlyDataLinkSections,
                     const QStringList& ExcludeDataLinkSections, const QStringList& ExcludeExtDataNames)
{
    if (!ADaneDokumentu || !ADataDoc)
        return;
    model::IVKD5DaneDokumentu& dane = *ADaneDokumentu;
    interfaces::IFormularzeZUV_DataDoc& record = *ADataDoc;
    if (!OnlyDates) {
        dane.SetID(record.GetID());
        dane.SetDataArea(record.GetDataAreaID());
        // A separator or date format that the record lacks keeps the one the document already has.
        // The settings further down have no such test and are overwritten whatever the record
        // holds.
        if (!record.GetDecimalSeparator().isNull())
            dane.SetDecimalChar(record.GetDecimalSeparator());
        if (!record.GetThousandSeparator().isNull())
            dane.SetThousadChar(record.GetThousandSeparator());
        if (!record.GetDateSeparator().isNull())
            dane.SetDateChar(record.GetDateSeparator());
        if (!record.GetDateFormat().isEmpty())
            dane.SetDateFormat(record.GetDateFormat());
        dane.SetUseThousandChar(record.GetUseThousandSeparator());
        dane.SetTerminatesAmountWithoutDecimal(record.GetTerminatesAmountWithoutDecimal());
        dane.SetUpperCaseOutputText(record.GetUpperCaseOutputText());
        dane.SetFontNameForEdit(record.GetFontName());
        dane.SetFontColorForEdit(record.GetFontColor());
        dane.SetFontStylesForEdit(record.GetFontStyles());
        dane.SetAlwaysNullVisibleInCurrencyResult(record.GetAlwaysNullVisibleInCurrencyResult());
        dane.SetAlwaysNullVisibleInNumbersResult(record.GetAlwaysNullVisibleInNumbersResult());
        dane.SetZakKwotBezDec(record.GetZakKwotBezDec());
        dane.SetParentDataDocsID(record.GetParentDataDocsID());
        dane.SetChildDataDocsID(record.GetChildDataDocsID());
        dane.SetAlias(record.GetAlias());
        dane.SetUserCaption(record.GetUserCaption());
        // The data text goes in last in this block, when the separators and the date format above
        // are already in place.
        dane.SetAsString(OnlyDataLinkSections, ExcludeDataLinkSections, record.GetData());
    }
    // During an undo the document keeps its current dates. With OnlyDates and the flag both on,
    // the call therefore changes nothing.
    if (!RestoringFromUndo()) {
        dane.SetDateCreate(record.GetDateCreate());
        dane.SetDateModify(record.GetDateModify());
    }
    if (OnlyDates)
        return;
    dane.SetNotes(NotesFromStored(record.GetNotes()));
    if (const auto hidden = record.HiddenInfoIDs())
        dane.SetHideErrorList(true, hidden->GetAsString());
    for (int32_t i = 0; i < record.DataExCount(); ++i) {
        const QString name = record.GetDataExName(i);
        if (ExtItemTaken(name, ExcludeExtDataNames))
            dane.SetDataEx(name, record.GetDataEx(name));
    }
}

// --- The text form and the exchange record ------------------------------------------------

namespace {

using interfaces::IDataFormRW;
using model::IVKD5DaneDokumentu;

// The readers of this file compare with "1" exactly, so any other spelling, "true" included, reads
// back as false.
QString BoolText(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

// Dates as the day count with its fraction, "." as the decimal point.
QString DateText(platform::TDateTime Value)
{
    // The invariant settings keep the text independent of the user's regional decimal sign: noon
    // of day 45000 is written "45000.5" everywhere.
    return platform::FloatToStr(Value, platform::TFormatSettings::Invariant());
}

// Reads what DateText wrote. An empty or unreadable text gives 0, so a load from a source without
// dates sets the document's dates to zero instead of keeping them.
platform::TDateTime DateOfText(const QString& Text)
{
    double value = 0;
    if (!platform::TryStrToFloat(Text, value, platform::TFormatSettings::Invariant()))
        return 0;
    return value;
}

// The colour is written unsigned; any 64-bit decimal reads, its low 32 bits kept.
QString ColorText(uint32_t Value)
{
    return QString::number(Value);
}

uint32_t ColorOfText(const QString& Text)
{
    // Negative texts are accepted as well: "-1" gives 4294967295, the same 32 bits read as
    // unsigned. "4294967296" is one past the range and wraps to 0, and an unreadable text also
    // gives 0.
    return uint32_t(uint64_t(platform::StrToInt64Def(Text, 0)));
}

// Keeps the low byte of the number: "3" gives 3, "259" gives 3 as well, and "-1" gives 255. An
// unreadable text means no style bits.
uint8_t StylesOfText(const QString& Text)
{
    return uint8_t(uint32_t(platform::StrToIntDef(Text, 0)) & 0xFFu);
}

// The text form's entries: strictly delimited, quoted where an entry needs it.
struct TTextFormEntries
{
    platform::TStringList List;

    // Strict mode has to be on before a text is parsed, or spaces inside the values would split
    // entries too. The parsing constructor delegates to this one to keep that order.
    TTextFormEntries() { List.SetStrictDelimiter(true); }
    explicit TTextFormEntries(const QString& Text) : TTextFormEntries() { List.SetDelimitedText(Text); }
    // Appends without looking for an earlier entry of the same key, so callers add each key once.
    void Add(const QString& Key, const QString& Value) { List.Add(Key + u'=' + Value); }
    // A missing key and a key with an empty value both read as an empty text. The loads rely on
    // this when they treat empty as "not given".
    QString Value(const QString& Key) const { return List.Values(Key); }
    bool Has(const QString& Key) const { return List.IndexOfName(Key) >= 0; }
    // The number of extra items the text claims, never more than it has entries.
    int DataExCount() const
    {
        // The count comes from the text, so it cannot be trusted as a loop limit. A claim of 5000
        // in a text of 30 entries gives 30, and a negative or unreadable one gives 0. Numbers
        // without a matching pair then yield an empty name, which the loops skip.
        return std::clamp(platform::StrToIntDef(Value(QStringLiteral("DataExCount")), 0), 0, List.Count());
    }
};

// The two relation lists are never stored: clearing a list that was not empty marks
// the document modified.
void ClearRelationLists(IVKD5DaneDokumentu& Dane)
{
    // The test matters: setting an already empty list would needlessly touch the document.
    if (!Dane.GetParentDataDocsID().isEmpty())
        Dane.SetParentDataDocsID(QString());
    if (!Dane.GetChildDataDocsID().isEmpty())
        Dane.SetChildDataDocsID(QString());
}

// One field's value text: a comma text of V=, I=, IT, O=, OT, N= and CL entries.
struct TFieldValueEntries
{
    // The flags tell an entry that is absent from one that is present but empty: "V=" sets
    // HasValue with an empty Value, while a text without V leaves the flag false and the field's
    // value unset.
    bool HasValue = false, HasInput = false, HasOutput = false, CalcLock = false;
    QString Value, Input, Output, Notes;
};

// Splits one field's text at the commas outside quotes and sorts the entries by key; unknown keys
// are ignored. For example V=12,IT,"N=a,b",CL gives the value 12, the input 12, the note "a,b" and
// a set lock, with no output.
TFieldValueEntries ParseFieldValue(const QString& Text)
{
    TFieldValueEntries entries;
    for (const QString& item : platform::SplitDelimitedText(Text, u',', u'"', false)) {
        // Only the first "=" separates, so "V=a=b" has the value "a=b". An item without "=" is a
        // key on its own, as IT, OT and CL are. The key is a view into the item and must not
        // outlive this pass of the loop.
        const qsizetype eq = item.indexOf(u'=');
        const QStringView key = eq < 0 ? QStringView(item) : QStringView(item).left(eq);
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        if (key == u"V") {
            entries.Value = value;
            entries.HasValue = true;
        } else if (key == u"I") {
            entries.Input = value;
            entries.HasInput = true;
        } else if (key == u"IT") {
            // IT and OT mean "same as the value" and copy what has been read so far, so V has to
            // stand before them. In "IT,V=5" the input would be present but empty.
            entries.Input = entries.Value;
            entries.HasInput = true;
        } else if (key == u"O") {
            entries.Output = value;
            entries.HasOutput = true;
        } else if (key == u"OT") {
            entries.Output = entries.Value;
            entries.HasOutput = true;
        } else if (key == u"N") {
            // Notes are decoded here in every case, whereas value, input and output stay raw, for
            // the caller to decode when its source needs it.
            entries.Notes = NotesFromStored(value);
        } else if (key == u"CL") {
            // The mere presence of the key locks; whatever follows an "=" is not looked at.
            entries.CalcLock = true;
        }
    }
    return entries;
}

// Every line of a document's data text but its version line becomes a field of the
// exchange record. FromStored: value, input and output texts carry their line breaks
// as the line-break mark.
void AddDataTextFields(IDataFormRW& DataRW, const QString& DataText, bool FromStored)
{
    // The text is cut into lines before any line-break mark is decoded. Decoding first would break
    // a value of several lines into separate, meaningless lines.
    platform::TStringList lines;
    lines.SetText(DataText);
    const auto texts = [FromStored](const QString& Text) { return FromStored ? NotesFromStored(Text) : Text; };
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Strings(i);
        const qsizetype eq = line.indexOf(u'=');
        // Drops lines without "=" and lines with nothing before it, since neither gives a field
        // name. From "P_1=V=12,IT" the name is "P_1", and "V=12,IT" goes on to ParseFieldValue.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq);
        // The version line is recognised in first place only; the same name further down would
        // become an ordinary field.
        if (i == 0 && name == u"#DataVersion")
            continue;
        const TFieldValueEntries entries = ParseFieldValue(line.mid(eq + 1));
        const platform::IntfPtr<interfaces::IDataFieldRW> field =
            DataRW.AddField(name, QString(), QString(), interfaces::TDataFormReadWrite_ValueType::vt_Text);
        // A field the record does not give is passed over, and the remaining lines are still
        // added.
        if (!field)
            continue;
        // The three texts are set only when their entry was present, so an absent one leaves the
        // new field as AddField made it. Notes and the lock are set in any case, empty and off
        // when not given.
        if (entries.HasValue)
            field->SetAsText(texts(entries.Value));
        if (entries.HasInput)
            field->SetInputText(texts(entries.Input));
        if (entries.HasOutput)
            field->SetOutputText(texts(entries.Output));
        field->SetNotes(entries.Notes);
        field->SetCalcLock(entries.CalcLock);
    }
}

} // namespace

// Writes the document as one delimited line of Key=Value entries. The result is cleared first, so
// a null document gives an empty text and not the caller's old one. Like the other saves, it
// empties the document's relation lists.
void SaveToDataString(IVKD5DaneDokumentu* ADaneDokumentu, QString& DataString)
{
    DataString.clear();
    if (!ADaneDokumentu)
        return;
    IVKD5DaneDokumentu& dane = *ADaneDokumentu;
    TTextFormEntries entries;
    entries.Add(QStringLiteral("Data"), dane.GetAsString({}, {}));
    entries.Add(QStringLiteral("UserCaption"), dane.GetUserCaption());
    entries.Add(QStringLiteral("Notes"), NotesToStored(dane.GetNotes()));
    entries.Add(QStringLiteral("HiddenInfoIDs"), dane.GetHideErrorList(true));
    // A separator that is not set gets no entry at all, and the load then keeps the document's
    // own.
    if (!dane.GetDecimalChar().isNull())
        entries.Add(QStringLiteral("DecimalSeparator"), dane.GetDecimalChar());
    if (!dane.GetThousadChar().isNull())
        entries.Add(QStringLiteral("ThousandSeparator"), dane.GetThousadChar());
    if (!dane.GetDateChar().isNull())
        entries.Add(QStringLiteral("DateSeparator"), dane.GetDateChar());
    entries.Add(QStringLiteral("DateFormat"), dane.GetDateFormat());
    entries.Add(QStringLiteral("UseThousandSeparator"), BoolText(dane.GetUseThousandChar()));
    entries.Add(QStringLiteral("TerminatesAmountWithoutDecimal"), BoolText(dane.GetTerminatesAmountWithoutDecimal()));
    entries.Add(QStringLiteral("UpperCaseOutputText"), BoolText(dane.GetUpperCaseOutputText()));
    entries.Add(QStringLiteral("FontName"), dane.GetFontNameForEdit());
    entries.Add(QStringLiteral("FontColor"), ColorText(dane.GetFontColorForEdit()));
    entries.Add(QStringLiteral("FontStyles"), QString::number(dane.GetFontStylesForEdit()));
    entries.Add(QStringLiteral("AlwaysNullVisibleInCurrencyResult"),
                BoolText(dane.GetAlwaysNullVisibleInCurrencyResult()));
    entries.Add(QStringLiteral("AlwaysNullVisibleInNumbersResult"),
                BoolText(dane.GetAlwaysNullVisibleInNumbersResult()));
    entries.Add(QStringLiteral("ZakKwotBezDec"), BoolText(dane.GetZakKwotBezDec()));
    entries.Add(QStringLiteral("DateCreate"), DateText(dane.GetDateCreate()));
    entries.Add(QStringLiteral("DateModify"), DateText(dane.GetDateModify()));
    entries.Add(QStringLiteral("DataAreaID"), dane.GetDataArea());
    // Must come before the next two entries, which are still written but are empty by now.
    ClearRelationLists(dane);
    entries.Add(QStringLiteral("ParentDataDocsIDAsDelimitedText"), dane.GetParentDataDocsID());
    entries.Add(QStringLiteral("ChildDataDocsIDAsDelimitedText"), dane.GetChildDataDocsID());
    entries.Add(QStringLiteral("Alias"), dane.GetAlias());
    const int32_t extra = dane.DataExCount();
    // Extra items follow as numbered pairs counted from 0: two items give DataExCount=2, then
    // DataExName0, DataEx0, DataExName1 and DataEx1. Names may thus hold characters that would be
    // awkward in a key.
    entries.Add(QStringLiteral("DataExCount"), QString::number(extra));
    for (int32_t i = 0; i < extra; ++i) {
        const QString name = dane.GetDataExName(i);
        entries.Add(QStringLiteral("DataExName") + QString::number(i), name);
        entries.Add(QStringLiteral("DataEx") + QString::number(i), dane.GetDataEx(name));
    }
    // Entries that contain the delimiter or quotes are quoted here, which lets the data text,
    // itself full of commas, travel as a single entry.
    DataString = entries.List.DelimitedText();
}

QString SaveToDataString(IVKD5DaneDokumentu* ADaneDokumentu)
{
    QString text;
    SaveToDataString(ADaneDokumentu, text);
    return text;
}

// Fills the document from the text form, in the same stages and with the same filters as
// LoadFromDataDoc.
void LoadFromDataString(IVKD5DaneDokumentu* ADaneDokumentu, const QString& Data, bool OnlyDates,
                        const QStringList& OnlyDataLinkSections, const QStringList& ExcludeDataLinkSections,
                        const QStringList& ExcludeExtDataNames)
{
    if (!ADaneDokumentu)
        return;
    const TTextFormEntries entries(Data);
    // An empty text leaves the document untouched; going on would reset its names, flags and dates
    // to empty values.
    if (entries.List.Count() == 0)
        return;
    IVKD5DaneDokumentu& dane = *ADaneDokumentu;
    const auto value = [&entries](const char16_t* Key) { return entries.Value(QString::fromUtf16(Key)); };
    if (!OnlyDates) {
        dane.SetID(value(u"ID"));
        dane.SetDataArea(value(u"DataAreaID"));
        // Separators are single characters, so only the first one of the entry counts.
        if (const QString text = value(u"DecimalSeparator"); !text.isEmpty())
            dane.SetDecimalChar(text.front());
        if (const QString text = value(u"ThousandSeparator"); !text.isEmpty())
            dane.SetThousadChar(text.front());
        if (const QString text = value(u"DateSeparator"); !text.isEmpty())
            dane.SetDateChar(text.front());
        if (const QString text = value(u"DateFormat"); !text.isEmpty())
            dane.SetDateFormat(text);
        // A missing flag reads as false here, and a missing font name, colour or style as empty or
        // 0. LoadFromDataRW differs: there an empty setting keeps the document's own.
        dane.SetUseThousandChar(value(u"UseThousandSeparator") == u"1");
        dane.SetTerminatesAmountWithoutDecimal(value(u"TerminatesAmountWithoutDecimal") == u"1");
        dane.SetUpperCaseOutputText(value(u"UpperCaseOutputText") == u"1");
        dane.SetFontNameForEdit(value(u"FontName"));
        dane.SetFontColorForEdit(ColorOfText(value(u"FontColor")));
        dane.SetFontStylesForEdit(StylesOfText(value(u"FontStyles")));
        dane.SetAlwaysNullVisibleInCurrencyResult(value(u"AlwaysNullVisibleInCurrencyResult") == u"1");
        dane.SetAlwaysNullVisibleInNumbersResult(value(u"AlwaysNullVisibleInNumbersResult") == u"1");
        dane.SetZakKwotBezDec(value(u"ZakKwotBezDec") == u"1");
        dane.SetParentDataDocsID(value(u"ParentDataDocsIDAsDelimitedText"));
        dane.SetChildDataDocsID(value(u"ChildDataDocsIDAsDelimitedText"));
        dane.SetAlias(value(u"Alias"));
        dane.SetUserCaption(value(u"UserCaption"));
        dane.SetAsString(OnlyDataLinkSections, ExcludeDataLinkSections, value(u"Data"));
    }
    if (!RestoringFromUndo()) {
        dane.SetDateCreate(DateOfText(value(u"DateCreate")));
        dane.SetDateModify(DateOfText(value(u"DateModify")));
    }
    if (OnlyDates)
        return;
    dane.SetNotes(NotesFromStored(value(u"Notes")));
    dane.SetHideErrorList(true, value(u"HiddenInfoIDs"));
    const int extra = entries.DataExCount();
    for (int i = 0; i < extra; ++i) {
        const QString name = entries.Value(QStringLiteral("DataExName") + QString::number(i));
        // The empty name marks a number without a pair, which occurs when the claimed count is
        // larger than the pairs present.
        if (!name.isEmpty() && ExtItemTaken(name, ExcludeExtDataNames))
            dane.SetDataEx(name, entries.Value(QStringLiteral("DataEx") + QString::number(i)));
    }
}

// Writes the document into an exchange record and returns what GetAsDataRW reports for the fields.
// Alias, notes, extra items and parameters are written even when that is false, so a failed call
// can leave a partly filled record. Null arguments give false with nothing touched.
bool SaveToDataRW(IVKD5DaneDokumentu* ADaneDokumentu, IDataFormRW* DataRW, bool SysFormat)
{
    if (!ADaneDokumentu || !DataRW)
        return false;
    IVKD5DaneDokumentu& dane = *ADaneDokumentu;
    ClearRelationLists(dane);
    // The defaults go in before the fields, so that the field texts are stored and
    // read back in one format.
    if (DataRW->SysFormat()) {
        // The record's own SysFormat picks fixed defaults, independent of the document's settings:
        // the middle dot for decimals, the tilde for dates and a year-first date format. The
        // parameter of the same name goes to GetAsDataRW only.
        DataRW->SetDefaultDecimalSeparator(QChar(0x00B7));
        DataRW->SetDefaultDateSeparator(u'~');
        DataRW->SetDefaultDateFormat(QStringLiteral("yyyy-MM-dd"));
    } else {
        DataRW->SetDefaultDecimalSeparator(dane.GetDecimalChar());
        DataRW->SetDefaultDateSeparator(dane.GetDateChar());
        DataRW->SetDefaultDateFormat(dane.GetDateFormat());
    }
    const bool written = dane.GetAsDataRW(DataRW, SysFormat, {}, {});
    DataRW->SetAlias(dane.GetAlias());
    DataRW->SetUserCaption(dane.GetUserCaption());
    // Notes keep their real line breaks in this form; LoadFromDataRW takes them back unchanged.
    DataRW->SetNotes(dane.GetNotes());
    for (int32_t i = 0; i < dane.DataExCount(); ++i) {
        const QString name = dane.GetDataExName(i);
        DataRW->SetDataExByName(name, dane.GetDataEx(name));
    }
    const auto param = [DataRW](const char16_t* Key, const QString& Value) {
        DataRW->SetFormParam(QString::fromUtf16(Key), Value);
    };
    param(u"HiddenInfoIDs", dane.GetHideErrorList(true));
    if (!dane.GetDecimalChar().isNull())
        param(u"DecimalSeparator", dane.GetDecimalChar());
    if (!dane.GetThousadChar().isNull())
        param(u"ThousandSeparator", dane.GetThousadChar());
    if (!dane.GetDateChar().isNull())
        param(u"DateSeparator", dane.GetDateChar());
    param(u"DateFormat", dane.GetDateFormat());
    param(u"UseThousandSeparator", BoolText(dane.GetUseThousandChar()));
    param(u"TerminatesAmountWithoutDecimal", BoolText(dane.GetTerminatesAmountWithoutDecimal()));
    param(u"UpperCaseOutputText", BoolText(dane.GetUpperCaseOutputText()));
    param(u"FontName", dane.GetFontNameForEdit());
    param(u"FontColor", ColorText(dane.GetFontColorForEdit()));
    param(u"FontStyles", QString::number(dane.GetFontStylesForEdit()));
    param(u"AlwaysNullVisibleInCurrencyResult", BoolText(dane.GetAlwaysNullVisibleInCurrencyResult()));
    param(u"AlwaysNullVisibleInNumbersResult", BoolText(dane.GetAlwaysNullVisibleInNumbersResult()));
    param(u"ZakKwotBezDec", BoolText(dane.GetZakKwotBezDec()));
    param(u"DateCreate", DateText(dane.GetDateCreate()));
    param(u"DateModify", DateText(dane.GetDateModify()));
    param(u"DataAreaID", dane.GetDataArea());
    param(u"ParentDataDocsIDAsDelimitedText", dane.GetParentDataDocsID());
    param(u"ChildDataDocsIDAsDelimitedText", dane.GetChildDataDocsID());
    return written;
}

// Fills the document from an exchange record. Settings the record leaves empty mostly keep the
// document's own, but the ID, alias, caption, data area and relation lists are overwritten even by
// empty texts.
void LoadFromDataRW(IVKD5DaneDokumentu* ADaneDokumentu, IDataFormRW* Data, bool OnlyDates,
                    const QStringList& OnlyDataLinkSections, const QStringList& ExcludeDataLinkSections,
                    const QStringList& ExcludeExtDataNames)
{
    if (!ADaneDokumentu || !Data)
        return;
    IVKD5DaneDokumentu& dane = *ADaneDokumentu;
    const auto param = [Data](const char16_t* Key) { return Data->GetFormParam(QString::fromUtf16(Key)); };
    // A Boolean the record leaves empty keeps the document's own.
    const auto flag = [&param](const char16_t* Key, const std::function<void(bool)>& Set) {
        if (const QString text = param(Key); !text.isEmpty())
            Set(text == u"1");
    };
    if (!OnlyDates) {
        dane.SetID(Data->GetID());
        dane.SetAlias(Data->GetAlias());
        dane.SetUserCaption(Data->GetUserCaption());
        dane.SetDataArea(param(u"DataAreaID"));
        if (const QString text = param(u"DecimalSeparator"); !text.isEmpty())
            dane.SetDecimalChar(text.front());
        if (const QString text = param(u"ThousandSeparator"); !text.isEmpty())
            dane.SetThousadChar(text.front());
        if (const QString text = param(u"DateSeparator"); !text.isEmpty())
            dane.SetDateChar(text.front());
        if (const QString text = param(u"DateFormat"); !text.isEmpty())
            dane.SetDateFormat(text);
        flag(u"UseThousandSeparator", [&dane](bool Value) { dane.SetUseThousandChar(Value); });
        flag(u"TerminatesAmountWithoutDecimal", [&dane](bool Value) { dane.SetTerminatesAmountWithoutDecimal(Value); });
        flag(u"UpperCaseOutputText", [&dane](bool Value) { dane.SetUpperCaseOutputText(Value); });
        // The test prevents an absent font setting from being read as an empty name, colour 0 or
        // no styles.
        if (const QString text = param(u"FontName"); !text.isEmpty())
            dane.SetFontNameForEdit(text);
        if (const QString text = param(u"FontColor"); !text.isEmpty())
            dane.SetFontColorForEdit(ColorOfText(text));
        if (const QString text = param(u"FontStyles"); !text.isEmpty())
            dane.SetFontStylesForEdit(StylesOfText(text));
        flag(u"AlwaysNullVisibleInCurrencyResult",
             [&dane](bool Value) { dane.SetAlwaysNullVisibleInCurrencyResult(Value); });
        flag(u"AlwaysNullVisibleInNumbersResult",
             [&dane](bool Value) { dane.SetAlwaysNullVisibleInNumbersResult(Value); });
        flag(u"ZakKwotBezDec", [&dane](bool Value) { dane.SetZakKwotBezDec(Value); });
        dane.SetParentDataDocsID(param(u"ParentDataDocsIDAsDelimitedText"));
        dane.SetChildDataDocsID(param(u"ChildDataDocsIDAsDelimitedText"));
        // The fields are read after the separators and the date format have been applied to the
        // document.
        dane.SetAsDataRW(Data, OnlyDataLinkSections, ExcludeDataLinkSections);
    }
    if (!RestoringFromUndo()) {
        dane.SetDateCreate(DateOfText(param(u"DateCreate")));
        dane.SetDateModify(DateOfText(param(u"DateModify")));
    }
    if (OnlyDates)
        return;
    dane.SetNotes(Data->GetNotes());
    dane.SetHideErrorList(true, param(u"HiddenInfoIDs"));
    for (int32_t i = 0; i < Data->DataExCount(); ++i) {
        const QString name = Data->GetDataExName(i);
        // The value is fetched by position, the same one the name came from.
        if (ExtItemTaken(name, ExcludeExtDataNames))
            dane.SetDataEx(name, Data->GetDataEx(i));
    }
}

// Builds the exchange record directly from a stored one, under the parameter names that
// LoadFromDataRW reads. The fields come from the stored data text, line by line, instead of from a
// document.
void ConvertDataDocToDataRW(interfaces::IFormularzeZUV_DataDoc* ADataDoc, IDataFormRW* DataRW)
{
    if (!ADataDoc || !DataRW)
        return;
    interfaces::IFormularzeZUV_DataDoc& record = *ADataDoc;
    DataRW->SetID(record.GetID());
    DataRW->SetFormSymbol(record.GetFormulSymbol());
    DataRW->SetAlias(record.GetAlias());
    DataRW->SetUserCaption(record.GetUserCaption());
    DataRW->SetNotes(record.GetNotes());
    for (int32_t i = 0; i < record.DataExCount(); ++i) {
        const QString name = record.GetDataExName(i);
        DataRW->SetDataExByName(name, record.GetDataEx(name));
    }
    const auto param = [DataRW](const char16_t* Key, const QString& Value) {
        DataRW->SetFormParam(QString::fromUtf16(Key), Value);
    };
    const auto hidden = record.HiddenInfoIDs();
    // A record without a hidden list still gets the parameter, with an empty text.
    param(u"HiddenInfoIDs", hidden ? hidden->GetAsString() : QString());
    if (!record.GetDecimalSeparator().isNull())
        param(u"DecimalSeparator", record.GetDecimalSeparator());
    if (!record.GetThousandSeparator().isNull())
        param(u"ThousandSeparator", record.GetThousandSeparator());
    if (!record.GetDateSeparator().isNull())
        param(u"DateSeparator", record.GetDateSeparator());
    if (!record.GetDateFormat().isEmpty())
        param(u"DateFormat", record.GetDateFormat());
    param(u"UseThousandSeparator", BoolText(record.GetUseThousandSeparator()));
    param(u"TerminatesAmountWithoutDecimal", BoolText(record.GetTerminatesAmountWithoutDecimal()));
    param(u"UpperCaseOutputText", BoolText(record.GetUpperCaseOutputText()));
    param(u"FontName", record.GetFontName());
    param(u"FontColor", ColorText(record.GetFontColor()));
    param(u"FontStyles", QString::number(record.GetFontStyles()));
    param(u"AlwaysNullVisibleInCurrencyResult", BoolText(record.GetAlwaysNullVisibleInCurrencyResult()));
    param(u"AlwaysNullVisibleInNumbersResult", BoolText(record.GetAlwaysNullVisibleInNumbersResult()));
    param(u"ZakKwotBezDec", BoolText(record.GetZakKwotBezDec()));
    param(u"DateCreate", DateText(record.GetDateCreate()));
    param(u"DateModify", DateText(record.GetDateModify()));
    param(u"DataAreaID", record.GetDataAreaID());
    param(u"ParentDataDocsIDAsDelimitedText", record.GetParentDataDocsID());
    param(u"ChildDataDocsIDAsDelimitedText", record.GetChildDataDocsID());
    // Stored texts carry line breaks as the mark, hence true: values, inputs and outputs are
    // decoded on the way into the fields.
    AddDataTextFields(*DataRW, record.GetData(), true);
}

// Builds the exchange record from the text form without a document. An empty text leaves the
// record as it was.
void ConvertDataStringToDataRW(const QString& Data, IDataFormRW* DataRW)
{
    if (!DataRW)
        return;
    const TTextFormEntries entries(Data);
    if (entries.List.Count() == 0)
        return;
    const auto value = [&entries](const char16_t* Key) { return entries.Value(QString::fromUtf16(Key)); };
    const auto param = [DataRW](const char16_t* Key, const QString& Value) {
        DataRW->SetFormParam(QString::fromUtf16(Key), Value);
    };
    // Without an ID in the text the record keeps the one it has; the symbol, alias, caption and
    // notes below are replaced even by empty texts.
    if (const QString id = value(u"ID"); !id.isEmpty())
        DataRW->SetID(id);
    DataRW->SetFormSymbol(value(u"Symbol"));
    DataRW->SetAlias(value(u"Alias"));
    DataRW->SetUserCaption(value(u"UserCaption"));
    DataRW->SetNotes(value(u"Notes"));
    param(u"DataAreaID", value(u"DataAreaID"));
    // Empty separators and formats are left out, so that a later LoadFromDataRW keeps the
    // document's own.
    for (const char16_t* key : {u"DecimalSeparator", u"ThousandSeparator", u"DateSeparator", u"DateFormat"})
        if (const QString text = value(key); !text.isEmpty())
            param(key, text);
    // Flags are normalised to "1" or "0", and a missing one becomes "0". A later LoadFromDataRW
    // therefore switches it off instead of keeping the document's setting.
    for (const char16_t* key :
         {u"UseThousandSeparator", u"TerminatesAmountWithoutDecimal", u"UpperCaseOutputText",
          u"AlwaysNullVisibleInCurrencyResult", u"AlwaysNullVisibleInNumbersResult", u"ZakKwotBezDec"})
        param(key, BoolText(value(key) == u"1"));
    param(u"FontName", value(u"FontName"));
    // Reading and writing again brings the number into its standard form: "-1" becomes
    // "4294967295", and an unreadable colour becomes "0". Styles and dates below pass through
    // their own readers in the same way.
    param(u"FontColor", ColorText(ColorOfText(value(u"FontColor"))));
    param(u"FontStyles", QString::number(StylesOfText(value(u"FontStyles"))));
    param(u"ParentDataDocsIDAsDelimitedText", value(u"ParentDataDocsIDAsDelimitedText"));
    param(u"ChildDataDocsIDAsDelimitedText", value(u"ChildDataDocsIDAsDelimitedText"));
    param(u"DateCreate", DateText(DateOfText(value(u"DateCreate"))));
    param(u"DateModify", DateText(DateOfText(value(u"DateModify"))));
    param(u"HiddenInfoIDs", value(u"HiddenInfoIDs"));
    const int extra = entries.DataExCount();
    for (int i = 0; i < extra; ++i) {
        const QString name = entries.Value(QStringLiteral("DataExName") + QString::number(i));
        if (!name.isEmpty())
            DataRW->SetDataExByName(name, entries.Value(QStringLiteral("DataEx") + QString::number(i)));
    }
    AddDataTextFields(*DataRW, value(u"Data"), false);
}

} // namespace app
