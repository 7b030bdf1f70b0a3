#include "store/db/unreadablefile.h"

#include "platform/runtime/text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace store {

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
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return true;
    int bom = 0;
    const platform::TTextEncoding encoding = platform::DetectTextEncoding(bytes, &bom, platform::TTextEncoding::Ansi);
    const QString text = platform::DecodeText(QByteArrayView(bytes).sliced(bom), encoding);
    // A NUL character is binary content; NUL bytes alone are not (UTF-16 text has them).
    if (text.contains(QChar(0)))
        return true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']')
            return false;
    }
    return !text.trimmed().isEmpty();
}

QString KeepUnreadableIniFile(const QString& FileName)
{
    const QString kept = FileName + u'.' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
        + QStringLiteral(".bad");
    return QFile::rename(FileName, kept) ? kept : QString();
}

} // namespace store
