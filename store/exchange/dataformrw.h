#pragma once

// The in-memory model of the XML data exchange: the container TDataFormReadWrite
// owns forms, a form TDataFormRW owns its fields and its child forms. Every object
// is reference-counted; an owner holds one reference on what it holds, so an object
// that someone else still holds outlives its removal from the owner.

#include "core/base/interfacedobject.h"
#include "interfaces/dataformrw.h"
#include "platform/runtime/currency.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace store {

class TDataFormRW;

// A list in insertion order whose entries are keyed by a text compared without
// regard to case; re-keying keeps an entry's place. Look-ups by key go through an
// index of the case-folded keys (the first entry of a key wins), made when first
// needed and dropped by any change but an append; look-ups of an entry's object (each
// re-keying makes one) through an index of the objects, dropped only by a removal, so
// that reading a file whose forms each set their ID stays linear.
template <class T>
class TKeyedList
{
public:
    struct Entry
    {
        QString Key;
        platform::IntfPtr<T> Object;
    };

    int Count() const { return int(FItems.size()); }
    T* At(int Index) const { return Index >= 0 && Index < Count() ? FItems[Index].Object.Get() : nullptr; }
    int IndexOf(const QString& Key) const
    {
        if (Count() < kIndexFrom) {
            for (int i = 0; i < Count(); ++i)
                if (FItems[i].Key.compare(Key, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        }
        if (!FIndexValid) {
            FIndex.clear();
            FIndex.reserve(Count());
            for (int i = Count() - 1; i >= 0; --i)
                FIndex.insert(FItems[i].Key.toCaseFolded(), i);
            FIndexValid = true;
        }
        return FIndex.value(Key.toCaseFolded(), -1);
    }
    int IndexOfObject(const T* Object) const
    {
        if (Count() < kIndexFrom) {
            for (int i = 0; i < Count(); ++i)
                if (FItems[i].Object.Get() == Object)
                    return i;
            return -1;
        }
        if (!FPositionsValid) {
            FPositions.clear();
            FPositions.reserve(Count());
            for (int i = Count() - 1; i >= 0; --i)
                FPositions.insert(FItems[i].Object.Get(), i);
            FPositionsValid = true;
        }
        return FPositions.value(Object, -1);
    }
    T* Find(const QString& Key) const { return At(IndexOf(Key)); }
    void Add(const QString& Key, T* Object)
    {
        FItems.append(Entry{Key, platform::IntfPtr<T>(Object)});
        if (FIndexValid) {
            const QString folded = Key.toCaseFolded();
            if (!FIndex.contains(folded))
                FIndex.insert(folded, Count() - 1);
        }
        if (FPositionsValid && !FPositions.contains(Object))
            FPositions.insert(Object, Count() - 1);
    }
    void Rekey(const T* Object, const QString& NewKey)
    {
        const int i = IndexOfObject(Object);
        if (i >= 0) {
            FItems[i].Key = NewKey;
            FIndexValid = false;
        }
    }
    // Drops the list's reference; the object lives on while others hold it.
    platform::IntfPtr<T> Take(int Index)
    {
        platform::IntfPtr<T> object = std::move(FItems[Index].Object);
        FItems.removeAt(Index);
        FIndexValid = false;
        FPositionsValid = false;
        return object;
    }
    void Clear()
    {
        FItems.clear();
        FIndex.clear();
        FIndexValid = false;
        FPositions.clear();
        FPositionsValid = false;
    }
    const QList<Entry>& Items() const { return FItems; }

private:
    // Below this size a scan is as quick as the index.
    static constexpr int kIndexFrom = 16;
    QList<Entry> FItems;
    mutable QHash<QString, int> FIndex;
    mutable bool FIndexValid = false;
    mutable QHash<const T*, int> FPositions; // object -> its first position
    mutable bool FPositionsValid = false;
};

// The common base: formatting of the serialised text and the field encoding (1, 2
// or 3).
class TDixmlObjectRW : public core::TTarn2LibInterfacedObject
{
public:
    explicit TDixmlObjectRW(int32_t AXmlVersion) : FXmlVersion(AXmlVersion) { }

    bool WellFormated() const { return FWellFormated; }
    virtual void SetWellFormated(bool Value) { FWellFormated = Value; }
    int32_t XmlVersion() const { return FXmlVersion; }
    virtual void SetXmlVersion(int32_t Value) { FXmlVersion = Value; }

protected:
    bool FWellFormated = true;
    int32_t FXmlVersion;
};

// The storage format's decimal separator in the system format.
inline constexpr QChar SysDecimalSeparator = QChar(0x00B7);

class TDataFieldRW : public platform::Implements<TDixmlObjectRW, interfaces::IDataFieldRW>
{
public:
    using ValueType = interfaces::TDataFormReadWrite_ValueType;

    explicit TDataFieldRW(int32_t AXmlVersion = 3) : Implements(AXmlVersion) { }

    ValueType GetValueType() override { return FValueType; }
    void SetValueType(ValueType Value) override;
    QString GetAsText() override;
    // The field alone as a document; empty when the field writes nothing.
    QString GetAsXML() override;
    QString GetnrP() override { return FnrP; }
    QString GetTxSymbol() override { return FTxSymbol.isEmpty() ? FnrP : FTxSymbol; }
    void SetAsText(const QString& Value) override;
    void SetnrP(const QString& Value) override;
    void SetTxSymbol(const QString& Value) override;
    bool GetCalcLock() override { return FCalcLock; }
    bool GetValueExists() override { return FValueExists; }
    bool GetInputTextExists() override { return FInputTextExists; }
    QString GetInputText() override { return FInputText; }
    QString GetNotes() override { return FNotes; }
    bool GetOutputTextExists() override { return FOutputTextExists; }
    QString GetOutputText() override { return FOutputText; }
    void SetCalcLock(bool Value) override;
    void SetValueExists(bool Value) override;
    void SetInputTextExists(bool Value) override;
    void SetInputText(const QString& Value) override;
    void SetNotes(const QString& Value) override;
    void SetOutputTextExists(bool Value) override;
    void SetOutputText(const QString& Value) override;
    void SetModified(bool Value) override { FModified = Value; }
    bool GetModified() override { return FModified; }
    QChar GetDefaultDateSeparator() override;
    QString GetDefaultDateFormat() override;
    QChar GetDefaultDecimalSeparator() override;

    // The value as stored, without conversion.
    const QString& StoredText() const { return FAsText; }
    void SetStoredText(const QString& Value) { FAsText = Value; }
    // The symbol as set, empty when none of its own.
    const QString& OwnTxSymbol() const { return FTxSymbol; }

    // Read as numbers with the storage separator: 0 when the value does not parse.
    platform::Currency GetValueAsCurrency();
    void SetValueAsCurrency(platform::Currency Value);
    double GetValueAsDouble();
    void SetValueAsDouble(double Value);
    // 0 when the value reads as no date.
    platform::TDateTime GetValueAsDate();
    void SetValueAsDate(platform::TDateTime Value);

    TDataFormRW* DataFormRW() const { return FDataFormRW; }

private:
    friend class TDataFormRW;
    friend struct TExchangeXml;
    bool SysFormatOn() const;
    QChar StorageDecimalSeparator() const;
    bool ParseStorageNumber(platform::Extended& Value);
    void WriteNumber(const QString& Text);

    QString FnrP;
    ValueType FValueType = ValueType::vt_Text;
    QString FAsText;
    QString FOutputText, FInputText;
    bool FOutputTextExists = false, FInputTextExists = false;
    QString FNotes;
    bool FCalcLock = false, FValueExists = false, FModified = false;
    TDataFormRW* FDataFormRW = nullptr; // the owner, not referenced
    QString FTxSymbol;
};

using TFormList = TKeyedList<TDataFormRW>;

class TDataFormRW : public platform::Implements<TDixmlObjectRW, interfaces::IDataFormRW>
{
public:
    using ValueType = interfaces::TDataFormReadWrite_ValueType;

    TDataFormRW(const QString& ID, platform::TDateTime CreationDate, bool ASysFormat, int32_t AXmlVersion);
    TDataFormRW(const QString& ID, platform::TDateTime CreationDate, platform::TDateTime ModificationDate,
                platform::TDateTime DocDate, bool ASysFormat, int32_t AXmlVersion);
    ~TDataFormRW() override;

    interfaces::TVelmaFormParam GetVelmaFormParam() override { return FVelmaFormParam; }
    void SetVelmaFormParam(const interfaces::TVelmaFormParam& Value) override;
    QString GetAlias() override { return FAlias; }
    QString GetFormSymbol() override { return FFormSymbol; }
    void SetAlias(const QString& Value) override;
    void SetFormSymbol(const QString& Value) override;
    QString GetDigX() override { return FDigX; }
    QString GetDigXZ() override { return FDigXZ; }
    QString GetID() override { return FID; }
    QString GetPackID() override { return FPackID; }
    QString GetTxID() override { return FTxID; }
    void SetDigX(const QString& Value) override;
    void SetDigXZ(const QString& Value) override { FDigXZ = Value; }
    void SetID(const QString& Value) override;
    void SetPackID(const QString& Value) override;
    void SetTxID(const QString& Value) override;
    void SetUserCaption(const QString& Value) override;
    QString GetUserCaption() override { return FUserCaption; }
    platform::IntfPtr<interfaces::IDataFieldRW> GetDataField(int32_t Index) override;
    platform::IntfPtr<interfaces::IDataFormRW> GetChildFormsI(int32_t Index) override;
    // The form alone as a document, and read back from one (its fields are replaced).
    QString GetAsXML() override;
    void SetAsXML(const QString& Value) override;
    platform::TDateTime GetCreationDate() override { return FCreationDate; }
    platform::TDateTime GetModificationDate() override { return FModificationDate; }
    platform::TDateTime GetDocDate() override { return FDocDate; }
    void SetDocDate(platform::TDateTime Value) override { FDocDate = Value; }
    QString GetFormParam(const QString& ParamName) override;
    void SetFormParam(const QString& ParamName, const QString& Value) override;
    QString GetDataExName(int32_t Index) override;
    QString GetDataEx(int32_t Index) override;
    QString GetDataExByName(const QString& DataExName) override;
    QString GetNotes() override { return FNotes; }
    void SetDataExByName(const QString& DataExName, const QString& Value) override;
    void SetNotes(const QString& Value) override;
    platform::IntfPtr<interfaces::IDataFieldRW> AddField(const QString& NrPola, const QString& TxSymbol,
                                                         const QString& Value, ValueType AValueType) override;
    int32_t DataFieldCount() override { return FFieldList.Count(); }
    QString GetDataFieldValueBySymbol(const QString& FieldSymbol, ValueType& FieldType) override;
    platform::IntfPtr<interfaces::IDataFieldRW> FindDataField(const QString& FieldSymbol) override;
    int32_t ChildFormCount() override { return FChildFormsList.Count(); }
    platform::IntfPtr<interfaces::IDataFormRW> NewChildForm(const QString& ID,
                                                            platform::TDateTime CreationDate) override;
    void DeleteChildForm(interfaces::IDataFormRW* ChildForm) override;
    int32_t DataExCount() override { return int32_t(FDataEx.size()); }
    void DataExDeleteByName(const QString& DataExName) override;
    bool SysFormat() override { return FSysFormat; }
    void SetModified(bool Value) override;
    bool GetModified() override;
    void SetDefaultDateFormat(const QString& Value) override { FDefaultDateFormat = Value; }
    void SetDefaultDateSeparator(QChar Value) override { FDefaultDateSeparator = Value; }
    void SetDefaultDecimalSeparator(QChar Value) override { FDefaultDecimalSeparator = Value; }
    QString GetDefaultDateFormat() override { return FDefaultDateFormat; }
    QChar GetDefaultDateSeparator() override { return FDefaultDateSeparator; }
    QChar GetDefaultDecimalSeparator() override { return FDefaultDecimalSeparator; }

    // Also set on the fields and child forms.
    void SetXmlVersion(int32_t Value) override;
    void SetWellFormated(bool Value) override;

    // Adds an existing field: keyed by its symbol, owned by this form, given its version.
    void AddField(TDataFieldRW* AField);
    // A free field owned by this form (version 3 until it is added).
    virtual platform::IntfPtr<TDataFieldRW> CreateField();
    void DeleteField(TDataFieldRW* Field);
    TDataFieldRW* FindDataFieldBySymbol(const QString& FieldSymbol) const { return FFieldList.Find(FieldSymbol); }
    TDataFieldRW* GetDataFieldObject(int Index) const { return FFieldList.At(Index); }
    TDataFormRW* GetChildForms(int Index) const { return FChildFormsList.At(Index); }
    // The text of the last parse error, cleared by reading it.
    QString GetLastErrorText();

    bool IsChildForm() const { return FIsChildForm; }
    const QStringList& FormParams() const { return FFormParam; }
    const QStringList& DataExLines() const { return FDataEx; }

    void SetModificationDate(platform::TDateTime Value) { FModificationDate = Value; }
    void SetCreationDate(platform::TDateTime Value) { FCreationDate = Value; }
    // The caller's format; handed on to the child forms.
    void SetAsTextDateFormat(const QString& Value);
    void SetAsTextDateSeparator(QChar Value);
    void SetAsTextDecimalSeparator(QChar Value);
    const QString& AsTextDateFormat() const { return FAsTextDateFormat; }
    QChar AsTextDateSeparator() const { return FAsTextDateSeparator; }
    QChar AsTextDecimalSeparator() const { return FAsTextDecimalSeparator; }

    // The list that holds this form; the holder sets and clears it.
    void SetFormList(TFormList* List) { FFormList = List; }
    void SetVelmaFormParamQuiet(const interfaces::TVelmaFormParam& Value) { FVelmaFormParam = Value; }

protected:
    // Called while the form's element is built, after the parameters and before the
    // fields; nothing here.
    virtual void BuildFormElementHook() { }

private:
    friend class TDataFieldRW;
    friend struct TExchangeXml;
    void CopyAsTextSettingsTo(TDataFormRW* Child) const;

    bool FIsChildForm = false;
    QString FFormSymbol, FID, FTxID, FPackID, FDigX, FAlias;
    platform::TDateTime FCreationDate = 0;
    TKeyedList<TDataFieldRW> FFieldList;
    TFormList FChildFormsList;
    interfaces::TVelmaFormParam FVelmaFormParam;
    TFormList* FFormList = nullptr;
    QString FUserCaption;
    QStringList FFormParam, FDataEx;
    QString FNotes;
    bool FSysFormat = false;
    QString FLastErrorText;
    bool FModified = false;
    QString FDigXZ;
    QString FDefaultDateFormat = QStringLiteral("dd-MM-yyyy");
    QChar FDefaultDecimalSeparator = u'.';
    QChar FDefaultDateSeparator = u'-';
    platform::TDateTime FModificationDate = 0, FDocDate = 0;
    QString FAsTextDateFormat;
    QChar FAsTextDateSeparator, FAsTextDecimalSeparator;
};

class TDataFormReadWrite : public platform::Implements<TDixmlObjectRW, interfaces::IDataFormReadWrite>
{
public:
    explicit TDataFormReadWrite(bool ASysFormatDefault = false, int32_t AXmlVersion = 3);
    ~TDataFormReadWrite() override;

    interfaces::TVelmaFormParam GetVelmaFormParam() override { return FVelmaFormParam; }
    void SetVelmaFormParam(const interfaces::TVelmaFormParam& Value) override { FVelmaFormParam = Value; }
    QString GetAsXML() override;
    void SetAsXML(const QString& Value) override;
    platform::IntfPtr<interfaces::IDataFormRW> GetForms(int32_t Index) override;
    void SetSysFormatDefault(bool Value) override { FSysFormatDefault = Value; }
    bool GetSysFormatDefault() override { return FSysFormatDefault; }
    platform::IntfPtr<interfaces::IDataFormRW> NewForm(const QString& ID, platform::TDateTime CreationDate,
                                                       platform::TDateTime ModificationDate,
                                                       platform::TDateTime DocDate) override;
    int32_t FormCount() override { return FFormList.Count(); }
    void Delete(interfaces::IDataFormRW* FormRW) override;
    void Clear() override;
    int32_t LoadFromFile(const QString& FilePath) override;
    bool SaveToFile(const QString& FilePath) override;
    void SetModified(bool Value) override;
    bool GetModified() override;
    void SetAsTextDateFormat(const QString& Value) override;
    void SetAsTextDateSeparator(QChar Value) override;
    void SetAsTextDecimalSeparator(QChar Value) override;
    QString GetAsTextDateFormat() override { return FAsTextDateFormat; }
    QChar GetAsTextDateSeparator() override { return FAsTextDateSeparator; }
    QChar GetAsTextDecimalSeparator() override { return FAsTextDecimalSeparator; }

    // The form with the given field version; see NewForm above for the ID and date.
    TDataFormRW* NewFormObject(const QString& ID, platform::TDateTime CreationDate, int32_t AXmlVersion);
    TDataFormRW* NewFormObject(const QString& ID, platform::TDateTime CreationDate,
                               platform::TDateTime ModificationDate, platform::TDateTime DocDate, int32_t AXmlVersion);
    // Adds an existing form, giving it a new ID when it has none (its version stays).
    void AddDataForm(TDataFormRW* DataForm);
    void Delete(int Index);
    TDataFormRW* GetFormObject(int Index) const { return FFormList.At(Index); }
    TDataFormRW* FindForm(const QString& ID) const { return FFormList.Find(ID); }

    // Where GetAsXML also saves the document (and its companion text).
    const QString& OutFileName() const { return FOutFileName; }
    void SetOutFileName(const QString& Value) { FOutFileName = Value; }
    // The companion text's path for OutFileName: same folder and name, ".dta".
    QString OutDtaFileName() const;
    bool MakeShortDtaFile() const { return FMakeShortDtaFile; }
    void SetMakeShortDtaFile(bool Value) { FMakeShortDtaFile = Value; }
    const QStringList& VelmaFormDef() const { return FVelmaFormDef; }
    platform::TDateTime CreationDate() const { return FCreationDate; }
    // Why the last read gave no forms (a parse error, a document type, too many forms);
    // empty after a read that succeeded or found no exchange document.
    const QString& LoadError() const { return FLoadError; }

protected:
    // The class of the forms the container creates.
    virtual TDataFormRW* CreateFormObject(const QString& ID, platform::TDateTime CreationDate, int32_t AXmlVersion);

private:
    friend struct TExchangeXml;
    void Adopt(TDataFormRW* Form);

    platform::TDateTime FCreationDate = 0;
    TFormList FFormList;
    QStringList FVelmaFormDef;
    QString FLoadError;
    QString FOutFileName;
    bool FMakeShortDtaFile = true;
    interfaces::TVelmaFormParam FVelmaFormParam;
    bool FSysFormatDefault;
    bool FModified = false;
    QString FAsTextDateFormat;
    QChar FAsTextDecimalSeparator, FAsTextDateSeparator;
};

// The value type's name as written ("vt_Currency"), and the look-up of a name read:
// without regard to case, then with "vt" put before it and blanks turned into "_".
QString ValueTypeName(interfaces::TDataFormReadWrite_ValueType Type);
bool ValueTypeFromName(const QString& Name, interfaces::TDataFormReadWrite_ValueType& Type);

// A new GUID as 36 upper-case characters without braces; empty when none can be made.
QString NewGuidText();

} // namespace store
