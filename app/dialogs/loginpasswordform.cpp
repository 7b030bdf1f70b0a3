/*
 * Builds a log-in dialog in code and registers the factory through which the core obtains log-in
 * objects. The constructor creates the controls, lays them out and connects them. The form checks
 * and stores nothing itself: the typed text stays in the public edits, and the outcome is the
 * dialog's accept or reject. The two free functions at the end share one piece of state, the
 * core's LoginPasswordFormFactory() hook.
 */
#include "app/dialogs/loginpasswordform.h"

#include "core/ui/loginform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

TTarn2LIBLoginPasswordForm::TTarn2LIBLoginPasswordForm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("LoginPasswordDialog"));
    setWindowTitle(QStringLiteral("Wpisz login i hasło"));
    setMinimumWidth(297);
    l_Header = new QLabel(this);
    l_Header->setObjectName(QStringLiteral("l_Header"));
    l_Header->setWordWrap(true);
    l_Header->setMinimumHeight(24);
    e_Login = new QLineEdit(this);
    e_Login->setObjectName(QStringLiteral("Login"));
    e_Password = new QLineEdit(this);
    e_Password->setObjectName(QStringLiteral("Password"));
    // Starts masked to agree with the unticked c_PassVisible, whose toggled signal comes only with
    // a change of state.
    e_Password->setEchoMode(QLineEdit::Password);
    c_PassVisible = new QCheckBox(QStringLiteral("Pokaż znaki"), this);
    c_PassVisible->setObjectName(QStringLiteral("c_PassVisible"));
    Button1 = new QPushButton(QStringLiteral("Akceptuj"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Anuluj"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(l_Header);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Login"), e_Login);
    form->addRow(QStringLiteral("Hasło"), e_Password);
    layout->addLayout(form);
    layout->addWidget(c_PassVisible);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(c_PassVisible, &QCheckBox::toggled, e_Password,
            [this](bool On) { e_Password->setEchoMode(On ? QLineEdit::Normal : QLineEdit::Password); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    e_Login->setFocus();
}

void InstallLoginPasswordFormFactory()
{
    core::LoginPasswordFormFactory() = &core::NewUIServicesLoginPasswordForm;
}

void UninstallLoginPasswordFormFactory()
{
    // The test spares a factory that other code put in the hook after
    // InstallLoginPasswordFormFactory; clearing without it would drop that one too.
    if (core::LoginPasswordFormFactory() == &core::NewUIServicesLoginPasswordForm)
        core::LoginPasswordFormFactory() = nullptr;
}

} // namespace app
