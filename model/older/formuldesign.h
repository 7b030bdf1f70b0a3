#pragma once
// The graphics of one form definition of the older model: its attributes, figures,
// pages, field definitions and field-position correction sets, read from and written
// to the GRAPHICS element; it answers the elements' questions while they paint (the
// field text of a filled document, default separators, temporary texts) through two
// events that the form set wires to its documents.
#include "model/older/graph.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace core {
class TFastMemIniFile;
}

namespace model {

class TVKD2PagePainter;

using TGetDefaultParamsEvent = std::function<void(platform::TObject* Sender, TVKD2BasicGraph* AElementID,
                                                  const QString& AFormulDataID, TRDefaultParams& Params)>;
using TGetTextAndParamForFieldEvent =
    std::function<void(platform::TObject* Sender, const QString& DataSymbol, int ASubFieldID,
                       const QString& AFormulDataID, bool& exist, QString& Text, TRParamForFieldData& Param)>;

class TVKD2FormulDesign : public TVKD2BasicManager, public IVKD2GraphDesign
{
public:
    explicit TVKD2FormulDesign(TVKD2BasicComponent* AOwner = nullptr);
    ~TVKD2FormulDesign() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    // Frees every painter, empties pages, figures, attributes, errors and the current
    // attributes, and clears the FIELDSDEF section.
    void Clear() override;
    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;
    // Appends the GRAPHICS text: every page in order, each drawn figure before its
    // first user, attributes only where they change or are referenced again.
    void SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData) override;
    void SetResInstance(uintptr_t ResInstance) override;
    uintptr_t ResInstance() const { return FResInstance; }
    void Notification(TVKD2BasicComponent* AComponent, TOperation Operation) override;

    TVKD2PageDefinition* PageDefByID(int APageID) const;
    int PageDefCount() const;
    int PageDefIndex(const TVKD2PageDefinition* APageDef) const;
    TVKD2PageDefinition* PageDefinition(int index) const;
    TVKD2FigureDefinition* GetFigureDefinitionByID(int AID) const;
    int FigureDefCount() const;
    TVKD2FigureDefinition* FigureDefinition(int Index) const;
    // The first figure, then the first page, that holds an element with that ID.
    TVKD2BasicGraph* GetElementByID(int AID);
    // Removes the element from every figure and page that holds it directly.
    void RemoveElementByID(int AID);

    // A clone of the page under AClonePageDefID (a new ID when 0), inserted at index
    // (appended when negative); 0 when the page is missing or its clone limit is
    // reached. Answers the clone's ID.
    int ClonePageDefinition(int ASourcePageDefID, int AClonePageDefID, int index);
    int ClonePageDefCount(int ASourcePageDefID) const;
    bool DeletePageDefinition(int APageDefID);

    // The design's own correction sets, then the user's sets of the same form symbol
    // and version.
    int FieldsCorrectCount() const;
    TVKD2BasicGraph* FieldsCorrect(int Index) const;
    TVKD2BasicGraph* FieldsCorrectByID(const QString& AID) const;
    TVKD2BasicGraphList& OwnFieldsCorrect() { return FFieldsCorrectList; }

    // A painter of the page, kept until its holder frees it or the design is cleared;
    // nil when no page has that ID.
    TVKD2PagePainter* NewPagePainter(int APageDefID, const QString& DefPageSymbol);
    int PagePainterCount() const { return int(FPagePainterList.size()); }

    void GetDefaultParams(TVKD2BasicGraph* AElement, const QString& AFormulDataID,
                          TRDefaultParams& RDefaultParams) override;
    bool GetVisibleTextAndParamForElement(TVKD2BasicGraph* AElement, const QString& AFormulDataID, QString& AText,
                                          TRParamForFieldData& AParamForFieldData);
    // Texts an element keeps per document and painter for the design's life.
    bool GetTempTextForElement(TVKD2BasicGraph* AElement, const QString& AFormulDataID, int APanelID,
                               QString& AText) const override;
    void SetTempTextForElement(TVKD2BasicGraph* AElement, const QString& AFormulDataID, int APanelID,
                               const QString& AText);

    // The FIELDSDEF section, nil when the definition has none.
    TVKD2BasicGraph* FieldsDefinitions() const { return FFieldsDefinitions; }
    TVKD2DataFieldsDefinitions* DataFieldsDefinitions() override;
    QString FormulSymbol() const override { return FFormulSymbol; }
    void SetFormulSymbol(const QString& value) { FFormulSymbol = value; }
    QString FormulVersion() const override { return FFormulVersion; }
    void SetFormulVersion(const QString& value) { FFormulVersion = value; }
    const TGetDefaultParamsEvent& OnGetDefaultParams() const { return FOnGetDefaultParams; }
    void SetOnGetDefaultParams(TGetDefaultParamsEvent value) { FOnGetDefaultParams = std::move(value); }
    const TGetTextAndParamForFieldEvent& OnGetTextForField() const { return FOnGetTextForField; }
    void SetOnGetTextForField(TGetTextAndParamForFieldEvent value) { FOnGetTextForField = std::move(value); }

    // What the graph objects ask of their design.
    bool GetVisibleTextAndParamForElement(int AElementID, const QString& FormulDataID, QString& AText,
                                          TRParamForFieldData& AParam) override;
    TVKD2BasicGraph* ElementByID(int AID) override { return GetElementByID(AID); }
    TVKD2BasicGraphList& AttributesList() override { return FAttributesList; }
    TVKD2BasicGraphList& FiguresList() override { return FFigureDefsList; }
    TVKD2BasicGraphList& PagesList() override { return FPageDefsList; }
    TVKD2ActualAttributesList& ActualAttributes() override { return FActualAttributes; }
    TVKD2ClassesRegister* GraphRegister() override;
    int NewID() override { return TVKD2BasicManager::NewID(); }
    void RegisterID(int AID) override { TVKD2BasicManager::RegisterID(AID); }
    void AddErr(const QString& AErrText) override { TVKD2BasicManager::AddErr(AErrText); }

private:
    void SetFieldsDefinitions(TVKD2BasicGraph* ASection);
    void FreePainters();

    TVKD2ActualAttributesList FActualAttributes;
    TVKD2BasicGraphList FAttributesList;
    TVKD2BasicGraphList FFieldsCorrectList;
    TVKD2BasicGraph* FFieldsDefinitions = nullptr;
    TVKD2BasicGraphList FFigureDefsList;
    QString FFormulSymbol;
    QString FFormulVersion;
    TGetDefaultParamsEvent FOnGetDefaultParams;
    TGetTextAndParamForFieldEvent FOnGetTextForField;
    TVKD2BasicGraphList FPageDefsList;
    std::vector<TVKD2PagePainter*> FPagePainterList;
    std::unique_ptr<core::TFastMemIniFile> FTempData;
    uintptr_t FResInstance = 0;
};

} // namespace model
