#pragma once

#include "core/base/interfacedobject.h"
#include "abi/formmodule.h"
#include "platform/runtime/interface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace modules {

// The properties that both twins store and give back unchanged: type and name.
#define FZ_ROBJECT_PLAIN_PROPERTIES(X)                                                                                 \
    X(bool, bezBlokady)                                                                                                \
    X(bool, blokadaRysowania)                                                                                          \
    X(uintptr_t, bufGlobal)                                                                                            \
    X(interfaces::pBufNr, bufNr)                                                                                       \
    X(interfaces::TClassProcDlaDLL, classProc)                                                                         \
    X(uint8_t, coIlePetla)                                                                                             \
    X(bool, czyLiczenie)                                                                                               \
    X(bool, czyMnozenie)                                                                                               \
    X(bool, czySzukaniePola)                                                                                           \
    X(bool, czySzukaniePoleWgPoz)                                                                                      \
    X(intptr_t, DCIn)                                                                                                  \
    X(intptr_t, DCOut)                                                                                                 \
    X(uint8_t, dokl)                                                                                                   \
    X(void*, exportProc)                                                                                               \
    X(int32_t, grPodstawowa_kratka)                                                                                    \
    X(int32_t, grPodstawowa_kreski)                                                                                    \
    X(uint16_t, ilePol)                                                                                                \
    X(bool, jestPole)                                                                                                  \
    X(uint16_t, kt)                                                                                                    \
    X(int32_t, licznikPetliMessage)                                                                                    \
    X(int32_t, maxKolorow)                                                                                             \
    X(uint8_t, maxLin)                                                                                                 \
    X(uint16_t, maxPol)                                                                                                \
    X(int32_t, maxX)                                                                                                   \
    X(int32_t, maxY)                                                                                                   \
    X(int32_t, minX)                                                                                                   \
    X(int32_t, minY)                                                                                                   \
    X(uint8_t, nrKoloru)                                                                                               \
    X(uint8_t, nrKoloruBrush)                                                                                          \
    X(uint8_t, nrKoloruGlownego_kratki)                                                                                \
    X(uint8_t, nrKoloruGlownego_kreski)                                                                                \
    X(uint8_t, nrKoloruGlownego_napisow)                                                                               \
    X(uint8_t, nrKoloruGlownego_ramki)                                                                                 \
    X(uint16_t, nrPolaDoOdsw)                                                                                          \
    X(uint16_t, nrStronicy)                                                                                            \
    X(bool, obcGr)                                                                                                     \
    X(bool, odstepPrzedGroszami)                                                                                       \
    X(int32_t, param)                                                                                                  \
    X(int32_t, przesX)                                                                                                 \
    X(uint8_t, rodzajPola)                                                                                             \
    X(interfaces::tSkladnikiDaty, skladDaty)                                                                           \
    X(int32_t, strKodowa)                                                                                              \
    X(int32_t, strKodowaFont)                                                                                          \
    X(uint16_t, stylBrush)                                                                                             \
    X(int32_t, szerStopki)                                                                                             \
    X(uint16_t, szukanyNumerPola)                                                                                      \
    X(uint8_t, szukanyPodnumer)                                                                                        \
    X(interfaces::pTabKolor, tabKolor)                                                                                 \
    X(uint32_t, tekstDlaPola)                                                                                          \
    X(bool, tworzListeNumerowPol)                                                                                      \
    X(bool, tworzListeSekcji)                                                                                          \
    X(bool, tworzListeSymboli)                                                                                         \
    X(interfaces::tTypPola, typPola)                                                                                   \
    X(uint8_t, wersjaDIG)                                                                                              \
    X(intptr_t, wnd)                                                                                                   \
    X(bool, zakonczRys)                                                                                                \
    X(long double, zaokr)

// The drawing state a module keeps in the program while it draws a page, behind both
// IRObject (wide modules) and IRObjectA (ANSI modules). Apart from the font buffers,
// the texts and the characters, every property is stored and given back unchanged.
//   - bufTx, bufTxGr, nPlFont, nPlfont2: one wide text; the A getter hands out a
//     Windows-1250 copy kept until that property's next A read.
//   - dlaSekcji, trescStopki: a wide and an 8-bit text of their own, unseen by the
//     other twin.
//   - czcionka: a zero-filled buffer of 50 bytes per twin, made on the first read and
//     kept for the object's life; the module writes the font name into it.
//   - separatorDaty, znakDec: one UTF-16 code unit; the A getter gives its
//     Windows-1250 byte ("?" when the code page lacks it), the A setter takes the byte
//     value itself as the code unit.
//   - listaSw: a counted reference; the getter hands out one more.
class tRObject_implement
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IRObject, interfaces::IRObjectA>
{
public:
    tRObject_implement();
    ~tRObject_implement() override;

    // The program's record object behind an IRObjectA, or null for one made elsewhere.
    static tRObject_implement* FromA(interfaces::IRObjectA* Object) noexcept;
    // The same for an IRObject.
    static tRObject_implement* FromW(interfaces::IRObject* Object) noexcept;

#define FZ_ROBJECT_DECLARE(T, name)                                                                                    \
    T Get_##name() noexcept override                                                                                   \
    {                                                                                                                  \
        return F_##name;                                                                                               \
    }                                                                                                                  \
    void Set_##name(T Value) noexcept override                                                                         \
    {                                                                                                                  \
        F_##name = Value;                                                                                              \
    }
    FZ_ROBJECT_PLAIN_PROPERTIES(FZ_ROBJECT_DECLARE)
#undef FZ_ROBJECT_DECLARE

    interfaces::TRect Get_rysRect() noexcept override
    {
        return F_rysRect;
    }
    void Set_rysRect(const interfaces::TRect* Value) noexcept override;
    interfaces::TPoint Get_szukanaPoz() noexcept override
    {
        return F_szukanaPoz;
    }
    void Set_szukanaPoz(const interfaces::TPoint* Value) noexcept override;
    interfaces::IStringList* Get_listaSw() noexcept override;
    void Set_listaSw(interfaces::IStringList* Value) noexcept override;

    // Wide twin.
    const char16_t* Get_bufTx() noexcept override
    {
        return F_bufTx.c_str();
    }
    const char16_t* Get_bufTxGr() noexcept override
    {
        return F_bufTxGr.c_str();
    }
    const char16_t* Get_nPlFont() noexcept override
    {
        return F_nPlFont.c_str();
    }
    const char16_t* Get_nPlfont2() noexcept override
    {
        return F_nPlfont2.c_str();
    }
    const char16_t* Get_dlaSekcji() noexcept override
    {
        return FW_dlaSekcji.c_str();
    }
    const char16_t* Get_trescStopki() noexcept override
    {
        return FW_trescStopki.c_str();
    }
    char16_t* Get_czcionka() noexcept override;
    char16_t Get_separatorDaty() noexcept override
    {
        return F_separatorDaty;
    }
    char16_t Get_znakDec() noexcept override
    {
        return F_znakDec;
    }
    void Set_bufTx(const char16_t* Value) noexcept override;
    void Set_bufTxGr(const char16_t* Value) noexcept override;
    void Set_nPlFont(const char16_t* Value) noexcept override;
    void Set_nPlfont2(const char16_t* Value) noexcept override;
    void Set_dlaSekcji(const char16_t* Value) noexcept override;
    void Set_trescStopki(const char16_t* Value) noexcept override;
    void Set_separatorDaty(char16_t Value) noexcept override
    {
        F_separatorDaty = Value;
    }
    void Set_znakDec(char16_t Value) noexcept override
    {
        F_znakDec = Value;
    }

    // ANSI twin.
    const char* Get_bufTxA() noexcept override;
    const char* Get_bufTxGrA() noexcept override;
    const char* Get_nPlFontA() noexcept override;
    const char* Get_nPlfont2A() noexcept override;
    const char* Get_dlaSekcjiA() noexcept override
    {
        return FA_dlaSekcji.c_str();
    }
    const char* Get_trescStopkiA() noexcept override
    {
        return FA_trescStopki.c_str();
    }
    char* Get_czcionkaA() noexcept override;
    char Get_separatorDatyA() noexcept override;
    char Get_znakDecA() noexcept override;
    void Set_bufTxA(const char* Value) noexcept override;
    void Set_bufTxGrA(const char* Value) noexcept override;
    void Set_nPlFontA(const char* Value) noexcept override;
    void Set_nPlfont2A(const char* Value) noexcept override;
    void Set_dlaSekcjiA(const char* Value) noexcept override;
    void Set_trescStopkiA(const char* Value) noexcept override;
    void Set_separatorDatyA(char Value) noexcept override
    {
        F_separatorDaty = char16_t(uint8_t(Value));
    }
    void Set_znakDecA(char Value) noexcept override
    {
        F_znakDec = char16_t(uint8_t(Value));
    }

    // The font names in the buffers (empty when a buffer was never read), read no
    // further than the buffer's 50 bytes.
    std::u16string FontNameW() const;
    std::string FontNameA() const;

    static constexpr int kFontBufferBytes = 50;

private:
#define FZ_ROBJECT_FIELD(T, name) T F_##name{};
    FZ_ROBJECT_PLAIN_PROPERTIES(FZ_ROBJECT_FIELD)
#undef FZ_ROBJECT_FIELD
    interfaces::TRect F_rysRect{};
    interfaces::TPoint F_szukanaPoz{};
    platform::IntfPtr<interfaces::IStringList> F_listaSw;
    std::u16string F_bufTx, F_bufTxGr, F_nPlFont, F_nPlfont2;
    // The A twin's copies of the shared texts, one per property.
    std::string FA_bufTx, FA_bufTxGr, FA_nPlFont, FA_nPlfont2;
    std::u16string FW_dlaSekcji, FW_trescStopki;
    std::string FA_dlaSekcji, FA_trescStopki;
    std::unique_ptr<char16_t[]> FCzcionkaW;
    std::unique_ptr<char[]> FCzcionkaA;
    char16_t F_separatorDaty = 0;
    char16_t F_znakDec = 0;
};

} // namespace modules
