/*
 * Runs one PESEL check for two call-back interfaces, a wide one and an 8-bit one. SprPESEL and
 * SprPESELA each wrap their interface's calls in a PeselCheckAccess of five functions, and
 * CheckPesel does its reading and reporting through that table alone, so the rules exist once. The
 * functions capture the call-back object by reference and must not outlive the call that built
 * them.
 */
#include "calc/callback/peselcheck.h"

#include "calc/checks/peselnip.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/text.h"

#include <functional>

namespace calc {

namespace {

// The reads and the report of one check, whichever call-back interface serves them.
struct PeselCheckAccess
{
    // The getters take a field number; Tekst gives the field's text, Data its date as a number,
    // NrPolaTx the number as shown in messages.
    std::function<QString(uint16_t)> Tekst;
    std::function<double(uint16_t)> Data;
    std::function<QString(uint16_t)> NrPolaTx;
    std::function<bool()> SprawdzanieBledow;
    std::function<void(const QString&)> SetBlad0;
};

void CheckPesel(const PeselCheckAccess& access, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr, const QString& kogo,
                bool testWypelnienia)
{
    const QString pesel = access.Tekst(nrPolaPESEL);
    // A name given without a trailing blank gets one: "ojca" is followed by " ", while "ojca " and
    // an empty name add nothing.
    const QString space = !kogo.isEmpty() && !kogo.endsWith(u' ') ? QStringLiteral(" ") : QString();

    // The design checks the number as 8-bit text.
    if (!pesel.isEmpty() && !IsValidPesel(platform::DecodeCp1250(platform::EncodeCp1250(pesel)))) {
        access.SetBlad0(
            u"W poz.%1 numer PESEL %2 jest nieprawidłowy."_qs.arg(access.NrPolaTx(nrPolaPESEL), kogo + space));
    }
    // The date is compared only when both fields hold text, so an unfilled birth date is not a
    // mismatch.
    if (!pesel.isEmpty() && !access.Tekst(nrPolaDataUr).isEmpty()
        && !PeselMatchesDate(pesel, access.Data(nrPolaDataUr))) {
        access.SetBlad0(u"Data urodzenia "_qs + kogo + space + u"(poz."_qs + access.NrPolaTx(nrPolaDataUr)
                        + u") i numer PESEL (poz."_qs + access.NrPolaTx(nrPolaPESEL) + u") są niezgodne."_qs);
    }
    // An empty number fails neither test above; it is reported only here, and only while errors
    // are being checked.
    if (access.SprawdzanieBledow() && testWypelnienia && pesel.isEmpty()) {
        access.SetBlad0(u"Nie wpisano numeru PESEL "_qs + kogo + space + u"w poz."_qs + access.NrPolaTx(nrPolaPESEL)
                        + u"."_qs);
    }
}

} // namespace

void SprPESEL(interfaces::IPolaFormul* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr, const QString& kogo,
              bool testWypelnienia)
{
    if (!APolaformul)
        return;
    PeselCheckAccess access;
    access.Tekst = [&](uint16_t nr) { return interfaces::TakeWideStr(APolaformul->GetTekst(nr)); };
    access.Data = [&](uint16_t nr) { return APolaformul->GetData(nr); };
    access.NrPolaTx = [&](uint16_t nr) { return interfaces::TakeWideStr(APolaformul->NrPolaTx(nr)); };
    access.SprawdzanieBledow = [&] { return APolaformul->GetsprawdzanieBledow(); };
    access.SetBlad0 = [&](const QString& message) {
        APolaformul->SetBlad0(reinterpret_cast<const char16_t*>(message.utf16()));
    };
    CheckPesel(access, nrPolaPESEL, nrPolaDataUr, kogo, testWypelnienia);
}

void SprPESELA(interfaces::IPolaFormulA* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr,
               const interfaces::TShortString* kogo, bool testWypelnienia)
{
    // Without a call-back object there is nowhere to read from or report to, so the check ends
    // silently.
    if (!APolaformul)
        return;
    PeselCheckAccess access;
    access.Tekst = [&](uint16_t nr) {
        const interfaces::TShortString s = APolaformul->GetTekstA(nr);
        return interfaces::ShortStringToText(&s);
    };
    access.Data = [&](uint16_t nr) { return APolaformul->GetData(nr); };
    access.NrPolaTx = [&](uint16_t nr) {
        const interfaces::TShortString s = APolaformul->NrPolaTxA(nr);
        return interfaces::ShortStringToText(&s);
    };
    access.SprawdzanieBledow = [&] { return APolaformul->GetsprawdzanieBledow(); };
    access.SetBlad0 = [&](const QString& message) {
        // The short string lives until the call returns, which is as long as its address is used.
        const interfaces::TShortString s = interfaces::TextToShortString(message);
        APolaformul->SetBlad0A(&s);
    };
    CheckPesel(access, nrPolaPESEL, nrPolaDataUr, interfaces::ShortStringToText(kogo), testWypelnienia);
}

} // namespace calc
