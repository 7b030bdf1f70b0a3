#pragma once

#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace core {

// The typed values a formula produces and consumes: empty, integer (32- or 64-bit),
// decimal (Extended), text, logical, or an array held in one value.
using TValues = QList<platform::Variant>;

// The error of the last evaluation; the numbering is part of the engine's contract.
enum TTarn2LIBFormulaParseError : uint8_t {
    fpe_none,
    fpe_divideByZero,
    fpe_WrongType,
    fpe_WrongTypes,
    fpe_WrongPlaceMark,
    fpe_UnexpectedChar,
    fpe_FloatError,
    fpe_SubtractText,
    fpe_MathFunctionErr,
    fpe_bracketInExpectedEndOff,
    fpe_TooManyDecimalSeparators,
    fpe_ThousandSeparatorInWrongPlace,
    fpe_WrongNamberOfParameters,
    fpe_WrongTypeOfParameters,
    fpe_unknownSymbol,
    fpe_ResultWrongType,
};

class TTarn2LIBFormulaParse;

// Resolves a name of a formula to one value. aParams are the values of the bracket
// term right after the name (empty when none); set handled to take the name.
using TTarn2LIBGetValueEvent = std::function<void(TTarn2LIBFormulaParse* Sender, QStringView phrase,
                                                  const TValues& aParams, platform::Variant& Value, bool& handled)>;
// The same for a name that stands for several values; preferred when both are set.
using TTarn2LIBGetValueExtEvent = std::function<void(TTarn2LIBFormulaParse* Sender, QStringView phrase,
                                                     const TValues& aParams, TValues& Value, bool& handled)>;

// A function that formulas call by name, as "sqrt(2)". One instance per name serves
// every parser of the process and gets its parameters just before each call, so a
// function must not evaluate formulas itself. An error is reported by setting
// FErrorCode and FErrorText.
class TTarn2LIBMathFunction : public platform::TObject
{
public:
    // The name formulas call it by (the class's name, see TTarn2LIBMathFunctionClass).
    virtual QString Name() const = 0;
    // The single result of the base ResultArray; 0 here.
    virtual platform::Extended ResultValue();
    // The values of a call. This base clears the error and answers ResultValue as a
    // decimal.
    virtual TValues ResultArray();

    void SetParams(const TValues& params) { FParams = params; }
    const TValues& Params() const { return FParams; }
    TTarn2LIBFormulaParseError ErrorCode() const { return FErrorCode; }
    const QString& ErrorText() const { return FErrorText; }

protected:
    void ClearError();

    TValues FParams;
    TTarn2LIBFormulaParseError FErrorCode = fpe_none;
    QString FErrorText;

private:
    friend class TTarn2LIBFormulaParse;
};

// The class of a formula function: its name and how to make an instance.
struct TTarn2LIBMathFunctionClass
{
    QString (*Name)();
    std::unique_ptr<TTarn2LIBMathFunction> (*Create)();
};

// The class record of T, which declares `static QString ClassName()`.
template <class T>
TTarn2LIBMathFunctionClass MathFunctionClass()
{
    return {&T::ClassName, []() -> std::unique_ptr<TTarn2LIBMathFunction> { return std::make_unique<T>(); }};
}

// sqrt(x; ...): the square root of each integer or decimal parameter.
class TTarn2LIB_sqrt : public TTarn2LIBMathFunction
{
public:
    static QString ClassName();
    QString Name() const override { return ClassName(); }
    TValues ResultArray() override;
};

// sqr(x; ...): the square of each integer or decimal parameter.
class TTarn2LIB_sqr : public TTarn2LIBMathFunction
{
public:
    static QString ClassName();
    QString Name() const override { return ClassName(); }
    TValues ResultArray() override;
};

// Adds the classes to the process-wide function registry under their names (compared
// without regard to case); a name already registered keeps its first class.
void RegisterMathFunctions(std::initializer_list<TTarn2LIBMathFunctionClass> classes);
// Frees the function instances and the registry (shutdown and tests); the next
// parser or registration starts them afresh.
void FreeMathFunctions();

// Evaluates a short formula typed into a form field: integers and decimals written
// with the parser's internal separators, texts in quotes, names resolved through the
// callbacks or the function registry, brackets with parameters, + - * / :, implicit
// multiplication, text concatenation and the comparisons < = >. Evaluation is lazy:
// setting Formula drops the results, and the next query of a result or of the error
// evaluates once. Each precedence level is evaluated in one pass over its terms, so
// the cost grows with the formula's length; brackets nested deeper than 1,000 levels
// are refused (fpe_UnexpectedChar at the bracket that opens level 1,001). Main thread
// only.
class TTarn2LIBFormulaParse : public platform::TObject
{
public:
    TTarn2LIBFormulaParse();
    ~TTarn2LIBFormulaParse() override;

    const QString& Formula() const { return FFormula; }
    void SetFormula(const QString& formula);

    // The separators numbers are read with; the engine sets U+00B7 and U+00A0. Only
    // characters up to U+00FF act as separators.
    platform::TFormatSettings& FS() { return FS_; }
    QChar InternalDecimalSeparator() const { return FS_.DecimalSeparator; }
    void SetInternalDecimalSeparator(QChar c) { FS_.DecimalSeparator = c; }
    QChar InternalThousandSeparator() const { return FS_.ThousandSeparator; }
    void SetInternalThousandSeparator(QChar c) { FS_.ThousandSeparator = c; }
    // The user's separators, kept for callers; the parser does not use them.
    QChar UserDecimalSeparator() const { return FSOut.DecimalSeparator; }
    void SetUserDecimalSeparator(QChar c) { FSOut.DecimalSeparator = c; }
    QChar UserThousandSeparator() const { return FSOut.ThousandSeparator; }
    void SetUserThousandSeparator(QChar c) { FSOut.ThousandSeparator = c; }
    QChar ParamsSeparateChar() const { return FParamsSeparateChar; }
    void SetParamsSeparateChar(QChar c) { FParamsSeparateChar = c; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar c) { FQuoteChar = c; }

    const TTarn2LIBGetValueEvent& OnGetValue() const { return FOnGetValue; }
    void SetOnGetValue(TTarn2LIBGetValueEvent handler) { FOnGetValue = std::move(handler); }
    const TTarn2LIBGetValueExtEvent& OnGetValueExt() const { return FOnGetValueExt; }
    void SetOnGetValueExt(TTarn2LIBGetValueExtEvent handler) { FOnGetValueExt = std::move(handler); }

    // These evaluate first when the formula has not been evaluated yet.
    TTarn2LIBFormulaParseError ErrorCode();
    const QString& ErrorText();
    const TValues& Results();
    // The first result when it is empty, a number, a text or an array; the integer 0
    // when there is none; a logical first result sets fpe_ResultWrongType and gives 0.
    platform::Variant ResultValue();
    // The 1-based position of the last error in the formula, 0 when none; does not
    // evaluate.
    int32_t ErrorPos() const { return FErrorPos; }

protected:
    // Evaluates the formula into the results or an error.
    virtual void Calculate();

private:
    struct Impl;

    bool FCalculated = false;
    TTarn2LIBFormulaParseError FErrorCode = fpe_none;
    int32_t FErrorPos = 0;
    QString FErrorText;
    QString FFormula;
    TTarn2LIBGetValueEvent FOnGetValue;
    platform::TFormatSettings FS_;
    platform::TFormatSettings FSOut;
    TTarn2LIBGetValueExtEvent FOnGetValueExt;
    QChar FParamsSeparateChar = u';';
    QChar FQuoteChar = u'"';
    TValues ResultValues;
    std::unique_ptr<Impl> d; // the term stack, kept between evaluations
};

} // namespace core
