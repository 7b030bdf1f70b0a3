#pragma once

// The in-house month calendar: a header with previous-month, today and next-month
// buttons and month and year choosers, a row of day names, an optional column of week
// numbers and 42 day cells (six weeks) in which the neighbouring months' days are
// dimmed. It keeps a date with its time of day and reports changes.

#include "platform/runtime/datetime.h"

#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QLabel;
class QListWidget;

namespace editor {

class TWheelAccumulator;

enum class TCalDayOfWeek {
    dowMonday,
    dowTuesday,
    dowWednesday,
    dowThursday,
    dowFriday,
    dowSaturday,
    dowSunday,
    dowLocaleDefault
};

// Where the month's first day stands among the 42 cells: L cells of the previous
// month come first (at least two unless fewer than four of the next month would be
// left). Weekday is 1 = Sunday … 7 = Saturday, FirstDay 0 = Sunday … 6 = Saturday.
int CalendarLeadingCells(int Weekday, int FirstDay, int DaysInMonth);

// The ISO 8601 week number of a date.
int IsoWeekOf(platform::TDateTime Date);

// The short day names the calendar and every later date text use, Sunday first;
// put into the process's format settings by the editor's start-up.
void InstallCalendarShortDayNames();
// Gives back the names the settings had before (the editor's shut-down).
void RestoreShortDayNames();

class TTarn2LibFMXCalendar : public QWidget
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TTarn2LibFMXCalendar(QWidget* Parent = nullptr);
    ~TTarn2LibFMXCalendar() override;

    platform::TDateTime DateTime() const { return FDateTime; }
    void SetDateTime(platform::TDateTime Value);
    // The date part; writing keeps the present time of day.
    platform::TDateTime Date() const { return platform::DateOf(FDateTime); }
    void SetDate(platform::TDateTime Value);
    TCalDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
    void SetFirstDayOfWeek(TCalDayOfWeek Value);
    // 0 = Sunday … 6 = Saturday.
    int FirstDayOfWeekNum() const { return FFirstDayOfWeekNum; }
    bool TodayDefault() const { return FTodayDefault; }
    void SetTodayDefault(bool Value);
    bool WeekNumbers() const { return FWeekNumbers; }
    void SetWeekNumbers(bool Value);

    // The value data bindings see: the date-time; a date or a text that converts with
    // the process's format settings sets Date, anything else is ignored.
    QVariant Data() const { return FDateTime; }
    void SetData(const QVariant& Value);

    TNotifyEvent OnChange;
    // The user picked a day or pressed the today button.
    TNotifyEvent OnDayChange;
    // Clicks on the day cells, with the day list as sender.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    // The parts, for the window that holds the calendar and for tests.
    QListWidget* Days() const { return FDays; }
    QAbstractButton* TodayButton() const { return FToday; }
    QAbstractButton* PrevButton() const { return FPrev; }
    QAbstractButton* NextButton() const { return FNext; }
    QComboBox* Months() const { return FMonths; }
    QComboBox* Years() const { return FYears; }
    // The week-number column and its six labels; the day-name row's seven.
    QWidget* WeeksColumn() const { return FWeeks; }
    QString WeekText(int Row) const;
    QString DayNameText(int Column) const;

signals:
    // The date-time changed (for data bindings).
    void DataChanged();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Realign();
    void FillDays();
    void DoDayChange();
    void MoveMonths(int Months);
    void DaysChange(int Row);
    void MonthsChange(int Index);
    void YearsChange(int Index);
    void TodayClick();
    void FillYears(int Year);

    platform::TDateTime FDateTime = 0;
    QListWidget* FDays = nullptr;
    QAbstractButton* FToday = nullptr;
    QAbstractButton* FPrev = nullptr;
    QAbstractButton* FNext = nullptr;
    QComboBox* FMonths = nullptr;
    QComboBox* FYears = nullptr;
    QWidget* FWeeks = nullptr;
    std::array<QLabel*, 6> FWeekLabels{};
    TCalDayOfWeek FFirstDayOfWeek = TCalDayOfWeek::dowLocaleDefault;
    int FFirstDayOfWeekNum = 1;
    QWidget* FWeek = nullptr;
    std::array<QLabel*, 7> FDayNameLabels{};
    QWidget* FHeader = nullptr;
    bool FTodayDefault = false;
    bool FWeekNumbers = false;
    int FDisableDayChange = 0;
    std::unique_ptr<TWheelAccumulator> FWheel;
};

} // namespace editor
