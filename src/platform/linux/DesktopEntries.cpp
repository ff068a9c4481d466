#include "DesktopEntries.h"

#include "shield/DistractionRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace DesktopEntries {

QStringList applicationFolders()
{
    QStringList folders;
    auto add = [&folders](const QString &dataDir) {
        if (dataDir.isEmpty())
            return;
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

QString unescapeValue(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        if (v.at(i) == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v.at(++i);
            out.append(n == QLatin1Char('s') ? QLatin1Char(' ') : n == QLatin1Char('n') ? QLatin1Char('\n')
                       : n == QLatin1Char('t') ? QLatin1Char('\t') : n);
        } else {
            out.append(v.at(i));
        }
    }
    return out;
}

QString resolveProgram(const QString &exec)
{
    // The first word that is not "env" or a VAR=value assignment.
    const QStringList words = exec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString program;
    for (int i = 0; i < words.size(); ++i) {
        QString w = words.at(i);
        if (w.startsWith(QLatin1Char('"')))
            w = w.mid(1).section(QLatin1Char('"'), 0, 0);
        if (w == QLatin1String("env") || (w.contains(QLatin1Char('=')) && !w.startsWith(QLatin1Char('/'))))
            continue;
        program = w;
        break;
    }
    if (program.isEmpty())
        return {};
    if (!program.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            return program;
        program = found;
    }
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return canonical.isEmpty() ? program : canonical;
}

} // namespace

Entry parse(const QString &path, const QString &id)
{
    Entry e;
    e.id = id;
    e.path = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return e;
    const QLocale locale;
    const QString full = locale.name();             // "de_DE"
    const QString lang = full.section(QLatin1Char('_'), 0, 0); // "de"
    QString name, nameFull, nameLang, exec;
    bool inMain = false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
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
        else if (key == QLatin1String("StartupWMClass"))
            e.startupWMClass = value;
        else if ((key == QLatin1String("Hidden") || key == QLatin1String("NoDisplay")) && value == QLatin1String("true"))
            e.hidden = true;
    }
    e.name = !nameFull.isEmpty() ? nameFull : !nameLang.isEmpty() ? nameLang : name;
    e.program = resolveProgram(exec);
    return e;
}

QList<Entry> scan(const QStringList &folders)
{
    QList<Entry> out;
    QSet<QString> seen;
    auto consider = [&](const QString &path, const QString &id) {
        if (seen.contains(id))
            return;
        seen.insert(id);
        out.append(parse(path, id));
    };
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QFileInfoList items = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &item : items) {
            if (item.isFile() && item.fileName().endsWith(QLatin1String(".desktop"))) {
                consider(item.filePath(), item.fileName().chopped(8));
            } else if (item.isDir()) {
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

QList<InstalledAppEntry> installed(const QList<Entry> &entries)
{
    QList<InstalledAppEntry> out;
    for (const Entry &e : entries) {
        if (e.hidden || !e.isApplication)
            continue;
        out.append({e.id, e.name, e.path, DistractionRules::categoryFromDesktopCategories(e.categories)});
    }
    return out;
}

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
    if (scope && at < 0 && parts.size() > 2)
        parts.removeLast(); // the random suffix
    if (parts.size() < 2)
        return {};
    QString id = parts.last();
    id.replace(QLatin1String("\\x2d"), QLatin1String("-"));
    return id;
}

} // namespace DesktopEntries
