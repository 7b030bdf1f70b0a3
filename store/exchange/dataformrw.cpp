/*
 * Keeps documents in memory as a tree: a container of forms, each with keyed fields, child forms
 * and "name=value" lines. Field text is held in a storage format that depends on the form's
 * system-format flag, and SetAsText and GetAsText translate between it and the optional as-text
 * separators and date format. Those settings are pushed down from the container to forms and their
 * children, while the modified state is gathered upward when asked for. Fields point back to their
 * form and forms to the list that holds them, so that a changed key reaches the list; removal and
 * destruction cut these pointers.
 */
#include "store/exchange/dataformrw.h"

#include "platform/runtime/clock.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"

#include <QLocale>
#include <QUuid>

namespace store {

using interfaces::TDataFormReadWrite_ValueType;
using platform::TDateTime;

// Returns an upper-case GUID without braces, or an empty string if none could be created.
QString NewGuidText()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return {};
    return id.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// Starts from the invariant settings so that the user's locale has no part in reading or writing
// dates; only the short format and the separator vary.
platform::TFormatSettings DateSettings(const QString& Format, QChar Separator)
{
    platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    fs.ShortDateFormat = Format;
    fs.DateSeparator = Separator;
    return fs;
}

bool ParseDate(const QString& Text, const QString& Format, QChar Separator, TDateTime& Value)
{
    return platform::TryStrToDate(Text, Value, DateSettings(Format, Separator));
}

QString FormatDate(TDateTime Value, const QString& Format, QChar Separator)
{
    return platform::FormatDateTime(Format, Value, DateSettings(Format, Separator));
}

// The date layout for forms with the system format on; callers in this code pair it with the '-'
// separator.
const QString SysDateFormat = QStringLiteral("yyyy-MM-dd");

bool IsNumber(TDataFormReadWrite_ValueType Type)
{
    return Type == TDataFormReadWrite_ValueType::vt_Float || Type == TDataFormReadWrite_ValueType::vt_Currency;
}

// "name=value" lines: the index of the line for Name, compared without regard to case.
int IndexOfName(const QStringList& Lines, const QString& Name)
{
    // The first match wins. A line without '=' counts as a name as a whole, so "abc" is found
    // under the name "ABC".
    for (int i = 0; i < Lines.size(); ++i) {
        const int eq = Lines[i].indexOf(u'=');
        if (QStringView(Lines[i]).left(eq < 0 ? Lines[i].size() : eq).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Splits at the first '=' only, so "a=b=c" gives "b=c". A line without '=' has an empty value.
QString ValuePart(const QString& Line)
{
    const int eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

QString NamePart(const QString& Line)
{
    const int eq = Line.indexOf(u'=');
    return eq < 0 ? Line : Line.left(eq);
}

// Writes Name=Value, replacing the line for Name; an empty value removes the line,
// as the runtime's Values property does.
void SetValueLine(QStringList& Lines, const QString& Name, const QString& Value)
{
    const int i = IndexOfName(Lines, Name);
    if (Value.isEmpty()) {
        if (i >= 0)
            Lines.removeAt(i);
    } else if (i >= 0) {
        // The line keeps its position but takes the spelling of Name given now: setting "KEY" to 2
        // turns "key=1" into "KEY=2".
        Lines[i] = Name + u'=' + Value;
    } else {
        Lines.append(Name + u'=' + Value);
    }
}

} // namespace

// --- Field ------------------------------------------------------------------

bool TDataFieldRW::SysFormatOn() const
{
    // A field without a form counts as not being in system format.
    return FDataFormRW && FDataFormRW->SysFormat();
}

QChar TDataFieldRW::StorageDecimalSeparator() const
{
    // The separator used inside FAsText. The const_cast is needed because the default getter is
    // not const; that getter only asks the form or returns '.'.
    return SysFormatOn() ? SysDecimalSeparator : const_cast<TDataFieldRW*>(this)->GetDefaultDecimalSeparator();
}

// This getter and the two after it ask the form and fall back to fixed values, so a field detached
// from its form still has a usable format.
QChar TDataFieldRW::GetDefaultDateSeparator()
{
    return FDataFormRW ? FDataFormRW->GetDefaultDateSeparator() : QChar(u'-');
}

QString TDataFieldRW::GetDefaultDateFormat()
{
    return FDataFormRW ? FDataFormRW->GetDefaultDateFormat() : QStringLiteral("dd-MM-yyyy");
}

QChar TDataFieldRW::GetDefaultDecimalSeparator()
{
    return FDataFormRW ? FDataFormRW->GetDefaultDecimalSeparator() : QChar(u'.');
}

void TDataFieldRW::SetValueType(ValueType Value)
{
    FValueType = Value;
    FModified = true;
}

// Converts from the as-text format to the storage format before storing. Without a form, or when
// the matching as-text setting is unset, the text is kept as given.
void TDataFieldRW::SetAsText(const QString& Value)
{
    QString stored = Value;
    if (FDataFormRW) {
        if (IsNumber(FValueType)) {
            const QChar sep = FDataFormRW->AsTextDecimalSeparator();
            // A null separator means that no conversion was asked for. With ',' as the as-text
            // separator and '.' in storage, "12,50" is stored as "12.50".
            if (!sep.isNull())
                stored.replace(sep, StorageDecimalSeparator());
        } else if (FValueType == ValueType::vt_Date && !FDataFormRW->AsTextDateFormat().isEmpty()) {
            TDateTime date = 0;
            // Text that does not parse as a date is stored unchanged, so the user's input is not
            // lost. With the as-text format dd.MM.yyyy, '.' as separator and the system format on,
            // "05.03.2024" is stored as "2024-03-05".
            if (ParseDate(Value, FDataFormRW->AsTextDateFormat(), FDataFormRW->AsTextDateSeparator(), date))
                stored = SysFormatOn() ? FormatDate(date, SysDateFormat, u'-')
                                       : FormatDate(date, GetDefaultDateFormat(), GetDefaultDateSeparator());
        }
    }
    FAsText = stored;
    FValueExists = true;
    FModified = true;
}

// The reverse of SetAsText: takes the storage text and presents it with the as-text settings.
// FAsText itself is not changed by reading.
QString TDataFieldRW::GetAsText()
{
    if (!FDataFormRW)
        return FAsText;
    if (IsNumber(FValueType)) {
        const QChar sep = FDataFormRW->AsTextDecimalSeparator();
        if (sep.isNull())
            return FAsText;
        // Works on a copy, because replace() changes the string it is called on.
        QString text = FAsText;
        return text.replace(StorageDecimalSeparator(), sep);
    }
    if (FValueType == ValueType::vt_Date && !FDataFormRW->AsTextDateFormat().isEmpty()) {
        TDateTime date = 0;
        const bool ok = SysFormatOn() ? ParseDate(FAsText, SysDateFormat, u'-', date)
                                      : ParseDate(FAsText, GetDefaultDateFormat(), GetDefaultDateSeparator(), date);
        if (ok)
            return FormatDate(date, FDataFormRW->AsTextDateFormat(), FDataFormRW->AsTextDateSeparator());
    }
    // Reached by other value types, by dates with no as-text format set, and by dates whose stored
    // text does not parse; they all get the raw text.
    return FAsText;
}

void TDataFieldRW::SetnrP(const QString& Value)
{
    if (Value == FnrP)
        return;
    // The form's list keeps fields under this value, so its key must move together with FnrP;
    // otherwise the field could be found only under the old one.
    if (FDataFormRW)
        FDataFormRW->FFieldList.Rekey(this, Value);
    FnrP = Value;
    FModified = true;
}

void TDataFieldRW::SetTxSymbol(const QString& Value)
{
    FTxSymbol = Value;
    FModified = true;
}

void TDataFieldRW::SetCalcLock(bool Value)
{
    FCalcLock = Value;
    FModified = true;
}

void TDataFieldRW::SetValueExists(bool Value)
{
    FValueExists = Value;
    FModified = true;
}

void TDataFieldRW::SetInputTextExists(bool Value)
{
    FInputTextExists = Value;
    FModified = true;
}

// Giving a text also marks it as existing, even when it is empty. To unmark it, call
// SetInputTextExists(false) afterwards. SetOutputText works the same way.
void TDataFieldRW::SetInputText(const QString& Value)
{
    FInputText = Value;
    FInputTextExists = true;
    FModified = true;
}

void TDataFieldRW::SetNotes(const QString& Value)
{
    FNotes = Value;
    FModified = true;
}

void TDataFieldRW::SetOutputTextExists(bool Value)
{
    FOutputTextExists = Value;
    FModified = true;
}

void TDataFieldRW::SetOutputText(const QString& Value)
{
    FOutputText = Value;
    FOutputTextExists = true;
    FModified = true;
}

bool TDataFieldRW::ParseStorageNumber(platform::Extended& Value)
{
    platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    fs.DecimalSeparator = StorageDecimalSeparator();
    fs.ThousandSeparator = QChar();
    return platform::TryStrToFloat(GetAsText(), Value, fs);
}

// Text that is not a number and a number that does not fit Currency both give a default Currency,
// so the caller cannot tell these cases from the value alone.
platform::Currency TDataFieldRW::GetValueAsCurrency()
{
    platform::Extended value = 0;
    platform::Currency result;
    if (!ParseStorageNumber(value) || !platform::Currency::TryFromExtended(value, result))
        return {};
    return result;
}

// Text that is not a number gives 0.0, the same result as a stored zero.
double TDataFieldRW::GetValueAsDouble()
{
    platform::Extended value = 0;
    return ParseStorageNumber(value) ? double(value) : 0.0;
}

void TDataFieldRW::WriteNumber(const QString& Text)
{
    SetAsText(Text);
}

void TDataFieldRW::SetValueAsCurrency(platform::Currency Value)
{
    if (SysFormatOn()) {
        // Formats with the invariant '.' first and then swaps in the system separator. The system
        // format has exactly two decimals, so 12.5 is written with the digits 12 and 50.
        QString text =
            platform::CurrToStrF(Value, platform::TFloatFormat::ffFixed, 2, platform::TFormatSettings::Invariant());
        WriteNumber(text.replace(u'.', SysDecimalSeparator));
        return;
    }
    platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    fs.DecimalSeparator = GetDefaultDecimalSeparator();
    // No thousand separator, so that the stored text holds no grouping characters.
    fs.ThousandSeparator = QChar();
    WriteNumber(platform::CurrToStr(Value, fs));
}

void TDataFieldRW::SetValueAsDouble(double Value)
{
    if (SysFormatOn()) {
        // Only currency keeps two decimals; a float keeps every digit it has.
        QString text = QString::number(Value, 'f', QLocale::FloatingPointShortest);
        WriteNumber(text.replace(u'.', SysDecimalSeparator));
        return;
    }
    platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    fs.DecimalSeparator = GetDefaultDecimalSeparator();
    fs.ThousandSeparator = QChar();
    WriteNumber(platform::FloatToStr(Value, fs));
}

// Tries the system layout before the default one, whatever the form's flag says. Returns 0 when
// neither fits, which is also the result for empty text.
TDateTime TDataFieldRW::GetValueAsDate()
{
    const QString text = GetAsText();
    TDateTime date = 0;
    if (ParseDate(text, SysDateFormat, u'-', date))
        return date;
    if (ParseDate(text, GetDefaultDateFormat(), GetDefaultDateSeparator(), date))
        return date;
    return 0;
}

void TDataFieldRW::SetValueAsDate(TDateTime Value)
{
    QString text;
    if (SysFormatOn())
        text = FormatDate(Value, SysDateFormat, u'-').replace(u'-', GetDefaultDateSeparator());
    else
        text = FormatDate(Value, GetDefaultDateFormat(), GetDefaultDateSeparator());
    SetAsText(text);
}

// --- Form -------------------------------------------------------------------

TDataFormRW::TDataFormRW(const QString& ID, TDateTime CreationDate, bool ASysFormat, int32_t AXmlVersion)
    : Implements(AXmlVersion), FID(ID), FCreationDate(CreationDate), FSysFormat(ASysFormat)
{ }

// Delegates to the shorter constructor and then fills the two further dates directly, so FModified
// is not touched here.
TDataFormRW::TDataFormRW(const QString& ID, TDateTime CreationDate, TDateTime ModificationDate, TDateTime DocDate,
                         bool ASysFormat, int32_t AXmlVersion)
    : TDataFormRW(ID, CreationDate, ASysFormat, AXmlVersion)
{
    FModificationDate = ModificationDate;
    FDocDate = DocDate;
}

TDataFormRW::~TDataFormRW()
{
    // Fields and child forms that others still hold outlive this form: they must not
    // reach back into it.
    for (const auto& entry : FFieldList.Items())
        entry.Object->FDataFormRW = nullptr;
    for (const auto& entry : FChildFormsList.Items())
        entry.Object->FFormList = nullptr;
    // The lists are emptied only after the back pointers are cut, since the loops above need the
    // entries to reach the objects.
    FChildFormsList.Clear();
    FFieldList.Clear();
}

void TDataFormRW::SetVelmaFormParam(const interfaces::TVelmaFormParam& Value)
{
    FVelmaFormParam = Value;
    FModified = true;
}

void TDataFormRW::SetAlias(const QString& Value)
{
    FAlias = Value;
    FModified = true;
}

// Unlike most setters here, this one and SetPackID raise the modified flag only when the value
// really changes.
void TDataFormRW::SetFormSymbol(const QString& Value)
{
    if (Value != FFormSymbol)
        FModified = true;
    FFormSymbol = Value;
}

void TDataFormRW::SetDigX(const QString& Value)
{
    FDigX = Value;
    FModified = true;
}

// An empty or unchanged ID is ignored, so a form cannot lose its ID this way. The holding list is
// rekeyed while FID still has the old value; a form in no list just takes the new one.
void TDataFormRW::SetID(const QString& Value)
{
    if (Value.isEmpty() || Value == FID)
        return;
    if (FFormList)
        FFormList->Rekey(this, Value);
    FID = Value;
}

void TDataFormRW::SetPackID(const QString& Value)
{
    if (Value != FPackID)
        FModified = true;
    FPackID = Value;
}

void TDataFormRW::SetTxID(const QString& Value)
{
    FTxID = Value;
    FModified = true;
}

void TDataFormRW::SetUserCaption(const QString& Value)
{
    FUserCaption = Value;
    FModified = true;
}

platform::IntfPtr<interfaces::IDataFieldRW> TDataFormRW::GetDataField(int32_t Index)
{
    return platform::IntfPtr<interfaces::IDataFieldRW>(FFieldList.At(Index));
}

platform::IntfPtr<interfaces::IDataFormRW> TDataFormRW::GetChildFormsI(int32_t Index)
{
    return platform::IntfPtr<interfaces::IDataFormRW>(FChildFormsList.At(Index));
}

// A missing parameter and one without a value both give an empty string.
QString TDataFormRW::GetFormParam(const QString& ParamName)
{
    const int i = IndexOfName(FFormParam, ParamName);
    return i < 0 ? QString() : ValuePart(FFormParam[i]);
}

// An empty Value deletes the parameter's line. The form counts as modified even if nothing
// changed.
void TDataFormRW::SetFormParam(const QString& ParamName, const QString& Value)
{
    SetValueLine(FFormParam, ParamName, Value);
    FModified = true;
}

// An index out of range gives an empty string, here and in GetDataEx, so callers may probe past
// the end.
QString TDataFormRW::GetDataExName(int32_t Index)
{
    return Index >= 0 && Index < FDataEx.size() ? NamePart(FDataEx[Index]) : QString();
}

QString TDataFormRW::GetDataEx(int32_t Index)
{
    return Index >= 0 && Index < FDataEx.size() ? ValuePart(FDataEx[Index]) : QString();
}

QString TDataFormRW::GetDataExByName(const QString& DataExName)
{
    const int i = IndexOfName(FDataEx, DataExName);
    return i < 0 ? QString() : ValuePart(FDataEx[i]);
}

void TDataFormRW::SetDataExByName(const QString& DataExName, const QString& Value)
{
    SetValueLine(FDataEx, DataExName, Value);
    FModified = true;
}

void TDataFormRW::DataExDeleteByName(const QString& DataExName)
{
    const int i = IndexOfName(FDataEx, DataExName);
    if (i >= 0)
        FDataEx.removeAt(i);
}

void TDataFormRW::SetNotes(const QString& Value)
{
    FNotes = Value;
    FModified = true;
}

// Value goes into FAsText as it is, without the conversion SetAsText does, so it must already be
// in the storage format.
platform::IntfPtr<interfaces::IDataFieldRW> TDataFormRW::AddField(const QString& NrPola, const QString& TxSymbol,
                                                                  const QString& Value, ValueType AValueType)
{
    // This pointer holds the new field while the list takes it in and the members below are
    // filled.
    platform::IntfPtr<TDataFieldRW> field(core::New<TDataFieldRW>(FXmlVersion));
    FFieldList.Add(NrPola, field.Get());
    field->FDataFormRW = this;
    field->FnrP = NrPola;
    field->FTxSymbol = TxSymbol;
    field->FValueType = AValueType;
    field->FAsText = Value;
    FModified = true;
    return platform::IntfPtr<interfaces::IDataFieldRW>(field.Get());
}

void TDataFormRW::AddField(TDataFieldRW* AField)
{
    FModified = true;
    // The key is read from the field here, so its number must be set before the call. The field
    // then takes over this form's XML version.
    FFieldList.Add(AField->FnrP, AField);
    AField->FDataFormRW = this;
    AField->SetXmlVersion(FXmlVersion);
}

// The field knows its form, and so its formats, but is not yet in FFieldList: lookups and the
// modified check do not see it until AddField is called with it.
platform::IntfPtr<TDataFieldRW> TDataFormRW::CreateField()
{
    platform::IntfPtr<TDataFieldRW> field(core::New<TDataFieldRW>(3));
    field->FDataFormRW = this;
    return field;
}

void TDataFormRW::DeleteField(TDataFieldRW* Field)
{
    const int i = FFieldList.IndexOfObject(Field);
    if (i < 0)
        return;
    // Take moves the field out of the list, and this reference keeps it alive long enough to clear
    // its back pointer. Others who hold the field can go on using it without the form.
    platform::IntfPtr<TDataFieldRW> taken = FFieldList.Take(i);
    taken->FDataFormRW = nullptr;
    FModified = true;
}

// Looks the field up by its list key, which is the number given to AddField and not FTxSymbol.
// When nothing is found FieldType keeps the caller's value, so set it beforehand.
QString TDataFormRW::GetDataFieldValueBySymbol(const QString& FieldSymbol, ValueType& FieldType)
{
    TDataFieldRW* field = FFieldList.Find(FieldSymbol);
    if (!field)
        return {};
    FieldType = field->GetValueType();
    return field->GetAsText();
}

platform::IntfPtr<interfaces::IDataFieldRW> TDataFormRW::FindDataField(const QString& FieldSymbol)
{
    return platform::IntfPtr<interfaces::IDataFieldRW>(FFieldList.Find(FieldSymbol));
}

// Goes through the setters rather than the members, so that the settings also reach the child's
// own children.
void TDataFormRW::CopyAsTextSettingsTo(TDataFormRW* Child) const
{
    Child->SetAsTextDateFormat(FAsTextDateFormat);
    Child->SetAsTextDateSeparator(FAsTextDateSeparator);
    Child->SetAsTextDecimalSeparator(FAsTextDecimalSeparator);
}

// The child takes on this form's system-format flag, XML version and as-text settings. ID and
// CreationDate are used as given: no GUID or current time is put in for empty ones, unlike in the
// container's NewFormObject.
platform::IntfPtr<interfaces::IDataFormRW> TDataFormRW::NewChildForm(const QString& ID, TDateTime CreationDate)
{
    platform::IntfPtr<TDataFormRW> child(core::New<TDataFormRW>(ID, CreationDate, FSysFormat, FXmlVersion));
    child->FIsChildForm = true;
    FChildFormsList.Add(ID, child.Get());
    // Lets the child's SetID rekey this list; DeleteChildForm and the destructor must clear it
    // again, because the list is a member of this form.
    child->FFormList = &FChildFormsList;
    child->FVelmaFormParam = FVelmaFormParam;
    child->FWellFormated = FWellFormated;
    CopyAsTextSettingsTo(child.Get());
    FModified = true;
    return platform::IntfPtr<interfaces::IDataFormRW>(child.Get());
}

void TDataFormRW::DeleteChildForm(interfaces::IDataFormRW* ChildForm)
{
    for (int i = 0; i < FChildFormsList.Count(); ++i) {
        // The cast brings the stored object to the same interface type as the argument, so that
        // the two pointers can be compared. An unknown form changes nothing.
        if (static_cast<interfaces::IDataFormRW*>(FChildFormsList.At(i)) == ChildForm) {
            platform::IntfPtr<TDataFormRW> taken = FChildFormsList.Take(i);
            taken->FFormList = nullptr;
            FModified = true;
            return;
        }
    }
}

// True marks only this form, while false goes down through all fields and child forms.
void TDataFormRW::SetModified(bool Value)
{
    FModified = Value;
    if (!Value) {
        for (const auto& entry : FFieldList.Items())
            entry.Object->SetModified(false);
        // A modified child would make this form modified again at once.
        for (const auto& entry : FChildFormsList.Items())
            entry.Object->SetModified(false);
    }
}

// A change found below is remembered in FModified, so later calls return at once. The form then
// stays modified even if that field or child is reset on its own; SetModified(false) on this form
// clears both.
bool TDataFormRW::GetModified()
{
    if (FModified)
        return true;
    for (const auto& entry : FFieldList.Items())
        if (entry.Object->GetModified())
            return FModified = true;
    for (const auto& entry : FChildFormsList.Items())
        if (entry.Object->GetModified())
            return FModified = true;
    return false;
}

// Reading the error also clears it: a second call returns an empty string until a new error is
// set.
QString TDataFormRW::GetLastErrorText()
{
    return std::exchange(FLastErrorText, QString());
}

// Goes down the whole tree, since each child passes the value on to its own children. The two
// setters below do the same. None of them raises the modified flag, as stored text is not
// affected.
void TDataFormRW::SetAsTextDateFormat(const QString& Value)
{
    FAsTextDateFormat = Value;
    for (const auto& entry : FChildFormsList.Items())
        entry.Object->SetAsTextDateFormat(Value);
}

void TDataFormRW::SetAsTextDateSeparator(QChar Value)
{
    FAsTextDateSeparator = Value;
    for (const auto& entry : FChildFormsList.Items())
        entry.Object->SetAsTextDateSeparator(Value);
}

void TDataFormRW::SetAsTextDecimalSeparator(QChar Value)
{
    FAsTextDecimalSeparator = Value;
    for (const auto& entry : FChildFormsList.Items())
        entry.Object->SetAsTextDecimalSeparator(Value);
}

// --- Container --------------------------------------------------------------

TDataFormReadWrite::TDataFormReadWrite(bool ASysFormatDefault, int32_t AXmlVersion)
    : Implements(AXmlVersion), FSysFormatDefault(ASysFormatDefault)
{ }

// Forms that others still hold outlive the container, so their pointer to FFormList, a member of
// it, must be cleared first.
TDataFormReadWrite::~TDataFormReadWrite()
{
    for (const auto& entry : FFormList.Items())
        entry.Object->SetFormList(nullptr);
    FFormList.Clear();
}

TDataFormRW* TDataFormReadWrite::CreateFormObject(const QString& ID, TDateTime CreationDate, int32_t AXmlVersion)
{
    return core::New<TDataFormRW>(ID, CreationDate, FSysFormatDefault, AXmlVersion);
}

// Puts a form in the container and overwrites its settings with the container's. The list key is
// read from the form at this point, so the ID must be final or be changed later through SetID,
// which rekeys the list.
void TDataFormReadWrite::Adopt(TDataFormRW* Form)
{
    FFormList.Add(Form->GetID(), Form);
    Form->SetFormList(&FFormList);
    Form->SetVelmaFormParamQuiet(FVelmaFormParam);
    Form->SetWellFormated(FWellFormated);
    Form->SetAsTextDateFormat(FAsTextDateFormat);
    Form->SetAsTextDateSeparator(FAsTextDateSeparator);
    Form->SetAsTextDecimalSeparator(FAsTextDecimalSeparator);
    FModified = true;
}

// A zero CreationDate means the current time and an empty ID means a new GUID. The returned
// pointer is a plain one and the form already belongs to the container's list.
TDataFormRW* TDataFormReadWrite::NewFormObject(const QString& ID, TDateTime CreationDate, int32_t AXmlVersion)
{
    const TDateTime created = CreationDate == 0 ? platform::Now() : CreationDate;
    TDataFormRW* form = CreateFormObject(ID.isEmpty() ? NewGuidText() : ID, created, AXmlVersion);
    Adopt(form);
    return form;
}

TDataFormRW* TDataFormReadWrite::NewFormObject(const QString& ID, TDateTime CreationDate, TDateTime ModificationDate,
                                               TDateTime DocDate, int32_t AXmlVersion)
{
    TDataFormRW* form = NewFormObject(ID, CreationDate, AXmlVersion);
    // The two dates are set after adoption, as the shorter overload only takes the creation date.
    form->SetModificationDate(ModificationDate);
    form->SetDocDate(DocDate);
    return form;
}

platform::IntfPtr<interfaces::IDataFormRW> TDataFormReadWrite::NewForm(const QString& ID, TDateTime CreationDate,
                                                                       TDateTime ModificationDate, TDateTime DocDate)
{
    return platform::IntfPtr<interfaces::IDataFormRW>(NewFormObject(ID, CreationDate, ModificationDate, DocDate, 3));
}

void TDataFormReadWrite::AddDataForm(TDataFormRW* DataForm)
{
    // The ID must be there before Adopt, which uses it as the list key.
    if (DataForm->GetID().isEmpty())
        DataForm->SetID(NewGuidText());
    Adopt(DataForm);
}

platform::IntfPtr<interfaces::IDataFormRW> TDataFormReadWrite::GetForms(int32_t Index)
{
    return platform::IntfPtr<interfaces::IDataFormRW>(FFormList.At(Index));
}

void TDataFormReadWrite::Delete(int Index)
{
    if (Index < 0 || Index >= FFormList.Count())
        return;
    FModified = true;
    // The reference keeps the form alive after it leaves the list, so its list pointer can still
    // be cleared. An index out of range does nothing.
    platform::IntfPtr<TDataFormRW> taken = FFormList.Take(Index);
    taken->SetFormList(nullptr);
}

void TDataFormReadWrite::Delete(interfaces::IDataFormRW* FormRW)
{
    // Returning straight after the removal matters, because the later indexes shift down by one.
    for (int i = 0; i < FFormList.Count(); ++i)
        if (static_cast<interfaces::IDataFormRW*>(FFormList.At(i)) == FormRW)
            return Delete(i);
}

// Detaches the forms before emptying the list, as the destructor does, since forms held elsewhere
// live on. The container can be filled again, and its as-text settings stay.
void TDataFormReadWrite::Clear()
{
    for (const auto& entry : FFormList.Items())
        entry.Object->SetFormList(nullptr);
    FFormList.Clear();
    FVelmaFormDef.clear();
}

void TDataFormReadWrite::SetModified(bool Value)
{
    FModified = Value;
    if (!Value)
        for (const auto& entry : FFormList.Items())
            entry.Object->SetModified(false);
}

// Each form checks its own fields and children in turn, so one call covers the whole tree. A hit
// is kept in FModified until SetModified(false) is called here.
bool TDataFormReadWrite::GetModified()
{
    if (FModified)
        return true;
    for (const auto& entry : FFormList.Items())
        if (entry.Object->GetModified())
            return FModified = true;
    return false;
}

// Stored for forms adopted later and passed on at once to those already in the list, so the order
// of setting formats and adding forms does not matter. The two separator setters follow the same
// rule.
void TDataFormReadWrite::SetAsTextDateFormat(const QString& Value)
{
    FAsTextDateFormat = Value;
    for (const auto& entry : FFormList.Items())
        entry.Object->SetAsTextDateFormat(Value);
}

void TDataFormReadWrite::SetAsTextDateSeparator(QChar Value)
{
    FAsTextDateSeparator = Value;
    for (const auto& entry : FFormList.Items())
        entry.Object->SetAsTextDateSeparator(Value);
}

void TDataFormReadWrite::SetAsTextDecimalSeparator(QChar Value)
{
    FAsTextDecimalSeparator = Value;
    for (const auto& entry : FFormList.Items())
        entry.Object->SetAsTextDecimalSeparator(Value);
}

} // namespace store
