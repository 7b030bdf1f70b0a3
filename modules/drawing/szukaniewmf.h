#pragma once

#include "core/base/interfacedobject.h"
#include "abi/formmodule.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/stringlist.h"

#include <QString>
#include <cstdint>

namespace modules {

class TTecla3DLL;

// Drawing call-backs that keep nothing but the names of the pictures a page draws, in
// call order, duplicates kept; every other call is accepted and ignored. A wide module
// gets IDruk_Formularz and hands UTF-16 names, an ANSI module IDruk_FormularzA and
// Windows-1250 names.
class TDruk_Formularz_implement_szukanieWMF
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDruk_Formularz,
                                  interfaces::IDruk_FormularzA>
{
public:
    void SetModeW(bool Value) { FModeW = Value; }
    const platform::TStringList& WMFFiles() const { return FWMFFiles; }

    interfaces::IRObject* GetrObject() noexcept override;
    interfaces::IRObjectA* GetrObjectA() noexcept override;
    void SetrObject(interfaces::IRObject*) noexcept override { }
    void SetrObjectA(interfaces::IRObjectA*) noexcept override { }
    void RysujRysunki(const interfaces::tRekRysunkow* tab, int32_t high, uint8_t, int32_t, uint8_t) noexcept override;
    void RysujRysunkiA(const interfaces::tRekRysunkow* tab, int32_t high, uint8_t, int32_t, uint8_t) noexcept override;

    void PrzegladajNumeryPol(const interfaces::tRekNumerowPol*, int32_t, uint8_t) noexcept override { }
    void PrzegladajSymbolePol(const interfaces::tRekSymboliPol*, int32_t, uint8_t) noexcept override { }
    void PrzegladajTekstyDoPol(const interfaces::tRekTekstowDoPol*, int32_t, uint8_t) noexcept override { }
    void PrzegladajTypyPol(const interfaces::tRTypowPol*, int32_t, uint8_t) noexcept override { }
    void PrzegladajTypyPol0(const interfaces::tRTypowPol*, int32_t, uint8_t) noexcept override { }
    void RysujKreski(const interfaces::tRekKreski*, int32_t, uint8_t) noexcept override { }
    void RysujKreski0(const interfaces::tRekKreski*, int32_t, uint8_t) noexcept override { }
    void RysujObszary(const interfaces::tRekObszarow*, int32_t, uint8_t, uint8_t) noexcept override { }
    void RysujObszary0(const interfaces::tRekObszarow*, int32_t, uint8_t, uint8_t) noexcept override { }
    void RysujOpisyPol(const void*, int32_t, uint16_t, uint16_t, uint16_t, uint8_t) noexcept override { }
    void RysujOpisyPol0(const void*, int32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint8_t) noexcept override { }
    void RysujOpisyPol1(const void*, int32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint8_t) noexcept override { }
    void RysujRamki(const interfaces::tRekProstokatow*, int32_t, uint16_t, uint16_t, uint8_t, uint8_t) noexcept override
    { }
    void RysujRamki0(const interfaces::tRekProstokatow*, int32_t, uint16_t, uint16_t, uint8_t,
                     uint8_t) noexcept override
    { }
    void RysujRectangle(const interfaces::tRekRectangle*, int32_t, uint8_t) noexcept override { }
    void RysujRectangle0(const interfaces::tRekRectangle*, int32_t, uint8_t) noexcept override { }
    void RysujTeksty(const interfaces::tRekTekstow*, int32_t, uint16_t, uint16_t, uint16_t, uint8_t) noexcept override
    { }
    void RysujTeksty0(const interfaces::tRekTekstow*, int32_t, uint16_t, uint16_t, uint16_t, uint16_t,
                      uint8_t) noexcept override
    { }
    void RysujTeksty1(const interfaces::tRekTekstow*, int32_t, uint16_t, uint16_t, uint16_t, uint16_t,
                      uint8_t) noexcept override
    { }
    void RysujTekstyWPolach(interfaces::tRekTekstowWPolach*, int32_t, int32_t, int32_t, uint8_t, uint8_t,
                            uint8_t) noexcept override
    { }
    void RysujTekstyWPolach0(interfaces::tRekTekstowWPolach*, int32_t, int32_t, int32_t, uint8_t, uint8_t,
                             uint8_t) noexcept override
    { }
    void RysujTekstyWPolachEx(interfaces::tRekTekstowWPolach*, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t,
                              int8_t, uint8_t) noexcept override
    { }
    void RysujTekstyWPolachEx0(interfaces::tRekTekstowWPolach*, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t,
                               int8_t, uint8_t) noexcept override
    { }

    void PrzegladajNumeryPolA(const interfaces::tRekNumerowPol*, int32_t, uint8_t) noexcept override { }
    void PrzegladajSymbolePolA(const interfaces::tRekSymboliPol*, int32_t, uint8_t) noexcept override { }
    void PrzegladajTekstyDoPolA(const interfaces::tRekTekstowDoPol*, int32_t, uint8_t) noexcept override { }
    void PrzegladajTypyPolA(const interfaces::tRTypowPolA*, int32_t, uint8_t) noexcept override { }
    void PrzegladajTypyPol0A(const interfaces::tRTypowPolA*, int32_t, uint8_t) noexcept override { }
    void RysujTekstyA(const interfaces::tRekTekstowA*, int32_t, uint16_t, uint16_t, uint16_t, uint8_t) noexcept override
    { }
    void RysujTeksty0A(const interfaces::tRekTekstowA*, int32_t, uint16_t, uint16_t, uint16_t, uint16_t,
                       uint8_t) noexcept override
    { }
    void RysujTeksty1A(const interfaces::tRekTekstowA*, int32_t, uint16_t, uint16_t, uint16_t, uint16_t,
                       uint8_t) noexcept override
    { }
    void RysujTekstyWPolachA(interfaces::tRekTekstowWPolachA*, int32_t, int32_t, int32_t, uint8_t, uint8_t,
                             uint8_t) noexcept override
    { }
    void RysujTekstyWPolach0A(interfaces::tRekTekstowWPolachA*, int32_t, int32_t, int32_t, uint8_t, uint8_t,
                              uint8_t) noexcept override
    { }
    void RysujTekstyWPolachExA(interfaces::tRekTekstowWPolachA*, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t,
                               int8_t, uint8_t) noexcept override
    { }
    void RysujTekstyWPolachEx0A(interfaces::tRekTekstowWPolachA*, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t,
                                int8_t, uint8_t) noexcept override
    { }

private:
    bool FModeW = false;
    platform::IntfPtr<interfaces::IRObject> FRObject;
    platform::TStringList FWMFFiles;
};

// The picture files that the module's pages draw, one per line: the page procedure of
// every page from 1 to the page count runs once in pass 0 with a collector in the
// module's text mode. Raises the inactive-module error when no module is loaded.
QString CollectPictureNames(TTecla3DLL& Adapter);

} // namespace modules
