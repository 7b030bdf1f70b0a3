#pragma once
// The data fields of a form design: each field definition links a field symbol to the
// IDs of the graphic elements that show it, and the FIELDSDEF section lists the
// definitions with an index from element ID to field.
#include "model/older/filleddata.h"
#include "model/older/graph.h"

#include <QHash>
#include <cstdint>

namespace platform {
class TStringList;
}

namespace model {

// A link from a field to a graphic element; Temporary links were made at run time
// for elements made then, not read from the definition, and are not written.
struct TRGraphicElementsID
{
    int ID = 0;
    bool Temporary = false;
    friend bool operator==(const TRGraphicElementsID&, const TRGraphicElementsID&) = default;
};

// The key codes every field definition reads and writes.
enum : int {
    kFieldSymbolKey = 1,
    kFieldSymbolVisibleKey = 2,
    kFieldTextVisibleKey = 3,
    kFieldGraphicIDKey = 4,
    kFieldCaptionKey = 5,
    kFieldNoEditKey = 6,
    kFieldValueKey = 14,
    // Writers ask parameter indexes 1, 2, ... up to this one; the kinds of field give
    // their own keys at the indexes of their key codes (10 to 20).
    kLastFieldParamIndex = 20,
};

class TVKD2FieldDefinition : public TVKD2BasicGraph
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2BasicGraph::TVKD2BasicGraph;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    QString GetDisplaySymbol() const { return FDisplaySymbol; }
    QString DisplaySymbol() const { return GetDisplaySymbol(); }
    void SetDisplaySymbol(const QString& Value) { FDisplaySymbol = Value; }
    bool NoEditing() const { return FNoEditing; }
    void SetNoEditing(bool Value) { FNoEditing = Value; }
    QString SubType() const { return FSubType; }
    void SetSubType(const QString& Value) { FSubType = Value; }
    QString Symbol() const { return FSymbol; }
    void SetSymbol(const QString& Value) { FSymbol = Value; }
    const std::vector<TRGraphicElementsID>& GraphicElementsID() const { return FGraphicElementsID; }

    // The design's FIELDSDEF section; nil without one.
    TVKD2DataFieldsDefinitions* DataFieldsDefinitions() const;
    // The definition with that ID in the design's FIELDSDEF section.
    TVKD2FieldDefinition* GetDataFieldByID(int AID) const;
    TVKD2FieldDefinition* DataFieldByID(int AID) const { return GetDataFieldByID(AID); }
    TVKD2FieldDefinition* MainField() const { return GetMainField(); }
    int GraphicElementID(int index) const { return GetGraphicElementID(index); }
    TVKD2FieldDefinition* SubField(int index) const { return GetSubField(index); }
    int SubFieldID(int index) const { return GetSubFieldID(index); }

    // 0 for a position outside the list.
    virtual int GetGraphicElementID(int index) const;
    virtual TVKD2FieldDefinition* GetMainField() const { return nullptr; }
    virtual TVKD2FieldDefinition* GetSubField(int) const { return nullptr; }
    virtual int GetSubFieldID(int) const { return 0; }
    // Appends the link; answers its position.
    virtual int AddGraphicElementID(int AID, bool ATemporary);
    // The value a document holds for this field; each kind of field makes its own.
    virtual TVKD2CustomFieldData* CreateDataField(TVKD2CustomFormulData*) { return nullptr; }
    virtual int GraphicElementCount() const { return int(FGraphicElementsID.size()); }
    virtual int IndexOfSubField(int) const { return -1; }
    virtual int MainFieldID() const { return 0; }
    virtual int SubFieldCount() const { return 0; }
    virtual void Validate() = 0;

    // Removes every link to AID, keeping the others in order; true when one was there.
    bool GraphicElementIDRemove(int AID);
    // This class's key codes and names in the design's graph register.
    int ValueIDByName(const QString& AName) const { return KeyCode(AName); }
    QString ValueNameByID(int AID) const { return KeyName(AID); }

    // Reads "ID" and the common keys; other names are left to the kinds of field.
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    // Index 0 the ID; 1 to kLastFieldParamIndex the common keys (others marked
    // empty); false after that.
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;
    void SetID(int Value) override;

    bool CheckPaint(TPaintParams*) override { return false; }
    TPoints GetPoints(TPaintParams*, bool, bool) override { return {}; }
    TRect GetRect(TPaintParams*, bool) override { return {}; }
    void MovePosition(TPoint) override { }
    void Paint(TPaintParams*) override { }
    void Rotate(TPoint, int) override { }
    void ScaleSize(const TVKD2Scaler&) override { }

protected:
    // Tells the FIELDSDEF indexes that the links of some definition changed; every
    // change of element IDs, sub-fields or definition IDs calls it.
    static void FieldLinksChanged();

    QString FCaption;
    QString FDisplaySymbol;
    bool FNoEditing = false;
    QString FSubType;
    QString FSymbol;
    std::vector<TRGraphicElementsID> FGraphicElementsID;
};

// The FIELDSDEF section of a design: the field definitions in reading order and the
// index from element ID to the field that shows it.
class TVKD2DataFieldsDefinitions : public TVKD2BasicGraph
{
    VKD2_GRAPH_CLASS(TVKD2DataFieldsDefinitions)
public:
    explicit TVKD2DataFieldsDefinitions(IVKD2GraphDesign* ADesigner = nullptr);
    ~TVKD2DataFieldsDefinitions() override;

    const TVKD2DataFieldList& FieldList() const { return FFieldList; }
    int Count() const { return FFieldList.Count(); }
    TVKD2FieldDefinition* FieldDefinition(int Index) const;
    TVKD2FieldDefinition* FieldByID(int AID) const;
    // Appends (one reference taken); answers the index.
    int AddFieldDefinition(TVKD2FieldDefinition* ADefinition);
    // Removes and releases; answers the former index, -1 when absent.
    int RemoveFieldDefinition(TVKD2FieldDefinition* ADefinition);
    // The first definition (in list order, main fields before their sub-fields) that
    // shows the element; nil when none does. The index follows every change.
    TVKD2FieldDefinition* GetFieldByElementID(int AElementID);

    void Clear() override;
    bool CheckPaint(TPaintParams*) override { return false; }
    TVKD2BasicGraph* GetElements(int) const override { return nullptr; }
    TPoints GetPoints(TPaintParams*, bool, bool) override { return {}; }
    TRect GetRect(TPaintParams*, bool) override { return {}; }
    void MovePosition(TPoint) override { }
    void Rotate(TPoint, int) override { }
    void ScaleSize(const TVKD2Scaler&) override { }
    // Asks every definition for its document text; draws nothing.
    void Paint(TPaintParams* APaintParams) override;
    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;
    // Appends the FIELDSDEF text: every definition with all its parameters.
    void SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData) override;

private:
    void BuildIndex();
    void AddToIndex(TVKD2FieldDefinition* ADefinition, int ADepth);

    TVKD2DataFieldList FFieldList;
    QHash<int, TVKD2FieldDefinition*> FFieldListForElements;
    bool FIndexBuilt = false;
    uint64_t FIndexGeneration = 0;
};

} // namespace model
