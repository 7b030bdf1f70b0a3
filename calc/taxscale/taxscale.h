#pragma once

// The progressive income tax of a year and the social-insurance contribution rates,
// read from the document's data streams "PL_PITScale<year>", "PL_PITScaleFrom1992" and
// "PL_ZUS", and the two calculations modules ask the call-back object for.

#include "abi/datastream.h"
#include "abi/formmodule.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/numbers.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace calc {

using platform::Currency;
using platform::Extended;

struct TProgPodatkowy
{
    Currency DoKwoty; // upper bound of the bracket; 0 = none
    Currency KwotaPod; // tax due at the lower bound
    double ProcentPodatku = 0; // percent on the part above the lower bound
};

// One year's thresholds, numbered from 1 in the streams and kept in that order.
class TProgiPodatkowe
{
public:
    void Add(Currency ADoKwoty, Currency AKwotaPod, double AProcentPodatku);
    // A copy; an index past the end first extends the list with zero thresholds.
    // Throws "Przekroczenie zakresu progów podatkowych" for a negative index.
    TProgPodatkowy GetProgiPodatkowe(int index);
    void SetProgiPodatkowe(int index, const TProgPodatkowy& value);
    int ProgPodatkowyCount() const { return int(FProgiPodatkowe.size()); }

private:
    std::vector<TProgPodatkowy> FProgiPodatkowe;
};

class TTecla3TaxScale
{
public:
    // Parses a scale text: ARok not 0 holds one year's items "DOKWOTY_n", "KWOTA_n",
    // "PROC_n"; ARok 0 holds "<prefix>_n_<year>" for every year. A negative threshold
    // number is skipped and its year remembered as broken (BrokenYear).
    void SetTecla3TaxScale(uint16_t ARok, const QString& tx);
    Extended Calculate(Extended TaxBase, uint16_t Year);
    interfaces::TFormularzeZUV_DataStreamStatus Status() const { return FStatus; }
    bool HasYear(uint16_t Year) const;
    // The year's stream held a threshold number out of range.
    bool BrokenYear(uint16_t Year) const;
    // The last parsed scale text as lines.
    QStringList Tecla3TaxScale() const { return FTecla3TaxScale; }

    uint16_t Rok() const { return FRok; }
    void SetRok(uint16_t value) { FRok = value; }

private:
    void SetThreshold(const QString& yearKey, const QString& prefix, int n, const QString& value);

    QStringList FTecla3TaxScale;
    std::map<QString, TProgiPodatkowe> FProgiPodatkowe;
    QSet<QString> FBrokenYears;
    uint16_t FRok = 0;
    interfaces::TFormularzeZUV_DataStreamStatus FStatus = interfaces::tds_ok;
};

// How the calculations reach the document: a stream's text by symbol, a counter that
// changes whenever a stream changes (so cached tables are dropped), and the module
// error list.
class ITaxStreams
{
public:
    virtual ~ITaxStreams() = default;
    // At most maxLen characters of the stream's text; empty when there is none.
    virtual QString DataStreamText(const QString& symbol, int maxLen) = 0;
    virtual uint64_t DataStreamsVersion() = 0;
    virtual void AddModuleError(const QString& text) = 0;
};

// The contribution table "PL_ZUS", indexed once: the value of each item by name and
// the dates of each prefix (general, and per person number).
class TZusTable
{
public:
    explicit TZusTable(const QString& commaText);
    bool Empty() const { return values_.isEmpty(); }
    // The value of prefix X (e.g. "StEmer_") for the period T ("2024_03"): the latest
    // date not after T among the general items and, when LpPrac is not 0, that
    // person's own; the person's item of that date before the general one.
    Extended Lookup(const QString& X, const QString& T, uint16_t LpPrac) const;

private:
    QString Value(const QString& name) const;
    // The greatest date of key not greater than T; empty when none.
    QString BestDate(const QString& key, const QString& T) const;

    QHash<QString, QString> values_; // upper-case name -> value, first item wins
    QHash<QString, std::vector<QString>> dates_; // prefix (with "N/" for a person) -> sorted dates
};

// The tax and contribution calculations of one call-back object, with its caches.
class TTaxAndContributions
{
public:
    explicit TTaxAndContributions(ITaxStreams& streams) : streams_(streams) { }

    // The tax on kwota for the year; resultOblPodDoch 0 = computed, 1 = no scale, no
    // bracket or a broken scale. Never throws.
    Extended OblPodDoch(Extended kwota, uint16_t rok, uint8_t& resultOblPodDoch) noexcept;
    Extended OblSkladkeZUS(Extended podstawa, uint16_t rok, uint16_t mies, interfaces::TRodzUbezpZUS rodzUbezp,
                           interfaces::TWynikZUS typWyniku, uint16_t LpPrac) noexcept;

    // Drops the scale and the contribution table (a stream changed).
    void DropCaches();

private:
    void CheckVersion();

    ITaxStreams& streams_;
    std::unique_ptr<TTecla3TaxScale> FTaxScale;
    std::unique_ptr<TZusTable> FZusList;
    uint64_t version_ = 0;
    bool versionSeen_ = false;
};

} // namespace calc
