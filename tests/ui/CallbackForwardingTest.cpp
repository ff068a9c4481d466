#include "SingleInstance.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#ifdef SARVEL_APP

// The browser starts a second copy with the sign-in callback; it hands the address to the copy
// that runs and leaves without opening anything.
TEST(CallbackForwarding, SecondCopyHandsTheCallbackOver)
{
    SingleInstance running(SingleInstance::defaultName());
    ASSERT_TRUE(running.claim("activate"));
    QSignalSpy received(&running, &SingleInstance::messageReceived);

    const QByteArray callback = "sarvel://auth-callback?code=3f1c0a2e-code";
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(SARVEL_APP), {QString::fromUtf8(callback)});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(received.wait(30000));
    EXPECT_EQ(received.first().first().toByteArray(), callback);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    // Nothing of the address reached the second copy's output.
    const QByteArray output = second.readAllStandardOutput() + second.readAllStandardError();
    EXPECT_FALSE(output.contains("3f1c0a2e-code")) << output.toStdString();
}

#endif
