#pragma once

#include "AssistantHistoryStore.h"

#include <QAbstractListModel>
#include <QTimeZone>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <optional>

class Clock;
class VoiceAssistant;

// The history panel of the assistant: the saved conversations that match the search, one row
// each, in the order of their days (newest first); the day headings; the empty state; the
// deletion awaiting its yes. Rows are keyed by conversation, so a change of the store moves,
// adds or drops only the rows it touches.
class AssistantHistoryPanelModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY queryChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY queryChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY queryChanged)
    // Day key ("d-" and the day's start in seconds) to {label, deleteLabel, isFirst}.
    Q_PROPERTY(QVariantMap days READ days NOTIFY daysChanged)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingID READ pendingID NOTIFY pendingChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY pendingChanged)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY pendingChanged)
    // Escape closes the panel unless the assistant is thinking or speaking (the window takes it
    // then to interrupt).
    Q_PROPERTY(bool closesOnEscape READ closesOnEscape NOTIFY closesOnEscapeChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        TimeTextRole,
        DetailRole,
        MessageCountRole,
        IsSelectedRole,
        DayKeyRole,
        AccessibleNameRole,
        DeleteLabelRole,
    };

    struct Services
    {
        AssistantHistoryStore *store = nullptr;
        VoiceAssistant *assistant = nullptr;
        Clock *clock = nullptr;
        // The user's time zone, asked afresh on every refresh; the system's when empty.
        std::function<QTimeZone()> zone;
    };

    explicit AssistantHistoryPanelModel(const Services &services, QObject *parent = nullptr);
    ~AssistantHistoryPanelModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // --- Texts, on plain values
    static QString messageCountText(int count);
    static QString detailText(const SavedConversation &c, const QTimeZone &zone);
    static QString dayKey(const QDateTime &dayStart);
    static QString emptyTitle(const QString &query);
    static QString emptyText(const QString &query);
    static QString conversationConfirmMessage(const SavedConversation &c);
    static QString dayConfirmMessage(int conversations, const QString &label);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool isSearching() const;
    bool isEmpty() const { return m_rows.isEmpty(); }
    QString emptyTitle() const { return emptyTitle(m_query); }
    QString emptyText() const { return emptyText(m_query); }
    QVariantMap days() const { return m_days; }
    bool closesOnEscape() const;

    // --- Actions
    Q_INVOKABLE void clearSearch() { setQuery(QString()); }
    // Shows the conversation in the assistant; it becomes the selected row.
    Q_INVOKABLE void open(const QString &id);
    Q_INVOKABLE void newChat();
    Q_INVOKABLE void askDeleteConversation(const QString &id);
    Q_INVOKABLE void askDeleteDay(const QString &dayKey);
    // "Delete" in the confirmation: runs the pending deletion, then clears it.
    Q_INVOKABLE void confirmDelete();
    // "Cancel" or any other dismissal.
    Q_INVOKABLE void dismissDelete();

    bool hasPending() const { return m_pending.has_value(); }
    QString pendingID() const;
    QString confirmTitle() const;
    QString confirmMessage() const;

    // Lists again from the store, the clock and the zone (also the midnight shot's work).
    void refresh();
    // When the labels next change: the start of the next day in the current zone.
    QDateTime nextDayStart() const;
    bool isMidnightTimerActive() const { return m_midnight.isActive(); }

signals:
    void countChanged();
    void queryChanged();
    void daysChanged();
    void pendingChanged();
    void closesOnEscapeChanged();

private:
    struct Row
    {
        QUuid id;
        QString title;
        QString timeText;
        QString detail;
        int messageCount = 0;
        bool isSelected = false;
        QString dayKey;
        bool operator==(const Row &) const = default;
    };
    struct Pending
    {
        std::optional<SavedConversation> conversation;
        QDateTime day;
        QTimeZone zone;
        quint64 generation = 0;
    };

    QTimeZone currentZone() const;
    void applyRows(const QList<Row> &rows);
    void updateSelection();
    void onStoreChanged();
    std::optional<SavedConversation> stored(const QUuid &id) const;
    QList<SavedConversation> storedOnDay(const QDateTime &day, const QTimeZone &zone) const;
    void setPending(std::optional<Pending> pending);
    void armMidnight();

    Services m_s;
    QString m_query;
    QList<Row> m_rows;
    QVariantMap m_days;
    QTimeZone m_zone;
    std::optional<Pending> m_pending;
    QTimer m_midnight;
};
