#include "AdminAccountsCsv.h"

#include "foundation/Clock.h"
#include "platform/AtomicFile.h"

#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula; the apostrophe makes
// it text. Addresses, providers and builds come from people and other programs.
QString defused(const QString &cell)
{
    if (!cell.isEmpty() && (cell[0] == u'=' || cell[0] == u'+' || cell[0] == u'-' || cell[0] == u'@'))
        return u'\'' + cell;
    return cell;
}

QString quoted(const QString &cell)
{
    QString inner = cell;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// Bare unless it holds what would end the field or the line.
QString field(const QString &cell)
{
    const QString safe = defused(cell);
    if (safe.contains(u',') || safe.contains(u'"') || safe.contains(u'\r') || safe.contains(u'\n'))
        return quoted(safe);
    return safe;
}

QString dateTime(const std::optional<QDateTime> &moment)
{
    return moment ? moment->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")) : QString();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

namespace AdminAccountsCsv {

QString header()
{
    return QStringLiteral("email,sign_in,confirmed,joined,last_seen,days_used,sessions,build,two_factor,admin");
}

QByteArray text(const AdminData &data)
{
    QStringList lines{header()};
    for (const AdminData::User &u : data.users) {
        const std::optional<AdminData::Usage> &usage = u.usage;
        lines.append(QStringList{
            quoted(defused(u.email)),
            field(u.provider),
            yesNo(u.confirmed),
            dateTime(u.created),
            dateTime(u.lastSeen),
            QString::number(usage ? usage->activeDays : 0),
            QString::number(usage ? usage->sessions : 0),
            field(usage ? usage->build.value_or(QString()) : QString()),
            yesNo(usage && usage->mfa),
            yesNo(u.isAdmin),
        }
                         .join(u','));
    }
    return lines.join(u'\n').toUtf8();
}

QString suggestedFileName(const QDateTime &now)
{
    return QStringLiteral("sarvel-accounts-") + now.toUTC().date().toString(Qt::ISODate) + QStringLiteral(".csv");
}

bool write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return AtomicFile::finish(file, bytes);
}

} // namespace AdminAccountsCsv

AdminAccountsExport::AdminAccountsExport(SaveFileChooser *chooser, const Clock *clock, QObject *parent)
    : QObject(parent), m_chooser(chooser), m_clock(clock)
{}

QString AdminAccountsExport::failedText()
{
    return QStringLiteral("Couldn't save the file.");
}

QString AdminAccountsExport::savedText(qint64 count, const QString &fileName)
{
    return QStringLiteral("Saved ") + QString::number(count) + QStringLiteral(" accounts to ") + fileName + u'.';
}

void AdminAccountsExport::start(const AdminData &data)
{
    // One dialog at a time; a second press while it is open does nothing.
    if (!m_chooser || m_choosing)
        return;
    m_choosing = true;
    // The file holds the accounts the page showed when the button was pressed.
    const QByteArray bytes = AdminAccountsCsv::text(data);
    const qint64 count = data.users.size();
    QPointer<AdminAccountsExport> self(this);
    const QDateTime now = (m_clock ? m_clock : Clock::system())->now();
    m_chooser->choose(AdminAccountsCsv::suggestedFileName(now), [self, bytes, count](std::optional<QString> path) {
        if (!self)
            return;
        self->m_choosing = false;
        if (!path || path->isEmpty())
            return;
        const QString outcome = AdminAccountsCsv::write(*path, bytes) ? savedText(count, QFileInfo(*path).fileName())
                                                                      : failedText();
        if (outcome != self->m_result) {
            self->m_result = outcome;
            emit self->resultChanged();
        }
    });
}
