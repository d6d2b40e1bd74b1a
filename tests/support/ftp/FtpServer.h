#pragma once

#include "ZipTools.h" // ReadFile

#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

// A helper process of the upload tests (a real FTP server or a tunnelling proxy) on 127.0.0.1
// and a free port; started by the constructor, ended by the destructor.
class THelperProcess {
public:
    THelperProcess(const char* script, const QStringList& arguments);
    ~THelperProcess();
    int Port() const { return ListenPort; }

private:
    QProcess Process;
    int ListenPort = 0;
};

// A real FTP server (pyftpdlib) with a temporary home folder and one user.
class TFtpServer {
public:
    struct TOptions {
        std::string User = "kunde";
        std::string Password = "geheim";
        std::string Refuse;  // name of a folder or file that the server will not create
        int Throttle = 0;    // bytes per second on the data connections; 0: full speed
        bool Stall = false;  // accepts connections and never answers
        int Keep = 0;        // keeps only the first bytes of every file it stores; 0: all
        bool NoSize = false; // answers SIZE as an unknown command
    };
    TFtpServer() : TFtpServer(TOptions()) {}
    explicit TFtpServer(const TOptions& options);

    int Port() const { return Server->Port(); }
    // The home folder, ending in "/".
    std::string Home() const;
    // Every command the server received, one a line (passwords masked by the server).
    std::string Commands() const;

private:
    QTemporaryDir HomeDir;
    QTemporaryDir LogDir;
    std::unique_ptr<THelperProcess> Server;
};

// Servers that refuse to create a folder or file of the name, that send slowly, or that never
// answer.
TFtpServer::TOptions Refusing(const std::string& name);
TFtpServer::TOptions Throttled(int bytesPerSecond);
TFtpServer::TOptions Stalling();
// A server that keeps only the first `keep` bytes of every file and still reports it stored;
// without `answersSize` it does not know SIZE either.
TFtpServer::TOptions Truncating(int keep, bool answersSize);

// A tunnelling HTTP proxy that records each request line and its proxy credentials.
class TConnectProxy {
public:
    TConnectProxy();
    int Port() const { return Proxy->Port(); }
    std::string Requests() const;

private:
    QTemporaryDir LogDir;
    std::unique_ptr<THelperProcess> Proxy;
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort();

// Every file below `folder` (relative path -> contents).
std::map<std::string, std::string> ReadTree(const std::string& folder);
// Writes `contents` into a new file, making its folders.
void WriteFile(const std::string& path, const std::string& contents);
