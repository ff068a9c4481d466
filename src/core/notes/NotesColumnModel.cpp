/*
 * Splits the state's notes into the open one and the rows listed beside it, and hands each user
 * action on to the state. An action changes nothing here directly; its effect shows when the
 * state's signals bring reload round to setNotes. That method compares the new notes with those
 * held and tells the list, the count and the editor separately, each only when its own part
 * changed.
 */
#include "NotesColumnModel.h"

#include "AppleNotesListModel.h"
#include "foundation/Clock.h"
#include "session/MeboAppStateManager.h"

NotesColumnModel::NotesColumnModel(MeboAppStateManager *state, Clock *clock, QObject *parent)
    : QAbstractListModel(parent), m_state(state), m_clock(clock)
{
    // Without a state the model still works as a plain view: setNotes can fill it, and the actions
    // do nothing.
    if (m_state) {
        connect(m_state, &MeboAppStateManager::notesChanged, this, &NotesColumnModel::reload);
        connect(m_state, &MeboAppStateManager::selectedNoteIdChanged, this, &NotesColumnModel::reload);
        reload();
    }
}

void NotesColumnModel::reload()
{
    if (m_state)
        setNotes(m_state->noteList(), m_state->selectedNoteId());
}

QList<MeboProjectNote> NotesColumnModel::listedNotes(const QList<MeboProjectNote> &notes, const std::optional<QUuid> &openId)
{
    QList<MeboProjectNote> rows;
    for (const MeboProjectNote &n : notes)
        if (!openId || n.id != *openId)
            rows.append(n);
    return rows;
}

void NotesColumnModel::setNotes(const QList<MeboProjectNote> &notes, const std::optional<QUuid> &selected)
{
    // A selected id that matches no note counts as nothing open, so every note is then a row.
    std::optional<MeboProjectNote> open;
    if (selected)
        for (const MeboProjectNote &n : notes)
            if (n.id == *selected) {
                open = n;
                break;
            }
    // The editor is rebuilt only when a different note opens; a save of the open note must not
    // reset what is being typed.
    const bool openChanged = open.has_value() != m_open.has_value() || (open && open->id != m_open->id);
    const QList<MeboProjectNote> rows = listedNotes(notes, open ? std::optional<QUuid>(open->id) : std::nullopt);
    // Must be compared before m_notes is overwritten on the next line.
    const bool notesChanged = notes != m_notes;
    m_notes = notes;
    // Stored even when the same note stays open, so openTitle and openBody give its latest saved
    // text although openNoteChanged is not sent.
    m_open = open;
    // The open note is not among the rows, so saving it changes m_notes but leaves the list
    // without a reset, unless the order of the others changed too.
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // Sent after all three members are set, so a slot reading any property sees one consistent
    // state.
    if (notesChanged)
        emit notesUpdated();
    if (openChanged)
        emit openNoteChanged();
}

QString NotesColumnModel::openNoteId() const
{
    return m_open ? m_open->id.toString(QUuid::WithoutBraces) : QString();
}

int NotesColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotesColumnModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MeboProjectNote &n = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return n.id.toString(QUuid::WithoutBraces);
    case TitleRole:
        return rowTitle(n.title);
    case BodyRole:
        return n.body;
    case HasPreviewRole:
        return !n.body.isEmpty();
    case EditedRole:
        return AppleNotesListModel::editedText(n.updatedAt, m_clock->now());
    default:
        return {};
    }
}

QHash<int, QByteArray> NotesColumnModel::roleNames() const
{
    return {{IdRole, "noteId"}, {TitleRole, "title"}, {BodyRole, "body"}, {HasPreviewRole, "hasPreview"}, {EditedRole, "edited"}};
}

QString NotesColumnModel::rowTitle(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("Untitled") : title;
}

// Blanks count as nothing here: a title of two spaces and a body of one line break make a note
// that goes when closed.
bool NotesColumnModel::closeDeletes(const QString &title, const QString &body)
{
    return title.trimmed().isEmpty() && body.trimmed().isEmpty();
}

void NotesColumnModel::newNote()
{
    if (m_state)
        m_state->addNote();
}

void NotesColumnModel::open(const QString &id)
{
    if (m_state)
        m_state->setSelectedNoteIdText(id);
}

void NotesColumnModel::edit(const QString &id, const QString &title, const QString &body)
{
    if (m_state)
        m_state->updateNote(id, title, body);
}

void NotesColumnModel::remove(const QString &id)
{
    if (m_state)
        m_state->deleteNote(id);
}

void NotesColumnModel::close(const QString &id, const QString &title, const QString &body)
{
    if (!m_state)
        return;
    // Judged by the texts passed in, not by m_open, which may lag behind the typing. They are not
    // saved here; storing them is up to edit.
    if (closeDeletes(title, body))
        m_state->deleteNote(id);
    else
        m_state->setSelectedNoteIdText(QString());
}
