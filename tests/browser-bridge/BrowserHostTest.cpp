// The native host: its framing, who may start it, and its relay between a real process's
// standard streams and a real socket.

#include "BridgeTestKit.h"
#include "Framing.h"
#include "Origin.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <string>
#include <vector>

using namespace BrowserHost;
using BridgeTest::frame;
using BridgeTest::header;
using BridgeTest::readFrame;

namespace {

// Goes through the host's own encoder, so the framing tests feed the reader what encodeFrame
// really writes; headers that no payload backs come from head() instead.
std::string enc(const std::string &payload)
{
    return encodeFrame(payload);
}

// Copies the four bytes of the length as they lie in memory, so the header is in the machine's own
// byte order. It can announce bytes that never come: head(5) + "abc" promises five and brings
// three.
std::string head(std::uint32_t length)
{
    return std::string(reinterpret_cast<const char *>(&length), 4);
}

// --- Framing

struct FramingCase
{
    const char *name;
    // Counts payload bytes only: with a cap of 64, a frame of 4 + 64 bytes still passes, and a
    // header saying 65 does not.
    std::size_t cap;
    // Each string is handed over in one feed() call, so the cuts between strings stand for the
    // cuts between reads.
    std::vector<std::string> chunks;
    std::vector<std::string> frames; // what comes out, in order
    // True only if every feed() of the case returned true; one refusal anywhere makes it false.
    bool ok; // the stream is still good
    // Compared only when ok is true; for a broken stream the value in the table has no effect.
    bool midFrame; // bytes of an unfinished frame are held
};

// Runs a table of byte streams through a FrameReader and compares the frames that come out,
// whether the stream stayed good, and whether an unfinished frame is held.
TEST(BrowserHostFraming, ReadsOnlyWholeFramesWithinTheCap)
{
    const std::string a = R"({"type":"reply","id":1,"result":"0\n"})";
    const std::string b = R"({"type":"focus","focused":true})";
    std::vector<std::string> byteByByte;
    // Cuts both frames into one-byte chunks, so the reader has to put together each header as well
    // as each payload over many calls.
    for (char c : enc(a) + enc(b))
        byteByByte.emplace_back(1, c);
    const std::string atCap(64, 'x');

    // Frames completed before a bad header are still delivered: a good frame, then length 0, then
    // another good frame gives only the first and a broken stream. An unfinished header or payload
    // is no error by itself, just a frame still open.
    const std::vector<FramingCase> cases = {
        {"one frame", 1024, {enc(a)}, {a}, true, false},
        {"two frames joined in one read", 1024, {enc(a) + enc(b)}, {a, b}, true, false},
        {"two frames a byte at a time", 1024, byteByByte, {a, b}, true, false},
        {"a frame split inside its header", 1024, {enc(a).substr(0, 2), enc(a).substr(2)}, {a}, true, false},
        {"a 3-byte header and nothing more", 1024, {head(5).substr(0, 3)}, {}, true, true},
        {"a header without all its bytes", 1024, {head(5) + "abc"}, {}, true, true},
        {"length 0", 1024, {head(0)}, {}, false, false},
        {"length 0 after a good frame", 1024, {enc(a) + head(0) + enc(b)}, {a}, false, false},
        {"exactly the cap", 64, {enc(atCap)}, {atCap}, true, false},
        {"one byte over the cap", 64, {head(65) + atCap + "x"}, {}, false, false},
        {"a huge length", 1024, {head(0xffffffffu)}, {}, false, false},
        {"nothing after a broken header", 64, {head(65), enc(b)}, {}, false, false},
    };
    for (const FramingCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, because a broken header spoils the reader for everything fed
        // after it.
        FrameReader reader(c.cap);
        std::vector<std::string> frames;
        bool ok = true;
        // feed() stands before && so that it runs even once ok is false. The case with a good
        // frame after a broken header depends on this: its second chunk must really be fed to show
        // that nothing comes out.
        for (const std::string &chunk : c.chunks)
            ok = reader.feed(chunk.data(), chunk.size(), frames) && ok;
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(reader.midFrame(), c.midFrame);
        }
    }
}

// Pins both caps and shows with one header that they differ by direction: 65537 is one byte too
// many towards the browser, yet well under the 1048576 allowed towards Sarvel.
TEST(BrowserHostFraming, TheTwoDirectionsHaveTheirCaps)
{
    EXPECT_EQ(kToSarvelCap, std::size_t(1024 * 1024));
    EXPECT_EQ(kToBrowserCap, std::size_t(64 * 1024));
    FrameReader toBrowser(kToBrowserCap);
    std::vector<std::string> frames;
    const std::string over = head(std::uint32_t(kToBrowserCap + 1));
    EXPECT_FALSE(toBrowser.feed(over.data(), over.size(), frames));
    FrameReader toSarvel(kToSarvelCap);
    // Only the header is fed, so true means that the length was accepted and the payload is
    // awaited, not that a frame came out.
    EXPECT_TRUE(toSarvel.feed(over.data(), over.size(), frames));
}

// --- Origins

TEST(BrowserHostOrigin, AnswersOnlyOurExtension)
{
    const std::string ours(kUnpackedExtensionId);
    // Has the form of an id, 32 letters from a to p, but differs from the built-in one, so it is
    // allowed only because it stands in the list.
    const std::string packed = "abcdefghijklmnopabcdefghijklmnop";
    const std::vector<std::string> ids = {ours, packed};
    struct Case
    {
        const char *name;
        // What follows the program name on the command line, in the order the browser gives it.
        std::vector<std::string> args;
        bool allowed;
    };
    // The extension's origin counts only as the first argument and only as an exact match, closing
    // slash included; the Firefox add-on id counts only as the second. Further arguments after a
    // good origin do no harm.
    const std::vector<Case> cases = {
        {"the unpacked copy", {"chrome-extension://" + ours + "/"}, true},
        {"the copy packed here", {"chrome-extension://" + packed + "/"}, true},
        {"Chromium passes more after the origin", {"chrome-extension://" + ours + "/", "--parent-window=0"}, true},
        {"Firefox: manifest path, then our add-on id",
         {"/home/u/.mozilla/native-messaging-hosts/x.json", std::string(kGeckoId)},
         true},
        {"no arguments", {}, false},
        {"another extension", {"chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"}, false},
        {"our id without the closing slash", {"chrome-extension://" + ours}, false},
        {"our id with a path", {"chrome-extension://" + ours + "/x"}, false},
        {"our id in upper case", {"chrome-extension://BLFOOBKIBFMCMCMFJENPJJEBJMBGLEGD/"}, false},
        {"another scheme", {"moz-extension://" + ours + "/"}, false},
        {"the add-on id first", {std::string(kGeckoId)}, false},
        {"another add-on", {"/x.json", "other@example.org"}, false},
        {"our id as the second argument", {"/x.json", "chrome-extension://" + ours + "/"}, false},
    };
    // Both ids are listed for every case, so each refusal comes from the form or place of the
    // argument and not from a short list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(originAllowed(c.args, ids), c.allowed);
    }
    // An id list that holds something other than ids opens nothing.
    EXPECT_FALSE(originAllowed({"chrome-extension:///"}, {""}));
}

TEST(BrowserHostOrigin, ReadsIdsAndTheBrowserName)
{
    // Four lines give two ids: the first loses its carriage return, the second has no id's form,
    // the third starts with q, which lies outside a to p, and the last counts though no newline
    // ends it.
    EXPECT_EQ(idsFromText("abcdefghijklmnopabcdefghijklmnop\r\nnot an id\nqbcdefghijklmnopabcdefghijklmnop\n"
                          "ponmlkjihgfedcbaponmlkjihgfedcba"),
              (std::vector<std::string>{"abcdefghijklmnopabcdefghijklmnop", "ponmlkjihgfedcbaponmlkjihgfedcba"}));
    // The name is what follows the last slash, or the whole text when there is none. A name with a
    // quote in it, an empty one and one that starts with a dot all give an empty string.
    EXPECT_EQ(desktopIdFromProgram("/home/u/.local/share/Sarvel/browser-host/chromium"), "chromium");
    EXPECT_EQ(desktopIdFromProgram("google-chrome"), "google-chrome");
    EXPECT_EQ(desktopIdFromProgram("/x/firefox-esr"), "firefox-esr");
    EXPECT_EQ(desktopIdFromProgram("/x/a\"b"), "");
    EXPECT_EQ(desktopIdFromProgram("/x/"), "");
    EXPECT_EQ(desktopIdFromProgram("/x/.hidden"), "");
}

// --- The host as the browser starts it

class BrowserHostProcess : public ::testing::Test
{
protected:
    // Lays out a private runtime folder and a folder of links to the real host program, but
    // neither listens nor starts the host, so that each test picks the order of those two.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_runtime = m_dir.path() + QStringLiteral("/run");
        ASSERT_TRUE(BridgeTest::makePrivateFolder(m_runtime));
        m_links = m_dir.path() + QStringLiteral("/browser-host");
        ASSERT_TRUE(QDir().mkpath(m_links));
        // The host takes the browser's name from the name it is started under, so one program
        // behind differently named links reports itself as different browsers.
        ASSERT_TRUE(QFile::link(QStringLiteral(SARVEL_BROWSER_HOST), m_links + QStringLiteral("/chromium")));
    }

    // A test that stops at a failed assertion can leave the host waiting for Sarvel; it is killed
    // and waited for before the folder it watches is removed.
    void TearDown() override
    {
        if (m_host.state() != QProcess::NotRunning) {
            m_host.kill();
            m_host.waitForFinished(5000);
        }
    }

    static QString chromeOrigin()
    {
        // The length is given as 32 rather than found by looking for a closing zero byte.
        return QStringLiteral("chrome-extension://%1/").arg(QString::fromLatin1(kUnpackedExtensionId.data(), 32));
    }

    // Starts the host through the named link. m_host is used again by some tests, so an earlier
    // run must have finished before the next call.
    void start(const QStringList &args, const QString &link = QStringLiteral("chromium"))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the host at the test's own folder, so it cannot reach the socket of a Sarvel
        // running in the same session.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        m_host.setProcessEnvironment(env);
        // Standard output carries frames alone; diagnostics mixed into it would be read as part of
        // a header or payload.
        m_host.setProcessChannelMode(QProcess::SeparateChannels);
        m_host.start(m_links + QLatin1Char('/') + link, args);
        ASSERT_TRUE(m_host.waitForStarted(5000));
    }

    // The host's first frame on a new connection.
    QLocalSocket *accept(int ms = 5000)
    {
        // A connection that is already queued is handed out at once; otherwise this waits up to ms
        // and gives null when none comes, which the callers check before reading.
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(ms))
            return nullptr;
        // The socket stays a child of the server and goes with it, unless the test deletes it
        // earlier to play a Sarvel hanging up.
        return m_server.nextPendingConnection();
    }

    // Declared first and so destroyed last, after the host and the server that use paths inside
    // it.
    QTemporaryDir m_dir;
    QString m_runtime;
    QString m_links;
    QLocalServer m_server;
    QProcess m_host;
};

TEST_F(BrowserHostProcess, SaysHelloThenRelaysWholeFramesBothWays)
{
    ASSERT_TRUE(BridgeTest::listen(m_server, m_runtime));
    start({chromeOrigin()});
    QLocalSocket *peer = accept();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(BridgeTest::object(readFrame(peer)), (QJsonObject{{"type", "hello"}, {"browser", "chromium"}, {"protocol", 1}}));

    // Sarvel -> browser, two frames in one write.
    const QByteArray request = R"({"type":"request","id":1,"op":"frontTab","args":{}})";
    const QByteArray second = R"({"type":"request","id":2,"op":"frontTab","args":{}})";
    // Both frames go out in one write, so the host has to find the border between them from the
    // first header.
    peer->write(frame(request) + frame(second));
    peer->flush();
    EXPECT_EQ(readFrame(&m_host), request);
    EXPECT_EQ(readFrame(&m_host), second);

    // Browser -> Sarvel, a frame written a few bytes at a time.
    const QByteArray reply = frame(QByteArrayLiteral(R"({"type":"reply","id":1,"result":"https://example.org/"})"));
    // Three bytes end inside the four-byte header. Waiting for them to be written before sending
    // the rest keeps the two writes from being joined on this side.
    m_host.write(reply.left(3));
    m_host.waitForBytesWritten(5000);
    m_host.write(reply.mid(3));
    m_host.waitForBytesWritten(5000);
    // readFrame() returns the payload alone, so the four header bytes are cut from the expected
    // text too.
    EXPECT_EQ(readFrame(peer), reply.mid(4));

    // The browser closing the port ends the host.
    m_host.closeWriteChannel();
    ASSERT_TRUE(m_host.waitForFinished(5000));
    // An end of input between frames is a normal end with code 0; the same end inside a frame
    // gives 1.
    EXPECT_EQ(m_host.exitCode(), 0);
}

TEST_F(BrowserHostProcess, RefusesAWrongOriginWithoutConnecting)
{
    ASSERT_TRUE(BridgeTest::listen(m_server, m_runtime));
    const QList<QStringList> refused = {
        {},
        {QStringLiteral("chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/")},
        {QStringLiteral("/x.json"), QStringLiteral("other@example.org")},
    };
    // The server listens all through the loop, so a host that connected before checking its
    // arguments would be noticed after it.
    for (const QStringList &args : refused) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        start(args);
        ASSERT_TRUE(m_host.waitForFinished(5000));
        // Code 2 marks a refused caller, apart from 1 for a bad frame and 0 for a normal end.
        EXPECT_EQ(m_host.exitCode(), 2);
        EXPECT_TRUE(m_host.readAllStandardOutput().isEmpty());
    }
    EXPECT_FALSE(m_server.hasPendingConnections());
    // Also catches a connection that arrives a little late; the line before sees only what is
    // already queued.
    EXPECT_FALSE(m_server.waitForNewConnection(200));
}

TEST_F(BrowserHostProcess, AnswersFirefoxAndTheIdsSetUpListed)
{
    ASSERT_TRUE(BridgeTest::listen(m_server, m_runtime));
    ASSERT_TRUE(QFile::link(QStringLiteral(SARVEL_BROWSER_HOST), m_links + QStringLiteral("/firefox-esr")));
    start({QStringLiteral("/home/u/.mozilla/native-messaging-hosts/app.sarvel.browser_host.json"),
           QString::fromLatin1(kGeckoId.data(), qsizetype(kGeckoId.size()))},
          QStringLiteral("firefox-esr"));
    QLocalSocket *firefox = accept();
    ASSERT_NE(firefox, nullptr);
    EXPECT_EQ(BridgeTest::object(readFrame(firefox)).value("browser").toString(), QStringLiteral("firefox-esr"));
    // The first host has to end before the same QProcess can be started again under the other
    // link.
    m_host.closeWriteChannel();
    ASSERT_TRUE(m_host.waitForFinished(5000));

    // A copy packed at set-up has its own id, listed beside the links.
    const QByteArray packed = "abcdefghijklmnopabcdefghijklmnop";
    QFile ids(m_links + QStringLiteral("/extension-ids"));
    ASSERT_TRUE(ids.open(QIODevice::WriteOnly));
    // Written before the next start; the id is not built in, so the host can know it only from
    // this list.
    ids.write(packed + '\n');
    ids.close();
    start({QStringLiteral("chrome-extension://") + QString::fromLatin1(packed) + QLatin1Char('/')});
    QLocalSocket *chromium = accept();
    ASSERT_NE(chromium, nullptr);
    EXPECT_EQ(BridgeTest::object(readFrame(chromium)).value("browser").toString(), QStringLiteral("chromium"));
}

TEST_F(BrowserHostProcess, WaitsForSarvelAndKeepsWhatTheBrowserSaidMeanwhile)
{
    // No folder and no socket yet: the host waits on the runtime folder's changes.
    start({chromeOrigin()});
    const QByteArray focus = R"({"type":"focus","focused":true})";
    m_host.write(frame(focus));
    ASSERT_TRUE(m_host.waitForBytesWritten(5000));
    // False means that the host is still running after 300 ms: a missing folder is something to
    // wait for, not an error.
    EXPECT_FALSE(m_host.waitForFinished(300));

    // A folder others can read is not Sarvel's: the host waits on until it is made private.
    ASSERT_TRUE(QDir().mkpath(BridgeTest::socketFolder(m_runtime)));
    // Set outright because the mode mkpath() leaves depends on the process's umask.
    ASSERT_TRUE(QFile::setPermissions(BridgeTest::socketFolder(m_runtime),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Listens directly, since BridgeTest::listen() would first make the folder private and so skip
    // the state under test.
    ASSERT_TRUE(m_server.listen(BridgeTest::socketFolder(m_runtime) + QStringLiteral("/browser-bridge")));
    EXPECT_FALSE(m_server.waitForNewConnection(300));
    // Nothing but the folder's mode changes here, so that change alone has to bring the host to
    // the socket.
    ASSERT_TRUE(BridgeTest::makePrivateFolder(BridgeTest::socketFolder(m_runtime)));

    QLocalSocket *peer = accept();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(BridgeTest::object(readFrame(peer)).value("type").toString(), QStringLiteral("hello"));
    // The frame written before any socket existed arrives unchanged, and after the hello, which
    // has to come first on a connection.
    EXPECT_EQ(readFrame(peer), focus);
}

TEST_F(BrowserHostProcess, WaitsPastTheSocketOfASarvelThatWentAway)
{
    // A socket file left by a Sarvel that ended without removing it: nothing listens on it.
    ASSERT_TRUE(BridgeTest::makePrivateFolder(BridgeTest::socketFolder(m_runtime)));
    const QByteArray path = (BridgeTest::socketFolder(m_runtime) + QStringLiteral("/browser-bridge")).toLocal8Bit();
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stale, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies the closing zero byte as well, and needs a path short enough to fit sun_path with it.
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()) + 1);
    // Binding creates the socket file. As listen() is never called and closing does not remove the
    // file, a later connect finds it and is refused.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(stale);

    start({chromeOrigin()});
    // The refused connection must not end the host; it goes on waiting for a new socket.
    EXPECT_FALSE(m_host.waitForFinished(300));
    // Sarvel starts again: it replaces the file and listens.
    ASSERT_TRUE(BridgeTest::listen(m_server, m_runtime));
    QLocalSocket *peer = accept();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(BridgeTest::object(readFrame(peer)).value("type").toString(), QStringLiteral("hello"));
}

TEST_F(BrowserHostProcess, EndsOnABadFrameWithoutPassingAnyOfIt)
{
    struct Case
    {
        const char *name;
        QByteArray fromBrowser; // written to the host's input, then the input is closed
        QByteArray fromSarvel; // written to the socket
        int exitCode;
    };
    const QByteArray good = R"({"type":"focus","focused":false})";
    // The two limits are each passed by one byte: 1048577 from the browser, 65537 from Sarvel. In
    // the cut-short case the header promises 40 bytes and only 7 follow before the input closes.
    const QList<Case> cases = {
        {"length 0 from the browser", header(0) + frame(good), {}, 1},
        {"above 1 MiB from the browser", header(1024 * 1024 + 1) + QByteArray(100, 'x'), {}, 1},
        {"a 3-byte header, then the browser closes", header(7).left(3), {}, 1},
        {"a frame cut short, then the browser closes", header(40) + "{\"type\"", {}, 1},
        {"above 64 KiB from Sarvel", {}, header(64 * 1024 + 1) + QByteArray(64 * 1024 + 1, 'x'), 1},
        {"length 0 from Sarvel", {}, header(0), 1},
    };
    ASSERT_TRUE(BridgeTest::listen(m_server, m_runtime));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start({chromeOrigin()});
        QLocalSocket *peer = accept();
        ASSERT_NE(peer, nullptr);
        // Takes the hello out of the stream, so that whatever is left at the end of the case could
        // only have come from the bad frame.
        ASSERT_TRUE(readFrame(peer).has_value());
        if (!c.fromSarvel.isEmpty()) {
            peer->write(c.fromSarvel);
            peer->flush();
        }
        // In the Sarvel cases the browser's side stays open, so the host's end can only be the
        // answer to the bad frame on the socket.
        if (!c.fromBrowser.isEmpty()) {
            m_host.write(c.fromBrowser);
            m_host.closeWriteChannel();
        }
        ASSERT_TRUE(m_host.waitForFinished(5000));
        EXPECT_EQ(m_host.exitCode(), c.exitCode);
        EXPECT_TRUE(m_host.readAllStandardOutput().isEmpty());
        // Nothing of the bad frame reached Sarvel; the connection ends.
        peer->waitForDisconnected(5000);
        EXPECT_TRUE(peer->readAll().isEmpty());
        // Dropped here rather than with the server, so no socket of an earlier case lives on into
        // the next.
        delete peer;
    }
}

TEST_F(BrowserHostProcess, WaitsForSarvelAgainWhenItGoesAndCarriesOnWithoutABrowserEvent)
{
    ASSERT_TRUE(BridgeTest::listen(m_server, m_runtime));
    start({chromeOrigin()});
    QLocalSocket *peer = accept();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(readFrame(peer).has_value());
    const QByteArray focused = R"({"type":"focus","focused":true})";
    m_host.write(frame(focused));
    ASSERT_TRUE(m_host.waitForBytesWritten(5000));
    EXPECT_EQ(readFrame(peer), focused);

    // Sarvel goes (its socket file with it) while a request is out.
    peer->write(frame(QByteArrayLiteral(R"({"type":"request","id":7,"op":"frontTab","args":{}})")));
    peer->flush();
    // Reading the request at the browser's end proves that the host had passed it on before the
    // connection is cut.
    ASSERT_TRUE(readFrame(&m_host).has_value());
    delete peer;
    m_server.close();
    // Meanwhile the browser answers the Sarvel that went, and its focus moves (Chromium writes
    // the members in name order).
    const QByteArray unfocused = R"({"focused":false,"type":"focus"})";
    // Only the first 10 bytes are sent now, the header and 6 bytes of payload, which leaves the
    // host in the middle of a browser frame while no Sarvel is there.
    const QByteArray late = frame(QByteArrayLiteral(R"({"type":"reply","id":8,"result":"a long answer"})"));
    // One write holds three fates: the reply to request 7 is dropped, the focus report is kept,
    // and the opening of reply 8 is dropped along with the rest that comes later.
    m_host.write(frame(QByteArrayLiteral(R"({"type":"reply","id":7,"result":"http://x.com/"})")) + frame(unfocused) +
                 late.left(10));
    ASSERT_TRUE(m_host.waitForBytesWritten(5000));

    // A new Sarvel listens: the host comes by itself, says hello and where the focus is, and
    // nothing meant for the one that went.
    QLocalServer again;
    ASSERT_TRUE(BridgeTest::listen(again, m_runtime));
    ASSERT_TRUE(again.waitForNewConnection(30000)) << m_host.readAllStandardError().toStdString();
    QLocalSocket *back = again.nextPendingConnection();
    EXPECT_EQ(BridgeTest::object(readFrame(back)), (QJsonObject{{"type", "hello"}, {"browser", "chromium"}, {"protocol", 1}}));
    // Coming straight after the hello, this shows that neither reply 7 nor the older report of
    // focus was sent to the new Sarvel.
    EXPECT_EQ(readFrame(back), unfocused);
    const QByteArray request = R"({"type":"request","id":1,"op":"sweep","args":{}})";
    back->write(frame(request));
    back->flush();
    EXPECT_EQ(readFrame(&m_host), request);
    // The rest of a frame begun for the Sarvel that went is dropped with it.
    const QByteArray reply = R"({"type":"reply","id":1,"result":"2"})";
    // The host must still count off the remaining bytes of reply 8 to find where the next frame
    // starts; taking them for a new header would break the stream.
    m_host.write(late.mid(10) + frame(reply));
    ASSERT_TRUE(m_host.waitForBytesWritten(5000));
    EXPECT_EQ(readFrame(back), reply);

    // A Sarvel that hangs up on the host but goes on listening (one that refuses it) is not
    // asked again and again: the host waits for a socket made anew.
    delete back;
    // The server is still listening and its socket file is unchanged, so an attempt to connect
    // again would show up here.
    EXPECT_FALSE(again.waitForNewConnection(300));
    EXPECT_EQ(m_host.state(), QProcess::Running);
    again.close();
    QLocalServer third;
    // Closing the old server and listening again makes the socket file anew, which is the change
    // the host waits for.
    ASSERT_TRUE(BridgeTest::listen(third, m_runtime));
    ASSERT_TRUE(third.waitForNewConnection(30000));
    EXPECT_EQ(BridgeTest::object(readFrame(third.nextPendingConnection())).value("type").toString(), QStringLiteral("hello"));

    // The browser closing the port still ends the host.
    m_host.closeWriteChannel();
    // The third Sarvel is still connected, so the end comes from the browser's side alone.
    ASSERT_TRUE(m_host.waitForFinished(5000));
    EXPECT_EQ(m_host.exitCode(), 0);
}

} // namespace
