#pragma once
// An example taxpayer's return of the sample form module: the values a user types,
// typed into an engine document of the module field by field, each change
// recalculated by the engine as the page editor has it recalculated.
#include "calc/document/tecla3document.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <set>

namespace model {
class TVKD2FormulData;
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

// An engine document of the module with its fields built, the input typed into them
// as a user types (each value's text through the field's input text, in the engine's
// internal format, as the page editor hands typed text to a field), the document
// recalculated after each field. Null with the reason in AError when the document
// cannot be made.
platform::IntfPtr<calc::document::TTecla3Fields> TypeIntoEngine(interfaces::ITecla3DLL& AAdapter,
                                                                const TExampleValues& AInput, QString& AError);

// Types one value into the field of that symbol and recalculates; false when the
// document has no such field.
bool TypeInto(calc::document::TTecla3Fields& ADocument, const QString& ASymbol, const QString& AText);
// An amount as the page editor hands it to a field: digits, the internal decimal
// separator, two decimals.
QString AmountText(calc::document::TTecla3Fields& ADocument, long double AValue);

// The values of the document's main fields as the engine holds them: every field that
// is not empty (a switch group by the frames that are on).
TExampleValues EngineValues(calc::document::TTecla3Fields& ADocument);

// The errors the document's run left: outside errors and the fields' own, as
// "<symbol>: <text>" for a field.
QStringList EngineErrors(calc::document::TTecla3Fields& ADocument);

// An empty document of the older model for the form definition ADefinition (the
// module's definition text in the older dialect): its fields come from the definition,
// which it names by the symbol and version the form model reads. Its ID is the symbol
// ("/" as "_"), "-" and ANumber.
QString EmptyOlderDocumentText(const QString& ADefinition, const QString& ASymbol, const QString& ANumber);

// The values put into a document of the older model (the one pages are printed from),
// its fields found by their symbols: the field number, or the field number and a frame
// number for a box of a bit field.
void FillOlderDocument(model::TVKD2FormulData& ADocument, const TExampleValues& AValues);

} // namespace showform
