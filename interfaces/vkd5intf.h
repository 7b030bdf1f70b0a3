#pragma once

// The interfaces through which the page editor, the application windows and the
// document-data object read a form definition of the newer model. None has an IID
// except the form definition's: a holder reaches the object behind an interface
// through MainObject() and a class check.

#include "core/base/types.h"
#include "core/xml/valueholders.h"
#include "platform/runtime/interface.h"

#include <QChar>
#include <QString>
#include <cstdint>

namespace platform {
class TStringList;
}

namespace interfaces {

class IFormEntryAccess;

class IVKD5DefinicjaPolaDanych;
class IVKD5ListaDefinicjiSekcjiDanych;
class IVKD5DefinicjaSekcjiDanych;

// Every element of a definition: something with an element ID (0 = none).
class IVKD5ElementFormularza : public core::ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(IVKD5ElementFormularza, core::ITarn2LIBInterfacedObjectForStructureXML)
public:
    // This element, or one below it, whose ID is AID; none otherwise.
    virtual platform::IntfPtr<IVKD5ElementFormularza> FindByID(int32_t AID) = 0;
    virtual int32_t GetID() = 0;
};

class IVKD5Layer : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5Layer, IVKD5ElementFormularza)
public:
    virtual QString GetCaption() = 0;
    virtual QString GetSymbol() = 0;
};

// An element with children.
class IVKD5ElementZlozony : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5ElementZlozony, IVKD5ElementFormularza)
public:
    virtual int32_t ElementyCount() = 0;
    // Child Index; none when that child is not a definition element.
    virtual platform::IntfPtr<IVKD5ElementFormularza> GetElementy(int32_t Index) = 0;
    // Removes the element from this subtree; the position it had in its list, or -1.
    virtual int32_t RemoveElement(IVKD5ElementFormularza* AElement) = 0;
};

// The form drawing ("GRAPHICS"): figures, page drawings and the form's layers.
class IVKD5DefinicjaRysunkuFormularza : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5DefinicjaRysunkuFormularza, IVKD5ElementFormularza)
public:
    virtual int32_t ElementyCount() = 0;
    virtual platform::IntfPtr<IVKD5ElementFormularza> GetElementy(int32_t Index) = 0;
    virtual platform::IntfPtr<IVKD5Layer> GetLayers(int32_t Index) = 0;
    virtual platform::IntfPtr<IVKD5Layer> LayerBySymbol(const QString& ASymbol) = 0;
    virtual int32_t LayerCount() = 0;
    virtual int32_t RemoveElement(IVKD5ElementFormularza* AElement) = 0;
};

// The container of data-field definitions ("FIELDSDEF").
class IVKD5DefinicjaPolDanych : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5DefinicjaPolDanych, IVKD5ElementFormularza)
public:
    virtual int32_t ElementyCount() = 0;
    // The first field definition with exactly this symbol; none otherwise.
    virtual platform::IntfPtr<IVKD5DefinicjaPolaDanych> FindBySymbol(const QString& ASymbol) = 0;
    virtual void RemoveBySymbol(const QString& ASymbol) = 0;
    virtual platform::IntfPtr<IVKD5ElementFormularza> GetElementy(int32_t Index) = 0;
};

// A form definition: header values, the drawing, the field definitions, the data
// sections and the index of every registered element by ID.
class IVKD5DefinicjaFormularza : public IVKD5ElementZlozony
{
    FZ_INTERFACE(IVKD5DefinicjaFormularza, IVKD5ElementZlozony)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{E818A4AE-1D8A-4E9E-9AA0-D6A5E335FAE8}");

    using IVKD5ElementZlozony::AddElement;
    // Registers an element in the all-elements list and the by-ID index; its position.
    // The reading helpers between this interface and its class declare only the
    // reader's AddElement; the class overrides both, so the hiding in between is meant.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    virtual int32_t AddElement(IVKD5ElementFormularza* AElement) = 0;
#pragma GCC diagnostic pop
    virtual QString DefinitionByXML() = 0;
    virtual platform::IntfPtr<IFormEntryAccess> FormZUV_Param() = 0;
    virtual QString GetCaption() = 0;
    virtual QChar GetDefaultDateChar() = 0;
    virtual QString GetDefaultDateFormat() = 0;
    virtual QChar GetDefaultDecimalChar() = 0;
    virtual bool GetDefaultTerminatesAmountWithoutDecimal() = 0;
    virtual QChar GetDefaultThousadChar() = 0;
    virtual bool GetDefaultUseThousandChar() = 0;
    virtual platform::IntfPtr<IVKD5DefinicjaPolDanych> GetDefinicjaPolDanych() = 0;
    virtual platform::IntfPtr<IVKD5DefinicjaRysunkuFormularza> GetDefinicjaRysunkuFormularza() = 0;
    virtual QString GetFamilyShortCaption() = 0;
    virtual QString GetFamilySymbol() = 0;
    virtual int32_t GetFormulInternalVersion() = 0;
    virtual bool GetFormulTestVersion() = 0;
    virtual QString GetHelpURL() = 0;
    virtual platform::IntfPtr<IVKD5ListaDefinicjiSekcjiDanych> GetListaDefinicjiSekcjiDanych() = 0;
    virtual QString GetShortCaption() = 0;
    virtual QString GetSymbol() = 0;
    virtual QString GetVersion() = 0;
    virtual bool HelpExists() = 0;
    // A fresh element ID, above every ID used so far.
    virtual int32_t NewID() = 0;
    // The bracketed form name put in front of error texts.
    virtual QString GetHeaderCaptionForErr() = 0;
};

// --- Graphic attributes and elements ---------------------------------------------

class IVKD5Font : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5Font, IVKD5ElementFormularza)
public:
    // 0x00BBGGRR.
    virtual uint32_t GetColor() = 0;
    virtual QString GetName() = 0;
    // Bold 1, italic 2, underline 4, strike-out 8.
    virtual uint8_t GetStyle() = 0;
    virtual int32_t GetWeight() = 0;
    virtual int32_t GetCharset() = 0;
};

class IVKD5Pen : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5Pen, IVKD5ElementFormularza)
public:
    virtual uint32_t GetColor() = 0;
    // Bit n stands for the TVKD5PenStyle of ordinal n.
    virtual uint16_t GetStyle() = 0;
    virtual int32_t GetWidth() = 0;
};

class IVKD5Brush : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5Brush, IVKD5ElementFormularza)
public:
    virtual uint32_t GetColor() = 0;
    // Bit n stands for the TVKD5BrushStyle of ordinal n.
    virtual uint8_t GetStyle() = 0;
};

// A drawable element: its points, attributes, layer, filters and text.
class IVKD5ElementGraficzny : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5ElementGraficzny, IVKD5ElementFormularza)
public:
    virtual platform::IntfPtr<IVKD5Brush> GetBrush() = 0;
    virtual platform::IntfPtr<IVKD5Font> GetFont() = 0;
    // Names of filters that hide the element; may be null.
    virtual platform::TStringList* GetHideFilter() = 0;
    virtual platform::IntfPtr<IVKD5Layer> GetLayer() = 0;
    virtual platform::IntfPtr<IVKD5Pen> GetPen() = 0;
    virtual QString GetTextDefault() = 0;
    // Names of filters that show the element; may be null.
    virtual platform::TStringList* GetVisibleFilter() = 0;
    virtual platform::IntfPtr<core::ITarn2LIBPointDynArray> GetXY() = 0;
    // The four attribute setters ignore none.
    virtual void SetBrush(IVKD5Brush* Value) = 0;
    virtual void SetFont(IVKD5Font* Value) = 0;
    virtual void SetLayer(IVKD5Layer* Value) = 0;
    virtual void SetPen(IVKD5Pen* Value) = 0;
    virtual void SetTextDefault(const QString& Value) = 0;
};

// Marks a graphic element with children.
class IVKD5ElementGraficznyZlozony : public platform::IInterface
{
    FZ_INTERFACE(IVKD5ElementGraficznyZlozony, platform::IInterface)
};

// Marks a figure: a group of elements that drawing elements reuse.
class IVKD5Figure : public IVKD5ElementGraficznyZlozony
{
    FZ_INTERFACE(IVKD5Figure, IVKD5ElementGraficznyZlozony)
};

class IVKD5DefinicjaRysunkuStrony : public IVKD5ElementGraficznyZlozony
{
    FZ_INTERFACE(IVKD5DefinicjaRysunkuStrony, IVKD5ElementGraficznyZlozony)
public:
    virtual platform::IntfPtr<core::ITarn2LIBPoint> GetMargin() = 0;
    virtual platform::IntfPtr<core::ITarn2LIBPoint> GetMarginForDualMode() = 0;
    virtual int32_t GetPageNumber() = 0;
};

// The place where a data field is shown and edited.
class IVKD5FieldRectangle : public IVKD5ElementGraficzny
{
    FZ_INTERFACE(IVKD5FieldRectangle, IVKD5ElementGraficzny)
};

// --- Data-field definitions and data sections ------------------------------------

class IVKD5DefinicjaPolaDanych : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5DefinicjaPolaDanych, IVKD5ElementFormularza)
public:
    virtual int32_t ElementSkojarzonyCount() = 0;
    virtual QString GetCaptionForUser() = 0;
    virtual QString GetDataLinkSymbols() = 0;
    virtual QString GetDataSectionSymbol() = 0;
    // The data section named by the section symbol; none when there is none.
    virtual platform::IntfPtr<IVKD5DefinicjaSekcjiDanych> GetDataSection() = 0;
    virtual QString GetDefaultText() = 0;
    virtual platform::IntfPtr<IVKD5ElementFormularza> GetElementSkojarzony(int32_t Index) = 0;
    virtual bool GetNoEdit() = 0;
    virtual QString GetSymbol() = 0;
    virtual QString GetSymbolForUser() = 0;
    virtual void SetDataLinkSymbols(const QString& Value) = 0;
    virtual void SetDataSectionSymbol(const QString& Value) = 0;
};

class IVKD5DefinicjaSekcjiDanych : public IVKD5ElementFormularza
{
    FZ_INTERFACE(IVKD5DefinicjaSekcjiDanych, IVKD5ElementFormularza)
public:
    virtual QString IDSection() = 0;
    virtual QString Nazwa() = 0;
};

class IVKD5ListaDefinicjiSekcjiDanych : public IVKD5ElementZlozony
{
    FZ_INTERFACE(IVKD5ListaDefinicjiSekcjiDanych, IVKD5ElementZlozony)
public:
    // The first section whose ID is exactly AIDSection; none otherwise.
    virtual platform::IntfPtr<IVKD5DefinicjaSekcjiDanych> FindByIDSection(const QString& AIDSection) = 0;
};

} // namespace interfaces
