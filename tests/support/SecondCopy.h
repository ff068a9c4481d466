#pragma once

// Runs this test program once more, limited to the current test and with `marker` set in its
// environment, so that the test can check what happens as a process ends. Returns what the
// second copy printed; a copy that did not end cleanly fails the test.

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

inline QByteArray runSecondCopy(const char *marker)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))});
    EXPECT_TRUE(child.waitForFinished(60000)) << "the second copy did not end";
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    return out;
}
