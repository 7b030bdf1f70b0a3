#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

// "Wpisz login i hasło": the log-in window the core's proxy authorization asks
// through (the UI services' LoginPassword shows it).
class TTarn2LIBLoginPasswordForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTarn2LIBLoginPasswordForm(QWidget* Owner = nullptr);

    QLabel* l_Header = nullptr;
    QLineEdit* e_Login = nullptr;
    QLineEdit* e_Password = nullptr;
    QCheckBox* c_PassVisible = nullptr;
    QPushButton* Button1 = nullptr; // "Akceptuj"
    QPushButton* Button2 = nullptr; // "Anuluj"
};

// Installs in the core's log-in hook the factory of log-in objects that open the
// window through the UI services; Uninstall empties the hook while it holds that one.
void InstallLoginPasswordFormFactory();
void UninstallLoginPasswordFormFactory();

} // namespace app
