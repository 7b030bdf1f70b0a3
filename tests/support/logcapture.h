#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// Collects what is logged while it lives (from any thread, one message at a time),
// with the category of each message.
class LogCapture
{
public:
    LogCapture()
    {
        current_ = this;
        previous_ = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts of the messages, in order.
    const QStringList& Lines() const { return lines_; }
    // The category of each message, in the same order.
    const QStringList& Categories() const { return categories_; }
    // Every message, each ended by a line break.
    QString Text() const { return lines_.isEmpty() ? QString() : lines_.join(u'\n') + u'\n'; }

private:
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (!current_)
            return;
        current_->lines_.append(text);
        current_->categories_.append(QString::fromUtf8(context.category ? context.category : "default"));
    }
    static inline LogCapture* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
    QStringList categories_;
};

} // namespace testsupport
