#pragma once

// The state of one page conversion, shared by its stages (lines and areas, texts, data
// fields). Created for one page's records and released when the page is done.

#include "interfaces/formmoduleadapter.h"
#include "modules/graph/definitionlines.h"
#include "modules/graph/tecla3graph.h"
#include "modules/pageconv/pageconversion.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/variant.h"

#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace modules {

class TTecla3DLL;

// The layers of a page in the order they are written.
enum class TLayerKind { Background, Drawing, Descriptions, Data, FigureData };

class TPageConversion
{
public:
    TPageConversion(TTecla3DLL& Adapter, const TPageCanvas& Canvas, bool SaveRes);
    ~TPageConversion();
    TPageConversion(const TPageConversion&) = delete;
    TPageConversion& operator=(const TPageConversion&) = delete;

    // The three passes over the records, then the layers; the page's text.
    QString Run(TProjectArr& Page);

    // --- Shared by the stages ------------------------------------------------------
    // An element owned by the conversion, in the adapter's dialect.
    template <class T>
    T* NewElement(std::initializer_list<platform::Variant> Params = {})
    {
        auto element = std::make_unique<T>(Mode, Params);
        T* result = element.get();
        ElementOwner.push_back(std::move(element));
        return result;
    }
    // A data-field definition kept by the adapter beyond the conversion.
    template <class T>
    T* NewDataField(std::initializer_list<platform::Variant> Params = {})
    {
        auto* field = new T(Mode, Params);
        AddDataField(field);
        return field;
    }
    // The layer, made on first use.
    TTecla3Layer* Layer(TLayerKind Kind);
    // Colour number n of a record: 0 the colour of entry Default, 255 white, beyond the
    // colour table black with Message recorded, else entry n (entries counted from 1).
    int32_t Colour(int32_t n, int32_t Default, const QString& Message);
    // Entry n of the colour table (from 1), or black with Message when it has none.
    int32_t ColourEntry(int32_t n, const QString& Message);
    int32_t NextID();
    void AddError(const QString& Text);

    // --- Stages ----------------------------------------------------------------------
    void Kreski(const interfaces::TRProjectArr& Record);
    void Obszary(const interfaces::TRProjectArr& Record);
    void Rectangles(const interfaces::TRProjectArr& Record);
    void Teksty(const interfaces::TRProjectArr& Record);
    void TypyPol(const interfaces::TRProjectArr& Record);
    void Pola(const interfaces::TRProjectArr& Record, int Pass);
    // Pictures (pictures.cpp): picture files are opened only inside the module's folder.
    void Rysunki(const interfaces::TRProjectArr& Record);

    // --- Cross-out marks of data fields and frames of bit fields -----------------------
    // The cross, slash, backslash and dash drawn over a labelled field (line height wys).
    void CrossOuts(TTecla3DataField& Field, const interfaces::tRekTekstowWPolach& f, int32_t wys);
    // Frames: tick boxes grouped into bit-set fields, one bit field per frame.
    void Ramki(const interfaces::TRProjectArr& Record);
    // A figure made for marks or ticks: its ID taken, the figure layer first, and the
    // shapes added by the caller before it is written (WriteFigure).
    TTecla3Figure* NewFigure();
    void WriteFigure(TTecla3Figure& Figure);

    // Mark figures by coarse size, one register per mark (cross, slash, backslash, dash):
    // the size steps across and down, packed into one number.
    std::array<QHash<int64_t, TTecla3Figure*>, 4> FMarkFigures;
    // Tick figures of frames by size and kind.
    QHash<QString, TTecla3Figure*> FTickFigures;
    // Bit-set fields by field number, in creation order.
    QHash<uint16_t, std::vector<TTecla3BitsDataField*>> FBitsFields;

    TTecla3DLL& Adapter;
    TPageCanvas Canvas;
    bool SaveRes;
    interfaces::TMode Mode;
    bool ModeW;
    TDefinitionLines Output;
    std::vector<std::unique_ptr<TTecla3Graph>> ElementOwner;

private:
    void AddDataField(TTecla3DataField* Field);
    // The field symbol's line of the adapter's field symbols (first of a name), or -1.
    int SymbolLine(const QString& Symbol);

    std::array<TTecla3Layer*, 5> FLayers{};
    QHash<QString, int> FSymbolLines; // built on first use
    bool FSymbolLinesBuilt = false;
};

// Removes the first occurrence of Part from Text, letter case ignored.
void DeleteTextNoCase(QString& Text, const QString& Part);

} // namespace modules
