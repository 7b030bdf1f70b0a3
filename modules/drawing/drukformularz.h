/*
 * Turns the drawing and field-scanning call-backs of wide and ANSI form modules into list entries
 * and text lists that can be read once the module has returned. The owner first sets the character
 * mode, the page's list and, if wanted, the adapter; the module then sets up the record object and
 * issues its calls. Private helpers declared once for both interfaces take a wide flag, or rely on
 * the stored mode, to tell the two kinds of text apart. Entries copy the font state in force when
 * they are recorded, so the order of the module's calls is part of the result.
 */
#pragma once

#include "core/base/interfacedobject.h"
#include "abi/formmodule.h"
#include "interfaces/formmoduleadapter.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/stringlist.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <string>

namespace modules {

// Forward declarations are enough here because the class holds plain pointers to both; code that
// calls into them needs the full definitions.
class TProjectArr;
class TTecla3DLL;

// The drawing call-backs of one page conversion, behind IDruk_Formularz (wide modules)
// and IDruk_FormularzA (ANSI modules). Every Rysuj call and PrzegladajTypyPol records
// one entry in the page's list, with copies of the module's records and texts and the
// record object's font, charset and colours at the time; the other Przegladaj calls
// collect field-number texts, field symbols (and the form's sections, in the adapter)
// and texts belonging to fields. Nothing is checked: counts and texts come from the
// module; a null array records an entry without records. Main thread only.
class TDruk_Formularz_implement : public platform::Implements<core::TTarn2LibInterfacedObject,
                                                              interfaces::IDruk_Formularz, interfaces::IDruk_FormularzA>
{
public:
    TDruk_Formularz_implement();
    ~TDruk_Formularz_implement() override;

    // Choose the mode before the module starts calling: entries copy their texts when recorded, so
    // a later change does not convert what is already in the lists.
    void SetModeW(bool Value) { FModeW = Value; }
    bool ModeW() const { return FModeW; }
    // The page's list that receives the entries (not owned).
    void SetProjectArr(TProjectArr* Value) { FProjectArr = Value; }
    TProjectArr* ProjectArr() const { return FProjectArr; }
    // The adapter whose section list the field symbols fill; none is allowed.
    void SetTecla3DLL(TTecla3DLL* Value) { FTecla3DLL = Value; }

    // "N=text" and "N_M=text" lines, kept sorted; equal numbers renamed N_1, N_2, ...
    const platform::TStringList& ListaNumerowPol() const { return FListaNumerowPol; }
    // "N=symbol[,symbol...]", each line's object the index of its section.
    const platform::TStringList& ListaSymboli() const { return FListaSymboli; }
    // "N=text" of the texts belonging to fields.
    const platform::TStringList& TekstyDoPol() const { return FTekstyDoPol; }

    // --- IDruk_Formularz -------------------------------------------------------------
    interfaces::IRObject* GetrObject() noexcept override;
    // The call-backs are noexcept because they are entered from a module: an exception that
    // escapes one ends the process through std::terminate instead of unwinding into the module's
    // frames.
    void PrzegladajNumeryPol(const interfaces::tRekNumerowPol* tab, int32_t high, uint8_t unused) noexcept override;
    void PrzegladajSymbolePol(const interfaces::tRekSymboliPol* tab, int32_t high, uint8_t unused) noexcept override;
    void PrzegladajTekstyDoPol(const interfaces::tRekTekstowDoPol* tab, int32_t high, uint8_t unused) noexcept override;
    void PrzegladajTypyPol(const interfaces::tRTypowPol* tab, int32_t high, uint8_t str) noexcept override;
    // The plain form takes high, the last index in the manner of a Pascal open array, while this
    // one takes ile, the number of records. Three records therefore arrive as high = 2 or as ile =
    // 3, and an empty array as high = -1 or ile = 0. Mixing the two up loses the last record or
    // reads one past the end.
    void PrzegladajTypyPol0(const interfaces::tRTypowPol* tab, int32_t ile, uint8_t str) noexcept override;
    void RysujKreski(const interfaces::tRekKreski* tab, int32_t high, uint8_t str) noexcept override;
    void RysujKreski0(const interfaces::tRekKreski* tab, int32_t ile, uint8_t str) noexcept override;
    void RysujObszary(const interfaces::tRekObszarow* tab, int32_t high, uint8_t wzor, uint8_t str) noexcept override;
    void RysujObszary0(const interfaces::tRekObszarow* tab, int32_t ile, uint8_t wzor, uint8_t str) noexcept override;
    // The records are untyped and this operation has no ANSI twin, so neither the pointer nor the
    // name tells the width of their texts; that has to come from the mode.
    void RysujOpisyPol(const void* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                       uint8_t str) noexcept override;
    void RysujOpisyPol0(const void* tab, int32_t ile, uint16_t szer, uint16_t wys, uint16_t gr, uint16_t kat,
                        uint8_t str) noexcept override;
    void RysujOpisyPol1(const void* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr, uint16_t kat,
                        uint8_t str) noexcept override;
    void RysujRamki(const interfaces::tRekProstokatow* tab, int32_t high, uint16_t szer, uint16_t wys, uint8_t nrf,
                    uint8_t str) noexcept override;
    void RysujRamki0(const interfaces::tRekProstokatow* tab, int32_t ile, uint16_t szer, uint16_t wys, uint8_t nrf,
                     uint8_t str) noexcept override;
    void RysujRectangle(const interfaces::tRekRectangle* tab, int32_t high, uint8_t str) noexcept override;
    void RysujRectangle0(const interfaces::tRekRectangle* tab, int32_t ile, uint8_t str) noexcept override;
    void RysujRysunki(const interfaces::tRekRysunkow* tab, int32_t high, uint8_t tlo, int32_t dane,
                      uint8_t unused) noexcept override;
    void RysujTeksty(const interfaces::tRekTekstow* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                     uint8_t str) noexcept override;
    void RysujTeksty0(const interfaces::tRekTekstow* tab, int32_t ile, uint16_t szer, uint16_t wys, uint16_t gr,
                      uint16_t kat, uint8_t str) noexcept override;
    void RysujTeksty1(const interfaces::tRekTekstow* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                      uint16_t kat, uint8_t str) noexcept override;
    // Unlike the other Rysuj calls, this family takes its array without const, so the interface
    // lets the records be written to; RecordFields keeps the pointer non-const for the same
    // reason.
    void RysujTekstyWPolach(interfaces::tRekTekstowWPolach* tab, int32_t high, int32_t szer, int32_t wys, uint8_t wyr,
                            uint8_t nrf, uint8_t str) noexcept override;
    void RysujTekstyWPolach0(interfaces::tRekTekstowWPolach* tab, int32_t ile, int32_t szer, int32_t wys, uint8_t wyr,
                             uint8_t nrf, uint8_t str) noexcept override;
    // grKratki is signed, -128 to 127, while rowno runs from 0 to 255; keep both types when
    // passing them on, or a negative grKratki turns into a large positive number.
    void RysujTekstyWPolachEx(interfaces::tRekTekstowWPolach* tab, int32_t high, int32_t szer, int32_t wys, uint8_t wyr,
                              uint8_t nrf, uint8_t rowno, int8_t grKratki, uint8_t str) noexcept override;
    void RysujTekstyWPolachEx0(interfaces::tRekTekstowWPolach* tab, int32_t ile, int32_t szer, int32_t wys, uint8_t wyr,
                               uint8_t nrf, uint8_t rowno, int8_t grKratki, uint8_t str) noexcept override;
    // Affects the entries recorded from here on; earlier ones keep the font, charset and colours
    // copied from the previous object.
    void SetrObject(interfaces::IRObject* Value) noexcept override;

    // --- IDruk_FormularzA (operations of the same shape are shared) ---------------------
    interfaces::IRObjectA* GetrObjectA() noexcept override;
    // Has the same parameters as the wide operation, so the separate name is what keeps the two
    // apart: with one name, a single override would serve both interfaces.
    void PrzegladajNumeryPolA(const interfaces::tRekNumerowPol* tab, int32_t high, uint8_t unused) noexcept override;
    void PrzegladajSymbolePolA(const interfaces::tRekSymboliPol* tab, int32_t high, uint8_t unused) noexcept override;
    void PrzegladajTekstyDoPolA(const interfaces::tRekTekstowDoPol* tab, int32_t high,
                                uint8_t unused) noexcept override;
    void PrzegladajTypyPolA(const interfaces::tRTypowPolA* tab, int32_t high, uint8_t str) noexcept override;
    void PrzegladajTypyPol0A(const interfaces::tRTypowPolA* tab, int32_t ile, uint8_t str) noexcept override;
    void RysujRysunkiA(const interfaces::tRekRysunkow* tab, int32_t high, uint8_t tlo, int32_t dane,
                       uint8_t unused) noexcept override;
    void RysujTekstyA(const interfaces::tRekTekstowA* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                      uint8_t str) noexcept override;
    void RysujTeksty0A(const interfaces::tRekTekstowA* tab, int32_t ile, uint16_t szer, uint16_t wys, uint16_t gr,
                       uint16_t kat, uint8_t str) noexcept override;
    void RysujTeksty1A(const interfaces::tRekTekstowA* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                       uint16_t kat, uint8_t str) noexcept override;
    void RysujTekstyWPolachA(interfaces::tRekTekstowWPolachA* tab, int32_t high, int32_t szer, int32_t wys, uint8_t wyr,
                             uint8_t nrf, uint8_t str) noexcept override;
    void RysujTekstyWPolach0A(interfaces::tRekTekstowWPolachA* tab, int32_t ile, int32_t szer, int32_t wys, uint8_t wyr,
                              uint8_t nrf, uint8_t str) noexcept override;
    void RysujTekstyWPolachExA(interfaces::tRekTekstowWPolachA* tab, int32_t high, int32_t szer, int32_t wys,
                               uint8_t wyr, uint8_t nrf, uint8_t rowno, int8_t grKratki, uint8_t str) noexcept override;
    void RysujTekstyWPolachEx0A(interfaces::tRekTekstowWPolachA* tab, int32_t ile, int32_t szer, int32_t wys,
                                uint8_t wyr, uint8_t nrf, uint8_t rowno, int8_t grKratki,
                                uint8_t str) noexcept override;
    // No field of type IRObjectA exists: FrObject is the one record object held, for wide and ANSI
    // modules alike.
    void SetrObjectA(interfaces::IRObjectA* Value) noexcept override;

private:
    // Tells Record which kind of font information an entry needs. ByMode leaves the choice between
    // wide and ANSI to FModeW, for calls whose own form does not settle it.
    enum class TFont { None, Wide, Ansi, ByMode };
    // The record object, created empty when there is none.
    interfaces::IRObject* RObject();
    // Does the part common to the recording calls and returns the new entry, so that the caller
    // can add what is particular to its kind. The pointer is borrowed, not handed over for
    // deletion.
    interfaces::TRProjectArr* Record(interfaces::TProjectArrTypeId Kind, TFont Font);
    // tab is untyped so that wide and ANSI records can share the code; wide must match the array
    // really passed, since it decides how the memory is read. Calls that have no kat of their own
    // must still supply one.
    void RecordTexts(interfaces::TProjectArrTypeId Kind, const void* tab, int32_t ile, bool wide, uint16_t szer,
                     uint16_t wys, uint16_t gr, uint16_t kat);
    // Sizes stay 32-bit here, unlike the 16-bit ones of RecordTexts: narrowed to uint16_t, a width
    // of 70000 would become 4464.
    void RecordFields(void* tab, int32_t ile, bool wide, int32_t szer, int32_t wys, uint8_t wyr, uint8_t nrf,
                      uint8_t rowno, int8_t grKratki, uint8_t str);
    // The parameter has the wide record type, so ANSI records get here through a cast, and wide
    // says which characters their texts hold. The two record types must therefore keep the same
    // layout.
    void RecordTypes(const interfaces::tRTypowPol* tab, int32_t ile, uint8_t str, bool wide);
    void RecordPictures(const interfaces::tRekRysunkow* tab, int32_t ile, uint8_t tlo, int32_t dane, bool wide);
    void ClearParamBit22();
    void AddNumbers(const interfaces::tRekNumerowPol* tab, int32_t high);
    void AddSymbols(const interfaces::tRekSymboliPol* tab, int32_t high);
    void AddTextsOfFields(const interfaces::tRekTekstowDoPol* tab, int32_t high, bool wide);
    // Reads a text whose pointer says nothing about its character width; with no wide argument,
    // FModeW is what decides. A wrong mode would misread the characters and look for the wrong
    // terminator.
    QString ModeText(const void* p) const;

    // Sorted, so a line's index can shift with the next insertion; look lines up by name instead
    // of keeping indexes.
    platform::TStringList FListaNumerowPol;
    platform::TStringList FListaSymboli;
    QHash<QString, int> FSymbolIndex; // line of each key of FListaSymboli
    // Carries state from one call to the next, so the numbering depends on the order of the calls,
    // and clearing FListaNumerowPol alone would leave stale names here.
    QStringList FNumerySprawdzic; // names renamed by the last call, checked again by the next
    platform::TStringList FTekstyDoPol;
    bool FModeW = false;
    // A plain pointer: the list must outlive the call-backs that record into it, or be replaced
    // through SetProjectArr first.
    TProjectArr* FProjectArr = nullptr;
    // May be empty until a module sets an object or RObject creates one, so internal code should
    // go through RObject instead of using the field directly.
    platform::IntfPtr<interfaces::IRObject> FrObject;
    TTecla3DLL* FTecla3DLL = nullptr;
};

} // namespace modules
