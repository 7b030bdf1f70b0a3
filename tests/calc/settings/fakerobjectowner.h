#pragma once

// A call-back object stand-in for the settings object: it records what the object
// hands on (decimals, rounding, the amount ending, module errors) and offers data
// streams.

#include "calc/settings/robjectowner.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace testsupport {

class TFakeRObjectOwner : public calc::IRObjectOwner
{
public:
    int32_t calculatedType = -1;
    int dec = -1;
    long double round = -1;
    int terminates = -1;
    bool wide = true;
    std::vector<std::pair<QString, QString>> streams; // symbol, scale text
    int streamSearches = 0;
    QStringList errors;

    int32_t CalculatedFieldValueType() override { return calculatedType; }
    void SetCalculatedFieldDec(uint8_t Value) override { dec = Value; }
    void SetCalculatedFieldRound(long double Value) override { round = Value; }
    void SetTerminatesAmountWithoutDecimal(bool Value) override { terminates = Value; }
    int32_t DataStreamCount() override
    {
        ++streamSearches;
        return int32_t(streams.size());
    }
    QString DataStreamSymbol(int32_t Index) override { return streams.at(size_t(Index)).first; }
    QString DataStreamScaleText(int32_t Index) override { return streams.at(size_t(Index)).second; }
    bool ModuleUsesWideText() override { return wide; }
    void AddModuleError(const QString& Text) override { errors << Text; }
};

} // namespace testsupport
