#include "core/text/crc32.h"

#include "platform/runtime/stringlist.h"

#include <QBuffer>
#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace core {

TCRC32::TCRC32() : FCRCValue(0xFFFFFFFFu)
{ }

void TCRC32::Clear()
{
    FCRCValue = 0xFFFFFFFFu;
}

void TCRC32::Add(const void* data, int64_t size)
{
    // zlib keeps the complement of our register between calls and inverts it at both
    // ends, so the register passes through inverted.
    FCRCValue = ~uint32_t(crc32_z(~FCRCValue, static_cast<const Bytef*>(data), size_t(size)));
}

void TCRC32::SetStream(QIODevice* Stream)
{
    if (!Stream)
        return;
    qint64 left = Stream->size();
    // A memory stream is read in place.
    if (auto* buffer = qobject_cast<QBuffer*>(Stream); buffer && buffer->isReadable()) {
        const QByteArray& bytes = buffer->data();
        const qint64 pos = std::clamp<qint64>(buffer->pos(), 0, bytes.size());
        const qint64 count = std::min(left, qint64(bytes.size()) - pos);
        Add(bytes.constData() + pos, count);
        buffer->seek(pos + count);
        return;
    }
    // Blocks large enough that the calls into the system cost little next to the
    // adding (a call costs as much as adding several kilobytes), small enough to stay
    // in the second-level cache between the two; left uninitialised, as every byte
    // used is read first.
    const qint64 blockSize = std::min<qint64>(left, 256 * 1024);
    if (blockSize <= 0)
        return;
    const auto block = std::make_unique_for_overwrite<char[]>(size_t(blockSize));
    while (left > 0) {
        const qint64 got = Stream->read(block.get(), std::min(left, blockSize));
        if (got <= 0)
            break;
        Add(block.get(), got);
        left -= got;
    }
}

void TCRC32::SetLines(const platform::TStringList* Lines)
{
    if (!Lines)
        return;
    const QString text = Lines->Text();
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        Add(text.utf16(), qint64(text.size()) * 2);
    } else {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
        Add(bytes.constData(), bytes.size());
    }
}

} // namespace core
