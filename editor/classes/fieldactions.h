#pragma once

// What the field's buttons and its editor's commands need besides the field rectangle:
// the slot through which its modal windows are reached (tests answer in their place),
// the calendar's start date and the date text the calendar's choice becomes.

#include "interfaces/enginedocument.h"
#include "platform/runtime/datetime.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace editor {

// The field's windows; an empty member (or none installed) opens the real window of
// editor/windows/fieldwindows.h.
struct TFieldWindows
{
    std::function<bool(const QString& Caption, QWidget* Control, interfaces::IFormularzeZUV_DataField* DataField,
                       QChar DecimalSeparator, QChar ThousandSeparator, bool ReadOnly)>
        Adder;
    std::function<int(const QString& Caption, QWidget* Control, const QStringList& Items, const QString& TextToSelect)>
        Choice;
    std::function<bool(QWidget* Control, platform::TDateTime& Date, bool OnlyYear)> Calendar;
};
struct FieldWindowsService
{
    using ServiceType = TFieldWindows;
};

bool FieldShowAdderForm(const QString& Caption, QWidget* Control, interfaces::IFormularzeZUV_DataField* DataField,
                        QChar DecimalSeparator, QChar ThousandSeparator, bool ReadOnly);
int FieldShowChoiceWindow(const QString& Caption, QWidget* Control, const QStringList& Items,
                          const QString& TextToSelect);
bool FieldShowCalendarWindow(QWidget* Control, platform::TDateTime& Date, bool OnlyYear);

// The value chosen from the field's value lists, following a chosen value that is the
// key of a further list; false when a list is cancelled or there is none.
bool ChooseFromFieldLists(QWidget* Control, interfaces::IFormularzeZUV_DataField* Field, const QString& CurrentText,
                          QString& Value);

// The date the calendar opens at: today for an empty or erroneous value; the value's
// date with the parts its format lacks taken from today; a zero value read from the
// field's shown text (its format reduced to the value's parts, then the full one).
platform::TDateTime CalendarStartDate(interfaces::IFormularzeZUV_DataField* Field, platform::TDateTime Today);

// Date written in Format's d, m and y letters ("dd", "mm", "yyyy", "yy"), every other
// character of the format becoming Separator.
QString FormatDateByParts(const QString& Format, platform::TDateTime Date, QChar Separator);

// The text without its non-digit characters at both ends.
QString TrimToDigits(const QString& Text);

} // namespace editor
