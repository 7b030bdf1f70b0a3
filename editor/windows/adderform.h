#pragma once

// The adder window: the value of a numeric field made the sum of a list of described
// amounts, like a small adding machine. The list and its sum live in the field's adder;
// the window changes it after every cell edit, keeps it on "Akceptuj" (less the empty
// rows) and puts its starting text form back on "Anuluj".

#include "interfaces/enginedocument.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QMenu;
class QAction;
class QPushButton;

namespace editor {

class TFMXStringGrid;

class TAdderForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAdderForm(QWidget* Parent = nullptr);
    ~TAdderForm() override;

    interfaces::IFormularzeZUV_DataField* DataField() const { return FDataField.Get(); }
    // Shows the field's symbol and caption on top and notes the adder's text form to
    // restore on cancel.
    void SetDataField(interfaces::IFormularzeZUV_DataField* Value);
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* Value) { FControl = Value; }
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar Value) { FDecimalSeparator = Value; }
    QChar ThousandSeparator() const { return FThousandSeparator; }
    void SetThousandSeparator(QChar Value) { FThousandSeparator = Value; }
    bool EditingReadOnly() const { return FReadOnly; }
    void SetEditingReadOnly(bool Value);

    // Fills the grid from the adder (or the field's typed amount) and shows the total.
    void FillGrid();
    // Opens the window 3 below the control, kept inside the control's window (once).
    void UpdatePosition();
    // The adder rebuilt from every row, empty ones too, and the total refreshed.
    void RecalcAdder();

    TFMXStringGrid* Grid() const { return grid; }
    QLabel* TopLabel() const { return lTop; }
    QLabel* TotalLabel() const { return Label1; }
    QPushButton* AcceptButton() const { return bOK; }
    QPushButton* CancelButton() const { return Button1; }
    QPushButton* EraseButton() const { return bErase; }
    QMenu* EraseMenu() const { return PopupMenu1; }

    void done(int Result) override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> Adder() const;
    void UpdateLayout();
    void UpdateTotal();
    void AcceptClick();
    void EraseAdder();
    bool IsCellEdited() const;
    QString ToInternal(const QString& Amount) const;
    QString FromInternal(const QString& Amount) const;

    QWidget* pTop = nullptr;
    QLabel* lTop = nullptr;
    TFMXStringGrid* grid = nullptr;
    QWidget* pBottom = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* bErase = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem1 = nullptr;

    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> FDataField;
    QPointer<QWidget> FControl;
    QChar FThousandSeparator = QChar(0xA0);
    QChar FDecimalSeparator = QLatin1Char(',');
    QString FOrgAdderString;
    bool FIsUpdatePosition = false;
    bool FReadOnly = false;
};

} // namespace editor
