#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// A window's control, menu or action by its object name (a command's name); a missing one
// fails the test.
template <class T>
T* Named(const QObject* Window, const char* Name)
{
    T* found = Window->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_TRUE(found) << "no " << Name;
    return found;
}

} // namespace testsupport
