/*
 * Turns the service's notes into list rows and its several states into one status line. A notes
 * change that alters the list resets all rows at once, while the status is worked out anew on five
 * of the service's signals and announced only when it differs. "Edited" texts are made when a row
 * is read, against the clock passed in, so no signal from here refreshes them as time goes by.
 */
#include "AppleNotesListModel.h"

#include "foundation/Clock.h"
#include "foundation/DateText.h"

AppleNotesListModel::AppleNotesListModel(AppleNotesService *service, Clock *clock, QObject *parent)
    : QAbstractListModel(parent), m_service(service), m_clock(clock)
{
    connect(m_service, &AppleNotesService::notesChanged, this, &AppleNotesListModel::reload);
    m_notes = m_service->notes();
    for (auto signal : {&AppleNotesService::isAvailableChanged, &AppleNotesService::notesChanged,
                        &AppleNotesService::isConnectedChanged, &AppleNotesService::isLoadingChanged,
                        &AppleNotesService::errorMessageChanged})
        connect(m_service, signal, this, &AppleNotesListModel::updateStatus);
    updateStatus();
}

// The first case that holds wins: an unreadable notes app hides the connect explanation, and that
// hides an error.
AppleNotesListModel::Status AppleNotesListModel::status(bool available, bool connected, const std::optional<QString> &error,
                                                        bool empty, bool loading)
{
    if (!available)
        return {AppleNotesService::unavailableText, false};
    if (!connected)
        return {connectExplanation, false};
    if (error)
        return {*error, true};
    // An empty list during a read proves nothing yet, so the line waits until loading has ended.
    if (empty && !loading)
        return {QStringLiteral("No notes in Gnote."), false};
    return {};
}

void AppleNotesListModel::updateStatus()
{
    if (!m_service)
        return;
    const Status next = status(m_service->isAvailable(), m_service->isConnected(), m_service->errorMessage(),
                               m_service->notes().isEmpty(), m_service->isLoading());
    if (next == m_status)
        return;
    m_status = next;
    emit statusChanged();
}

void AppleNotesListModel::reload()
{
    const QList<AppleNotesService::Note> notes = m_service ? m_service->notes() : QList<AppleNotesService::Note>();
    if (notes == m_notes)
        return;
    // Taken before m_notes is replaced, as the old size is gone afterwards.
    const bool countChange = notes.size() != m_notes.size();
    beginResetModel();
    m_notes = notes;
    endResetModel();
    if (countChange)
        emit countChanged();
}

int AppleNotesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_notes.size());
}

QVariant AppleNotesListModel::data(const QModelIndex &index, int role) const
{
    // Refuses foreign and out-of-range indexes, so the at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppleNotesService::Note &n = m_notes.at(index.row());
    switch (role) {
    case IdRole:
        return n.id;
    case TitleRole:
        return n.title;
    case PreviewRole:
        return n.preview;
    case EditedRole:
        return editedText(n.modified, m_clock->now());
    default:
        return {};
    }
}

QHash<int, QByteArray> AppleNotesListModel::roleNames() const
{
    return {{IdRole, "noteId"}, {TitleRole, "title"}, {PreviewRole, "preview"}, {EditedRole, "edited"}};
}

QString AppleNotesListModel::editedText(const QDateTime &modified, const QDateTime &now)
{
    return QStringLiteral("Edited ") + DateText::relative(modified, now);
}
