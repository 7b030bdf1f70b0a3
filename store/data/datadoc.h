#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/documentstore.h"

#include <memory>

namespace platform {
class TStringList;
}

namespace store {

using interfaces::IFormularzeZUV_DataDoc;
using interfaces::IFormularzeZUV_HiddenInfoIDs;
using interfaces::TDataDocError;
using interfaces::TDataDocFontStyles;

// Font colour of a new record (ARGB).
inline constexpr uint32_t DefaultDataDocFontColor = 0xFF000080u;

// One stored document of a data file: its data text, captions, notes, the formats it
// was filled with, its parents and children, extra data and hidden-info IDs. Every
// setter that changes a value marks the record modified, so that the data file
// writes only changed records.
class TFormularzeZUV_DataDoc : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_DataDoc>
{
public:
    TFormularzeZUV_DataDoc(const QString& AID, const QString& AFormulSymbol);
    ~TFormularzeZUV_DataDoc() override;

    // True when a setter changed a value or the hidden-info list reports a change.
    bool IsModified();
    // Sets the record's own flag only; false also forgets that new data was given.
    void SetIsModified(bool Value)
    {
        FIsModified = Value;
        if (!Value)
            FDataGiven = false;
    }
    // The data or an extra data changed since the record was loaded or saved: a record
    // whose stored data did not unpack is written whole again only then.
    bool DataGiven() const { return FDataGiven; }
    // The result of the last load (set by the data file).
    void SetLastError(TDataDocError Value) { FLastError = Value; }
    // The names of the extra data, in insertion order.
    QStringList DataExNames() const;

    bool GetAlwaysNullVisibleInCurrencyResult() override { return FAlwaysNullVisibleInCurrencyResult; }
    bool GetAlwaysNullVisibleInNumbersResult() override { return FAlwaysNullVisibleInNumbersResult; }
    bool GetZakKwotBezDec() override { return FZakKwotBezDec; }
    QString GetData() override { return FData; }
    QString GetDateFormat() override { return FDateFormat; }
    QChar GetDateSeparator() override { return FDateSeparator; }
    QChar GetDecimalSeparator() override { return FDecimalSeparator; }
    uint32_t GetFontColor() override { return FFontColor; }
    QString GetFontName() override { return FFontName; }
    TDataDocFontStyles GetFontStyles() override { return FFontStyles; }
    QString GetFormulSymbol() override { return FFormulSymbol; }
    QString GetID() override { return FID; }
    QString GetNotes() override { return FNotes; }
    QString GetParentDataDocsID() override;
    QString GetChildDataDocsID() override;
    bool GetTerminatesAmountWithoutDecimal() override { return FTerminatesAmountWithoutDecimal; }
    QChar GetThousandSeparator() override { return FThousandSeparator; }
    bool GetUpperCaseOutputText() override { return FUpperCaseOutputText; }
    bool GetUseThousandSeparator() override { return FUseThousandSeparator; }
    platform::IntfPtr<IFormularzeZUV_HiddenInfoIDs> HiddenInfoIDs() override;
    void SetAlwaysNullVisibleInCurrencyResult(bool Value) override;
    void SetAlwaysNullVisibleInNumbersResult(bool Value) override;
    void SetZakKwotBezDec(bool Value) override;
    void SetData(const QString& Value) override;
    void SetDateFormat(const QString& Value) override;
    void SetDateSeparator(QChar Value) override;
    void SetDecimalSeparator(QChar Value) override;
    void SetFontColor(uint32_t Value) override;
    void SetFontName(const QString& Value) override;
    void SetFontStyles(TDataDocFontStyles Value) override;
    void SetNotes(const QString& Value) override;
    void SetParentDataDocsID(const QString& Value) override;
    void SetChildDataDocsID(const QString& Value) override;
    void SetTerminatesAmountWithoutDecimal(bool Value) override;
    void SetThousandSeparator(QChar Value) override;
    void SetUpperCaseOutputText(bool Value) override;
    void SetUseThousandSeparator(bool Value) override;
    QString GetUserCaption() override { return FUserCaption; }
    void SetUserCaption(const QString& Value) override;
    QString GetDataAreaID() override { return FDataAreaID; }
    // Stored as the sorted comma text of its parts without duplicates.
    void SetDataAreaID(const QString& Value) override;
    QString GetAlias() override { return FAlias; }
    // Marks the record modified too: a renamed document must be saved.
    void SetAlias(const QString& Value) override;
    QString GetDataEx(const QString& Name) override;
    // An empty value removes the name.
    void SetDataEx(const QString& Name, const QString& Value) override;
    // Empty outside 0..DataExCount()-1.
    QString GetDataExName(int32_t Index) override;
    int32_t DataExCount() override;
    QString GetChildDataDocID(int32_t Index) override;
    int32_t ChildDataDocIDCount() override;
    QString GetParentDataDocID(int32_t Index) override;
    int32_t ParentDataDocIDCount() override;
    TDataDocError LastError() override { return FLastError; }
    platform::TDateTime GetDateCreate() override { return FDateCreate; }
    platform::TDateTime GetDateModify() override { return FDateModify; }
    void SetDateCreate(platform::TDateTime Value) override;
    void SetDateModify(platform::TDateTime Value) override;

private:
    template <class T>
    void Change(T& Field, const T& Value);
    void SetIDList(std::unique_ptr<platform::TStringList>& List, const QString& Value);

    bool FAlwaysNullVisibleInCurrencyResult = false;
    bool FAlwaysNullVisibleInNumbersResult = false;
    bool FZakKwotBezDec = false;
    QString FData;
    std::unique_ptr<platform::TStringList> FDataEx;
    QString FAlias;
    QString FDateFormat;
    QChar FDateSeparator{0};
    QChar FDecimalSeparator{0};
    uint32_t FFontColor = DefaultDataDocFontColor;
    QString FFontName;
    TDataDocFontStyles FFontStyles = 0;
    QString FFormulSymbol;
    platform::IntfPtr<IFormularzeZUV_HiddenInfoIDs> FHiddenInfoIDs;
    QString FID;
    bool FIsModified = false;
    bool FDataGiven = false;
    QString FNotes;
    std::unique_ptr<platform::TStringList> FParentDataDocsID;
    std::unique_ptr<platform::TStringList> FChildDataDocsID;
    bool FTerminatesAmountWithoutDecimal = false;
    QChar FThousandSeparator{0};
    bool FUpperCaseOutputText = false;
    bool FUseThousandSeparator = true;
    TDataDocError FLastError = interfaces::dderr_none;
    platform::TDateTime FDateCreate = 0;
    platform::TDateTime FDateModify = 0;
    QString FUserCaption;
    QString FDataAreaID;
};

} // namespace store
