#pragma once

// The adder of a numeric field: a list of items, each a formula with a description,
// whose values add up to the field's value. The field keeps the adder's text form as
// its input text, the sum first (sum=SUM(formula=text,...)), so that evaluating the
// input text as a formula gives the sum without evaluating the items again. Also the
// "@SUMATOR" formula function.

#include "core/base/interfacedobject.h"
#include "core/formula/formulaparse.h"
#include "interfaces/enginedocument.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace calc {

class TTecla3DataFieldSumator;

class TTecla3DataFieldSumatorItem
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataFieldAdderItem>
{
public:
    // The adder is not counted: it holds the item, not the other way round.
    explicit TTecla3DataFieldSumatorItem(TTecla3DataFieldSumator* Sumator) : FSumator(Sumator) { }

    interfaces::TFormularzeZUV_ErrorRange GetErrorRange() override { return FErrorRange; }
    QString GetErrorText() override { return FErrorText; }
    QString GetFormula() override { return FFormula; }
    QString GetText() override { return FText; }
    platform::Extended GetValue() override { return FValue; }
    void SetFormula(const QString& Value) override;
    void SetText(const QString& Value) override { FText = Value; }

private:
    friend class TTecla3DataFieldSumator;
    // Evaluates the formula and moves the adder's sum and range with the new value.
    void Evaluate();

    interfaces::TFormularzeZUV_ErrorRange FErrorRange = interfaces::er_none;
    QString FErrorText;
    QString FFormula;
    TTecla3DataFieldSumator* FSumator;
    QString FText;
    platform::Extended FValue = 0;
};

class TTecla3DataFieldSumator
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataFieldAdder>
{
public:
    TTecla3DataFieldSumator() = default;
    ~TTecla3DataFieldSumator() override;

    void Add(const QString& AText, const QString& AFormula) override;
    void Clear() override;
    int32_t Count() override { return int32_t(FItemList.size()); }
    void DeleteItem(int32_t Index) override;
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override { return FErrorRange; }
    // The text form: empty without items; "ERROR=" before the list when an item is
    // faulty; a single item without description as its formula alone; otherwise the
    // sum and "=" before it.
    QString GetAsString() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdderItem> GetItems(int32_t Index) override;
    platform::Extended GetSum() override { return FSum; }
    // Reads a text form; a text without "=SUM(" leaves the adder empty.
    void SetAsString(const QString& Value) override;
    void SetSum(platform::Extended Value) override { FSum = Value; }

private:
    friend class TTecla3DataFieldSumatorItem;
    void RecomputeRange();

    interfaces::TFormularzeZUV_ErrorRange FErrorRange = interfaces::er_none;
    std::vector<platform::IntfPtr<TTecla3DataFieldSumatorItem>> FItemList;
    platform::Extended FSum = 0;
};

// "@SUMATOR"(value [; "err"]): the first parameter when it is a number, else 0; a
// second parameter "err" marks the result as a calculation error of the adder.
class TTarn2LIB_ADDERFunc : public core::TTarn2LIBMathFunction
{
public:
    static QString ClassName();
    QString Name() const override { return ClassName(); }
    platform::Extended ResultValue() override;
};

} // namespace calc
