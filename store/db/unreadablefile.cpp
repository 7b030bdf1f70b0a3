#include "store/db/unreadablefile.h"

#include "platform/runtime/text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace store {

bool IniTextFileUnreadable(const QString& FileName)
{
    QFile file(FileName);
    if (!file.exists() || QFileInfo(FileName).size() == 0)
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.contains('\0'))
        return true;
    int bom = 0;
    const platform::TTextEncoding encoding = platform::DetectTextEncoding(bytes, &bom, platform::TTextEncoding::Ansi);
    const QString text = platform::DecodeText(QByteArrayView(bytes).sliced(bom), encoding);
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
