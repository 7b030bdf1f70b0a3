#pragma once

// The proxy part of the program's connection settings edited in a dialog: no proxy,
// the system's proxy (shown, not editable) or the application's own with its log-in.
// The password typed here goes only into the settings object, which keeps it in the
// secret store; the settings text the caller takes back never carries it.

#include <QDialog>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace core {
class TTarn2LIBInternetSettings;
}

namespace editor {

class TTarn2LIBInternetSettingsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTarn2LIBInternetSettingsForm(QWidget* Owner = nullptr);
    ~TTarn2LIBInternetSettingsForm() override;

    // The dialog's own settings object.
    core::TTarn2LIBInternetSettings* InternetSettings() const { return FInternetSettings.get(); }
    // Copies the given settings (their text) into the dialog's; null gives the defaults.
    void SetInternetSettings(const core::TTarn2LIBInternetSettings* Value);

    QTabWidget* Tabs = nullptr;
    QRadioButton* RBNoProxy = nullptr;
    QRadioButton* RBProxySystem = nullptr;
    QRadioButton* RBSetProxyAPP = nullptr;
    QLineEdit* LEAdresHTTP = nullptr;
    QLineEdit* LEPortHTTP = nullptr;
    QLineEdit* LEAdresHTTPs = nullptr;
    QLineEdit* LEPortHTTPs = nullptr;
    QCheckBox* cb_SameSettings = nullptr;
    QGroupBox* GBDodatkowe = nullptr;
    QLineEdit* LEUser = nullptr;
    QLineEdit* LEPass = nullptr;
    QPushButton* b1 = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BClose = nullptr;

    // The label of a labelled edit.
    QLabel* LabelOf(const QLineEdit* Edit) const;

private:
    void RadioChange();
    void SameSettingsChange();
    void b1Click();
    void BOkClick();
    void UpdateControls();
    QLineEdit* LabelledEdit(QWidget* Parent, const QString& Caption, const char* Name, int X, int Y, int Width);

    std::unique_ptr<core::TTarn2LIBInternetSettings> FInternetSettings;
    bool FUpdating = false;
};

// Opens the dialog over Owner with the packed settings text; on "Zapamiętaj" the text
// receives the new settings and the answer is true.
bool EditInternetSettings(QWidget* Owner, QString& Packed);

} // namespace editor
