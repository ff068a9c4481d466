#include "ElevenLabsPlayback.h"

#include "ElevenLabsVoice.h"

// What a buffer's completion needs after the playback object may be gone.
struct ElevenLabsPlayback::Shared
{
    int pending = 0;
    bool handedOver = false;
    bool cancelled = false;
    std::function<bool()> isSpeaking;
    std::function<void()> finished;
};

ElevenLabsPlayback::ElevenLabsPlayback(ElevenLabsVoice *voice, SpeechPlayer *player, const QStringList &groups,
                                       const QString &voiceID, Hooks hooks, QObject *parent)
    : QObject(parent), m_voice(voice), m_player(player), m_groups(groups), m_voiceID(voiceID),
      m_shared(std::make_shared<Shared>())
{
    m_shared->isSpeaking = std::move(hooks.isSpeaking);
    m_shared->finished = std::move(hooks.finished);
    m_speakLocally = std::move(hooks.speakLocally);
}

ElevenLabsPlayback::~ElevenLabsPlayback() = default;

void ElevenLabsPlayback::start()
{
    m_answers.assign(size_t(m_groups.size()), std::nullopt);
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        auto *context = new QObject(this);
        m_requests.push_back(context);
        m_voice->speech(m_groups.at(i), m_voiceID, context, [this, i](const std::optional<SpeechAudio> &audio) {
            m_answers[size_t(i)] = audio;
            next();
        });
    }
    if (!m_player->start()) {
        if (m_shared->isSpeaking() && !m_cancelled)
            m_speakLocally();
        return end();
    }
    next();
}

void ElevenLabsPlayback::cancel()
{
    m_cancelled = true;
    m_shared->cancelled = true;
    end();
}

void ElevenLabsPlayback::next()
{
    while (!m_over && m_next < qsizetype(m_answers.size()) && m_answers[size_t(m_next)]) {
        const std::optional<SpeechAudio> &audio = *m_answers[size_t(m_next)];
        if (!audio) {
            if (m_shared->isSpeaking() && !m_cancelled) {
                if (m_next == 0)
                    m_speakLocally();
                else
                    m_shared->finished();
            }
            return end();
        }
        if (m_cancelled)
            return end();
        if (m_next > 0)
            m_player->schedule(SpeechAudio(kGapFrames, 0.0f), {});
        ++m_shared->pending;
        m_player->schedule(*audio, [shared = m_shared] {
            --shared->pending;
            if (shared->handedOver && shared->pending == 0 && !shared->cancelled && shared->isSpeaking())
                shared->finished();
        });
        ++m_next;
    }
    if (!m_over && m_next == qsizetype(m_answers.size())) {
        m_shared->handedOver = true;
        if (m_shared->pending == 0 && m_shared->isSpeaking() && !m_cancelled)
            m_shared->finished();
        end();
    }
}

void ElevenLabsPlayback::end()
{
    m_over = true;
    // Requests still under way are not needed any more; a request may be the one calling.
    for (const QPointer<QObject> &context : m_requests) {
        if (context)
            context->deleteLater();
    }
    m_requests.clear();
}
