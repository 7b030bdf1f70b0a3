#pragma once

// The in-memory form of one hive and its ".reg" text; used by regstore.cpp and its tests.

#include "platform/runtime/text.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace platform::regfile {

// Orders key names as the registry lists them: case-insensitively.
struct NameLess
{
    bool operator()(const QString& a, const QString& b) const { return AnsiCompareText(a, b) < 0; }
};

struct Value
{
    QString name;
    uint32_t type = 0;
    QByteArray data;
};

struct Key
{
    QString name;
    std::map<QString, std::unique_ptr<Key>, NameLess> subKeys;
    std::vector<Value> values; // in the order of creation

    Value* FindValue(QStringView valueName);
    Key* FindSubKey(QStringView keyName);
    // The sub-key, created when missing (keeping the case first written).
    Key& SubKey(const QString& keyName);
};

// The components of a key path; empty components (doubled, leading or trailing "\")
// are skipped.
QStringList SplitPath(QStringView path);

// The file text of a hive whose root is named rootName ("HKEY_CURRENT_USER").
QString Format(const Key& root, QStringView rootName);

// Reads a hive's file text into root (which should be empty). Lines that do not parse
// are skipped; the first problem is described in *error ("line 7: ...") and the
// result is false.
bool Parse(QStringView text, QStringView rootName, Key& root, QString* error);

// A name or a key-name component that the file can hold: no line break and no zero
// character, and well-formed UTF-16.
bool IsStorableName(QStringView name);

} // namespace platform::regfile
