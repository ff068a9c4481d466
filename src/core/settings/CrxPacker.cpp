#include "CrxPacker.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <array>
#include <memory>

namespace CrxPacker {

namespace {

struct PkeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct BioFree
{
    void operator()(BIO *b) const { BIO_free(b); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

QString opensslError(const char *what)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    char text[256] = {};
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(what) + (code ? QStringLiteral(": ") + QString::fromLatin1(text) : QString());
}

Pkey readPrivateKey(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return {};
    Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    return key;
}

// --- Protocol buffers, the few pieces the header needs

void putVarint(QByteArray &out, quint64 value)
{
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

void putBytesField(QByteArray &out, quint32 field, const QByteArray &bytes)
{
    putVarint(out, (quint64(field) << 3) | 2);
    putVarint(out, quint64(bytes.size()));
    out.append(bytes);
}

void putLE16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putLE32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

QByteArray generatePrivateKey(QString *error)
{
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048)));
    if (!key) {
        if (error)
            *error = opensslError("key generation failed");
        return {};
    }
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        if (error)
            *error = opensslError("key could not be written");
        return {};
    }
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

QByteArray publicKeyDer(const QByteArray &privateKeyPem)
{
    const Pkey key = readPrivateKey(privateKeyPem);
    if (!key)
        return {};
    unsigned char *der = nullptr;
    const int size = i2d_PUBKEY(key.get(), &der);
    if (size <= 0)
        return {};
    QByteArray out(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return out;
}

QString extensionId(const QByteArray &publicKeyDer)
{
    if (publicKeyDer.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash(publicKeyDer, QCryptographicHash::Sha256).left(16);
    QString id;
    id.reserve(32);
    for (const char byte : hash) {
        const auto b = quint8(byte);
        id.append(QChar(u'a' + (b >> 4)));
        id.append(QChar(u'a' + (b & 0x0f)));
    }
    return id;
}

QString extensionIdFromManifestKey(const QString &base64Key)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64Key.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    return extensionId(decoded.decoded);
}

quint32 crc32(const QByteArray &bytes)
{
    const auto &table = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes)
        c = table[(c ^ quint8(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray zipStored(const QList<File> &files)
{
    // 1980-01-01 00:00, the earliest date zip can hold.
    constexpr quint16 kTime = 0;
    constexpr quint16 kDate = (0 << 9) | (1 << 5) | 1;
    constexpr quint16 kUtf8Names = 0x0800;
    QByteArray out;
    QByteArray central;
    for (const File &file : files) {
        const QByteArray name = file.name.toUtf8();
        const quint32 crc = crc32(file.bytes);
        const auto offset = quint32(out.size());
        putLE32(out, 0x04034b50);
        putLE16(out, 10); // version needed: stored
        putLE16(out, kUtf8Names);
        putLE16(out, 0); // stored
        putLE16(out, kTime);
        putLE16(out, kDate);
        putLE32(out, crc);
        putLE32(out, quint32(file.bytes.size()));
        putLE32(out, quint32(file.bytes.size()));
        putLE16(out, quint16(name.size()));
        putLE16(out, 0);
        out.append(name);
        out.append(file.bytes);

        putLE32(central, 0x02014b50);
        putLE16(central, (3 << 8) | 20); // made on Unix, zip 2.0
        putLE16(central, 10);
        putLE16(central, kUtf8Names);
        putLE16(central, 0);
        putLE16(central, kTime);
        putLE16(central, kDate);
        putLE32(central, crc);
        putLE32(central, quint32(file.bytes.size()));
        putLE32(central, quint32(file.bytes.size()));
        putLE16(central, quint16(name.size()));
        putLE16(central, 0); // extra
        putLE16(central, 0); // comment
        putLE16(central, 0); // disk
        putLE16(central, 0); // internal attributes
        putLE32(central, quint32(0100644) << 16); // a plain file, rw-r--r--
        putLE32(central, offset);
        central.append(name);
    }
    const auto centralOffset = quint32(out.size());
    out.append(central);
    putLE32(out, 0x06054b50);
    putLE16(out, 0);
    putLE16(out, 0);
    putLE16(out, quint16(files.size()));
    putLE16(out, quint16(files.size()));
    putLE32(out, quint32(central.size()));
    putLE32(out, centralOffset);
    putLE16(out, 0);
    return out;
}

QByteArray pack(const QByteArray &zip, const QByteArray &privateKeyPem, QString *error)
{
    const Pkey key = readPrivateKey(privateKeyPem);
    const QByteArray publicKey = key ? publicKeyDer(privateKeyPem) : QByteArray();
    if (!key || publicKey.isEmpty()) {
        if (error)
            *error = QStringLiteral("the signing key could not be read");
        return {};
    }
    // SignedData { bytes crx_id = 1; }
    QByteArray signedData;
    putBytesField(signedData, 1, QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).left(16));

    // What the proof signs: a fixed prefix, the signed data's length and bytes, then the archive.
    QByteArray message("CRX3 SignedData", 16); // with its terminating zero
    putLE32(message, quint32(signedData.size()));
    message.append(signedData);
    message.append(zip);

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    size_t sigLen = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &sigLen, reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size())) != 1) {
        if (error)
            *error = opensslError("signing failed");
        return {};
    }
    QByteArray signature(qsizetype(sigLen), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &sigLen,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) != 1) {
        if (error)
            *error = opensslError("signing failed");
        return {};
    }
    signature.truncate(qsizetype(sigLen));

    // CrxFileHeader { repeated AsymmetricKeyProof sha256_with_rsa = 2; bytes signed_header_data = 10000; }
    // AsymmetricKeyProof { bytes public_key = 1; bytes signature = 2; }
    QByteArray proof;
    putBytesField(proof, 1, publicKey);
    putBytesField(proof, 2, signature);
    QByteArray header;
    putBytesField(header, 2, proof);
    putBytesField(header, 10000, signedData);

    QByteArray crx("Cr24", 4);
    putLE32(crx, 3);
    putLE32(crx, quint32(header.size()));
    crx.append(header);
    crx.append(zip);
    return crx;
}

} // namespace CrxPacker
