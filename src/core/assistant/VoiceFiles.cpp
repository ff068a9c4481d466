#include "VoiceFiles.h"

#include "platform/ChildProcess.h"
#include "platform/Worker.h"
#include "network/Endpoints.h"
#include "network/SecureNetwork.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef SARVEL_VOICE_FILES_URL
#define SARVEL_VOICE_FILES_URL ""
#endif
#ifndef SARVEL_VOICE_FILES_SHA256
#define SARVEL_VOICE_FILES_SHA256 ""
#endif

namespace {

constexpr qint64 kChunk = 1024 * 1024;
// A stalled transfer ends the attempt; a slow one goes on.
constexpr int kStallMs = 60 * 1000;
// The voice's archive is a few hundred megabytes: a download that goes past this is no archive,
// and would fill the disk.
constexpr qint64 kMaxArchiveBytes = 2LL * 1024 * 1024 * 1024;
constexpr int kUnpackMs = 10 * 60 * 1000;

QString staging(const QString &root)
{
    return root + QStringLiteral(".incoming");
}

QString previous(const QString &root)
{
    return root + QStringLiteral(".previous");
}

// A swap cut short by the end of the process: the voice set aside goes back, a half-unpacked
// folder goes.
void recover(const QString &root)
{
    QDir(staging(root)).removeRecursively();
    if (!QFileInfo::exists(root) && QFileInfo::exists(previous(root)))
        QDir().rename(previous(root), root);
    QDir(previous(root)).removeRecursively();
}

// Unpacks beside the root, and swaps the new folder in once the engine accepts it.
VoiceFiles::Result install(const QString &archive, const QString &root, const VoiceFiles::Accepts &accepts)
{
    recover(root);
    const QString incoming = staging(root);
    if (!QDir().mkpath(incoming))
        return VoiceFiles::Result::couldNotDownload;
    QProcess tar;
    tar.setStandardInputFile(QProcess::nullDevice());
    tar.setProcessChannelMode(QProcess::MergedChannels);
    // Unpacked on a worker.
    ChildProcess::startsWithNoSignalBlocked(tar);
    tar.start(QStringLiteral("/usr/bin/tar"), {QStringLiteral("-xzf"), archive, QStringLiteral("-C"), incoming});
    if (!tar.waitForStarted()) {
        QDir(incoming).removeRecursively();
        return VoiceFiles::Result::couldNotDownload;
    }
    tar.closeWriteChannel();
    const bool ended = tar.waitForFinished(kUnpackMs);
    if (!ended) {
        tar.kill();
        tar.waitForFinished();
    }
    if (!ended || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0 ||
        !VoiceFiles::modelDirectory(incoming, accepts)) {
        QDir(incoming).removeRecursively();
        return VoiceFiles::Result::didNotCheckOut;
    }
    if (QFileInfo::exists(root) && !QDir().rename(root, previous(root))) {
        QDir(incoming).removeRecursively();
        return VoiceFiles::Result::couldNotDownload;
    }
    if (!QDir().rename(incoming, root)) {
        QDir().rename(previous(root), root);
        QDir(incoming).removeRecursively();
        return VoiceFiles::Result::couldNotDownload;
    }
    QDir(previous(root)).removeRecursively();
    return VoiceFiles::Result::ready;
}

} // namespace

struct VoiceFiles::Attempt
{
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QTemporaryFile> file;
    qint64 written = 0;
    bool writeFailed = false;
};

QString VoiceFiles::sentence(Result result)
{
    switch (result) {
    case Result::ready:
        return {};
    case Result::couldNotDownload:
        return QStringLiteral("The voice couldn't be downloaded. Check your internet connection and try again.");
    case Result::didNotCheckOut:
        return QStringLiteral("The voice download didn't check out, so it wasn't used. Try again later.");
    }
    return {};
}

QUrl VoiceFiles::releaseAddress()
{
    return Endpoints::base(QStringLiteral("voice-files"), QStringLiteral(SARVEL_VOICE_FILES_URL));
}

QString VoiceFiles::releaseDigest()
{
    const QString set = qEnvironmentVariable("SARVEL_VOICE_FILES_SHA256");
    return set.isEmpty() ? QStringLiteral(SARVEL_VOICE_FILES_SHA256) : set;
}

bool VoiceFiles::isUsableRelease(const QUrl &address, const QString &digest)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(digest).hasMatch() || !address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    const QString scheme = address.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    const QHostAddress host(address.host());
    return scheme == QLatin1String("http") &&
        (address.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || (!host.isNull() && host.isLoopback()));
}

QString VoiceFiles::defaultModelRoot()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/Sarvel/Voice/kokoro-2026-03-23");
}

VoiceFiles::VoiceFiles(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{}

VoiceFiles::~VoiceFiles()
{
    // Aborted without a word: nobody hears of an attempt ended by its owner going.
    if (m_attempt && m_attempt->reply) {
        m_attempt->reply->disconnect(this);
        m_attempt->reply->abort();
    }
}

std::optional<QString> VoiceFiles::modelDirectory(const QString &root, const Accepts &accepts)
{
    if (!accepts || root.isEmpty())
        return std::nullopt;
    if (accepts(root))
        return root;
    const QDir dir(root);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted)) {
        const QString path = dir.filePath(name);
        if (accepts(path))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> VoiceFiles::sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), kChunk);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

void VoiceFiles::download()
{
    if (m_attempt)
        return;
    m_attempt = std::make_unique<Attempt>();
    const QUrl address = m_services.address;
    const QString root = m_services.modelRoot;
    const QString parentFolder = QFileInfo(root).absolutePath();
    if (!address.isValid() || address.isEmpty() || root.isEmpty() || !QDir().mkpath(parentFolder)) {
        // Said from the event loop, as every other ending is.
        QMetaObject::invokeMethod(
            this, [this] { end(Result::couldNotDownload); }, Qt::QueuedConnection);
        return;
    }
    m_attempt->file = std::make_unique<QTemporaryFile>(parentFolder + QStringLiteral("/voice-download-XXXXXX.tar.gz"));
    if (!m_attempt->file->open()) {
        QMetaObject::invokeMethod(
            this, [this] { end(Result::couldNotDownload); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(address);
    SecureNetwork::prepare(request);
    request.setTransferTimeout(kStallMs);
    QNetworkReply *reply = SecureNetwork::session()->get(request);
    m_attempt->reply = reply;
    Attempt *attempt = m_attempt.get();
    connect(reply, &QNetworkReply::readyRead, this, [attempt, reply] {
        // Only a 200 answer is the archive; anything else is read and dropped.
        const QByteArray bytes = reply->readAll();
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 || attempt->writeFailed)
            return;
        attempt->written += bytes.size();
        if (attempt->written > kMaxArchiveBytes || attempt->file->write(bytes) != bytes.size()) {
            attempt->writeFailed = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &VoiceFiles::received);
}

void VoiceFiles::received()
{
    QNetworkReply *reply = m_attempt->reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status == 200 && !m_attempt->writeFailed;
    if (ok && reply->isOpen()) {
        const QByteArray rest = reply->readAll();
        if (m_attempt->file->write(rest) != rest.size())
            m_attempt->writeFailed = true;
    }
    reply->deleteLater();
    if (!ok || m_attempt->writeFailed || !m_attempt->file->flush())
        return end(Result::couldNotDownload);
    m_attempt->file->close();

    const QString archive = m_attempt->file->fileName();
    const QString digest = m_services.digest;
    const QString root = m_services.modelRoot;
    const Accepts accepts = m_services.accepts;
    m_services.worker->run(
        this,
        [archive, digest, root, accepts] {
            const std::optional<QString> actual = sha256(archive);
            if (!actual)
                return Result::couldNotDownload;
            // An empty expected digest matches no archive.
            if (digest.isEmpty() || *actual != digest)
                return Result::didNotCheckOut;
            return install(archive, root, accepts);
        },
        [this](Result result) { end(result); });
}

void VoiceFiles::end(Result result)
{
    // The temporary archive goes before anyone hears of the outcome.
    if (m_attempt) {
        if (m_attempt->reply)
            m_attempt->reply->disconnect(this);
        m_attempt->file.reset();
    }
    m_attempt.reset();
    emit finished(result);
}
