// The paste's mapping of copied lines onto a target through the fields' data links:
// SCALING pastemap compares 20,000 against 2,000 source and target lines, per line.
// The indexed mapping is checked against the passes as written (every source line
// against every target line) on the smaller size.
#include "app/exchange/exchangetext.h"
#include "bench/support.h"

#include <QSet>
#include <cstdio>
#include <malloc.h>

namespace {

struct PasteData
{
    QStringList source, sourceSections, target, targetSections;
};

// n target fields in n/10 data-link sections, each field with two link symbols; the
// source has the same fields in the reverse order, a tenth of them in sections the
// target names differently ("1. " numbering) and a tenth in sections it lacks.
PasteData MakePasteData(int n)
{
    PasteData d;
    const int sections = std::max(1, n / 10);
    for (int s = 0; s < sections; ++s) {
        d.targetSections << QStringLiteral("T%1=Sekcja %1").arg(s);
        if (s % 10 == 1)
            d.sourceSections << QStringLiteral("S%1=1. Sekcja %1").arg(s);
        else if (s % 10 == 2)
            d.sourceSections << QStringLiteral("S%1=Inna %1").arg(s);
        else
            d.sourceSections << QStringLiteral("S%1=Sekcja %1").arg(s);
    }
    for (int i = 0; i < n; ++i) {
        const int s = i % sections;
        d.target << QStringLiteral("K_%1=V=,SID=T%2,\"LS=L%1,M%1\",US=%1").arg(i).arg(s);
    }
    for (int i = n - 1; i >= 0; --i) {
        const int s = i % sections;
        d.source << QStringLiteral("P_%1=V=%1,SID=S%2,LS=M%1,US=%1").arg(i).arg(s);
    }
    return d;
}

// The passes as written: every unmapped source line against every target line.
QStringList ReferenceMap(const PasteData& d)
{
    QHash<QString, QString> sourceNames, targetNames;
    for (const QString& line : d.sourceSections)
        sourceNames.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    for (const QString& line : d.targetSections)
        targetNames.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    struct Target
    {
        QString name, sid;
        QStringList ls;
        QString key[2];
    };
    std::vector<Target> targets;
    for (const QString& t : d.target) {
        const app::TExchangeLine tgt = app::ParseExchangeLine(t);
        const QString name = targetNames.value(tgt.SID());
        targets.push_back(
            {tgt.Name, tgt.SID(), tgt.LS(), {app::PasteSectionKey(name, false), app::PasteSectionKey(name, true)}});
    }
    QStringList lines = d.source;
    std::vector<bool> mapped(size_t(lines.size()), false);
    std::vector<bool> used(targets.size(), false);
    auto tryMap = [&](int i, const QString* key, bool loose) {
        const app::TExchangeLine src = app::ParseExchangeLine(lines[i]);
        const QStringList srcLs = src.LS();
        for (size_t t = 0; t < targets.size(); ++t) {
            const Target& tgt = targets[t];
            if (used[t] || tgt.sid.isEmpty())
                continue;
            if (key && tgt.key[loose ? 1 : 0] != *key)
                continue;
            bool shared = false;
            for (const QString& ls : srcLs)
                shared = shared || tgt.ls.contains(ls);
            if (!shared)
                continue;
            used[t] = true;
            mapped[size_t(i)] = true;
            lines[i] = tgt.name + u'=' + lines[i].section(u'=', 1);
            return;
        }
    };
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < lines.size(); ++i) {
            if (mapped[size_t(i)])
                continue;
            const auto name = sourceNames.constFind(app::ParseExchangeLine(lines[i]).SID());
            if (name == sourceNames.cend())
                continue;
            const QString key = app::PasteSectionKey(*name, pass == 1);
            tryMap(i, &key, pass == 1);
        }
    for (int i = 0; i < lines.size(); ++i)
        if (!mapped[size_t(i)])
            tryMap(i, nullptr, false);
    QStringList out;
    for (int i = 0; i < lines.size(); ++i)
        if (mapped[size_t(i)])
            out << lines[i];
    return out;
}

QStringList IndexedMap(const PasteData& d)
{
    app::TPasteMapOptions options;
    options.DaneStale = true;
    return app::MapPasteLines(d.source, d.sourceSections, d.target, d.targetSections, options);
}

} // namespace

int main(int, char**)
{
    // The allocator keeps what is freed, so that neither size pays for giving memory
    // back to the system (see bench_stringlist).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const PasteData small = MakePasteData(2000);
    const PasteData large = MakePasteData(20000);
    const QStringList indexed = IndexedMap(small);
    if (indexed != ReferenceMap(small) || indexed.size() != small.source.size()) {
        std::fprintf(stderr, "pastemap: the indexed mapping differs from the passes as written\n");
        return 1;
    }
    QStringList sink;
    const double t1 = bench::MedianSeconds([&] { sink = IndexedMap(small); }, 21);
    const double t10 = bench::MedianSeconds([&] { sink = IndexedMap(large); }, 7);
    bench::PrintScaling("pastemap", t1, t10);
    return 0;
}
