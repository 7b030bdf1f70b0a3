#pragma once
// The graph model of the older form model: every object of a form design (attribute,
// drawn element, figure, page) is a reference-counted object with an ID that belongs
// to one design and knows how to report, move, rotate, scale, hit-test and record
// itself into a display list.
#include "model/older/basic.h"
#include "model/rendernames.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace model {

class TVKD2ActualAttributesList;
class TVKD2BasicGraph;
class TVKD2BasicGraphList;
class TVKD2DataFieldsDefinitions;
class TVKD2IDBasicList;

enum TVKD2BasicGraphState : uint8_t {
    bgs_transform = 1u << 0, // derived geometry and drawing records are current
    bgs_hide = 1u << 1,
    bgs_noSave = 1u << 2,
    bgs_NoTextChange = 1u << 3, // the design has no field text for this element
    bgs_modified = 1u << 4,
};
using TVKD2BasicGraphStates = uint8_t;

// Colours as the form definitions store them.
using TColor = int32_t;
// The RGB value of a stored colour: system colours (high byte set) become black.
TColorRef ColorToRGB(TColor color);

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// The display parameters a filled document gives for one field.
struct TRParamForFieldData
{
    TColor FDataColorOrg = 0;
    TColor FDataColor = 0;
    QString FontName;
    TFontStyles FontStyles = 0;
    void RestoreColor() { FDataColor = FDataColorOrg; }
    void SetDataColor(TColor value)
    {
        FDataColor = value;
        if (value != 0)
            FDataColorOrg = value;
    }
};

// The separators and date format a document or a design gives its fields by
// default; empty texts where it gives none.
struct TRDefaultParams
{
    QString ThousandChar;
    QString DecimalChar;
    QString DateFormat;
    QString DateChar;
};

// What the graph objects need of the design that owns them. The form design
// implements it; tests use a small fake.
class IVKD2GraphDesign
{
public:
    virtual ~IVKD2GraphDesign() = default;
    // The visible text and display parameters of the element in one filled document;
    // false when the design has none for it.
    virtual bool GetVisibleTextAndParamForElement(int AElementID, const QString& FormulDataID, QString& AText,
                                                  TRParamForFieldData& AParam) = 0;
    // The default separators and date format for an element (or the field definition
    // that shows it) in one filled document.
    virtual void GetDefaultParams(TVKD2BasicGraph* AElement, const QString& FormulDataID,
                                  TRDefaultParams& RDefaultParams) = 0;
    virtual TVKD2BasicGraph* ElementByID(int AID) = 0;
    // The design's attributes, its figures and pages, and the current attributes of
    // a reading (at most one per class).
    virtual TVKD2BasicGraphList& AttributesList() = 0;
    virtual TVKD2BasicGraphList& FiguresList() = 0;
    virtual TVKD2BasicGraphList& PagesList() = 0;
    virtual TVKD2ActualAttributesList& ActualAttributes() = 0;
    virtual TVKD2ClassesRegister* GraphRegister() = 0;
    virtual int NewID() = 0;
    virtual void RegisterID(int AID) = 0;
    virtual void AddErr(const QString& AErrText) = 0;
    // The text the viewer left for an element in one document and panel; false when
    // it left none.
    virtual bool GetTempTextForElement(TVKD2BasicGraph*, const QString&, int, QString&) const { return false; }
    // The FIELDSDEF section; nil without one.
    virtual TVKD2DataFieldsDefinitions* DataFieldsDefinitions() { return nullptr; }
    virtual QString FormulSymbol() const { return {}; }
    virtual QString FormulVersion() const { return {}; }
};

// What one painting passes down the element tree; nothing here is owned.
class TPaintParams : public platform::TObject
{
public:
    TVKD2CustomCanvas* FCanvas = nullptr;
    TVKD2IDBasicList* CorrectPositionsList = nullptr;
    QString FormulDataID;
    TVKD2MetaGraphic* MetaGraphic = nullptr;
    int PanelID = 0;
    TVKD2Scaler* Scaler = nullptr;
    // The own canvas, else the display list's, else nil.
    TVKD2CustomCanvas* Canvas() const;
    void SetCanvas(TVKD2CustomCanvas* value) { FCanvas = value; }
};

// The move of one element under a field correction; the ID is the element's.
class TCorrectPositionElement : public TVKD2IDBasic
{
public:
    TPoint NewPosition;
    TPoint OrgPosition;
    double ScaleHeight = 1.0;
    double ScaleWidth = 1.0;
};

// Declares the class reference and the virtual constructor of a concrete graph class.
#define VKD2_GRAPH_CLASS(Cls)                                                                                          \
public:                                                                                                                \
    static TVKD2BasicClass StaticClass();                                                                              \
    TVKD2BasicClass ClassType() const override                                                                         \
    {                                                                                                                  \
        return StaticClass();                                                                                          \
    }                                                                                                                  \
    TVKD2BasicGraph* CreateSame(IVKD2GraphDesign* ADesigner) const override                                            \
    {                                                                                                                  \
        return new Cls(ADesigner);                                                                                     \
    }                                                                                                                  \
                                                                                                                       \
private:

#define VKD2_ABSTRACT_CLASS()                                                                                          \
public:                                                                                                                \
    static TVKD2BasicClass StaticClass();                                                                              \
    TVKD2BasicClass ClassType() const override                                                                         \
    {                                                                                                                  \
        return StaticClass();                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
private:

class TVKD2BasicGraph : public TVKD2IDBasic
{
    VKD2_ABSTRACT_CLASS()
public:
    explicit TVKD2BasicGraph(IVKD2GraphDesign* ADesigner = nullptr) : FFormulDesign(ADesigner) { }
    IVKD2GraphDesign* FormulDesign() const { return FFormulDesign; }
    void SetFormulDesign(IVKD2GraphDesign* value) { FFormulDesign = value; }
    TVKD2BasicGraphStates State() const { return FState; }
    void SetState(TVKD2BasicGraphStates value) { FState = value; }
    bool Has(TVKD2BasicGraphState s) const { return (FState & s) != 0; }
    void Include(TVKD2BasicGraphState s) { FState = TVKD2BasicGraphStates(FState | s); }
    void Exclude(TVKD2BasicGraphState s) { FState = TVKD2BasicGraphStates(FState & ~s); }

    // A new object of the same class for the design (the virtual constructor).
    virtual TVKD2BasicGraph* CreateSame(IVKD2GraphDesign* ADesigner) const = 0;

    virtual void SetElements(int index, TVKD2BasicGraph* Value);
    virtual TVKD2BasicGraph* GetElements(int index) const;
    virtual QString GetText() const;
    virtual void SetText(const QString& Value);
    virtual bool CheckPaint(TPaintParams* APaintParams) = 0;
    virtual TVKD2BasicGraph* ElementByID(int AID);
    virtual int ElementCount() const;
    virtual bool ElementRemove(TVKD2BasicGraph* AElement);
    // ACopy false: the object itself; true: a new object of the class with the ID.
    virtual TVKD2BasicGraph* GetDuplicate(bool ACopy);
    TVKD2BasicGraph* GetParentElement();
    virtual TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) = 0;
    virtual TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) = 0;
    virtual int IndexOfElement(TVKD2BasicGraph* AElement) const;
    virtual void MovePosition(TPoint DXY) = 0;
    virtual void Paint(TPaintParams* APaintParams) = 0;
    virtual bool PtIn(TPaintParams* APaintParams, TPoint APoint);
    virtual void Rotate(TPoint ARotatePoint, int AAngle) = 0;
    virtual void ScaleSize(const TVKD2Scaler& AScaler) = 0;
    virtual bool Transform(TPaintParams* APaintParams);
    virtual void UpdateDefaultParams(const QString& FormulDataID);
    virtual void UpdateTextAndParam(TPaintParams* APaintParams);

    void AddErr(const QString& AErrText) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    void Clear() override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    void SetID(int Value) override;

protected:
    // The key code of a parameter name for this class (0 when unknown).
    int KeyCode(const QString& AName) const;
    // The shortest key name of a code for this class.
    QString KeyName(int ACode) const;

    IVKD2GraphDesign* FFormulDesign = nullptr;
    TVKD2BasicGraphStates FState = 0;
};

// Frees a graph object nobody holds.
void FreeIfUnheld(TVKD2BasicGraph* AObject);

// Neutral answers for the abstract operations.
class TVKD2BasicGraphNoAbstract : public TVKD2BasicGraph
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2BasicGraph::TVKD2BasicGraph;
    bool CheckPaint(TPaintParams*) override { return false; }
    TPoints GetPoints(TPaintParams*, bool, bool) override { return {}; }
    TRect GetRect(TPaintParams*, bool) override { return {}; }
    void MovePosition(TPoint) override { }
    void Paint(TPaintParams*) override { }
    void Rotate(TPoint, int) override { }
    void ScaleSize(const TVKD2Scaler&) override { }
};

// An ordered list of graph objects with a look-up by ID; it holds one reference on
// each item.
class TVKD2BasicGraphList
{
public:
    TVKD2BasicGraphList() = default;
    virtual ~TVKD2BasicGraphList();
    TVKD2BasicGraphList(const TVKD2BasicGraphList&) = delete;
    TVKD2BasicGraphList& operator=(const TVKD2BasicGraphList&) = delete;
    virtual int Add(TVKD2BasicGraph* BasicGraphic);
    virtual void Clear();
    virtual void Insert(int index, TVKD2BasicGraph* BasicGraphic);
    TVKD2BasicGraph* Items(int Index) const { return FItems.at(size_t(Index)); }
    void SetItems(int Index, TVKD2BasicGraph* Value);
    int Count() const { return int(FItems.size()); }
    void Delete(int Index);
    int IndexOf(const TVKD2BasicGraph* BasicGraphic) const;
    TVKD2BasicGraph* ItemByID(int AID) const;
    int Remove(TVKD2BasicGraph* BasicGraphic);
    // Drops the list's own references, last first, and empties it; holders elsewhere
    // keep theirs.
    void ReleaseAll();

private:
    std::vector<TVKD2BasicGraph*> FItems;
};

// At most one attribute per class.
class TVKD2ActualAttributesList : public TVKD2BasicGraphList
{
public:
    // Replaces an item of the same class in place, else appends.
    int Add(TVKD2BasicGraph* BasicGraphic) override;
    TVKD2BasicGraph* ItemByClass(TVKD2BasicClass AClass) const;
};

// Base of layer, pen, brush and font.
class TVKD2GraphicAttribute : public TVKD2BasicGraph
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2BasicGraph::TVKD2BasicGraph;
    void SetText(const QString&) override { }
    bool CheckPaint(TPaintParams*) override { return true; }
    TVKD2BasicGraph* ElementByID(int) override { return nullptr; }
    TPoints GetPoints(TPaintParams*, bool, bool) override { return {}; }
    TRect GetRect(TPaintParams*, bool) override { return {}; }
    void MovePosition(TPoint) override { }
    void Rotate(TPoint, int) override { }
    void ScaleSize(const TVKD2Scaler&) override { }
    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;
};

// Base of every drawn element: it carries its attributes.
class TVKD2GraphicElement : public TVKD2BasicGraph
{
    VKD2_ABSTRACT_CLASS()
public:
    explicit TVKD2GraphicElement(IVKD2GraphDesign* ADesigner = nullptr);
    ~TVKD2GraphicElement() override;
    // Adds (replacing an attribute of the same class); false when the element does
    // not take the class, and the caller keeps the attribute.
    virtual bool AddAttribute(TVKD2GraphicAttribute* AAttribute);
    virtual std::vector<int> GetIDUsedFigures() const { return {}; }
    virtual void PaintAttributes(TPaintParams* APaintParams);
    virtual bool TransformAttributes(TPaintParams* APaintParams);

    TVKD2GraphicAttribute* Attributes(int Index) const;
    TVKD2GraphicAttribute* AttributeByClass(TVKD2BasicClass AClass) const;
    TVKD2GraphicAttribute* AttributeByID(int AID) const;
    int AttributeCount() const;
    // Every attribute replaced by its own copy, so the element stops sharing them.
    void DuplicateAttributes();
    // Removes each given attribute; none given removes all.
    void RemoveAttributes(const std::vector<TVKD2GraphicAttribute*>& AAttributes);

    bool CheckPaint(TPaintParams*) override { return true; }
    void Clear() override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    TPoints GetPoints(TPaintParams*, bool, bool) override { return {}; }
    TRect GetRect(TPaintParams*, bool) override { return {}; }
    void MovePosition(TPoint DXY) override;
    void Rotate(TPoint ARotatePoint, int AAngle) override;
    void ScaleSize(const TVKD2Scaler& AScaler) override;
    void Paint(TPaintParams* APaintParams) override { PaintAttributes(APaintParams); }
    bool Transform(TPaintParams* APaintParams) override;
    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;

protected:
    TVKD2ActualAttributesList* FAttributesList;
};

// A group of elements drawn together and reusable by drawing elements.
class TVKD2FigureDefinition : public TVKD2BasicGraph
{
    VKD2_GRAPH_CLASS(TVKD2FigureDefinition)
public:
    explicit TVKD2FigureDefinition(IVKD2GraphDesign* ADesigner = nullptr);
    ~TVKD2FigureDefinition() override;
    virtual int AddElement(TVKD2BasicGraph* AElement);
    uintptr_t ResInstance() const { return FResInstance; }
    void SetResInstance(uintptr_t ResInstance) override;

    TVKD2BasicGraph* GetElements(int index) const override;
    void SetElements(int index, TVKD2BasicGraph* Value) override;
    bool CheckPaint(TPaintParams*) override { return true; }
    void Clear() override;
    TVKD2BasicGraph* ElementByID(int AID) override;
    int ElementCount() const override;
    bool ElementRemove(TVKD2BasicGraph* AElement) override;
    int IndexOfElement(TVKD2BasicGraph* AElement) const override;
    void MovePosition(TPoint DXY) override;
    void Rotate(TPoint ARotatePoint, int AAngle) override;
    void ScaleSize(const TVKD2Scaler& AScaler) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) override;
    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;
    void Paint(TPaintParams* APaintParams) override;
    // The elements under the point, with the sub-elements of those hit.
    void GetElementsByPoint(TPaintParams* APaintParams, TPoint APoint, std::vector<TVKD2BasicGraph*>& AElements,
                            bool ElementsWithIdOnly);

protected:
    TVKD2BasicGraphList* FElements;
    uintptr_t FResInstance = 0;
};

// A page; its points and rectangle are kept once computed.
class TVKD2PageDefinition : public TVKD2FigureDefinition
{
    VKD2_GRAPH_CLASS(TVKD2PageDefinition)
public:
    using TVKD2FigureDefinition::TVKD2FigureDefinition;
    int CloneMax() const { return FCloneMax; }
    void SetCloneMax(int v) { FCloneMax = v; }
    TRect DefaultPrintMargins() const { return FDefaultPrintMargins; }
    void SetDefaultPrintMargins(const TRect& v) { FDefaultPrintMargins = v; }
    TRect DefaultPrintMarginsForDualMode() const { return FDefaultPrintMarginsForDualMode; }
    void SetDefaultPrintMarginsForDualMode(const TRect& v) { FDefaultPrintMarginsForDualMode = v; }
    int DefaultPrintRotateAngle() const { return FDefaultPrintRotateAngle; }
    void SetDefaultPrintRotateAngle(int v) { FDefaultPrintRotateAngle = v; }
    int DefaultPrintRotateAngleForDualMode() const { return FDefaultPrintRotateAngleForDualMode; }
    void SetDefaultPrintRotateAngleForDualMode(int v) { FDefaultPrintRotateAngleForDualMode = v; }
    const TPoints& PageRect() const { return FRectBuffer; }
    void SetPageRect(const TPoints& v) { FRectBuffer = v; }

    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

protected:
    int FCloneMax = 0;
    TRect FDefaultPrintMargins;
    TRect FDefaultPrintMarginsForDualMode;
    int FDefaultPrintRotateAngle = 0;
    int FDefaultPrintRotateAngleForDualMode = 0;
    TPoints FPointsBuffer[2];
    TPoints FRectBuffer;
};

// A further copy of a page sharing the source page's content.
class TVKD2ClonePageDefinition : public TVKD2PageDefinition
{
    VKD2_GRAPH_CLASS(TVKD2ClonePageDefinition)
public:
    using TVKD2PageDefinition::TVKD2PageDefinition;
    ~TVKD2ClonePageDefinition() override;
    TVKD2PageDefinition* SourcePageDefinition() const { return FSourcePageDefinition; }
    // Clones never chain: the source of a clone is taken instead of the clone.
    void SetSourcePageDefinition(TVKD2PageDefinition* Value);

    TVKD2BasicGraph* GetElements(int index) const override;
    int AddElement(TVKD2BasicGraph* AElement) override;
    void Clear() override;
    TVKD2BasicGraph* ElementByID(int AID) override;
    int ElementCount() const override;
    TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) override;
    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

private:
    TVKD2PageDefinition* FSourcePageDefinition = nullptr;
};

} // namespace model
