#pragma once
// The question whether several documents go into one PDF file or into separate files.
// One dialog is made on first use and kept for the life of the process (closing only
// hides it), so the last choice is offered again next time.
#include <QDialog>

class QRadioButton;
class QPushButton;

namespace print {

class TVKD2SavePDFQuery : public QDialog
{
    Q_OBJECT
public:
    explicit TVKD2SavePDFQuery(QWidget* Parent = nullptr);

    QRadioButton* c_OneFile = nullptr;
    QRadioButton* c_ManyFiles = nullptr;
    QPushButton* b_Save = nullptr;
    QPushButton* b_Cancel = nullptr;
};

// Asks the question over the active window; true when the user pressed "Zapisz", with
// OneFile the state of "W jednym pliku" (read it only then).
bool ExecuteSavePDFQuery(bool& OneFile);
// The process's dialog, made on first use.
TVKD2SavePDFQuery& SavePDFQuery();
// Tests: forget the dialog and its last choice.
void ResetSavePDFQueryForTests();

} // namespace print
