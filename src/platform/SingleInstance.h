#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one running program per program folder: the first start listens on a local socket named
// after its folder; a later start finds it there, asks it to come to the front and ends.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(const QString& programDir, QObject* parent = nullptr);

    // The socket name for a program folder (the same folder always gives the same name).
    static QString KeyFor(const QString& programDir);

    // True when this process is now the running instance. False when another instance runs: it
    // has been asked to come to the front and this start should end.
    bool Claim();

signals:
    // Another start of the same program folder asked this instance to come to the front.
    void RaiseRequested();

private:
    bool AskRunningInstance() const;
    void Listen();
    void AcceptConnection();

    QString Key;
    QLocalServer* Server = nullptr;
};
