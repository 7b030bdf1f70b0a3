#pragma once

// The form definition of the newer model, its drawing and its field-definition
// container, and the process-wide list of live definitions.

#include "model/newer/elements.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform {
class TStringList;
}

namespace model {

class TVKD5DefinicjaRysunkuFormularza;
class TVKD5DefinicjaPolDanych;
class TVKD5DefinicjaPolaDanych;

// One form definition: header values read from the text, the drawing ("GRAPHICS"),
// the field definitions ("FIELDSDEF"), the data sections ("DATASECTIONS"), and every
// registered element with an index by ID. Shared by every open document of the form.
class TVKD5DefinicjaFormularza : public ImplementsComposite<TVKD5ElementZlozony, IVKD5DefinicjaFormularza>
{
public:
    TVKD5DefinicjaFormularza();
    ~TVKD5DefinicjaFormularza() override;

    // Reading.
    bool AddAttribute(const QString& AName, const QString& AValue) override;
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;

    // Registration in the all-elements list and the by-ID index.
    int32_t AddElement(IVKD5ElementFormularza* AElement) override;
    // Looks only in the by-ID index; 0 is never there.
    platform::IntfPtr<IVKD5ElementFormularza> FindByID(int32_t AID) override;
    int32_t RemoveElement(IVKD5ElementFormularza* AElement) override;

    QString DefinitionByXML() override { return FDefinitionByXML; }
    platform::IntfPtr<interfaces::IFormEntryAccess> FormZUV_Param() override;
    QString GetCaption() override { return FCaption; }
    QChar GetDefaultDateChar() override { return FDefaultDateChar; }
    QString GetDefaultDateFormat() override { return FDefaultDateFormat; }
    QChar GetDefaultDecimalChar() override { return FDefaultDecimalChar; }
    bool GetDefaultTerminatesAmountWithoutDecimal() override { return FDefaultTerminatesAmountWithoutDecimal; }
    QChar GetDefaultThousadChar() override { return FDefaultThousadChar; }
    bool GetDefaultUseThousandChar() override { return FDefaultUseThousandChar; }
    platform::IntfPtr<IVKD5DefinicjaPolDanych> GetDefinicjaPolDanych() override;
    platform::IntfPtr<IVKD5DefinicjaRysunkuFormularza> GetDefinicjaRysunkuFormularza() override;
    QString GetFamilyShortCaption() override { return FFamilyShortCaption; }
    QString GetFamilySymbol() override { return FFamilySymbol; }
    int32_t GetFormulInternalVersion() override { return FFormulInternalVersion; }
    bool GetFormulTestVersion() override { return FFormulTestVersion; }
    QString GetHelpURL() override { return FHelpURL; }
    platform::IntfPtr<IVKD5ListaDefinicjiSekcjiDanych> GetListaDefinicjiSekcjiDanych() override;
    QString GetShortCaption() override { return FShortCaption; }
    QString GetSymbol() override { return FSymbol; }
    QString GetVersion() override { return FVersion; }
    bool HelpExists() override { return FHelpExists; }
    int32_t NewID() override { return ++FMaxID; }
    QString GetHeaderCaptionForErr() override;

    // Gives every page drawing named in the default page numbers its number.
    void ApplyDefaultPageNumbers();
    // Gives every field drawn without a field rectangle one over its graphics.
    void CreateMissingFieldRectangles();

    // Set by the loader and the definition registry after reading.
    void SetMaxID(int32_t Value) { FMaxID = Value; }
    int32_t MaxID() const { return FMaxID; }
    void SetDefinitionByXML(const QString& Value) { FDefinitionByXML = Value; }
    void SetFormZUV_Param(interfaces::IFormEntryAccess* Value);
    void SetHelp(const QString& AHelpURL, bool AHelpExists);

    TVKD5DefinicjaRysunkuFormularza* Drawing() const { return FDrawing; }
    TVKD5DefinicjaPolDanych* FieldDefinitions() const { return FFields; }
    // Taken or dropped by the drawing when a text puts them under "GRAPHICS".
    void SetDefinicjaPolDanych(TVKD5DefinicjaPolDanych* Value);
    void SetListaDefinicjiSekcjiDanych(IVKD5ListaDefinicjiSekcjiDanych* Value);

    // The default page numbers as "ID=number" items, and the dual-mode items as written.
    const QStringList& DefPagesNum() const { return FDefPagesNum; }
    const QStringList& DefPagesNumDualMode() const { return FDefPagesNumDualMode; }
    int32_t AllElementsCount() const { return int32_t(FListaWszystkichElementowFormularza.size()); }
    // Room for Count registered elements in all.
    void ReserveElements(int32_t Count);
    IVKD5DefinicjaFormularza* AsDefinition() { return this; }
    const QString& DefaultDateFormat() const { return FDefaultDateFormat; }
    // The definition class behind the interface, or null (a cheap check: the field
    // formats ask it for every field drawn).
    static TVKD5DefinicjaFormularza* FromInterface(IVKD5DefinicjaFormularza* ADef);

private:
    // Both indexes again from the all-elements list and the IDs registered.
    void RebuildPositions();

    QString FCaption;
    QChar FDefaultDateChar = u'-';
    QString FDefaultDateFormat = QStringLiteral("dd-MM-yyyy");
    QChar FDefaultDecimalChar = u',';
    bool FDefaultTerminatesAmountWithoutDecimal = false;
    QChar FDefaultThousadChar = u'.';
    bool FDefaultUseThousandChar = false;
    StructureXMLPtr FDefinicjaPolDanych;
    TVKD5DefinicjaPolDanych* FFields = nullptr;
    StructureXMLPtr FDefinicjaRysunkuFormularza;
    TVKD5DefinicjaRysunkuFormularza* FDrawing = nullptr;
    QString FDefinitionByXML;
    QStringList FDefPagesNum;
    QStringList FDefPagesNumDualMode;
    QString FFamilyShortCaption;
    QString FFamilySymbol;
    platform::IntfPtr<interfaces::IFormEntryAccess> FFormZUV_Param;
    int32_t FFormulInternalVersion = 0;
    bool FFormulTestVersion = false;
    platform::IntfPtr<IVKD5ListaDefinicjiSekcjiDanych> FListaDefinicjiSekcjiDanych;
    // The by-ID index: the position in the all-elements list of the element of each
    // ID registered last (a removal rebuilds it from the IDs as registered, kept
    // parallel to the list).
    QHash<int32_t, int32_t> FListaSzybkiegoSzukaniaByID;
    std::vector<StructureXMLPtr> FListaWszystkichElementowFormularza;
    std::vector<int32_t> FRegisteredID;
    // Position of every registered object, so registering stays linear overall.
    QHash<const platform::TObject*, int32_t> FPositions;
    int32_t FMaxID = 0;
    QString FShortCaption;
    QString FSymbol;
    QString FVersion;
    QString FHelpURL;
    bool FHelpExists = false;
};

// The form drawing: figures and page drawings, and the form's distinct layers.
class TVKD5DefinicjaRysunkuFormularza : public ImplementsComposite<TVKD5ElementZlozony, IVKD5DefinicjaRysunkuFormularza>
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    int32_t RemoveElement(IVKD5ElementFormularza* AElement) override;
    platform::IntfPtr<IVKD5Layer> GetLayers(int32_t Index) override;
    platform::IntfPtr<IVKD5Layer> LayerBySymbol(const QString& ASymbol) override;
    int32_t LayerCount() override { return int32_t(FLayerList.size()); }
    // The layer list becomes the given layers, in order.
    void AssignLayers(const std::vector<platform::IntfPtr<IVKD5Layer>>& ALayers);
    IVKD5DefinicjaRysunkuFormularza* AsDrawing() { return this; }

private:
    std::vector<platform::IntfPtr<IVKD5Layer>> FLayerList;
};

// The container of data-field definitions.
class TVKD5DefinicjaPolDanych : public ImplementsComposite<TVKD5ElementZlozony, IVKD5DefinicjaPolDanych>
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    platform::IntfPtr<IVKD5DefinicjaPolaDanych> FindBySymbol(const QString& ASymbol) override;
    void RemoveBySymbol(const QString& ASymbol) override;
    int32_t RemoveElement(IVKD5ElementFormularza* AElement) override;
    // Links every field definition to its graphic elements.
    void LinkAllGraphicElements();
    IVKD5DefinicjaPolDanych* AsFieldDefinitions() { return this; }
    // The field definition class of FindBySymbol, without taking a reference.
    TVKD5DefinicjaPolaDanych* FieldBySymbol(const QString& ASymbol);
    // A child's symbol changed: the index is rebuilt at the next look-up.
    void SymbolChanged() { FIndexValid = false; }

private:
    // Symbol index over the children, kept true on every add and removal: the field
    // definition of a symbol is looked up for every field drawn or edited. It maps
    // each symbol to its first field definition in list order.
    void Reindex();
    void Forget(StructureXML* AElement);
    QHash<QString, TVKD5DefinicjaPolaDanych*> FBySymbol;
    bool FIndexValid = true;
};

// Every form definition that exists, in creation order; owns nothing. Main thread
// only (checked).
const std::vector<TVKD5DefinicjaFormularza*>& LiveDefinitions();
void RegisterLiveDefinition(TVKD5DefinicjaFormularza* ADefinition);
void UnregisterLiveDefinition(TVKD5DefinicjaFormularza* ADefinition);

} // namespace model
