/*
 * Runs a speech decoder on a worker lane and hands partial, final and error results to one
 * handler. Each public call queues a job that touches only the shared decoder and copied data; its
 * result returns through deliver(). m_utterance numbers the sessions, so a result queued under an
 * older number is dropped. The jobs depend on the lane running them in the order they were queued.
 */
#include "PocketsphinxRecognizer.h"

#include "PocketsphinxDecoder.h"

#include "platform/Worker.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

PocketsphinxRecognizer::PocketsphinxRecognizer(Worker &lane, const QString &modelDir, QObject *parent)
    : QObject(parent),
      m_modelDir(modelDir.isEmpty() ? PocketsphinxDecoder::modelDirectory() : modelDir),
      m_lane(&lane),
      m_decoder(std::make_shared<PocketsphinxDecoder>())
{}

PocketsphinxRecognizer::~PocketsphinxRecognizer()
{
    // Makes the number carried by pending results stale, so deliver() ignores them from here on.
    ++m_utterance;
    // The work under way ends, within the lane's bound, before the decoder it uses goes.
    m_lane->finish("PocketsphinxRecognizer");
}

bool PocketsphinxRecognizer::isAvailable() const
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    return PocketsphinxDecoder::modelPresent(m_modelDir);
#else
    return false;
#endif
}

// Returns true before the model is loaded; a failed load or start arrives later as an error
// result. The model is loaded by the first job that needs it and kept for later utterances.
bool PocketsphinxRecognizer::start(ResultHandler onResult)
{
    if (!isAvailable())
        return false;
    cancel();
    const quint64 utterance = ++m_utterance;
    m_onResult = std::move(onResult);
    m_running = true;
    m_lastText.clear();
    const auto decoder = m_decoder;
    const QString modelDir = m_modelDir;
    m_lane->run(
        this,
        [decoder, modelDir] {
            if (!decoder->isLoaded() && !decoder->load(modelDir))
                return false;
            return decoder->start();
        },
        [this, utterance](bool started) {
            if (!started)
                deliver(utterance, Result{QString(), false, true});
        });
    return true;
}

void PocketsphinxRecognizer::feed(const QList<float> &samples)
{
    if (!m_running || samples.isEmpty())
        return;
    QList<qint16> pcm(samples.size());
    // Clamping comes before scaling, since a louder sample would overflow 16 bits. 0.5 becomes
    // 16384, 1.5 becomes 32767 and -1.0 becomes -32767.
    for (qsizetype i = 0; i < samples.size(); ++i)
        pcm[i] = qint16(std::lround(std::clamp(samples.at(i), -1.0f, 1.0f) * 32767.0f));
    const quint64 utterance = m_utterance;
    const auto decoder = m_decoder;
    m_lane->run(
        this,
        [decoder, pcm] {
            // If starting failed there is no utterance, and the samples are skipped quietly
            // because the error was reported by start().
            return decoder->isInUtterance() ? std::optional<QString>(decoder->process(pcm.constData(), pcm.size())) : std::nullopt;
        },
        [this, utterance](const std::optional<QString> &text) {
            if (text && !text->isEmpty())
                deliver(utterance, Result{*text, false, false});
        });
}

// m_running stays set until the result is delivered. A second call before that queues another job,
// but the first result raises the number and the second one is dropped.
void PocketsphinxRecognizer::endAudio()
{
    if (!m_running)
        return;
    const quint64 utterance = m_utterance;
    const auto decoder = m_decoder;
    m_lane->run(
        this,
        [decoder]() -> std::optional<QString> {
            if (!decoder->isInUtterance())
                return std::nullopt;
            return decoder->finish();
        },
        [this, utterance](const std::optional<QString> &text) {
            // An empty final text is a valid result, meaning nothing was heard; only a missing
            // utterance counts as an error.
            deliver(utterance, text ? Result{*text, true, false} : Result{QString(), false, true});
        });
}

void PocketsphinxRecognizer::cancel()
{
    // Done even when nothing runs, so late results are cut off in every case. The handler is not
    // told about the cancellation.
    ++m_utterance;
    m_onResult = nullptr;
    if (!m_running)
        return;
    m_running = false;
    const auto decoder = m_decoder;
    m_lane->post([decoder] {
        if (decoder->isInUtterance())
            decoder->finish();
    });
}

void PocketsphinxRecognizer::unload()
{
    // Queues the end of the utterance ahead of the unload. The next start() finds no model and
    // loads it again.
    cancel();
    const auto decoder = m_decoder;
    m_lane->post([decoder] { decoder->unload(); });
}

void PocketsphinxRecognizer::deliver(quint64 utterance, const Result &result)
{
    if (utterance != m_utterance || !m_onResult)
        return;
    // Repeated partials say nothing new; the end always speaks.
    if (!result.isFinal && !result.isError && result.text == m_lastText)
        return;
    m_lastText = result.text;
    // The handler is called last and through a local copy, after the state is cleared. It may
    // therefore call start() itself without its new utterance being wiped by the lines above.
    ResultHandler handler = m_onResult;
    if (result.isFinal || result.isError) {
        m_running = false;
        m_onResult = nullptr;
        ++m_utterance;
    }
    handler(result);
}
