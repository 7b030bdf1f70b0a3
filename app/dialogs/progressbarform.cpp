/*
 * Shows the steps of a running job as coloured rows under two bars and hands the user's break
 * request back to the caller. ProgressEvent updates a row and a bar, ProgressEvent0 a bar alone;
 * both then let pending events run, except on a finished last step. A click handled there sets
 * FBreak, which the same call copies into the caller's Break. Report lines gather apart in FRaport
 * and reach the list when EndProgress runs. Clear resets the rows, the error count and the break
 * request but not FRaport, so reusing the window also takes RaportClear.
 */
#include "app/dialogs/progressbarform.h"
#include "app/main/placement.h"

#include "platform/os/uiservices.h"
#include "platform/runtime/stringlist.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

namespace {

// The status is kept in the item itself, so that SetRowStatus and ProgressEvent can compare it
// with the incoming one.
constexpr int kStatusRole = Qt::UserRole + 1;

QColor StatusColour(TProgressPositionStatus Status, const QPalette& Palette)
{
    switch (Status) {
    case TProgressPositionStatus::pps_ok:
        return Qt::darkGreen;
    case TProgressPositionStatus::pps_err:
        return Qt::red;
    // pps_work lands here and takes the palette's text colour, so such rows follow the theme.
    default:
        return Palette.color(QPalette::WindowText);
    }
}

bool Finished(TProgressPositionStatus Status)
{
    return Status == TProgressPositionStatus::pps_ok || Status == TProgressPositionStatus::pps_err;
}

} // namespace

TProgressbarForm::TProgressbarForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ProgressbarForm"));
    setWindowTitle(platform::UIServices().ApplicationTitle());
    resize(520, 400);
    Label1 = new QLabel(QStringLiteral("Postęp..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    l_Err = new QLabel(QStringLiteral("Wystąpił błędy"), this);
    l_Err->setObjectName(QStringLiteral("l_Err"));
    l_Err->setStyleSheet(QStringLiteral("color: red"));
    l_Err->hide();
    b_Break = new QPushButton(QStringLiteral("Przerwij"), this);
    b_Break->setObjectName(QStringLiteral("b_Break"));
    ProgressBar0 = new QProgressBar(this);
    ProgressBar0->setObjectName(QStringLiteral("ProgressBar0"));
    // Stays hidden until the first ProgressEvent0 call, so a job with one level shows one bar.
    // Clear does not hide it again.
    ProgressBar0->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    b_copy = new QPushButton(QStringLiteral("Kopiuj / Zapisz"), this);
    b_copy->setObjectName(QStringLiteral("b_copy"));
    b_copy->hide();
    PopupMenu = new QMenu(this);
    QAction* pm_Copy = PopupMenu->addAction(QStringLiteral("Kopiuj do schowka"));
    pm_Copy->setObjectName(QStringLiteral("pm_Copy"));
    QAction* pm_Save = PopupMenu->addAction(QStringLiteral("Zapisz w pliku"));
    pm_Save->setObjectName(QStringLiteral("pm_Save"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar0);
    layout->addWidget(ProgressBar1);
    layout->addWidget(ListBox1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(l_Err);
    bottom->addStretch(1);
    bottom->addWidget(b_copy);
    bottom->addWidget(b_Break);
    layout->addLayout(bottom);

    connect(b_Break, &QPushButton::clicked, this, &TProgressbarForm::b_BreakClick);
    connect(b_copy, &QPushButton::clicked, this, [this] { PopupMenu->popup(QCursor::pos()); });
    connect(pm_Copy, &QAction::triggered, this, &TProgressbarForm::pm_CopyClick);
    connect(pm_Save, &QAction::triggered, this, &TProgressbarForm::pm_SaveClick);
}

TProgressbarForm::~TProgressbarForm() = default;

QString TProgressbarForm::TextTop() const
{
    return Label1->text();
}

void TProgressbarForm::SetTextTop(const QString& Value)
{
    Label1->setText(Value);
}

void TProgressbarForm::showEvent(QShowEvent* Event)
{
    // Centred over the parent, else over the screen's work area.
    const QWidget* parent = parentWidget();
    // Without a parent, or with one of empty size, area is empty here and the primary screen's
    // work area takes its place.
    QRect area = parent ? parent->frameGeometry() : QRect();
    if (area.isEmpty())
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    if (!area.isEmpty())
        CentreWindowOver(this, area);
    // Each showing drops an earlier break request. The button's close state is not touched here;
    // Clear resets that.
    FBreak = false;
    QDialog::showEvent(Event);
}

void TProgressbarForm::Clear()
{
    b_Break->setText(QStringLiteral("Przerwij"));
    FBreakIsClose = false;
    ListBox1->clear();
    // A range of 0 to 0 shows the bar as busy until BarStep sets the real maximum. The value has
    // to go back as well, because BarStep moves a bar only forward.
    ProgressBar1->setMaximum(0);
    ProgressBar1->setValue(0);
    FErrorCount = 0;
    l_Err->hide();
    FBreak = false;
    b_copy->hide();
}

void TProgressbarForm::b_BreakClick()
{
    // The first click only records the request and turns the button into a close button; the next
    // one closes the window. After EndProgress the first click already closes it.
    if (FBreakIsClose) {
        done(QDialog::Rejected);
        hide();
        return;
    }
    b_Break->setText(QStringLiteral("Zamknij"));
    FBreakIsClose = true;
    FBreak = true;
}

void TProgressbarForm::AddRow(const QString& Text, TProgressPositionStatus Status)
{
    auto* item = new QListWidgetItem(Text, ListBox1);
    item->setData(kStatusRole, int(Status));
    item->setForeground(StatusColour(Status, palette()));
    // Making the new row current scrolls the list to it, so the view follows the job.
    ListBox1->setCurrentItem(item);
    b_copy->show();
}

void TProgressbarForm::SetRowStatus(int Row, TProgressPositionStatus Status)
{
    // A row that does not exist gives null and ends the call. So does an unchanged status: pps_err
    // sent twice for one row counts one error.
    QListWidgetItem* item = ListBox1->item(Row);
    if (!item || item->data(kStatusRole).toInt() == int(Status))
        return;
    item->setData(kStatusRole, int(Status));
    item->setForeground(StatusColour(Status, palette()));
    if (Status == TProgressPositionStatus::pps_err)
        ++FErrorCount;
    // The count is not lowered when a failed row later becomes pps_ok, so the error label stays
    // until Clear.
    l_Err->setVisible(FErrorCount > 0);
}

void TProgressbarForm::BarStep(QProgressBar* Bar, int Position, int Max, bool& Break, TProgressPositionStatus Status)
{
    Bar->setMaximum(Max);
    // With the bar at 4, a late Position of 3 changes nothing.
    if (Position > Bar->value())
        Bar->setValue(Position);
    // Step 5 of 5 with pps_ok neither runs events nor writes Break, so the caller's flag keeps its
    // value. Step 5 of 5 with pps_work does both.
    if (!(Position == Max && Finished(Status))) {
        QCoreApplication::processEvents();
        // Read after processEvents, since a waiting click is handled inside that call.
        Break = FBreak;
    }
}

void TProgressbarForm::ProgressEvent(int Position, int Max, bool& Break, TProgressPositionStatus Status,
                                     const QString& Text)
{
    const int row = Position - 1;
    // Position counts from 1, rows from 0. With two rows, Position 3 adds a third; with three rows
    // it updates the one at index 2. Position 0 takes neither branch and reaches only the bar.
    if (ListBox1->count() < Position) {
        AddRow(Text, Status);
        if (Status == TProgressPositionStatus::pps_err) {
            // AddRow does not count errors, so it is done here; the report rows that EndProgress
            // adds therefore stay out of ErrorCount.
            ++FErrorCount;
            l_Err->show();
        }
    } else if (Position > 0) {
        const auto current = TProgressPositionStatus(ListBox1->item(row)->data(kStatusRole).toInt());
        // A row that was done or failed and now reports work again means a restart: after five
        // finished rows, Position 1 with pps_work empties the list and leaves one row.
        if (Status == TProgressPositionStatus::pps_work && current != TProgressPositionStatus::pps_work) {
            // A new run begins with this row.
            Clear();
            AddRow(Text.isEmpty() ? QString() : Text, Status);
        } else {
            // An empty Text keeps the row's earlier text, so a call can change the status alone.
            if (!Text.isEmpty())
                ListBox1->item(row)->setText(Text);
            SetRowStatus(row, Status);
        }
    }
    BarStep(ProgressBar1, Position, Max, Break, Status);
}

void TProgressbarForm::ProgressEvent0(int Position, int Max, bool& Break, TProgressPositionStatus Status,
                                      const QString&)
{
    ProgressBar0->show();
    BarStep(ProgressBar0, Position, Max, Break, Status);
}

void TProgressbarForm::RaportEvent(const QString& Text, bool IsError)
{
    const auto status = IsError ? TProgressPositionStatus::pps_err : TProgressPositionStatus::pps_work;
    for (const auto& line : FRaport)
        if (line.first == Text && line.second == status)
            return;
    FRaport.emplace_back(Text, status);
}

void TProgressbarForm::EndProgress()
{
    b_Break->setText(QStringLiteral("Zamknij"));
    FBreakIsClose = true;
    // Has to precede the check for an empty report: a break by itself is enough to produce one.
    if (FBreak && !FBreakRaportText.isEmpty())
        RaportEvent(FBreakRaportText, true);
    if (FRaport.empty())
        return;
    AddRow(QStringLiteral("****************** RAPORT *******************"), TProgressPositionStatus::pps_work);
    for (const auto& line : FRaport)
        AddRow(line.first, line.second);
    AddRow(QStringLiteral("************** KONIEC RAPORTU ***************"), TProgressPositionStatus::pps_work);
    ListBox1->scrollToBottom();
    ListBox1->clearSelection();
    b_copy->show();
}

QString TProgressbarForm::RowsText() const
{
    platform::TStringList rows;
    for (int i = 0; i < ListBox1->count(); ++i)
        rows.Add(ListBox1->item(i)->text());
    return rows.Text();
}

void TProgressbarForm::pm_CopyClick()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(RowsText());
}

void TProgressbarForm::pm_SaveClick()
{
    // Nothing is written when the dialog returns false; otherwise the saved file is opened at
    // once.
    QString fileName;
    if (!platform::UIServices().SaveFileDialog(QString(), QStringLiteral("plik tekstowy|*.txt|wszystkie|*.*"),
                                               QStringLiteral("TXT"), fileName))
        return;
    platform::TStringList rows;
    rows.SetText(RowsText());
    rows.SaveToFile(fileName);
    platform::UIServices().OpenDocument(fileName);
}

} // namespace app
