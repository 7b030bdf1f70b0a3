#pragma once

// The field rectangle: where a data field's value is shown and edited, and the
// sub-field frame it builds for fields with supplementary sub-fields.

#include "model/newer/graphics.h"

#include <vector>

namespace interfaces {
class IFormularzeZUV_DataField;
class IVKD5TempCanvas;
} // namespace interfaces

namespace model {

class TVKD5DefinicjaPolaDanych;

class TVKD5FieldRectangle : public ImplementsElement<TVKD5ElementGraficzny, IVKD5FieldRectangle>
{
public:
    using ImplementsElement::ImplementsElement;

    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    void Assign(TVKD5ElementFormularza* Source) override;
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5FieldRectangle>(); }

    // The rectangle of points 0 and 1, normalised; (0,0,0,0) with fewer points.
    core::TRect GetRect() override { return TwoPointRect(); }
    core::TRect GetRect(bool Useangle) override { return TVKD5ElementGraficzny::GetRect(Useangle); }
    // The points become exactly the rectangle's two corners.
    void SetRect(const core::TRect& r);

    TVKD5DefinicjaPolaDanych* DefinicjaPolaDanych() const { return FDefinicjaPolaDanych; }
    void SetDefinicjaPolaDanych(TVKD5DefinicjaPolaDanych* Value) { FDefinicjaPolaDanych = Value; }
    QString FieldSymbol() const { return FFieldSymbol; }
    void SetFieldSymbol(const QString& Value) { FFieldSymbol = Value; }
    int32_t IDDefinicjiRamkiPodpol() const { return FIDDefinicjiRamkiPodpol; }

    // True while a sub-field frame of this rectangle exists, or when the engine field
    // has sub-fields and the rectangle is bound to a field definition.
    bool IsDefinicjaRamkiPodpol(interfaces::IFormularzeZUV_DataField* ADataField);
    // Builds (again) the sub-field frame for the engine field: a composite element
    // in the form drawing listing the sub-fields with their captions and graphics,
    // and a field definition per sub-field. None when the field has no sub-fields.
    platform::IntfPtr<IVKD5ElementGraficznyZlozony>
    GetDefinicjaRamkiPodpol(interfaces::IFormularzeZUV_DataField* ADataField, interfaces::IVKD5TempCanvas* ACanvas);

    // The IVKD5ElementGraficzny operations of the second copy that IVKD5FieldRectangle
    // brings.
    platform::IntfPtr<IVKD5Brush> GetBrush() override { return TVKD5ElementGraficzny::GetBrush(); }
    platform::IntfPtr<IVKD5Font> GetFont() override { return TVKD5ElementGraficzny::GetFont(); }
    platform::TStringList* GetHideFilter() override { return TVKD5ElementGraficzny::GetHideFilter(); }
    platform::IntfPtr<IVKD5Layer> GetLayer() override { return TVKD5ElementGraficzny::GetLayer(); }
    platform::IntfPtr<IVKD5Pen> GetPen() override { return TVKD5ElementGraficzny::GetPen(); }
    QString GetTextDefault() override { return TVKD5ElementGraficzny::GetTextDefault(); }
    platform::TStringList* GetVisibleFilter() override { return TVKD5ElementGraficzny::GetVisibleFilter(); }
    platform::IntfPtr<core::ITarn2LIBPointDynArray> GetXY() override { return TVKD5ElementGraficzny::GetXY(); }
    void SetBrush(IVKD5Brush* Value) override { TVKD5ElementGraficzny::SetBrush(Value); }
    void SetFont(IVKD5Font* Value) override { TVKD5ElementGraficzny::SetFont(Value); }
    void SetLayer(IVKD5Layer* Value) override { TVKD5ElementGraficzny::SetLayer(Value); }
    void SetPen(IVKD5Pen* Value) override { TVKD5ElementGraficzny::SetPen(Value); }
    void SetTextDefault(const QString& Value) override { TVKD5ElementGraficzny::SetTextDefault(Value); }

private:
    friend class TSubFieldFrameBuilder;

    // Not counted: the definition outlives its rectangles in the same form definition.
    TVKD5DefinicjaPolaDanych* FDefinicjaPolaDanych = nullptr;
    QString FFieldSymbol;
    int32_t FIDDefinicjiRamkiPodpol = 0;
    // What the previous frame added to the shared definition: the field definitions
    // it created, and the elements it linked to field definitions it found. The next
    // frame takes back exactly these, never the form's own definitions.
    std::vector<platform::IntfPtr<IVKD5ElementFormularza>> FFrameFields;
    std::vector<std::pair<platform::IntfPtr<IVKD5ElementFormularza>, platform::IntfPtr<IVKD5ElementFormularza>>>
        FFrameLinks;
};

} // namespace model
