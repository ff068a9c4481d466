#pragma once

#include <functional>
#include <memory>
#include <vector>

// The caller's hold on one AI request in flight. cancel() ends the request at once: replies in
// flight are aborted, a pending retry or hedge is dropped, and the request's completion never
// runs afterwards. A cancel is not an error and reports nothing.
class AIRequestHandle
{
public:
    AIRequestHandle() = default;
    AIRequestHandle(const AIRequestHandle &) = delete;
    AIRequestHandle &operator=(const AIRequestHandle &) = delete;

    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // Runs `fn` on cancel(); at once when the request is cancelled already. Work that finishes
    // removes its own entry through the returned id.
    int onCancel(std::function<void()> fn);
    void forget(int id);

private:
    bool m_cancelled = false;
    int m_next = 1;
    std::vector<std::pair<int, std::function<void()>>> m_cancellers;
};

using AIRequest = std::shared_ptr<AIRequestHandle>;
