#pragma once

#include <QByteArrayView>
#include <QString>

#include <utility>
#include <vector>

namespace core {

// The version fields a shared library of ours carries in its file as an ELF note
// (abi/versionexport.h), read from the bytes of the file: nothing of the
// library is loaded or run. Fields come in the library's table order. False when the
// bytes are no 64-bit little-endian ELF file or hold no such note; a damaged file
// never reads outside its bytes.
bool ReadVersionNote(QByteArrayView file, std::vector<std::pair<QString, QString>>& fields);

// The same for a file on disk; false as well when it cannot be read.
bool ReadVersionNoteOfFile(const QString& fileName, std::vector<std::pair<QString, QString>>& fields);

} // namespace core
