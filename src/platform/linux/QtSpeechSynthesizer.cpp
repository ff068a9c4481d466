/*
 * Speaks text through QTextToSpeech, with the engine on a thread of its own. QtSpeechSynthesizer
 * numbers each utterance and queues its calls to SpeechdHost, which answers through hooks that
 * queue engineUp(), began() and ended() back. A start or an end counts only while its number
 * equals m_utterance, so speak() and stop() void earlier answers by raising it. The engine is
 * started once, when first needed, and a failure to come up is final.
 */
#include "QtSpeechSynthesizer.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>

#include <optional>

// The engine and its voices, on the synthesizer's thread.
class SpeechdHost : public QObject
{
    Q_OBJECT
public:
    explicit SpeechdHost(const QString &engine) : m_engine(engine) {}

    // Runs on the host's thread as the first call queued to it, so the QTextToSpeech is created on
    // that thread and exists before any say() is handled.
    void init()
    {
        m_tts = new QTextToSpeech(m_engine, this);
        if (m_tts->state() == QTextToSpeech::Error) {
            report(false, {});
            return;
        }
        QList<SpeechSynthesizer::Voice> voices;
        // availableVoices() answers for the current locale, so the locale is switched for each
        // listing and put back at the end.
        const QLocale original = m_tts->locale();
        for (const QLocale &locale : m_tts->availableLocales()) {
            // Only English is ever spoken: the voices of other languages are not gone through.
            if (!locale.bcp47Name().startsWith(QLatin1String("en")))
                continue;
            m_tts->setLocale(locale);
            for (const QVoice &voice : m_tts->availableVoices()) {
                const QString id = voice.name();
                // The name serves as the id: a voice listed under two English locales is kept
                // once, with the first of them.
                if (m_voices.contains(id))
                    continue;
                m_voices.insert(id, {locale, voice});
                voices.append({id, locale.bcp47Name(), 0});
                if (m_firstEnglish.isEmpty())
                    m_firstEnglish = id;
            }
        }
        m_tts->setLocale(original);
        // Connected after the listing, so state changes during it are not taken for speech.
        // m_spoke tells the end of an utterance from states reported before it began: Ready before
        // Speaking is passed over, Ready after Speaking calls finish(). An error ends the
        // utterance either way.
        connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Speaking) {
                if (!m_spoke && m_current)
                    m_onStarted(m_current);
                m_spoke = true;
            } else if (m_spoke || state == QTextToSpeech::Error)
                finish();
        });
        report(true, voices);
    }

    void say(quint64 utterance, const QString &text, const QString &voiceId)
    {
        // The end is reported even though nothing is spoken, so a caller waiting for it is not
        // left hanging.
        if (!m_tts || m_tts->state() == QTextToSpeech::Error)
            return endOf(utterance);
        // Stopping may report the end of the replaced utterance. Its number is already older than
        // m_utterance, so ended() ignores it.
        if (m_current)
            m_tts->stop();
        // A voice asked for before the list reached the caller is the first English one, not
        // whatever the engine's locale makes its default.
        auto it = m_voices.constFind(voiceId);
        if (it == m_voices.constEnd())
            it = m_voices.constFind(m_firstEnglish);
        if (it != m_voices.constEnd()) {
            m_tts->setLocale(it->first);
            m_tts->setVoice(it->second);
        }
        // Both are set before say(), because the stateChanged handler reads them and may run from
        // inside that call.
        m_current = utterance;
        m_spoke = false;
        m_tts->say(text);
    }

    void stop()
    {
        if (m_tts)
            m_tts->stop();
        m_current = 0;
    }

private:
    void finish()
    {
        // Swapped to 0 first, so a further state change finds no utterance and the end is reported
        // once.
        const quint64 utterance = std::exchange(m_current, 0);
        m_spoke = false;
        if (utterance)
            endOf(utterance);
    }
    void endOf(quint64 utterance) { m_onEnded(utterance); }
    void report(bool ok, const QList<SpeechSynthesizer::Voice> &voices) { m_onUp(ok, voices); }

public:
    // All hand over to the main thread.
    std::function<void(bool, const QList<SpeechSynthesizer::Voice> &)> m_onUp;
    std::function<void(quint64)> m_onEnded;
    std::function<void(quint64)> m_onStarted;

private:
    QString m_engine;
    QTextToSpeech *m_tts = nullptr;
    QHash<QString, std::pair<QLocale, QVoice>> m_voices;
    QString m_firstEnglish;
    // 0 means that nothing is being spoken; speak() hands out numbers from 1.
    quint64 m_current = 0;
    bool m_spoke = false;
};

QtSpeechSynthesizer::QtSpeechSynthesizer(const QString &engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    const QStringList engines = QTextToSpeech::availableEngines();
    // With no engine named, any installed plugin will do; a named one has to be among them.
    m_failed = engine.isEmpty() ? engines.isEmpty() : !engines.contains(engine);
}

QList<SpeechSynthesizer::Voice> QtSpeechSynthesizer::voices() const
{
    // The first question brings the engine up; the answer comes with `ready()`.
    const_cast<QtSpeechSynthesizer *>(this)->startEngine();
    return m_voices;
}

void QtSpeechSynthesizer::startEngine()
{
    if (m_thread || m_failed)
        return;
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("system voice"));
    m_host = new SpeechdHost(m_engine);
    m_host->moveToThread(m_thread);
    QPointer<QtSpeechSynthesizer> self(this);
    m_host->m_onUp = [self](bool ok, const QList<Voice> &voices) {
        // Hooks run on the host's thread. The queued call carries the values over, and `self` is
        // looked at again on arrival because the synthesizer may have gone in between.
        QMetaObject::invokeMethod(
            self,
            [self, ok, voices] {
                if (self)
                    self->engineUp(ok, voices);
            },
            Qt::QueuedConnection);
    };
    m_host->m_onEnded = [self](quint64 utterance) {
        QMetaObject::invokeMethod(
            self,
            [self, utterance] {
                if (self)
                    self->ended(utterance);
            },
            Qt::QueuedConnection);
    };
    m_host->m_onStarted = [self](quint64 utterance) {
        QMetaObject::invokeMethod(
            self,
            [self, utterance] {
                if (self)
                    self->began(utterance);
            },
            Qt::QueuedConnection);
    };
    // The host is deleted as its thread finishes, and the QTextToSpeech goes with it as its child.
    connect(m_thread, &QThread::finished, m_host, &QObject::deleteLater);
    m_thread->start();
    SpeechdHost *host = m_host;
    // Queued before speak() can queue a say(); calls queued to one object run in the order they
    // were posted.
    QMetaObject::invokeMethod(
        host, [host] { host->init(); }, Qt::QueuedConnection);
}

QtSpeechSynthesizer::~QtSpeechSynthesizer()
{
    if (m_thread) {
        SpeechdHost *host = m_host;
        QMetaObject::invokeMethod(
            host, [host] { host->stop(); }, Qt::QueuedConnection);
        // If the wait below runs out, the QThread object is left alone, since Qt aborts the
        // program when a running one is destroyed.
        m_thread->quit();
        // Bounded: a speech server that hangs never holds up the end of the process.
        if (m_thread->wait(3000))
            delete m_thread;
    }
}

bool QtSpeechSynthesizer::isAvailable() const
{
    return !m_failed;
}

std::optional<SpeechSynthesizer::Voice> QtSpeechSynthesizer::firstEnglish(const QList<Voice> &voices)
{
    for (const Voice &voice : voices) {
        if (voice.language.startsWith(QLatin1String("en")))
            return voice;
    }
    return std::nullopt;
}

void QtSpeechSynthesizer::prepare()
{
    startEngine();
}

// True means accepted, not spoken: if the engine then fails to come up, engineUp() ends the
// utterance through `onFinished`.
bool QtSpeechSynthesizer::speak(const QString &text, const QString &voiceId, std::function<void()> onFinished,
                                std::function<void()> onStarted)
{
    startEngine();
    if (m_failed)
        return false;
    // The utterance replaced still hears of its end.
    finishCurrent();
    const quint64 utterance = ++m_utterance;
    m_onFinished = std::move(onFinished);
    m_onStarted = std::move(onStarted);
    SpeechdHost *host = m_host;
    QMetaObject::invokeMethod(
        host, [host, utterance, text, voiceId] { host->say(utterance, text, voiceId); }, Qt::QueuedConnection);
    return true;
}

void QtSpeechSynthesizer::stop()
{
    if (!m_host)
        return;
    // The host's later reports on the stopped utterance no longer match; finishCurrent() reports
    // its end instead.
    ++m_utterance;
    SpeechdHost *host = m_host;
    QMetaObject::invokeMethod(
        host, [host] { host->stop(); }, Qt::QueuedConnection);
    finishCurrent();
}

// Ends the current utterance at most once, as the exchange empties the callback. The call is
// queued, so the caller's code does not run inside speak() or stop(). A start not yet reported is
// dropped.
void QtSpeechSynthesizer::finishCurrent()
{
    m_onStarted = nullptr;
    if (auto done = std::exchange(m_onFinished, nullptr)) {
        QPointer<QtSpeechSynthesizer> self(this);
        QMetaObject::invokeMethod(
            this, [done] { done(); }, Qt::QueuedConnection);
    }
}

void QtSpeechSynthesizer::engineUp(bool ok, const QList<Voice> &voices)
{
    m_voices = voices;
    if (!ok) {
        m_failed = true;
        // Ends an utterance accepted while the engine was coming up. The host's own answer to it
        // then finds no callback left.
        finishCurrent();
    }
    emit ready();
}

void QtSpeechSynthesizer::began(quint64 utterance)
{
    if (utterance != m_utterance)
        return;
    if (auto started = std::exchange(m_onStarted, nullptr))
        started();
}

void QtSpeechSynthesizer::ended(quint64 utterance)
{
    if (utterance != m_utterance)
        return;
    // Emptied before the call, so `done` may itself call speak() and set new callbacks.
    if (auto done = std::exchange(m_onFinished, nullptr))
        done();
}

#include "QtSpeechSynthesizer.moc"
