#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        for (auto &p : probes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcess *start(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral(SARVEL_PROBE), args);
        probes.push_back(std::move(p));
        return probes.back().get();
    }

    // The probe's next line of output; empty when none came in time.
    static QByteArray nextLine(QProcess *p, int timeout = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!p->canReadLine()) {
            const int left = timeout - int(clock.elapsed());
            if (left <= 0 || !p->waitForReadyRead(left))
                return p->canReadLine() ? p->readLine().trimmed() : QByteArray();
        }
        return p->readLine().trimmed();
    }

    QString runtimeFile(const QString &name) const { return QDir(runtime.path()).filePath(name); }

    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> probes;
};

TEST_F(SingleInstanceTest, CopiesStartedTogetherLeaveExactlyOneRunning)
{
    constexpr int kCopies = 16;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        probes.clear();
        std::vector<QProcess *> copies;
        for (int i = 0; i < kCopies; ++i)
            copies.push_back(start({QStringLiteral("m%1").arg(i)}));

        QProcess *first = nullptr;
        QSet<QByteArray> handedOver;
        for (int i = 0; i < kCopies; ++i) {
            const QByteArray said = nextLine(copies[i]);
            if (said == "first") {
                EXPECT_EQ(first, nullptr) << "two copies claimed";
                first = copies[i];
                continue;
            }
            ASSERT_EQ(said, "second") << "copy " << i << " said nothing in time";
            ASSERT_TRUE(copies[i]->waitForFinished(20000));
            EXPECT_EQ(copies[i]->exitCode(), 0);
            handedOver.insert(QByteArray("m") + QByteArray::number(i));
        }
        ASSERT_NE(first, nullptr) << "no copy claimed";
        // Each later copy's message reached the first exactly once.
        QSet<QByteArray> received;
        for (int i = 0; i < kCopies - 1; ++i) {
            const QByteArray line = nextLine(first);
            ASSERT_TRUE(line.startsWith("got ")) << line.constData();
            const QByteArray message = line.mid(4);
            EXPECT_FALSE(received.contains(message)) << message.constData() << " came twice";
            received.insert(message);
        }
        EXPECT_EQ(received, handedOver);
        first->kill();
        first->waitForFinished(5000);
    }
}

TEST_F(SingleInstanceTest, ABusyFirstCopyIsNotTakenForEnded)
{
    // The first copy claims, then does not reach its event loop for a few seconds.
    QProcess *first = start({QStringLiteral("activate"), QStringLiteral("--busy"), QStringLiteral("3000")});
    ASSERT_EQ(nextLine(first), "first");

    QProcess *second = start({QStringLiteral("sarvel://auth-callback?code=1")});
    EXPECT_EQ(nextLine(second), "second");
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(nextLine(first), "got sarvel://auth-callback?code=1");
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, TheClaimOfAnEndedCopyPassesToTheNext)
{
    QProcess *first = start({});
    ASSERT_EQ(nextLine(first), "first");
    // The claim and its channel are in the user's private runtime folder.
    EXPECT_TRUE(QFile::exists(runtimeFile(QStringLiteral("probe.lock"))));
    EXPECT_TRUE(QFile::exists(runtimeFile(QStringLiteral("probe.socket"))));

    // Killed outright: the lock file and the socket stay behind.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(runtimeFile(QStringLiteral("probe.lock"))));

    QProcess *next = start({});
    EXPECT_EQ(nextLine(next), "first");
    QProcess *later = start({QStringLiteral("hello")});
    EXPECT_EQ(nextLine(later), "second");
    EXPECT_EQ(nextLine(next), "got hello");
}

TEST_F(SingleInstanceTest, TheClaimHoldsAcrossAnExecOfItsOwnImage)
{
    // The first copy replaces its image 300 ms after claiming; the new image waits a second
    // before it claims again, so copies started meanwhile meet nobody listening.
    QProcess *first = start({QStringLiteral("activate"), QStringLiteral("--exec-after"), QStringLiteral("300"),
                             QStringLiteral("--slow-claim"), QStringLiteral("1000")});
    ASSERT_EQ(nextLine(first), "first");
    const qint64 pid = first->processId();

    // Six pairs of copies started together during the exec.
    QThread::msleep(400);
    std::vector<QProcess *> later;
    for (int i = 0; i < 12; ++i)
        later.push_back(start({QStringLiteral("m%1").arg(i)}));

    EXPECT_EQ(nextLine(first), QByteArray("first again ") + QByteArray::number(pid) + " took over");
    QSet<QByteArray> handedOver;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(nextLine(later[size_t(i)]), "second") << "copy " << i;
        ASSERT_TRUE(later[size_t(i)]->waitForFinished(20000));
        handedOver.insert(QByteArray("m") + QByteArray::number(i));
    }
    // Every message reached the new image, once.
    QSet<QByteArray> received;
    for (int i = 0; i < 12; ++i) {
        const QByteArray line = nextLine(first);
        ASSERT_TRUE(line.startsWith("got ")) << line.constData();
        EXPECT_FALSE(received.contains(line.mid(4))) << line.constData() << " came twice";
        received.insert(line.mid(4));
    }
    EXPECT_EQ(received, handedOver);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(first->processId(), pid);

    // Ended, the new image leaves the claim to the next copy.
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(5000));
    QProcess *next = start({});
    EXPECT_EQ(nextLine(next), "first");
}

TEST_F(SingleInstanceTest, ACopyWhoseMessageTheExecDroppedSendsItAgainToTheNewImage)
{
    // The first copy takes a connection it never reads: its image is replaced first, which
    // closes the connection unanswered. The later copy must not leave with its message lost.
    QProcess *first = start({QStringLiteral("activate"), QStringLiteral("--busy"), QStringLiteral("1500"),
                             QStringLiteral("--exec-after-busy"), QStringLiteral("--slow-claim"), QStringLiteral("500")});
    ASSERT_EQ(nextLine(first), "first");
    const qint64 pid = first->processId();
    QProcess *later = start({QStringLiteral("sarvel://auth-callback?code=7")});

    EXPECT_EQ(nextLine(first), QByteArray("first again ") + QByteArray::number(pid) + " took over");
    EXPECT_EQ(nextLine(later), "second");
    ASSERT_TRUE(later->waitForFinished(20000));
    EXPECT_EQ(nextLine(first), "got sarvel://auth-callback?code=7");
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, ASigtermDuringTheExecIsAQuitForTheNewImage)
{
    // The signal reaches the process once the exec is under way, while the main thread holds it
    // and no other thread may take it: it waits for the new image, which handles it through its
    // quit handler and ends cleanly.
    QProcess *first = start({QStringLiteral("activate"), QStringLiteral("--exec-after"), QStringLiteral("100"),
                             QStringLiteral("--term-during-exec")});
    ASSERT_EQ(nextLine(first), "first");
    const qint64 pid = first->processId();
    EXPECT_EQ(nextLine(first), QByteArray("first again ") + QByteArray::number(pid) + " took over");
    EXPECT_EQ(nextLine(first), "quit");
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
}

} // namespace
