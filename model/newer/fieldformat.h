#pragma once

// How a field's value is shown: its separators and date format, the adder hint and
// small text helpers of the field editors.

#include "platform/runtime/interface.h"

#include <QChar>
#include <QString>

namespace interfaces {
class IFormularzeZUV_DataField;
class IVKD5DefinicjaFormularza;
} // namespace interfaces

namespace model {

using interfaces::IVKD5DefinicjaFormularza;

class IVKD5DaneDokumentu;

// The date format and the date, thousand and decimal characters of a field
// (QChar(0) for none): from the field's definition, else the document, else the form
// definition, else ",", ".", "-" and "dd-MM-yyyy"; with AUserSettings the user's
// editing settings then apply (the process-wide format settings stand for the
// system's). ADataField is required; ADef and ADoc may be null.
void GetDataFieldFormat(IVKD5DefinicjaFormularza* ADef, IVKD5DaneDokumentu* ADoc,
                        interfaces::IFormularzeZUV_DataField* ADataField, bool AUserSettings, QString& ADateFormat,
                        QChar& ADateChar, QChar& AThousandChar, QChar& ADecimalChar);

// The text a field that is not a switch shows in its document, before the mark codes:
// the engine's shown text, else the typed value as the document shows values (the
// engine fills its shown text only for some values), a refused number or date with the
// document's separators. The page editor shows it and printing hands it to the print
// manager. ADocument may be null (the form's formats apply).
QString ShownFieldText(IVKD5DaneDokumentu* ADocument, interfaces::IFormularzeZUV_DataField* ADataField);

// True when the engine field is an adder.
bool IsSumatorField(interfaces::IFormularzeZUV_DataField* ADataField);
// "Sumator:" and one line "text : formula" per summand; empty for other fields.
void GetSumatorDescription(interfaces::IFormularzeZUV_DataField* ADataField, QString& ADescription);
// The text without a leading "-".
void StripLeadingDash(const QString& AText, QString& AResult);

} // namespace model
