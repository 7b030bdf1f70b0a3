/*
 * Declares the abstract interface that callers hold and the class behind it, which answers part of
 * the calls from its own fields and passes the rest to the engine's document. Fields, errors and
 * note lists come back as counted pointers and strings by value, so a caller gets no plain
 * reference into the object. Text and record exchange take two lists of section IDs, one to
 * include and one to leave out. A separate function gives the list of living objects.
 */
#pragma once

// The document-data object: the newer model's view of one filled document. It wraps
// the engine's document and adds what the editor and the windows need around it:
// titles, parent and child documents, extra data, hidden errors, notes and the
// answers to the engine's requests for data streams.

#include "core/base/interfacedobject.h"
#include "platform/runtime/datetime.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace interfaces {
class IDataFormRW;
class IFormularzeZUV_DataField;
class IFormularzeZUV_Doc;
class IFormularzeZUV_Error;
// The fixed uint8_t base makes this a complete type, so it can be passed and returned by value
// without its values being known. The base must match the one in the full definition, or the two
// will not compile together.
enum TFormularzeZUV_ErrorRange : uint8_t;
class IOnGetDataStream;
class IVKD5DefinicjaFormularza;
} // namespace interfaces
namespace platform {
class TStringList;
}

namespace model {

using interfaces::IVKD5DefinicjaFormularza;

class IVKD5NotesList;

// Of the calls that take an index, those for extra data and document IDs answer with an empty
// string outside the range, while those for fields and errors hand the index to the engine as it
// is.
class IVKD5DaneDokumentu : public platform::IInterface
{
    FZ_INTERFACE(IVKD5DaneDokumentu, platform::IInterface)
public:
    using FieldPtr = platform::IntfPtr<interfaces::IFormularzeZUV_DataField>;

    // Takes an ID that begins with the document's ID and '#', or one that contains the global
    // mark; any other is ignored without an error.
    virtual void AddHideError(const QString& ErrorID) = 0;
    virtual void Calculate(interfaces::IFormularzeZUV_DataField* ASenderDataField, bool TestOnly, bool CheckingDetailed,
                           bool FormatOnly, bool FullCalc) = 0;
    virtual void ClearData() = 0;
    // The list is made anew for each call; edits to its notes reach the document when it is given
    // to SaveNotesList.
    virtual platform::IntfPtr<IVKD5NotesList> CreateNotesList(const QStringList& ASymbols, bool AWithNotes) = 0;
    virtual FieldPtr DataFieldBySymbol(const QString& ASymbol, bool CreateNotExists) = 0;
    virtual int32_t DataFieldCount() = 0;
    virtual FieldPtr DataFieldNext(interfaces::IFormularzeZUV_DataField* ADataField) = 0;
    virtual int32_t ErrorCount() = 0;
    virtual interfaces::TFormularzeZUV_ErrorRange ErrorRange() = 0;
    virtual bool GetAlwaysNullVisibleInCurrencyResult() = 0;
    virtual bool GetAlwaysNullVisibleInNumbersResult() = 0;
    virtual bool GetZakKwotBezDec() = 0;
    // Both section lists travel to the engine as lines of IDs. The text returned is remembered,
    // which lets SetAsString skip it if it comes back unchanged.
    virtual QString GetAsString(const QStringList& OnlyDataLinkSectionsID,
                                const QStringList& ExcludeDataLinkSectionsID) = 0;
    virtual bool GetAsDataRW(interfaces::IDataFormRW* ARecord, bool ASysFormat,
                             const QStringList& OnlyDataLinkSectionsID,
                             const QStringList& ExcludeDataLinkSectionsID) = 0;
    virtual bool GetCrossedFieldsBlank() = 0;
    virtual QString GetDataArea() = 0;
    // The first concrete area the document had; until there is one, the current area.
    virtual QString GetOrgDataArea() = 0;
    virtual FieldPtr GetDataField(int32_t Index) = 0;
    virtual QString GetDataStreamAsString() = 0;
    virtual QChar GetDateChar() = 0;
    virtual QString GetDateFormat() = 0;
    virtual QChar GetDecimalChar() = 0;
    virtual platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t Index) = 0;
    virtual void AddError(const QString& ErrorID, interfaces::TFormularzeZUV_ErrorRange Range, const QString& ErrorText,
                          const QString& ExtendedText, const QString& HelpURL) = 0;
    virtual void DeleteError(const QString& Text) = 0;
    // The three font settings for editing are only stored and handed back; they neither reach the
    // engine nor mark the document modified.
    virtual uint32_t GetFontColorForEdit() = 0;
    virtual QString GetFontNameForEdit() = 0;
    virtual uint8_t GetFontStylesForEdit() = 0;
    virtual platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetFormularzeZUV_Doc() = 0;
    // With noGlobal false the global IDs come first, followed by the document's own; with true
    // only the own ones.
    virtual QString GetHideErrorList(bool noGlobal) = 0;
    virtual QString GetID() = 0;
    virtual bool GetIsModified() = 0;
    virtual bool GetModifiedFlag() = 0;
    virtual QString GetNotes() = 0;
    virtual bool GetTerminatesAmountWithoutDecimal() = 0;
    virtual QChar GetThousadChar() = 0;
    virtual QString GetTitle() = 0;
    virtual bool GetUpperCaseOutputText() = 0;
    virtual bool GetUseThousandChar() = 0;
    // Made to fit one line: line breaks become spaces, and an empty caption is replaced by the
    // engine's default. UserCaptionReal gives the stored text as it is.
    virtual QString GetUserCaption() = 0;
    virtual void SetDateCreate(platform::TDateTime Value) = 0;
    virtual void SetDateModify(platform::TDateTime Value) = 0;
    virtual platform::TDateTime GetDateCreate() = 0;
    virtual platform::TDateTime GetDateModify() = 0;
    virtual bool GetIsLoaded() = 0;
    virtual void SetUserCaption(const QString& Value) = 0;
    virtual QString GetDataEx(const QString& AName) = 0;
    virtual void SetDataEx(const QString& AName, const QString& Value) = 0;
    virtual QString GetDataExName(int32_t Index) = 0;
    virtual bool IsHideError(const QString& ErrID) = 0;
    virtual void RemoveHideError(const QString& ErrorID) = 0;
    virtual void SaveDataStreams() = 0;
    virtual bool SaveNotesList(IVKD5NotesList* ANotesList) = 0;
    virtual void SetAlwaysNullVisibleInCurrencyResult(bool Value) = 0;
    virtual void SetAlwaysNullVisibleInNumbersResult(bool Value) = 0;
    virtual void SetZakKwotBezDec(bool Value) = 0;
    virtual void SetAsString(const QStringList& OnlyDataLinkSectionsID, const QStringList& ExcludeDataLinkSectionsID,
                             const QString& Value) = 0;
    virtual void SetAsDataRW(interfaces::IDataFormRW* ARecord, const QStringList& OnlyDataLinkSectionsID,
                             const QStringList& ExcludeDataLinkSectionsID) = 0;
    virtual void SetCrossedFieldsBlank(bool Value) = 0;
    virtual void SetDataArea(const QString& Value) = 0;
    virtual void SetDateChar(QChar Value) = 0;
    virtual void SetDateFormat(const QString& Value) = 0;
    virtual void SetDecimalChar(QChar Value) = 0;
    virtual void SetFontColorForEdit(uint32_t Value) = 0;
    virtual void SetFontNameForEdit(const QString& Value) = 0;
    virtual void SetFontStylesForEdit(uint8_t Value) = 0;
    virtual void SetHideErrorList(bool noGlobal, const QString& Value) = 0;
    virtual void SetID(const QString& Value) = 0;
    // Sets both flags; SetModifiedFlag sets the engine's alone, so passing false there can still
    // leave GetIsModified true.
    virtual void SetIsModified(bool Value) = 0;
    virtual void SetModifiedFlag(bool Value) = 0;
    virtual void SetNotes(const QString& Value) = 0;
    virtual void SetTerminatesAmountWithoutDecimal(bool Value) = 0;
    virtual void SetThousadChar(QChar Value) = 0;
    virtual void SetTitle(const QString& Value) = 0;
    virtual void SetUpperCaseOutputText(bool Value) = 0;
    virtual void SetUseThousandChar(bool Value) = 0;
    virtual QString GetParentDataDocsID() = 0;
    virtual void SetParentDataDocsID(const QString& Value) = 0;
    virtual QString GetChildDataDocsID() = 0;
    // Takes IDs joined with ';', as in "A;B". An empty text removes the list, and when the engine
    // has child documents of its own no list is kept here.
    virtual void SetChildDataDocsID(const QString& Value) = 0;
    virtual QString GetChildDataDocID(int32_t Index) = 0;
    virtual QString GetParentDataDocID(int32_t Index) = 0;
    virtual QString GetAlias() = 0;
    virtual void SetAlias(const QString& Value) = 0;
    virtual int32_t DataExCount() = 0;
    virtual void DataExClear() = 0;
    virtual int32_t ParentDataDocIDCount() = 0;
    virtual int32_t ChildDataDocIDCount() = 0;
    virtual QString UserCaptionReal() = 0;
    virtual void SetSaveQueryRequired(bool Value) = 0;
    virtual bool GetSaveQueryRequired() = 0;
    virtual void UpdateBeforeClose() = 0;
    virtual void SetTrwaWpisywanieDanych(bool Value) = 0;
    virtual bool GetTrwaWpisywanieDanych() = 0;
};

// Bound to one engine document for its whole life. Creation and destruction must both happen on
// the main thread, so the last counted reference has to be released there as well.
class TVKD5DaneDokumentu : public platform::Implements<core::TTarn2LibInterfacedObject, IVKD5DaneDokumentu>
{
public:
    // Raises "Brak IFormularzeZUV_Doc" without an engine document. The definition may
    // be none; with one, the engine's unset separators take the form's defaults.
    TVKD5DaneDokumentu(interfaces::IFormularzeZUV_Doc* ADataFields, IVKD5DefinicjaFormularza* ADefFormul,
                       const QString& ADataArea);
    // Defined in the source file because the unique_ptr members need the full TStringList to
    // delete it.
    ~TVKD5DaneDokumentu() override;

    void AddHideError(const QString& ErrorID) override;
    void Calculate(interfaces::IFormularzeZUV_DataField* ASenderDataField, bool TestOnly, bool CheckingDetailed,
                   bool FormatOnly, bool FullCalc) override;
    void ClearData() override;
    platform::IntfPtr<IVKD5NotesList> CreateNotesList(const QStringList& ASymbols, bool AWithNotes) override;
    FieldPtr DataFieldBySymbol(const QString& ASymbol, bool CreateNotExists) override;
    int32_t DataFieldCount() override;
    FieldPtr DataFieldNext(interfaces::IFormularzeZUV_DataField* ADataField) override;
    int32_t ErrorCount() override;
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override;
    bool GetAlwaysNullVisibleInCurrencyResult() override;
    bool GetAlwaysNullVisibleInNumbersResult() override;
    bool GetZakKwotBezDec() override;
    QString GetAsString(const QStringList& OnlyDataLinkSectionsID,
                        const QStringList& ExcludeDataLinkSectionsID) override;
    bool GetAsDataRW(interfaces::IDataFormRW* ARecord, bool ASysFormat, const QStringList& OnlyDataLinkSectionsID,
                     const QStringList& ExcludeDataLinkSectionsID) override;
    bool GetCrossedFieldsBlank() override;
    QString GetDataArea() override;
    QString GetOrgDataArea() override;
    FieldPtr GetDataField(int32_t Index) override;
    QString GetDataStreamAsString() override;
    QChar GetDateChar() override;
    QString GetDateFormat() override;
    QChar GetDecimalChar() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t Index) override;
    void AddError(const QString& ErrorID, interfaces::TFormularzeZUV_ErrorRange Range, const QString& ErrorText,
                  const QString& ExtendedText, const QString& HelpURL) override;
    void DeleteError(const QString& Text) override;
    uint32_t GetFontColorForEdit() override { return FFontColorForEdit; }
    QString GetFontNameForEdit() override { return FFontNameForEdit; }
    uint8_t GetFontStylesForEdit() override { return FFontStylesForEdit; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetFormularzeZUV_Doc() override;
    QString GetHideErrorList(bool noGlobal) override;
    QString GetID() override;
    bool GetIsModified() override;
    bool GetModifiedFlag() override;
    QString GetNotes() override;
    bool GetTerminatesAmountWithoutDecimal() override;
    QChar GetThousadChar() override;
    QString GetTitle() override;
    bool GetUpperCaseOutputText() override;
    bool GetUseThousandChar() override;
    QString GetUserCaption() override;
    void SetDateCreate(platform::TDateTime Value) override;
    void SetDateModify(platform::TDateTime Value) override;
    platform::TDateTime GetDateCreate() override;
    platform::TDateTime GetDateModify() override { return FDateModify; }
    bool GetIsLoaded() override;
    // The caption is stored without touching the modified flags; the caller marks the document if
    // the change should count.
    void SetUserCaption(const QString& Value) override { FUserCaption = Value; }
    QString GetDataEx(const QString& AName) override;
    void SetDataEx(const QString& AName, const QString& Value) override;
    QString GetDataExName(int32_t Index) override;
    bool IsHideError(const QString& ErrID) override;
    void RemoveHideError(const QString& ErrorID) override;
    void SaveDataStreams() override;
    bool SaveNotesList(IVKD5NotesList* ANotesList) override;
    void SetAlwaysNullVisibleInCurrencyResult(bool Value) override;
    void SetAlwaysNullVisibleInNumbersResult(bool Value) override;
    void SetZakKwotBezDec(bool Value) override;
    void SetAsString(const QStringList& OnlyDataLinkSectionsID, const QStringList& ExcludeDataLinkSectionsID,
                     const QString& Value) override;
    void SetAsDataRW(interfaces::IDataFormRW* ARecord, const QStringList& OnlyDataLinkSectionsID,
                     const QStringList& ExcludeDataLinkSectionsID) override;
    void SetCrossedFieldsBlank(bool Value) override;
    void SetDataArea(const QString& Value) override;
    void SetDateChar(QChar Value) override;
    void SetDateFormat(const QString& Value) override;
    void SetDecimalChar(QChar Value) override;
    void SetFontColorForEdit(uint32_t Value) override { FFontColorForEdit = Value; }
    void SetFontNameForEdit(const QString& Value) override { FFontNameForEdit = Value; }
    void SetFontStylesForEdit(uint8_t Value) override { FFontStylesForEdit = Value; }
    void SetHideErrorList(bool noGlobal, const QString& Value) override;
    void SetID(const QString& Value) override;
    void SetIsModified(bool Value) override;
    void SetModifiedFlag(bool Value) override;
    void SetNotes(const QString& Value) override;
    void SetTerminatesAmountWithoutDecimal(bool Value) override;
    void SetThousadChar(QChar Value) override;
    void SetTitle(const QString& Value) override { FTitle = Value; }
    void SetUpperCaseOutputText(bool Value) override;
    void SetUseThousandChar(bool Value) override;
    QString GetParentDataDocsID() override;
    void SetParentDataDocsID(const QString& Value) override;
    QString GetChildDataDocsID() override;
    void SetChildDataDocsID(const QString& Value) override;
    QString GetChildDataDocID(int32_t Index) override;
    QString GetParentDataDocID(int32_t Index) override;
    QString GetAlias() override;
    // Kept here and sent to the engine; the copy here wins in GetAlias unless it is empty.
    void SetAlias(const QString& Value) override;
    int32_t DataExCount() override;
    void DataExClear() override;
    int32_t ParentDataDocIDCount() override;
    int32_t ChildDataDocIDCount() override;
    QString UserCaptionReal() override { return FUserCaption; }
    void SetSaveQueryRequired(bool Value) override { FSaveQueryRequired = Value; }
    bool GetSaveQueryRequired() override;
    void UpdateBeforeClose() override;
    void SetTrwaWpisywanieDanych(bool Value) override;
    bool GetTrwaWpisywanieDanych() override;

    // The engine's text form of the values as lines, and back.
    void GetStrings(platform::TStringList& Strings, const QStringList& OnlyDataLinkSectionsID,
                    const QStringList& ExcludeDataLinkSectionsID);
    void SetStrings(const QStringList& OnlyDataLinkSectionsID, const QStringList& ExcludeDataLinkSectionsID,
                    const platform::TStringList& Strings);
    // Passes the call to the engine. It is not part of the interface, so code that holds just the
    // interface reaches it through GetSaveQueryRequired.
    void UpdateBeforeSave();

    // Answers the engine's requests for data streams (not counted back to its owner).
    class TOnGetDataStreamObj;

private:
    // ADefault chooses between the default file and the ordinary one, and the name under which the
    // automation sink is asked.
    QString DataStream(const QString& ASymbol, const QString& DataArea, bool ADefault);
    // AList is changed in place, and created when first needed. AFree forces it to be dropped even
    // if Value has text.
    void SetIDList(std::unique_ptr<platform::TStringList>& AList, const QString& Value, bool AFree);

    // While this is "*" it is still open: SetDataArea replaces it with the first other area that
    // the engine reports.
    QString FOrgDataArea;
    uint32_t FFontColorForEdit = 0;
    QString FFontNameForEdit;
    uint8_t FFontStylesForEdit = 0;
    // Set once in the constructor and not null afterwards, which is why the forwarding methods use
    // it without a test.
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> FFormularzeZUV_Doc;
    // Sorted, without regard to case and without duplicates; created in the constructor, so it is
    // there for every method.
    std::unique_ptr<platform::TStringList> FHideErrorList;
    // Turns true on a local change or when GetModifiedFlag finds the engine's flag set;
    // SetIsModified(false) is the one way back.
    bool FIsModified = false;
    QString FTitle;
    std::unique_ptr<platform::TStringList> FParentDataDocsID;
    std::unique_ptr<platform::TStringList> FChildDataDocsID;
    // Empty makes GetUserCaption use the engine's default caption and GetSaveQueryRequired answer
    // true.
    QString FUserCaption;
    // 0 means not set; GetDateCreate then answers with the current time, while GetDateModify
    // returns its own 0.
    platform::TDateTime FDateCreate = 0;
    platform::TDateTime FDateModify = 0;
    QString FAlias;
    std::unique_ptr<platform::TStringList> FDataEx;
    // Text last returned by GetAsString or taken by SetAsString; emptied when the document is
    // marked modified, so that the same text can be loaded again.
    QString FLastAsString;
    bool FSaveQueryRequired = false;
    // Holds the callback as long as this document lives; it is set once, to a TOnGetDataStreamObj,
    // which the destructor's cast relies on.
    platform::IntfPtr<interfaces::IOnGetDataStream> FOnGetDataStream;
};

// Every document-data object that exists, in creation order; owns nothing. Main
// thread only (checked).
const std::vector<TVKD5DaneDokumentu*>& LiveDocumentData();

} // namespace model
