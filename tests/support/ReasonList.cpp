/*
 * Reads a list's text in one pass, taking each entry line together with the reason line below it.
 * The first line that does not fit ends the pass with a numbered error, and entries read before it
 * stay in the result, so a non-empty list can still be a failed one.
 */
#include "ReasonList.h"

#include <QFile>

namespace ReasonList {

Read parse(const QString &text, const QStringList &kinds)
{
    Read list;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const QString at = QStringLiteral("line %1: ").arg(i + 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString kind = line.section(QLatin1Char(':'), 0, 0);
        // Only the first colon splits: "a: B.qml x: y" gives kind "a", file "B.qml" and where "x:
        // y".
        const QString rest = line.section(QLatin1Char(':'), 1).trimmed();
        if (!kinds.contains(kind)) {
            list.error = at +
                QStringLiteral("an entry starts with \"%1:\", its reason with \"why:\"").arg(kinds.join(QStringLiteral(":\", \"")));
            return list;
        }
        const QString file = rest.section(QLatin1Char(' '), 0, 0);
        const QString where = rest.section(QLatin1Char(' '), 1).trimmed();
        if (file.isEmpty() || where.isEmpty()) {
            list.error = at + QStringLiteral("an entry names its file and where it stands in it");
            return list;
        }
        // A blank or "#" line between an entry and its reason is an error here, not a note.
        const QString why = i + 1 < lines.size() ? lines.at(i + 1).trimmed() : QString();
        if (!why.startsWith(QLatin1String("why:")) || why.mid(4).trimmed().isEmpty()) {
            list.error = at + QStringLiteral("the entry needs its reason on the next line (\"why: …\")");
            return list;
        }
        list.entries.append({kind, file, where, why.mid(4).trimmed(), int(i + 1)});
        // Steps past the reason, which would otherwise be parsed as an entry.
        ++i;
    }
    return list;
}

Read readFile(const QString &path, const QStringList &kinds)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot read ") + path};
    return parse(QString::fromUtf8(f.readAll()), kinds);
}

} // namespace ReasonList
