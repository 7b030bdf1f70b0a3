#pragma once
// The PDF settings dialog: the sheet and margins of the PDF pages (typed, chosen from a
// short list, or taken from a pattern printer), the folder of the files, and what
// happens after writing (open the file, show the folder, mail the file).
#include "print/engine/printerclasses.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace print {

class TPDFPrinterSetupForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPDFPrinterSetupForm(QWidget* Parent = nullptr);
    ~TPDFPrinterSetupForm() override;

    // Shows the form modally (through the UI services); true when closed with OK.
    bool Execute();
    // The dialog's pattern printer, on a printer device of its own: choosing a pattern
    // printer here leaves the program's printer selection alone.
    TTARN2LIBPrinter& Printer();
    bool UsePrinter() const { return FUsePrinter; }
    // True selects "Pobrany z drukarki" and refreshes; false selects the entry that
    // matches the typed sheet without a refresh.
    void SetUsePrinter(bool Value);

    // The five comma texts of the size list.
    const QStringList& SizeList() const { return FSizeList; }

    QComboBox* c_PaperSize = nullptr;
    QSpinBox* e_SheetWidth = nullptr;
    QSpinBox* e_SheetHeight = nullptr;
    QSpinBox* e_MargTop = nullptr;
    QSpinBox* e_MargBottom = nullptr;
    QSpinBox* e_MargLeft = nullptr;
    QSpinBox* e_MargRight = nullptr;
    QComboBox* c_PrinterList = nullptr;
    QPushButton* b_printerSetup = nullptr;
    QCheckBox* cb_ViewPDF_default = nullptr;
    QGroupBox* gb_Folders = nullptr;
    QRadioButton* rb_tempDir = nullptr;
    QRadioButton* rb_Folder = nullptr;
    QLineEdit* e_FolderName = nullptr;
    QPushButton* b_FolderName = nullptr;
    QCheckBox* c_OpenFolder = nullptr;
    QCheckBox* c_emailAttached = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void UpdateForm();
    void SizeEdited();
    void SelectMatchingSize();
    void PrinterChosen();
    void PrinterSetupClicked();
    void FolderClicked();
    void SelectPrinterName(const QString& Name);
    static int SizeNumber(const QString& CommaText, int Index);

    QStringList FSizeList;
    std::unique_ptr<TPrinterDevice> FPrinterDevice;
    std::unique_ptr<TTARN2LIBPrinter> FPrinter;
    bool IsUpdateForm = false;
    bool FUsePrinter = false;
    bool FSettingSize = false;
    QList<QLabel*> FLabels;
};

// The round trip of the PDF printer's settings through the dialog; true on OK. On
// Cancel nothing of the printer changes, except that a pattern printer that cannot be
// taken again is forgotten.
bool ExecutePdfPrinterSetup(TTARN2LIBPDFPrinter& APrinter, QWidget* Parent);

} // namespace print
