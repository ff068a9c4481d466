#include "SessionFiles.h"

#include "account/AccountScope.h"
#include "foundation/DataFolder.h"
#include "foundation/SaveNotice.h"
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

bool SessionFiles::save(const QJsonValue &value, const QString &kind) const
{
    const QString path = url(kind);
    if (path.isEmpty())
        return false;
    const QByteArray bytes = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    QString error;
    const bool saved = AtomicFile::writePrivate(path, bytes, &error);
    if (saved) {
        m_unwritten.remove(path);
    } else {
        m_unwritten.insert(path, bytes);
        qCWarning(lcSession, "MeboAppStateManager: couldn't save %s: %s", qPrintable(kind), qPrintable(error));
    }
    if (m_report)
        m_report(path, error);
    return saved;
}

std::optional<QJsonDocument> SessionFiles::read(const QString &kind) const
{
    const QString path = url(kind);
    if (path.isEmpty())
        return std::nullopt;
    // Newer than the file: written by the account before it went, and not yet on disk.
    if (const auto waiting = m_keeper ? m_keeper->takeBack(path) : std::nullopt) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(*waiting, &err);
        if (err.error == QJsonParseError::NoError) {
            m_unwritten.insert(path, *waiting);
            return doc;
        }
    }
    const auto r = JsonFile::read(path);
    if (r.status == JsonFile::ReadStatus::Missing)
        return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.bytes, &err);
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
    m_unwritten.remove(path);
    // A save of the file that failed before has nothing left to write.
    if (m_report)
        m_report(path, {});
}

void SessionFiles::setKeeper(SaveNotice *keeper)
{
    m_keeper = keeper;
}

void SessionFiles::letGo()
{
    if (m_keeper) {
        for (auto it = m_unwritten.constBegin(); it != m_unwritten.constEnd(); ++it)
            m_keeper->keep(it.key(), it.value());
    }
    m_unwritten.clear();
}
