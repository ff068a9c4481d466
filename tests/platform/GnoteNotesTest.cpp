#include "GnoteNotes.h"
#include "LinuxScriptRunner.h"
#include "PrivateXServer.h"
#include "StandInServices.h"
#include "TestEnvironment.h"
#include "TestLane.h"
#include "notes/AppleNotesService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <csignal>
#include <functional>
#include <optional>

namespace {

// A session bus of the test's own: it starts only what `serviceDir` holds (nothing when that is
// empty), refuses every call to Gnote when `refuseGnote` is set, and starts programs with `env`.
struct BusOptions
{
    // Left empty, start() makes a folder inside the bus's own temporary one, and a test may put
    // service files there later.
    QString serviceDir;
    bool refuseGnote = false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

// Owns a dbus-daemon child process, the temporary folder with its socket and configuration, and
// the names of the connections opened to it. start() must succeed before connect() has an address
// to use.
class PrivateBus
{
public:
    // Runs before the members are destroyed, so the daemon has been stopped by the time its folder
    // is removed.
    ~PrivateBus() { stop(); }

    ::testing::AssertionResult start(const BusOptions &options = BusOptions())
    {
        if (!m_dir.isValid())
            return ::testing::AssertionFailure() << "no folder for the private bus";
        m_serviceDir = options.serviceDir.isEmpty() ? m_dir.filePath(QStringLiteral("services")) : options.serviceDir;
        QDir().mkpath(m_serviceDir);
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return ::testing::AssertionFailure() << "the private bus's configuration cannot be written";
        // The socket gets a name of the daemon's choosing inside this bus's own folder, so two
        // buses can run side by side. Later policy rules override earlier ones, which is why the
        // deny line stands last. Owning the name stays allowed even then: a refused Gnote is
        // present on the bus, but calls to it come back as errors.
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig>\n<type>session</type>\n"
                     "<listen>unix:dir=" + m_dir.path().toUtf8() + "</listen>\n<auth>EXTERNAL</auth>\n"
                     "<servicedir>" + m_serviceDir.toUtf8() + "</servicedir>\n"
                     "<policy context=\"default\">\n<allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                     "<allow eavesdrop=\"true\"/>\n<allow own=\"*\"/>\n" +
                     QByteArray(options.refuseGnote ? "<deny send_destination=\"org.gnome.Gnote\"/>\n" : "") +
                     "</policy>\n</busconfig>\n");
        // Closing flushes the file, which must be complete before the daemon reads it.
        config.close();
        QProcessEnvironment env = options.env;
        // The address of the bus the tests were started under must not reach the daemon or the
        // programs it starts, or they could talk to the desktop's bus.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        // --nofork keeps the daemon a direct child, so stop() ends the right process.
        // --print-address=1 writes the address to standard output, which is the pipe read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        // The address line doubles as the sign that the daemon is listening, so a connection made
        // after this finds its socket.
        if (!m_daemon.waitForStarted(10000) || !m_daemon.waitForReadyRead(10000))
            return ::testing::AssertionFailure() << "dbus-daemon did not start: scripts/install-deps installs it";
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        return ::testing::AssertionSuccess();
    }

    // Qt keeps connections by name for the whole process, and a name already open gives back that
    // connection. Two buses alive at once therefore need different names, as with "sarvel" and
    // "sarvel-refused". The name is kept so that stop() can close it.
    QDBusConnection connect(const QString &name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

    QString serviceDir() const { return m_serviceDir; }

    // The process that holds `name` on this bus, or 0.
    qint64 ownerPid(const QString &name)
    {
        // Repeated questions share this one connection.
        QDBusConnection bus = connect(QStringLiteral("owner-question"));
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetConnectionUnixProcessID"));
        ask << name;
        // The question goes to the bus itself, not to the holder of the name, so it does not start
        // a service that could be started. A name without an owner gives an error reply, and so 0.
        const QDBusMessage reply = bus.call(ask, QDBus::Block, 2000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toLongLong() : 0;
    }

    // May be called twice, as TearDown and then the destructor do: the second time there are no
    // names left and no process running.
    void stop()
    {
        // Connections are let go while the daemon still runs, so none of them sees its bus vanish.
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_names.clear();
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            // A daemon that ignores the request for 5 s is killed, and the second wait collects
            // the ended process before QProcess is destroyed.
            if (!m_daemon.waitForFinished(5000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(5000);
            }
        }
    }

private:
    // Holds the socket, bus.conf and the default services folder, and deletes them when this
    // object goes.
    QTemporaryDir m_dir;
    QString m_serviceDir;
    QProcess m_daemon;
    // Empty until start() has read it from the daemon.
    QString m_address;
    QStringList m_names;
};

// Gnote's remote-control object as the installed Gnote answers the methods the runner calls,
// over notes the test sets, failing where a case asks it to.
class FakeGnote : public QDBusVirtualObject
{
public:
    // One note and the ways its calls can fail. The three flags each spoil a single method for
    // this note alone, so one part can be missing while the others are still answered.
    struct Note
    {
        QString title;
        qint64 changed = -1;
        QString text;
        QStringList tags;
        bool titleFails = false;
        bool dateFails = false;
        bool textFails = false;
        // Date calls answered with the bus's own "no reply", as a bus that gave up waiting does.
        int dateUnanswered = 0;
    };

    QStringList order; // what ListAllNotes answers, repeats and all
    // Kept apart from the listing, so an identifier can be listed twice or be listed in an order
    // that a hash would not keep.
    QHash<QString, Note> notes;
    QString listingError; // the error ListAllNotes answers with, when set
    QString textsError;   // the error every GetNoteContents answers with, when set
    bool silent = false;  // answers nothing
    int answersLeft = -1; // answers this many calls more, then nothing; -1 answers all
    // Like Gnote, which answers on its one thread, one call after another: each answer this long
    // after the one before (or after its call); 0 answers at once.
    int answerMs = 0;
    // The identifiers DisplayNote was called with, in order, including those of unknown notes.
    QStringList shown;
    // The names of the methods called. Like the two counters below and the list above, it outlives
    // reset(), so it gathers over all the cases of a test.
    QSet<QString> calls;
    int asked = 0; // calls received
    int mostWaiting = 0; // calls received and not answered yet, at most

    FakeGnote()
    {
        // One shot per queued answer: the handler starts the timer again while answers remain. It
        // fires only while this thread's event loop runs, so a test must process events as it
        // waits.
        m_answering.setSingleShot(true);
        QObject::connect(&m_answering, &QTimer::timeout, this, [this] {
            const auto [connection, out] = m_queue.takeFirst();
            connection.send(out);
            if (!m_queue.isEmpty())
                m_answering.start(answerMs);
        });
    }

    // Puts back the notes and the ways of failing between cases. What was recorded about the calls
    // received stays.
    void reset()
    {
        order.clear();
        notes.clear();
        listingError.clear();
        textsError.clear();
        silent = false;
        answersLeft = -1;
        answerMs = 0;
    }
    // Lists the note and stores it. To repeat an identifier in the listing, a test appends to
    // `order` directly.
    void add(const QString &id, const Note &note)
    {
        order << id;
        notes.insert(id, note);
    }

    QString introspect(const QString &) const override { return {}; }
    // Returning false hands the call back to QtDBus as not handled. Returning true without sending
    // anything leaves the caller waiting until its own time limit, which is how silence is played.
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override
    {
        if (m.interface() != GnoteNotes::interface)
            return false;
        const QString member = m.member();
        // Recorded before the silence check, so calls left unanswered count too.
        calls << member;
        ++asked;
        if (silent || answersLeft == 0)
            return true;
        // With 3 set, three calls are answered while the count falls to 0, and the fourth gets
        // nothing. -1 is never counted down and so answers without end.
        if (answersLeft > 0)
            --answersLeft;
        const auto answer = [this, c](const QDBusMessage &out) {
            if (answerMs <= 0)
                return c.send(out);
            // The connection is queued with its message, because the answer is sent after this
            // call has returned.
            m_queue.append({c, out});
            // An answer stays in the queue until it is sent, so the size includes the one whose
            // delay is running.
            mostWaiting = std::max(mostWaiting, int(m_queue.size()));
            // Starting a running timer would begin its delay again, and calls arriving steadily
            // would hold the first answer back.
            if (!m_answering.isActive())
                m_answering.start(answerMs);
            return true;
        };
        const auto reply = [&](const QVariant &value) { return answer(m.createReply(value)); };
        const auto fail = [&](const QString &name) { return answer(m.createErrorReply(name, QStringLiteral("failed"))); };
        // The first argument, whatever the method: a note's identifier for most, the tag for
        // GetAllNotesWithTag, and empty where there is none.
        const QString uri = m.arguments().value(0).toString();
        const auto it = notes.constFind(uri);
        // Tested before each use of `it`, which points past the end for an unknown note and must
        // not be read then.
        const bool known = it != notes.cend();
        const QString gnoteError = QStringLiteral("org.gnome.Gnote.Error.Failed");
        if (member == QLatin1String("Version"))
            reply(QStringLiteral("43.1"));
        else if (member == QLatin1String("ListAllNotes"))
            listingError.isEmpty() ? reply(order) : fail(listingError);
        else if (member == QLatin1String("GetAllNotesWithTag")) {
            // Comes out in the hash's order, which is not the listing's.
            QStringList tagged;
            for (auto n = notes.cbegin(); n != notes.cend(); ++n) {
                if (n->tags.contains(uri))
                    tagged << n.key();
            }
            reply(tagged);
        } else if (member == QLatin1String("GetNoteTitle"))
            known && it->titleFails ? fail(gnoteError) : reply(known ? it->title : QString());
        else if (member == QLatin1String("GetNoteChangeDateUnix")) {
            if (known && it->dateUnanswered > 0) {
                // The count lives in the stored note, so each date call uses one up: with 2, the
                // first two calls get the error and the third gets the date. Unlike silence, this
                // error arrives at once.
                --notes[uri].dateUnanswered;
                fail(QStringLiteral("org.freedesktop.DBus.Error.NoReply"));
            } else
                known && it->dateFails ? fail(gnoteError) : reply(QVariant::fromValue<qlonglong>(known ? it->changed : -1));
        }
        else if (member == QLatin1String("GetNoteContents")) {
            // An error set for the texts as a whole goes before a single note's own failure.
            if (!textsError.isEmpty())
                fail(textsError);
            else
                known && it->textFails ? fail(gnoteError) : reply(known ? it->text : QString());
        } else if (member == QLatin1String("DisplayNote")) {
            // An unknown note is answered with false and not with an error.
            shown << uri;
            reply(known);
        } else
            fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
        // Unknown methods have had their error reply by now, so they count as handled too.
        return true;
    }

private:
    QTimer m_answering;
    // Answers waiting for the timer, oldest first.
    QList<std::pair<QDBusConnection, QDBusMessage>> m_queue;
};

// What the runner may ask of Gnote: reading, and showing a note. Nothing that writes.
const QSet<QString> kReadingMethods{"Version",      "ListAllNotes",          "GetAllNotesWithTag", "GetNoteTitle",
                                    "GetNoteContents", "GetNoteChangeDateUnix", "DisplayNote"};

constexpr qint64 kMarch2 = 1772445600; // 2026-03-02 10:00 UTC

// Writes each note as "title / preview" in the order shown. The separator stays when a part is
// empty, so a note with neither reads " / ".
QStringList shownNotes(const QList<AppleNotesService::Note> &notes)
{
    QStringList out;
    for (const auto &n : notes)
        out << n.title + QStringLiteral(" / ") + n.preview;
    return out;
}

// The notes service over the Linux runner, reading a stand-in Gnote on a private bus.
class GnoteNotesTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        ASSERT_TRUE(bus.start());
        gnoteBus = bus.connect(QStringLiteral("fake-gnote"));
        // The object goes up before the name is claimed: once the name has an owner, calls may
        // arrive and must find something at the path.
        ASSERT_TRUE(gnoteBus.registerVirtualObject(GnoteNotes::path, &gnote));
        ASSERT_TRUE(gnoteBus.registerService(GnoteNotes::service));
        runner = std::make_unique<LinuxScriptRunner>(nullptr, bus.connect(QStringLiteral("sarvel")), GnoteNotes::Limits{1500, 1000});
        // This id ends the preference key appleNotes.connected-A, checked in the availability
        // test.
        standInAccount()->setUserID(QStringLiteral("A"));
        service = std::make_unique<AppleNotesService>(runner.get(), prefs(), standInAccount(), lane);
        service->activateAccount();
        // The availability is asked for on the lane, so it is known only once the lane has
        // settled.
        ASSERT_TRUE(lane.settle());
        ASSERT_TRUE(service->isAvailable());
    }
    void TearDown() override
    {
        // The service holds a plain pointer to the runner, so it goes first. A test that has
        // already ended the service makes this a no-op.
        service.reset();
        runner.reset();
        gnoteBus.unregisterObject(GnoteNotes::path);
        bus.stop();
        SarvelTest::TearDown();
    }
    // Connects afresh, so the list shown is this read's alone.
    void readAfresh()
    {
        service->disconnect();
        service->connect();
        ASSERT_TRUE(lane.settle(10000));
    }

    PrivateBus bus;
    FakeGnote gnote;
    // QDBusConnection has no default constructor, so this begins as an unconnected one and SetUp
    // replaces it.
    QDBusConnection gnoteBus{QString()};
    std::unique_ptr<LinuxScriptRunner> runner;
    TestLane lane;
    std::unique_ptr<AppleNotesService> service;
};

TEST_F(GnoteNotesTest, GnoteRepliesBecomeTheNotesShown)
{
    const auto note = [](const QString &title, qint64 changed, const QString &text) {
        FakeGnote::Note n;
        n.title = title;
        n.changed = changed;
        n.text = text;
        return n;
    };
    // Notes 0 to 31 are a minute apart, so the 30 newest run from 31 down to 2, and 1 and 0 drop
    // out.
    QStringList thirty;
    for (int i = 31; i >= 2; --i)
        thirty << QStringLiteral("Note %1 / body %1").arg(i);
    const QString longText = QStringLiteral("Long\n") + QString(70000, QLatin1Char('x'));
    const struct
    {
        const char *name;
        std::function<void(FakeGnote &)> set;
        QStringList shown;
    } cases[] = {
        {"a note without a title",
         [&](FakeGnote &g) {
             // Without a title, the first line is not taken for a repeat of it and stays in the
             // preview, with the line break turned into a space.
             FakeGnote::Note untitled = note("Lost", kMarch2 + 60, "First line\nmore");
             untitled.titleFails = true;
             g.add("note://gnote/a", untitled);
             g.add("note://gnote/b", note("", kMarch2, ""));
         },
         {" / First line more", " / "}},
        {"a note without a date sorts last, in listing order",
         [&](FakeGnote &g) {
             // A failed date call and a date of -1 are treated alike. The dated note is put 40
             // years back, to 511005600, which is still above zero, and must come before both.
             FakeGnote::Note undated = note("Undated", kMarch2, "");
             undated.dateFails = true;
             g.add("note://gnote/u", undated);
             g.add("note://gnote/gone", note("Unknown to Gnote", -1, ""));
             g.add("note://gnote/d", note("Dated", kMarch2 - 86400 * 365 * 40, ""));
         },
         {"Dated / ", "Undated / ", "Unknown to Gnote / "}},
        {"a repeated identifier is listed once",
         [&](FakeGnote &g) {
             g.add("note://gnote/r", note("Twice", kMarch2, "Twice\nonce shown"));
             g.add("note://gnote/s", note("Other", kMarch2 - 60, ""));
             // The listing is now r, s, r.
             g.order << "note://gnote/r";
         },
         {"Twice / once shown", "Other / "}},
        {"the 30 most recently changed of more, newest first",
         [&](FakeGnote &g) {
             for (int i = 0; i < 32; ++i)
                 g.add(QStringLiteral("note://gnote/n%1").arg(i),
                       note(QStringLiteral("Note %1").arg(i), kMarch2 + i * 60, QStringLiteral("Note %1\nbody %1").arg(i)));
         },
         thirty},
        {"a call the bus gave up on while Gnote answered is asked again",
         [&](FakeGnote &g) {
             FakeGnote::Note late = note("Newer", kMarch2, "");
             // The third try gives the date. Were the reader to give up sooner, the note would
             // count as undated and fall behind "Older".
             late.dateUnanswered = 2;
             g.add("note://gnote/older", note("Older", kMarch2 - 60, ""));
             g.add("note://gnote/newer", late);
         },
         {"Newer / ", "Older / "}},
        {"a text that cannot be read leaves that preview empty",
         [&](FakeGnote &g) {
             FakeGnote::Note unreadable = note("Unreadable", kMarch2, "Unreadable\nsecret");
             unreadable.textFails = true;
             g.add("note://gnote/x", unreadable);
             g.add("note://gnote/y", note("Readable", kMarch2 - 60, "Readable\nplain"));
         },
         {"Unreadable / ", "Readable / plain"}},
        {"texts that fail as a whole keep the notes, without previews",
         [&](FakeGnote &g) {
             g.add("note://gnote/p", note("Plan", kMarch2, "Plan\nsteps"));
             g.add("note://gnote/q", note("Quiz", kMarch2 - 60, "Quiz\nanswers"));
             g.textsError = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
         },
         {"Plan / ", "Quiz / "}},
        {"a text of its title only has no preview",
         [&](FakeGnote &g) { g.add("note://gnote/t", note("Title only", kMarch2, "Title only\n\n")); },
         {"Title only / "}},
        {"templates are left out; equal times keep Gnote's order",
         [&](FakeGnote &g) {
             // An hour newer than the others, so a template that was not left out would head the
             // list.
             FakeGnote::Note templ = note("New Note Template", kMarch2 + 3600, "New Note Template\nDescribe your new note here.");
             templ.tags = QStringList{GnoteNotes::templateTag};
             g.add("note://gnote/template", templ);
             // The identifiers run against the expected order: sorting equal times by identifier
             // would put "first" ahead of "second" and fail.
             g.add("note://gnote/second", note("Listed first", kMarch2, ""));
             g.add("note://gnote/first", note("Listed second", kMarch2, ""));
         },
         {"Listed first / ", "Listed second / "}},
        {"a very long text still gives a 200-character preview",
         [&](FakeGnote &g) { g.add("note://gnote/long", note("Long", kMarch2, longText)); },
         {"Long / " + QString(200, QLatin1Char('x'))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gnote.reset();
        c.set(gnote);
        // An ASSERT inside readAfresh() leaves only that function, so the failure has to be passed
        // on here to end the test.
        ASSERT_NO_FATAL_FAILURE(readAfresh());
        EXPECT_FALSE(service->errorMessage()) << qPrintable(service->errorText());
        EXPECT_EQ(shownNotes(service->notes()), c.shown);
    }
    // An empty set is contained in any other, so the check below proves something only if calls
    // were recorded.
    EXPECT_FALSE(gnote.calls.isEmpty());
    EXPECT_TRUE(kReadingMethods.contains(gnote.calls)) << "the runner asked Gnote to change something";
}

TEST_F(GnoteNotesTest, AFailedReadSaysWhatHappenedAndKeepsTheNotes)
{
    FakeGnote::Note kept;
    kept.title = QStringLiteral("Kept");
    kept.changed = kMarch2;
    gnote.add("note://gnote/kept", kept);
    service->connect();
    ASSERT_TRUE(lane.settle());
    // The failing reads below have to start from a list that is not empty, or keeping it would
    // show nothing.
    ASSERT_EQ(shownNotes(service->notes()), QStringList{"Kept / "});

    // The order matters: the last case gives up Gnote's name on the bus, and nothing in the loop
    // claims it again.
    const struct
    {
        const char *name;
        std::function<void()> set;
        const char *text;
    } cases[] = {
        {"Gnote reports a failure", [&] { gnote.listingError = QStringLiteral("org.gnome.Gnote.Error.Failed"); },
         "Couldn't read Gnote. Try refreshing."},
        {"Gnote does not answer", [&] { gnote.silent = true; }, "Gnote took too long to answer. Try refreshing."},
        {"Gnote stops answering part way", [&] { gnote.answersLeft = 3; }, "Gnote took too long to answer. Try refreshing."},
        {"Gnote is gone and cannot be started", [&] { ASSERT_TRUE(gnoteBus.unregisterService(GnoteNotes::service)); },
         "Gnote isn't installed on this computer. Install it, then refresh."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared one by one, because gnote.reset() would also remove the kept note.
        gnote.listingError.clear();
        gnote.silent = false;
        gnote.answersLeft = -1;
        c.set();
        // Refreshes without disconnecting first, so the list from the earlier read is there to be
        // kept.
        service->refresh();
        ASSERT_TRUE(lane.settle(10000));
        EXPECT_EQ(service->errorText(), QString::fromUtf8(c.text));
        EXPECT_EQ(shownNotes(service->notes()), QStringList{"Kept / "});
    }
}

// A Gnote that takes 150 ms over every call, one after another as Gnote answers (a busy
// machine): its notes are all read, a few calls waiting at a time. The last of 8 sent together
// waits 1.2 s, past the 1 s of silence that counts as Gnote no longer answering, and is read all
// the same, each call once: Gnote answers another every 150 ms meanwhile. A date is asked for
// every note, a title and a text only for the 30 shown.
TEST_F(GnoteNotesTest, AGnoteSlowToAnswerIsReadWhole)
{
    constexpr int notes = 40;
    for (int i = 0; i < notes; ++i) {
        FakeGnote::Note n;
        n.title = QStringLiteral("Note %1").arg(i);
        // Each note is a second newer than the one before, so the 30 shown run from Note 39 down
        // to Note 10.
        n.changed = kMarch2 + i;
        n.text = n.title + QStringLiteral("\nbody %1").arg(i);
        gnote.add(QStringLiteral("note://gnote/%1").arg(i), n);
    }
    // The 104 calls counted at the end take about 15.6 s one after another, well inside the 120 s
    // allowed.
    gnote.answerMs = 150;
    service->connect();
    ASSERT_TRUE(lane.settle(120000));
    EXPECT_FALSE(service->errorMessage()) << qPrintable(service->errorText());
    // Must hold before first() and last() are used, which need a list that is not empty.
    ASSERT_EQ(service->notes().size(), 30);
    EXPECT_EQ(service->notes().first().title, "Note 39");
    EXPECT_EQ(service->notes().first().preview, "body 39");
    EXPECT_EQ(service->notes().last().title, "Note 10");
    // Shows that the runner holds its calls back and does not send a question for all 40 notes
    // together.
    EXPECT_LE(gnote.mostWaiting, GnoteNotes::maxInFlight);
    // Version, the listing and the templates; the dates; the titles; Version and the texts.
    EXPECT_EQ(gnote.asked, 3 + notes + 30 + 1 + 30);
}

// The notes lane's end waits at most 3 s: a long read ends as soon as the service goes, sends
// nothing more, and so no longer uses the runner, which goes next.
TEST_F(GnoteNotesTest, ALongReadEndsWhenTheServiceGoes)
{
    for (int i = 0; i < 3000; ++i) {
        FakeGnote::Note n;
        n.title = QStringLiteral("Note %1").arg(i);
        n.changed = kMarch2 + i;
        gnote.add(QStringLiteral("note://gnote/%1").arg(i), n);
    }
    // At 60 ms each, the dates of 3000 notes alone would take 180 s, so the read is certainly
    // still under way when the service goes.
    gnote.answerMs = 60;
    service->connect();
    QElapsedTimer reading;
    reading.start();
    while (gnote.asked < 30 && reading.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_GE(gnote.asked, 30) << "the read did not start";

    QElapsedTimer ending;
    ending.start();
    service.reset();
    EXPECT_LT(ending.elapsed(), 1000);
    // Asked with no waiting time, so the lane's work must have ended already and not merely be
    // about to.
    EXPECT_TRUE(lane.worker().drain(0)) << "the read still runs";
    const int asked = gnote.asked;
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Only calls already on the bus when it ended may still come in.
    EXPECT_LE(gnote.asked - asked, GnoteNotes::maxInFlight) << "calls were sent after the read was cancelled";
}

// A bus that will not let Sarvel reach Gnote (a sandbox's policy): the refusal's own text.
TEST_F(GnoteNotesTest, ABusThatRefusesGnoteShowsTheRefusal)
{
    // A second bus beside the fixture's, with its own runner, lane and service, and connection
    // names not used on the first.
    PrivateBus refusing;
    BusOptions refusal;
    refusal.refuseGnote = true;
    ASSERT_TRUE(refusing.start(refusal));
    QDBusConnection owner = refusing.connect(QStringLiteral("refused-gnote"));
    FakeGnote refused;
    ASSERT_TRUE(owner.registerVirtualObject(GnoteNotes::path, &refused));
    // Succeeds despite the refusal, since the policy denies sending to Gnote and not owning its
    // name.
    ASSERT_TRUE(owner.registerService(GnoteNotes::service));
    LinuxScriptRunner refusingRunner(nullptr, refusing.connect(QStringLiteral("sarvel-refused")), GnoteNotes::Limits{1500, 1000});
    TestLane refusedLane;
    AppleNotesService refusedService(&refusingRunner, prefs(), standInAccount(), refusedLane);
    refusedService.activateAccount();
    ASSERT_TRUE(refusedLane.settle());
    refusedService.connect();
    ASSERT_TRUE(refusedLane.settle());
    EXPECT_EQ(refusedService.errorText(), "Gnote refused to let Sarvel read your notes.");
    // The bus turns the calls away itself, so none reaches the object.
    EXPECT_TRUE(refused.calls.isEmpty());
    // `refused` is destroyed before `owner` and the bus, so its registration must go first.
    owner.unregisterObject(GnoteNotes::path);
}

TEST_F(GnoteNotesTest, AvailableWhereGnoteRunsOrCanBeStarted)
{
    // Chosen while Gnote was there.
    service->connect();
    ASSERT_TRUE(lane.settle());
    ASSERT_TRUE(service->isConnected());

    // Gone, and nothing can start it: not available, not connected, and nothing offered; the
    // account's choice stays for when it comes back.
    ASSERT_TRUE(gnoteBus.unregisterService(GnoteNotes::service));
    // Asks again whether Gnote can be reached, as the change on the bus came after the first
    // answer.
    service->activateAccount();
    ASSERT_TRUE(lane.settle());
    EXPECT_FALSE(service->isAvailable());
    EXPECT_FALSE(service->isConnected());
    EXPECT_TRUE(prefs()->boolValue("appleNotes.connected-A"));
    // Choosing Gnote while it is not available has no effect.
    service->connect();
    EXPECT_FALSE(service->isConnected());

    // Installed but not running: the bus can start it, so it is available and the chosen read
    // starts it (this stand-in program fails at once).
    QFile entry(bus.serviceDir() + QStringLiteral("/org.gnome.Gnote.service"));
    // The bus was started without a services folder of its own, so this is the empty one that
    // start() made.
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The program ends without claiming the name, so the bus can try to start Gnote but never gets
    // it.
    entry.write("[D-BUS Service]\nName=org.gnome.Gnote\nExec=/bin/false\n");
    entry.close();
    QDBusMessage reload = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig"));
    // Once this is answered, the daemon has read the folder again, and the test does not depend on
    // when it would notice the new file.
    ASSERT_EQ(gnoteBus.call(reload, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
    // No connect() follows: the choice saved earlier is enough to start the read. The error below
    // is a failed read and no longer "isn't installed".
    service->activateAccount();
    ASSERT_TRUE(lane.settle(10000));
    EXPECT_TRUE(service->isAvailable());
    EXPECT_TRUE(service->isConnected());
    EXPECT_EQ(service->errorText(), "Couldn't read Gnote. Try refreshing.");
}

TEST_F(GnoteNotesTest, OpenAsksGnoteToShowThatNote)
{
    // The quote and the backslash must reach Gnote unchanged, so an identifier that is escaped on
    // the way has to be restored exactly.
    const QString id = QStringLiteral("note://gnote/a\"b\\c");
    FakeGnote::Note n;
    n.title = QStringLiteral("Quoted");
    n.changed = kMarch2;
    gnote.add(id, n);
    service->connect();
    ASSERT_TRUE(lane.settle());
    ASSERT_EQ(service->notes().size(), 1);
    service->open(service->notes().first());
    ASSERT_TRUE(lane.settle());
    EXPECT_EQ(gnote.shown, QStringList{id});
    // A note Gnote no longer has: nothing is reported.
    service->openNote(QStringLiteral("note://gnote/deleted"));
    ASSERT_TRUE(lane.settle());
    EXPECT_FALSE(service->errorMessage());
}

// --- The real Gnote

// A note file as Gnote writes it in its folder.
void writeGnoteNote(const QString &folder, const QString &title, const QString &body, const QString &changed,
                    const QStringList &tags = {})
{
    QDir().mkpath(folder);
    // A random name for each file, so notes with the same title would not overwrite each other.
    QFile f(folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".note"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QString tagText;
    if (!tags.isEmpty()) {
        tagText = QStringLiteral("<tags>");
        for (const QString &t : tags)
            tagText += QStringLiteral("<tag>") + t.toHtmlEscaped() + QStringLiteral("</tag>");
        tagText += QStringLiteral("</tags>");
    }
    // The title is written again as the first line of the text, which the preview then has to
    // drop. Title, body and tags are escaped, since a bare "&" or "<" would break the XML. The
    // four values go in with one arg() call, so a "%1" inside a note's text would not be replaced.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\"?>\n<note version=\"0.3\" xmlns:link=\"http://beatniksoftware.com/tomboy/link\" "
                       "xmlns:size=\"http://beatniksoftware.com/tomboy/size\" xmlns=\"http://beatniksoftware.com/tomboy\">"
                       "<title>%1</title><text xml:space=\"preserve\"><note-content version=\"0.1\">%2</note-content></text>"
                       "<last-change-date>%3</last-change-date><last-metadata-change-date>%3</last-metadata-change-date>"
                       "<create-date>%3</create-date><cursor-position>0</cursor-position>"
                       "<selection-bound-position>-1</selection-bound-position><width>0</width><height>0</height>%4</note>\n")
            .arg(title.toHtmlEscaped(), (title + QLatin1Char('\n') + body).toHtmlEscaped(), changed, tagText);
    f.write(text.toUtf8());
}

// The visible windows of Gnote on the test's X server.
QStringList gnoteWindows()
{
    // xdotool inherits this process's environment, DISPLAY included, and prints one window id a
    // line. No match gives an empty list, and so does an xdotool that cannot be run, which is why
    // the test checks for it first.
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                        QStringLiteral("^gnote$")});
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The installed Gnote, started by a bus of the test's own in a fresh home holding notes Gnote's
// way, read and opened through the application's own service and runner.
class GnoteIntegration : public SarvelTest
{
};

TEST_F(GnoteIntegration, TheRealGnoteIsReadNewestFirstAndOpensANote)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/gnote")).isExecutable()) << "Gnote is not installed: scripts/install-deps installs it";
    const QString services = QStringLiteral("/usr/share/dbus-1/services");
    ASSERT_TRUE(QFileInfo::exists(services + QStringLiteral("/org.gnome.Gnote.service"))) << "Gnote cannot be started by the bus";
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/xdotool")).isExecutable()) << "xdotool: scripts/install-deps installs it";
    // Started before the environment below is put together, which takes DISPLAY from this process.
    PrivateXServer x;
    ASSERT_TRUE(x.start());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString notesFolder = home.filePath(QStringLiteral(".local/share/gnote"));
    // The preview turns the line break into a space and stops at 200 characters: 120 + 1 + 79, so
    // 79 of the 120 b's remain.
    const QString body200 = QString(120, QLatin1Char('a')) + QStringLiteral("\n") + QString(120, QLatin1Char('b'));
    // The blank line, the indent and the space at the end test that runs of white space become one
    // space and the ends are trimmed.
    writeGnoteNote(notesFolder, "Physics revision", "Kinematics, then the two past papers.\n\n  Ask about Q7. ",
                   "2026-03-02T10:00:00.000000Z");
    writeGnoteNote(notesFolder, "Essay plan", "Intro, three points", "2026-03-01T09:00:00.000000Z");
    // The same time as the note above, to see how a tie is ordered by the real program.
    writeGnoteNote(notesFolder, "Lab report", "Method & results <draft>", "2026-03-01T09:00:00.000000Z");
    writeGnoteNote(notesFolder, "Reading list", body200, "2026-02-20T08:00:00.000000Z");
    writeGnoteNote(notesFolder, "Just a title", "", "2026-02-01T08:00:00.000000Z");
    // Gnote's own templates: the new-note one, and a notebook's (as Gnote tags them when a
    // notebook is made).
    writeGnoteNote(notesFolder, "New Note Template", "Describe your new note here.", "2026-03-05T08:00:00.000000Z",
                   {GnoteNotes::templateTag});
    // Both templates are dated after the five real notes, so one that slipped through would come
    // first.
    writeGnoteNote(notesFolder, "Biology Notebook Template", "Describe your new note here.", "2026-03-06T08:00:00.000000Z",
                   {"system:notebook:biology", GnoteNotes::templateTag});

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // A runtime folder must be open to its owner alone, whatever the umask left after mkpath().
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    // Keeps GTK from looking for the desktop's accessibility bus.
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    // With a Wayland display named, GTK could open the window there, where xdotool would not find
    // it.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    PrivateBus bus;
    BusOptions gnoteBus;
    gnoteBus.serviceDir = services;
    gnoteBus.env = env;
    ASSERT_TRUE(bus.start(gnoteBus));

    standInAccount()->setUserID(QStringLiteral("student"));
    {
        // Uses the runner's default limits. The inner block destroys the service, lane and runner
        // before Gnote and the bus are ended.
        LinuxScriptRunner runner(nullptr, bus.connect(QStringLiteral("sarvel")));
        TestLane lane;
        AppleNotesService service(&runner, prefs(), standInAccount(), lane);
        service.activateAccount();
        ASSERT_TRUE(lane.settle());
        ASSERT_TRUE(service.isAvailable()) << "Gnote is not startable on the bus";
        // Must come before connect(), whose read starts Gnote.
        EXPECT_EQ(bus.ownerPid(GnoteNotes::service), 0) << "asking whether Gnote can be read started it";

        service.connect();
        // A long wait, because it covers Gnote's first start in an empty home as well as the read.
        ASSERT_TRUE(lane.settle(90000));
        ASSERT_FALSE(service.errorMessage()) << qPrintable(service.errorText());
        const QList<AppleNotesService::Note> notes = service.notes();

        // The two notes changed in the same second keep Gnote's own order.
        QDBusConnection ask = bus.connect(QStringLiteral("test-ask"));
        const QDBusMessage listed =
            ask.call(QDBusMessage::createMethodCall(GnoteNotes::service, GnoteNotes::path, GnoteNotes::interface,
                                                    QStringLiteral("ListAllNotes")),
                     QDBus::Block, 10000);
        ASSERT_EQ(listed.type(), QDBusMessage::ReplyMessage);
        QStringList tied;
        // Walks Gnote's listing, so `tied` holds the two titles in the order Gnote gives them,
        // whichever that is.
        for (const QString &id : listed.arguments().value(0).toStringList()) {
            for (const auto &n : notes) {
                if (n.id == id && (n.title == "Essay plan" || n.title == "Lab report"))
                    tied << n.title;
            }
        }
        // Both must be found before tied[0] and tied[1] are used below.
        ASSERT_EQ(tied.size(), 2);
        EXPECT_EQ(shownNotes(notes),
                  (QStringList{"Physics revision / Kinematics, then the two past papers. Ask about Q7.",
                               tied[0] + (tied[0] == "Essay plan" ? " / Intro, three points" : " / Method & results <draft>"),
                               tied[1] + (tied[1] == "Essay plan" ? " / Intro, three points" : " / Method & results <draft>"),
                               "Reading list / " + QString(120, QLatin1Char('a')) + " " + QString(79, QLatin1Char('b')),
                               "Just a title / "}));
        // A wrong list above does not stop the test, so the size is checked here before notes are
        // taken by index.
        ASSERT_EQ(notes.size(), 5);
        EXPECT_EQ(notes[0].modified, QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        EXPECT_EQ(notes[1].modified, notes[2].modified);
        for (const auto &n : notes)
            EXPECT_TRUE(n.id.startsWith("note://gnote/")) << qPrintable(n.id);

        // Started in the background: no window until a note is opened.
        EXPECT_TRUE(gnoteWindows().isEmpty());
        service.open(notes[0]);
        ASSERT_TRUE(lane.settle(30000));
        QElapsedTimer waited;
        waited.start();
        // The lane settles when the call is done, but the window may appear later, so it is looked
        // for every 100 ms for up to 20 s.
        while (gnoteWindows().isEmpty() && waited.elapsed() < 20000)
            QThread::msleep(100);
        EXPECT_FALSE(gnoteWindows().isEmpty()) << "Gnote showed no window for the note";
    }
    // Gnote was started for this test: it ends here, by its own process id.
    const qint64 pid = bus.ownerPid(GnoteNotes::service);
    // Guards the kill below: a process id of 0 would signal the test's whole process group.
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer ending;
    ending.start();
    // Gives Gnote up to 10 s to close while its bus and its home folder still exist, as both are
    // taken away after this.
    while (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)) && ending.elapsed() < 10000)
        QThread::msleep(50);
    bus.stop();
}

} // namespace
