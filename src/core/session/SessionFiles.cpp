/*
 * Maps each kind of data to a JSON file of the active account and reads, writes or removes it
 * there. Each operation gets its path from url, and an empty path ends save, read and remove
 * before they touch the disk or report anything. A file that cannot be read or parsed is moved
 * aside.
 */
#include "SessionFiles.h"

#include "account/AccountScope.h"
#include "foundation/DataFolder.h"
#include "foundation/JsonFile.h"
#include "platform/AtomicFile.h"
#include "foundation/LogCategories.h"

#include <QFile>

QString SessionFiles::url(const QString &kind) const
{
    if (!m_userID)
        return {};
    return DataFolder::file(kind + AccountScope::scope(*m_userID) + QStringLiteral(".json"));
}

// Expects an array or an object; a value of any other type would be written as {}.
bool SessionFiles::save(const QJsonValue &value, const QString &kind) const
{
    const QString path = url(kind);
    if (path.isEmpty())
        return false;
    const QByteArray bytes = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    QString error;
    const bool saved = AtomicFile::writePrivate(path, bytes, &error);
    if (!saved)
        qCWarning(lcSession, "MeboAppStateManager: couldn't save %s: %s", qPrintable(kind), qPrintable(error));
    // Called after a success too, so that an earlier failure of the same file can be cleared.
    if (m_report)
        m_report(path, error);
    return saved;
}

std::optional<QJsonDocument> SessionFiles::read(const QString &kind) const
{
    const QString path = url(kind);
    if (path.isEmpty())
        return std::nullopt;
    const auto r = JsonFile::read(path);
    // A missing file is the normal first-run case: no warning and nothing to set aside.
    if (r.status == JsonFile::ReadStatus::Missing)
        return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.bytes, &err);
    // A failed read and bad JSON are treated alike.
    if (r.status != JsonFile::ReadStatus::Ok || err.error != QJsonParseError::NoError) {
        setAside(kind);
        return std::nullopt;
    }
    return doc;
}

void SessionFiles::setAside(const QString &kind) const
{
    // Kept whole beside its place, so the next save of its kind cannot destroy what was there.
    const QString aside = JsonFile::setAsideUnreadable(url(kind));
    if (!aside.isEmpty())
        qCWarning(lcSession, "MeboAppStateManager: %s could not be read; set aside as %s", qPrintable(kind), qPrintable(aside));
}

void SessionFiles::remove(const QString &kind) const
{
    const QString path = url(kind);
    if (path.isEmpty())
        return;
    QFile::remove(path);
    // A save of the file that failed before has nothing left to write.
    if (m_report)
        m_report(path, {});
}
