#pragma once

// The date picker of a date field: a month calendar (or, for a field that holds only a
// year, a list of years) in a small modal window opened under the field. The OK button
// shows the date or year that OK would give.

#include "editor/controls/timersource.h"
#include "platform/runtime/datetime.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>

class QListWidget;
class QPushButton;

namespace editor {

class TTarn2LibFMXCalendar;

class TCalendarForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCalendarForm(QWidget* Parent = nullptr);
    ~TCalendarForm() override;

    platform::TDateTime MainDate() const;
    // The calendar's date; in year-only mode the year list is refilled; the OK caption
    // follows.
    void SetMainDate(platform::TDateTime Value);
    bool OnlyYear() const { return FOnlyYear; }
    // Shows the year list instead of the calendar; set before the date.
    void SetOnlyYear(bool Value);
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* Value) { FControl = Value; }
    // Puts the window 3 pixels below the control, kept inside the form that holds it;
    // once, and only with a control.
    void UpdatePosition();
    bool IsPositionUpdated() const { return FIsUpdatePosition; }

    TTarn2LibFMXCalendar* Calendar = nullptr;
    QListWidget* lYears = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* Button1 = nullptr;

private:
    void RefreshOkCaption();
    void FillYears();
    void lYearsChange();
    void CalendarDblClick();
    void Timer1Timer();
    void Timer2Timer();

    bool FOnlyYear = false;
    bool FIsUpdatePosition = false;
    QWidget* FControl = nullptr;
    int mr = QDialog::Rejected;
    std::unique_ptr<TEditorTimer> Timer1;
    std::unique_ptr<TEditorTimer> Timer2;
};

// Where the window goes: 3 pixels below the control's rectangle, moved up or left so
// that it ends at the form's edges, never above or left of the form (screen
// coordinates).
QPoint CalendarWindowPosition(const QRectF& ControlRect, const QRect& FormRect, const QSize& WindowSize);

} // namespace editor
