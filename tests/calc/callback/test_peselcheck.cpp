/*
 * Checks the PESEL test that modules call on a field, in its wide and its 8-bit form. One table of
 * rows gives the number, the birth date field and the expected messages; both forms run over the
 * same rows and must report the same. A small document class answers the field calls from two maps
 * and collects the errors in the order they arrive.
 */
#include "calc/callback/peselcheck.h"

#include "core/lists/stringlistintf.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/datetime.h"
#include "tests/support/null_polaformul.h"
#include "tests/support/testkit.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A document whose fields hold texts and dates, recording the errors reported.
class PeselDocument : public testsupport::TNullPolaFormul
{
public:
    // A field number not in the map reads as an empty text, and in the other map as date 0.
    QMap<uint16_t, QString> texts;
    QMap<uint16_t, double> dates;
    bool checking = false;
    QStringList errors;

    TWideStr GetTekst(uint16_t nrPola) noexcept override { return core::ToWideStr(texts.value(nrPola)); }
    double GetData(uint16_t nrPola) noexcept override { return dates.value(nrPola); }
    TWideStr NrPolaTx(uint16_t nrPola) noexcept override { return core::ToWideStr(QString::number(nrPola)); }
    bool GetsprawdzanieBledow() noexcept override { return checking; }
    void SetBlad0(const char16_t* Value) noexcept override { errors << platform::FromWide(Value); }

    // The 8-bit calls read the same maps, so one row can serve both forms.
    TShortString GetTekstA(uint16_t nrPola) noexcept override
    {
        return interfaces::TextToShortString(texts.value(nrPola));
    }
    TShortString NrPolaTxA(uint16_t nrPola) noexcept override
    {
        return interfaces::TextToShortString(QString::number(nrPola));
    }
    void SetBlad0A(const TShortString* Value) noexcept override { errors << interfaces::ShortStringToText(Value); }
};

// These numbers turn up in the expected messages, because NrPolaTx answers with the bare number.
enum : uint16_t { kPesel = 12, kBirth = 13 };

struct Row
{
    const char* name;
    QString pesel;
    // The birth field has a text and a date value set apart from one another: the text decides
    // whether the field counts as filled, the date is what gets compared.
    QString birthText;
    double birth;
    QString kogo;
    bool checking;
    bool fillTest;
    QStringList errors;
};

// The two blanks before "jest" belong to the message: one follows the kogo text, the other opens
// the next part. It must be defined before kRows, which copies it when the program starts.
const QString kInvalid = u"W poz.12 numer PESEL ojca  jest nieprawidłowy."_qs;

// 44051401359 begins with 440514, which is 14 May 1944. Its first ten digits, weighted 1 3 7 9 1 3
// 7 9 1 3, add up to 101, so the check digit is 10 - 1 = 9; the same number ending in 8 is
// therefore invalid. An empty number is reported just when both checking and fillTest are true.
const Row kRows[] = {
    {"valid and matching",
     u"44051401359"_qs,
     u"14.05.1944"_qs,
     platform::EncodeDate(1944, 5, 14),
     u"ojca"_qs,
     true,
     true,
     {}},
    {"invalid, kogo gets one blank", u"44051401358"_qs, u""_qs, 0, u"ojca"_qs, false, false, {kInvalid}},
    {"invalid, kogo already ends in a blank", u"44051401358"_qs, u""_qs, 0, u"ojca "_qs, false, false, {kInvalid}},
    {"invalid, no kogo",
     u"4405"_qs,
     u""_qs,
     0,
     u""_qs,
     false,
     false,
     {u"W poz.12 numer PESEL  jest nieprawidłowy."_qs}},
    // An invalid number contradicts no date.
    {"invalid with a date",
     u"44051401358"_qs,
     u"1.1.2000"_qs,
     platform::EncodeDate(2000, 1, 1),
     u"matki"_qs,
     false,
     false,
     {u"W poz.12 numer PESEL matki  jest nieprawidłowy."_qs}},
    {"date differs",
     u"44051401359"_qs,
     u"15.05.1944"_qs,
     platform::EncodeDate(1944, 5, 15),
     u"matki"_qs,
     false,
     false,
     {u"Data urodzenia matki (poz.13) i numer PESEL (poz.12) są niezgodne."_qs}},
    {"date differs, no kogo",
     u"44051401359"_qs,
     u"x"_qs,
     platform::EncodeDate(1944, 5, 15),
     u""_qs,
     false,
     false,
     {u"Data urodzenia (poz.13) i numer PESEL (poz.12) są niezgodne."_qs}},
    {"the time of day does not count",
     u"44051401359"_qs,
     u"x"_qs,
     platform::EncodeDate(1944, 5, 14) + 0.9,
     u""_qs,
     false,
     false,
     {}},
    {"an empty date field is not compared",
     u"44051401359"_qs,
     u""_qs,
     platform::EncodeDate(1950, 1, 1),
     u""_qs,
     false,
     false,
     {}},
    {"empty while checking errors",
     u""_qs,
     u""_qs,
     0,
     u"ojca"_qs,
     true,
     true,
     {u"Nie wpisano numeru PESEL ojca w poz.12."_qs}},
    {"empty, not checking errors", u""_qs, u""_qs, 0, u"ojca"_qs, false, true, {}},
    {"empty, no fill test", u""_qs, u""_qs, 0, u"ojca"_qs, true, false, {}},
};

TEST(SprPESEL, ReportsEachFaultAsTheFirstError)
{
    for (const Row& row : kRows) {
        FZ_ROW(row.name);
        // Errors pile up in the document, so each row needs a new one. Comparing the whole list
        // also catches a message given twice.
        auto document = core::NewIntf<PeselDocument>();
        document->texts = {{kPesel, row.pesel}, {kBirth, row.birthText}};
        document->dates = {{kBirth, row.birth}};
        document->checking = row.checking;
        calc::SprPESEL(document.Get(), kPesel, kBirth, row.kogo, row.fillTest);
        EXPECT_EQ(document->errors, row.errors);
    }
}

TEST(SprPESELA, ReportsTheSameThroughTheEightBitCallBacks)
{
    for (const Row& row : kRows) {
        FZ_ROW(row.name);
        auto document = core::NewIntf<PeselDocument>();
        document->texts = {{kPesel, row.pesel}, {kBirth, row.birthText}};
        document->dates = {{kBirth, row.birth}};
        document->checking = row.checking;
        const interfaces::TShortString kogo = interfaces::TextToShortString(row.kogo);
        calc::SprPESELA(document.Get(), kPesel, kBirth, &kogo, row.fillTest);
        EXPECT_EQ(document->errors, row.errors);
    }
}

TEST(SprPESEL, ReadsAndReportsThroughTheDocumentGiven)
{
    // Without a document there is nothing to check and nothing breaks.
    calc::SprPESEL(nullptr, kPesel, kBirth, u"ojca"_qs, true);
    // Here the kogo text is null as well as the document.
    calc::SprPESELA(nullptr, kPesel, kBirth, nullptr, true);

    // Characters the code page lacks make the number invalid, as they would in 8 bits.
    auto document = core::NewIntf<PeselDocument>();
    // The last character is the Arabic-Indic digit nine. A test that accepted any Unicode digit
    // would read 44051401359 and find it valid, so the check must keep to the plain digits 0 to 9.
    document->texts = {{kPesel, u"4405140135\u0669"_qs}};
    calc::SprPESEL(document.Get(), kPesel, kBirth, u""_qs, false);
    EXPECT_EQ(document->errors.size(), 1);
}

} // namespace
