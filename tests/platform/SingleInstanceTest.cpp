#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstance, KeyDependsOnlyOnTheFolder) {
    QTemporaryDir one;
    QTemporaryDir two;
    EXPECT_EQ(TSingleInstance::KeyFor(one.path()), TSingleInstance::KeyFor(one.path() + "/"));
    EXPECT_NE(TSingleInstance::KeyFor(one.path()), TSingleInstance::KeyFor(two.path()));
}

TEST(SingleInstance, SecondClaimAsksTheFirstToComeToTheFront) {
    QTemporaryDir folder;
    TSingleInstance first(folder.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);
    TSingleInstance second(folder.path());
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(raised.wait(5000));
    EXPECT_EQ(raised.count(), 1);
}

TEST(SingleInstance, StaleSocketOfAnEndedProgramIsTakenOver) {
    QTemporaryDir folder;
    const QString key = TSingleInstance::KeyFor(folder.path());
    {
        // A socket file that nobody listens on any more, as a crashed program leaves it.
        QLocalServer stale;
        stale.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(stale.listen(key));
        const QString file = stale.fullServerName();
        stale.close();
        QFile(file).open(QIODevice::WriteOnly);
    }
    TSingleInstance instance(folder.path());
    EXPECT_TRUE(instance.Claim());
    TSingleInstance later(folder.path());
    EXPECT_FALSE(later.Claim());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
