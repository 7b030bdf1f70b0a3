#pragma once
// The bases of filled documents in the older model: the value of one field, the
// values of a document, named outside objects attached to a document, and the
// document and definition bases that the form set completes.
#include "model/older/basic.h"
#include "model/older/graph.h"
#include "model/older/idbasiclist.h"

#include <QHash>
#include <QString>
#include <memory>

namespace platform {
class TStringList;
}

namespace model {

class TVKD2CustomFormulData;
class TVKD2FieldDefinition;

enum TDataState : uint8_t {
    ds_SetValueVisible = 1u << 0, // the visible text is set and shown instead of the value
    ds_SetFormula = 1u << 1,
    ds_Modified = 1u << 2,
    ds_ModifiedVisible = 1u << 3,
    ds_Calculated = 1u << 4,
};
using TDataStates = uint8_t;

// The value of one field in one document. The Index of the value operations is a
// position inside the field (a check box of a group); this base ignores it.
class TVKD2CustomFieldData : public TVKD2Basic
{
public:
    // References the definition (a field definition) and keeps the document.
    explicit TVKD2CustomFieldData(TVKD2BasicGraph* AFieldDef = nullptr, TVKD2CustomFormulData* AFormulData = nullptr);
    ~TVKD2CustomFieldData() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    virtual platform::Variant GetValue(int Index);
    // The visible text when one is set ("OK!" in front of a text that starts with "@"
    // and names the field's own symbol after an "@"), else the value as text.
    virtual QString GetValueVisible(int Index);
    // A changed value is stored and marks the field modified; the value is shown again.
    virtual void SetValue(int Index, const platform::Variant& NewValue);
    virtual void SetValueVisible(int Index, const QString& NewValue);
    // The visible text of AValue as the field's definition formats it; this base
    // answers the current value as plain text.
    virtual QString FormatValueVisible(const platform::Variant& AValue);

    // Stores the text as the field's error text.
    void AddErr(const QString& AErrText) override;
    const QString& ErrTx() const { return FErrTx; }

    TVKD2CustomFormulData* FormulData() const { return FFormulData; }
    // The document of a value made by a register, before it reads.
    void SetFormulData(TVKD2CustomFormulData* Value) { FFormulData = Value; }
    // The field definition, as the definition class the caller names.
    template <class T = TVKD2FieldDefinition>
    T* FieldDef() const
    {
        return static_cast<T*>(FFieldDef);
    }
    TVKD2BasicGraph* FieldDefGraph() const { return FFieldDef; }
    // Releases the old definition and references the new one.
    void SetFieldDef(TVKD2BasicGraph* Value);

    TRParamForFieldData& ParamForFieldData() { return FParamForFieldData; }
    TDataStates State() const { return FState; }
    void SetState(TDataStates Value) { FState = Value; }
    bool Has(TDataState s) const { return (FState & s) != 0; }
    const QString& Symbol() const { return FSymbol; }
    void SetSymbol(const QString& Value) { FSymbol = Value; }

    platform::Variant Value(int Index) { return GetValue(Index); }
    QString ValueVisible(int Index) { return GetValueVisible(Index); }
    // The stored formula when one is set, else the visible text.
    QString Formula(int Index);
    void SetFormula(int Index, const QString& Value);

    void ClearModified();
    bool Modified() const;

protected:
    void Include(TDataState s) { FState = TDataStates(FState | s); }
    void Exclude(TDataState s) { FState = TDataStates(FState & ~s); }

    QString FErrTx;
    TVKD2CustomFormulData* FFormulData = nullptr;
    TRParamForFieldData FParamForFieldData;
    TVKD2BasicGraph* FFieldDef = nullptr;
    QString FFormula;
    TDataStates FState = 0;
    QString FSymbol;
    platform::Variant FValue;
    QString FValueVisible;
};

// Whether two values differ for a field; values that cannot be compared differ.
bool FieldValueDiffers(const platform::Variant& a, const platform::Variant& b);

// The values of a document in order, with a look-up by symbol that ignores letter
// case (among values of one symbol the one added last is found). The list holds one
// reference on each value.
class TVKD2DataList : public platform::TObject
{
public:
    TVKD2DataList();
    ~TVKD2DataList() override;

    virtual int Add(TVKD2CustomFieldData* AItem);
    virtual void Clear();
    virtual void Insert(int Index, TVKD2CustomFieldData* AItem);

    TVKD2CustomFieldData* Items(int Index) const;
    int Count() const;
    void Delete(int Index);
    int IndexOf(const TVKD2CustomFieldData* AItem) const;
    // Nil when no value has the symbol.
    TVKD2CustomFieldData* ItemBySymbol(const QString& ASymbol) const;
    // Answers the former index, -1 when absent.
    int Remove(TVKD2CustomFieldData* AItem);

private:
    // The symbol as the look-up compares it: each code point case-folded.
    static QString SymbolKey(QStringView ASymbol);
    void AddToIndex(const QString& ASymbol, TVKD2CustomFieldData* AItem);

    // The values in order, each under the symbol it had when it was added.
    std::unique_ptr<platform::TStringList> FIDList;
    // By folded symbol: a hash, so that loading a document of many values is linear
    // (a sorted list moved its tail on every insert).
    QMultiHash<QString, TVKD2CustomFieldData*> FIDIndex;
};

// Named objects attached to a document; names ignore letter case and the objects
// are not owned.
class TVKD2CustomExternalData : public TVKD2Basic
{
public:
    TVKD2CustomExternalData();
    ~TVKD2CustomExternalData() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    // Nil for an unknown name.
    platform::TObject* Objects(const QString& AName) const;
    // Replaces the object of a known name, else adds the name.
    void SetObjects(const QString& AName, platform::TObject* AObject);

private:
    std::unique_ptr<platform::TStringList> FObjects;
};

// The base of a filled document: its identity, titles and outside data.
class TVKD2CustomFormulData : public TVKD2BasicManager
{
public:
    explicit TVKD2CustomFormulData(TVKD2BasicComponent* AOwner = nullptr);
    ~TVKD2CustomFormulData() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    // The document's own separators and date format; empty texts where it has none.
    virtual void GetDefaultParams(TRDefaultParams& RDefaultParams) = 0;

    using TVKD2BasicManager::SetID;
    // A new unique identifier is made and kept when the ID is read while empty.
    QString ID();
    void SetID(const QString& Value) { FID = Value; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    const QString& TitleShort() const { return FTitleShort; }
    void SetTitleShort(const QString& Value) { FTitleShort = Value; }
    TVKD2CustomExternalData* ExternalData() const { return FExternalData; }
    // Releases the old and references the new.
    void SetExternalData(TVKD2CustomExternalData* Value);

protected:
    TVKD2CustomExternalData* FExternalData = nullptr;
    QString FID;
    QString FTitle;
    QString FTitleShort;
};

// The base of a form's calculation.
class TVKD2CustomFormulCalculate : public TVKD2BasicComponent
{
public:
    using TVKD2BasicComponent::TVKD2BasicComponent;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }
};

// The base of a form definition; it owns its calculation.
class TVKD2CustomFormulDefinition : public TVKD2BasicManager
{
public:
    using TVKD2BasicManager::TVKD2BasicManager;
    ~TVKD2CustomFormulDefinition() override;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }
    TVKD2CustomFormulCalculate* FormulCalculate() const { return FFormulCalculate; }

protected:
    TVKD2CustomFormulCalculate* FFormulCalculate = nullptr;
};

// The field definitions of a design, by ID.
class TVKD2DataFieldList : public TVKD2IDBasicList
{
public:
    template <class T = TVKD2FieldDefinition>
    T* Items(int Index) const
    {
        return static_cast<T*>(GetItems(Index));
    }
    template <class T = TVKD2FieldDefinition>
    T* ItemByID(int AID) const
    {
        return static_cast<T*>(TVKD2IDBasicList::ItemByID(AID));
    }
};

} // namespace model
