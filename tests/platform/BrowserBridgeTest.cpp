#include "BrowserBridge.h"
#include "StandInServices.h"
#include "FakeWorkspace.h"
#include "LinuxScriptRunner.h"
#include "TestEnvironment.h"
#include "shield/AppBlockingManager.h"
#include "shield/DistractionRules.h"
#include "TestLane.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>

using Kind = BrowserBridge::Outcome::Kind;

namespace {

// Prefixes the body with its size as four bytes in the machine's own byte order, not network
// order, so both ends must run on the same kind of machine. The three-byte body "[1]" becomes
// seven bytes: a length of 3, then the text.
QByteArray frame(const QByteArray &body)
{
    const quint32 length = quint32(body.size());
    QByteArray out(4, Qt::Uninitialized);
    std::memcpy(out.data(), &length, 4);
    return out + body;
}

QByteArray frame(const QJsonObject &o)
{
    return frame(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Tells the test's event loop that something changed (the bridge's peers, a host's socket).
class Wake : public QObject
{
    Q_OBJECT
signals:
    // Carries no data: a listener has to look at the state again itself. It is both emitted by
    // direct signal connections and invoked by name through queued calls from worker threads.
    void changed();
};

// A browser host stand-in in this process, speaking the protocol over a real socket. The bridge
// is told this test binary is the installed host, unless a test says otherwise.
class FakeHost
{
public:
    // The signals are wired before connecting, so that data or a disconnect arriving right after
    // the connection is not missed.
    FakeHost(const QString &path, Wake *wake)
    {
        QObject::connect(&socket, &QLocalSocket::readyRead, wake, &Wake::changed);
        QObject::connect(&socket, &QLocalSocket::disconnected, wake, &Wake::changed);
        socket.connectToServer(path);
    }

    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // The protocol is a JSON value rather than an int, so a greeting can also carry a wrong type.
    void hello(const QString &browser, const QJsonValue &protocol = 1)
    {
        send(frame(QJsonObject{{"type", "hello"}, {"browser", browser}, {"protocol", protocol}}));
    }
    void reply(qint64 id, const QString &result) { send(frame(QJsonObject{{"type", "reply"}, {"id", id}, {"result", result}})); }
    // Reads what arrived; each new request goes to `onRequest`. Returns all requests so far.
    QList<QJsonObject> requests()
    {
        // A callback may have aborted the socket, and reading from a closed device would only
        // produce a warning; frames already buffered are still handled below.
        if (socket.isOpen())
            buffer += socket.readAll();
        // One read can bring several frames or part of one. Whole frames are taken off the front
        // in order; an incomplete tail stays in the buffer until the next call.
        while (buffer.size() >= 4) {
            quint32 length = 0;
            std::memcpy(&length, buffer.constData(), 4);
            if (buffer.size() < qsizetype(4 + length))
                break;
            const QJsonObject request = QJsonDocument::fromJson(buffer.mid(4, length)).object();
            // The frame leaves the buffer and enters the record before the callback runs, so a
            // callback that aborts the socket or reads requests again does not meet the same frame
            // twice.
            buffer.remove(0, 4 + length);
            received.append(request);
            if (onRequest)
                onRequest(request);
        }
        return received;
    }
    // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53. A missing id
    // gives 0, a value the bridge does not accept in a reply.
    static qint64 idOf(const QJsonObject &request) { return qint64(request.value("id").toDouble()); }
    // This state also holds before a connection is made, so the answer means "closed by now" only
    // after connectHost has waited for the connection.
    bool closed() const { return socket.state() == QLocalSocket::UnconnectedState; }

    // Left empty, requests are recorded but not answered, which is how the tests provoke a
    // time-out.
    std::function<void(const QJsonObject &)> onRequest;
    QLocalSocket socket;
    QByteArray buffer;
    // Grows for the life of the connection and is not cleared, so value(0) is the first request
    // this host got and the size tells how many reached it.
    QList<QJsonObject> received;
};

class BrowserBridgeTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        ASSERT_TRUE(runtime.isValid());
        make({QCoreApplication::applicationFilePath()});
    }

    QString socketPath() const { return runtime.path() + "/sarvel/browser-bridge"; }

    // Replaces the bridge, dropping all hosts, so host pointers taken earlier are dead afterwards.
    // The old bridge goes before the new one starts: both use the same socket path, and a start
    // fails while another bridge listens there.
    void make(const QStringList &hostPaths)
    {
        hosts.clear();
        bridge.reset();
        BrowserBridge::Config config;
        config.socketPath = socketPath();
        config.hostPaths = hostPaths;
        // The set is read at the time of the question, so a test can mark a browser as set up
        // midway without building a new bridge.
        config.isSetUp = [this](const QString &b) { return setUp.contains(b); };
        // Queued, so the waiting conditions run later from the test's event loop and not inside
        // the bridge's own callback, where they would call back into the bridge.
        config.onPeersChanged = [this] { QMetaObject::invokeMethod(&wake, &Wake::changed, Qt::QueuedConnection); };
        bridge = std::make_unique<BrowserBridge>(config);
        ASSERT_TRUE(bridge->start());
    }

    // Runs the event loop until `done` holds; false after 10 s.
    bool until(const std::function<bool()> &done)
    {
        // Checked before waiting, because the change may already have happened and no further
        // signal would come to end the loop.
        if (done())
            return true;
        QEventLoop loop;
        QObject::connect(&wake, &Wake::changed, &loop, [&] {
            if (done())
                loop.exit(0);
        });
        // The loop is the timer's context object, so a timer still pending when the wait succeeds
        // dies with the loop and cannot touch it later.
        QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
        return loop.exec() == 0;
    }

    // Returns a pointer owned by the fixture, valid until make() runs again or the test ends. The
    // vector holds the hosts by unique_ptr, so adding another does not move the earlier ones. Pass
    // false for greet when the greeting itself is under test or is expected to be refused.
    FakeHost *connectHost(const QString &browser, bool greet = true)
    {
        hosts.push_back(std::make_unique<FakeHost>(socketPath(), &wake));
        FakeHost *host = hosts.back().get();
        EXPECT_TRUE(host->socket.waitForConnected(5000));
        if (greet) {
            // Several profiles of one browser can be connected, so the wait is for a rise in the
            // count. For a second chromium, before is 1 and the wait ends at 2; asking merely
            // whether chromium is connected would pass at once.
            const int before = bridge->connectedProfiles(browser);
            host->hello(browser);
            EXPECT_TRUE(until([&] { return bridge->connectedProfiles(browser) > before; }));
        }
        return host;
    }

    // Calls the bridge from another thread, as the workers do, while this thread's event loop
    // serves the hosts (their `onRequest`).
    BrowserBridge::Outcome call(const QString &browser, const QString &op, const QJsonObject &args, int timeoutMs)
    {
        // Set after the outcome is stored, and the outcome itself is read after the join, so the
        // two threads do not touch it at the same time.
        std::atomic<bool> finished = false;
        BrowserBridge::Outcome outcome;
        std::thread worker([&] {
            outcome = bridge->call(browser, op, args, timeoutMs);
            finished = true;
            // Without this wake-up the loop would not notice that the worker is done unless some
            // socket event happened to follow.
            QMetaObject::invokeMethod(&wake, &Wake::changed, Qt::QueuedConnection);
        });
        // Reading the requests inside the condition is what runs the hosts' callbacks, so every
        // wake-up also serves the hosts.
        EXPECT_TRUE(until([&] {
            for (const auto &h : hosts)
                h->requests();
            return bool(finished);
        }));
        // Joined even when the wait has timed out, because the worker still refers to the local
        // variables here.
        worker.join();
        return outcome;
    }

    // Members are destroyed in reverse order: hosts first, then the bridge, and after it the set
    // and the wake object that its callbacks use. The folder holding the socket goes last. Keep
    // this order when adding members.
    QTemporaryDir runtime;
    Wake wake;
    QSet<QString> setUp;
    std::unique_ptr<BrowserBridge> bridge;
    std::vector<std::unique_ptr<FakeHost>> hosts;
};

TEST_F(BrowserBridgeTest, ListensInAFolderOnlyThisUserCanEnter)
{
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime.path() + "/sarvel").constData(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: everything for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // There is a default path exactly when the variable is set and not empty, so the test holds in
    // both environments.
    EXPECT_EQ(BrowserBridge::defaultSocketPath().isEmpty(), qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"));
}

TEST_F(BrowserBridgeTest, ASecondCopyLeavesTheListeningOneAlone)
{
    FakeHost *host = connectHost("chromium");
    BrowserBridge::Config config;
    config.socketPath = socketPath();
    BrowserBridge second(config);
    EXPECT_FALSE(second.start());
    // A failed start alone would not show that the first socket survived, so a full request is
    // sent through the first bridge as well.
    host->onRequest = [host](const QJsonObject &r) { host->reply(FakeHost::idOf(r), "https://example.org/"); };
    EXPECT_EQ(call("chromium", "frontTab", {}, 3000).kind, Kind::Reply);
}

TEST_F(BrowserBridgeTest, RequestIsSentAndItsReplyMatchedById)
{
    FakeHost *host = connectHost("chromium");
    EXPECT_FALSE(bridge->isConnected("google-chrome"));
    host->onRequest = [host](const QJsonObject &r) {
        if (r.value("op") == "sweep")
            host->reply(FakeHost::idOf(r), "2\nhttps://m.youtube.com/watch?v=AAAAAAAAAAA");
        else
            host->send(frame(QJsonObject{{"type", "reply"}, {"id", FakeHost::idOf(r)}, {"error", "args out of bounds"}}));
    };
    const QJsonObject args{{"blocked", QJsonArray{"youtube.com"}}, {"allowedDomains", QJsonArray{}}, {"allowedIds", QJsonArray{}}};
    const auto outcome = call("chromium", "sweep", args, 3000);
    EXPECT_EQ(outcome.kind, Kind::Reply);
    EXPECT_EQ(outcome.text, "2\nhttps://m.youtube.com/watch?v=AAAAAAAAAAA");
    const QJsonObject sent = host->requests().value(0);
    EXPECT_EQ(sent.value("type"), "request");
    EXPECT_EQ(sent.value("op"), "sweep");
    EXPECT_EQ(sent.value("args").toObject(), args);
    EXPECT_GE(FakeHost::idOf(sent), 1);

    // An error reply is the extension's refusal, told back as such.
    const auto refused = call("chromium", "media", {}, 3000);
    EXPECT_EQ(refused.kind, Kind::Error);
    EXPECT_EQ(refused.text, "args out of bounds");
    // Ids rise from one request to the next on a connection, starting no lower than 1, so a late
    // reply cannot carry the id of a newer request.
    EXPECT_GT(FakeHost::idOf(host->requests().value(1)), FakeHost::idOf(sent));
}

TEST_F(BrowserBridgeTest, APeerThatIsNotTheInstalledHostIsRefused)
{
    make({"/bin/true"});
    // No greeting through the helper: it would wait for a profile that is not going to be counted.
    FakeHost *host = connectHost("chromium", false);
    host->hello("chromium");
    ASSERT_TRUE(until([&] { return host->closed(); }));
    EXPECT_FALSE(bridge->isConnected("chromium"));
    EXPECT_EQ(call("chromium", "frontTab", {}, 500).kind, Kind::NotConnected);
}

TEST_F(BrowserBridgeTest, OnlyAHelloOfOurProtocolConnects)
{
    struct Case
    {
        const char *name;
        QByteArray first;
    };
    const Case cases[] = {
        {"another protocol", frame(QJsonObject{{"type", "hello"}, {"browser", "chromium"}, {"protocol", 2}})},
        {"protocol as text", frame(QJsonObject{{"type", "hello"}, {"browser", "chromium"}, {"protocol", "1"}})},
        {"no browser", frame(QJsonObject{{"type", "hello"}, {"protocol", 1}})},
        {"a browser name with a slash", frame(QJsonObject{{"type", "hello"}, {"browser", "../x"}, {"protocol", 1}})},
        {"a reply first", frame(QJsonObject{{"type", "reply"}, {"id", 1}, {"result", "0"}})},
        {"not JSON", frame(QByteArray("hello"))},
        {"a JSON array", frame(QByteArray("[1]"))},
        {"a frame of length 0", QByteArray(4, '\0')},
        {"a frame over 1 MiB",
         [] {
             // Just the four length bytes are sent, announcing 1048577 bytes. The connection must
             // close on the length alone, without waiting for a body.
             const quint32 length = (1u << 20) + 1;
             QByteArray b(4, Qt::Uninitialized);
             std::memcpy(b.data(), &length, 4);
             return b;
         }()},
    };
    for (const Case &c : cases) {
        FakeHost *host = connectHost("chromium", false);
        host->send(c.first);
        EXPECT_TRUE(until([&] { return host->closed(); })) << c.name;
        EXPECT_FALSE(bridge->anyConnected()) << c.name;
    }
}

TEST_F(BrowserBridgeTest, AMalformedMessageAfterTheHelloClosesTheConnection)
{
    // Each of these is a well-formed frame with valid JSON whose content breaks the protocol: a
    // wrong type, an id that is fractional or below 1, a message kind that a host may not send, or
    // one out of turn.
    const QList<QByteArray> bad = {
        frame(QJsonObject{{"type", "focus"}, {"focused", "yes"}}),
        frame(QJsonObject{{"type", "reply"}, {"id", 1}}), // neither result nor error
        frame(QJsonObject{{"type", "reply"}, {"id", 1}, {"result", "0"}, {"error", "x"}}), // both
        frame(QJsonObject{{"type", "reply"}, {"id", 1.5}, {"result", "0"}}),
        frame(QJsonObject{{"type", "reply"}, {"id", 0}, {"result", "0"}}),
        frame(QJsonObject{{"type", "request"}, {"id", 1}, {"op", "sweep"}}),
        frame(QJsonObject{{"type", "hello"}, {"browser", "chromium"}, {"protocol", 1}}), // a second hello
    };
    for (const QByteArray &message : bad) {
        FakeHost *host = connectHost("chromium");
        host->send(message);
        // The first four bytes are the length, left out so that the failure text shows just the
        // JSON.
        EXPECT_TRUE(until([&] { return host->closed(); })) << message.mid(4).constData();
        // The next round must start from a count of 0. If this profile were still counted, its
        // removal could cancel out the new one and the helper would not see a rise.
        EXPECT_TRUE(until([&] { return !bridge->anyConnected(); }));
    }
}

TEST_F(BrowserBridgeTest, ForgedAndMismatchedIdsAreNeverTakenAsAnswers)
{
    FakeHost *a = connectHost("chromium");
    FakeHost *b = connectHost("chromium");
    // Both profiles get the sweep, A first. B answers with A's id: B is closed and its own
    // request is lost; A's request is answered by A alone.
    a->onRequest = [a](const QJsonObject &r) { a->reply(FakeHost::idOf(r), "1\nhttps://youtube.com/watch?v=AAAAAAAAAAA"); };
    // Relies on ids being given out one after another across connections: if A was asked with id
    // n, B was asked with n + 1 and answers n.
    b->onRequest = [b](const QJsonObject &r) { b->reply(FakeHost::idOf(r) - 1, "9"); };
    const auto outcome = call("chromium", "sweep", {}, 3000);
    EXPECT_EQ(outcome.kind, Kind::Reply);
    // B's 9 is not added, and losing B does not fail the call: what A answered still counts.
    EXPECT_EQ(outcome.text, "1\nhttps://youtube.com/watch?v=AAAAAAAAAAA");
    EXPECT_TRUE(until([&] { return b->closed(); }));
    EXPECT_FALSE(a->closed());

    // An id never asked of anyone.
    a->reply(999999, "5");
    // Unlike a late reply to a request that was really sent, an id that was not given out costs
    // the connection.
    EXPECT_TRUE(until([&] { return a->closed(); }));
    EXPECT_TRUE(until([&] { return !bridge->isConnected("chromium"); }));
}

TEST_F(BrowserBridgeTest, NoReplyInTimeIsATimeOutAndTheLateReplyIsDropped)
{
    FakeHost *host = connectHost("google-chrome");
    // The host has no callback, so it records the request and stays silent for the 200 ms.
    const auto outcome = call("google-chrome", "frontTab", {}, 200);
    EXPECT_EQ(outcome.kind, Kind::TimedOut);
    ASSERT_TRUE(until([&] { return host->requests().size() == 1; }));
    host->reply(FakeHost::idOf(host->requests().value(0)), "https://example.org/");
    // The late answer neither closes the connection nor answers the next request.
    host->onRequest = [host](const QJsonObject &r) { host->reply(FakeHost::idOf(r), "https://example.com/next"); };
    const auto next = call("google-chrome", "frontTab", {}, 3000);
    EXPECT_EQ(next.kind, Kind::Reply);
    EXPECT_EQ(next.text, "https://example.com/next");
    EXPECT_FALSE(host->closed());
}

TEST_F(BrowserBridgeTest, AConnectionLostMidRequestEndsTheWait)
{
    FakeHost *host = connectHost("chromium");
    // Aborting drops the connection at once, with the request still open. The expected kind tells
    // this apart from a time-out, although both leave the caller without an answer.
    host->onRequest = [host](const QJsonObject &) { host->socket.abort(); };
    const auto outcome = call("chromium", "sweep", {}, 3000);
    EXPECT_EQ(outcome.kind, Kind::Lost);
    EXPECT_TRUE(until([&] { return !bridge->isConnected("chromium"); }));
}

TEST_F(BrowserBridgeTest, EveryProfileIsSweptAndTheFrontTabComesFromTheFocusedOne)
{
    FakeHost *a = connectHost("chromium");
    FakeHost *b = connectHost("chromium");
    a->onRequest = [a](const QJsonObject &r) {
        a->reply(FakeHost::idOf(r),
                 r.value("op") == "sweep" ? "2\nhttps://youtube.com/watch?v=AAAAAAAAAAA\nhttps://youtu.be/BBBBBBBBBBB"
                                          : "https://a.example/");
    };
    b->onRequest = [b](const QJsonObject &r) {
        b->reply(FakeHost::idOf(r),
                 r.value("op") == "sweep" ? "1\nhttps://m.youtube.com/watch?v=CCCCCCCCCCC" : "https://b.example/");
    };
    // A had the focus and lost it; B has it now. Each host's frames are read in order, so once
    // both answered the sweep their focus is known.
    a->send(frame(QJsonObject{{"type", "focus"}, {"focused", true}}));
    a->send(frame(QJsonObject{{"type", "focus"}, {"focused", false}}));
    b->send(frame(QJsonObject{{"type", "focus"}, {"focused", true}}));
    const auto sweep = call("chromium", "sweep", {}, 3000);
    ASSERT_EQ(sweep.kind, Kind::Reply);
    const QStringList lines = sweep.text.split('\n');
    // The counts are added, 2 from A and 1 from B.
    EXPECT_EQ(lines.value(0), "3");
    // Compared as a set, since the order in which the profiles' addresses are joined is not part
    // of what is checked here.
    EXPECT_EQ(QSet<QString>(lines.begin() + 1, lines.end()),
              (QSet<QString>{"https://youtube.com/watch?v=AAAAAAAAAAA", "https://youtu.be/BBBBBBBBBBB",
                             "https://m.youtube.com/watch?v=CCCCCCCCCCC"}));

    const auto front = call("chromium", "frontTab", {}, 3000);
    EXPECT_EQ(front.kind, Kind::Reply);
    EXPECT_EQ(front.text, "https://b.example/");
    // Had the front tab been asked of both profiles, A would have a second request by now.
    EXPECT_EQ(a->requests().size(), 1); // only the sweep
}

// --- The numbers the callers read

TEST_F(BrowserBridgeTest, TheRunnerAnswersWithTheNumbersOfAScriptedBrowser)
{
    // The notes work goes to the session bus: here one that is not there.
    LinuxScriptRunner runner(bridge.get(), QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/sarvel-bus"),
                                                                         QStringLiteral("sarvel-no-notes")));
    EXPECT_TRUE(runner.isAvailable());
    const auto front = [](const QString &app) { return ScriptRequest::frontTabURL(app); };
    // Works like the fixture's call(), but goes through the runner, and the time limit travels in
    // the request.
    auto run = [&](const ScriptRequest &request) {
        std::atomic<bool> finished = false;
        ScriptResult result;
        std::thread worker([&] {
            result = runner.run(request);
            finished = true;
            QMetaObject::invokeMethod(&wake, &Wake::changed, Qt::QueuedConnection);
        });
        EXPECT_TRUE(until([&] {
            for (const auto &h : hosts)
                h->requests();
            return bool(finished);
        }));
        worker.join();
        return result;
    };

    // Not set up: refused until the next start, and the probe says it was never asked.
    ScriptResult r = run(front("chromium"));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.errorNumber, ScriptRunner::NotPermitted);
    // For a browser that is not set up, the last argument alone changes the answer: -1744 with
    // true, -600 with false.
    EXPECT_EQ(runner.automationPermission("chromium", true, true), -1744);
    EXPECT_EQ(runner.automationPermission("chromium", true, false), -600);
    // Music players need nothing.
    EXPECT_EQ(runner.automationPermission("spotify", false, true), 0);

    // Set up but not connected (a browser still starting): no error, it stays in rotation.
    setUp.insert("chromium");
    r = run(front("chromium"));
    // Nothing but the set-up mark has changed since the refused request above, and that is enough
    // to turn the refusal into this number.
    EXPECT_EQ(r.errorNumber, -609);
    EXPECT_EQ(runner.automationPermission("chromium", true, true), -1743);

    FakeHost *host = connectHost("chromium");
    EXPECT_EQ(runner.automationPermission("chromium", true, true), 0);
    EXPECT_EQ(runner.automationPermission(true, true), 0);
    host->onRequest = [host](const QJsonObject &q) { host->reply(FakeHost::idOf(q), "https://example.org/page"); };
    r = run(front("chromium"));
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.stringValue, "https://example.org/page");

    // The extension refuses: a script error, and the browser stays in rotation.
    host->onRequest = [host](const QJsonObject &q) {
        host->send(frame(QJsonObject{{"type", "reply"}, {"id", FakeHost::idOf(q)}, {"error", "unknown op"}}));
    };
    r = run(front("chromium"));
    EXPECT_EQ(r.errorNumber, ScriptRunner::ScriptError);
    EXPECT_EQ(r.errorMessage, "unknown op");

    // No answer in time: -1712.
    host->onRequest = {};
    ScriptRequest slow = front("chromium");
    // Short, to keep the test quick, and well below the 10 s after which the wait itself would
    // give up.
    slow.timeoutMs = 150;
    r = run(slow);
    EXPECT_EQ(r.errorNumber, -1712);

    // Lost mid-request: -609.
    host->onRequest = [host](const QJsonObject &) { host->socket.abort(); };
    r = run(front("chromium"));
    EXPECT_EQ(r.errorNumber, -609);

    // Values out of bounds never leave: the request fails here, nothing is sent.
    FakeHost *again = connectHost("chromium");
    // The volume of 1.5 is the value that is out of bounds. The error has the same number as a
    // refusal by the extension, so the empty request list is what shows that it was caught before
    // sending.
    ScriptRequest loud = ScriptRequest::mediaTabs("chromium", ScriptRequest::MediaFn::Volume, 1.5, 0, {"youtube.com/watch"});
    r = run(loud);
    EXPECT_EQ(r.errorNumber, ScriptRunner::ScriptError);
    EXPECT_TRUE(again->requests().isEmpty());

    // Work that is not browser work never reaches a browser: a script text is refused; the notes
    // work goes to the notes application on the session bus, which is missing here.
    EXPECT_FALSE(runner.readsNotesApp());
    r = run(ScriptRequest::opaque("tell application id \"com.apple.Notes\"", "com.apple.Notes"));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.errorNumber, ScriptRunner::NotPermitted);
    for (const ScriptRequest &notes :
         {ScriptRequest::notesListing(), ScriptRequest::notesTexts({"n1"}), ScriptRequest::notesShow("n1")}) {
        r = run(notes);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.errorNumber, ScriptRunner::ConnectionInvalid);
    }
    EXPECT_TRUE(again->requests().isEmpty());
}

TEST_F(BrowserBridgeTest, TheShieldClosesTabsThroughTheExtensionAndDeniesOnlyABrowserNotSetUp)
{
    LinuxScriptRunner runner(bridge.get());
    FakeWorkspace workspace;
    // One browser for each state: Chrome is set up but not connected, Chromium is connected with
    // two profiles, Brave is neither. Chromium is not marked as set up either; its live
    // connections are enough to keep it from being denied.
    workspace.apps = {FakeWorkspace::app(1, "google-chrome", "Google Chrome"), FakeWorkspace::app(2, "chromium", "Chromium"),
                      FakeWorkspace::app(3, "brave-browser", "Brave")};
    setUp.insert("google-chrome"); // set up, its extension not connected yet
    FakeHost *a = connectHost("chromium");
    FakeHost *b = connectHost("chromium"); // a second profile
    a->onRequest = [a](const QJsonObject &r) {
        a->reply(FakeHost::idOf(r), "2\nhttps://m.youtube.com/watch?v=AAAAAAAAAAA\nhttps://www.youtube.com/shorts/BBBBBBBBBBB");
    };
    // A count without an address: the tab adds to the total but gives no video to report.
    b->onRequest = [b](const QJsonObject &r) { b->reply(FakeHost::idOf(r), "1\n"); };
    TestLane sweepLane;
    AppBlockingManager shield(&workspace, &runner, prefs(), standInAccount(), sweepLane);
    QList<int> blocks;
    QStringList videos;
    QObject::connect(&shield, &AppBlockingManager::distractionsBlocked, &shield, [&](int n) { blocks.append(n); });
    QObject::connect(&shield, &AppBlockingManager::youTubeBlocked, &shield, [&](const QString &u) { videos.append(u); });
    QObject::connect(&shield, &AppBlockingManager::closedTabCountChanged, &wake, &Wake::changed);
    QObject::connect(&shield, &AppBlockingManager::deniedBrowsersChanged, &wake, &Wake::changed);
    // Given before the start, so that the first sweep already carries the allowed video.
    shield.allowVideos("https://youtu.be/dQw4w9WgXcQ");
    shield.start();
    // The sweep waits on the extension's replies, so the hosts have to be served here until it is
    // over.
    ASSERT_TRUE(until([&] {
        for (const auto &h : hosts)
            h->requests();
        return !shield.sweepInFlight();
    }));

    // One signal for the whole sweep, with both profiles together: 2 + 1.
    EXPECT_EQ(blocks, QList<int>{3});
    // Two addresses came back, but a single one is announced, the first.
    EXPECT_EQ(videos, QStringList{"https://m.youtube.com/watch?v=AAAAAAAAAAA"});
    // Chrome, set up but not connected, stays in rotation; Brave, not set up, is refused.
    EXPECT_EQ(shield.deniedBrowsers(), QSet<QString>{"Brave"});
    EXPECT_EQ(shield.lastErrorText(),
              "Sarvel isn't allowed to control Brave. Add the Sarvel extension to it in Settings › Permissions.");
    // Only the operation and its values went to the extension.
    const QJsonObject args = a->requests().value(0).value("args").toObject();
    EXPECT_EQ(a->requests().value(0).value("op"), "sweep");
    EXPECT_EQ(args.value("blocked").toArray().size(), DistractionRules::blockedDomains().size());
    // The short link given above is reduced to its video id; the address itself is not sent.
    EXPECT_EQ(args.value("allowedIds").toArray(), QJsonArray{"dQw4w9WgXcQ"});
}

TEST(BrowserBridgeReplies, ProfilesCombine)
{
    // 2 + 0 + 1 gives 3, and the addresses follow in the order of the replies.
    EXPECT_EQ(BrowserBridge::combineSweeps({"2\nhttps://a\nhttps://b", "0\n", "1\nhttps://c"}),
              "3\nhttps://a\nhttps://b\nhttps://c");
    // The count is taken as reported and not checked against the addresses: 4 with a single
    // address stays 4.
    EXPECT_EQ(BrowserBridge::combineSweeps({"4\nhttps://a"}), "4\nhttps://a");
    // The unreadable "x" adds nothing and does not spoil the other reply. The line break after the
    // count is there even when no address follows.
    EXPECT_EQ(BrowserBridge::combineSweeps({"x", "1"}), "1\n");
    // Each profile's count is held to one sweep's bound before the sum, so two profiles of a
    // program posing as the browser cannot overflow it; what is not a plain number counts nothing.
    struct Case
    {
        QStringList replies;
        QString combined;
    };
    // The bound is 10000 for each reply. Two counts of 2147483647 therefore give 20000, and blanks
    // around a number are ignored, so " 4\t" and a number too long for an int give 4 + 10000 =
    // 10004. A sign or trailing letters make a count worth 0, as does an empty reply.
    const QList<Case> cases = {
        {{"2147483647\nhttps://a", "2147483647"}, "20000\nhttps://a"},
        {{"-5", "3"}, "3\n"},
        {{"+3", "3abc", ""}, "0\n"},
        {{" 4\t", "99999999999999999999999"}, "10004\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrowserBridge::combineSweeps(c.replies), c.combined) << c.replies.join('|').toStdString();
    // Media replies hold one JSON object on each line and are joined as they are; the empty reply
    // leaves no blank line behind.
    EXPECT_EQ(BrowserBridge::combineMedia({"{\"t\":1}", "", "{\"t\":2}\n{\"t\":3}"}), "{\"t\":1}\n{\"t\":2}\n{\"t\":3}");
}

} // namespace

#include "BrowserBridgeTest.moc"
