/*
 * Lets the user pick a date from a month calendar, or a year from a list, in a small modal window.
 * The calendar holds the date in both modes: a choice in the year list is written into it as 1
 * January, and MainDate reads it back. ShowCalendarWindow has to choose the mode before it sets
 * the date, since the year list is filled only by SetMainDate in year mode. One timer closes the
 * window shortly after a double click, the other gives the focus once events are being handled.
 */
#include "editor/windows/calendarform.h"

#include "editor/classes/editorroutines.h"
#include "editor/controls/calendar.h"
#include "editor/controls/timersource.h"
#include "editor/windows/fieldwindows.h"
#include "editor/windows/placement.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"

#include <QListWidget>
#include <QPushButton>

#include <cmath>

namespace editor {

namespace {
constexpr int kYearColumns = 4;
}

TCalendarForm::TCalendarForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("CalendarForm"));
    setWindowTitle(QStringLiteral("Kalendarz"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(202, 208);

    Calendar = new TTarn2LibFMXCalendar(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setGeometry(10, 2, 182, 164);
    Calendar->SetFirstDayOfWeek(TCalDayOfWeek::dowMonday);
    Calendar->SetTodayDefault(true);
    Calendar->SetWeekNumbers(true);
    Calendar->OnChange = [this](QObject*) { RefreshOkCaption(); };
    Calendar->OnDblClick = [this](QObject*) { CalendarDblClick(); };

    lYears = new QListWidget(this);
    lYears->setObjectName(QStringLiteral("lYears"));
    lYears->setGeometry(0, 4, 201, 161);
    lYears->setViewMode(QListView::ListMode);
    lYears->setFlow(QListView::LeftToRight);
    lYears->setWrapping(true);
    lYears->setResizeMode(QListView::Adjust);
    lYears->setUniformItemSizes(true);
    lYears->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each column is (201 - 20) / 4 = 45 wide, so four take 180 and leave 21 for the frame and the
    // vertical scroll bar.
    lYears->setGridSize(QSize((201 - 20) / kYearColumns, 19));
    lYears->hide();
    connect(lYears, &QListWidget::currentRowChanged, this, [this] { lYearsChange(); });
    connect(lYears, &QListWidget::itemDoubleClicked, this, [this] { done(QDialog::Accepted); });

    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setGeometry(8, 168, 97, 22);
    bOK->setDefault(true);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    Button1 = new QPushButton(QStringLiteral("Anuluj"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(112, 168, 80, 22);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    Timer1 = NewEditorTimer(true, [this] { Timer1Timer(); });
    Timer2 = NewEditorTimer(true, [this] { Timer2Timer(); });
    Timer2->Start(1);

    // Comes after the buttons are made because it ends in RefreshOkCaption, which writes to bOK.
    SetMainDate(platform::Today());
}

TCalendarForm::~TCalendarForm() = default;

platform::TDateTime TCalendarForm::MainDate() const
{
    return Calendar->Date();
}

void TCalendarForm::SetMainDate(platform::TDateTime Value)
{
    Calendar->SetDate(Value);
    if (FOnlyYear)
        FillYears();
    // Needed after FillYears as well: the list's signals are blocked there, so selecting the shown
    // year does not reach lYearsChange.
    RefreshOkCaption();
}

void TCalendarForm::SetOnlyYear(bool Value)
{
    FOnlyYear = Value;
    Calendar->setVisible(!Value);
    lYears->setVisible(Value);
}

void TCalendarForm::FillYears()
{
    const int Y = platform::YearOf(MainDate());
    const int C = platform::CurrentYear();
    // If the current year is 2025, a date in 1850 lists 2035 down to 1840, and one in 2040 lists
    // 2050 down to 1900. Y always lies between L and H, so the search below finds its row.
    const int L = Y >= 1900 ? 1900 : Y - 10;
    const int H = std::max(Y, C) + 10;
    // Filling and selecting the shown year leave the date as it was given: only the
    // user's choice moves it to 1 January.
    const QSignalBlocker block(lYears);
    lYears->setUpdatesEnabled(false);
    lYears->clear();
    for (int year = H; year >= L; --year)
        lYears->addItem(QString::number(year));
    lYears->setUpdatesEnabled(true);
    const QString shown = QString::number(Y);
    for (int row = 0; row < lYears->count(); ++row)
        if (lYears->item(row)->text() == shown) {
            lYears->setCurrentRow(row);
            lYears->scrollToItem(lYears->item(row));
        }
}

void TCalendarForm::lYearsChange()
{
    if (QListWidgetItem* item = lYears->currentItem())
        Calendar->SetDate(platform::EncodeDate(item->text().toInt(), 1, 1));
    RefreshOkCaption();
}

void TCalendarForm::RefreshOkCaption()
{
    if (FOnlyYear) {
        if (QListWidgetItem* item = lYears->currentItem())
            bOK->setText(item->text());
        return;
    }
    bOK->setText(platform::DateToStr(MainDate()));
}

void TCalendarForm::CalendarDblClick()
{
    // mr keeps the result for Timer1Timer, which closes the window 200 ms later, outside the
    // calendar's own double-click callback.
    mr = QDialog::Accepted;
    Timer1->Start(200);
}

void TCalendarForm::Timer1Timer()
{
    Timer1->Stop();
    done(mr);
}

void TCalendarForm::Timer2Timer()
{
    Timer2->Stop();
    // isHidden tells which of the two SetOnlyYear has hidden, even if the window is not on screen
    // yet; isVisible would then be false for both.
    if (!Calendar->isHidden())
        Calendar->setFocus();
    else if (!lYears->isHidden() && lYears->isEnabled())
        lYears->setFocus();
}

QPoint CalendarWindowPosition(const QRectF& ControlRect, const QRect& FormRect, const QSize& WindowSize)
{
    // Summed by hand because QRect's right() and bottom() lie one pixel short of the true edge,
    // unlike those of QRectF.
    const int formRight = FormRect.x() + FormRect.width();
    const int formBottom = FormRect.y() + FormRect.height();
    // A control ending at 700 gives 703; a window 208 high would end at 911, so with the form's
    // bottom at 868 it moves up to 660.
    int top = int(std::nearbyint(ControlRect.bottom())) + 3;
    if (top + WindowSize.height() > formBottom)
        top = formBottom - WindowSize.height();
    // Applied after the bottom limit, so in a form lower than the window the top edge wins.
    top = std::max(top, FormRect.y());
    int left = int(std::nearbyint(ControlRect.left()));
    if (left + WindowSize.width() > formRight)
        left = formRight - WindowSize.width();
    left = std::max(left, FormRect.x());
    return {left, top};
}

void TCalendarForm::UpdatePosition()
{
    if (FIsUpdatePosition || !FControl)
        return;
    setUpdatesEnabled(false);
    const QRectF control(ControlScreenRect(FControl));
    QWidget* form = ControlWindow(FControl);
    const QRect formRect(form->mapToGlobal(QPoint(0, 0)), form->size());
    move(CalendarWindowPosition(control, formRect, size()));
    setUpdatesEnabled(true);
    FIsUpdatePosition = true;
}

bool ShowCalendarWindow(QWidget* Control, platform::TDateTime& Date, bool OnlyYear)
{
    TCalendarForm form;
    form.SetOnlyYear(OnlyYear);
    form.SetMainDate(Date);
    form.SetControl(Control);
    form.UpdatePosition();
    if (platform::UIServices().ExecModal(&form) != QDialog::Accepted)
        return false;
    // Written only on acceptance, so cancelling leaves the caller's date untouched. In year mode,
    // OK without a new choice keeps 15 May 2020 as it is, while choosing 2021 gives 1 January
    // 2021.
    Date = form.MainDate();
    return true;
}

} // namespace editor
