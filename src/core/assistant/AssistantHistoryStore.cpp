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
    if (!g_shared)
        g_shared = new AssistantHistoryStore();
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
