/*
 * Keeps a list of formulas with texts, their running sum and the highest error range among them,
 * and converts the list to and from one line such as "5=SUM(2=a,3=b)". An item that changes its
 * formula evaluates it and corrects the sum of its adder by the difference, so the others are not
 * calculated again. Items point back to the adder without owning it, and the adder clears that
 * pointer before it lets them go. The "@SUMATOR" function is separate: it passes on its first
 * parameter as a number and raises an error when the second is the text "err".
 */
#include "calc/fields/adders.h"

#include "calc/text/numbertext.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <memory>

namespace calc {

using platform::Extended;
using platform::IntfPtr;

namespace {

// A parser reading numbers in the engine's internal separators.
std::unique_ptr<core::TTarn2LIBFormulaParse> NewItemParser()
{
    auto parser = std::make_unique<core::TTarn2LIBFormulaParse>();
    parser->SetInternalDecimalSeparator(QChar(interfaces::kInternalDecimalSeparator));
    parser->SetInternalThousandSeparator(QChar(interfaces::kInternalThousandSeparator));
    return parser;
}

struct ItemResult
{
    Extended value = 0;
    QString errorText;
    interfaces::TFormularzeZUV_ErrorRange range = interfaces::er_none;
};

ItemResult EvaluateWith(core::TTarn2LIBFormulaParse& parser, const QString& formula)
{
    ItemResult r;
    // An empty formula is worth 0 without an error, and the parser is not touched.
    if (formula.isEmpty())
        return r;
    parser.SetFormula(formula);
    try {
        r.value = parser.ResultValue().AsExtended();
    } catch (const platform::Exception&) {
        r.value = 0; // a text result is no number; the error code tells the rest
    }
    // Read after the evaluation, so text and code belong to this formula; the same parser may
    // serve several in turn.
    r.errorText = parser.ErrorText();
    if (parser.ErrorCode() != core::fpe_none)
        r.range = interfaces::er_High;
    return r;
}

// A line of the comma text needs quotes when it holds a blank or another control
// character, a comma or a double quote.
QString QuoteCommaItem(const QString& line)
{
    bool quote = false;
    for (QChar c : line)
        if (c.unicode() <= u' ' || c == u',' || c == u'"') {
            quote = true;
            break;
        }
    if (!quote)
        return line;
    // A quote inside is doubled so that the reader can tell it from the closing one: 2=a "b" is
    // written as "2=a ""b""".
    QString out = QStringLiteral("\"");
    for (QChar c : line) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

} // namespace

// --- Items ----------------------------------------------------------------------------------

void TTecla3DataFieldSumatorItem::SetFormula(const QString& Value)
{
    if (Value == FFormula)
        return;
    FFormula = Value;
    Evaluate();
}

void TTecla3DataFieldSumatorItem::Evaluate()
{
    // The old value leaves the sum before the new one enters: with a sum of 10, an item going from
    // 4 to 6 gives 6 and then 12.
    if (FSumator)
        FSumator->FSum -= FValue;
    ItemResult r;
    if (!FFormula.isEmpty()) {
        auto parser = NewItemParser();
        r = EvaluateWith(*parser, FFormula);
    }
    FValue = r.value;
    FErrorText = r.errorText;
    FErrorRange = r.range;
    if (FSumator) {
        FSumator->FSum += FValue;
        // When the item's range equals the adder's, the maximum cannot have changed. Otherwise it
        // may have risen or fallen, and the whole list is looked through.
        if (FErrorRange != FSumator->FErrorRange)
            FSumator->RecomputeRange();
    }
}

// --- The adder ------------------------------------------------------------------------------

TTecla3DataFieldSumator::~TTecla3DataFieldSumator()
{
    // Items are counted references and may be held elsewhere after the adder is gone; with the
    // pointer cleared, a later SetFormula works without it.
    for (auto& item : FItemList)
        item->FSumator = nullptr;
}

void TTecla3DataFieldSumator::RecomputeRange()
{
    // Relies on the ranges being ordered by severity, with er_none the lowest.
    FErrorRange = interfaces::er_none;
    for (auto& item : FItemList)
        FErrorRange = std::max(FErrorRange, item->FErrorRange);
}

void TTecla3DataFieldSumator::Add(const QString& AText, const QString& AFormula)
{
    IntfPtr<TTecla3DataFieldSumatorItem> item(core::New<TTecla3DataFieldSumatorItem>(this));
    item->FText = AText;
    item->FFormula = AFormula;
    // Listed before it is evaluated, because RecomputeRange looks only at the list and would
    // otherwise miss this item's error.
    FItemList.push_back(item);
    item->Evaluate();
}

void TTecla3DataFieldSumator::Clear()
{
    for (auto& item : FItemList)
        item->FSumator = nullptr;
    FItemList.clear();
    FSum = 0;
    FErrorRange = interfaces::er_none;
}

void TTecla3DataFieldSumator::DeleteItem(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // This reference keeps the item alive after the erase, as its value and range are still needed
    // below.
    IntfPtr<TTecla3DataFieldSumatorItem> item = FItemList[size_t(Index)];
    FItemList.erase(FItemList.begin() + Index);
    item->FSumator = nullptr;
    FSum -= item->FValue;
    // Only an item at the current maximum can lower it by leaving.
    if (item->FErrorRange >= FErrorRange)
        RecomputeRange();
}

IntfPtr<interfaces::IFormularzeZUV_DataFieldAdderItem> TTecla3DataFieldSumator::GetItems(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FItemList[size_t(Index)].Get();
}

QString TTecla3DataFieldSumator::GetAsString()
{
    if (FItemList.empty())
        return QString();
    QString result;
    // An error goes before the other forms and takes the place of the sum, so even a single item
    // without text is then written in the long form.
    if (FErrorRange != interfaces::er_none) {
        result = QStringLiteral("ERROR=");
    } else if (FItemList.size() == 1 && FItemList.front()->FText.isEmpty()) {
        return FItemList.front()->FFormula;
    } else {
        result = FormatNumberText(0, 10, QChar(interfaces::kInternalDecimalSeparator), FSum,
                                  QChar(interfaces::kInternalThousandSeparator), false);
        // A whole number may come back with the separator at its end; it is cut so that "="
        // follows the digits.
        if (result.endsWith(QChar(interfaces::kInternalDecimalSeparator)))
            result.chop(1);
        result += u'=';
    }
    result += QStringLiteral("SUM(");
    bool first = true;
    for (auto& item : FItemList) {
        if (!first)
            result += u',';
        first = false;
        // Formula and text are quoted as one item, so a comma in either does not split it on
        // reading.
        result += QuoteCommaItem(item->FFormula + u'=' + item->FText);
    }
    result += u')';
    return result;
}

void TTecla3DataFieldSumator::SetAsString(const QString& Value)
{
    Clear();
    const QString text = Value.trimmed();
    // Set before the items are read and only raised afterwards, so a list saved with an error
    // keeps it even if each formula now evaluates well.
    if (text.contains(QStringLiteral("ERROR=SUM("), Qt::CaseInsensitive))
        FErrorRange = interfaces::er_High;
    // The upper-case copy serves only to find the place; the items are cut from the text itself
    // and keep their case.
    const qsizetype p = platform::UpperCase(text).indexOf(QStringLiteral("=SUM("));
    if (p < 0)
        return;
    // Skips the five characters of "=SUM(" and then drops the closing bracket: "5=SUM(2=a,3=b)"
    // leaves "2=a,3=b". The sum in front is not read but built again from the formulas.
    QString list = text.mid(p + 5);
    list.chop(1);
    platform::TStringList lines;
    lines.SetCommaText(list);
    // One parser serves all the items, so they are filled in here directly; Evaluate would make a
    // new one for each.
    auto parser = NewItemParser();
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const QString line = lines.Strings(i);
        const qsizetype eq = line.indexOf(u'=');
        // The first "=" ends the formula, and any later one belongs to the text. Without one the
        // whole line is the formula.
        const QString formula = eq < 0 ? line : line.left(eq);
        IntfPtr<TTecla3DataFieldSumatorItem> item(core::New<TTecla3DataFieldSumatorItem>(this));
        item->FFormula = formula;
        item->FText = eq < 0 ? QString() : line.mid(eq + 1);
        const ItemResult r = EvaluateWith(*parser, formula);
        item->FValue = r.value;
        item->FErrorText = r.errorText;
        item->FErrorRange = r.range;
        FErrorRange = std::max(FErrorRange, r.range);
        FSum += r.value;
        FItemList.push_back(item);
    }
}

// --- "@SUMATOR" -----------------------------------------------------------------------------

QString TTarn2LIB_ADDERFunc::ClassName()
{
    return QStringLiteral("@SUMATOR");
}

Extended TTarn2LIB_ADDERFunc::ResultValue()
{
    // Its value does not survive: each path below returns 0 or the first parameter.
    Extended result = TTarn2LIBMathFunction::ResultValue();
    if (FParams.isEmpty())
        return 0;
    const platform::Variant& first = FParams.at(0);
    // The mask leaves only the basic type. Types other than these four numeric ones, text
    // included, count as 0.
    switch (first.Type() & platform::varTypeMask) {
    case platform::varInteger:
    case platform::varDouble:
    case platform::varInt64:
    case platform::varExtended:
        result = first.AsExtended();
        break;
    default:
        result = 0;
        break;
    }
    if (FParams.size() > 1) {
        const platform::Variant& mark = FParams.at(1);
        const platform::TVarType type = mark.Type() & platform::varTypeMask;
        // The type is checked before the text is taken, and only the exact "err" counts. The
        // number is still returned beside the error.
        if ((type == platform::varUString || type == platform::varString || type == platform::varOleStr)
            && mark.AsString() == u"err") {
            FErrorCode = core::fpe_MathFunctionErr;
            FErrorText = QStringLiteral("Błąd obliczeń w \"%1\".").arg(QStringLiteral("sumatorze"));
        }
    }
    return result;
}

} // namespace calc
