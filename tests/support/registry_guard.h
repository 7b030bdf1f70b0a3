#pragma once

// The registry store is one per process and reads FZ_REGISTRY_DIR when it is first
// used, as the program does once at its start. A test that moves the hives through
// that variable must have the store read it again: with several tests in one process
// the store was made long before, and it would go on using an earlier test's (by now
// removed) folder or the user's own. At the end the variable is restored and the
// store read again, so the next test finds what a process of its own would find.
//
// Declare it before the fixture's other environment guards (XDG_CONFIG_HOME, HOME):
// it is then destroyed after them and the default places come from the restored
// environment.

#include "platform/os/regstore.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace testsupport {

class RegistryDirGuard
{
public:
    RegistryDirGuard()
        : had_(qEnvironmentVariableIsSet(platform::kRegistryDirVariable)),
          value_(qgetenv(platform::kRegistryDirVariable))
    { }
    ~RegistryDirGuard()
    {
        if (had_)
            qputenv(platform::kRegistryDirVariable, value_);
        else
            qunsetenv(platform::kRegistryDirVariable);
        platform::SetRegistryFolders(QString(), QString());
    }
    RegistryDirGuard(const RegistryDirGuard&) = delete;
    RegistryDirGuard& operator=(const RegistryDirGuard&) = delete;

    // Both hives in Folder, as for a program started with FZ_REGISTRY_DIR=Folder.
    void Set(const QString& Folder)
    {
        qputenv(platform::kRegistryDirVariable, QFile::encodeName(Folder));
        platform::SetRegistryFolders(QString(), QString());
    }

private:
    bool had_;
    QByteArray value_;
};

} // namespace testsupport
