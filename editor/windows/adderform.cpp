/*
 * Edits a numeric field's amount as a list of described parts in a grid, with the running sum
 * below. ShowAdderForm sets the field and the separators, fills the grid and runs the window
 * modally. The cells hold amounts with the user's separators and the adder gets them with a fixed
 * internal pair, so amounts cross through ToInternal or FromInternal. A finished cell edit
 * rebuilds the adder from the grid, and the total is read from the adder, not from the cells.
 * Closing runs through done, which on a rejection puts back the text form noted by SetDataField.
 */
#include "editor/windows/adderform.h"

#include "core/text/numberutils.h"
#include "editor/controls/grids.h"
#include "editor/controls/resourceform.h"
#include "editor/windows/fieldwindows.h"
#include "editor/windows/placement.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace editor {

namespace {

// The separators of the amounts held in the adder: the middle dot and the no-break space. They do
// not depend on the user's settings, and both directions of the conversion must use this same
// pair.
const QChar kAdderInternalDecimal = QChar(0x00B7);
const QChar kAdderInternalThousand = QChar(0x00A0);
constexpr int kAdderRows = 99;
constexpr int kAdderColLp = 0;
constexpr int kAdderColOpis = 1;
constexpr int kAdderColKwota = 2;

QString AdderCellText(const TFMXStringGrid* Grid, int Row, int Col)
{
    const QTableWidgetItem* item = Grid->item(Row, Col);
    return item ? item->text() : QString();
}

void AdderSetCell(TFMXStringGrid* Grid, int Row, int Col, const QString& Text)
{
    // A cell that already has an item keeps it, and with it the item's flags; a fresh item in the
    // number column would be editable.
    if (QTableWidgetItem* item = Grid->item(Row, Col))
        item->setText(Text);
    else
        Grid->setItem(Row, Col, new QTableWidgetItem(Text));
}

// The "Lp." cells exist in every row and are never edited.
void AdderMakeNumberCells(TFMXStringGrid* Grid, int From)
{
    // From has to be the first row without cells: setItem deletes the item it replaces, number and
    // all.
    for (int row = From; row < Grid->rowCount(); ++row) {
        auto* item = new QTableWidgetItem;
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        Grid->setItem(row, kAdderColLp, item);
    }
}

QPushButton* AdderButton(QWidget* Parent, const char* Name, const QString& Text, int X)
{
    auto* button = new QPushButton(Text, Parent);
    button->setObjectName(QLatin1String(Name));
    button->setGeometry(X, 20, 80, 22);
    // Push buttons in a QDialog are auto-default, and a focused one would then take Enter; with
    // this off, Enter stays with bOK, the default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TAdderForm::TAdderForm(QWidget* Parent) : QDialog(Parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TAdderForm"));
    SetStyleName(this, QStringLiteral("backgroundstyle"));
    setWindowTitle(QStringLiteral("Sumator..."));
    resize(300, 409);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setFixedHeight(65);
    lTop = new QLabel(QStringLiteral("-"), pTop);
    lTop->setObjectName(QStringLiteral("lTop"));
    lTop->setWordWrap(true);
    lTop->setTextFormat(Qt::PlainText);
    lTop->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont topFont = lTop->font();
    topFont.setPixelSize(12);
    lTop->setFont(topFont);
    layout->addWidget(pTop);

    grid = new TFMXStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    SetStyleName(grid, QStringLiteral("gridStyle"));
    grid->verticalHeader()->setMinimumSectionSize(0);
    grid->verticalHeader()->setDefaultSectionSize(21);
    // The current cell is not shown selected.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    auto* lp = new TFMXStringColumn(QStringLiteral("Lp."));
    lp->ReadOnly = true;
    lp->Width = 30;
    auto* opis = new TFMXStringColumn(QStringLiteral("Opis"));
    opis->WidthAutoSize = true;
    auto* kwota = new TFMXFloatColumn(QStringLiteral("Kwota"));
    kwota->Width = 90;
    kwota->SetAutoThousand(true);
    grid->AddColumn(lp);
    grid->AddColumn(opis);
    grid->AddColumn(kwota);
    grid->setRowCount(kAdderRows);
    AdderMakeNumberCells(grid, 0);
    grid->OnEdititingDone = [this](TFMXStringGrid*) { RecalcAdder(); };
    layout->addWidget(grid, 1);

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    pBottom->setFixedHeight(46);
    Label1 = new QLabel(QStringLiteral("Razem:"), pBottom);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont totalFont(QStringLiteral("Arial"));
    totalFont.setPixelSize(12);
    totalFont.setBold(true);
    Label1->setFont(totalFont);
    bOK = AdderButton(pBottom, "bOK", QStringLiteral("Akceptuj"), 7);
    SetStyleName(bOK, QStringLiteral("AcceptButton"));
    bOK->setDefault(true);
    Button1 = AdderButton(pBottom, "Button1", QStringLiteral("Anuluj"), 95);
    SetStyleName(Button1, QStringLiteral("CancelButton"));
    bErase = AdderButton(pBottom, "bErase", QStringLiteral("Usuń"), 184);
    PopupMenu1 = new QMenu(bErase);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = PopupMenu1->addAction(QStringLiteral("Usuń sumator"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    layout->addWidget(pBottom);

    connect(bOK, &QPushButton::clicked, this, [this] { AcceptClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(bErase, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(bErase->mapToGlobal(QPoint(0, bErase->height()))); });
    connect(MenuItem1, &QAction::triggered, this, [this] { EraseAdder(); });
    UpdateLayout();
}

TAdderForm::~TAdderForm()
{
    // Removing the rows may end an open edit; with the callback still set, RecalcAdder could then
    // rebuild the field's adder from an emptied grid.
    grid->OnEdititingDone = nullptr;
    grid->setRowCount(0);
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> TAdderForm::Adder() const
{
    return FDataField ? FDataField->GetAdder() : nullptr;
}

QString TAdderForm::ToInternal(const QString& Amount) const
{
    // With a dot for thousands and a comma for decimals, 1.234,50 becomes 1, a no-break space,
    // 234, a middle dot and 50.
    return core::ReplaceNumberSeparators(Amount, FDecimalSeparator, FThousandSeparator, kAdderInternalDecimal,
                                         kAdderInternalThousand);
}

QString TAdderForm::FromInternal(const QString& Amount) const
{
    return core::ReplaceNumberSeparators(Amount, kAdderInternalDecimal, kAdderInternalThousand, FDecimalSeparator,
                                         FThousandSeparator);
}

void TAdderForm::SetDataField(interfaces::IFormularzeZUV_DataField* Value)
{
    FDataField = Value;
    if (FDataField) {
        const QString symbol = platform::Trim(FDataField->UserSymbol());
        QString caption = FDataField->Caption().replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        // For the symbol "12" and the caption "12. Income", the symbol goes first, leaving ".
        // Income", then the dot, so the label reads "12 - Income".
        if (caption.startsWith(symbol)) {
            caption = platform::Trim(caption.mid(symbol.size()));
            if (caption.startsWith(QLatin1Char('.')))
                caption = platform::Trim(caption.mid(1));
        }
        lTop->setText(symbol + QStringLiteral(" - ") + caption);
        setWindowTitle(QStringLiteral("Sumator do pola:"));
        const auto adder = Adder();
        // Has to be taken before the first edit, because RecalcAdder overwrites the adder while
        // the window is still open.
        FOrgAdderString = adder ? adder->GetAsString() : QString();
    } else {
        lTop->clear();
        setWindowTitle(QStringLiteral("Sumator..."));
    }
    UpdateLayout();
}

void TAdderForm::SetEditingReadOnly(bool Value)
{
    FReadOnly = Value;
    grid->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers
                                : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    // Tab's walk enters only the columns that are not read-only.
    grid->Column(kAdderColOpis)->ReadOnly = Value;
    grid->Column(kAdderColKwota)->ReadOnly = Value;
    UpdateLayout();
}

void TAdderForm::UpdateLayout()
{
    bErase->setEnabled(!FReadOnly);
    bOK->setEnabled(!FReadOnly);
    // The text is measured at 80% of the window's width but shown at the width less 6, so the
    // height errs on the tall side. A window 300 wide wraps at 240 and shows in 294; a measured
    // height of 30 gives a panel of 45 and a label of 40.
    const int wrapWidth = qMax(1, int(0.8 * width()));
    const int h =
        lTop->fontMetrics().boundingRect(QRect(0, 0, wrapWidth, 100000), Qt::TextWordWrap, lTop->text()).height();
    pTop->setFixedHeight(h + 15);
    lTop->setGeometry(3, 0, qMax(0, width() - 6), h + 10);
    Label1->setGeometry(0, 0, qMax(0, pBottom->width() - 7), 20);
}

void TAdderForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    UpdateLayout();
}

void TAdderForm::FillGrid()
{
    // The float columns get the separators before any amount is written, and FromInternal uses the
    // same two, so both separator setters must be called before FillGrid.
    for (int col = 0; col < grid->ColumnCount(); ++col)
        if (auto* floats = qobject_cast<TFMXFloatColumn*>(grid->Column(col))) {
            floats->DecimalSeparator = FDecimalSeparator;
            floats->ThousandSeparator = FThousandSeparator;
        }
    const auto adder = Adder();
    const int count = adder ? adder->Count() : 0;
    // The grid only grows here: 120 entries turn 99 rows into 120, and just the new rows, 99 to
    // 119 counted from 0, get number cells, so the existing ones survive.
    auto growTo = [this](int Rows) {
        if (grid->rowCount() < Rows) {
            const int old = grid->rowCount();
            grid->setRowCount(Rows);
            AdderMakeNumberCells(grid, old);
        }
    };
    growTo(count);
    auto numberRows = [this] {
        for (int row = 0; row < grid->rowCount(); ++row)
            AdderSetCell(grid, row, kAdderColLp, QString::number(row + 1) + QLatin1Char('.'));
    };
    const QString inputText = FDataField ? FDataField->GetInputText() : QString();
    if (count > 0) {
        numberRows();
        for (int i = 0; i < count; ++i) {
            const auto item = adder->GetItems(i);
            AdderSetCell(grid, i, kAdderColOpis, item->GetText());
            AdderSetCell(grid, i, kAdderColKwota, FromInternal(item->GetFormula()));
        }
    } else if (!inputText.isEmpty()) {
        growTo(2);
        numberRows();
        AdderSetCell(grid, 0, kAdderColOpis, QString());
        // The typed amount goes into the grid alone; the adder receives it with the next
        // RecalcAdder or AcceptClick.
        AdderSetCell(grid, 0, kAdderColKwota, FromInternal(inputText));
    }
    UpdateTotal();
}

void TAdderForm::UpdateTotal()
{
    const auto adder = Adder();
    platform::TFormatSettings fs;
    fs.DecimalSeparator = FDecimalSeparator;
    fs.ThousandSeparator = FThousandSeparator;
    // The ffGeneral format writes no thousands separators, so the text passes through
    // FormatNumbersInText with both separators afterwards. Without an adder the total is 0.
    const QString sum =
        platform::FloatToStrF(adder ? adder->GetSum() : 0, platform::TFloatFormat::ffGeneral, 10, 0, fs);
    Label1->setText(QStringLiteral("Razem: ") + core::FormatNumbersInText(sum, FDecimalSeparator, FThousandSeparator));
}

void TAdderForm::RecalcAdder()
{
    if (const auto adder = Adder()) {
        // The adder is emptied and refilled in row order, blank rows included, so that entry i
        // stays grid row i while the window is open. Three filled rows in a grid of 99 still make
        // 99 calls of Add.
        adder->Clear();
        for (int row = 0; row < grid->rowCount(); ++row)
            adder->Add(AdderCellText(grid, row, kAdderColOpis), ToInternal(AdderCellText(grid, row, kAdderColKwota)));
    }
    UpdateTotal();
}

bool TAdderForm::IsCellEdited() const
{
    return grid->IsEditing();
}

void TAdderForm::AcceptClick()
{
    if (IsCellEdited()) {
        // Enter commits the cell through its editor; the window stays open.
        QWidget* cell = qobject_cast<TFMXTextCell*>(focusWidget());
        // The focus widget is the last focused child, which is already the button if the click
        // moved the focus; the open cell is then looked up in the grid.
        if (!cell)
            cell = grid->findChild<TFMXTextCell*>();
        if (cell) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            // sendEvent delivers at once, so the cell has handled Enter before RecalcAdder reads
            // the grid; a posted event would come too late.
            QCoreApplication::sendEvent(cell, &enter);
        }
        setResult(0);
        RecalcAdder();
        grid->setFocus();
        return;
    }
    if (const auto adder = Adder()) {
        adder->Clear();
        // Unlike RecalcAdder, this leaves out rows with neither text nor amount: three filled rows
        // of 99 give three entries. A description without an amount is kept.
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QString text = AdderCellText(grid, row, kAdderColOpis);
            const QString amount = AdderCellText(grid, row, kAdderColKwota);
            if (!text.isEmpty() || !amount.isEmpty())
                adder->Add(text, ToInternal(amount));
        }
    }
    done(QDialog::Accepted);
}

void TAdderForm::EraseAdder()
{
    if (const auto adder = Adder())
        adder->Clear();
    // The result is Accepted because done would answer Rejected by restoring the list just
    // cleared.
    done(QDialog::Accepted);
}

// QDialog's reject ends here too, so Escape restores the adder just as Button1 does. While a cell
// is being edited the window does not close: the focus moves to bOK and the call returns before
// any restoring.
void TAdderForm::done(int Result)
{
    if (IsCellEdited()) {
        bOK->setFocus();
        return;
    }
    // The adder changed with every cell edit: cancelling puts its first form back.
    if (Result == QDialog::Rejected)
        if (const auto adder = Adder())
            adder->SetAsString(FOrgAdderString);
    QDialog::done(Result);
}

void TAdderForm::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Menu) {
        PopupMenu1->popup(bErase->mapToGlobal(QPoint(0, bErase->height())));
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TAdderForm::UpdatePosition()
{
    if (FIsUpdatePosition || !FControl)
        return;
    setUpdatesEnabled(false);
    // Frame rectangles: the window's edges, not its client area's, are kept inside.
    const QRect control = ControlScreenRect(FControl);
    const QWidget* owner = ControlWindow(FControl);
    const QRect form = owner->frameGeometry();
    // Not shown yet, the window has no frame: the owner's frame stands in for it.
    QSize size = frameGeometry().size();
    // An owner of 800 by 600 with a client area of 784 by 561 adds 16 and 39, so the 300 by 409
    // window is placed as 316 by 448.
    if (!isVisible())
        size += QSize(form.width() - owner->width(), form.height() - owner->height());
    int top = control.y() + control.height() + 3;
    // The window moves up to end at the owner's bottom edge, even if it then covers the control. A
    // control ending at 700 gives 703; with a height of 448 and the owner ending at 900, the top
    // becomes 452.
    if (top + size.height() > form.y() + form.height())
        top = form.y() + form.height() - size.height();
    top = qMax(top, form.y());
    int left = control.x();
    if (left + size.width() > form.x() + form.width())
        left = form.x() + form.width() - size.width();
    left = qMax(left, form.x());
    move(left, top);
    setUpdatesEnabled(true);
    FIsUpdatePosition = true;
}

bool ShowAdderForm(const QString& Caption, QWidget* Control, interfaces::IFormularzeZUV_DataField* DataField,
                   QChar DecimalSeparator, QChar ThousandSeparator, bool ReadOnly)
{
    TAdderForm form(ControlWindow(Control));
    form.setWindowTitle(Caption);
    form.SetControl(Control);
    form.SetDataField(DataField);
    form.SetDecimalSeparator(DecimalSeparator);
    form.SetThousandSeparator(ThousandSeparator);
    form.FillGrid();
    form.UpdatePosition();
    form.SetEditingReadOnly(ReadOnly);
    // Erasing ends as Accepted too, so true can also mean an emptied list; the caller has to read
    // the adder to tell the two apart.
    return platform::UIServices().ExecModal(&form) == QDialog::Accepted;
}

} // namespace editor
