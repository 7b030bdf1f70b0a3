/*
 * Hands out log-in dialogs through one replaceable function pointer and implements a dialog on the
 * UI services. With NewUIServicesLoginPasswordForm installed in the cell, CreateLoginPasswordForm
 * returns a new TUIServicesLoginPasswordForm on each call.
 */
#include "core/ui/loginform.h"

#include "platform/os/uiservices.h"

namespace core {

TLoginPasswordFormFactory& LoginPasswordFormFactory()
{
    static TLoginPasswordFormFactory factory = nullptr;
    // Returned by reference, so a caller installs or clears the factory by assigning to the
    // result.
    return factory;
}

platform::IntfPtr<ITarn2LIBLoginPasswordForm> CreateLoginPasswordForm()
{
    const TLoginPasswordFormFactory factory = LoginPasswordFormFactory();
    return factory ? factory() : nullptr;
}

bool TUIServicesLoginPasswordForm::OpenForm(QString& Login, QString& Pass)
{
    // Working copies, so that a cancelled dialog leaves the arguments as they were.
    QString login = Login;
    QString pass = Pass;
    if (!platform::UIServices().LoginPassword(FCaption, login, pass))
        return false;
    Login = login;
    Pass = pass;
    return true;
}

platform::IntfPtr<ITarn2LIBLoginPasswordForm> NewUIServicesLoginPasswordForm()
{
    return NewIntf<ITarn2LIBLoginPasswordForm, TUIServicesLoginPasswordForm>();
}

} // namespace core
