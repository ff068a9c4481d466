#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QNetworkReply;
class Worker;

// Streams the update's archive into the work folder. At most `cap` bytes are taken: a declared
// length past it, or a body that grows past it, stops the transfer. The reply keeps a bounded
// buffer, and the file is written and hashed on a thread of its own, one chunk at a time, so
// memory stays bounded however fast or long the server sends; while a chunk is being written the
// reply's buffer fills and the transfer waits.
class UpdateDownload : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Verified, // whole, HTTP 200, and its SHA-256 is the signed one
        Failed, // refused, cut off, an HTTP error, or the file could not be written
        Mismatch, // whole, but its SHA-256 is not the signed one
    };
    Q_ENUM(Outcome)

    // The most the reply holds before the transfer waits for it to be read.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;

    // Takes over `reply` and writes its body to `file` (owner-only). `sha256` is the signed
    // checksum in lower case. Unless the outcome is Verified, `workFolder` is removed before
    // `finished` is emitted. The file is written on `writes`, one lane.
    UpdateDownload(QNetworkReply *reply, const QString &file, QString workFolder, qint64 cap, QString sha256, Worker &writes,
                   QObject *parent = nullptr);
    ~UpdateDownload() override;

signals:
    void finished(UpdateDownload::Outcome outcome);

private:
    struct Sink;

    void pump();
    void checkDeclaredLength();
    void refuse();
    void settle();
    void end(Outcome outcome);

    QPointer<QNetworkReply> m_reply;
    QString m_workFolder;
    qint64 m_cap = 0;
    QString m_sha256;
    std::shared_ptr<Sink> m_sink;
    Worker *m_worker;
    qint64 m_received = 0;
    bool m_writing = false;
    bool m_replyFinished = false;
    bool m_settling = false;
    bool m_ended = false;
};
