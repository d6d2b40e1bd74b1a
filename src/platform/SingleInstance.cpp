#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int WaitMs = 2000;
constexpr char RaiseRequest[] = "raise\n";
} // namespace

TSingleInstance::TSingleInstance(const QString& programDir, QObject* parent)
    : QObject(parent), Key(KeyFor(programDir)) {}

QString TSingleInstance::KeyFor(const QString& programDir) {
    QString folder = QFileInfo(programDir).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(programDir).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1);
    return "zarvoshop-" + QString::fromLatin1(hash.toHex().left(20));
}

bool TSingleInstance::Claim() {
    if (AskRunningInstance())
        return false;
    Listen();
    return true;
}

bool TSingleInstance::AskRunningInstance() const {
    QLocalSocket socket;
    socket.connectToServer(Key);
    if (!socket.waitForConnected(WaitMs))
        return false;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(WaitMs);
    socket.disconnectFromServer();
    return true;
}

void TSingleInstance::Listen() {
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered, so a socket file left by a program that did not end cleanly is stale.
    if (!Server->listen(Key)) {
        QLocalServer::removeServer(Key);
        Server->listen(Key);
    }
    connect(Server, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnection);
}

void TSingleInstance::AcceptConnection() {
    while (QLocalSocket* socket = Server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(RaiseRequest))
                emit RaiseRequested();
        });
    }
}
