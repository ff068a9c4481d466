#pragma once

#include "platform/SpeechPlayer.h"

#include <QList>
#include <utility>

// Test stand-in: keeps the queue; the test plays buffers out with `playOne()`.
class FakeSpeechPlayer : public SpeechPlayer
{
public:
    bool start() override
    {
        running = startsOk;
        return running;
    }
    bool isRunning() const override { return running; }
    void schedule(const SpeechAudio &audio, std::function<void()> onPlayed) override
    {
        if (running)
            queue.append({audio, std::move(onPlayed)});
    }
    void stop() override
    {
        running = false;
        queue.clear();
        ++stops;
    }
    // Plays the first buffer out; false when nothing is queued.
    bool playOne()
    {
        if (queue.isEmpty())
            return false;
        auto item = queue.takeFirst();
        played.append(item.first);
        if (item.second)
            item.second();
        return true;
    }
    void playAll()
    {
        while (playOne()) {}
    }

    bool startsOk = true;
    bool running = false;
    int stops = 0;
    QList<std::pair<SpeechAudio, std::function<void()>>> queue;
    QList<SpeechAudio> played;
};
