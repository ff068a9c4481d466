#include "AssistantHistoryStore.h"

namespace {
AssistantHistoryStore *g_shared = nullptr;
}

AssistantHistoryStore::AssistantHistoryStore(QObject *parent) : QObject(parent) {}

AssistantHistoryStore::~AssistantHistoryStore()
{
    if (g_shared == this)
        g_shared = nullptr;
}

AssistantHistoryStore *AssistantHistoryStore::shared()
{
    Q_ASSERT_X(g_shared, "AssistantHistoryStore::shared", "the app sets its instance at launch");
    return g_shared;
}

void AssistantHistoryStore::setShared(AssistantHistoryStore *instance)
{
    g_shared = instance;
}

void AssistantHistoryStore::setConversations(const QList<SavedConversation> &conversations)
{
    if (m_conversations == conversations)
        return;
    m_conversations = conversations;
    emit conversationsChanged();
}
