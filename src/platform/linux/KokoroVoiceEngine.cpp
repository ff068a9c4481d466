#include "KokoroVoiceEngine.h"

#include "VoiceFrames.h"
#include "platform/ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// Loading a large model from a slow disk; the helper is ended past it.
constexpr int kLoadMs = 120 * 1000;
constexpr int kStartMs = 10 * 1000;
constexpr int kEndMs = 1000;

const QStringList kPhonemeData = {QStringLiteral("phontab"), QStringLiteral("phonindex"), QStringLiteral("phondata"),
                                  QStringLiteral("intonations"), QStringLiteral("en_dict")};

bool nonEmptyFile(const QString &path)
{
    const QFileInfo f(path);
    return f.isFile() && f.size() > 0;
}

// The frames at the start of `buffer`, taken out of it; false when its bytes are no frames.
bool takeFrames(QByteArray &buffer, QList<VoiceFrames::Frame> &frames)
{
    qsizetype at = 0;
    for (;;) {
        VoiceFrames::Frame frame;
        const long used = VoiceFrames::parse(buffer.constData() + at, size_t(buffer.size() - at), frame);
        if (used < 0)
            return false;
        if (used == 0)
            break;
        at += used;
        frames.append(std::move(frame));
    }
    buffer.remove(0, at);
    return true;
}

void endHelper(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // A helper at rest ends as soon as its input closes.
    process.closeWriteChannel();
    if (!process.waitForFinished(kEndMs)) {
        process.kill();
        process.waitForFinished(kEndMs);
    }
}

// One loaded model: its helper process, used from the main thread.
class KokoroVoiceModel final : public VoiceModel
{
public:
    KokoroVoiceModel(std::unique_ptr<QProcess> process, QStringList arguments)
        : m_process(std::move(process)), m_arguments(std::move(arguments))
    {
        QProcess *p = m_process.get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, p, [this] { read(); });
        QObject::connect(p, &QProcess::finished, p, [this] { helperEnded(); });
    }

    ~KokoroVoiceModel() override
    {
        m_process->disconnect();
        endHelper(*m_process);
    }

    bool speak(const QString &text, const QString &voice, double speed, bool /*realTime*/, Events events) override
    {
        // Pacing is the player's: it plays each buffer out at its own rate.
        const std::string utf8 = text.toStdString();
        if (text.trimmed().isEmpty() || speed <= 0 || utf8.size() > VoiceFrames::kMaxText)
            return false;
        if (!m_ready || m_process->state() != QProcess::Running) {
            // This text goes to another voice; the helper comes back for the next one.
            QMetaObject::invokeMethod(
                m_process.get(), [this] { restart(); }, Qt::QueuedConnection);
            return false;
        }
        if (m_live)
            send(VoiceFrames::cancel(m_live));
        m_events = std::move(events);
        m_live = ++m_streams;
        bool numbered = false;
        const int sid = voice.toInt(&numbered);
        send(VoiceFrames::speak(m_live, numbered && sid >= 0 ? sid : 0, float(speed), utf8));
        return true;
    }

    void cancel() override
    {
        if (m_live && m_process->state() == QProcess::Running)
            send(VoiceFrames::cancel(m_live));
        m_live = 0;
        m_events = {};
    }

private:
    void send(const std::string &frame) { m_process->write(frame.data(), qint64(frame.size())); }

    void restart()
    {
        if (m_process->state() != QProcess::NotRunning)
            return;
        m_ready = false;
        m_buffer.clear();
        m_process->start(m_process->program(), m_arguments);
    }

    void read()
    {
        m_buffer += m_process->readAllStandardOutput();
        QList<VoiceFrames::Frame> frames;
        if (!takeFrames(m_buffer, frames)) {
            // Not the helper speaking: it is ended, and its text ends with it.
            m_process->kill();
            return;
        }
        for (VoiceFrames::Frame &frame : frames) {
            if (frame.type == VoiceFrames::kReady) {
                m_ready = frame.value == VoiceEngine::kSampleRate;
                if (!m_ready)
                    m_process->kill();
            } else if (frame.type == VoiceFrames::kAudio && frame.stream == m_live && m_events.onAudio) {
                m_events.onAudio(SpeechAudio(frame.samples.begin(), frame.samples.end()));
            } else if (frame.type == VoiceFrames::kEnd && frame.stream == m_live) {
                finish(frame.produced);
            }
        }
    }

    void finish(bool produced)
    {
        m_live = 0;
        const Events events = std::exchange(m_events, {});
        if (!produced && events.onChunkFailed)
            events.onChunkFailed();
        if (events.onDone)
            events.onDone();
    }

    void helperEnded()
    {
        m_ready = false;
        m_buffer.clear();
        if (m_live)
            finish(false);
    }

    std::unique_ptr<QProcess> m_process;
    QStringList m_arguments;
    bool m_ready = true;
    QByteArray m_buffer;
    quint64 m_streams = 0;
    // The text whose events are held; 0 while none is.
    quint64 m_live = 0;
    Events m_events;
};

} // namespace

KokoroVoiceEngine::KokoroVoiceEngine(const QString &helper, const QString &library)
    : m_helper(helper), m_library(library)
{}

QString KokoroVoiceEngine::bundledHelper()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sarvel-voice");
}

QString KokoroVoiceEngine::bundledLibrary()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/voice/libsherpa-onnx-c-api.so");
}

bool KokoroVoiceEngine::isAvailable() const
{
    const QFileInfo helper(m_helper);
    const QFileInfo library(m_library);
    return helper.isFile() && helper.isExecutable() && library.isFile() &&
        QFileInfo(library.dir().filePath(QStringLiteral("libonnxruntime.so"))).isFile();
}

bool KokoroVoiceEngine::isModelFolder(const QString &folder) const
{
    if (folder.isEmpty())
        return false;
    const QDir dir(folder);
    if (!nonEmptyFile(dir.filePath(QStringLiteral("model.onnx"))) &&
        !nonEmptyFile(dir.filePath(QStringLiteral("model.int8.onnx"))))
        return false;
    // Style vectors are 32-bit floats.
    const QFileInfo voices(dir.filePath(QStringLiteral("voices.bin")));
    if (!voices.isFile() || voices.size() == 0 || voices.size() % qint64(sizeof(float)) != 0)
        return false;
    if (!nonEmptyFile(dir.filePath(QStringLiteral("tokens.txt"))))
        return false;
    const QDir phonemes(dir.filePath(QStringLiteral("espeak-ng-data")));
    for (const QString &name : kPhonemeData) {
        if (!nonEmptyFile(phonemes.filePath(name)))
            return false;
    }
    return true;
}

std::shared_ptr<VoiceModel> KokoroVoiceEngine::create(const QString &folder) const
{
    if (!isAvailable() || !isModelFolder(folder))
        return nullptr;
    auto process = std::make_unique<QProcess>();
    // The library's own complaints go to the application's log.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Started here, off the main thread.
    ChildProcess::startsWithNoSignalBlocked(*process);
    const QStringList arguments{m_library, QDir(folder).absolutePath()};
    process->start(m_helper, arguments);
    if (!process->waitForStarted(kStartMs))
        return nullptr;
    // Waits here, off the main thread, until the model is loaded or the helper gave up on it.
    QByteArray buffer;
    QList<VoiceFrames::Frame> frames;
    const QDeadlineTimer deadline(kLoadMs);
    while (frames.isEmpty()) {
        if (!process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) || deadline.hasExpired()) {
            process->kill();
            process->waitForFinished(kEndMs);
            return nullptr;
        }
        buffer += process->readAllStandardOutput();
        if (!takeFrames(buffer, frames)) {
            process->kill();
            process->waitForFinished(kEndMs);
            return nullptr;
        }
    }
    if (frames.first().type != VoiceFrames::kReady || frames.first().value != kSampleRate) {
        endHelper(*process);
        return nullptr;
    }
    // The model is used on the main thread, and so is its helper's process.
    process->moveToThread(QCoreApplication::instance()->thread());
    return std::make_shared<KokoroVoiceModel>(std::move(process), arguments);
}
