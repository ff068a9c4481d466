#pragma once

#include "AppleNotesService.h"

#include <QAbstractListModel>
#include <QPointer>

class Clock;

// The note cards of the notes-app section: title, preview and "Edited …" of each note read.
class AppleNotesListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, PreviewRole, EditedRole };

    explicit AppleNotesListModel(QObject *parent = nullptr);
    AppleNotesListModel(AppleNotesService *service, Clock *clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_notes.size()); }

    // "Edited " and the date relative to now, in the locale's words.
    static QString editedText(const QDateTime &modified, const QDateTime &now);

signals:
    void countChanged();

private:
    void reload();

    QPointer<AppleNotesService> m_service;
    Clock *m_clock;
    QList<AppleNotesService::Note> m_notes;
};
