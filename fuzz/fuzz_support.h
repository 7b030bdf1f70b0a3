#pragma once

// Shared by the fuzz targets: the core started once as the program starts it, the
// input as text, and a check that stops the run with a message.

#include "core/startup.h"
#include "model/startup.h"
#include "platform/runtime/text.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void StartCore()
{
    static const bool started = [] {
        core::StartUpCore();
        return true;
    }();
    (void)started;
}

// The form model's registers on top of the core, as the program starts them.
inline void StartModel()
{
    StartCore();
    static const bool started = [] {
        model::StartUpModel();
        return true;
    }();
    (void)started;
}

// A GUI application object (offscreen unless a platform is set), for the targets that
// draw or measure text; made once, never freed.
inline void StartGui()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

inline QByteArrayView Bytes(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input as text (UTF-8; malformed bytes become U+FFFD).
inline QString Text(const uint8_t* data, size_t size)
{
    return platform::Utf8ToText(Bytes(data, size));
}

// A failed round trip or invariant: libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

} // namespace fuzz
