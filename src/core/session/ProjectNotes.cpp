/*
 * Keeps the notes in memory and mirrors them to the account's file. Every change of the list goes
 * through setNotes, which replaces it and signals; add, update and remove then save the whole
 * list, while load and clear write nothing. Putting a new or edited note in front is what keeps
 * the newest first.
 */
#include "ProjectNotes.h"

#include "session/SessionFiles.h"

namespace {
const QString kKind = QStringLiteral("notes");
}

ProjectNotes::ProjectNotes(Clock *clock, const SessionFiles *files, QObject *parent)
    : QObject(parent), m_clock(clock), m_files(files)
{}

void ProjectNotes::setNotes(const QList<MeboProjectNote> &list)
{
    m_notes = list;
    emit notesChanged();
}

void ProjectNotes::setSelectedId(const std::optional<QUuid> &id)
{
    // Selecting the same note again stays silent, so a view that writes back its selection starts
    // no loop.
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    emit selectedIdChanged();
}

QVariantList ProjectNotes::forViews() const
{
    return SessionFiles::listForViews(m_notes);
}

void ProjectNotes::save() const
{
    m_files->save(SessionFiles::listJson(m_notes), kKind);
}

void ProjectNotes::load()
{
    setNotes(m_files->readList<MeboProjectNote>(kKind));
}

void ProjectNotes::clear()
{
    setNotes({});
}

void ProjectNotes::add()
{
    MeboProjectNote note;
    note.updatedAt = m_clock->now();
    // The list changes before the selection, so whoever hears selectedIdChanged already finds the
    // note in it.
    setNotes(QList<MeboProjectNote>{note} + m_notes);
    setSelectedId(note.id);
    save();
}

void ProjectNotes::update(const QUuid &id, const QString &title, const QString &body)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).id == id) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    const MeboProjectNote &current = m_notes.at(index);
    // Unchanged text keeps its time and place and costs no write.
    if (current.title == title && current.body == body)
        return;
    // Editing C in A, B, C gives C, A, B.
    MeboProjectNote changed = current;
    changed.title = title;
    changed.body = body;
    changed.updatedAt = m_clock->now();
    QList<MeboProjectNote> list = m_notes;
    list.removeAt(index);
    list.prepend(changed);
    setNotes(list);
    save();
}

void ProjectNotes::remove(const QUuid &id)
{
    QList<MeboProjectNote> list = m_notes;
    list.removeIf([&](const MeboProjectNote &n) { return n.id == id; });
    setNotes(list);
    // Clears the selection only if it pointed at the removed note.
    if (m_selectedId == id)
        setSelectedId(std::nullopt);
    save();
}
