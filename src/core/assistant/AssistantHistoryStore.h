#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimeZone>
#include <QUuid>
#include <optional>

class CurrentAccount;

// One saved message of an assistant conversation.
struct StoredMessage
{
    QUuid id;
    bool isStudent = false;
    QString text;
    QDateTime date;
    bool operator==(const StoredMessage &) const = default;
};

// One saved assistant conversation.
struct SavedConversation
{
    QUuid id;
    QDateTime startedAt;
    QList<StoredMessage> messages;
    bool operator==(const SavedConversation &) const = default;

    // The first line of the student's first message (or the first message), at most 48
    // characters; "New chat" when there is none.
    QString title() const;
};

// The conversations of one day, for the history list.
struct HistoryDay
{
    QDateTime day;
    QString label;
    QList<SavedConversation> conversations;
    bool operator==(const HistoryDay &) const = default;
};

// The saved assistant conversations of the activated account, newest first, mirrored into the
// account's "assistant-history<suffix>.json" in the data folder.
class AssistantHistoryStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLimit = 500;

    // The file is the one of `account`, the signed-in one.
    explicit AssistantHistoryStore(const CurrentAccount *account, QObject *parent = nullptr);
    ~AssistantHistoryStore() override;

    static AssistantHistoryStore *shared();
    static void setShared(AssistantHistoryStore *instance);

    QList<SavedConversation> conversations() const { return m_conversations; }
    // Replaces the list in memory; nothing is written (activation, account deletion).
    void setConversations(const QList<SavedConversation> &conversations);
    // Moves on each time a list is handed in from outside, so an answer to a question asked of
    // the list before (a deletion awaiting its yes) can tell it no longer applies.
    quint64 generation() const { return m_generation; }

    // Appends to the conversation with that id, or starts it at the front; then saves.
    void record(const StoredMessage &message, const QUuid &conversation);
    void remove(const QUuid &conversation);
    // Removes every conversation started on that day in `zone`, shown or not; then saves.
    void removeDay(const QDateTime &day, const QTimeZone &zone = QTimeZone::systemTimeZone());

    // The activated account's saved conversations; empty when there is no file or it cannot be
    // read (an unreadable file is set aside first).
    QList<SavedConversation> load();
    // Writes the list; the reason when it failed.
    std::optional<QString> save();
    // Writes `path` again when it is the activated account's file (its last save failed); false
    // when the store holds another account's list, or none.
    bool saveAgain(const QString &path);
    // The file of the activated account; empty when no account is activated or there is no
    // data folder.
    QString filePath() const;

    // --- File format
    static QByteArray encode(const QList<SavedConversation> &conversations);
    static std::optional<QList<SavedConversation>> decode(const QByteArray &bytes);
    static QString dateText(const QDateTime &date);
    static std::optional<QDateTime> readDate(const QString &text);

    // --- For the history list
    static QList<HistoryDay> grouped(const QList<SavedConversation> &conversations, const QString &query, const QDateTime &now,
                                     const QTimeZone &zone = QTimeZone::systemTimeZone());
    static QString dayLabel(const QDateTime &day, const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Case- and accent-blind containment.
    static bool matches(const QString &text, const QString &query);

signals:
    void conversationsChanged();
    // The file at `path` was written (`failure` empty) or not, with the reason.
    void saveFinished(const QString &path, const QString &failure);

private:
    std::optional<QString> write(const QString &path);

    const CurrentAccount *m_account;
    QList<SavedConversation> m_conversations;
    quint64 m_generation = 0;
    // A file that could not be read and is still under its own name: it is set aside before
    // any save replaces it.
    QString m_unreadablePath;
};
