/*
 * Parses tables from the document's text streams, keeps them as caches and computes an income tax
 * or a social-insurance contribution from them. Both calculations first compare the streams'
 * version with the one last seen, since a change drops both caches, then load a missing table and
 * look up the year or period. A tax scale becomes a list of brackets per year, walked in threshold
 * order; the contribution table becomes a map of values plus sorted dates per prefix. Neither
 * calculation lets an exception out; a failure gives 0.
 */
#include "calc/taxscale/taxscale.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <algorithm>

namespace calc {

namespace {

const QString kRangeError = QStringLiteral("Przekroczenie zakresu progów podatkowych");

// A threshold number past this is not a scale but a broken stream: extending the
// list up to it would only spend memory.
constexpr int kMaxThreshold = 1000;
// Streams are read whole up to a bound far above any real table (a contribution
// table of tens of thousands of items does not fit in the classic 99,999 characters).
constexpr int kMaxStreamChars = 16 * 1024 * 1024;

const platform::TFormatSettings& PointSettings()
{
    static const platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    return fs;
}

// Text that is not a number counts as 0, so one damaged item does not stop the rest of its table.
Extended ReadNumber(QStringView text)
{
    return platform::StrToFloatDef(text, 0, PointSettings());
}

// An amount outside the range of Currency becomes zero, which Calculate takes as "no upper bound"
// in a DOKWOTY item.
Currency ReadAmount(QStringView text)
{
    Currency value;
    if (!platform::Currency::TryFromExtended(ReadNumber(text), value))
        return Currency();
    return value;
}

// Items of a scale text: lines, or comma-separated items when the only line feed (if
// any) ends the text.
void SplitScaleText(const QString& tx, platform::TStringList& items)
{
    const qsizetype lf = tx.indexOf(u'\n');
    if (lf < 0 || lf == tx.size() - 1)
        items.SetCommaText(tx);
    else
        items.SetText(tx);
}

const QString& Code(interfaces::TRodzUbezpZUS rodz)
{
    // The position in the table is the enum value, so the order here must follow TRodzUbezpZUS.
    static const QString codes[] = {QStringLiteral("Emer"), QStringLiteral("Rent"), QStringLiteral("Chor"),
                                    QStringLiteral("Wyp"),  QStringLiteral("FP"),   QStringLiteral("FGSP"),
                                    QStringLiteral("Zdr")};
    static const QString none;
    // The unsigned cast turns a negative value into a huge one, so a single comparison covers both
    // ends.
    return unsigned(rodz) < std::size(codes) ? codes[rodz] : none;
}

// The amount and the percentage of one payer share a letter because both read the same item of the
// table. procSkl gets no letter; OblSkladkeZUS answers it without the payer's prefix.
QString Party(interfaces::TWynikZUS wynik)
{
    switch (wynik) {
    case interfaces::sklUbezpieczony:
    case interfaces::procUbezpieczony:
        return QStringLiteral("U");
    case interfaces::sklPlatnik:
    case interfaces::procPlatnik:
        return QStringLiteral("P");
    case interfaces::sklBudzet:
    case interfaces::procBudzet:
        return QStringLiteral("B");
    case interfaces::sklPFRON:
    case interfaces::procPFRON:
        return QStringLiteral("F");
    case interfaces::sklKosciol:
    case interfaces::procKosciol:
        return QStringLiteral("K");
    default:
        return {};
    }
}

} // namespace

// ---- TProgiPodatkowe ----

void TProgiPodatkowe::Add(Currency ADoKwoty, Currency AKwotaPod, double AProcentPodatku)
{
    FProgiPodatkowe.push_back({ADoKwoty, AKwotaPod, AProcentPodatku});
}

TProgPodatkowy TProgiPodatkowe::GetProgiPodatkowe(int index)
{
    // Has to come first: as size_t a negative index would become a huge size in the growth below.
    if (index < 0)
        throw platform::ERangeError(kRangeError);
    // Index 4 in a list of two makes it five long. The gaps stay zero until their own items
    // arrive, so a stream may list its thresholds in any order.
    if (size_t(index) >= FProgiPodatkowe.size())
        FProgiPodatkowe.resize(size_t(index) + 1);
    return FProgiPodatkowe[size_t(index)];
}

void TProgiPodatkowe::SetProgiPodatkowe(int index, const TProgPodatkowy& value)
{
    // Called for its range check and growth; the returned copy is dropped. Without it the
    // assignment could write past the end.
    GetProgiPodatkowe(index);
    FProgiPodatkowe[size_t(index)] = value;
}

// ---- TTecla3TaxScale ----

void TTecla3TaxScale::SetThreshold(const QString& yearKey, const QString& prefix, int n, const QString& value)
{
    // Both callers drop 0, so the numbers kept are 1 to 1000, stored at 0 to 999. A number outside
    // marks the whole year as broken.
    if (n < 0 || n > kMaxThreshold) {
        FBrokenYears.insert(yearKey);
        return;
    }
    TProgiPodatkowe& list = FProgiPodatkowe[yearKey];
    // Each item carries one field of a bracket, so the bracket is copied out, changed in that
    // field and stored back; the other fields keep what earlier items set.
    TProgPodatkowy threshold = list.GetProgiPodatkowe(n - 1);
    if (prefix == u"DOKWOTY")
        threshold.DoKwoty = ReadAmount(value);
    else if (prefix == u"KWOTA")
        threshold.KwotaPod = ReadAmount(value);
    else if (prefix == u"PROC")
        threshold.ProcentPodatku = double(ReadNumber(value));
    list.SetProgiPodatkowe(n - 1, threshold);
}

// Adds to the years already held instead of clearing them, so one object can serve several years
// read from separate streams. A later item for the same year, number and field overwrites the
// earlier one.
void TTecla3TaxScale::SetTecla3TaxScale(uint16_t ARok, const QString& tx)
{
    platform::TStringList items;
    SplitScaleText(tx, items);
    FTecla3TaxScale = items.ToStringArray();

    if (ARok != 0) {
        const QString yearKey = QString::number(ARok);
        // Creates the year's entry even if no item below is usable. HasYear is then true, so the
        // stream is not read again on each call, and Calculate finds no bracket and reports an
        // error status.
        FProgiPodatkowe[yearKey];
        for (int i = 0; i < items.Count(); ++i) {
            const QString name = platform::UpperCase(items.Names(i));
            const qsizetype us = name.indexOf(u'_');
            if (us < 0)
                continue;
            const int n = platform::StrToIntDef(QStringView(name).mid(us + 1), 0);
            if (n != 0)
                SetThreshold(yearKey, name.left(us), n, items.ValueFromIndex(i));
        }
        return;
    }
    for (int i = 0; i < items.Count(); ++i) {
        const QString name = platform::UpperCase(items.Names(i));
        const qsizetype us1 = name.indexOf(u'_');
        if (us1 < 0)
            continue;
        const qsizetype us2 = name.indexOf(u'_', us1 + 1);
        if (us2 < 0)
            continue;
        // "KWOTA_2_2024" has its underscores at 5 and 7, which gives the prefix "KWOTA", n = 2 and
        // the year "2024".
        const QString year = name.mid(us2 + 1);
        const int n = platform::StrToIntDef(QStringView(name).mid(us1 + 1, us2 - us1 - 1), 0);
        if (!year.isEmpty() && n != 0)
            SetThreshold(year, name.left(us1), n, items.ValueFromIndex(i));
    }
}

bool TTecla3TaxScale::HasYear(uint16_t Year) const
{
    return FProgiPodatkowe.count(QString::number(Year)) != 0;
}

bool TTecla3TaxScale::BrokenYear(uint16_t Year) const
{
    return FBrokenYears.contains(QString::number(Year));
}

// Takes the first bracket that reaches above the base and adds its percentage of the part over the
// previous bound to its KwotaPod. With bounds 1000 and 0, KWOTA 0 and 100, PROC 10 and 20, a base
// of 1500 gives 100 + 500 * 20 / 100 = 200.
Extended TTecla3TaxScale::Calculate(Extended TaxBase, uint16_t Year)
{
    // This status remains on the exits that set no other: a base too large for Currency, or a base
    // that no bracket reaches above.
    FStatus = interfaces::tds_calculateError;
    const auto it = FProgiPodatkowe.find(QString::number(Year));
    if (it == FProgiPodatkowe.end()) {
        FStatus = interfaces::tds_NoDataForDate;
        return 0;
    }
    Currency base;
    if (!Currency::TryFromExtended(TaxBase, base))
        return 0;
    TProgiPodatkowe& list = it->second;
    int64_t lower = 0;
    for (int i = 0; i < list.ProgPodatkowyCount(); ++i) {
        const TProgPodatkowy t = list.GetProgiPodatkowe(i);
        // A base equal to the bound belongs to the next bracket, so exactly 1000 moves past a
        // bound of 1000.
        if (t.DoKwoty.Raw() > base.Raw() || t.DoKwoty.Raw() == 0) {
            // Raw amounts count ten-thousandths, so the last division brings the tax back to
            // currency units.
            const Extended tax =
                (Extended(t.KwotaPod.Raw()) + Extended(base.Raw() - lower) * t.ProcentPodatku / 100) / 10000;
            FStatus = interfaces::tds_ok;
            return tax < 0 ? 0 : tax;
        }
        lower = t.DoKwoty.Raw();
    }
    return 0;
}

// ---- TZusTable ----

TZusTable::TZusTable(const QString& commaText)
{
    platform::TStringList items;
    items.SetCommaText(commaText);
    for (int i = 0; i < items.Count(); ++i) {
        const QString name = items.Names(i);
        // Values are keyed in upper case, while the prefixes in dates_ keep the case of the
        // stream.
        const QString upper = name.toUpper();
        if (!values_.contains(upper))
            values_.insert(upper, items.ValueFromIndex(i));
        // Only names as long as a date can carry one; the date is the last 7
        // characters of the name cut to 20.
        const QString cut = name.left(20);
        if (cut.size() < 7)
            continue;
        // The prefix runs to the first "_" after an optional person number and "/",
        // so that "begins with X" (X holds one "_", at its end) is a key match.
        qsizetype start = 0;
        const qsizetype slash = cut.indexOf(u'/');
        if (slash > 0) {
            bool digits = true;
            for (qsizetype c = 0; c < slash && digits; ++c)
                digits = cut[c].isDigit() && cut[c].unicode() < 128;
            if (digits)
                start = slash + 1;
        }
        const qsizetype us = cut.indexOf(u'_', start);
        if (us < 0)
            continue;
        // "12/StEmer_2024_03" files the date "2024_03" under "12/StEmer_"; without the person
        // number it goes under "StEmer_".
        dates_[cut.left(us + 1)].push_back(cut.right(7));
    }
    for (auto& list : dates_) {
        // The binary search in BestDate needs sorted lists. Dates such as "2024_03" sort as text
        // in time order.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
}

QString TZusTable::Value(const QString& name) const
{
    return values_.value(name.toUpper());
}

QString TZusTable::BestDate(const QString& key, const QString& T) const
{
    const auto it = dates_.constFind(key);
    if (it == dates_.cend())
        return {};
    // Finds the first date after T and steps back one: among 2023_01, 2024_01 and 2024_07, T =
    // 2024_03 gives 2024_01. If the first date is already later than T, there is none to step back
    // to.
    const auto pos = std::upper_bound(it->begin(), it->end(), T);
    return pos == it->begin() ? QString() : *(pos - 1);
}

Extended TZusTable::Lookup(const QString& X, const QString& T, uint16_t LpPrac) const
{
    QString date = BestDate(X, T);
    if (LpPrac != 0) {
        // The latest date of the general items and this person's own wins (other
        // persons' items never move it); then the person's item of that date, else
        // the general one.
        const QString person = QString::number(LpPrac) + u'/' + X;
        const QString own = BestDate(person, T);
        if (own > date)
            date = own;
        // Without a date the name is tried with T itself, which can still hit an item whose prefix
        // differs only in case.
        const QString period = date.isEmpty() ? T : date;
        Extended value = 0;
        // With a general item of 2024_01 and the person's own of 2023_06, the period is 2024_01;
        // the person has no item there, so the newer general one is used.
        if (platform::TryStrToFloat(Value(person + period), value, PointSettings()))
            return value;
        return ReadNumber(Value(X + period));
    }
    return ReadNumber(Value(X + (date.isEmpty() ? T : date)));
}

// ---- TTaxAndContributions ----

void TTaxAndContributions::DropCaches()
{
    FTaxScale.reset();
    FZusList.reset();
}

void TTaxAndContributions::CheckVersion()
{
    // Any difference counts, not only a higher number. The first call just records the version,
    // since the calculations load nothing before calling this.
    const uint64_t version = streams_.DataStreamsVersion();
    if (versionSeen_ && version != version_)
        DropCaches();
    version_ = version;
    versionSeen_ = true;
}

Extended TTaxAndContributions::OblPodDoch(Extended kwota, uint16_t rok, uint8_t& resultOblPodDoch) noexcept
{
    // Failure is assumed from the start, so an early exit reports it unless it sets 0 itself.
    resultOblPodDoch = 1;
    try {
        if (kwota <= 0) {
            resultOblPodDoch = 0;
            return 0;
        }
        CheckVersion();
        // The year's own stream has precedence; the one for all years is read only when that is
        // empty. If neither brings the year, the next call asks for both again.
        if (!FTaxScale || !FTaxScale->HasYear(rok)) {
            const QString text =
                streams_.DataStreamText(QStringLiteral("PL_PITScale") + QString::number(rok), kMaxStreamChars);
            if (!text.isEmpty()) {
                if (!FTaxScale)
                    FTaxScale = std::make_unique<TTecla3TaxScale>();
                FTaxScale->SetTecla3TaxScale(rok, text);
            } else {
                const QString all = streams_.DataStreamText(QStringLiteral("PL_PITScaleFrom1992"), kMaxStreamChars);
                if (!all.isEmpty()) {
                    if (!FTaxScale)
                        FTaxScale = std::make_unique<TTecla3TaxScale>();
                    FTaxScale->SetTecla3TaxScale(0, all);
                }
            }
        }
        if (!FTaxScale)
            return 0;
        // Must come before Calculate, because the year's valid thresholds were kept and could
        // still yield a figure.
        if (FTaxScale->BrokenYear(rok)) {
            streams_.AddModuleError(kRangeError);
            return 0;
        }
        const Extended result = FTaxScale->Calculate(kwota, rok);
        if (FTaxScale->Status() == interfaces::tds_ok)
            resultOblPodDoch = 0;
        return result;
    } catch (const platform::Exception& e) {
        resultOblPodDoch = 1;
        // Reporting the error may throw as well, and an exception leaving a noexcept function
        // would end the program.
        try {
            streams_.AddModuleError(e.Message());
        } catch (...) { }
    } catch (...) {
        resultOblPodDoch = 1;
    }
    return 0;
}

Extended TTaxAndContributions::OblSkladkeZUS(Extended podstawa, uint16_t rok, uint16_t mies,
                                             interfaces::TRodzUbezpZUS rodzUbezp, interfaces::TWynikZUS typWyniku,
                                             uint16_t LpPrac) noexcept
{
    try {
        CheckVersion();
        // An empty stream leaves the pointer null, so the next call asks for the text again.
        if (!FZusList) {
            const QString text = streams_.DataStreamText(QStringLiteral("PL_ZUS"), kMaxStreamChars);
            if (!text.isEmpty())
                FZusList = std::make_unique<TZusTable>(text);
        }
        if (!FZusList)
            return 0;
        const QString& code = Code(rodzUbezp);
        const QString R = QStringLiteral("St") + code + u'_';
        const QString S = code + Party(typWyniku) + u'_';
        // The month is padded to match the table's dates; as text, "2024_3" would sort after
        // "2024_12".
        const QString T = QString::number(rok) + u'_' + QStringLiteral("%1").arg(mies, 2, 10, QChar(u'0'));
        switch (typWyniku) {
        case interfaces::procSkl:
            return FZusList->Lookup(R, T, LpPrac);
        case interfaces::procUbezpieczony:
        case interfaces::procPlatnik:
        case interfaces::procBudzet:
        case interfaces::procPFRON:
        case interfaces::procKosciol:
            return FZusList->Lookup(S, T, LpPrac);
        default:
            // R gives the contribution rate and S the payer's percentage of that contribution: a
            // base of 1000 with 20 and 50 gives 1000 * 20 / 100 * 50 / 100 = 100.
            return podstawa * FZusList->Lookup(R, T, LpPrac) / 100 * FZusList->Lookup(S, T, LpPrac) / 100;
        }
    } catch (...) {
        return 0;
    }
}

} // namespace calc
