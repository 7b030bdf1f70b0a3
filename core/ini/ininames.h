#pragma once

// Whether a name taken from outside (an exchange file, an older program's data, a
// module, a server) can be stored by the INI engine and read back as the same name.
// The engine refuses such names with EIniFileError when they are written; callers that
// take names from outside ask here first, so that one bad name is refused with a
// message of its own and the rest of the data is stored.

#include <QString>
#include <QStringView>

namespace core {

// Why Name cannot be a key: empty when it can. A key may not hold "=", a line break
// or another control character, or start with ";", "[" or a blank.
QString IniKeyFault(QStringView Name);

// Why Name cannot be a section name: empty when it can. It may not hold a line break
// or another control character, or start or end with a blank.
QString IniSectionFault(QStringView Name);

// Why Line cannot be a line of a section written as a whole (the text before its first
// "=" is its key): empty when it can.
QString IniLineFault(QStringView Line);

// Why Name cannot be the name of a table file under the database's folder: empty when
// it can. It may not be empty or hold a control character; of its parts between "/"
// or "\" none may be empty, "." or "..", or too long for a file name together with
// the suffixes of the save's temporary file, the lock and the recovery copy.
QString IniTableFault(QStringView Name);

// The longest part of a table name, in bytes of the file name.
inline constexpr qsizetype kMaxIniTableNameBytes = 200;

} // namespace core
