/*
 * Finds the desktop entries in the application folders, parses them and works out which program
 * each one really starts. scan walks the folders and calls parse, which sends the Exec value
 * through unescapeValue, execWords and resolveWords; the last strips wrappers and leaves
 * interpreters to scriptOf. isInterpreter and scriptOf work on plain names and argument lists, so
 * a running process can be matched by the same rules as an entry. idFromUnit stands apart and only
 * takes a unit name to pieces. The only lasting state is constant lookup tables; results follow
 * the environment and the disk at the time of the call.
 */
#include "DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>

namespace DesktopEntries {

// The order is the precedence, since scan keeps the first entry of each id. A folder named twice
// keeps its earlier place, so a Flatpak folder already listed in XDG_DATA_DIRS is not moved to the
// end.
QStringList applicationFolders()
{
    QStringList folders;
    auto add = [&folders](const QString &dataDir) {
        if (dataDir.isEmpty())
            return;
        // Cleaned before the comparison, so "/usr/share/" and "/usr/share" count as one folder.
        const QString f = QDir::cleanPath(dataDir + QStringLiteral("/applications"));
        if (!folders.contains(f))
            folders.append(f);
    };
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    add(home);
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        add(d);
    add(home + QStringLiteral("/flatpak/exports/share"));
    add(QStringLiteral("/var/lib/flatpak/exports/share"));
    return folders;
}

namespace {

// Undoes the first of two escape levels; execWords undoes the second inside quotes. Four
// backslashes in a quoted Exec argument become two here and one there. An unknown escape keeps
// just the character after the backslash, and a lone backslash at the end stays.
QString unescapeValue(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        if (v.at(i) == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v.at(++i);
            out.append(n == QLatin1Char('s')       ? QLatin1Char(' ')
                           : n == QLatin1Char('n') ? QLatin1Char('\n')
                           : n == QLatin1Char('t') ? QLatin1Char('\t')
                                                   : n);
        } else {
            out.append(v.at(i));
        }
    }
    return out;
}

// The Exec line's words: separated by blanks, double quotes group a word and a backslash inside
// them escapes the next character.
QStringList execWords(const QString &exec)
{
    QStringList words;
    QString word;
    bool inWord = false, quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word.append(exec.at(++i));
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                word.append(c);
        } else if (c == QLatin1Char('"')) {
            // `inWord` is set by the quote itself, so "" still yields a word, an empty one.
            quoted = inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // Only a started word is stored, so a run of blanks adds no empty words.
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    // The last word has no blank after it. A quote that is never closed ends here too, and its
    // text is kept.
    if (inWord)
        words.append(word);
    return words;
}

// Any character after the % counts, so "%U" and "%%" both pass, while a code inside a longer word
// such as "--file=%f" does not.
bool isFieldCode(const QString &w)
{
    return w.size() == 2 && w.at(0) == QLatin1Char('%');
}

QString baseName(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

// canonicalFilePath is empty for a file that does not exist; the cleaned path then stands in, so a
// result does not prove that the file is there.
QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

// Programs that run the program named after their own options.
bool isPassThrough(const QString &base)
{
    static const QSet<QString> names = {
        QStringLiteral("nohup"),   QStringLiteral("setsid"),    QStringLiteral("prime-run"), QStringLiteral("gamemoderun"),
        QStringLiteral("optirun"), QStringLiteral("primusrun"), QStringLiteral("mangohud"),
    };
    return names.contains(base);
}

// Launchers whose target cannot be told from the command line.
bool isOpaqueLauncher(const QString &base)
{
    static const QSet<QString> names = {
        QStringLiteral("gio"),         QStringLiteral("gtk-launch"),  QStringLiteral("gtk4-launch"),
        QStringLiteral("xdg-open"),    QStringLiteral("exo-open"),    QStringLiteral("kioclient"),
        QStringLiteral("kioclient5"),  QStringLiteral("kde-open"),    QStringLiteral("kde-open5"),
        QStringLiteral("snap"),        QStringLiteral("pkexec"),      QStringLiteral("sudo"),
        QStringLiteral("systemd-run"), QStringLiteral("dbus-launch"), QStringLiteral("dbus-run-session"),
        QStringLiteral("xdg-su"),      QStringLiteral("firejail"),    QStringLiteral("bwrap"),
    };
    return names.contains(base);
}

// A bare name is looked up through PATH and must be found. An absolute path is taken even if
// nothing is there. A relative path with a slash gives nothing, as no folder is known to start
// from.
QString resolveOnPath(const QString &program)
{
    if (program.contains(QLatin1Char('/')))
        return program.startsWith(QLatin1Char('/')) ? canonical(program) : QString();
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? QString() : canonical(found);
}

// A relative script needs an absolute `cwd`; otherwise the result is empty rather than a path
// taken from this process's own folder.
QString resolveScript(const QString &script, const QString &cwd)
{
    if (script.isEmpty())
        return {};
    if (script.startsWith(QLatin1Char('/')))
        return canonical(script);
    if (cwd.isEmpty() || !cwd.startsWith(QLatin1Char('/')))
        return {};
    return canonical(cwd + QLatin1Char('/') + script);
}

} // namespace

// Judges by the last path part alone, matched as a whole: "/usr/bin/python3.11" is an interpreter,
// "python3-config" is not.
bool isInterpreter(const QString &executable)
{
    static const QRegularExpression names(QStringLiteral(
        "^(sh|bash|dash|zsh|ksh|mksh|fish|csh|tcsh|busybox|perl[0-9.]*|python[0-9.]*|pypy[0-9.]*|ruby[0-9.]*|node|nodejs"
        "|lua[0-9.]*|luajit|php[0-9.]*|tclsh[0-9.]*|wish[0-9.]*|gjs|java|mono|Rscript|electron[0-9]*|wine|wine64"
        "|wine64-preloader|wine-preloader)$"));
    return names.match(baseName(executable)).hasMatch();
}

// Walks the arguments after argv[0], passing over options and their values; the first word left is
// the script. A switch that brings inline code ends the search with an empty result.
QString scriptOf(const QStringList &argv, const QString &cwd)
{
    if (argv.isEmpty())
        return {};
    // Options that mean the code comes from the command line, a module or standard input.
    static const QSet<QString> inline_ = {
        QStringLiteral("-c"),      QStringLiteral("-e"),        QStringLiteral("-E"), QStringLiteral("-m"),
        QStringLiteral("-s"),      QStringLiteral("-"),         QStringLiteral("-p"), QStringLiteral("--eval"),
        QStringLiteral("--print"), QStringLiteral("--command"),
    };
    // The word after one of these is its value, not the script: in "python3 -W ignore tool.py"
    // both "-W" and "ignore" are skipped and "tool.py" is resolved.
    static const QSet<QString> takesValue = {
        QStringLiteral("-W"),         QStringLiteral("-X"),           QStringLiteral("-r"),
        QStringLiteral("--require"),  QStringLiteral("-I"),           QStringLiteral("-cp"),
        QStringLiteral("-classpath"), QStringLiteral("--class-path"), QStringLiteral("-o"),
    };
    // Java has rules of its own: a file is named only by -jar, and the first bare word is a class.
    // So "java -cp lib.jar Main" skips "lib.jar", meets "Main" and returns empty.
    const bool java = baseName(argv.first()) == QLatin1String("java");
    for (int i = 1; i < argv.size(); ++i) {
        const QString &a = argv.at(i);
        if (java) {
            if (a == QLatin1String("-jar"))
                return resolveScript(argv.value(i + 1), cwd);
            if (takesValue.contains(a))
                ++i;
            else if (!a.startsWith(QLatin1Char('-')))
                return {}; // a class name, not a file
            continue;
        }
        // Whatever follows "--" is the script, even if it begins with a dash. If nothing follows,
        // value() gives an empty string and the result is empty.
        if (a == QLatin1String("--"))
            return resolveScript(argv.value(i + 1), cwd);
        if (inline_.contains(a))
            return {};
        if (takesValue.contains(a)) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-'))) {
            // Bundled short options ("-ec", "-xc") that end in an inline-code switch.
            if (!a.startsWith(QLatin1String("--")) &&
                (a.endsWith(QLatin1Char('c')) || a.endsWith(QLatin1Char('e')) || a.endsWith(QLatin1Char('m'))))
                return {};
            continue;
        }
        return resolveScript(a, cwd);
    }
    return {};
}

namespace {

// Peels wrappers off the front until the real program is first, then sorts it into Flatpak, opaque
// launcher, interpreter or plain executable. For "env A=1 nohup foo %U" it drops "env", "A=1" and
// "nohup", then resolves "foo". A return of {} also discards a web app id found earlier.
Launch resolveWords(QStringList words, const QString &cwd)
{
    Launch launch;
    // Looks at all the words before any are removed. The 9 is the length of "--app-id="; if the
    // option is repeated, the last one wins.
    for (const QString &w : words) {
        if (w.startsWith(QLatin1String("--app-id=")))
            launch.webAppId = w.mid(9);
    }
    while (!words.isEmpty()) {
        const QString first = words.first();
        const QString base = baseName(first);
        if (base == QLatin1String("env")) {
            words.removeFirst();
            while (!words.isEmpty()) {
                // `w` refers to the first element of `words`, so it must not be used after
                // removeFirst.
                const QString &w = words.first();
                // This option packs a whole command into one string, which is not split here, so
                // the target counts as unknown.
                if (w == QLatin1String("-S") || w.startsWith(QLatin1String("--split-string")))
                    return {};
                // These take their value as a separate word, so two words go. The joined form
                // "--unset=NAME" starts with a dash and is dropped as one word by the next branch.
                if (w == QLatin1String("-u") || w == QLatin1String("-C") || w == QLatin1String("--unset") ||
                    w == QLatin1String("--chdir")) {
                    words.removeFirst();
                    if (!words.isEmpty())
                        words.removeFirst();
                } else if (w.startsWith(QLatin1Char('-')) || (w.contains(QLatin1Char('=')) && !w.startsWith(QLatin1Char('/')))) {
                    words.removeFirst();
                } else {
                    break;
                }
            }
            // Starts over, because what env runs may itself be a wrapper or another assignment.
            continue;
        }
        // The slash test keeps an absolute program path that happens to contain "=" from being
        // taken for an assignment.
        if (first.contains(QLatin1Char('=')) && !first.startsWith(QLatin1Char('/'))) {
            words.removeFirst(); // VAR=value before the program
            continue;
        }
        if (isPassThrough(base)) {
            words.removeFirst();
            while (!words.isEmpty() && words.first().startsWith(QLatin1Char('-')))
                words.removeFirst();
            continue;
        }
        break;
    }
    if (words.isEmpty())
        return {};
    const QString base = baseName(words.first());
    if (base == QLatin1String("flatpak")) {
        // In "flatpak run --branch=stable org.example.App" the first word after "run" without a
        // dash is the id. `program` stays empty for Flatpak entries, and any other flatpak command
        // gives an empty Launch.
        const int run = int(words.indexOf(QStringLiteral("run")));
        if (run < 0)
            return {};
        for (int i = run + 1; i < words.size(); ++i) {
            if (!words.at(i).startsWith(QLatin1Char('-'))) {
                launch.flatpakId = words.at(i);
                break;
            }
        }
        return launch;
    }
    if (isOpaqueLauncher(base))
        return {};
    const QString program = resolveOnPath(words.first());
    if (program.isEmpty())
        return {};
    // Both names are tested because symlinks can make them differ; either one marks an
    // interpreter. The entry then stands for its script, and plainLaunch stays false.
    if (isInterpreter(words.first()) || isInterpreter(program)) {
        QStringList argv = words;
        argv[0] = program;
        launch.program = scriptOf(argv, cwd);
        return launch;
    }
    launch.program = program;
    // Tested after unwrapping, so "nohup foo %U" is plain, as is "foo" with no arguments, while
    // "foo --new %U" is not.
    launch.plainLaunch = std::all_of(words.begin() + 1, words.end(), isFieldCode);
    return launch;
}

} // namespace

// No working folder is known here, so "python3 tool.py" gives an empty program, whereas parse can
// resolve it with the entry's Path key.
Launch resolveExec(const QString &exec)
{
    return resolveWords(execWords(exec), QString());
}

// A file that cannot be opened yields an entry with only its id and path. isApplication is then
// false, so installed leaves it out.
Entry parse(const QString &path, const QString &id)
{
    Entry e;
    e.id = id;
    e.path = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return e;
    const QLocale locale;
    const QString full = locale.name(); // "de_DE"
    const QString lang = full.section(QLatin1Char('_'), 0, 0); // "de"
    QString name, nameFull, nameLang, exec, workingDir;
    bool inMain = false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as "[Desktop Action new-window]", have their own Name and Exec,
            // which would overwrite the entry's main ones if they were read.
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        const int eq = int(line.indexOf(QLatin1Char('=')));
        // Skips lines without "=" and lines with nothing before it.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        // If a key is repeated the last value wins, except that Hidden or NoDisplay once "true"
        // stays in force: a later "false" does not clear it.
        if (key == QLatin1String("Type"))
            e.isApplication = value == QLatin1String("Application");
        else if (key == QLatin1String("Name"))
            name = value;
        else if (key == QLatin1String("Name[") + full + QLatin1Char(']'))
            nameFull = value;
        else if (key == QLatin1String("Name[") + lang + QLatin1Char(']'))
            nameLang = value;
        else if (key == QLatin1String("Categories"))
            e.categories = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("Path"))
            workingDir = value;
        else if (key == QLatin1String("StartupWMClass"))
            e.startupWMClass = value;
        else if ((key == QLatin1String("Hidden") || key == QLatin1String("NoDisplay")) && value == QLatin1String("true"))
            e.hidden = true;
    }
    // Chosen after the loop because the translations may come in any order. With "de_DE",
    // Name[de_DE] goes before Name[de], and plain Name comes last.
    e.name = !nameFull.isEmpty() ? nameFull : !nameLang.isEmpty() ? nameLang : name;
    // Resolved only now, as Path may follow Exec in the file and a relative script depends on it.
    const Launch launch = resolveWords(execWords(exec), workingDir);
    e.program = launch.program;
    e.flatpakId = launch.flatpakId;
    e.plainLaunch = launch.plainLaunch;
    // An explicit StartupWMClass wins; otherwise "--app-id=abc" gives the class "crx_abc".
    if (!launch.webAppId.isEmpty())
        e.webAppClass = e.startupWMClass.isEmpty() ? QStringLiteral("crx_") + launch.webAppId : e.startupWMClass;
    return e;
}

QList<Entry> scan(const QStringList &folders)
{
    QList<Entry> out;
    QSet<QString> seen;
    auto consider = [&](const QString &path, const QString &id) {
        if (seen.contains(id))
            return;
        // Marked before parsing and whatever the outcome, so even an unreadable entry masks later
        // ones with the same id.
        seen.insert(id);
        out.append(parse(path, id));
    };
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // Sorting by name keeps the order of the results steady from one scan to the next. A
        // folder that does not exist just gives no items.
        const QFileInfoList items = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &item : items) {
            if (item.isFile() && item.fileName().endsWith(QLatin1String(".desktop"))) {
                // The 8 is the length of ".desktop".
                consider(item.filePath(), item.fileName().chopped(8));
            } else if (item.isDir()) {
                // Goes one folder deep, joining folder and file name with a dash:
                // "kde/foo.desktop" gets the id "kde-foo". It can therefore clash with a top-level
                // "kde-foo.desktop", and the first one met wins.
                const QDir sub(item.filePath());
                for (const QFileInfo &inner : sub.entryInfoList(QDir::Files, QDir::Name)) {
                    if (inner.fileName().endsWith(QLatin1String(".desktop")))
                        consider(inner.filePath(), item.fileName() + QLatin1Char('-') + inner.fileName().chopped(8));
                }
            }
        }
    }
    return out;
}

QList<InstalledAppEntry> installed(const QList<Entry> &entries, const Rules &rules)
{
    QList<InstalledAppEntry> out;
    for (const Entry &e : entries) {
        if (e.hidden || !e.isApplication)
            continue;
        out.append({e.id, e.name, e.path, rules.categoryOf(e.categories)});
    }
    return out;
}

// Takes the last dash-separated part once the unit type and any instance or suffix are gone.
// "app-gnome-org.gnome.Foo-1234.scope" splits into "app", "gnome", "org.gnome.Foo" and "1234"; the
// last is dropped and "org.gnome.Foo" is returned.
QString idFromUnit(const QString &unitName)
{
    QString unit = unitName;
    bool scope = false;
    if (unit.endsWith(QLatin1String(".scope"))) {
        unit.chop(6);
        scope = true;
    } else if (unit.endsWith(QLatin1String(".service"))) {
        unit.chop(8);
    } else {
        return {};
    }
    if (!unit.startsWith(QLatin1String("app-")))
        return {};
    const int at = int(unit.indexOf(QLatin1Char('@')));
    if (at >= 0)
        unit.truncate(at);
    // Dashes separate the parts; a dash inside the id is escaped as "\x2d".
    QStringList parts = unit.split(QLatin1Char('-'));
    // With only two parts there is no suffix: "app-foo.scope" keeps "foo".
    if (scope && at < 0 && parts.size() > 2)
        parts.removeLast(); // the random suffix
    if (parts.size() < 2)
        return {};
    QString id = parts.last();
    // Must come after the split, or a dash inside the id would be taken for a separator. The
    // literal is the four characters \x2d.
    id.replace(QLatin1String("\\x2d"), QLatin1String("-"));
    return id;
}

} // namespace DesktopEntries
