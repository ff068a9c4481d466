#include "SpeechdSynthesizer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <utility>

namespace {

// The client library's C interface, as its manual documents it. Only the functions below are
// used; they are found by name when the library is opened.
extern "C" {
using SpdCallback = void (*)(size_t msgId, size_t clientId, int state);
using SpdIndexCallback = void (*)(size_t msgId, size_t clientId, int state, char *mark);
// The documented public members at the start of a connection: the event callbacks.
struct SpdConnectionHead
{
    SpdCallback begin;
    SpdCallback end;
    SpdCallback cancel;
    SpdCallback pause;
    SpdCallback resume;
    SpdIndexCallback indexMark;
};
}

constexpr int kModeThreaded = 1; // SPD_MODE_THREADED: events come on the library's own thread
constexpr int kPriorityText = 3; // SPD_TEXT
constexpr int kNotifyBegin = 1; // SPD_BEGIN
constexpr int kNotifyEnd = 2; // SPD_END
constexpr int kNotifyCancel = 8; // SPD_CANCEL

struct Speechd
{
    void *(*open2)(const char *client, const char *connection, const char *user, int mode, void *address, int autospawn,
                   char **error) = nullptr;
    void (*close)(void *connection) = nullptr;
    int (*say)(void *connection, int priority, const char *text) = nullptr;
    int (*cancel)(void *connection) = nullptr;
    int (*notificationOn)(void *connection, int notification) = nullptr;
    int (*setLanguage)(void *connection, const char *language) = nullptr;
    int (*setVoice)(void *connection, const char *voice) = nullptr;
};

// Opened once per process and kept: the library starts a thread per connection and is never
// given back.
const Speechd *library(const QString &name)
{
    static std::mutex lock;
    static std::map<QString, Speechd> opened;
    const std::lock_guard<std::mutex> locked(lock);
    if (auto it = opened.find(name); it != opened.end())
        return &it->second;
    void *handle = ::dlopen(name.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    Speechd s;
    bool ok = true;
    const auto bind = [handle, &ok](auto &entry, const char *symbol) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(::dlsym(handle, symbol));
        ok = ok && entry;
    };
    bind(s.open2, "spd_open2");
    bind(s.close, "spd_close");
    bind(s.say, "spd_say");
    bind(s.cancel, "spd_cancel");
    bind(s.notificationOn, "spd_set_notification_on");
    bind(s.setLanguage, "spd_set_language");
    bind(s.setVoice, "spd_set_synthesis_voice");
    if (!ok)
        return nullptr;
    return &opened.emplace(name, s).first->second;
}

enum class Event { begin, end };

} // namespace

// One connection to the server, on the synthesizer's thread.
class SpeechdConnection : public QObject
{
    Q_OBJECT
public:
    SpeechdConnection(const QString &library, const QString &language) : m_libraryName(library), m_language(language) {}

    ~SpeechdConnection() override { close(); }

    void open()
    {
        if (m_connection)
            return report(true, false);
        m_api = library(m_libraryName);
        if (!m_api)
            return report(false, true);
        char *error = nullptr;
        // Starts the server where none runs (its own rule for that), and waits for it.
        m_connection = m_api->open2("sarvel", "main", nullptr, kModeThreaded, nullptr, 1, &error);
        if (error)
            std::free(error);
        if (!m_connection)
            return report(false, false);
        auto *head = static_cast<SpdConnectionHead *>(m_connection);
        head->begin = &SpeechdConnection::onBegin;
        head->end = &SpeechdConnection::onEnd;
        head->cancel = &SpeechdConnection::onEnd;
        {
            const std::lock_guard<std::mutex> locked(registryLock());
            registry().append(this);
        }
        for (int kind : {kNotifyBegin, kNotifyEnd, kNotifyCancel})
            m_api->notificationOn(m_connection, kind);
        // The server's own voice for the language: nothing is listed.
        m_api->setLanguage(m_connection, m_language.toUtf8().constData());
        report(true, false);
    }

    void say(quint64 utterance, const QString &text, const QString &voice)
    {
        if (!m_connection)
            return m_onEnded(utterance);
        if (m_current)
            m_api->cancel(m_connection);
        if (!voice.isEmpty())
            m_api->setVoice(m_connection, voice.toUtf8().constData());
        const int message = m_api->say(m_connection, kPriorityText, text.toUtf8().constData());
        if (message < 0) {
            // The server went: the next utterance connects afresh.
            m_current = 0;
            close();
            report(false, false);
            return m_onEnded(utterance);
        }
        m_current = utterance;
        m_messages.insert(size_t(message), utterance);
    }

    void stop()
    {
        if (m_connection && m_current)
            m_api->cancel(m_connection);
        m_current = 0;
    }

    // The main thread's hooks.
    std::function<void(bool ok, bool libraryMissing)> m_onOpened;
    std::function<void(quint64)> m_onStarted;
    std::function<void(quint64)> m_onEnded;

private:
    void report(bool ok, bool missing) { m_onOpened(ok, missing); }

    void close()
    {
        if (!m_connection)
            return;
        {
            const std::lock_guard<std::mutex> locked(registryLock());
            registry().removeAll(this);
        }
        // What is still being said stops with the application.
        if (m_current)
            m_api->cancel(m_connection);
        m_api->close(m_connection);
        m_connection = nullptr;
    }

    // Events come on the library's thread; each goes to this object's thread, where the message
    // it names is known (a message's number is stored before any queued event is read).
    void event(Event kind, size_t message)
    {
        const auto it = m_messages.constFind(message);
        if (it == m_messages.constEnd())
            return;
        const quint64 utterance = *it;
        if (kind == Event::begin) {
            m_onStarted(utterance);
            return;
        }
        m_messages.erase(it);
        if (utterance == m_current)
            m_current = 0;
        m_onEnded(utterance);
    }

    static void dispatch(Event kind, size_t message)
    {
        const std::lock_guard<std::mutex> locked(registryLock());
        for (SpeechdConnection *c : registry())
            QMetaObject::invokeMethod(
                c, [c, kind, message] { c->event(kind, message); }, Qt::QueuedConnection);
    }
    static void onBegin(size_t message, size_t, int) { dispatch(Event::begin, message); }
    static void onEnd(size_t message, size_t, int) { dispatch(Event::end, message); }

    static std::mutex &registryLock()
    {
        static std::mutex lock;
        return lock;
    }
    static QList<SpeechdConnection *> &registry()
    {
        static QList<SpeechdConnection *> list;
        return list;
    }

    QString m_libraryName;
    QString m_language;
    const Speechd *m_api = nullptr;
    void *m_connection = nullptr;
    quint64 m_current = 0;
    QHash<size_t, quint64> m_messages;
};

SpeechdSynthesizer::SpeechdSynthesizer(Fallback fallback, const QString &library, const QString &language,
                                       std::function<bool()> hasAudioOutput, QObject *parent)
    : QObject(parent), m_makeFallback(std::move(fallback)), m_hasAudioOutput(std::move(hasAudioOutput)), m_library(library),
      m_language(language)
{}

bool SpeechdSynthesizer::audioOutputExists()
{
    if (!QMediaDevices::audioOutputs().isEmpty())
        return true;
    // A card the sound server does not offer (or no server at all) may still play through ALSA.
    QFile cards(QStringLiteral("/proc/asound/cards"));
    if (!cards.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = cards.read(64 * 1024);
    return !text.trimmed().isEmpty() && !text.contains("no soundcards");
}

SpeechdSynthesizer::~SpeechdSynthesizer()
{
    if (!m_thread)
        return;
    // The connection closes on its own thread, as the thread ends.
    m_thread->quit();
    // Bounded: a server that hangs never holds up the end of the process.
    if (m_thread->wait(3000))
        delete m_thread;
}

bool SpeechdSynthesizer::isAvailable() const
{
    if (m_fallback)
        return m_fallback->isAvailable();
    return m_state != State::failed || m_makeFallback;
}

QList<SpeechSynthesizer::Voice> SpeechdSynthesizer::voices() const
{
    return m_fallback ? m_fallback->voices() : QList<Voice>{};
}

void SpeechdSynthesizer::prepare()
{
    if (m_fallback)
        m_fallback->prepare();
    else
        start();
}

void SpeechdSynthesizer::start()
{
    if (m_state == State::connecting || m_state == State::connected)
        return;
    m_state = State::connecting;
    if (!m_thread) {
        m_thread = new QThread();
        m_thread->setObjectName(QStringLiteral("system voice"));
        m_connection = new SpeechdConnection(m_library, m_language);
        m_connection->moveToThread(m_thread);
        QPointer<SpeechdSynthesizer> self(this);
        // Each hook hands over to the main thread; nothing arrives for a synthesizer that went.
        m_connection->m_onOpened = [self](bool ok, bool missing) {
            QMetaObject::invokeMethod(
                self, [self, ok, missing] { self->connected(ok, missing); }, Qt::QueuedConnection);
        };
        m_connection->m_onStarted = [self](quint64 utterance) {
            QMetaObject::invokeMethod(
                self, [self, utterance] { self->began(utterance); }, Qt::QueuedConnection);
        };
        m_connection->m_onEnded = [self](quint64 utterance) {
            QMetaObject::invokeMethod(
                self, [self, utterance] { self->ended(utterance); }, Qt::QueuedConnection);
        };
        connect(m_thread, &QThread::finished, m_connection, &QObject::deleteLater);
        m_thread->start();
    }
    SpeechdConnection *connection = m_connection;
    QMetaObject::invokeMethod(
        connection, [connection] { connection->open(); }, Qt::QueuedConnection);
}

void SpeechdSynthesizer::connected(bool ok, bool libraryMissing)
{
    if (m_fallback)
        return;
    if (ok) {
        m_state = State::connected;
        emit ready();
        return;
    }
    m_state = State::failed;
    if (libraryMissing && m_makeFallback)
        m_fallback = m_makeFallback();
    if (!m_fallback) {
        // Not reached this time: the utterance waiting ends; the next one tries again.
        finishCurrent();
        emit ready();
        return;
    }
    // The utterance waiting goes to the fallback with its own callbacks; what the connection
    // says of it later is for an older number and changes nothing.
    ++m_utterance;
    auto done = std::exchange(m_onFinished, nullptr);
    auto started = std::exchange(m_onStarted, nullptr);
    const QString text = std::exchange(m_pendingText, QString());
    if (done && !m_fallback->speak(text, m_pendingVoice, done, std::move(started)))
        QMetaObject::invokeMethod(
            this, [done] { done(); }, Qt::QueuedConnection);
    emit ready();
}

bool SpeechdSynthesizer::speak(const QString &text, const QString &voiceId, std::function<void()> onFinished,
                               std::function<void()> onStarted)
{
    if (m_hasAudioOutput && !m_hasAudioOutput())
        return false;
    if (m_fallback)
        return m_fallback->speak(text, voiceId, std::move(onFinished), std::move(onStarted));
    start();
    // The utterance replaced still hears of its end.
    finishCurrent();
    const quint64 utterance = ++m_utterance;
    m_onFinished = std::move(onFinished);
    m_onStarted = std::move(onStarted);
    m_pendingText = text;
    m_pendingVoice = voiceId;
    SpeechdConnection *connection = m_connection;
    QMetaObject::invokeMethod(
        connection, [connection, utterance, text, voiceId] { connection->say(utterance, text, voiceId); }, Qt::QueuedConnection);
    return true;
}

void SpeechdSynthesizer::stop()
{
    if (m_fallback) {
        m_fallback->stop();
        return;
    }
    if (!m_connection)
        return;
    ++m_utterance;
    SpeechdConnection *connection = m_connection;
    QMetaObject::invokeMethod(
        connection, [connection] { connection->stop(); }, Qt::QueuedConnection);
    finishCurrent();
}

void SpeechdSynthesizer::finishCurrent()
{
    m_onStarted = nullptr;
    m_pendingText.clear();
    if (auto done = std::exchange(m_onFinished, nullptr))
        QMetaObject::invokeMethod(
            this, [done] { done(); }, Qt::QueuedConnection);
}

void SpeechdSynthesizer::began(quint64 utterance)
{
    if (utterance != m_utterance)
        return;
    // Spoken by the server now: never handed to the fallback.
    m_pendingText.clear();
    if (auto started = std::exchange(m_onStarted, nullptr))
        started();
}

void SpeechdSynthesizer::ended(quint64 utterance)
{
    if (utterance != m_utterance)
        return;
    m_pendingText.clear();
    m_onStarted = nullptr;
    if (auto done = std::exchange(m_onFinished, nullptr))
        done();
}

#include "SpeechdSynthesizer.moc"
