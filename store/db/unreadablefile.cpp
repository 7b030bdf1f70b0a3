#include "store/db/unreadablefile.h"

#include "platform/os/fileio.h"
#include "platform/os/mappedfile.h"
#include "platform/runtime/text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace store {

namespace {

// The first part of a file that is searched for a section header; a larger file is
// mapped, searched for a NUL byte and let go (the data files of a large database,
// which opening a document must not copy whole).
constexpr qsizetype kHeadBytes = qsizetype(1) << 20;

// The text holds a section header line (only whole lines count when the text is the
// first part of a file: a line cut at its end might read as one).
bool HoldsHeader(QByteArrayView bytes, bool whole, QString& text)
{
    if (!whole) {
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        bytes = bytes.first(lastBreak < 0 ? 0 : lastBreak);
    }
    int bom = 0;
    const platform::TTextEncoding encoding = platform::DetectTextEncoding(bytes, &bom, platform::TTextEncoding::Ansi);
    text = platform::DecodeText(bytes.sliced(bom), encoding);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']')
            return true;
    }
    return false;
}

// The bytes start with a UTF-16 byte-order mark.
bool IsUtf16(QByteArrayView bytes)
{
    int bom = 0;
    const platform::TTextEncoding encoding = platform::DetectTextEncoding(bytes.first(qMin<qsizetype>(bytes.size(), 4)), &bom);
    return encoding == platform::TTextEncoding::Unicode || encoding == platform::TTextEncoding::BigEndianUnicode;
}

} // namespace

bool IniTextFileUnreadable(const QString& FileName)
{
    // Only a file can be damaged text; a folder in its place is not set aside (the save that
    // meets it fails and says so).
    const QFileInfo info(FileName);
    if (!info.isFile() || info.size() == 0)
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (info.size() > kHeadBytes) {
        const int fd = platform::OpenFile(FileName, platform::TOpenMode::Read);
        platform::TMappedFile mapped;
        const bool isMapped = fd >= 0 && platform::MapWholeFile(fd, mapped);
        if (fd >= 0)
            platform::CloseFile(fd);
        // UTF-16 text holds NUL bytes; only its characters tell, so it is read whole below.
        if (isMapped && !IsUtf16(mapped.Bytes)) {
            const QByteArrayView bytes(mapped.Bytes);
            QString text;
            if (bytes.contains('\0'))
                return true;
            if (HoldsHeader(bytes.first(kHeadBytes), false, text))
                return false;
            return HoldsHeader(bytes, true, text) ? false : !text.trimmed().isEmpty();
        }
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return true;
    QString text;
    const bool header = HoldsHeader(bytes, true, text);
    // A NUL character is binary content; NUL bytes alone are not (UTF-16 text has them).
    if (text.contains(QChar(0)))
        return true;
    return header ? false : !text.trimmed().isEmpty();
}

QString KeepUnreadableIniFile(const QString& FileName)
{
    const QString kept = FileName + u'.' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
        + QStringLiteral(".bad");
    return QFile::rename(FileName, kept) ? kept : QString();
}

} // namespace store
