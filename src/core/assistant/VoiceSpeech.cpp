#include "VoiceSpeech.h"

#include "ElevenLabsVoice.h"
#include "VoiceFiles.h"
#include "foundation/Graphemes.h"
#include "foundation/LogCategories.h"
#include "foundation/WebScheduler.h"
#include "platform/VoiceEngine.h"
#include "platform/Worker.h"

#include <QPointer>
#include <QTextBoundaryFinder>

namespace {
constexpr int kMinimumGroup = 24;
constexpr double kGroupSilence = 0.22;
// The neural engine's one voice.
const QString kModelVoice = QStringLiteral("default");
} // namespace

VoiceSpeech::VoiceSpeech(const Services &services, WebScheduler *scheduler, Host host)
    : m_s(services), m_scheduler(scheduler), m_host(std::move(host))
{}

VoiceSpeech::~VoiceSpeech()
{
    ++m_speech;
    if (m_speakingModel)
        m_speakingModel->cancel();
}

void VoiceSpeech::lookForVoice()
{
    // Whether the voice's files are there is told off the main thread (it looks at files and
    // lists a folder). Files that no engine here can speak with are not a voice.
    if (!m_s.engine || !m_s.worker || m_s.voiceModelRoot.isEmpty())
        return;
    const VoiceEngine *engine = m_s.engine;
    const QString root = m_s.voiceModelRoot;
    m_s.worker->run(
        this, [engine, root] { return engine->isAvailable() ? modelDirectory(engine, root) : QString(); },
        [this](const QString &dir) {
            if (!dir.isEmpty() && m_voiceState == VoiceState::notDownloaded)
                setVoiceState(VoiceState::ready);
        });
}

void VoiceSpeech::setVoiceState(VoiceState state, const QString &failure)
{
    if (m_voiceState == state && m_voiceFailure == failure)
        return;
    m_voiceState = state;
    m_voiceFailure = state == VoiceState::failed ? failure : QString();
    m_host.voiceStateChanged();
}

bool VoiceSpeech::voiceOffered() const
{
    return m_s.engine && m_s.engine->isAvailable() && m_s.worker && !m_s.voiceModelRoot.isEmpty() &&
        VoiceFiles::isUsableRelease(m_s.voiceFilesAddress, m_s.voiceFilesDigest);
}

void VoiceSpeech::downloadVoice()
{
    if (m_voiceState == VoiceState::downloading || !voiceOffered())
        return;
    if (!m_files) {
        const VoiceEngine *engine = m_s.engine;
        m_files = std::make_unique<VoiceFiles>(VoiceFiles::Services{
            m_s.voiceModelRoot, m_s.voiceFilesAddress, m_s.voiceFilesDigest,
            [engine](const QString &folder) { return engine->isModelFolder(folder); }, m_s.worker});
        connect(m_files.get(), &VoiceFiles::finished, this, [this](VoiceFiles::Result result) {
            // The engine already held is kept: the next warm-up or reply does not replace it.
            if (result == VoiceFiles::Result::ready)
                setVoiceState(VoiceState::ready);
            else
                setVoiceState(VoiceState::failed, VoiceFiles::sentence(result));
        });
    }
    setVoiceState(VoiceState::downloading);
    m_files->download();
}

QStringList VoiceSpeech::sentences(const QString &text)
{
    QStringList groups;
    QString group;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QString sentence = text.mid(start, end - start).trimmed();
        start = end;
        if (sentence.isEmpty())
            continue;
        group += (group.isEmpty() ? QString() : QStringLiteral(" ")) + sentence;
        if (Graphemes::count(group) >= kMinimumGroup) {
            groups.append(group);
            group.clear();
        }
    }
    if (!group.isEmpty()) {
        if (groups.isEmpty())
            groups.append(group);
        else
            groups.last() += QStringLiteral(" ") + group;
    }
    if (groups.isEmpty())
        groups.append(text);
    return groups;
}

QString VoiceSpeech::systemVoice(const QList<SpeechSynthesizer::Voice> &voices)
{
    const SpeechSynthesizer::Voice *best = nullptr;
    for (const auto &v : voices) {
        if (v.language.startsWith(QLatin1String("en")) && (!best || v.quality > best->quality))
            best = &v;
    }
    return best ? best->id : QString();
}

QString VoiceSpeech::modelDirectory(const VoiceEngine *engine, const QString &root)
{
    if (!engine)
        return {};
    return VoiceFiles::modelDirectory(root, [engine](const QString &folder) { return engine->isModelFolder(folder); })
        .value_or(QString());
}

void VoiceSpeech::speak(const QString &text)
{
    ++m_speech;
    if (m_s.elevenLabs && m_s.elevenLabs->hasKey() && m_s.elevenLabs->selectedID() && m_s.elevenLabsSpeech)
        playElevenLabs(text, *m_s.elevenLabs->selectedID());
    else
        speakLocally(text);
}

void VoiceSpeech::stop()
{
    // Completions of the speech stopped here find a newer number and change nothing.
    ++m_speech;
    stopWatchingSystemVoice();
    if (m_speakingModel) {
        m_speakingModel->cancel();
        m_speakingModel.reset();
    }
    if (m_s.player)
        m_s.player->stop();
    if (m_s.synthesizer)
        m_s.synthesizer->stop();
}

void VoiceSpeech::ended()
{
    if (m_host.voicing())
        m_host.ended();
}

void VoiceSpeech::playElevenLabs(const QString &text, const QString &voiceID)
{
    const quint64 speech = m_speech;
    if (!m_s.player || (!m_s.player->isRunning() && !m_s.player->start())) {
        if (m_host.voicing())
            speakLocally(text);
        return;
    }
    m_pending = 0;
    m_handedOver = false;
    // Every group is asked for at once; playback takes the answers in order.
    struct Road
    {
        QList<std::optional<std::optional<SpeechAudio>>> answers;
        int next = 0;
        bool scheduled = false;
        bool over = false;
    };
    const QStringList groups = sentences(text);
    auto road = std::make_shared<Road>();
    road->answers.resize(groups.size());
    QPointer<VoiceSpeech> self(this);
    for (int i = 0; i < groups.size(); ++i) {
        m_s.elevenLabsSpeech(groups[i], voiceID, [self, road, i, speech, text](std::optional<SpeechAudio> audio) {
            if (!self || road->over)
                return;
            road->answers[i] = std::move(audio);
            while (road->next < road->answers.size() && road->answers[road->next]) {
                if (speech != self->m_speech || !self->m_host.voicing()) {
                    road->over = true;
                    return;
                }
                const std::optional<SpeechAudio> &answer = *road->answers[road->next];
                if (!answer) {
                    road->over = true;
                    // Before anything played the whole reply goes to our own voice; after,
                    // it stops where it is.
                    if (!road->scheduled)
                        self->speakLocally(text);
                    else
                        self->ended();
                    return;
                }
                if (road->next > 0)
                    self->m_s.player->schedule(SpeechAudio(qsizetype(SpeechPlayer::kSampleRate * kGroupSilence), 0.0f), {});
                self->enqueue(speech, *answer);
                road->scheduled = true;
                ++road->next;
            }
            if (road->next == road->answers.size()) {
                road->over = true;
                self->finishHandOver(speech);
            }
        });
    }
}

void VoiceSpeech::speakLocally(const QString &text)
{
    if (m_voiceState != VoiceState::ready || !m_s.engine) {
        speakWithSystemVoice(text);
        return;
    }
    const quint64 speech = m_speech;
    voiceModel([this, text, speech](std::shared_ptr<VoiceModel> model) {
        if (speech != m_speech)
            return; // stopped meanwhile
        if (!model)
            speakWithSystemVoice(text);
        else
            speakWithModel(text, speech, std::move(model));
    });
}

void VoiceSpeech::voiceModel(std::function<void(std::shared_ptr<VoiceModel>)> done)
{
    if (m_model) {
        done(m_model);
        return;
    }
    if (!m_s.engine || !m_s.worker) {
        done(nullptr);
        return;
    }
    // One load at a time: later askers wait for it instead of loading the model twice.
    m_engineWaiters.append(std::move(done));
    if (m_isWarming)
        return;
    m_isWarming = true;
    m_host.warmingChanged();
    const VoiceEngine *engine = m_s.engine;
    const QString root = m_s.voiceModelRoot;
    struct Loaded
    {
        bool folderFound = false;
        std::shared_ptr<VoiceModel> model;
    };
    m_s.worker->run(
        this,
        [engine, root] {
            const QString dir = modelDirectory(engine, root);
            return Loaded{!dir.isEmpty(), dir.isEmpty() ? nullptr : engine->create(dir)};
        },
        [this](Loaded loaded) {
            m_isWarming = false;
            m_host.warmingChanged();
            if (!loaded.folderFound)
                setVoiceState(VoiceState::notDownloaded);
            if (!m_model)
                m_model = loaded.model;
            const auto waiters = std::exchange(m_engineWaiters, {});
            for (const auto &w : waiters)
                w(m_model);
        });
}

void VoiceSpeech::warmUp()
{
    // The system voice comes up ahead too where it is the one to speak: coming up takes seconds.
    const bool elevenLabs = m_s.elevenLabs && m_s.elevenLabs->hasKey() && m_s.elevenLabs->selectedID();
    if (m_s.synthesizer && !elevenLabs && m_voiceState != VoiceState::ready)
        m_s.synthesizer->prepare();
    if (m_model || m_isWarming || m_voiceState != VoiceState::ready)
        return;
    voiceModel([](std::shared_ptr<VoiceModel>) {});
}

void VoiceSpeech::release()
{
    m_speakingModel.reset();
    m_model.reset();
}

void VoiceSpeech::soundBegins(quint64 speech)
{
    if (speech == m_speech)
        m_host.soundBegins();
}

void VoiceSpeech::speakWithModel(const QString &text, quint64 speech, std::shared_ptr<VoiceModel> model)
{
    if (!m_s.player || (!m_s.player->isRunning() && !m_s.player->start())) {
        if (m_host.voicing())
            speakWithSystemVoice(text);
        return;
    }
    m_pending = 0;
    m_handedOver = false;
    playGroup(speech, sentences(text), 0, std::move(model));
}

void VoiceSpeech::playGroup(quint64 speech, const QStringList &groups, int index, std::shared_ptr<VoiceModel> model)
{
    if (speech != m_speech)
        return;
    if (index >= groups.size()) {
        finishHandOver(speech);
        return;
    }
    if (index > 0)
        enqueue(speech, SpeechAudio(qsizetype(VoiceEngine::kSampleRate * kGroupSilence), 0.0f));
    m_speakingModel = model;
    QPointer<VoiceSpeech> self(this);
    VoiceModel::Events events;
    events.onAudio = [self, speech](const SpeechAudio &audio) {
        if (self && speech == self->m_speech)
            self->enqueue(speech, audio);
    };
    events.onChunkFailed = [] {};
    events.onDone = [self, speech, groups, index, model] {
        if (self && speech == self->m_speech)
            self->playGroup(speech, groups, index + 1, model);
    };
    if (!model->speak(groups[index], kModelVoice, 1.0, true, std::move(events))) {
        // The whole reply again in the system voice; what was scheduled plays on.
        if (m_host.voicing())
            speakWithSystemVoice(groups.join(QLatin1Char(' ')));
    }
}

void VoiceSpeech::enqueue(quint64 speech, const SpeechAudio &audio)
{
    soundBegins(speech);
    ++m_pending;
    QPointer<VoiceSpeech> self(this);
    m_s.player->schedule(audio, [self, speech] {
        if (!self || speech != self->m_speech)
            return;
        --self->m_pending;
        if (self->m_handedOver && self->m_pending == 0)
            self->ended();
    });
}

void VoiceSpeech::finishHandOver(quint64 speech)
{
    if (speech != m_speech)
        return;
    m_handedOver = true;
    m_speakingModel.reset();
    if (m_pending == 0)
        ended();
}

void VoiceSpeech::speakWithSystemVoice(const QString &text)
{
    const quint64 speech = m_speech;
    QPointer<VoiceSpeech> self(this);
    const double reading = systemReadingSeconds(text);
    const bool speaking = m_s.synthesizer &&
        m_s.synthesizer->speak(
            text, systemVoice(m_s.synthesizer->voices()),
            [self, speech] {
                if (!self || speech != self->m_speech)
                    return;
                self->stopWatchingSystemVoice();
                self->ended();
            },
            [self, speech, reading] {
                if (!self)
                    return;
                if (speech == self->m_speech)
                    self->watchSystemVoice(speech, reading + kSystemEndMarginSeconds);
                self->soundBegins(speech);
            });
    if (!speaking) {
        ended();
        return;
    }
    watchSystemVoice(speech, kSystemStartSeconds);
}

double VoiceSpeech::systemReadingSeconds(const QString &text)
{
    return double(Graphemes::count(text)) / kReadingCharactersPerSecond;
}

void VoiceSpeech::watchSystemVoice(quint64 speech, double seconds)
{
    stopWatchingSystemVoice();
    if (!m_scheduler)
        return;
    m_systemWatch = m_scheduler->after(seconds, this, [this, speech] {
        m_systemWatch.reset();
        systemVoiceSilent(speech);
    });
}

void VoiceSpeech::stopWatchingSystemVoice()
{
    if (m_systemWatch && m_scheduler)
        m_scheduler->cancel(*m_systemWatch);
    m_systemWatch.reset();
}

void VoiceSpeech::systemVoiceSilent(quint64 speech)
{
    if (speech != m_speech)
        return;
    qCWarning(lcAssistant, "the system voice did not report in time; the reply ends unspoken");
    // Whatever the voice reports of it later finds a newer number and changes nothing.
    ++m_speech;
    if (m_s.synthesizer)
        m_s.synthesizer->stop();
    ended();
}
