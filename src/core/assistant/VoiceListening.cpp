#include "VoiceListening.h"

#include "foundation/TrimBlanks.h"
#include "foundation/WebScheduler.h"
#include "platform/AudioCapture.h"
#include "platform/SpeechRecognizer.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kEndOfTurn = 1.4;
constexpr double kFinalResultWait = 2.0;
} // namespace

float MicLevelMeter::loudness(const QList<float> &samples)
{
    if (samples.isEmpty())
        return 0;
    double sum = 0;
    for (float s : samples)
        sum += double(s) * double(s);
    const double rms = std::max(std::sqrt(sum / double(samples.size())), 0.00001);
    const double level = (20.0 * std::log10(rms) + 50.0) / 40.0;
    return float(std::clamp(level, 0.0, 1.0));
}

bool MicLevelMeter::push(float value, double now)
{
    if (m_lastUpdate && now - *m_lastUpdate < 1.0 / 30.0)
        return false;
    m_lastUpdate = now;
    const float next = std::max(value, 0.8f * m_level);
    if (next == m_level)
        return false;
    m_level = next;
    return true;
}

VoiceListening::VoiceListening(SpeechRecognizer *recognizer, AudioCapture *capture, WebScheduler *scheduler, Host host)
    : m_recognizer(recognizer), m_capture(capture), m_scheduler(scheduler), m_host(std::move(host))
{}

VoiceListening::~VoiceListening()
{
    if (m_request != 0) {
        if (m_capture)
            m_capture->stop();
        if (m_recognizer)
            m_recognizer->cancel();
    }
}

VoiceListening::Problem VoiceListening::permissionProblem() const
{
    if (m_capture && !m_capture->microphoneAllowed())
        return Problem::microphoneNotAllowed;
    if (m_capture && !m_capture->speechRecognitionAllowed())
        return Problem::speechNotAllowed;
    return Problem::none;
}

VoiceListening::Problem VoiceListening::start()
{
    if (!m_recognizer || !m_recognizer->isAvailable())
        return Problem::recognizerNotReady;
    if (!m_capture || !m_capture->hasInput())
        return Problem::noMicrophone;
    const quint64 request = m_nextRequest++;
    QPointer<VoiceListening> self(this);
    if (!m_recognizer->start([self, request](const SpeechRecognizer::Result &r) {
            if (self)
                self->onRecognition(request, r.text, r.isFinal || r.isError);
        }))
        return Problem::recognizerNotReady;
    m_request = request;
    setTranscript(QString());
    if (!m_capture->start([self, request](const QList<float> &samples) {
            if (self)
                self->onSamples(request, samples);
        })) {
        // Nothing is left running after a failed start.
        m_request = 0;
        m_recognizer->cancel();
        return Problem::microphoneFailed;
    }
    return Problem::none;
}

void VoiceListening::onSamples(quint64 request, const QList<float> &samples)
{
    if (request != m_request)
        return;
    if (m_host.isListening() && m_scheduler && m_meter.push(MicLevelMeter::loudness(samples), m_scheduler->now()))
        m_host.levelChanged();
    m_recognizer->feed(samples);
}

void VoiceListening::onRecognition(quint64 request, const QString &text, bool ends)
{
    if (request != m_request)
        return;
    if (!text.isEmpty() && text != m_transcript) {
        setTranscript(text);
        schedulePause(text);
    }
    if (ends)
        m_host.ended();
}

void VoiceListening::schedulePause(const QString &text)
{
    if (!m_scheduler)
        return;
    if (m_silenceTimer)
        m_scheduler->cancel(m_silenceTimer);
    m_silenceTimer = m_scheduler->after(kEndOfTurn, this, [this, text] {
        m_silenceTimer = 0;
        if (m_host.isListening() && m_transcript == text)
            m_host.paused();
    });
}

bool VoiceListening::finish()
{
    if (m_capture)
        m_capture->stop();
    if (m_recognizer)
        m_recognizer->endAudio();
    if (trimSpacesAndTabs(m_transcript).isEmpty())
        return false;
    const quint64 request = m_request;
    if (m_scheduler) {
        m_scheduler->after(kFinalResultWait, this, [this, request] {
            if (m_host.isListening() && m_request == request)
                m_host.ended();
        });
    }
    return true;
}

QString VoiceListening::stop()
{
    if (m_silenceTimer && m_scheduler) {
        m_scheduler->cancel(m_silenceTimer);
        m_silenceTimer = 0;
    }
    if (m_capture)
        m_capture->stop();
    if (m_recognizer)
        m_recognizer->cancel();
    m_request = 0;
    const QString text = m_transcript.trimmed();
    setTranscript(QString());
    return text;
}

bool VoiceListening::resetLevel()
{
    if (m_meter.level() == 0)
        return false;
    m_meter.setLevel(0);
    return true;
}

void VoiceListening::setTranscript(const QString &text)
{
    if (m_transcript == text)
        return;
    m_transcript = text;
    m_host.transcriptChanged();
}
