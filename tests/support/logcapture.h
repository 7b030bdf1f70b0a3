#pragma once

// What the code under test logs through its categories, collected instead of printed.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace testsupport {

// Collects every message logged (from any thread) while it lives, with the category of
// each; one at a time.
class LogCapture
{
public:
    LogCapture()
    {
        const QMutexLocker lock(&Mutex());
        Entries().clear();
        previous_ = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts logged in the category ("fz.core"), in order.
    QStringList Texts(const char* category) const
    {
        const QMutexLocker lock(&Mutex());
        QStringList texts;
        for (const auto& [name, text] : Entries())
            if (name == QLatin1String(category))
                texts.append(text);
        return texts;
    }
    // The texts of every message, in order.
    QStringList Lines() const
    {
        const QMutexLocker lock(&Mutex());
        QStringList lines;
        for (const auto& entry : Entries())
            lines.append(entry.second);
        return lines;
    }
    // The category of each message, in the same order.
    QStringList Categories() const
    {
        const QMutexLocker lock(&Mutex());
        QStringList categories;
        for (const auto& entry : Entries())
            categories.append(entry.first);
        return categories;
    }
    // Every message, each ended by a line break.
    QString Text() const
    {
        const QStringList lines = Lines();
        return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        const QMutexLocker lock(&Mutex());
        Entries().emplace_back(QString::fromUtf8(context.category ? context.category : "default"), text);
    }
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static std::vector<std::pair<QString, QString>>& Entries()
    {
        static std::vector<std::pair<QString, QString>> entries;
        return entries;
    }

    QtMessageHandler previous_ = nullptr;
};

} // namespace testsupport
