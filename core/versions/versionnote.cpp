/*
 * Extracts name and value texts from a version note embedded in a 64-bit little-endian ELF file.
 * The file reader maps the file, or reads it whole if mapping fails, and hands the bytes to the
 * byte reader. That one searches the section table, then the segment table, for the note and
 * splits its UTF-16 content into pairs. Offsets and sizes come from the file itself, so each is
 * checked against the bytes before it is used. The views passed between the helpers borrow the
 * file's bytes; only the resulting strings own their data.
 */
#include "core/versions/versionnote.h"

#include "platform/os/fileio.h"

#include "abi/versionexport.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace core {

namespace {

// Little-endian numbers at a place the caller has checked to lie inside the bytes.
uint64_t Number(QByteArrayView b, uint64_t at, int size)
{
    uint64_t v = 0;
    // Starts at the last byte, the most significant one: 34 12 gives 0x12, then 0x1234.
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[qsizetype(at) + i]);
    return v;
}

bool Inside(QByteArrayView b, uint64_t offset, uint64_t length)
{
    const uint64_t size = uint64_t(b.size());
    // Subtracting instead of adding offset and length keeps huge 64-bit values from wrapping round
    // and passing.
    return offset <= size && length <= size - offset;
}

uint64_t Padded(uint64_t n)
{
    // Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
    return (n + 3) & ~uint64_t(3);
}

// The content of our version note among the notes of [offset, offset + size).
bool FindNote(QByteArrayView file, uint64_t offset, uint64_t size, QByteArrayView& desc)
{
    if (!Inside(file, offset, size))
        return false;
    // The + 1 takes in the terminating zero, which an ELF note counts in its name size.
    const QByteArrayView name(interfaces::kVersionNoteName, qsizetype(std::strlen(interfaces::kVersionNoteName)) + 1);
    uint64_t at = offset;
    const uint64_t end = offset + size;
    // The position never passes the end, so this unsigned difference cannot wrap; 12 bytes are the
    // three size and type words.
    while (end - at >= 12) {
        const uint64_t nameSize = Number(file, at, 4);
        const uint64_t descSize = Number(file, at + 4, 4);
        const uint64_t type = Number(file, at + 8, 4);
        const uint64_t nameAt = at + 12;
        if (Padded(nameSize) > end - nameAt)
            return false;
        const uint64_t descAt = nameAt + Padded(nameSize);
        if (descSize > end - descAt)
            return false;
        if (type == interfaces::kVersionNoteType && file.sliced(qsizetype(nameAt), qsizetype(nameSize)) == name) {
            desc = file.sliced(qsizetype(descAt), qsizetype(descSize));
            return true;
        }
        // Tested only after the match, so a wanted note that ends the range may lack its final
        // padding.
        if (Padded(descSize) > end - descAt)
            return false;
        at = descAt + Padded(descSize);
    }
    return false;
}

// The note in the sections of type NOTE, else in the segments of type NOTE.
bool FindVersionNote(QByteArrayView file, QByteArrayView& desc)
{
    // 64 bytes is the whole ELF64 header, so the fixed offsets read below lie inside. The literal
    // is split because E would otherwise continue the hex escape.
    if (file.size() < 64
        || !file.startsWith("\x7F"
                            "ELF")
        || file[4] != 2 || file[5] != 1)
        return false;
    const uint64_t sectionsAt = Number(file, 0x28, 8);
    const uint64_t sectionSize = Number(file, 0x3A, 2);
    const uint64_t sections = Number(file, 0x3C, 2);
    // The minimum entry size keeps every field read below within its own header; two 16-bit
    // factors cannot overflow the product.
    if (sectionSize >= 0x40 && Inside(file, sectionsAt, sections * sectionSize)) {
        for (uint64_t i = 0; i < sections; ++i) {
            const uint64_t header = sectionsAt + i * sectionSize;
            if (Number(file, header + 4, 4) == 7 // SHT_NOTE
                && FindNote(file, Number(file, header + 0x18, 8), Number(file, header + 0x20, 8), desc))
                return true;
        }
    }
    const uint64_t segmentsAt = Number(file, 0x20, 8);
    const uint64_t segmentSize = Number(file, 0x36, 2);
    const uint64_t segments = Number(file, 0x38, 2);
    if (segmentSize >= 0x38 && Inside(file, segmentsAt, segments * segmentSize)) {
        for (uint64_t i = 0; i < segments; ++i) {
            const uint64_t header = segmentsAt + i * segmentSize;
            if (Number(file, header, 4) == 4 // PT_NOTE
                && FindNote(file, Number(file, header + 8, 8), Number(file, header + 0x20, 8), desc))
                return true;
        }
    }
    return false;
}

} // namespace

bool ReadVersionNote(QByteArrayView file, std::vector<std::pair<QString, QString>>& fields)
{
    fields.clear();
    QByteArrayView desc;
    if (!FindVersionNote(file, desc))
        return false;
    // name, 0, value, 0 ... in UTF-16LE; a text cut by the end of the note ends there.
    std::vector<QString> texts;
    QString text;
    for (qsizetype i = 0; i + 1 < desc.size(); i += 2) {
        const char16_t unit =
            char16_t(static_cast<unsigned char>(desc[i]) | (static_cast<unsigned char>(desc[i + 1]) << 8));
        if (unit == 0) {
            texts.push_back(std::move(text));
            // A moved-from string has no specified content, so it is emptied before the next text.
            text.clear();
        } else {
            text.append(QChar(unit));
        }
    }
    // Texts are taken in twos; a last name without a value is left out.
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        fields.emplace_back(std::move(texts[i]), std::move(texts[i + 1]));
    return true;
}

bool ReadVersionNoteOfFile(const QString& fileName, std::vector<std::pair<QString, QString>>& fields)
{
    fields.clear();
    const QString path = platform::NativePath(fileName);
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return false;
    if (const uchar* mapped = file.map(0, file.size())) {
        const bool found =
            ReadVersionNote(QByteArrayView(reinterpret_cast<const char*>(mapped), qsizetype(file.size())), fields);
        // Unmapping is possible here because the fields hold converted copies, not views into the
        // mapping.
        file.unmap(const_cast<uchar*>(mapped));
        return found;
    }
    return ReadVersionNote(file.readAll(), fields);
}

} // namespace core
