#include "FtpServer.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

THelperProcess::THelperProcess(const char* script, const QStringList& arguments) {
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start(ZV_PYTHON3, QStringList{QString(ZV_FTP_SCRIPTS) + "/" + script} + arguments);
    // The helper prints "PORT <n>" once it listens.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000 && Process.state() != QProcess::NotRunning) {
        if (!Process.canReadLine()) {
            Process.waitForReadyRead(100);
            continue;
        }
        const QByteArray line = Process.readLine().trimmed();
        if (line.startsWith("PORT ")) {
            ListenPort = line.mid(5).toInt();
            return;
        }
    }
    throw std::runtime_error(std::string("The test helper ") + script + " did not start.");
}

THelperProcess::~THelperProcess() {
    Process.kill();
    Process.waitForFinished(5000);
}

TFtpServer::TFtpServer(const TOptions& options) {
    QStringList arguments{"--home",     HomeDir.path(),
                          "--user",     QString::fromStdString(options.User),
                          "--password", QString::fromStdString(options.Password),
                          "--log",      LogDir.filePath("commands.txt")};
    if (!options.Refuse.empty())
        arguments << "--refuse" << QString::fromStdString(options.Refuse);
    if (options.Throttle > 0)
        arguments << "--throttle" << QString::number(options.Throttle);
    if (options.Keep > 0)
        arguments << "--keep" << QString::number(options.Keep);
    if (options.NoSize)
        arguments << "--no-size";
    if (options.Stall)
        arguments << "--stall";
    Server = std::make_unique<THelperProcess>("ftp_server.py", arguments);
}

std::string TFtpServer::Home() const {
    return HomeDir.path().toStdString() + "/";
}

std::string TFtpServer::Commands() const {
    return ReadFile(LogDir.filePath("commands.txt").toStdString());
}

TFtpServer::TOptions Refusing(const std::string& name) {
    TFtpServer::TOptions options;
    options.Refuse = name;
    return options;
}

TFtpServer::TOptions Throttled(int bytesPerSecond) {
    TFtpServer::TOptions options;
    options.Throttle = bytesPerSecond;
    return options;
}

TFtpServer::TOptions Truncating(int keep, bool answersSize) {
    TFtpServer::TOptions options;
    options.Keep = keep;
    options.NoSize = !answersSize;
    return options;
}

TFtpServer::TOptions Stalling() {
    TFtpServer::TOptions options;
    options.Stall = true;
    return options;
}

TConnectProxy::TConnectProxy()
    : Proxy(std::make_unique<THelperProcess>("connect_proxy.py",
                                             QStringList{LogDir.filePath("requests.txt")})) {}

std::string TConnectProxy::Requests() const {
    return ReadFile(LogDir.filePath("requests.txt").toStdString());
}

int ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

std::map<std::string, std::string> ReadTree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    if (!fs::exists(folder))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
    return tree;
}

void WriteFile(const std::string& path, const std::string& contents) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}
