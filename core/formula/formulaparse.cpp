/*
 * Turns the text of a formula into a list of values, or into an error code, position and message,
 * and keeps the registry of named functions that formulas can call. SetFormula only stores the
 * text; the first accessor asked runs Calculate, and the outcome is kept until the next
 * SetFormula. The reader pushes terms onto one vector used as a stack and evaluates each bracket
 * parameter once it is read, so a level meets its inner brackets as finished values. A level
 * passes through ordered steps, from number texts to comparisons. Failures are recorded, then
 * thrown to Calculate. The registry is shared between parsers.
 */
#include "core/formula/formulaparse.h"

#include "platform/runtime/diagnostics.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace core {

using platform::Extended;
using platform::Variant;

namespace {

// The messages of TTarn2LIBFormulaParseError; "%1" (and "%2") are filled in.
const QString msgDivideByZero = QStringLiteral("Wystąpiło dzielenie przez zero.");
const QString msgWrongType = QStringLiteral("Składnik \"%1\" jest niewłaściwego typu - oczekiwano liczby.");
const QString msgWrongTypes = QStringLiteral("Wystąpiły różne typy składników.");
const QString msgWrongPlaceMark = QStringLiteral("Znak \"%1\" jest na niewłaściwym miejscu");
const QString msgUnexpectedChar = QStringLiteral("Wystąpił nieoczekiwany znak \"%1\".");
const QString msgFloatError = QStringLiteral("Zbyt duża liczba \"%1\".");
const QString msgSubtractText = QStringLiteral("Tekstów nie można odejmować.");
// Serves more than function calls: integer overflow, a result that is not finite, a callback that
// throws and an exception nobody foresaw are reported with it too.
const QString msgMathFunctionErr = QStringLiteral("Błąd obliczeń w \"%1\".");
// Filled with the closing bracket of an open bracket, or with the quote character of a text that
// is not ended.
const QString msgBracketExpected = QStringLiteral("Nie wystąpił oczekiwany znak \"%1\".");
const QString msgTooManyDecimalSeparators = QStringLiteral("W liczbie %1 wpisano zbyt dużo znaków dziesiętnych.");
const QString msgThousandSeparatorInWrongPlace =
    QStringLiteral("W tekście %1 znak separatora tysięcy jest na niewłaściwym miejscu.");
const QString msgWrongTypeOfParameters = QStringLiteral("Parametr %1 funkcji \"%2\" jest niewłaściwego typu.");
const QString msgUnknownSymbol = QStringLiteral("Wystąpił nieznany symbol \"%1\".");
const QString msgResultWrongType = QStringLiteral("Niewłaściwy typ wyniku.");

// Brackets nested deeper than this are refused as an unexpected character: far more
// than any typed formula needs, and little enough stack.
constexpr int32_t kMaxBracketDepth = 1000;

// ---------------------------------------------------------------------------
// Value kinds as the parser sees them

enum class VK { Empty, Int, Dec, Text, Bool, Array, Other };

// Reduces the many Variant types to the few kinds that the evaluation steps branch on. Currency
// and date values count as decimals, so they take part in arithmetic; a type not listed here
// becomes Other, which products, sums and comparisons do not compute with.
VK KindOf(const Variant& v)
{
    const platform::TVarType t = v.Type();
    // varArray is a flag combined with the element type, so it is tested by mask before the
    // switch, which compares whole type codes.
    if (t & platform::varArray)
        return VK::Array;
    switch (t) {
    case platform::varEmpty:
        return VK::Empty;
    case platform::varSmallint:
    case platform::varInteger:
    case platform::varShortInt:
    case platform::varByte:
    case platform::varWord:
    case platform::varLongWord:
    case platform::varInt64:
        return VK::Int;
    case platform::varUInt64:
        // Only values that fit a signed 64-bit integer take part as integers.
        return v.AsExtended() <= Extended(std::numeric_limits<int64_t>::max()) ? VK::Int : VK::Dec;
    case platform::varSingle:
    case platform::varDouble:
    case platform::varExtended:
    case platform::varCurrency:
    case platform::varDate:
        return VK::Dec;
    case platform::varUString:
    case platform::varOleStr:
    case platform::varString:
        return VK::Text;
    case platform::varBoolean:
        return VK::Bool;
    default:
        return VK::Other;
    }
}

bool IsNumber(VK k)
{
    return k == VK::Int || k == VK::Dec;
}

// A float value that is not finite: never handed on as a result.
bool IsNonFinite(const Variant& v)
{
    // Only the three floating types are converted for the test; values of other types are passed
    // as finite without a conversion.
    const platform::TVarType t = v.Type();
    if (t != platform::varSingle && t != platform::varDouble && t != platform::varExtended)
        return false;
    return !std::isfinite(v.AsExtended());
}

// ---------------------------------------------------------------------------
// Function registry and the shared instances

struct FunctionTables
{
    std::vector<std::pair<QString, TTarn2LIBMathFunctionClass>> classes; // sorted by name
    // Owns the instances. Inserting here moves the unique_ptr and not the function behind it, so a
    // pointer returned by FindFunction stays valid until FreeMathFunctions.
    std::vector<std::pair<QString, std::unique_ptr<TTarn2LIBMathFunction>>> instances; // sorted
};

// Returns the pointer itself by reference so that callers can create and reset the registry. It is
// null before the first registration and again after FreeMathFunctions, so it has to be tested
// before use.
std::unique_ptr<FunctionTables>& Tables()
{
    static std::unique_ptr<FunctionTables> tables;
    return tables;
}

template <class Entries>
typename Entries::iterator LowerBoundByName(Entries& entries, QStringView name)
{
    // Insertion and search must use this same comparison: both lists are sorted by it, and a
    // different order on either side would make the binary search miss entries.
    return std::lower_bound(entries.begin(), entries.end(), name, [](const auto& entry, QStringView key) {
        return platform::AnsiCompareText(entry.first, key) < 0;
    });
}

template <class Entries>
typename Entries::iterator FindByName(Entries& entries, QStringView name)
{
    // The lower bound is the first entry not less than the name, which may be a different name,
    // hence the second comparison. A miss gives end(), which is not the place to insert at.
    auto it = LowerBoundByName(entries, name);
    if (it != entries.end() && platform::AnsiCompareText(it->first, name) == 0)
        return it;
    return entries.end();
}

void AddClass(FunctionTables& tables, const TTarn2LIBMathFunctionClass& cls)
{
    const QString name = cls.Name();
    auto it = LowerBoundByName(tables.classes, name);
    if (it != tables.classes.end() && platform::AnsiCompareText(it->first, name) == 0)
        return; // the first registration keeps the name
    tables.classes.insert(it, {name, cls});
}

// The shared instance for a name: from the instance list, else made from the
// registered class on first use; null for an unknown name.
TTarn2LIBMathFunction* FindFunction(QStringView name)
{
    // Works on the shared registry without creating it; with no registry each name is unknown.
    FunctionTables* tables = Tables().get();
    if (!tables)
        return nullptr;
    auto inst = FindByName(tables->instances, name);
    if (inst != tables->instances.end())
        return inst->second.get();
    auto cls = FindByName(tables->classes, name);
    if (cls == tables->classes.end())
        return nullptr;
    std::unique_ptr<TTarn2LIBMathFunction> fn = cls->second.Create();
    // The plain pointer is taken before the unique_ptr is moved into the list. The insertion point
    // is searched anew because FindByName returned end() for the missing name.
    TTarn2LIBMathFunction* raw = fn.get();
    tables->instances.insert(LowerBoundByName(tables->instances, name), {name.toString(), std::move(fn)});
    return raw;
}

// The element-wise body of sqrt and sqr.
TValues ApplyToNumbers(const TValues& params, Extended (*op)(Extended), const QString& name,
                       TTarn2LIBFormulaParseError& errorCode, QString& errorText)
{
    // The result has one entry per parameter. A parameter that is not a number gives an empty
    // Variant and records an error, but the loop goes on, so with several wrong parameters the
    // last one is named in the message.
    TValues result;
    result.reserve(params.size());
    for (const Variant& p : params) {
        if (IsNumber(KindOf(p))) {
            result.append(Variant(op(p.AsExtended())));
            continue;
        }
        result.append(Variant());
        QString text;
        try {
            text = platform::VarToStr(p);
        } catch (const std::exception&) {
            text.clear(); // a value without a text form is named by an empty text
        }
        errorCode = fpe_WrongTypeOfParameters;
        errorText = msgWrongTypeOfParameters.arg(QLatin1Char('"') + text + QLatin1Char('"'), name);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Terms of one formula level

enum TTypSkladnikaWzoru : uint8_t {
    // Marks a term that was folded away or consumed. Such terms stay in place while a step walks
    // the indices, and DropRemoved takes them out afterwards.
    sw_nil,
    sw_ZnakMatematyczny,
    sw_LiczbaZmiennoprzecinkowa,
    sw_LiczbaCalkowita,
    sw_Boolean,
    sw_Tekst,
    sw_Funkcja,
    // Also given to the results of products and quotients. That lets an implicit product go on: in
    // "2(3)4" the 2 and the bracket become a bracket term worth 6, which then multiplies by 4 to
    // give 24.
    sw_Nawias,
    sw_Czesc,
    sw_Komentarz,
};

// The values of a term; one value is held inline so that numbers need no list.
struct ValueSet
{
    // Decides where the values are: with 0 both members are unused, with 1 the value is in "one",
    // and from 2 on all of them are in "many" and "one" is cleared. Code that reads "one" directly
    // must know that count is 1.
    int32_t count = 0;
    Variant one;
    TValues many;

    void Clear()
    {
        count = 0;
        one.Clear();
        many.clear();
    }
    void Set(Variant v)
    {
        many.clear();
        one = std::move(v);
        count = 1;
    }
    void Append(const Variant& v)
    {
        if (count == 0) {
            one = v;
        } else {
            // The second value moves the set over to the list: the first value goes into "many"
            // before the new one, which keeps the order.
            if (count == 1) {
                many.clear();
                many.append(std::move(one));
                one.Clear();
            }
            many.append(v);
        }
        ++count;
    }
    void AppendAll(const ValueSet& other)
    {
        if (other.count == 1)
            Append(other.one);
        else
            for (const Variant& v : other.many)
                Append(v);
    }
    void Assign(const TValues& list)
    {
        Clear();
        for (const Variant& v : list)
            Append(v);
    }
    // Needs count to be at least 1, since front() of an empty list is invalid. The callers test
    // for count 0 first.
    const Variant& First() const { return count == 1 ? one : many.front(); }
    template <class F>
    void ForEach(F&& f)
    {
        if (count == 1)
            f(one);
        else
            for (Variant& v : many)
                f(v);
    }
    // Adds to what is already in the list; a set with count 0 adds nothing because "many" is empty
    // then.
    void AppendTo(TValues& out) const
    {
        if (count == 1)
            out.append(one);
        else
            out.append(many);
    }
};

// A term of a formula level, its source text (Tekst) as a range of the formula.
struct TSkladnikWzoru
{
    TTypSkladnikaWzoru typ = sw_nil;
    char16_t op = 0; // the operator of an sw_ZnakMatematyczny
    // A half-open range, so the length is end - start. In "12+3" the first number has start 0 and
    // end 2.
    int32_t start = 0; // Tekst: formula[start, end), 0-based
    int32_t end = 0;
    // For a number or a name this is the position of the character that ended it: in "12+3" the 12
    // gets 3, the place of the "+". A term ended by the end of the formula gets the length plus 1.
    int32_t txPos = 0; // 1-based position where the term was completed
    ValueSet values;
};

bool IsNumberTerm(const TSkladnikWzoru& t)
{
    return t.typ == sw_LiczbaCalkowita || t.typ == sw_LiczbaZmiennoprzecinkowa;
}

bool IsMulOp(char16_t c)
{
    // The ":" is a second sign for division; MultiplyAndDivide treats it just like "/".
    return c == u'*' || c == u'/' || c == u':';
}

bool IsComparison(char16_t c)
{
    return c == u'<' || c == u'=' || c == u'>';
}

// Powers of ten that a long double holds exactly (5^27 < 2^64).
const Extended* ExactPowersOfTen()
{
    // Built once, on the first call. It holds 10^0 to 10^27, so an index must stay below 28, which
    // ReadDecimal tests before it looks one up.
    static const auto table = [] {
        std::array<Extended, 28> p{};
        p[0] = 1;
        for (size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 10;
        return p;
    }();
    return table.data();
}

bool CheckedAdd(int64_t a, int64_t b, int64_t& r)
{
    // The builtin returns true on overflow, so the negation makes true mean that the sum fits and
    // r can be used. The same holds for the two functions below.
    return !__builtin_add_overflow(a, b, &r);
}

bool CheckedSub(int64_t a, int64_t b, int64_t& r)
{
    return !__builtin_sub_overflow(a, b, &r);
}

bool CheckedMul(int64_t a, int64_t b, int64_t& r)
{
    return !__builtin_mul_overflow(a, b, &r);
}

} // namespace

// ---------------------------------------------------------------------------
// TTarn2LIBMathFunction

Extended TTarn2LIBMathFunction::ResultValue()
{
    return 0;
}

TValues TTarn2LIBMathFunction::ResultArray()
{
    // The instance is shared and reused, so an error left by an earlier call must go first;
    // otherwise ResolveName would report it for this call.
    ClearError();
    return TValues{Variant(ResultValue())};
}

void TTarn2LIBMathFunction::ClearError()
{
    FErrorCode = fpe_none;
    FErrorText.clear();
}

QString TTarn2LIB_sqrt::ClassName()
{
    return QStringLiteral("sqrt");
}

TValues TTarn2LIB_sqrt::ResultArray()
{
    ClearError();
    // The square root of a negative number is NaN and is not refused here. ResolveName finds the
    // value that is not finite and fails the call, so "sqrt(0-4)" ends in an error and not in a
    // NaN result.
    return ApplyToNumbers(
        FParams, [](Extended x) { return std::sqrt(x); }, ClassName(), FErrorCode, FErrorText);
}

QString TTarn2LIB_sqr::ClassName()
{
    return QStringLiteral("sqr");
}

TValues TTarn2LIB_sqr::ResultArray()
{
    ClearError();
    // The square is computed as an Extended even for an integer parameter, so "sqr(3)" gives the
    // decimal 9.
    return ApplyToNumbers(
        FParams, [](Extended x) { return x * x; }, ClassName(), FErrorCode, FErrorText);
}

void RegisterMathFunctions(std::initializer_list<TTarn2LIBMathFunctionClass> classes)
{
    // The registry has no lock of its own; this check is what keeps its use on one thread.
    platform::CheckMainThread(Q_FUNC_INFO);
    std::unique_ptr<FunctionTables>& tables = Tables();
    // Remembered before the classes are added, because the built-in functions may only follow when
    // this call created the registry. Since the first registration keeps a name, a "sqrt" passed
    // in the creating call replaces the built-in one, while in a later call it is ignored.
    const bool fresh = !tables;
    if (fresh)
        tables = std::make_unique<FunctionTables>();
    for (const TTarn2LIBMathFunctionClass& cls : classes)
        AddClass(*tables, cls);
    // The built-in functions join every new registry, after the classes of whoever
    // created it, so they exist whichever comes first: a parser or a registration.
    if (fresh) {
        AddClass(*tables, MathFunctionClass<TTarn2LIB_sqrt>());
        AddClass(*tables, MathFunctionClass<TTarn2LIB_sqr>());
    }
}

void FreeMathFunctions()
{
    // Pointers to function instances are invalid after this. Calculate does not bring the registry
    // back, so names that no callback handles are unknown until a parser is constructed or a class
    // is registered.
    platform::CheckMainThread(Q_FUNC_INFO);
    std::unique_ptr<FunctionTables>& tables = Tables();
    // The instances are destroyed while the classes that created them are still there.
    if (tables)
        tables->instances.clear();
    tables.reset();
}

// ---------------------------------------------------------------------------
// The evaluation

struct TTarn2LIBFormulaParse::Impl
{
    // Thrown once the error has been recorded; ends the evaluation.
    struct Failure
    { };

    // Tells ReadBracket whether another parameter follows; for AtClosing and AtSeparator the
    // reading position is on that character, not after it.
    enum class End { AtClosing, AtSeparator, AtEnd };
    // The kind of the term being collected character by character. An Int can become a Dec, and a
    // Dec can become a Name, while a Name stays one until it is completed.
    enum class Pending { None, Int, Dec, Name };

    explicit Impl(TTarn2LIBFormulaParse& parser) : p(parser) { }

    TTarn2LIBFormulaParse& p;
    // Points into the text of p.FFormula without owning it, so the formula must stay unchanged
    // while an evaluation runs.
    const QChar* s = nullptr;
    int32_t n = 0;
    int32_t pos = 0; // 0-based reading position
    int32_t decSep = -1; // -1: no character acts as the separator
    int32_t thouSep = -1;
    char16_t paramSep = u';';
    char16_t quote = u'"';
    int32_t lastPos = 0; // where the evaluation was, for failures nobody foresaw
    int32_t depth = 0; // brackets open around the reading position
    // One stack for all open levels. Each level owns the terms from its base index upwards and
    // must not touch those below, which belong to the brackets around it.
    std::vector<TSkladnikWzoru> terms;
    TValues callParams; // parameters handed to a callback, reused

    void Begin()
    {
        // Takes a copy of the settings, so later changes to the separators act from the next
        // evaluation on. The counters are reset here because a failure leaves them as they were,
        // for example with a depth above 0.
        s = p.FFormula.constData();
        n = int32_t(p.FFormula.size());
        pos = 0;
        lastPos = 0;
        depth = 0;
        const char16_t dec = p.FS_.DecimalSeparator.unicode();
        const char16_t thou = p.FS_.ThousandSeparator.unicode();
        // A character above 0xFF is not accepted as a separator. The value -1 cannot equal a
        // character code, so the comparisons in the reader then simply fail to match.
        decSep = dec <= 0xFF ? dec : -1;
        thouSep = thou <= 0xFF ? thou : -1;
        paramSep = p.FParamsSeparateChar.unicode();
        quote = p.FQuoteChar.unicode();
        terms.clear();
    }

    // The error must be in the parser before the throw, because the handler for Failure in
    // Calculate does nothing more than stop the evaluation.
    [[noreturn]] void Fail(TTarn2LIBFormulaParseError code, int32_t position, QString text)
    {
        p.FErrorCode = code;
        p.FErrorPos = position;
        p.FErrorText = std::move(text);
        throw Failure{};
    }

    // A view into the formula, not a copy; it is built from the range and needs no memory.
    QStringView Text(const TSkladnikWzoru& t) const { return QStringView(s + t.start, t.end - t.start); }

    // ---- Reading ----------------------------------------------------------

    ValueSet ReadTop()
    {
        ReadLevel(-1);
        return EvaluateLevel(0);
    }

    // Reads terms up to the closing character (-1: none), a parameter separator or
    // the end of the formula; leaves pos on the character that ended the level.
    End ReadLevel(int32_t closing)
    {
        Pending pending = Pending::None;
        int32_t pendingStart = 0;

        // Turns the collected characters up to pos into a term and does nothing when none are
        // pending. It must run before another term is pushed, or the terms would change order.
        // Numbers lose the blanks around them; their value is read later by EvaluateNumbers.
        auto complete = [&](int32_t txPos) {
            if (pending == Pending::None)
                return;
            TSkladnikWzoru t;
            t.start = pendingStart;
            t.end = pos;
            t.txPos = txPos;
            if (pending == Pending::Name) {
                t.typ = sw_Funkcja;
            } else {
                t.typ = pending == Pending::Int ? sw_LiczbaCalkowita : sw_LiczbaZmiennoprzecinkowa;
                while (t.start < t.end && s[t.start].unicode() <= 0x20)
                    ++t.start;
                while (t.end > t.start && s[t.end - 1].unicode() <= 0x20)
                    --t.end;
            }
            terms.push_back(std::move(t));
            pending = Pending::None;
        };

        while (pos < n) {
            const char16_t c = s[pos].unicode();
            // The closing character and the configured separators are tested before brackets and
            // operators, so a character set as a separator loses any other meaning. The parameter
            // separator wins over the decimal one if both are the same.
            if (int32_t(c) == closing) {
                complete(pos + 1);
                return End::AtClosing;
            }
            if (c == paramSep) {
                complete(pos + 1);
                return End::AtSeparator;
            }
            if (int32_t(c) == decSep) {
                // A separator can begin a number. A second one leaves the term a decimal, and the
                // error is raised later by ReadDecimal, which counts them.
                if (pending == Pending::None) {
                    pending = Pending::Dec;
                    pendingStart = pos;
                } else if (pending == Pending::Int) {
                    pending = Pending::Dec;
                }
                ++pos;
                continue;
            }
            if (int32_t(c) == thouSep) {
                // A thousands separator is accepted only inside a term that has begun; the place
                // of the separator among the digits is not examined.
                if (pending == Pending::None)
                    Fail(fpe_ThousandSeparatorInWrongPlace, pos + 1, msgThousandSeparatorInWrongPlace.arg(p.FFormula));
                ++pos;
                continue;
            }
            if (c == u' ' || c == 0x201E) {
                ++pos; // part of a pending term, else nothing
                continue;
            }
            switch (c) {
            case u'(':
            case u'[':
            case u'{':
                complete(pos + 1);
                ReadBracket();
                continue;
            // The closing character that this level waits for was handled above, so one that
            // arrives here does not match: "(1]" fails at the "]".
            case u')':
            case u']':
            case u'}':
                Fail(fpe_UnexpectedChar, pos + 1, msgUnexpectedChar.arg(QChar(c)));
            case u'*':
            case u'+':
            case u'-':
            case u'/':
            case u':':
            case u'<':
            case u'=':
            case u'>': {
                complete(pos + 1);
                TSkladnikWzoru t;
                t.typ = sw_ZnakMatematyczny;
                t.op = c;
                t.start = pos;
                t.end = pos + 1;
                t.txPos = pos + 1;
                terms.push_back(std::move(t));
                ++pos;
                continue;
            }
            default:
                break;
            }
            // Digits start a number only when nothing is pending; inside a name they belong to it,
            // so "x2" is one name.
            if (c >= u'0' && c <= u'9') {
                if (pending == Pending::None) {
                    pending = Pending::Int;
                    pendingStart = pos;
                }
                ++pos;
                continue;
            }
            if (c == quote) {
                complete(pos + 1);
                ReadText();
                continue;
            }
            // Any other character belongs to a name.
            if (pending == Pending::Int)
                complete(pos + 1);
            // An integer was completed just above, so "2x" gives the number 2 and the name "x",
            // which are multiplied later. A pending decimal is different: it becomes the beginning
            // of the name, digits and separator included.
            if (pending == Pending::None) {
                pending = Pending::Name;
                pendingStart = pos;
            } else if (pending == Pending::Dec) {
                pending = Pending::Name;
            }
            ++pos;
        }
        complete(n + 1);
        // Reaching the end of the text inside a bracket is an error placed one past the last
        // character.
        if (closing >= 0)
            Fail(fpe_bracketInExpectedEndOff, n + 1, msgBracketExpected.arg(QChar(char16_t(closing))));
        return End::AtEnd;
    }

    // A bracket term at pos: its parameters, each a level of its own, evaluated as
    // soon as it is read.
    void ReadBracket()
    {
        const int32_t open = pos;
        // Each level of brackets takes stack; a typed formula must not be able to
        // exhaust it.
        if (depth >= kMaxBracketDepth)
            Fail(fpe_UnexpectedChar, pos + 1, msgUnexpectedChar.arg(s[pos]));
        ++depth;
        const char16_t opening = s[pos].unicode();
        const int32_t closing = opening == u'(' ? u')' : (opening == u'[' ? u']' : u'}');
        ++pos;
        ValueSet values;
        for (;;) {
            // The parameter's terms are stacked above those of the outer level. EvaluateLevel
            // removes them again, so the next parameter starts at the same base.
            const size_t base = terms.size();
            const End end = ReadLevel(closing);
            // A level without terms still yields one empty value. "(1;2)" therefore gives two
            // values, and "f()" hands one empty value to the function, not an empty list.
            values.AppendAll(EvaluateLevel(base));
            if (end != End::AtSeparator)
                break;
            ++pos;
        }
        // Pushed only after the terms of the parameters are gone, so it lands right behind the
        // term in front of the bracket, where ResolveName looks for the parameters of a name.
        TSkladnikWzoru t;
        t.typ = sw_Nawias;
        t.start = open;
        t.end = pos + 1;
        t.txPos = pos + 1;
        t.values = std::move(values);
        terms.push_back(std::move(t));
        ++pos;
        --depth;
    }

    // A quoted text at pos; a doubled quote right after a closing one stands for a
    // quote and the text goes on.
    void ReadText()
    {
        const int32_t open = pos;
        ++pos;
        QString text;
        for (;;) {
            const int32_t partStart = pos;
            while (pos < n && s[pos].unicode() != quote)
                ++pos;
            if (pos >= n)
                Fail(fpe_bracketInExpectedEndOff, n + 1, msgBracketExpected.arg(QChar(quote)));
            text.append(s + partStart, pos - partStart);
            // With the quote set to the double quote character, "a""b" is read as one text: the
            // part a, then a quote for the doubled pair, then the part b. The test of pos + 1
            // keeps the look-ahead inside the formula.
            if (pos + 1 < n && s[pos + 1].unicode() == quote) {
                text.append(QChar(quote));
                pos += 2;
                continue;
            }
            break;
        }
        TSkladnikWzoru t;
        t.typ = sw_Tekst;
        t.start = open;
        t.end = pos + 1;
        t.txPos = pos + 1;
        t.values.Set(Variant(std::move(text)));
        terms.push_back(std::move(t));
        ++pos;
    }

    // ---- Evaluating -------------------------------------------------------

    // Folds the run of operators in front of terms[i]: the operator right in front
    // stays; further left "+" goes, "-" goes and negates; meeting "*", "/" or ":"
    // folds the operator right in front too when it is a sign. True to negate.
    bool FoldSigns(size_t base, size_t i)
    {
        // A term at the base has nothing in front that belongs to its level; terms[i - 1] would be
        // a term of the bracket around it, whose sign must not be folded here.
        if (i < base + 1 || terms[i - 1].typ != sw_ZnakMatematyczny)
            return false;
        bool negate = false;
        // Starts two places in front of the term and stops at the base without the unsigned index
        // wrapping. In "2--3" the first minus is removed and the 3 becomes -3, while the second
        // minus stays for Sum: 2 - (-3) = 5. In "2*-3" the walk meets "*", so the minus is folded
        // too and "*" stands directly beside -3.
        for (size_t k = i - 1; k-- > base;) {
            TSkladnikWzoru& t = terms[k];
            if (t.typ != sw_ZnakMatematyczny)
                break;
            if (t.op == u'+') {
                t.typ = sw_nil;
            } else if (t.op == u'-') {
                t.typ = sw_nil;
                negate = !negate;
            } else {
                if (IsMulOp(t.op)) {
                    TSkladnikWzoru& front = terms[i - 1];
                    if (front.op == u'+' || front.op == u'-') {
                        if (front.op == u'-')
                            negate = !negate;
                        front.typ = sw_nil;
                    }
                }
                break;
            }
        }
        return negate;
    }

    void DropRemoved(size_t base)
    {
        // Keeps the remaining terms in order and leaves the terms of outer levels alone.
        auto first = terms.begin() + std::ptrdiff_t(base);
        terms.erase(std::remove_if(first, terms.end(), [](const TSkladnikWzoru& t) { return t.typ == sw_nil; }),
                    terms.end());
    }

    // The level terms[base..] into its values; the terms are gone afterwards.
    ValueSet EvaluateLevel(size_t base)
    {
        // The order is the precedence of the operations. Implicit products come before explicit
        // ones, so "6/2(3)" is 6 / 6 = 1 and not 9. The names need the bracket values that reading
        // has already computed, and the steps after them rely on removed terms being gone, since
        // they look at direct neighbours.
        EvaluateNumbers(base);
        EvaluateNames(base);
        ImplicitMultiplication(base);
        MultiplyAndDivide(base);
        ValueSet result = Sum(base);
        Compare(base, result);
        terms.resize(base);
        return result;
    }

    // Step 1: number texts into values, with the signs in front folded in.
    void EvaluateNumbers(size_t base)
    {
        for (size_t i = base; i < terms.size(); ++i) {
            if (!IsNumberTerm(terms[i]))
                continue;
            const bool negate = FoldSigns(base, i);
            TSkladnikWzoru& t = terms[i];
            // Set before the work of each term or operator, so that an exception other than
            // Failure can still be given a position by Calculate.
            lastPos = t.txPos;
            if (t.typ == sw_LiczbaCalkowita) {
                int64_t v = 0;
                if (!ReadInteger(Text(t), v))
                    Fail(fpe_FloatError, t.txPos, msgFloatError.arg(Text(t)));
                // ReadInteger returns at most the largest int64, so the negation cannot overflow.
                // The smallest int64 cannot be typed as a number, since its digits alone are
                // already out of range.
                t.values.Set(Variant(negate ? -v : v));
            } else {
                Extended v = 0;
                int separators = 0;
                if (!ReadDecimal(Text(t), v, separators))
                    Fail(separators >= 2 ? fpe_TooManyDecimalSeparators : fpe_FloatError, t.txPos,
                         (separators >= 2 ? msgTooManyDecimalSeparators : msgFloatError).arg(Text(t)));
                t.values.Set(Variant(negate ? -v : v));
            }
        }
    }

    // Digits, with thousands separators left out; false for anything else and for
    // a value beyond int64 (the text holds no sign).
    bool ReadInteger(QStringView text, int64_t& value) const
    {
        uint64_t v = 0;
        bool digits = false;
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            if (int32_t(c) == thouSep)
                continue;
            if (c < u'0' || c > u'9')
                return false;
            const uint64_t d = c - u'0';
            // Tests before multiplying whether v * 10 + d stays within int64. With v =
            // 922337203685477580, the digit 7 still passes and gives 9223372036854775807, while 8
            // lowers the limit to 922337203685477579 and is refused.
            if (v > (uint64_t(std::numeric_limits<int64_t>::max()) - d) / 10)
                return false;
            v = v * 10 + d;
            digits = true;
        }
        if (!digits)
            return false;
        value = int64_t(v);
        return true;
    }

    // Digits with one decimal separator, thousands separators left out. Short
    // numbers are divided exactly by a power of ten (one correct rounding, as the
    // runtime's reading gives); longer ones go through the runtime's reading.
    bool ReadDecimal(QStringView text, Extended& value, int& separators) const
    {
        uint64_t mantissa = 0;
        int significant = 0;
        int fraction = 0;
        bool digits = false;
        bool onlyDigits = true;
        separators = 0;
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            if (int32_t(c) == thouSep)
                continue;
            if (int32_t(c) == decSep) {
                ++separators;
                continue;
            }
            // A wrong character does not end the loop, so that the separators are counted to the
            // end; EvaluateNumbers chooses its error by that count.
            if (c < u'0' || c > u'9') {
                onlyDigits = false;
                continue;
            }
            digits = true;
            if (separators > 0)
                ++fraction;
            // Leading zeros are not significant. With "." as the separator, "0.05" has one
            // significant digit, the mantissa 5 and two fraction digits, so the value is 5 / 100.
            if (mantissa != 0 || c != u'0')
                ++significant;
            // Nineteen digits always fit an unsigned 64-bit integer. Later digits are not added,
            // and the mantissa is then left unused because the count sends the number to the other
            // reading.
            if (significant <= 19)
                mantissa = mantissa * 10 + (c - u'0');
        }
        if (!onlyDigits || !digits || separators != 1)
            return false;
        if (significant <= 19 && fraction < 28) {
            value = Extended(mantissa) / ExactPowersOfTen()[fraction];
            return true;
        }
        // Thousands separators are removed before the runtime's reading; the decimal separator
        // stays and is recognised through the same FS_ settings.
        QString clean;
        clean.reserve(text.size());
        for (QChar ch : text)
            if (int32_t(ch.unicode()) != thouSep)
                clean.append(ch);
        Extended v = 0;
        if (!platform::TryStrToFloat(clean, v, p.FS_) || !std::isfinite(v))
            return false;
        value = v;
        return true;
    }

    // Step 2: names through the callbacks or the function registry.
    void EvaluateNames(size_t base)
    {
        for (size_t i = base; i < terms.size(); ++i) {
            if (terms[i].typ != sw_Funkcja)
                continue;
            // The signs are folded before the call, but the negation waits until the value is
            // known. It is applied to each value that the name gives.
            const bool negate = FoldSigns(base, i);
            const bool hasBracket = i + 1 < terms.size() && terms[i + 1].typ == sw_Nawias;
            ResolveName(i, hasBracket);
            TSkladnikWzoru& t = terms[i];
            if (negate)
                t.values.ForEach([&](Variant& v) { v = Negate(v, t); });
        }
        // Removes the terms that both folding steps marked, and the brackets used as parameters.
        // Doing it earlier would shift the indices under the loop.
        DropRemoved(base);
    }

    QString NameWithBracket(size_t i, bool hasBracket) const
    {
        QString text = Text(terms[i]).toString();
        if (hasBracket)
            text += Text(terms[i + 1]);
        return text;
    }

    [[noreturn]] void FailInCall(size_t i, bool hasBracket)
    {
        Fail(fpe_MathFunctionErr, terms[i].txPos, msgMathFunctionErr.arg(NameWithBracket(i, hasBracket)));
    }

    void ResolveName(size_t i, bool hasBracket)
    {
        const QStringView name = Text(terms[i]);
        lastPos = terms[i].txPos;
        bool handled = false;
        // The extended callback takes precedence: when it is set the plain one is not asked. If
        // the callback leaves handled false, its value is ignored and the registry is searched.
        if (p.FOnGetValueExt || p.FOnGetValue) {
            callParams.clear();
            if (hasBracket)
                terms[i + 1].values.AppendTo(callParams);
            try {
                if (p.FOnGetValueExt) {
                    TValues value;
                    p.FOnGetValueExt(&p, name, callParams, value, handled);
                    if (handled)
                        terms[i].values.Assign(value);
                } else {
                    Variant value;
                    p.FOnGetValue(&p, name, callParams, value, handled);
                    if (handled)
                        terms[i].values.Set(std::move(value));
                }
            } catch (...) {
                FailInCall(i, hasBracket);
            }
        }
        // The error for an unknown name points at its first character, unlike most others, which
        // use txPos.
        if (!handled) {
            TTarn2LIBMathFunction* fn = FindFunction(name);
            if (!fn)
                Fail(fpe_unknownSymbol, terms[i].start + 1, msgUnknownSymbol.arg(name));
            // The instance and its parameter list are shared, so the old parameters must go first.
            // Nested calls do not collide: in "sqr(sqr(3))" the inner call has returned 9 before
            // the outer one fills the list, and the result is 81.
            fn->FParams.clear();
            if (hasBracket)
                terms[i + 1].values.AppendTo(fn->FParams);
            try {
                terms[i].values.Assign(fn->ResultArray());
            } catch (...) {
                FailInCall(i, hasBracket);
            }
            if (fn->FErrorCode != fpe_none) {
                // A function that names no reason still gets a message.
                Fail(fn->FErrorCode, terms[i].txPos,
                     fn->FErrorText.isEmpty() ? msgMathFunctionErr.arg(NameWithBracket(i, hasBracket))
                                              : fn->FErrorText);
            }
        }
        // Checked for callbacks and functions alike, over all values, so that infinity and NaN do
        // not get into the steps that follow.
        bool finite = true;
        terms[i].values.ForEach([&](Variant& v) { finite = finite && !IsNonFinite(v); });
        if (!finite)
            FailInCall(i, hasBracket);
        // If the bracket stayed, Sum would count it as a term of its own: "sqr(3)" would become 9
        // + 3 = 12.
        if (hasBracket)
            terms[i + 1].typ = sw_nil; // consumed as the parameters
    }

    // The value with its sign turned; integers and decimals only.
    Variant Negate(const Variant& v, const TSkladnikWzoru& t)
    {
        switch (KindOf(v)) {
        case VK::Int: {
            int64_t r = 0;
            // Only the smallest int64 has no positive counterpart; a callback or a product can
            // deliver it even though it cannot be typed.
            if (!CheckedSub(0, v.AsInt64(), r))
                Fail(fpe_MathFunctionErr, t.txPos, msgMathFunctionErr.arg(Text(t)));
            return Variant(r);
        }
        case VK::Dec:
            return Variant(-v.AsExtended());
        default:
            return v;
        }
    }

    // The number of a side of a product; an empty value counts as 0 (a decimal).
    static bool ProductOperand(const Variant& v, VK& kind)
    {
        // The kind is stored even when the operand is refused, so the caller can read it in both
        // cases.
        kind = KindOf(v);
        return kind == VK::Empty || IsNumber(kind);
    }

    // a * b: a 64-bit integer for two integers, else an Extended.
    Variant Product(const Variant& a, VK ka, const Variant& b, VK kb, int32_t position, QStringView text)
    {
        if (ka == VK::Int && kb == VK::Int) {
            // An integer product that does not fit fails the formula; it is not turned into a
            // decimal.
            int64_t r = 0;
            if (!CheckedMul(a.AsInt64(), b.AsInt64(), r))
                Fail(fpe_MathFunctionErr, position, msgMathFunctionErr.arg(text));
            return Variant(r);
        }
        const Extended r = a.AsExtended() * b.AsExtended();
        if (!std::isfinite(r))
            Fail(fpe_MathFunctionErr, position, msgMathFunctionErr.arg(text));
        return Variant(r);
    }

    QStringView Span(const TSkladnikWzoru& a, const TSkladnikWzoru& b) const
    {
        // The source text from the first term to the end of the second, for messages; a must stand
        // before b in the formula.
        return QStringView(s + a.start, b.end - a.start);
    }

    // Step 3: a bracket term followed by a number, a name or a bracket term, and a
    // number followed by a name or a bracket term, multiply. One pass: terms[w - 1] is
    // the last kept term, which takes in the next one when the two multiply.
    void ImplicitMultiplication(size_t base)
    {
        size_t w = base;
        for (size_t r = base; r < terms.size(); ++r) {
            if (w > base) {
                TSkladnikWzoru& a = terms[w - 1];
                const TSkladnikWzoru& b = terms[r];
                const bool bracketFirst =
                    a.typ == sw_Nawias && (IsNumberTerm(b) || b.typ == sw_Funkcja || b.typ == sw_Nawias);
                const bool numberFirst = IsNumberTerm(a) && (b.typ == sw_Funkcja || b.typ == sw_Nawias);
                if (bracketFirst || numberFirst) {
                    lastPos = b.txPos;
                    VK ka = VK::Empty;
                    VK kb = VK::Empty;
                    // Only the first value of a term takes part, so "(2;5)3" is 2 * 3 = 6. A term
                    // with no values is refused before First() is called.
                    if (a.values.count == 0 || !ProductOperand(a.values.First(), ka))
                        Fail(fpe_WrongType, a.txPos, msgWrongType.arg(Text(a)));
                    if (b.values.count == 0 || !ProductOperand(b.values.First(), kb))
                        Fail(fpe_WrongType, b.txPos, msgWrongType.arg(Text(b)));
                    // Computed into a variable first, because the operands are references into the
                    // set that is overwritten next.
                    Variant product = Product(a.values.First(), ka, b.values.First(), kb, b.txPos, Span(a, b));
                    a.values.Set(std::move(product));
                    // The product takes over the range and position of both factors, so a later
                    // error names the whole text. As a bracket term it can multiply with the term
                    // after it.
                    a.typ = sw_Nawias;
                    a.end = b.end;
                    a.txPos = b.txPos;
                    continue;
                }
            }
            if (w != r)
                terms[w] = std::move(terms[r]);
            ++w;
        }
        terms.resize(w);
    }

    // Step 4: "*", "/" and ":" from left to right, in one pass: terms[w - 1] is the
    // left side, which takes in the operator and the term after it.
    void MultiplyAndDivide(size_t base)
    {
        size_t w = base;
        for (size_t r = base; r < terms.size(); ++r) {
            const TSkladnikWzoru& o = terms[r];
            // Terms that are not a product operator are moved down to close the gaps left by those
            // taken in. In "8/4/2" the left side first becomes 2 and then 1, both at index w - 1.
            if (o.typ != sw_ZnakMatematyczny || !IsMulOp(o.op)) {
                if (w != r)
                    terms[w] = std::move(terms[r]);
                ++w;
                continue;
            }
            lastPos = o.txPos;
            if (w == base || r + 1 >= terms.size())
                Fail(fpe_WrongPlaceMark, o.txPos, msgWrongPlaceMark.arg(QChar(o.op)));
            TSkladnikWzoru& l = terms[w - 1];
            const TSkladnikWzoru& rt = terms[r + 1];
            VK kl = VK::Empty;
            VK kr = VK::Empty;
            // Exactly one value is required here, unlike in an implicit product. Another operator
            // has no values and a list has several, so both are refused as a wrong type.
            if (l.values.count != 1 || !ProductOperand(l.values.one, kl))
                Fail(fpe_WrongType, l.txPos, msgWrongType.arg(Text(l)));
            if (rt.values.count != 1 || !ProductOperand(rt.values.one, kr))
                Fail(fpe_WrongType, rt.txPos, msgWrongType.arg(Text(rt)));
            Variant result;
            // When either side is empty nothing is computed and the result is a default Variant,
            // so an empty divisor does not raise the error for division by zero.
            if (kl != VK::Empty && kr != VK::Empty) {
                if (o.op == u'*') {
                    result = Product(l.values.one, kl, rt.values.one, kr, o.txPos, Span(l, rt));
                } else {
                    const Extended divisor = rt.values.one.AsExtended();
                    if (divisor == 0)
                        Fail(fpe_divideByZero, o.txPos, msgDivideByZero);
                    // Division always gives an Extended, even for two integers that divide evenly.
                    const Extended q = l.values.one.AsExtended() / divisor;
                    if (!std::isfinite(q))
                        Fail(fpe_MathFunctionErr, o.txPos, msgMathFunctionErr.arg(Span(l, rt)));
                    result = Variant(q);
                }
            }
            l.values.Set(std::move(result));
            l.typ = sw_Nawias;
            l.end = rt.end;
            l.txPos = rt.txPos;
            ++r; // the right side is taken in
        }
        terms.resize(w);
    }

    // Step 5: the sum of the level, with text concatenation.
    ValueSet Sum(size_t base)
    {
        Variant result;
        // While kr is Text the total lives here and "result" is not used; it is turned into a
        // Variant once, after the loop.
        QString text; // the result while it is a text: appended in place
        VK kr = VK::Empty;
        bool minus = false;
        const size_t count = terms.size() - base;
        for (size_t i = base; i < terms.size(); ++i) {
            TSkladnikWzoru& t = terms[i];
            lastPos = t.txPos;
            if (t.typ == sw_ZnakMatematyczny) {
                // Each minus toggles the sign for the next value; "+" and the comparison operators
                // are passed over. A comparison's operands are thus added up as well, but Compare
                // then replaces the total.
                if (t.op == u'-')
                    minus = !minus;
                continue;
            }
            if (t.typ == sw_Tekst) {
                // The sign stays for what follows a text.
                if (kr == VK::Empty) {
                    text = t.values.one.AsString();
                    kr = VK::Text;
                } else if (kr == VK::Text) {
                    if (minus)
                        Fail(fpe_SubtractText, t.txPos, msgSubtractText);
                    text += t.values.one.AsString();
                } else {
                    Fail(fpe_WrongTypes, t.txPos, msgWrongTypes);
                }
                continue;
            }
            // A list can only be a level's result when it stands alone, as in "(1;2)", and then it
            // is handed on whole. As the first of several terms it is passed over, which lets
            // "(1;2)=1" reach Compare with its first value.
            if (t.values.count != 1) {
                if (count == 1)
                    return std::move(t.values);
                if (i != base)
                    Fail(fpe_WrongTypes, t.txPos, msgWrongTypes);
                continue;
            }
            const Variant& v = t.values.one;
            const VK kv = KindOf(v);
            // The first usable value sets the kind of the total. A value that matches no case
            // here, such as a Boolean, leaves the total empty, and the next term is treated as the
            // first.
            if (kr == VK::Empty) {
                if (IsNumber(kv)) {
                    result = minus ? Negate(v, t) : v;
                    kr = KindOf(result);
                } else if (kv == VK::Array) {
                    result = v;
                    kr = kv;
                } else if (kv == VK::Text && !minus) {
                    text = v.AsString();
                    kr = kv;
                }
            } else if (kr == VK::Int && kv == VK::Int) {
                // Integers stay integers as long as both sides are; the first decimal turns the
                // total into an Extended. An integer total beyond int64 fails and is not rounded
                // to a decimal.
                int64_t r = 0;
                const bool ok =
                    minus ? CheckedSub(result.AsInt64(), v.AsInt64(), r) : CheckedAdd(result.AsInt64(), v.AsInt64(), r);
                if (!ok)
                    Fail(fpe_MathFunctionErr, t.txPos, msgMathFunctionErr.arg(QStringView(s, n)));
                result = Variant(r);
            } else if ((kr == VK::Dec && (IsNumber(kv) || kv == VK::Empty)) || (kv == VK::Dec && IsNumber(kr))) {
                const Extended a = result.AsExtended();
                const Extended b = v.AsExtended();
                const Extended r = minus ? a - b : a + b;
                if (!std::isfinite(r))
                    Fail(fpe_MathFunctionErr, t.txPos, msgMathFunctionErr.arg(QStringView(s, n)));
                result = Variant(r);
                kr = VK::Dec;
            } else if (kr == VK::Text && kv == VK::Text) {
                if (minus)
                    Fail(fpe_SubtractText, t.txPos, msgSubtractText);
                text += v.AsString();
            } else {
                Fail(fpe_WrongTypes, t.txPos, msgWrongTypes);
            }
            minus = false;
        }
        if (kr == VK::Text)
            result = Variant(std::move(text));
        ValueSet values;
        values.Set(std::move(result));
        return values;
    }

    // Step 6: "<", "=" and ">" on the terms beside them; the last comparison is the
    // level's result. One pass, as in step 4.
    void Compare(size_t base, ValueSet& result)
    {
        // Operands are single terms, not sums: "1+2=3" compares 2 with 3 and gives false, while
        // "(1+2)=3" gives true. Products are already folded, so "2*3=6" compares 6 with 6.
        size_t w = base;
        for (size_t r = base; r < terms.size(); ++r) {
            const TSkladnikWzoru& o = terms[r];
            if (o.typ != sw_ZnakMatematyczny || !IsComparison(o.op)) {
                if (w != r)
                    terms[w] = std::move(terms[r]);
                ++w;
                continue;
            }
            lastPos = o.txPos;
            if (w == base || r + 1 >= terms.size())
                Fail(fpe_WrongPlaceMark, o.txPos, msgWrongPlaceMark.arg(QChar(o.op)));
            TSkladnikWzoru& l = terms[w - 1];
            const TSkladnikWzoru& rt = terms[r + 1];
            if (l.values.count == 0 || rt.values.count == 0)
                Fail(fpe_WrongTypes, o.txPos, msgWrongTypes);
            const Variant& a = l.values.First();
            const Variant& b = rt.values.First();
            const VK ka = KindOf(a);
            const VK kb = KindOf(b);
            int cmp = 0;
            if (IsNumber(ka) && IsNumber(kb)) {
                // Two integers are compared as int64, without a conversion; a mixed pair is
                // compared as Extended.
                if (ka == VK::Int && kb == VK::Int) {
                    const int64_t x = a.AsInt64();
                    const int64_t y = b.AsInt64();
                    cmp = x < y ? -1 : (x > y ? 1 : 0);
                } else {
                    const Extended x = a.AsExtended();
                    const Extended y = b.AsExtended();
                    cmp = x < y ? -1 : (x > y ? 1 : 0);
                }
            } else if (ka == VK::Text && kb == VK::Text) {
                cmp = platform::CompareStr(a.AsString(), b.AsString());
            } else if (ka == VK::Bool && kb == VK::Bool) {
                // A Boolean becomes 0 or 1, so false is less than true.
                cmp = int(a.AsBoolean()) - int(b.AsBoolean());
            } else {
                Fail(fpe_WrongTypes, o.txPos, msgWrongTypes);
            }
            const bool value = o.op == u'<' ? cmp < 0 : (o.op == u'=' ? cmp == 0 : cmp > 0);
            // The left term becomes a Boolean that the next comparison uses. "1<2<3" therefore
            // compares true with 3 and fails for different types.
            l.values.Set(Variant(value));
            l.typ = sw_Boolean;
            l.end = rt.end;
            l.txPos = rt.txPos;
            result.Set(Variant(value));
            ++r;
        }
        terms.resize(w);
    }
};

// ---------------------------------------------------------------------------
// TTarn2LIBFormulaParse

TTarn2LIBFormulaParse::TTarn2LIBFormulaParse()
    : FS_(platform::SystemFormatSettings()), FSOut(platform::SystemFormatSettings()), d(std::make_unique<Impl>(*this))
{
    // Replaces the system's separators for reading only; FSOut keeps them. With these defaults a
    // point or a comma in a formula is not a decimal separator until FS_ is changed. Both
    // characters lie within the range that Begin accepts.
    FS_.DecimalSeparator = QChar(0x00AE);
    FS_.ThousandSeparator = QChar(0x00A0);
    if (!Tables())
        RegisterMathFunctions({});
}

// Defined here because the unique_ptr can destroy Impl only where that type is complete.
TTarn2LIBFormulaParse::~TTarn2LIBFormulaParse() = default;

void TTarn2LIBFormulaParse::SetFormula(const QString& formula)
{
    FFormula = formula;
    // Marks the outcome as outdated without evaluating; error and results are emptied together so
    // that nothing of the old formula remains.
    FCalculated = false;
    FErrorCode = fpe_none;
    FErrorPos = 0;
    FErrorText.clear();
    ResultValues.clear();
}

TTarn2LIBFormulaParseError TTarn2LIBFormulaParse::ErrorCode()
{
    if (!FCalculated)
        Calculate();
    return FErrorCode;
}

const QString& TTarn2LIBFormulaParse::ErrorText()
{
    if (!FCalculated)
        Calculate();
    return FErrorText;
}

const TValues& TTarn2LIBFormulaParse::Results()
{
    if (!FCalculated)
        Calculate();
    return ResultValues;
}

Variant TTarn2LIBFormulaParse::ResultValue()
{
    if (!FCalculated)
        Calculate();
    // An empty formula or a failed one has no results and gives the integer 0, so a caller has to
    // ask ErrorCode to tell this from a real 0.
    if (ResultValues.isEmpty())
        return Variant(int32_t(0));
    const Variant& first = ResultValues.front();
    const VK kind = KindOf(first);
    if (kind == VK::Empty || IsNumber(kind) || kind == VK::Text || kind == VK::Array)
        return first;
    // Reached by a Boolean, for example: for "1=1" Results holds true, but this method returns 0
    // and records the error. ErrorCode therefore changes once this method has been called, while
    // the results stay.
    FErrorCode = fpe_ResultWrongType;
    FErrorPos = 0;
    FErrorText = msgResultWrongType;
    return Variant(int32_t(0));
}

void TTarn2LIBFormulaParse::Calculate()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // Set before the evaluation, so an accessor called from a callback returns the present state
    // and does not start Calculate again.
    FCalculated = true;
    FErrorCode = fpe_none;
    FErrorPos = 0;
    FErrorText.clear();
    ResultValues.clear();
    if (FFormula.isEmpty())
        return;
    d->Begin();
    try {
        d->ReadTop().AppendTo(ResultValues);
    } catch (const Impl::Failure&) {
        // the error is recorded
    } catch (...) {
        // Whatever else fails (a value that cannot be converted, memory) is still an
        // error of this formula, never a silent empty result.
        FErrorCode = fpe_MathFunctionErr;
        FErrorPos = d->lastPos;
        FErrorText = msgMathFunctionErr.arg(FFormula);
    }
    // A failure can leave terms of several open levels behind; they are dropped with the values
    // they hold.
    d->terms.clear();
    // Keeps the rule that an evaluation ending in an error has no results, even if some were
    // appended before it failed.
    if (FErrorCode != fpe_none)
        ResultValues.clear();
}

} // namespace core
