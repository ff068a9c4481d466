#include "AIRequest.h"

void AIRequestHandle::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // A canceller may start more cancels (a race's attempts); take the list first.
    auto cancellers = std::move(m_cancellers);
    m_cancellers.clear();
    for (auto &c : cancellers) {
        if (c.second)
            c.second();
    }
}

int AIRequestHandle::onCancel(std::function<void()> fn)
{
    if (m_cancelled) {
        if (fn)
            fn();
        return 0;
    }
    const int id = m_next++;
    m_cancellers.emplace_back(id, std::move(fn));
    return id;
}

void AIRequestHandle::forget(int id)
{
    for (auto it = m_cancellers.begin(); it != m_cancellers.end(); ++it) {
        if (it->first == id) {
            m_cancellers.erase(it);
            return;
        }
    }
}
