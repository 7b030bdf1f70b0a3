/*
 * Shows one month as a 6 × 7 grid of day cells under a header with previous, today and next
 * buttons and month and year choosers, with an optional column of week numbers. Buttons, choosers,
 * wheel, keys and day picks each work out a new date and pass it to SetDateTime, which stores it,
 * redraws through FillDays and then tells the listeners. FillDays sets the same controls the user
 * works with, so it blocks their signals and raises FDisableDayChange meanwhile. Realign only
 * places the controls. The short day names come from the process-wide format settings, which can
 * be swapped for the calendar's own and put back.
 */
#include "editor/controls/calendar.h"

// The viewer's wheel accumulator; its header needs the field rectangle complete.
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/controls/resourceform.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/formatsettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <cmath>

namespace editor {

namespace {

constexpr int kCellCount = 42;
constexpr int kHeaderHeight = 19;
constexpr int kRowHeight = 19;
constexpr int kWeeksWidth = 23;
// Six rows of kRowHeight: 6 × 19 = 114. Change the two together, or the last row is cut off or a
// gap appears.
constexpr int kDaysHeight = 114;
constexpr double kDimmed = 0.3;

// Sunday comes first, matching the order of ShortDayNames that FillDays indexes.
const std::array<const char16_t*, 7> kCalendarShortDays = {u"N", u"Pn", u"Wt", u"Śr", u"Cz", u"Pt", u"So"};
std::array<QString, 7> g_savedShortDays;
bool g_shortDaysInstalled = false;

// A round header button drawing one path in the middle of its face.
class TCalendarPathButton : public QAbstractButton
{
public:
    TCalendarPathButton(const QPainterPath& Path, QWidget* Parent) : QAbstractButton(Parent), FPath(Path)
    {
        // Holding a button down repeats its click, so months run on while it is pressed.
        setAutoRepeat(true);
        // A click leaves the focus where it was, so the day list goes on receiving the paging
        // keys.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kHeaderHeight, kHeaderHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Midlight));
            p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        }
        // The path fits a 5 × 5 square in the middle.
        const QRectF box = FPath.boundingRect();
        // Dividing by the longer side keeps the proportions whatever units the path uses: a 1 × 1
        // triangle is scaled by 5, the today diamond, about 230 wide, by about 0.022.
        const double scale = 5.0 / std::max(box.width(), box.height());
        // Painter transforms act on the path in reverse order: its centre goes to the origin, is
        // scaled there, then moved to the middle of the button.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.translate(-box.center());
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(isEnabled() ? QPalette::WindowText : QPalette::Mid));
        p.drawPath(FPath);
    }

private:
    QPainterPath FPath;
};

QPainterPath CalendarPolygon(std::initializer_list<QPointF> Points)
{
    QPainterPath path;
    QPolygonF polygon(Points);
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// A chooser drawn as a bold text without frame or arrow (a popup box).
QComboBox* CalendarChooser(QWidget* Parent)
{
    auto* box = new QComboBox(Parent);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFrame(false);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    box->setStyleSheet(QStringLiteral("QComboBox { border: none; padding: 0px; background: transparent; }"
                                      "QComboBox::drop-down { width: 0px; border: none; }"
                                      "QComboBox::down-arrow { image: none; }"));
    return box;
}

QLabel* CalendarCellLabel(QWidget* Parent)
{
    auto* label = new QLabel(Parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Number of cells before the 1st of the month. Weekday runs from 1 (Sunday) to 7, FirstDay from 0
// (Sunday) to 6. For months of up to 31 days the result is 1 to 8, so at least one day of the
// previous month and four of the next are shown.
int CalendarLeadingCells(int Weekday, int FirstDay, int DaysInMonth)
{
    int leading = Weekday - 1 - FirstDay;
    // Fewer than two leading days gain a whole week: with Monday first, a month starting on Monday
    // gives 0 and becomes 7.
    if (leading < 2)
        leading += 7;
    // Takes that week back when too few cells remain at the end. For a 31-day month starting on
    // Tuesday, 1 became 8, which leaves 42 - 8 - 31 = 3, so it returns to 1; with 30 days 4 remain
    // and 8 stays.
    if (kCellCount - leading - DaysInMonth < 4)
        leading -= 7;
    return leading;
}

// Early January can belong to the last week of the year before: 1 January 2021 gives 53.
int IsoWeekOf(platform::TDateTime Date)
{
    return platform::ToQDate(Date).weekNumber();
}

// Changes the settings for the whole process, not just for calendars. A calendar already filled
// shows the new names at its next FillDays.
void InstallCalendarShortDayNames()
{
    auto& names = platform::SystemFormatSettings().ShortDayNames;
    // Only the first call saves: a repeated one would save the calendar's own names and lose the
    // originals.
    if (!g_shortDaysInstalled)
        g_savedShortDays = names;
    g_shortDaysInstalled = true;
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = QString::fromUtf16(kCalendarShortDays[i]);
}

void RestoreShortDayNames()
{
    if (!g_shortDaysInstalled)
        return;
    platform::SystemFormatSettings().ShortDayNames = g_savedShortDays;
    g_shortDaysInstalled = false;
}

TTarn2LibFMXCalendar::TTarn2LibFMXCalendar(QWidget* Parent)
    : QWidget(Parent), FDateTime(platform::Now()), FWheel(std::make_unique<TWheelAccumulator>())
{
    setFocusPolicy(Qt::StrongFocus);
    // The widget is still hidden, so Qt holds the resize event back until it is shown. Realign,
    // which that event runs, needs the child controls created below.
    resize(180, 160);
    const int currentYear = platform::YearOf(FDateTime);

    // 1. The header: three buttons, then the month and year choosers.
    FHeader = new QWidget(this);
    FPrev = new TCalendarPathButton(CalendarPolygon({{1, 0}, {1, 1}, {0, 0.5}}), FHeader);
    FToday = new TCalendarPathButton(
        CalendarPolygon({{229.78724, 375.76646}, {112.76595, 263.0005}, {225.53191, 145.97921}, {342.5532, 258.74517}}),
        FHeader);
    FNext = new TCalendarPathButton(CalendarPolygon({{0, 0}, {0, 1}, {1, 0.5}}), FHeader);
    FPrev->setObjectName(QStringLiteral("Prev"));
    FToday->setObjectName(QStringLiteral("Today"));
    FNext->setObjectName(QStringLiteral("Next"));
    FMonths = CalendarChooser(FHeader);
    // The month names are read once, from the process's format settings (Polish).
    for (const QString& name : platform::SystemFormatSettings().LongMonthNames)
        FMonths->addItem(name);
    FMonths->setCurrentIndex(platform::MonthOf(FDateTime) - 1);
    FYears = CalendarChooser(FHeader);
    FillYears(currentYear);
    connect(FPrev, &QAbstractButton::clicked, this, [this] { MoveMonths(-1); });
    connect(FNext, &QAbstractButton::clicked, this, [this] { MoveMonths(1); });
    connect(FToday, &QAbstractButton::clicked, this, [this] { TodayClick(); });
    connect(FMonths, &QComboBox::activated, this, [this](int Index) { MonthsChange(Index); });
    connect(FYears, &QComboBox::activated, this, [this](int Index) { YearsChange(Index); });

    // 2. The day-name row.
    FWeek = new QWidget(this);
    for (auto& label : FDayNameLabels)
        label = CalendarCellLabel(FWeek);

    // 3. The week-number column, hidden until asked for.
    FWeeks = new QWidget(this);
    for (auto& label : FWeekLabels)
        label = CalendarCellLabel(FWeeks);
    FWeeks->hide();

    // 4. The day list: 42 cells, seven to a row.
    FDays = new QListWidget(this);
    FDays->setObjectName(QStringLiteral("Days"));
    FDays->setViewMode(QListView::ListMode);
    FDays->setFlow(QListView::LeftToRight);
    FDays->setWrapping(true);
    FDays->setResizeMode(QListView::Adjust);
    FDays->setUniformItemSizes(true);
    FDays->setAlternatingRowColors(true);
    FDays->setFrameShape(QFrame::NoFrame);
    FDays->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FDays->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FDays->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    // The cells are created once, before the signals are connected; FillDays later only rewrites
    // their text and colour and relies on all 42 being there.
    for (int i = 0; i < kCellCount; ++i) {
        auto* item = new QListWidgetItem(FDays);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    connect(FDays, &QListWidget::currentRowChanged, this, [this](int Row) { DaysChange(Row); });
    connect(FDays, &QListWidget::itemClicked, this, [this] {
        if (OnClick)
            OnClick(FDays);
    });
    connect(FDays, &QListWidget::itemDoubleClicked, this, [this] {
        if (OnDblClick)
            OnDblClick(FDays);
    });
    FDays->installEventFilter(this);
    // Both are watched because wheel events arrive at the viewport while key presses arrive at the
    // list itself.
    FDays->viewport()->installEventFilter(this);

    // 5. The month.
    FFirstDayOfWeekNum = 1; // the default (locale) first day is Monday
    Realign();
    FillDays();
}

// Defined here, where the wheel accumulator is a complete type, as its unique_ptr needs in order
// to delete it.
TTarn2LibFMXCalendar::~TTarn2LibFMXCalendar() = default;

// Takes only the day from Value and keeps the time of day already held. OnDayChange stays silent
// during the call, but OnChange still runs if the date changes.
void TTarn2LibFMXCalendar::SetDate(platform::TDateTime Value)
{
    ++FDisableDayChange;
    // Before 30 December 1899 the time is subtracted from the (negative) day.
    const platform::TDateTime day = platform::DateOf(Value);
    // The magnitude alone is needed, as the next line chooses the sign: day -1 at 18:00 is -1.75,
    // not -0.25.
    const platform::TDateTime time = std::fabs(platform::TimeOf(FDateTime));
    SetDateTime(day < 0 ? day - time : day + time);
    --FDisableDayChange;
}

// Replaces date and time together. An equal value does nothing, which also ends any loop of a
// listener setting the same date again.
void TTarn2LibFMXCalendar::SetDateTime(platform::TDateTime Value)
{
    if (Value == FDateTime)
        return;
    FDateTime = Value;
    // The grid is refilled before the listeners run, so they find the controls already showing the
    // new date.
    FillDays();
    emit DataChanged();
    if (OnChange)
        OnChange(this);
}

void TTarn2LibFMXCalendar::SetFirstDayOfWeek(TCalDayOfWeek Value)
{
    if (Value == FFirstDayOfWeek)
        return;
    FFirstDayOfWeek = Value;
    // The locale's first day of the week is Monday: the runtime's settings are Polish.
    const int ordinal = Value == TCalDayOfWeek::dowLocaleDefault ? 0 : int(Value);
    // Turns the ordinal into a day number with Sunday as 0: ordinal 0 gives 8 % 7 = 1, Monday, and
    // ordinal 6 gives 14 % 7 = 0, Sunday.
    FFirstDayOfWeekNum = (ordinal + 8) % 7;
    FillDays();
}

void TTarn2LibFMXCalendar::SetTodayDefault(bool Value)
{
    FTodayDefault = Value;
    if (Value)
        SetDate(platform::Now());
}

void TTarn2LibFMXCalendar::SetWeekNumbers(bool Value)
{
    if (Value == FWeekNumbers)
        return;
    FWeekNumbers = Value;
    // Realign makes room for the column or gives it back; FillDays then shows or hides it and
    // writes its numbers.
    Realign();
    FillDays();
}

// Accepts a date, a date with time, or text in the system format. Other types and text that does
// not parse leave the date unchanged; in each case the time of day held is kept.
void TTarn2LibFMXCalendar::SetData(const QVariant& Value)
{
    switch (Value.typeId()) {
    case QMetaType::QDate:
        SetDate(platform::FromQDate(Value.toDate()));
        break;
    case QMetaType::QDateTime:
        SetDate(platform::FromQDateTime(Value.toDateTime()));
        break;
    case QMetaType::QString: {
        platform::TDateTime date = 0;
        if (platform::TryStrToDateTime(Value.toString(), date, platform::SystemFormatSettings()))
            SetDate(date);
        break;
    }
    default:
        break;
    }
}

QString TTarn2LibFMXCalendar::WeekText(int Row) const
{
    return FWeekLabels.at(size_t(Row))->text();
}

QString TTarn2LibFMXCalendar::DayNameText(int Column) const
{
    return FDayNameLabels.at(size_t(Column))->text();
}

void TTarn2LibFMXCalendar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Realign();
}

// Places everything from the current width. At 180 the buttons end at x = 63, the years start at
// 140 and the months take 68 to 135.
void TTarn2LibFMXCalendar::Realign()
{
    const int w = width();
    FHeader->setGeometry(0, 0, w, kHeaderHeight);
    int x = 0;
    for (QAbstractButton* button : {FPrev, FToday, FNext}) {
        button->move(x, 0);
        x += kHeaderHeight + 2;
    }
    const int yearsWidth = 40;
    FYears->setGeometry(w - yearsWidth, 0, yearsWidth, kHeaderHeight);
    FMonths->setGeometry(x + 5, 0, std::max(0, w - yearsWidth - x - 10), kHeaderHeight);

    const int top = kHeaderHeight + 2;
    const int left = FWeekNumbers ? kWeeksWidth : 0;
    FWeeks->setGeometry(0, top, kWeeksWidth, kRowHeight + 2 + kDaysHeight);
    // Starts below a gap as tall as the day-name row, so that each number lines up with its row of
    // days.
    for (size_t r = 0; r < FWeekLabels.size(); ++r)
        FWeekLabels[r]->setGeometry(0, kRowHeight + 2 + int(r) * kRowHeight, kWeeksWidth, kRowHeight);

    const int rowWidth = w - left;
    FWeek->setGeometry(left, top, rowWidth, kRowHeight);
    // The cells share the width; the last one takes what rounding leaves.
    const double cellWidth = rowWidth / 7.0 - 0.1;
    for (size_t k = 0; k < FDayNameLabels.size(); ++k)
        FDayNameLabels[k]->setGeometry(int(k * cellWidth), 0, int(cellWidth), kRowHeight);

    FDays->setGeometry(left, top + kRowHeight + 2, rowWidth, kDaysHeight);
    // Rounded down so that seven cells always fit: 180 / 7 gives 25, and 7 × 25 = 175. At 26 they
    // would need 182 and the row would wrap after six.
    const QSize cell(int(rowWidth / 7), kRowHeight);
    FDays->setGridSize(cell);
    for (int i = 0; i < FDays->count(); ++i)
        FDays->item(i)->setSizeHint(cell);
}

// Offers ten years either side of Year, which therefore sits at index 10. Signals are blocked here
// because FillDays does not block this chooser.
void TTarn2LibFMXCalendar::FillYears(int Year)
{
    const QSignalBlocker block(FYears);
    FYears->clear();
    for (int y = Year - 10; y <= Year + 10; ++y)
        FYears->addItem(QString::number(y));
    FYears->setCurrentIndex(10);
}

// Rewrites the whole view from FDateTime. It does not change the date, so it can be called again
// at any time.
void TTarn2LibFMXCalendar::FillDays()
{
    ++FDisableDayChange;
    // The choosers and the list are set from the date here: their change handlers are
    // for the user's choices only.
    const QSignalBlocker blockDays(FDays);
    const QSignalBlocker blockMonths(FMonths);
    const int F = FFirstDayOfWeekNum;

    // Day names: name 1 is Sunday.
    const auto& shortDays = platform::SystemFormatSettings().ShortDayNames;
    // With Monday first (F = 1), column 0 reads name 1 and column 6 wraps round to name 0, Sunday.
    for (size_t k = 0; k < FDayNameLabels.size(); ++k)
        FDayNameLabels[k]->setText(shortDays[size_t((int(k) + 7 + F) % 7)]);

    // 1.
    int year = 0, month = 0, day = 0;
    platform::DecodeDate(FDateTime, year, month, day);
    const int D = platform::DaysInAMonth(year, month);
    const int P = month == 1 ? 31 : platform::DaysInAMonth(year, month - 1);
    const platform::TDateTime first = platform::EncodeDate(year, month, 1);
    const int w = platform::DayOfWeek(first);
    // 2.
    const int L = CalendarLeadingCells(w, F, D);
    // DaysChange gets the leading count back from this tag by taking off 1 and F, so both places
    // must use the same formula.
    SetTag(FDays, L + 1 + F);
    // 3.
    const QColor text = palette().color(QPalette::Text);
    QColor dim = text;
    dim.setAlphaF(float(kDimmed));
    // March 2024 with Monday first: the 1st is a Friday, so L = 4 and P = 29. Cells 0 to 3 show 26
    // to 29, cells 4 to 34 show 1 to 31, and cells 35 to 41 show 1 to 7. The 15th is selected at
    // row 15 + 4 - 1 = 18.
    for (int i = 0; i < kCellCount; ++i) {
        QListWidgetItem* item = FDays->item(i);
        int shown = 0;
        bool inMonth = false;
        if (i < L) {
            shown = P - L + 1 + i;
        } else if (i < L + D) {
            shown = i - L + 1;
            inMonth = true;
        } else {
            shown = i - L - D + 1;
        }
        item->setText(QString::number(shown));
        item->setForeground(inMonth ? text : dim);
        item->setData(Qt::UserRole, inMonth ? 1.0 : kDimmed);
    }
    // 4. Each row shows the ISO week of its Thursday.
    FWeeks->setVisible(FWeekNumbers);
    if (FWeekNumbers) {
        // Column of Thursday: 3 when the week starts on Monday, 4 when it starts on Sunday. Adding
        // it to the row's first date gives the day whose ISO week is shown.
        const int thursday = (4 - F + 7) % 7;
        for (int r = 0; r < 6; ++r)
            FWeekLabels[size_t(r)]->setText(QString::number(IsoWeekOf(first - L + r * 7 + thursday)));
    }
    // 5.
    FDays->setCurrentRow(day + L - 1);
    FMonths->setCurrentIndex(month - 1);
    FillYears(year);
    --FDisableDayChange;
}

// Reports a day the user picked. It is called after the date is set, and stays silent while
// SetDate or FillDays is at work.
void TTarn2LibFMXCalendar::DoDayChange()
{
    if (FDisableDayChange == 0 && OnDayChange)
        OnDayChange(this);
}

void TTarn2LibFMXCalendar::MoveMonths(int Months)
{
    // The month increment raises outside the years 1 to 9999: stay where we are there.
    const int target = platform::YearOf(FDateTime) * 12 + platform::MonthOf(FDateTime) - 1 + Months;
    // Counted in months, January of year 1 is 12 and December 9999 is 119999, so one step further,
    // 120000, is refused.
    if (target < 12 || target >= 10000 * 12)
        return;
    SetDate(platform::IncMonth(FDateTime, Months));
}

// Runs when the current cell changes by mouse or keyboard. A cell of a neighbouring month leaves
// the date alone, yet OnDayChange is still raised.
void TTarn2LibFMXCalendar::DaysChange(int Row)
{
    if (Row < 0)
        return;
    int year = 0, month = 0, day = 0;
    platform::DecodeDate(FDateTime, year, month, day);
    // Undoes the tag of FillDays: with L = 4 and F = 1 the tag is 6, so row 18 gives 18 - 4 + 1 =
    // 15.
    const int picked = Row - (TagOf(FDays) - 1 - FFirstDayOfWeekNum) + 1;
    if (picked >= 1 && picked <= platform::DaysInAMonth(year, month))
        SetDateTime(platform::EncodeDate(year, month, picked));
    DoDayChange();
}

// Index counts from 0 for January. The new date is built without a time part, so the time becomes
// midnight.
void TTarn2LibFMXCalendar::MonthsChange(int Index)
{
    if (Index < 0)
        return;
    int year = 0, month = 0, day = 0;
    platform::DecodeDate(FDateTime, year, month, day);
    // The 31st in a 30-day month (or 29 February in a common year) becomes the month's
    // last day.
    SetDateTime(platform::EncodeDate(year, Index + 1, std::min(day, platform::DaysInAMonth(year, Index + 1))));
}

void TTarn2LibFMXCalendar::YearsChange(int Index)
{
    bool ok = false;
    const int chosen = FYears->itemText(Index).toInt(&ok);
    // Near the ends of the calendar the list also offers years outside 1 to 9999, such as -5 when
    // the year is 5; those cannot be encoded and are ignored.
    if (!ok || chosen < 1 || chosen > 9999)
        return;
    int year = 0, month = 0, day = 0;
    platform::DecodeDate(FDateTime, year, month, day);
    SetDateTime(platform::EncodeDate(chosen, month, std::min(day, platform::DaysInAMonth(chosen, month))));
}

void TTarn2LibFMXCalendar::TodayClick()
{
    SetDate(platform::Now());
    // Called separately because SetDate keeps the day event silent; it is raised even if today was
    // already selected.
    DoDayChange();
}

void TTarn2LibFMXCalendar::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    // Hands the focus on to the day list, where arrow and paging keys are handled.
    if (FDays->isVisible() && FDays->isEnabled() && FDays->focusPolicy() != Qt::NoFocus)
        FDays->setFocus();
}

void TTarn2LibFMXCalendar::wheelEvent(QWheelEvent* Event)
{
    // A month per notch of 120, the small deltas of fine wheels gathered.
    const int notches = FWheel->Notches(Event->angleDelta().y());
    // Turning the wheel up gives a positive count and goes back in time, hence the minus.
    if (notches != 0)
        MoveMonths(-notches);
    // Accepted even when no full notch has gathered, so that a parent does not scroll in the
    // meantime.
    Event->accept();
}

bool TTarn2LibFMXCalendar::eventFilter(QObject* Watched, QEvent* Event)
{
    // Taken before the list sees it, so the wheel changes the month instead of scrolling the
    // cells.
    if (Watched == FDays->viewport() && Event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(Event));
        return true;
    }
    if (Watched == FDays && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // With Ctrl the paging keys move by a year. Returning true below keeps the list from also
        // moving its current cell, which would pick another day.
        const int step = key->modifiers().testFlag(Qt::ControlModifier) ? 12 : 1;
        if (key->key() == Qt::Key_PageDown) {
            MoveMonths(step);
            return true;
        }
        if (key->key() == Qt::Key_PageUp) {
            MoveMonths(-step);
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

} // namespace editor
