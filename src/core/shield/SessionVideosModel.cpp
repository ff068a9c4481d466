#include "SessionVideosModel.h"

#include "AppBlockingManager.h"
#include "BrowserConnection.h"
#include "platform/ScriptRunner.h"

namespace {
const QString kWatchForm = QStringLiteral("youtube.com/watch?v=\u2026");
const QString kShortForm = QStringLiteral("youtu.be/\u2026");
const QString kShortHost = QStringLiteral("youtu.be");
} // namespace

SessionVideosModel::SessionVideosModel(AppBlockingManager *blocker, const ScriptRunner *scripts, QObject *parent)
    : QAbstractListModel(parent), m_blocker(blocker), m_scripts(scripts)
{
    m_ids = m_blocker->allowedVideoIDs();
    connect(m_blocker, &AppBlockingManager::allowedVideoIDsChanged, this, &SessionVideosModel::follow);
    if (BrowserConnectionNotices *notices = scripts ? scripts->connectionNotices() : nullptr)
        connect(notices, &BrowserConnectionNotices::changed, this, &SessionVideosModel::explanationChanged);
}

int SessionVideosModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant SessionVideosModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &id = m_ids.at(index.row());
    switch (role) {
    case VideoIDRole:
        return id;
    case Qt::DisplayRole:
    case LinkLabelRole:
        return linkLabel(id);
    case LinkURLRole:
        return linkURL(id);
    case RemoveAccessibleNameRole:
        return removeAccessibleName(id);
    default:
        return {};
    }
}

QHash<int, QByteArray> SessionVideosModel::roleNames() const
{
    return {{VideoIDRole, "videoID"},
            {LinkLabelRole, "linkLabel"},
            {LinkURLRole, "linkURL"},
            {RemoveAccessibleNameRole, "removeAccessibleName"}};
}

void SessionVideosModel::setLinks(const QString &links)
{
    if (m_links == links)
        return;
    m_links = links;
    emit linksChanged();
}

bool SessionVideosModel::canAllow() const
{
    for (const QChar c : m_links) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

QString SessionVideosModel::explanation(bool tabsClosed)
{
    if (tabsClosed)
        return QStringLiteral("Need YouTube for schoolwork? Paste the video links here. Only these videos stay open; "
                              "the rest of YouTube still closes.");
    return QStringLiteral("Need YouTube for schoolwork? Paste the video links here. No browser is connected here, so "
                          "YouTube tabs stay open; once one is, only these videos do.");
}

QString SessionVideosModel::explanation() const
{
    return explanation(BrowserConnection::isConnected(m_scripts));
}

QString SessionVideosModel::placeholder()
{
    return kWatchForm + QStringLiteral(" or ") + kShortForm;
}

QString SessionVideosModel::notFoundText()
{
    return QStringLiteral("No YouTube video links found. Paste a link like ") + kWatchForm + QStringLiteral(" or ") + kShortForm;
}

QString SessionVideosModel::linkLabel(const QString &id)
{
    return kShortHost + QLatin1Char('/') + id;
}

QString SessionVideosModel::linkURL(const QString &id)
{
    return QStringLiteral("https://") + kShortHost + QLatin1Char('/') + id;
}

QString SessionVideosModel::removeAccessibleName(const QString &id)
{
    return QStringLiteral("Stop allowing video ") + id;
}

void SessionVideosModel::add()
{
    const QVariantMap result = m_blocker->allowVideoLinks(m_links);
    const int found = result.value(QStringLiteral("found")).toInt();
    const int dropped = result.value(QStringLiteral("dropped")).toInt();
    if (found == 0) {
        setNote(notFoundText());
        return;
    }
    // A full list must not pass for a success: the links stay in the field and the student
    // learns why they were not added.
    if (dropped > 0) {
        setNote(AppBlockingManager::listFullText());
        return;
    }
    setNote(QString());
    setLinks(QString());
}

void SessionVideosModel::remove(const QString &id)
{
    m_blocker->removeAllowedVideo(id);
}

void SessionVideosModel::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit noteChanged();
}

void SessionVideosModel::follow()
{
    const QStringList next = m_blocker->allowedVideoIDs();
    if (next == m_ids)
        return;
    const int before = int(m_ids.size());
    beginResetModel();
    m_ids = next;
    endResetModel();
    if (before != m_ids.size())
        emit countChanged();
}
