#include "ProgramFolder.h"
#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The real program, copied into a temporary program folder of its own.
class TProgramCopy {
public:
    TProgramCopy() { std::filesystem::copy_file(ZARVOSHOP_EXE, Folder.Path() + "zarvoshop"); }

    QString Program() const { return QString::fromStdString(Folder.Path() + "zarvoshop"); }

    void Start(QProcess& process) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
