/*
 * Wraps one engine document and forwards values, formats, errors and calculation to it, while
 * keeping titles, captions, dates, ID lists and hidden errors itself. The constructor enters the
 * object in a main-thread list and hands the engine a callback object; the destructor undoes both.
 * There are two modified states: the engine's flag, and a local one that also remembers an engine
 * flag seen earlier. The text of GetAsString and SetAsString is cached until the document is
 * marked modified. Data stream requests come back through the callback to DataStream, which asks
 * an automation sink before the database.
 */
#include "model/newer/documentdata.h"

#include "core/text/textutils.h"
#include "interfaces/dataformrw.h"
#include "interfaces/enginedocument.h"
#include "interfaces/vkd5intf.h"
#include "model/newer/fieldformat.h"
#include "model/newer/notes.h"
#include "model/newer/services.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"

#include <algorithm>

namespace model {

using interfaces::IFormularzeZUV_DataField;
using platform::IntfPtr;

namespace {

// Built on the first call, so it is ready when the first document registers. The raw pointers own
// nothing, and the vector has no lock, which is why its users check for the main thread.
std::vector<TVKD5DaneDokumentu*>& LiveList()
{
    static std::vector<TVKD5DaneDokumentu*> list;
    return list;
}

const QString kGlobal = QStringLiteral("errGlobal!");
// ID of the note on the whole form. Notes on fields use the field's symbol in the same place, so
// SaveNotesList tests for this one first.
const QString kFormData = QStringLiteral("FormData");

// Section IDs as the engine takes them: one per line.
QString Joined(const QStringList& ids)
{
    return ids.join(QStringLiteral("\r\n"));
}

IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> GlobalHiddenErrors()
{
    const interfaces::TGetGlobalnaListaUkrytychBledow get = platform::Service<interfaces::HiddenErrorListService>();
    return get ? get() : nullptr;
}

std::unique_ptr<platform::TStringList> NewHideErrorList()
{
    auto list = std::make_unique<platform::TStringList>();
    // Case and duplicate rules are set before the list turns sorted, because a sorted list needs
    // its compare rule to find equal entries. With these settings adding "a#1" after "A#1" keeps
    // one entry.
    list->SetDuplicates(platform::TDuplicates::dupIgnore);
    list->SetCaseSensitive(false);
    list->SetSorted(true);
    return list;
}

} // namespace

// The reference is to the live vector itself, not a copy: creating or destroying a document while
// looping over it invalidates the iterators, so a caller that may do either has to copy the vector
// first.
const std::vector<TVKD5DaneDokumentu*>& LiveDocumentData()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return LiveList();
}

// Stands between the engine and the document. It keeps a plain pointer to its owner, because a
// counted one would close a ring from document to callback and back, and neither would be freed.
class TVKD5DaneDokumentu::TOnGetDataStreamObj
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IOnGetDataStream>
{
public:
    explicit TOnGetDataStreamObj(TVKD5DaneDokumentu* AOwner) : FDaneDokumentu(AOwner) { }
    // After Detach the answer is a null string, so a late request through a callback that is still
    // held does not reach the destroyed document.
    QString GetDataStream(const QString& ASymbol, const QString& DataArea) override
    {
        return FDaneDokumentu ? FDaneDokumentu->DataStream(ASymbol, DataArea, false) : QString();
    }
    QString GetDataStreamDefault(const QString& ASymbol, const QString& DataArea) override
    {
        return FDaneDokumentu ? FDaneDokumentu->DataStream(ASymbol, DataArea, true) : QString();
    }
    void Detach() { FDaneDokumentu = nullptr; }

private:
    TVKD5DaneDokumentu* FDaneDokumentu;
};

TVKD5DaneDokumentu::TVKD5DaneDokumentu(interfaces::IFormularzeZUV_Doc* ADataFields,
                                       IVKD5DefinicjaFormularza* ADefFormul, const QString& ADataArea)
{
    // The check comes before anything is registered, so a failed call leaves no entry in the live
    // list and no callback in the engine.
    if (!ADataFields)
        throw platform::Exception(QStringLiteral("Brak IFormularzeZUV_Doc"));
    FHideErrorList = NewHideErrorList();
    platform::CheckMainThread(Q_FUNC_INFO);
    LiveList().push_back(this);
    FFormularzeZUV_Doc = ADataFields;
    FFormularzeZUV_Doc->SetDataArea(ADataArea);
    // Read back from the engine rather than taken from ADataArea, so it holds the area the engine
    // settled on. The value "*" is treated as still open; see SetDataArea.
    FOrgDataArea = FFormularzeZUV_Doc->GetDataArea();
    FOnGetDataStream = core::New<TOnGetDataStreamObj>(this);
    if (ADefFormul) {
        interfaces::IFormularzeZUV_Doc* doc = FFormularzeZUV_Doc.Get();
        // A null QChar or an empty format counts as unset, so a document with its own choice keeps
        // it. The flag beside a separator goes with it: if ',' is already set, the default for
        // amounts without decimals is not taken either.
        if (doc->GetDecimalSeparator().isNull()) {
            doc->SetDecimalSeparator(ADefFormul->GetDefaultDecimalChar());
            doc->SetTerminatesAmountWithoutDecimal(ADefFormul->GetDefaultTerminatesAmountWithoutDecimal());
        }
        if (doc->GetThousandSeparator().isNull()) {
            doc->SetThousandSeparator(ADefFormul->GetDefaultThousadChar());
            doc->SetUseThousandsSeparator(ADefFormul->GetDefaultUseThousandChar());
        }
        if (doc->GetDateSeparator().isNull())
            doc->SetDateSeparator(ADefFormul->GetDefaultDateChar());
        if (doc->GetDateFormat().isEmpty())
            doc->SetDateFormat(ADefFormul->GetDefaultDateFormat());
    }
    FFormularzeZUV_Doc->SetOnGetDataStream(FOnGetDataStream.Get());
    FDataEx = std::make_unique<platform::TStringList>();
}

TVKD5DaneDokumentu::~TVKD5DaneDokumentu()
{
    // The engine may outlive this object: it must stop asking it first.
    if (FFormularzeZUV_Doc)
        FFormularzeZUV_Doc->SetOnGetDataStream(nullptr);
    // The cast holds because the constructor is the one place that sets this member. Detaching
    // after the engine has let go covers the case where something else still holds the callback.
    static_cast<TOnGetDataStreamObj*>(FOnGetDataStream.Get())->Detach();
    platform::CheckMainThread(Q_FUNC_INFO);
    auto& list = LiveList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// --- forwarding to the engine ---------------------------------------------------------------

void TVKD5DaneDokumentu::Calculate(IFormularzeZUV_DataField* ASenderDataField, bool TestOnly, bool CheckingDetailed,
                                   bool FormatOnly, bool FullCalc)
{
    FFormularzeZUV_Doc->Calculate(ASenderDataField, TestOnly, CheckingDetailed, FormatOnly, FullCalc);
}

void TVKD5DaneDokumentu::ClearData()
{
    FFormularzeZUV_Doc->DataFieldsClear();
    // Goes through SetIsModified so that the cached text is dropped as well; otherwise SetAsString
    // with the text from before the clearing would return early and leave the fields empty.
    SetIsModified(true);
}

IVKD5DaneDokumentu::FieldPtr TVKD5DaneDokumentu::DataFieldBySymbol(const QString& ASymbol, bool CreateNotExists)
{
    return FFormularzeZUV_Doc->DataFieldBySymbol(ASymbol, CreateNotExists, 0);
}

int32_t TVKD5DaneDokumentu::DataFieldCount()
{
    return FFormularzeZUV_Doc->DataFieldCount();
}
IVKD5DaneDokumentu::FieldPtr TVKD5DaneDokumentu::DataFieldNext(IFormularzeZUV_DataField* ADataField)
{
    return FFormularzeZUV_Doc->DataFieldNext(ADataField);
}
int32_t TVKD5DaneDokumentu::ErrorCount()
{
    return FFormularzeZUV_Doc->ErrorCount();
}
interfaces::TFormularzeZUV_ErrorRange TVKD5DaneDokumentu::ErrorRange()
{
    return FFormularzeZUV_Doc->ErrorRange();
}
bool TVKD5DaneDokumentu::GetAlwaysNullVisibleInCurrencyResult()
{
    return FFormularzeZUV_Doc->GetAlwaysNullVisibleInCurrencyResult();
}
bool TVKD5DaneDokumentu::GetAlwaysNullVisibleInNumbersResult()
{
    return FFormularzeZUV_Doc->GetAlwaysNullVisibleInNumbersResult();
}
bool TVKD5DaneDokumentu::GetZakKwotBezDec()
{
    return FFormularzeZUV_Doc->GetZakKwotBezDec();
}
bool TVKD5DaneDokumentu::GetAsDataRW(interfaces::IDataFormRW* ARecord, bool ASysFormat,
                                     const QStringList& OnlyDataLinkSectionsID,
                                     const QStringList& ExcludeDataLinkSectionsID)
{
    return FFormularzeZUV_Doc->GetAsDataRW(ARecord, ASysFormat, Joined(OnlyDataLinkSectionsID),
                                           Joined(ExcludeDataLinkSectionsID));
}
bool TVKD5DaneDokumentu::GetCrossedFieldsBlank()
{
    return FFormularzeZUV_Doc->GetCrossedFieldsBlank();
}
QString TVKD5DaneDokumentu::GetDataArea()
{
    return FFormularzeZUV_Doc->GetDataArea();
}
QString TVKD5DaneDokumentu::GetOrgDataArea()
{
    // While the first area is still "*", the current one stands in for it. Once SetDataArea has
    // stored a concrete area, later changes no longer show here.
    return FOrgDataArea == u"*" ? GetDataArea() : FOrgDataArea;
}
IVKD5DaneDokumentu::FieldPtr TVKD5DaneDokumentu::GetDataField(int32_t Index)
{
    return FFormularzeZUV_Doc->GetDataFields(Index);
}
QString TVKD5DaneDokumentu::GetDataStreamAsString()
{
    return FFormularzeZUV_Doc->GetDataStreamsAsString();
}
QChar TVKD5DaneDokumentu::GetDateChar()
{
    return FFormularzeZUV_Doc->GetDateSeparator();
}
QString TVKD5DaneDokumentu::GetDateFormat()
{
    return FFormularzeZUV_Doc->GetDateFormat();
}
QChar TVKD5DaneDokumentu::GetDecimalChar()
{
    return FFormularzeZUV_Doc->GetDecimalSeparator();
}
platform::IntfPtr<interfaces::IFormularzeZUV_Error> TVKD5DaneDokumentu::GetErrors(int32_t Index)
{
    return FFormularzeZUV_Doc->GetErrors(Index);
}
void TVKD5DaneDokumentu::AddError(const QString& ErrorID, interfaces::TFormularzeZUV_ErrorRange Range,
                                  const QString& ErrorText, const QString& ExtendedText, const QString& HelpURL)
{
    FFormularzeZUV_Doc->AddError(ErrorID, Range, ErrorText, ExtendedText, HelpURL);
}
void TVKD5DaneDokumentu::DeleteError(const QString& Text)
{
    FFormularzeZUV_Doc->DeleteError(Text);
}
IntfPtr<interfaces::IFormularzeZUV_Doc> TVKD5DaneDokumentu::GetFormularzeZUV_Doc()
{
    return FFormularzeZUV_Doc;
}
QString TVKD5DaneDokumentu::GetID()
{
    return FFormularzeZUV_Doc->GetID();
}
bool TVKD5DaneDokumentu::GetIsModified()
{
    return FIsModified || GetModifiedFlag();
}
bool TVKD5DaneDokumentu::GetModifiedFlag()
{
    // An engine flag seen set is copied into FIsModified, so GetIsModified stays true even if the
    // engine's flag is reset later. The return value is the engine's flag alone.
    const bool modified = FFormularzeZUV_Doc->GetModifiedFlag();
    if (modified)
        FIsModified = true;
    return modified;
}
QString TVKD5DaneDokumentu::GetNotes()
{
    return FFormularzeZUV_Doc->GetNotes();
}
bool TVKD5DaneDokumentu::GetTerminatesAmountWithoutDecimal()
{
    return FFormularzeZUV_Doc->GetTerminatesAmountWithoutDecimal();
}
QChar TVKD5DaneDokumentu::GetThousadChar()
{
    return FFormularzeZUV_Doc->GetThousandSeparator();
}
QString TVKD5DaneDokumentu::GetTitle()
{
    // The engine's default caption is asked for once and then kept, so later changes in the engine
    // do not alter the title. Setting an empty title makes the next call ask again.
    if (FTitle.isEmpty())
        FTitle = FFormularzeZUV_Doc->DefaultCaption(false);
    return FTitle;
}
bool TVKD5DaneDokumentu::GetUpperCaseOutputText()
{
    return FFormularzeZUV_Doc->GetUpperCaseOutputText();
}
bool TVKD5DaneDokumentu::GetUseThousandChar()
{
    return FFormularzeZUV_Doc->GetUseThousandsSeparator();
}

QString TVKD5DaneDokumentu::GetUserCaption()
{
    QString caption = FUserCaption.isEmpty() ? FFormularzeZUV_Doc->DefaultCaption(false) : FUserCaption;
    // The pair goes first so that a Windows line end becomes one space: "A\r\nB" gives "A B",
    // while replacing the single characters first would give two spaces.
    caption.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    caption.replace(u'\r', u' ');
    caption.replace(u'\n', u' ');
    return caption;
}

void TVKD5DaneDokumentu::SetDateCreate(platform::TDateTime Value)
{
    if (Value != FDateCreate) {
        FDateCreate = Value;
        FIsModified = true;
    }
}

void TVKD5DaneDokumentu::SetDateModify(platform::TDateTime Value)
{
    if (Value != FDateModify) {
        FDateModify = Value;
        FIsModified = true;
    }
}

platform::TDateTime TVKD5DaneDokumentu::GetDateCreate()
{
    // Zero is the unset value. The current time is returned but not stored, so two calls on an
    // undated document can differ.
    return FDateCreate == 0 ? platform::Now() : FDateCreate;
}

bool TVKD5DaneDokumentu::GetIsLoaded()
{
    return GetDateCreate() != 0;
}

QString TVKD5DaneDokumentu::GetDataEx(const QString& AName)
{
    return FDataEx->Values(AName);
}

void TVKD5DaneDokumentu::SetDataEx(const QString& AName, const QString& Value)
{
    const int index = FDataEx->IndexOfName(AName);
    // Two cases change nothing: a known name given the non-empty value it has, and an unknown name
    // given an empty value. A known name with an empty value goes on, so that its line is removed.
    if (index >= 0 ? FDataEx->Values(AName) == Value && !Value.isEmpty() : Value.isEmpty())
        return;
    FDataEx->SetValue(AName, Value); // an empty value removes the line
    FIsModified = true;
}

QString TVKD5DaneDokumentu::GetDataExName(int32_t Index)
{
    return Index >= 0 && Index < FDataEx->Count() ? FDataEx->Names(Index) : QString();
}

int32_t TVKD5DaneDokumentu::DataExCount()
{
    return FDataEx->Count();
}

void TVKD5DaneDokumentu::DataExClear()
{
    // Runs from the end because each call removes a line and moves the later ones down: going up
    // from 0, a list of two would lose its first line and keep the second.
    for (int32_t i = FDataEx->Count() - 1; i >= 0; --i)
        SetDataEx(FDataEx->Names(i), QString());
}

void TVKD5DaneDokumentu::SetAlwaysNullVisibleInCurrencyResult(bool Value)
{
    FFormularzeZUV_Doc->SetAlwaysNullVisibleInCurrencyResult(Value);
}
void TVKD5DaneDokumentu::SetAlwaysNullVisibleInNumbersResult(bool Value)
{
    FFormularzeZUV_Doc->SetAlwaysNullVisibleInNumbersResult(Value);
}
void TVKD5DaneDokumentu::SetZakKwotBezDec(bool Value)
{
    FFormularzeZUV_Doc->SetZakKwotBezDec(Value);
}
void TVKD5DaneDokumentu::SetAsDataRW(interfaces::IDataFormRW* ARecord, const QStringList& OnlyDataLinkSectionsID,
                                     const QStringList& ExcludeDataLinkSectionsID)
{
    FFormularzeZUV_Doc->SetAsDataRW(ARecord, Joined(OnlyDataLinkSectionsID), Joined(ExcludeDataLinkSectionsID));
    if (ARecord)
        SetDateCreate(ARecord->GetCreationDate());
}
void TVKD5DaneDokumentu::SetCrossedFieldsBlank(bool Value)
{
    FFormularzeZUV_Doc->SetCrossedFieldsBlank(Value);
}
void TVKD5DaneDokumentu::SetDataArea(const QString& Value)
{
    FFormularzeZUV_Doc->SetDataArea(Value);
    // The first area set after "*" becomes the original one. If the engine takes areas as given,
    // setting A and then B leaves A as the original and B as the current area.
    if (FOrgDataArea == u"*")
        FOrgDataArea = FFormularzeZUV_Doc->GetDataArea();
}
void TVKD5DaneDokumentu::SetDateChar(QChar Value)
{
    FFormularzeZUV_Doc->SetDateSeparator(Value);
}
void TVKD5DaneDokumentu::SetDateFormat(const QString& Value)
{
    FFormularzeZUV_Doc->SetDateFormat(Value);
}
void TVKD5DaneDokumentu::SetDecimalChar(QChar Value)
{
    FFormularzeZUV_Doc->SetDecimalSeparator(Value);
}
void TVKD5DaneDokumentu::SetID(const QString& Value)
{
    FFormularzeZUV_Doc->SetID(Value);
}
void TVKD5DaneDokumentu::SetIsModified(bool Value)
{
    SetModifiedFlag(Value);
    FIsModified = Value;
}
void TVKD5DaneDokumentu::SetModifiedFlag(bool Value)
{
    FFormularzeZUV_Doc->SetModifiedFlag(Value);
    // A change may have made the cached text differ from the engine's state, so SetAsString must
    // not skip on it. Passing false changes no values and keeps the cache.
    if (Value)
        FLastAsString.clear();
}
void TVKD5DaneDokumentu::SetNotes(const QString& Value)
{
    FFormularzeZUV_Doc->SetNotes(Value);
}
void TVKD5DaneDokumentu::SetTerminatesAmountWithoutDecimal(bool Value)
{
    FFormularzeZUV_Doc->SetTerminatesAmountWithoutDecimal(Value);
}
void TVKD5DaneDokumentu::SetThousadChar(QChar Value)
{
    FFormularzeZUV_Doc->SetThousandSeparator(Value);
}
void TVKD5DaneDokumentu::SetUpperCaseOutputText(bool Value)
{
    FFormularzeZUV_Doc->SetUpperCaseOutputText(Value);
}
void TVKD5DaneDokumentu::SetUseThousandChar(bool Value)
{
    FFormularzeZUV_Doc->SetUseThousandsSeparator(Value);
}
QString TVKD5DaneDokumentu::GetAlias()
{
    return FAlias.isEmpty() ? FFormularzeZUV_Doc->GetAlias() : FAlias;
}
void TVKD5DaneDokumentu::SetAlias(const QString& Value)
{
    FAlias = Value;
    FFormularzeZUV_Doc->SetAlias(Value);
}
bool TVKD5DaneDokumentu::GetSaveQueryRequired()
{
    // The engine's update runs on each query, so this getter is more than a read. Without a
    // caption set by the user the answer is yes whatever the flag says.
    UpdateBeforeSave();
    return FSaveQueryRequired || UserCaptionReal().isEmpty();
}
void TVKD5DaneDokumentu::UpdateBeforeClose()
{
    FFormularzeZUV_Doc->UpdateBeforeClose();
}
void TVKD5DaneDokumentu::UpdateBeforeSave()
{
    FFormularzeZUV_Doc->UpdateBeforeSave();
}
void TVKD5DaneDokumentu::SetTrwaWpisywanieDanych(bool Value)
{
    FFormularzeZUV_Doc->SetTrwaWpisywanieDanych(Value);
}
bool TVKD5DaneDokumentu::GetTrwaWpisywanieDanych()
{
    return FFormularzeZUV_Doc->GetTrwaWpisywanieDanych();
}

// --- the text form --------------------------------------------------------------------------

void TVKD5DaneDokumentu::GetStrings(platform::TStringList& Strings, const QStringList& OnlyDataLinkSectionsID,
                                    const QStringList& ExcludeDataLinkSectionsID)
{
    Strings.SetText(FFormularzeZUV_Doc->GetAsString(Joined(OnlyDataLinkSectionsID), Joined(ExcludeDataLinkSectionsID)));
}

void TVKD5DaneDokumentu::SetStrings(const QStringList& OnlyDataLinkSectionsID,
                                    const QStringList& ExcludeDataLinkSectionsID, const platform::TStringList& Strings)
{
    FFormularzeZUV_Doc->SetAsString(Joined(OnlyDataLinkSectionsID), Joined(ExcludeDataLinkSectionsID), Strings.Text());
}

QString TVKD5DaneDokumentu::GetAsString(const QStringList& OnlyDataLinkSectionsID,
                                        const QStringList& ExcludeDataLinkSectionsID)
{
    platform::TStringList lines;
    GetStrings(lines, OnlyDataLinkSectionsID, ExcludeDataLinkSectionsID);
    FLastAsString = lines.Text();
    return FLastAsString;
}

void TVKD5DaneDokumentu::SetAsString(const QStringList& OnlyDataLinkSectionsID,
                                     const QStringList& ExcludeDataLinkSectionsID, const QString& Value)
{
    // The text just produced or accepted is the engine's state already.
    if (Value == FLastAsString)
        return;
    platform::TStringList lines;
    lines.SetText(Value);
    SetStrings(OnlyDataLinkSectionsID, ExcludeDataLinkSectionsID, lines);
    // Stored after the engine took the text: if SetStrings throws, the old value stays and a
    // second attempt is not skipped.
    FLastAsString = Value;
}

// --- hidden errors --------------------------------------------------------------------------

bool TVKD5DaneDokumentu::IsHideError(const QString& ErrID)
{
    if (IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> global = GlobalHiddenErrors(); global && global->IsID(ErrID))
        return true;
    return FHideErrorList->IndexOf(ErrID) >= 0;
}

void TVKD5DaneDokumentu::AddHideError(const QString& ErrorID)
{
    if (ErrorID.contains(kGlobal)) {
        if (IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> global = GlobalHiddenErrors())
            global->Add(ErrorID);
        return;
    }
    // The document's own errors begin with its ID and '#': with the ID "D1", "D1#5" is taken and
    // "D2#5" is ignored. An error already hidden returns here too, before the document is marked.
    if (!ErrorID.startsWith(GetID() + u'#') || IsHideError(ErrorID))
        return;
    SetModifiedFlag(true);
    FHideErrorList->Add(ErrorID);
}

void TVKD5DaneDokumentu::RemoveHideError(const QString& ErrorID)
{
    if (IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> global = GlobalHiddenErrors();
        global && global->Remove(ErrorID))
        return;
    const int index = FHideErrorList->IndexOf(ErrorID);
    if (index >= 0) {
        FHideErrorList->Delete(index);
        SetModifiedFlag(true);
    }
}

QString TVKD5DaneDokumentu::GetHideErrorList(bool noGlobal)
{
    QString result;
    if (!noGlobal)
        if (IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> global = GlobalHiddenErrors();
            global && global->Count() > 0)
            result = global->GetAsText();
    const QString own = FHideErrorList->Count() > 0 ? FHideErrorList->Text() : QString();
    // The break goes in only when both parts have text and the first does not end with one, so
    // that two IDs do not run together: "A" and "B" give "A\r\nB", not "AB".
    if (!result.isEmpty() && !own.isEmpty() && !result.endsWith(QStringLiteral("\r\n")))
        result += QStringLiteral("\r\n");
    return result + own;
}

void TVKD5DaneDokumentu::SetHideErrorList(bool noGlobal, const QString& Value)
{
    platform::TStringList lines;
    lines.SetText(Value);
    FHideErrorList->Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        // With noGlobal the lines are taken as they are, without the test for the document's ID.
        // Otherwise AddHideError sorts them: global IDs go to the global list and those of other
        // documents are left out.
        if (noGlobal)
            FHideErrorList->Add(lines.Strings(i));
        else
            AddHideError(lines.Strings(i));
    }
}

// --- parent and child documents ---------------------------------------------------------------

void TVKD5DaneDokumentu::SetIDList(std::unique_ptr<platform::TStringList>& AList, const QString& Value, bool AFree)
{
    const QString current = AList ? AList->DelimitedText() : QString();
    // The same text changes nothing, also where the engine's child documents free the list.
    if (Value == current)
        return;
    // AFree drops the list whatever the text is. An empty text drops it too, so no IDs means a
    // null list, which the getters read as an empty string and a count of 0.
    if (Value.isEmpty() || AFree) {
        AList.reset();
    } else {
        if (!AList) {
            AList = std::make_unique<platform::TStringList>();
            // The delimiter is set before the text is assigned, because the split uses it: "A;B"
            // becomes two entries, A and B.
            AList->SetDelimiter(u';');
            AList->SetStrictDelimiter(true);
        }
        AList->SetDelimitedText(Value);
    }
    SetIsModified(true);
}

QString TVKD5DaneDokumentu::GetParentDataDocsID()
{
    return FParentDataDocsID ? FParentDataDocsID->DelimitedText() : QString();
}
QString TVKD5DaneDokumentu::GetChildDataDocsID()
{
    return FChildDataDocsID ? FChildDataDocsID->DelimitedText() : QString();
}
void TVKD5DaneDokumentu::SetParentDataDocsID(const QString& Value)
{
    SetIDList(FParentDataDocsID, Value, false);
}
void TVKD5DaneDokumentu::SetChildDataDocsID(const QString& Value)
{
    // A document whose engine lists child documents keeps no list of its own.
    SetIDList(FChildDataDocsID, Value, FFormularzeZUV_Doc->ChildDocCount() != 0);
}
int32_t TVKD5DaneDokumentu::ParentDataDocIDCount()
{
    return FParentDataDocsID && !GetParentDataDocsID().isEmpty() ? FParentDataDocsID->Count() : 0;
}
int32_t TVKD5DaneDokumentu::ChildDataDocIDCount()
{
    return FChildDataDocsID && !GetChildDataDocsID().isEmpty() ? FChildDataDocsID->Count() : 0;
}
QString TVKD5DaneDokumentu::GetParentDataDocID(int32_t Index)
{
    return Index >= 0 && Index < ParentDataDocIDCount() ? FParentDataDocsID->Strings(Index) : QString();
}
QString TVKD5DaneDokumentu::GetChildDataDocID(int32_t Index)
{
    return Index >= 0 && Index < ChildDataDocIDCount() ? FChildDataDocsID->Strings(Index) : QString();
}

// --- notes ------------------------------------------------------------------------------------

IntfPtr<IVKD5NotesList> TVKD5DaneDokumentu::CreateNotesList(const QStringList& ASymbols, bool AWithNotes)
{
    IntfPtr<IVKD5NotesList> list(core::New<TVKD5NotesList>());
    auto newNote = [&](const QString& id, const QString& caption, const QString& text) {
        IntfPtr<IVKD5Note> note(core::New<TVKD5Note>());
        note->SetID(id);
        note->SetCaption(caption);
        note->SetText(text);
        list->Add(note.Get());
    };
    const QString formNotes = GetNotes();
    // A note is listed for one of two reasons: it has text and AWithNotes asks for those, or its
    // ID is in ASymbols. The second brings in empty notes too, and the same rule holds for the
    // fields below.
    if ((AWithNotes && !formNotes.isEmpty()) || ASymbols.contains(kFormData))
        newNote(kFormData, QStringLiteral("Notatka do formularza"), formNotes);

    platform::TStringList candidates;
    candidates.SetCaseSensitive(false);
    candidates.SetDuplicates(platform::TDuplicates::dupAccept);
    candidates.SetSorted(true);
    const int32_t count = DataFieldCount();
    for (int32_t i = 0; i < count; ++i) {
        FieldPtr field = GetDataField(i);
        if (!field)
            continue;
        // The key is the user symbol padded on the left to 20 characters, which puts numbers in
        // order under a text sort that counts spaces: "9" with 19 spaces ahead comes before "10"
        // with 18. The field's symbol follows '=' so the field can be found again.
        if ((AWithNotes && !field->GetNotes().isEmpty()) || ASymbols.contains(field->Symbol()))
            candidates.Add(core::PadLeftSpaces(field->UserSymbol(), 20) + u'=' + field->Symbol());
    }
    for (int i = 0; i < candidates.Count(); ++i) {
        const QString line = candidates.Strings(i);
        const QString symbol = line.mid(line.indexOf(u'=') + 1);
        FieldPtr field = DataFieldBySymbol(symbol, false);
        if (!field)
            continue;
        QString userSymbol;
        StripLeadingDash(field->UserSymbol(), userSymbol);
        newNote(field->Symbol(), QStringLiteral("poz.") + userSymbol, field->GetNotes());
    }
    return list;
}

bool TVKD5DaneDokumentu::SaveNotesList(IVKD5NotesList* ANotesList)
{
    if (!ANotesList)
        return false;
    bool changed = false;
    for (int32_t i = 0; i < ANotesList->Count(); ++i) {
        IntfPtr<IVKD5Note> note = ANotesList->Items(i);
        if (!note || !note->GetModified())
            continue;
        if (note->GetID() == kFormData) {
            if (GetNotes() != note->GetText()) {
                SetNotes(note->GetText());
                changed = true;
            }
        } else if (FieldPtr field = DataFieldBySymbol(note->GetID(), false)) {
            if (field->GetNotes() != note->GetText()) {
                field->SetNotes(note->GetText());
                changed = true;
            }
        } else {
            // An ID that matches no field must not reach SetIsModified below, so the loop moves on
            // here; the text of such a note is not stored.
            continue;
        }
        SetIsModified(true);
    }
    return changed;
}

// --- data streams -----------------------------------------------------------------------------

void TVKD5DaneDokumentu::SaveDataStreams()
{
    const QString text = FFormularzeZUV_Doc->GetDataStreamsAsString();
    // Each step may come back empty: no database service, no database, or no file for the current
    // data area. The method then returns without writing and without reporting anything.
    const interfaces::TGetDBManager getDatabase = platform::Service<interfaces::DocumentDatabaseService>();
    if (text.isEmpty() || !getDatabase)
        return;
    IntfPtr<interfaces::IDocumentDatabaseAccess> database = getDatabase(false);
    IntfPtr<interfaces::IDataStreamFileAccess> file = database ? database->GetDataStreamFile(GetDataArea()) : nullptr;
    if (!file)
        return;
    platform::TStringList lines;
    lines.SetText(text);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString name = lines.Names(i);
        if (name.isEmpty())
            continue;
        // Cuts after the first '=' by the length of the name, so a value may contain that sign
        // itself: "A=b=c" has the name "A", and mid(2) gives "b=c".
        const QString value = lines.Strings(i).mid(name.size() + 1);
        // An empty value is written only over a stored one that has text, which clears it; a name
        // with nothing stored does not get an empty entry.
        if (value.isEmpty() && file->GetAsString(name).isEmpty())
            continue;
        file->SetAsString(name, value);
    }
}

QString TVKD5DaneDokumentu::DataStream(const QString& ASymbol, const QString& DataArea, bool ADefault)
{
    QString result;
    // An automation client is asked first, under a name that tells the default request from the
    // plain one. If it answers true its text is final, even when empty, and the database is not
    // asked.
    if (IntfPtr<interfaces::IFendoZUVSvrEvents> sink = platform::Service<interfaces::AutomationEventsSinkService>()) {
        QString text;
        if (sink->GetDataStream(DataArea, ADefault ? QStringLiteral("DataStreamDefault") : QStringLiteral("DataStream"),
                                ASymbol, text))
            return text;
    }
    const interfaces::TGetDBManager getDatabase = platform::Service<interfaces::DocumentDatabaseService>();
    IntfPtr<interfaces::IDocumentDatabaseAccess> database = getDatabase ? getDatabase(false) : nullptr;
    if (!database)
        return result;
    IntfPtr<interfaces::IDataStreamFileAccess> file =
        ADefault ? database->GetDataStreamDefaultFile(GetDataArea()) : database->GetDataStreamFile(GetDataArea());
    return file ? file->GetAsString(ASymbol) : result;
}

} // namespace model
