#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

// Restores an environment variable to what it was (or unsets it) when the test ends.
class EnvGuard
{
public:
    explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) { }
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray value_;
};

} // namespace testsupport
