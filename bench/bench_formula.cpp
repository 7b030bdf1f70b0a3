// The formula parser against muparser: 5,000 generated formulas, each parsed and
// evaluated once, as the engine does with the formulas typed into fields.

#include "bench/support.h"
#include "core/formula/formulaparse.h"

#include <muParser.h>

#include <QString>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// Every allocation of the process goes through malloc (operator new, Qt's containers
// and strings), so counting the calls here counts them all.
namespace {
std::atomic<uint64_t> allocationCount{0};
}

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) noexcept
{
    __libc_free(p);
}
}

namespace {

constexpr int kFormulaCount = 5000;

struct Name
{
    const char* name;
    double value;
};

// The names both parsers know; ours asks a callback for them.
const Name kNames[] = {
    {"a", 2}, {"b", 3.5}, {"c", 0.25}, {"x1", 10}, {"x2", 7}, {"kwota", 1234.5}, {"stawka", 0.19},
};

struct Formula
{
    QString ours; // the engine's separators: decimal U+00B7, thousands U+00A0
    std::string mu; // muparser's syntax for the same value
};

// Writes random formulas in both syntaxes at once. Only constructs whose values the
// two parsers define alike are used: no division by a bracket (which might be 0), no
// square root of a difference, comparisons only between products, and an implicit
// product bracketed for muparser so that its precedence stays that of ours.
class Generator
{
public:
    explicit Generator(uint32_t seed) : rng_(seed) { }

    Formula Next()
    {
        for (;;) {
            Formula f;
            if (Chance(15)) {
                Formula left;
                Formula right;
                Product(left, 0);
                Product(right, 0);
                const int op = Pick(2);
                f.ours = left.ours + (op == 0 ? u'<' : u'>') + right.ours;
                f.mu = left.mu + (op == 0 ? "<" : ">") + right.mu;
                if (NearTie(left.mu, right.mu))
                    continue;
            } else {
                Sum(f, 0);
                // Both stay within the range where integers are exact in both parsers.
                if (std::fabs(Value(f.mu)) > 1e12)
                    continue;
            }
            if (f.ours.size() >= 10 && f.ours.size() <= 60)
                return f;
        }
    }

private:
    int Pick(int n) { return int(rng_() % uint32_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    double Value(const std::string& formula)
    {
        mu::Parser p;
        for (const Name& n : kNames)
            p.DefineConst(n.name, n.value);
        p.SetExpr(formula);
        return p.Eval();
    }

    // Comparisons of values too close to call alike in double and Extended.
    bool NearTie(const std::string& left, const std::string& right)
    {
        const double l = Value(left);
        const double r = Value(right);
        return std::fabs(l - r) <= 1e-9 * std::max(1.0, std::fabs(l));
    }

    void Number(Formula& f, bool nonZero = false, bool fractionAllowed = true)
    {
        const int whole = nonZero ? 1 + Pick(9999) : Pick(10000);
        QString digits = QString::number(whole);
        std::string mu = std::to_string(whole);
        if (whole >= 1000 && Chance(50))
            digits.insert(digits.size() - 3, QChar(0x00A0));
        f.ours += digits;
        f.mu += mu;
        if (fractionAllowed && Chance(35)) {
            const int fraction = 1 + Pick(99);
            const QString frac = QString::number(fraction);
            f.ours += QChar(0x00B7) + frac;
            f.mu += '.';
            f.mu += std::to_string(fraction);
        }
    }

    void NameRef(Formula& f)
    {
        const Name& n = kNames[Pick(int(std::size(kNames)))];
        f.ours += QString::fromLatin1(n.name);
        f.mu += n.name;
    }

    void Bracket(Formula& f, int depth)
    {
        static const char16_t open[] = {u'(', u'[', u'{'};
        static const char16_t close[] = {u')', u']', u'}'};
        const int kind = Pick(3);
        Formula inner;
        Sum(inner, depth + 1);
        f.ours += QChar(open[kind]) + inner.ours + QChar(close[kind]);
        f.mu += "(" + inner.mu + ")";
    }

    void Sqrt(Formula& f)
    {
        Formula inner;
        if (Chance(50))
            Number(inner, true);
        else
            NameRef(inner);
        f.ours += QStringLiteral("sqrt(") + inner.ours + u')';
        f.mu += "sqrt(" + inner.mu + ")";
    }

    void Factor(Formula& f, int depth)
    {
        const int r = Pick(100);
        if (r < 40 || depth >= 3) {
            Number(f);
        } else if (r < 65) {
            NameRef(f);
        } else if (r < 82) {
            Bracket(f, depth);
        } else if (r < 92) {
            Sqrt(f);
        } else {
            // A number right before a bracket or sqrt multiplies (a decimal number
            // would take the letters of sqrt into a name).
            Formula left;
            Formula right;
            const bool bracket = Chance(50);
            Number(left, false, bracket);
            if (bracket)
                Bracket(right, depth);
            else
                Sqrt(right);
            f.ours += left.ours + right.ours;
            f.mu += "(" + left.mu + "*" + right.mu + ")";
        }
    }

    void Product(Formula& f, int depth)
    {
        Factor(f, depth);
        const int more = Pick(3);
        for (int i = 0; i < more; ++i) {
            const int op = Pick(3);
            if (op == 0) {
                f.ours += u'*';
                f.mu += "*";
                Factor(f, depth);
            } else {
                f.ours += op == 1 ? u'/' : u':';
                f.mu += "/";
                if (Chance(50))
                    Number(f, true);
                else
                    NameRef(f);
            }
        }
    }

    void Sum(Formula& f, int depth)
    {
        if (Chance(10)) {
            f.ours += u'-';
            f.mu += "-";
        }
        Product(f, depth);
        const int more = Pick(4);
        for (int i = 0; i < more; ++i) {
            const bool plus = Chance(50);
            f.ours += plus ? u'+' : u'-';
            f.mu += plus ? "+" : "-";
            if (Chance(20))
                f.ours += u' ';
            Product(f, depth);
        }
    }

    std::mt19937 rng_;
};

std::vector<Formula>& Formulas()
{
    static std::vector<Formula> formulas = [] {
        Generator g(20240601);
        std::vector<Formula> list;
        list.reserve(kFormulaCount);
        for (int i = 0; i < kFormulaCount; ++i)
            list.push_back(g.Next());
        return list;
    }();
    return formulas;
}

void ResolveName(core::TTarn2LIBFormulaParse*, QStringView phrase, const core::TValues&, platform::Variant& value,
                 bool& handled)
{
    for (const Name& n : kNames) {
        if (phrase == QLatin1String(n.name)) {
            value = platform::Variant(static_cast<long double>(n.value));
            handled = true;
            return;
        }
    }
}

core::TTarn2LIBFormulaParse& OurParser()
{
    static core::TTarn2LIBFormulaParse* parser = [] {
        auto* p = new core::TTarn2LIBFormulaParse();
        p->FS().DecimalSeparator = QChar(0x00B7);
        p->FS().ThousandSeparator = QChar(0x00A0);
        p->SetOnGetValue(&ResolveName);
        return p;
    }();
    return *parser;
}

// The value as the engine reads it: the first result as an Extended; a logical
// result (a comparison) read from Results.
long double OurValue(core::TTarn2LIBFormulaParse& parser, const QString& formula, bool& failed)
{
    parser.SetFormula(formula);
    failed = parser.ErrorCode() != core::fpe_none;
    const core::TValues& results = parser.Results();
    if (failed || results.isEmpty())
        return 0;
    if (results.front().Type() == platform::varBoolean)
        return results.front().AsBoolean() ? 1 : 0;
    return parser.ResultValue().AsExtended();
}

// Both parsers give the same value for every formula; prints the first disagreements.
bool ValuesAgree()
{
    mu::Parser mp;
    std::vector<double> vars;
    vars.reserve(std::size(kNames));
    for (const Name& n : kNames) {
        vars.push_back(n.value);
        mp.DefineVar(n.name, &vars.back());
    }
    int bad = 0;
    for (const Formula& f : Formulas()) {
        bool failed = false;
        const long double ours = OurValue(OurParser(), f.ours, failed);
        double ref = 0;
        bool refFailed = false;
        try {
            mp.SetExpr(f.mu);
            ref = mp.Eval();
        } catch (const mu::Parser::exception_type&) {
            refFailed = true;
        }
        const bool agree =
            !failed && !refFailed && std::fabs(double(ours) - ref) <= 1e-9 * std::max(1.0, std::fabs(ref));
        if (!agree && ++bad <= 10)
            std::printf("DISAGREE %s | %s : %s %.17Lg vs %.17g\n", f.ours.toUtf8().constData(), f.mu.c_str(),
                        failed ? OurParser().ErrorText().toUtf8().constData() : "", ours, ref);
    }
    std::printf("CHECK formula values agree on %d of %d formulas\n", kFormulaCount - bad, kFormulaCount);
    return bad == 0;
}

void BM_FormulaOurs(benchmark::State& state)
{
    core::TTarn2LIBFormulaParse& parser = OurParser();
    const std::vector<Formula>& formulas = Formulas();
    for (auto _ : state) {
        long double sum = 0;
        for (const Formula& f : formulas) {
            parser.SetFormula(f.ours);
            sum += parser.ResultValue().AsExtended();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(formulas.size()));
}

void BM_FormulaMuparser(benchmark::State& state)
{
    mu::Parser mp;
    std::vector<double> vars;
    vars.reserve(std::size(kNames));
    for (const Name& n : kNames) {
        vars.push_back(n.value);
        mp.DefineVar(n.name, &vars.back());
    }
    const std::vector<Formula>& formulas = Formulas();
    for (auto _ : state) {
        double sum = 0;
        for (const Formula& f : formulas) {
            mp.SetExpr(f.mu);
            sum += mp.Eval();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(formulas.size()));
}

// Allocations of one pass over every formula, per formula.
double AllocationsPerEvaluation()
{
    core::TTarn2LIBFormulaParse& parser = OurParser();
    for (const Formula& f : Formulas()) { // warm the reused buffers
        parser.SetFormula(f.ours);
        parser.ResultValue();
    }
    const uint64_t before = allocationCount.load();
    for (const Formula& f : Formulas()) {
        parser.SetFormula(f.ours);
        parser.ResultValue();
    }
    return double(allocationCount.load() - before) / double(Formulas().size());
}

// A long formula of products and sums: "1*2+3*4-5*6+..." with `terms` numbers.
QString LongFormula(int terms)
{
    static const char16_t ops[] = {u'*', u'+', u'*', u'-'};
    QString f;
    f.reserve(terms * 2);
    for (int i = 0; i < terms; ++i) {
        if (i > 0)
            f += QChar(ops[i % 4]);
        f += QChar(u'1' + i % 9);
    }
    return f;
}

// Time of one evaluation at ten times the terms against ten times one evaluation.
void ReportScaling()
{
    core::TTarn2LIBFormulaParse parser;
    auto evaluate = [&parser](const QString& formula) {
        return [&parser, formula] {
            parser.SetFormula(formula);
            if (parser.ErrorCode() != core::fpe_none)
                std::printf("CHECK formula scaling: %s\n", parser.ErrorText().toUtf8().constData());
            benchmark::DoNotOptimize(parser.ResultValue());
        };
    };
    const double t1 = bench::MedianSeconds(evaluate(LongFormula(2000)), 7);
    const double t10 = bench::MedianSeconds(evaluate(LongFormula(20000)), 3);
    bench::PrintScaling("formula", t1, t10);
}

} // namespace

int main(int argc, char** argv)
{
    if (!ValuesAgree())
        return 1;
    std::printf("ALLOCS formula %.2f\n", AllocationsPerEvaluation());
    benchmark::RegisterBenchmark("formula_ours", BM_FormulaOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("formula_muparser", BM_FormulaMuparser)->Unit(benchmark::kMillisecond);
    bench::AddRatio("formula", "formula_ours", "formula_muparser");
    const int result = bench::RunAndReport(argc, argv);
    ReportScaling();
    return result;
}
