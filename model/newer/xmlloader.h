#pragma once

// Reading a form definition of the newer model: the schema registered with the XML
// structure loader, and the loader that shares equal graphic attributes and hands
// the collected elements to the definition when loading ends.

#include "core/xml/xmlstructure.h"
#include "interfaces/vkd5intf.h"

#include <QHash>
#include <vector>

namespace model {

using interfaces::IVKD5Brush;
using interfaces::IVKD5DefinicjaFormularza;
using interfaces::IVKD5ElementFormularza;
using interfaces::IVKD5Font;
using interfaces::IVKD5Layer;
using interfaces::IVKD5Pen;

class TVKD5ElementFormularza;

// Registers the definition schema in the process-wide structure, once (again after
// the structure has been reset).
void RegisterDefinitionSchema();
void RegisterGraphicElementsSchema(core::TTarn2LibXMLStructureNode* ANode);
void RegisterDataFieldCommonSchema(core::TTarn2LibXMLStructureNode* ANode);

class TVKD5XMLLoader : public core::TTarn2LibXMLLoader
{
public:
    explicit TVKD5XMLLoader(platform::IntfPtr<core::ITarn2LIBSimpleXMLParser> AXMLParser);
    ~TVKD5XMLLoader() override;

    int32_t AddChildElement(IElement* AParent, IElement* AChild, const QString& AXMLName) override;
    void AfterLoad() override;

    // The definition read; none when the text had no form definition.
    platform::IntfPtr<IVKD5DefinicjaFormularza> DefinicjaFormularza() const { return FDefinicjaFormularza; }
    int32_t MaxID() const { return FMaxID; }
    int32_t LayerCount() const { return int32_t(LayerList.size()); }
    int32_t PenCount() const { return int32_t(PenList.size()); }
    int32_t BrushCount() const { return int32_t(BrushList.size()); }
    int32_t FontCount() const { return int32_t(FontList.size()); }

private:
    // Equal attributes are shared: each list keeps the distinct ones in order of first
    // appearance, found again through a hash of the compared values.
    std::vector<platform::IntfPtr<IVKD5Layer>> LayerList;
    std::vector<platform::IntfPtr<IVKD5Pen>> PenList;
    std::vector<platform::IntfPtr<IVKD5Brush>> BrushList;
    std::vector<platform::IntfPtr<IVKD5Font>> FontList;
    std::vector<platform::IntfPtr<IVKD5ElementFormularza>> ElementList;
    QHash<QString, int32_t> FLayerKeys;
    QHash<QString, int32_t> FPenKeys;
    QHash<QString, int32_t> FBrushKeys;
    QHash<QString, int32_t> FFontKeys;

    platform::IntfPtr<IVKD5Layer> FCurrentLayer;
    platform::IntfPtr<IVKD5Pen> FCurrentPen;
    platform::IntfPtr<IVKD5Brush> FCurrentBrush;
    platform::IntfPtr<IVKD5Font> FCurrentFont;
    platform::IntfPtr<IVKD5DefinicjaFormularza> FDefinicjaFormularza;
    int32_t FMaxID = 0;
};

} // namespace model
