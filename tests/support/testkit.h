#pragma once

// Small helpers every test binary shares.

#include "platform/runtime/exception.h"
#include "platform/runtime/object.h"

#include <QString>
#include <QStringView>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

// Failure messages show texts as text, not as bytes. Found by argument-dependent lookup
// (QString lives in the global namespace).
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(QStringView text, std::ostream* os);

namespace testsupport {

// What f raises, for one EXPECT_EQ that checks the class and the exact text: the
// message of an E (any of the runtime's exceptions unless named), else
// "<no exception>" or "<other exception: ...>".
template <class E = platform::Exception, class F>
QString MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        if constexpr (requires { e.Message(); })
            return e.Message();
        else
            return QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        return QStringLiteral("<other exception: %1: %2>")
            .arg(QString::fromUtf8(typeid(e).name()), QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("<other exception>");
    }
    return QStringLiteral("<no exception>");
}

// An object of the runtime's class tree that notes its destruction: it counts up
// *destroyed and appends its id to *log, where given.
class Tracked : public platform::TObject
{
public:
    explicit Tracked(int* destroyed = nullptr) : destroyed_(destroyed) { }
    Tracked(std::vector<int>& log, int id) : log_(&log), id_(id) { }
    ~Tracked() override
    {
        if (destroyed_)
            ++*destroyed_;
        if (log_)
            log_->push_back(id_);
    }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

private:
    int* destroyed_ = nullptr;
    std::vector<int>* log_ = nullptr;
    int id_ = 0;
};

// The virtual-table slot of a virtual member function, counted from 0 (the Itanium
// C++ ABI stores a pointer to a virtual member as 1 + the slot's byte offset); -1 for
// a member that is not virtual.
template <class M>
std::ptrdiff_t VirtualSlot(M member)
{
    struct Raw
    {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(M) == sizeof(Raw), "a pointer to a member function");
    Raw raw;
    std::memcpy(&raw, &member, sizeof raw);
    if ((raw.ptr & 1) == 0)
        return -1;
    return std::ptrdiff_t((raw.ptr - 1) / sizeof(void*));
}

// The name of a table row for SCOPED_TRACE and failure messages.
inline std::string RowName(const char* name)
{
    return name;
}
inline std::string RowName(const QString& name)
{
    return name.toStdString();
}
inline std::string RowName(QStringView name)
{
    return name.toString().toStdString();
}
inline std::string RowName(const char16_t* name)
{
    return QString::fromUtf16(name).toStdString();
}
template <class T>
requires std::is_arithmetic_v<T> std::string RowName(T value)
{
    return std::to_string(value);
}

} // namespace testsupport

// Names the current row of a table in every failure inside the loop body:
//   for (const auto& row : rows) { FZ_ROW(row.name); ... }
#define FZ_ROW(name) SCOPED_TRACE(::testsupport::RowName(name))
