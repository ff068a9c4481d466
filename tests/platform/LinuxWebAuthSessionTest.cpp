/*
 * Checks the desktop entry texts that tie the sarvel address scheme to an executable, and when
 * they are written to disk. The first tests compare LinuxWebAuthSession's generated text with
 * literal lines, then read the written file back. The last one runs ApplicationEntry::writeAtStart
 * over fresh user and system folders, one pair per case, and compares what the user folder holds
 * afterwards. All files live in temporary folders, so the real home is not touched.
 */
#include "ApplicationEntry.h"
#include "LinuxWebAuthSession.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LinuxWebAuthSessionTest, DesktopEntryHandsSarvelAddressesToThisExecutable)
{
    const QString plain = LinuxWebAuthSession::desktopEntry(QStringLiteral("/opt/sarvel/bin/sarvel"));
    EXPECT_TRUE(plain.contains("Exec=/opt/sarvel/bin/sarvel %u\n")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("MimeType=x-scheme-handler/sarvel;\n"));
    EXPECT_TRUE(plain.startsWith("[Desktop Entry]\n"));

    // Reserved characters are quoted, then backslashes escaped once more, and % doubled.
    const QString odd = LinuxWebAuthSession::desktopEntry(QStringLiteral("/home/a b/$x\"y`z\\w/100%/sarvel"));
    // The single backslash before w becomes two by quoting and four by the second escaping, while
    // $ ends up with two in front; 100% turns into 100%%, since a lone % would start a field code.
    EXPECT_TRUE(odd.contains(R"(Exec="/home/a b/\\$x\\"y\\`z\\\\w/100%%/sarvel" %u)")) << odd.toStdString();
}

TEST(LinuxWebAuthSessionTest, WritesTheEntryOnce)
{
    QTemporaryDir dir;
    // The applications folder does not exist yet, so a successful write also shows that it gets
    // created.
    LinuxWebAuthSession session(QStringLiteral("/usr/bin/sarvel"), dir.filePath("applications"));
    ASSERT_TRUE(session.writeDesktopEntry());
    QFile f(session.desktopEntryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), LinuxWebAuthSession::desktopEntry("/usr/bin/sarvel"));
    // With the entry already in place a repeated call still reports success.
    EXPECT_TRUE(session.writeDesktopEntry());
    EXPECT_TRUE(session.isAvailable());
}

// The program's own entry at a start: written where none is, brought up to date where it is
// ours, left where it is the student's or a package's.
TEST(ApplicationEntryTest, FirstStartWritesTheProgramsOwnEntryAndClobbersNoOtherOne)
{
    const QString exe = QStringLiteral("/home/ann/Sarvel/sarvel");
    const QString wanted = ApplicationEntry::text(exe);
    EXPECT_FALSE(wanted.contains("NoDisplay")) << "an installed program's entry is listed in menus";
    EXPECT_TRUE(wanted.contains("Name=Sarvel\n"));
    EXPECT_TRUE(wanted.contains("Exec=/home/ann/Sarvel/sarvel %u\n"));
    // Has the same Exec as wanted but also NoDisplay=true, which wanted must not contain, so this
    // case passes only if the file is really rewritten.
    const QByteArray olderOfOurs = "[Desktop Entry]\nType=Application\nName=Sarvel\nExec=/home/ann/Sarvel/sarvel %u\n"
                                   "Icon=sarvel\nTerminal=false\nNoDisplay=true\nMimeType=x-scheme-handler/sarvel;\n";
    const QByteArray students = "[Desktop Entry]\nType=Application\nName=My Sarvel\nExec=/opt/other/sarvel --quiet\n";
    struct Case
    {
        const char *name;
        QByteArray user; // the user's entry before; empty: none
        bool packaged; // a system folder has one
        QByteArray after; // the user's entry after; empty: none
    };
    const Case cases[] = {
        {"none anywhere", {}, false, wanted.toUtf8()},
        {"an older one of ours", olderOfOurs, false, wanted.toUtf8()},
        {"the student's own", students, false, students},
        {"a package's", {}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString user = dir.filePath("user/applications");
        const QString system = dir.filePath("system/applications");
        QDir().mkpath(user);
        QDir().mkpath(system);
        if (!c.user.isEmpty()) {
            QFile f(ApplicationEntry::path(user));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.user);
        }
        if (c.packaged) {
            QFile f(QDir(system).filePath("sarvel.desktop"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Desktop Entry]\nType=Application\nName=Sarvel\nExec=/usr/bin/sarvel %u\n");
        }
        // True is expected in all four cases, so the result does not tell whether a file was
        // written; only the comparison below does.
        EXPECT_TRUE(ApplicationEntry::writeAtStart(exe, {}, {user, system}));
        QFile f(ApplicationEntry::path(user));
        // A missing file reads as empty bytes, which is how the packaged case states that no user
        // entry appeared.
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), c.after);
    }
}
