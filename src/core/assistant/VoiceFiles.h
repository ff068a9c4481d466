#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QTemporaryFile;
class Worker;

// The on-device voice's model files: one release archive fetched to a temporary file as it
// streams in, proved by its SHA-256 digest, unpacked beside the model root and swapped in only
// once the voice engine accepts what came out, so a failed attempt leaves the voice that was
// installed before it. Main thread; the hashing and the folder work run on the worker.
class VoiceFiles : public QObject
{
    Q_OBJECT
public:
    enum class Result { ready, couldNotDownload, didNotCheckOut };
    Q_ENUM(Result)
    static QString sentence(Result result);

    // Whether the engine can load a model from a folder. Called on the worker's thread.
    using Accepts = std::function<bool(const QString &folder)>;

    struct Services
    {
        QString modelRoot; // the folder the voice lives in
        QUrl address; // the archive; empty when this build knows of none
        QString digest; // its SHA-256, 64 lower-case hexadecimal digits
        Accepts accepts; // the engine's check; none accepts nothing
        Worker *worker = nullptr;
    };

    // The published release: settings of the build (SARVEL_VOICE_FILES_URL and
    // SARVEL_VOICE_FILES_SHA256), each replaced by the environment variable of that name; both
    // empty unless set.
    static QUrl releaseAddress();
    static QString releaseDigest();
    // Whether a download of that release can be offered: an https address (http only to this
    // computer) and a digest of 64 lower-case hexadecimal digits.
    static bool isUsableRelease(const QUrl &address, const QString &digest);
    // "Sarvel/Voice/kokoro-2026-03-23" in the user's data location, apart from the data files.
    static QString defaultModelRoot();

    explicit VoiceFiles(Services services, QObject *parent = nullptr);
    ~VoiceFiles() override;

    // The model folder: the root itself or one folder directly inside it that the engine
    // accepts; none otherwise. Lists a folder: call it on a worker.
    static std::optional<QString> modelDirectory(const QString &root, const Accepts &accepts);
    // The lower-case hexadecimal SHA-256 of a file, read in 1 MiB chunks; none when unreadable.
    static std::optional<QString> sha256(const QString &path);

    bool isDownloading() const { return bool(m_attempt); }
    // Starts one download, check and unpack; a second call while one runs does nothing.
    // `finished` tells how it ended.
    void download();

signals:
    void finished(VoiceFiles::Result result);

private:
    struct Attempt;
    void received();
    void end(Result result);

    Services m_services;
    std::unique_ptr<Attempt> m_attempt;
};
