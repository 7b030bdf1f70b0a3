#pragma once

#include "core/base/interfacedobject.h"
#include "platform/runtime/interface.h"

#include <QString>

namespace core {

// The log-in dialog that the HTTPS client's proxy authorization opens; the
// application's windows supply it through LoginPasswordFormFactory.
class ITarn2LIBLoginPasswordForm : public platform::IInterface
{
    FZ_INTERFACE(ITarn2LIBLoginPasswordForm, platform::IInterface)
public:
    // The prompt shown in the dialog's header.
    virtual QString GetCaption() = 0;
    virtual void SetCaption(const QString& Value) = 0;
    // Shows the dialog with both values filled in; true when the user confirmed, the
    // edited values then in both arguments, which are otherwise left as they were.
    virtual bool OpenForm(QString& Login, QString& Pass) = 0;
};

// Makes a new dialog object on each call, or none when no dialog is available.
using TLoginPasswordFormFactory = platform::IntfPtr<ITarn2LIBLoginPasswordForm> (*)();

// The process-wide factory cell: empty until the application installs a factory at
// start-up; ShutDownCore empties it. Main thread only.
TLoginPasswordFormFactory& LoginPasswordFormFactory();
// The factory's new dialog; none without a factory.
platform::IntfPtr<ITarn2LIBLoginPasswordForm> CreateLoginPasswordForm();

// A dialog served by the UI services (platform::IUIServices::LoginPassword).
class TUIServicesLoginPasswordForm : public platform::Implements<TTarn2LibInterfacedObject, ITarn2LIBLoginPasswordForm>
{
public:
    QString GetCaption() override { return FCaption; }
    void SetCaption(const QString& Value) override { FCaption = Value; }
    bool OpenForm(QString& Login, QString& Pass) override;

private:
    QString FCaption;
};

// A factory for the cell that makes TUIServicesLoginPasswordForm objects.
platform::IntfPtr<ITarn2LIBLoginPasswordForm> NewUIServicesLoginPasswordForm();

} // namespace core
