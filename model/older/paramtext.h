#pragma once

#include "model/older/basic.h"
#include "model/older/xmlnode.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {
class TStringList;
}

namespace model {

class TVKD2ClassesRegister;

// Variant type codes of parameter values.
inline constexpr uint16_t kParamInteger = 3;
inline constexpr uint16_t kParamSingle = 4;
inline constexpr uint16_t kParamDouble = 5;
inline constexpr uint16_t kParamCurrency = 6;
inline constexpr uint16_t kParamDate = 7;
inline constexpr uint16_t kParamBoolean = 11;
inline constexpr uint16_t kParamText = 256;

// Splits a parameter's text into items by the comma-text rule: blanks around items
// are skipped and also separate them; an item in double quotes runs to its closing
// quote (a doubled quote inside is one quote); two commas give an empty item, and so
// does a comma at the very end.
QStringList SplitParamText(const QString& AText);

// Converts one item by its value type: integer (decimal, or "#" and hexadecimal),
// single and double ("." as the decimal point), currency and date (the process-wide
// number and date settings), boolean (false for "", "0", "false"), text. AValue is the
// converted value, or the integer 1 with the Polish message (naming AKeyName) in
// AErrText when the text is not accepted or the type is unknown.
void ParamTextToVariant(const QString& AText, uint16_t AValueType, const QString& AKeyName, platform::Variant& AValue,
                        QString& AErrText);

// The written form of one value, read back by ParamTextToVariant: numbers with "." as
// the decimal point, currency and dates in the process-wide settings. A text that
// holds a comma or a character up to U+0020, or starts with a double quote, is put in
// double quotes with its inner quotes doubled; every other text stays as it is.
QString ParamValueToText(const platform::Variant& AValue);
// The values joined by ","; a value replaces the text so far while that is blank.
QString ParamValuesToText(const TVariants& AValues);
// The written form of a key read unsplit (a label's TEXT: trimmed, one enclosing pair
// of quotes removed): the text as it stands, in quotes only when it would not
// survive that reading.
QString UnsplitParamText(const QString& AText);
// Reading such a key: the text trimmed, then one leading and one trailing double
// quote removed.
QString ReadUnsplitParamText(const QString& AText);
// Whether a key is read unsplit.
bool IsUnsplitKey(const QString& AKeyName);

// Appends to AParent an element for AObject named by the class's shortest name in
// the register, with an "ID" attribute when the object has an ID other than 0, and a
// child per parameter: for Index = 1, 2 ... while GetParamValues answers true, unless
// the parameter is marked empty, a child named by the key in upper case holding the
// values' text. Nil (nothing written) for a class the register does not know.
TXMLNode WriteObjectElement(TXMLNode AParent, TVKD2Basic& AObject, const TVKD2ClassesRegister& ARegister);
void WriteParams(TXMLNode AElement, TVKD2Basic& AObject);

// The text of a form definition: "<FDEF SYMBOL="...">" (no attribute for an empty
// symbol, the symbol escaped), CR LF, the design's text, CR LF, "</FDEF>".
QString FormulDefinitionText(const QString& ASymbol, const QString& ADesignText);
// The text of a form set: "<root>", CR LF, the parts, CR LF, "</root>".
QString FormulsText(const QString& APartsText);
// Parses a written text once (raising core::EXMLParseError when it is not
// well-formed) and appends the parsed document's lines.
void AppendParsedXML(const QString& AText, platform::TStringList& AStrings);

} // namespace model
