#pragma once

#include "foundation/Clock.h"
#include "session/SessionRecords.h"

#include <QObject>
#include <optional>

class SessionFiles;

// The active account's own notes, newest first, and the one selected.
class ProjectNotes : public QObject
{
    Q_OBJECT

public:
    ProjectNotes(Clock *clock, const SessionFiles *files, QObject *parent = nullptr);

    const QList<MeboProjectNote> &list() const { return m_notes; }
    QVariantList forViews() const;
    std::optional<QUuid> selectedId() const { return m_selectedId; }
    void setSelectedId(const std::optional<QUuid> &id);

    // The account's file, or none.
    void load();
    void clear();
    // Writes the account's file whole.
    void save() const;

    void add();
    // Moves the note to the top; unchanged text leaves it where it is.
    void update(const QUuid &id, const QString &title, const QString &body);
    void remove(const QUuid &id);

signals:
    void notesChanged();
    void selectedIdChanged();

private:
    void setNotes(const QList<MeboProjectNote> &list);

    Clock *m_clock;
    const SessionFiles *m_files;
    QList<MeboProjectNote> m_notes;
    std::optional<QUuid> m_selectedId;
};
