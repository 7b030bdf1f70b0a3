#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace editor {
class TFMErrorBox;
}

namespace app {

// The question before printing with errors present: the messages of the window's
// error box, "OK" to print all the same, "Wróć" to go back to them. A link clicked
// in the list also goes back, and then to the linked field.
class TErrorsExistsQueryForm : public QDialog
{
    Q_OBJECT

public:
    explicit TErrorsExistsQueryForm(QWidget* Owner);

    // What a clicked link does once the window has closed (the window's own handler
    // of its error box's links).
    std::function<void(QObject* Sender, const QString& Link)> OnGotoLink;

    QLabel* TopLabel = nullptr;
    QScrollArea* VertScrollBox = nullptr;
    editor::TFMErrorBox* ErrorBox = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bBack = nullptr;

private:
    void ErrorBoxGotoLink(const QString& Link);
};

// Asks with the errors of Box that are not hidden; true at once without a box, else
// true when the user chose "OK".
bool ErrorsExistQuery(const QString& Caption, const QString& Text, editor::TFMErrorBox* Box);

} // namespace app
