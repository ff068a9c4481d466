#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Packs a browser extension as a signed CRX3 file for Chromium's per-user external extensions:
// "Cr24", version 3, the header's length, a CrxFileHeader (an RSA proof and the signed extension
// id), then a zip of the extension's files. The key is made on this computer and never leaves it.
namespace CrxPacker {

struct File
{
    QString name; // path inside the archive, "/"-separated
    QByteArray bytes;
};

// A new RSA-2048 private key as PKCS#8 PEM; empty (with the reason in `error`) on failure.
QByteArray generatePrivateKey(QString *error = nullptr);

// The public half of a PEM private key as SubjectPublicKeyInfo DER; empty when unreadable.
QByteArray publicKeyDer(const QByteArray &privateKeyPem);

// The extension id a public key gives: the first 16 bytes of its SHA-256, each hex digit
// written as a letter from "a" to "p".
QString extensionId(const QByteArray &publicKeyDer);
// The same from the base64 `key` of a manifest; empty when it is not base64.
QString extensionIdFromManifestKey(const QString &base64Key);

// A zip archive holding the files as given, stored uncompressed, with a fixed date so the same
// files always give the same bytes.
QByteArray zipStored(const QList<File> &files);

// The CRC-32 that zip uses.
quint32 crc32(const QByteArray &bytes);

// The signed CRX3 file of `zip`; empty (with the reason in `error`) on failure.
QByteArray pack(const QByteArray &zip, const QByteArray &privateKeyPem, QString *error = nullptr);

} // namespace CrxPacker
