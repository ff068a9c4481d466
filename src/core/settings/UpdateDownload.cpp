#include "UpdateDownload.h"

#include "network/HttpClient.h"
#include "platform/Worker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkReply>

// Lives on the writing thread: only jobs of the one-lane worker touch it, one after another.
struct UpdateDownload::Sink
{
    explicit Sink(const QString &path) : file(path) {}
    QFile file;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    bool failed = false;
};

UpdateDownload::UpdateDownload(QNetworkReply *reply, const QString &file, QString workFolder, qint64 cap, QString sha256,
                               Worker &writes, QObject *parent)
    : QObject(parent),
      m_reply(reply),
      m_workFolder(std::move(workFolder)),
      m_cap(cap),
      m_sha256(std::move(sha256)),
      m_sink(std::make_shared<Sink>(file)),
      m_worker(&writes)
{
    HttpClient::limitReadBuffer(reply, kReadBufferBytes);
    m_worker->post([sink = m_sink] {
        sink->failed = !sink->file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !sink->file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &UpdateDownload::checkDeclaredLength);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateDownload::pump);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_replyFinished = true;
        pump();
    });
}

UpdateDownload::~UpdateDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // Waits for the chunk being written, if any, within the lane's bound.
    m_worker->finish("UpdateDownload", Worker::Pending::Run);
}

void UpdateDownload::checkDeclaredLength()
{
    // A declared length past the cap stops the download before a byte is kept.
    const QVariant length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    if (length.isValid() && length.toLongLong() > m_cap)
        refuse();
}

// Hands the next chunk to the writing thread once the one before is written; the rest stays in
// the reply's bounded buffer meanwhile.
void UpdateDownload::pump()
{
    if (m_ended || m_settling || m_writing || !m_reply)
        return;
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0) {
        if (m_replyFinished)
            settle();
        return;
    }
    const QByteArray chunk = m_reply->read(qMin(available, kReadBufferBytes));
    m_received += chunk.size();
    if (m_received > m_cap) {
        refuse();
        return;
    }
    m_writing = true;
    m_worker->run(
        this,
        [sink = m_sink, chunk] {
            if (!sink->failed) {
                sink->hash.addData(chunk);
                sink->failed = sink->file.write(chunk) != chunk.size();
            }
            return sink->failed;
        },
        [this](bool failed) {
            m_writing = false;
            if (failed)
                refuse();
            else
                pump();
        });
}

void UpdateDownload::refuse()
{
    if (m_ended)
        return;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    end(Outcome::Failed);
}

void UpdateDownload::settle()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError || status != 200) {
        end(Outcome::Failed);
        return;
    }
    m_settling = true;
    m_worker->run(
        this,
        [sink = m_sink] {
            sink->failed = sink->failed || !sink->file.flush();
            sink->file.close();
            return sink->failed ? QString() : QString::fromLatin1(sink->hash.result().toHex());
        },
        [this](const QString &sha256) {
            end(sha256.isEmpty() ? Outcome::Failed : sha256 == m_sha256 ? Outcome::Verified : Outcome::Mismatch);
        });
}

void UpdateDownload::end(Outcome outcome)
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // After the last write: nothing of a refused download is left, not even its folder.
    m_worker->run(
        this,
        [sink = m_sink, folder = m_workFolder, keep = outcome == Outcome::Verified] {
            sink->file.close();
            if (!keep)
                QDir(folder).removeRecursively();
        },
        [this, outcome] { emit finished(outcome); });
}
