#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects the warnings and worse of one logging category while alive (one capture at a time).
class TLogCapture {
public:
    explicit TLogCapture(const char* category) : category_(category) {
        current() = this;
        previous_ = qInstallMessageHandler(handler);
    }
    ~TLogCapture() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    QStringList Lines() {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    // How many lines hold `part`.
    int Count(const QString& part) { return static_cast<int>(Lines().filter(part).size()); }

private:
    static TLogCapture*& current() {
        static TLogCapture* capture = nullptr;
        return capture;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        TLogCapture* capture = current();
        if (capture && type >= QtWarningMsg && type != QtInfoMsg && context.category &&
            capture->category_ == context.category) {
            QMutexLocker lock(&capture->mutex_);
            capture->lines_ << text;
        }
    }

    QByteArray category_;
    QtMessageHandler previous_ = nullptr;
    QMutex mutex_;
    QStringList lines_;
};
