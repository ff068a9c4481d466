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
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY statusChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, PreviewRole, EditedRole };

    AppleNotesListModel(AppleNotesService *service, Clock *clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_notes.size()); }

    // "Edited " and the date relative to now, in the locale's words.
    static QString editedText(const QDateTime &modified, const QDateTime &now);

    // The section's one status line: that the notes app cannot be read here, the connect
    // explanation, the last read's error, the empty-list line once a read found nothing, or
    // nothing.
    struct Status
    {
        QString text;
        bool isError = false;
        bool operator==(const Status &) const = default;
    };
    static Status status(bool available, bool connected, const std::optional<QString> &error, bool empty, bool loading);
    QString statusText() const { return m_status.text; }
    bool statusIsError() const { return m_status.isError; }
    static inline const QString connectExplanation =
        QStringLiteral("Show your notes from Gnote here. They're read on this computer and never leave it. Gnote is "
                       "started if it isn't running.");

signals:
    void countChanged();
    void statusChanged();

private:
    void reload();
    void updateStatus();

    QPointer<AppleNotesService> m_service;
    Clock *m_clock;
    QList<AppleNotesService::Note> m_notes;
    Status m_status;
};
