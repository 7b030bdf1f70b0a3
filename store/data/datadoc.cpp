/*
 * Holds one document's fields in memory and records whether they have changed since the last load
 * or save. Setters pass through Change, SetIDList or SetDataEx, which raise FIsModified only on a
 * real difference. SetData and SetDataEx also raise FDataGiven, which lets the data file replace
 * stored data that did not unpack. The data file fills a record through these same setters, so it
 * must clear the flags with SetIsModified(false) once loading is done.
 */
#include "store/data/datadoc.h"

#include "core/base/interfacedobject.h"
#include "platform/runtime/stringlist.h"
#include "store/data/hiddeninfoids.h"

namespace store {

namespace {

std::unique_ptr<platform::TStringList> NewIDList()
{
    // Strict splitting breaks the text at semicolons only, so a space stays inside an ID: "A;B C"
    // gives "A" and "B C".
    auto list = std::make_unique<platform::TStringList>();
    list->SetDelimiter(u';');
    list->SetStrictDelimiter(true);
    return list;
}

// A null list stands for no IDs, so it answers like an index out of range: with an empty string.
QString ListEntry(const platform::TStringList* List, int32_t Index)
{
    if (!List || Index < 0 || Index >= List->Count())
        return QString();
    return List->Strings(Index);
}

} // namespace

// The fields are set directly, so a new record starts unmodified. FDataEx exists from here on, and
// the extra data methods use it without a null check.
TFormularzeZUV_DataDoc::TFormularzeZUV_DataDoc(const QString& AID, const QString& AFormulSymbol)
    : FDataEx(std::make_unique<platform::TStringList>()),
      FFontName(QStringLiteral("Arial")),
      FFormulSymbol(AFormulSymbol),
      FID(AID)
{ }

// Defined here because the header only forward-declares TStringList, and unique_ptr needs the
// complete type to delete it.
TFormularzeZUV_DataDoc::~TFormularzeZUV_DataDoc() = default;

// Setting a value and then setting it back leaves the record marked, because nothing here lowers
// the flag.
template <class T>
void TFormularzeZUV_DataDoc::Change(T& Field, const T& Value)
{
    if (Field == Value)
        return;
    Field = Value;
    FIsModified = true;
}

// The hidden-info list keeps its own flag, so a caller that wants the record unmodified has to
// clear both.
bool TFormularzeZUV_DataDoc::IsModified()
{
    return FIsModified || (FHiddenInfoIDs && FHiddenInfoIDs->GetIsModified());
}

QStringList TFormularzeZUV_DataDoc::DataExNames() const
{
    QStringList names;
    names.reserve(FDataEx->Count());
    for (int i = 0; i < FDataEx->Count(); ++i)
        names.append(FDataEx->Names(i));
    return names;
}

QString TFormularzeZUV_DataDoc::GetParentDataDocsID()
{
    return FParentDataDocsID ? FParentDataDocsID->DelimitedText() : QString();
}

QString TFormularzeZUV_DataDoc::GetChildDataDocsID()
{
    return FChildDataDocsID ? FChildDataDocsID->DelimitedText() : QString();
}

// Created on first request and then shared, so edits made through the returned pointer show up in
// IsModified.
platform::IntfPtr<IFormularzeZUV_HiddenInfoIDs> TFormularzeZUV_DataDoc::HiddenInfoIDs()
{
    if (!FHiddenInfoIDs)
        FHiddenInfoIDs = core::NewIntf<IFormularzeZUV_HiddenInfoIDs, THiddenInfoIDS>();
    return FHiddenInfoIDs;
}

void TFormularzeZUV_DataDoc::SetAlwaysNullVisibleInCurrencyResult(bool Value)
{
    Change(FAlwaysNullVisibleInCurrencyResult, Value);
}

void TFormularzeZUV_DataDoc::SetAlwaysNullVisibleInNumbersResult(bool Value)
{
    Change(FAlwaysNullVisibleInNumbersResult, Value);
}

void TFormularzeZUV_DataDoc::SetZakKwotBezDec(bool Value)
{
    Change(FZakKwotBezDec, Value);
}

void TFormularzeZUV_DataDoc::SetData(const QString& Value)
{
    // Compared before Change overwrites the field; afterwards the two would always be equal.
    if (FData != Value)
        FDataGiven = true;
    Change(FData, Value);
}

void TFormularzeZUV_DataDoc::SetDateFormat(const QString& Value)
{
    Change(FDateFormat, Value);
}

void TFormularzeZUV_DataDoc::SetDateSeparator(QChar Value)
{
    Change(FDateSeparator, Value);
}

void TFormularzeZUV_DataDoc::SetDecimalSeparator(QChar Value)
{
    Change(FDecimalSeparator, Value);
}

void TFormularzeZUV_DataDoc::SetFontColor(uint32_t Value)
{
    Change(FFontColor, Value);
}

void TFormularzeZUV_DataDoc::SetFontName(const QString& Value)
{
    Change(FFontName, Value);
}

void TFormularzeZUV_DataDoc::SetFontStyles(TDataDocFontStyles Value)
{
    Change(FFontStyles, Value);
}

void TFormularzeZUV_DataDoc::SetNotes(const QString& Value)
{
    Change(FNotes, Value);
}

// An empty value drops the list, which keeps null as the one form of "no IDs".
void TFormularzeZUV_DataDoc::SetIDList(std::unique_ptr<platform::TStringList>& List, const QString& Value)
{
    if (Value == (List ? List->DelimitedText() : QString()))
        return;
    if (Value.isEmpty()) {
        List.reset();
    } else {
        if (!List)
            List = NewIDList();
        List->SetDelimitedText(Value);
    }
    FIsModified = true;
}

void TFormularzeZUV_DataDoc::SetParentDataDocsID(const QString& Value)
{
    SetIDList(FParentDataDocsID, Value);
}

void TFormularzeZUV_DataDoc::SetChildDataDocsID(const QString& Value)
{
    SetIDList(FChildDataDocsID, Value);
}

void TFormularzeZUV_DataDoc::SetTerminatesAmountWithoutDecimal(bool Value)
{
    Change(FTerminatesAmountWithoutDecimal, Value);
}

void TFormularzeZUV_DataDoc::SetThousandSeparator(QChar Value)
{
    Change(FThousandSeparator, Value);
}

void TFormularzeZUV_DataDoc::SetUpperCaseOutputText(bool Value)
{
    Change(FUpperCaseOutputText, Value);
}

void TFormularzeZUV_DataDoc::SetUseThousandSeparator(bool Value)
{
    Change(FUseThousandSeparator, Value);
}

void TFormularzeZUV_DataDoc::SetUserCaption(const QString& Value)
{
    Change(FUserCaption, Value);
}

void TFormularzeZUV_DataDoc::SetDataAreaID(const QString& Value)
{
    QString normalised = Value;
    if (!Value.isEmpty()) {
        platform::TStringList parts;
        // Sorting is turned on before the text is read, since dupIgnore works only in a sorted
        // list. "B,A,B" becomes "A,B", so the same areas in another order do not count as a
        // change.
        parts.SetSorted(true);
        parts.SetDuplicates(platform::TDuplicates::dupIgnore);
        parts.SetStrictDelimiter(true);
        parts.SetDelimitedText(Value);
        normalised = parts.CommaText();
    }
    Change(FDataAreaID, normalised);
}

void TFormularzeZUV_DataDoc::SetAlias(const QString& Value)
{
    Change(FAlias, Value);
}

QString TFormularzeZUV_DataDoc::GetDataEx(const QString& Name)
{
    return FDataEx->Values(Name);
}

void TFormularzeZUV_DataDoc::SetDataEx(const QString& Name, const QString& Value)
{
    const int index = FDataEx->IndexOfName(Name);
    const QString current = index >= 0 ? FDataEx->ValueFromIndex(index) : QString();
    // Setting an existing name to its current value, or an absent name to empty, changes nothing.
    // Past this line an empty Value therefore means index is valid for Delete.
    if (index >= 0 ? current == Value : Value.isEmpty())
        return;
    if (Value.isEmpty())
        FDataEx->Delete(index);
    else if (index >= 0)
        FDataEx->SetValueFromIndex(index, Value);
    else
        FDataEx->Add(Name + u'=' + Value);
    FIsModified = true;
    FDataGiven = true;
}

// Positions shift down when SetDataEx removes an entry; DataExNames gives a copy that can be
// walked during such changes.
QString TFormularzeZUV_DataDoc::GetDataExName(int32_t Index)
{
    if (Index < 0 || Index >= FDataEx->Count())
        return QString();
    return FDataEx->Names(Index);
}

int32_t TFormularzeZUV_DataDoc::DataExCount()
{
    return FDataEx->Count();
}

QString TFormularzeZUV_DataDoc::GetChildDataDocID(int32_t Index)
{
    return ListEntry(FChildDataDocsID.get(), Index);
}

int32_t TFormularzeZUV_DataDoc::ChildDataDocIDCount()
{
    return FChildDataDocsID ? FChildDataDocsID->Count() : 0;
}

QString TFormularzeZUV_DataDoc::GetParentDataDocID(int32_t Index)
{
    return ListEntry(FParentDataDocsID.get(), Index);
}

int32_t TFormularzeZUV_DataDoc::ParentDataDocIDCount()
{
    return FParentDataDocsID ? FParentDataDocsID->Count() : 0;
}

// The data file also calls this and SetDateModify while saving; the mark they leave is cleared
// only after the write succeeds.
void TFormularzeZUV_DataDoc::SetDateCreate(platform::TDateTime Value)
{
    Change(FDateCreate, Value);
}

void TFormularzeZUV_DataDoc::SetDateModify(platform::TDateTime Value)
{
    Change(FDateModify, Value);
}

} // namespace store
