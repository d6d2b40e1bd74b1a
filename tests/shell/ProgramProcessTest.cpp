#include "ProgramFolder.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The real program, copied into a temporary program folder of its own.
class TProgramCopy {
public:
    TProgramCopy() { std::filesystem::copy_file(ZARVOSHOP_EXE, Folder.Path() + "zarvoshop"); }

    QString Program() const { return QString::fromStdString(Folder.Path() + "zarvoshop"); }

    // Starts the program offscreen, or on the X display given.
    void Start(QProcess& process, const QString& display = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        // The programs' local sockets live in the test's own temporary folder.
        env.insert("TMPDIR", QString::fromStdString(Folder.Path()));
        process.setProcessEnvironment(env);
        process.start(Program(), {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Waits until the running program answers on its program folder's socket.
    bool WaitUntilListening() const {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            QLocalSocket probe;
            const QString folder = QString::fromStdString(Folder.Path());
            probe.connectToServer(folder + TSingleInstance::KeyFor(folder));
            if (probe.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    TProgramFolder Folder;
};

} // namespace

TEST(ProgramProcess, SecondStartEndsAndLeavesTheFirstRunning) {
    TProgramCopy copy;
    QProcess first;
    copy.Start(first);
    ASSERT_TRUE(copy.WaitUntilListening());

    QProcess second;
    copy.Start(second);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(5000);
}

// A virtual X server on a free display, ended with the test.
class TVirtualDisplay {
public:
    TVirtualDisplay() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return;
        // Xvfb chooses a free display number and writes it to the descriptor named.
        Server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (Server.waitForStarted(5000) && Server.waitForReadyRead(10000))
            Name = ":" + QString::fromLatin1(Server.readAllStandardOutput()).trimmed();
    }
    ~TVirtualDisplay() {
        Server.kill();
        Server.waitForFinished(5000);
    }
    QString Name;

private:
    QProcess Server;
};

// The output of an X tool run on the display.
QString RunX(const QString& tool, const QStringList& arguments, const QString& display) {
    QProcess process;
    process.start(QStandardPaths::findExecutable(tool),
                  QStringList{"-display", display} + arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(ProgramProcess, UnderXTheFrameShowsLabel20AloneWithTheLogoAsIcon) {
    if (QStandardPaths::findExecutable("xwininfo").isEmpty() ||
        QStandardPaths::findExecutable("xprop").isEmpty())
        GTEST_SKIP() << "x11-utils missing";
    TVirtualDisplay display;
    if (display.Name.isEmpty())
        GTEST_SKIP() << "no Xvfb";
    TProgramCopy copy;
    QProcess program;
    copy.Start(program, display.Name);
    ASSERT_TRUE(copy.WaitUntilListening());
    // The main window: the top-level window whose title starts with the maker's name.
    const QRegularExpression frame(
        R"re(^\s*(0x[0-9a-f]+) "(Velmorra[^"]*)": \("[^"]*" "([^"]*)"\))re",
        QRegularExpression::MultilineOption);
    QRegularExpressionMatch found;
    for (int tries = 0; tries < 100 && !found.hasMatch(); ++tries) {
        found = frame.match(RunX("xwininfo", {"-root", "-tree"}, display.Name));
        if (!found.hasMatch())
            QThread::msleep(100);
    }
    ASSERT_TRUE(found.hasMatch());
    EXPECT_EQ(found.captured(2).toStdString(), "Velmorra's Zarvo Shop Aulen V2.2");
    EXPECT_EQ(found.captured(3).toStdString(),
              "Zarvo Shop Aulen Version 2.2"); // the name in the task bar
    const QString icon = RunX("xprop", {"-id", found.captured(1), "_NET_WM_ICON"}, display.Name);
    EXPECT_TRUE(icon.contains("Icon (")) << icon.left(200).toStdString();
    program.kill();
    program.waitForFinished(5000);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
