#pragma once

// The small modal windows a field opens from its buttons and its editor's commands:
// the adder, the value list, the notes and the date picker. Each runs through the UI
// services' modal call and is freed when it closes.

#include "platform/runtime/datetime.h"

#include <QChar>
#include <QString>
#include <QStringList>

class QWidget;

namespace interfaces {
class IFormularzeZUV_DataField;
}
namespace model {
class IVKD5NotesList;
}

namespace editor {

// The field's adder edited in a list of described amounts; true when closed with OK
// (the caller then writes the adder's text into the field).
bool ShowAdderForm(const QString& Caption, QWidget* Control, interfaces::IFormularzeZUV_DataField* DataField,
                   QChar DecimalSeparator, QChar ThousandSeparator, bool ReadOnly);

// One of Items ("caption=value" lines, indented ones making a tree) chosen under
// Control; the chosen index, -1 when cancelled.
int ShowChoiceWindow(const QString& Caption, QWidget* Control, const QStringList& Items, const QString& TextToSelect);

// The notes of a field or a document read and edited; true when accepted (the caller
// stores the list). The notes under IDs open expanded.
bool ShowNotesWindow(const QString& Caption, QWidget* Control, model::IVKD5NotesList* Notes, bool ReadOnly,
                     const QStringList& IDs);

// A date (or only a year) picked under Control; true when closed with OK, Date then
// holding the choice.
bool ShowCalendarWindow(QWidget* Control, platform::TDateTime& Date, bool OnlyYear);

} // namespace editor
