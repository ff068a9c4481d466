#pragma once

#include <QList>
#include <QObject>
#include <QUuid>

// One saved assistant conversation.
struct SavedConversation
{
    QUuid id;
    bool operator==(const SavedConversation &) const = default;
};

// The saved assistant conversations of the activated account. Only what the account teardown
// uses is here so far.
class AssistantHistoryStore : public QObject
{
    Q_OBJECT
public:
    explicit AssistantHistoryStore(QObject *parent = nullptr);
    ~AssistantHistoryStore() override;

    static AssistantHistoryStore *shared();
    static void setShared(AssistantHistoryStore *instance);

    QList<SavedConversation> conversations() const { return m_conversations; }
    // Replaces the list in memory; nothing is written.
    void setConversations(const QList<SavedConversation> &conversations);

signals:
    void conversationsChanged();

private:
    QList<SavedConversation> m_conversations;
};
