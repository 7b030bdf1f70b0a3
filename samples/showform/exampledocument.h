#pragma once
// An example taxpayer's return of the sample form module: the values a user would
// type, completed by the module's own calculation run through the adapter.
#include <QString>
#include <cstdint>
#include <map>
#include <set>

namespace modules {
class TTecla3DLL;
}

namespace showform {

struct TExampleValues
{
    std::map<uint16_t, long double> amounts; // amounts and percentages
    std::map<uint16_t, int32_t> numbers;
    std::map<uint16_t, std::set<uint8_t>> choices; // frame numbers of ticked boxes
    std::map<uint16_t, QString> texts;
    std::map<uint16_t, int32_t> dates; // yyyymmdd
};

// What the example taxpayer types into the form.
TExampleValues ExampleInput();

// Runs the module's calculation as the engine runs one (field 0, then the module's
// queue) and returns the input with every calculated field added; false with the
// reason in AError when the module refuses a step.
bool Calculate(modules::TTecla3DLL& AAdapter, TExampleValues& AValues, QString& AError);

} // namespace showform
