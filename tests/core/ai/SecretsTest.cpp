#include "AIFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>

namespace {
QMutex g_lock;
QStringList g_messages;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&g_lock);
    g_messages << message;
}
} // namespace

class SecretsTest : public AIFixture
{};

TEST_F(SecretsTest, TheKeyLeavesTheKeyringOnlyInARequestHeader)
{
    const QString key = "sk-ant-" + QString(40, QLatin1Char('S'));
    {
        QMutexLocker locker(&g_lock);
        g_messages.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    bool saved = false;
    ai->saveAPIKey(key, [&](const auto &) { saved = true; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));

    int calls = 0;
    server.setFallback([&](const HttpTestServer::Request &) {
        ++calls;
        if (calls == 1)
            return json(200, R"({"content":[{"type":"text","text":"fine"}]})");
        if (calls == 2)
            return json(401, R"({"error":{"message":"invalid x-api-key"}})");
        return json(200, "{}", true);
    });
    EXPECT_EQ(std::get<QString>(digest()), "fine");
    EXPECT_EQ(std::get<FE>(digest()).kind, FE::InvalidKey);
    std::optional<AITaskFormatter::TextResult> timedOut;
    auto request = ai->remindersDigest({}, clock.now(), [&](const auto &r) { timedOut = r; });
    ASSERT_TRUE(server.waitForRequests(3));
    scheduler.advance(60);
    ASSERT_TRUE(waitForTimerIn(1.0));
    scheduler.advance(1);
    ASSERT_TRUE(server.waitForRequests(4));
    scheduler.advance(60);
    ASSERT_TRUE(waitUntil([&] { return timedOut.has_value(); }));
    qInstallMessageHandler(previous);

    {
        QMutexLocker locker(&g_lock);
        for (const QString &m : std::as_const(g_messages))
            EXPECT_FALSE(m.contains(key)) << m.toStdString();
    }
    for (const auto &r : server.requests()) {
        EXPECT_FALSE(QString::fromUtf8(r.path + r.query).contains(key));
        EXPECT_FALSE(QString::fromUtf8(r.body).contains(key));
        EXPECT_EQ(r.headers.value("x-api-key"), key.toUtf8());
    }
    for (const QString &k : prefs()->keys())
        EXPECT_FALSE(Preferences::encode(prefs()->value(k)).toVariant().toString().contains(key)) << k.toStdString();
    QDirIterator files(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(key.toUtf8())) << f.fileName().toStdString();
    }
}
