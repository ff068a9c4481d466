#include "EventLoopWait.h"
#include "FakeBrowserBridge.h"
#include "TestFiles.h"
#include "platform/Worker.h"
#include "settings/BrowserBridgeFiles.h"
#include "settings/BrowserBridgeSetup.h"
#include "settings/CrxPacker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <sys/stat.h>

namespace BF = BrowserBridgeFiles;

namespace {

// One key for the unpacked copy's manifest and one for Sarvel's package are made per run.
const QByteArray &manifestKey()
{
    static const QByteArray pem = CrxPacker::generatePrivateKey();
    return pem;
}

QJsonObject readObject(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

ino_t inode(const QString &path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// --- A small reader of the CRX3 header, written from the format, apart from the packer

struct Field
{
    quint64 number = 0;
    QByteArray bytes;
};

bool readVarint(const QByteArray &in, qsizetype &pos, quint64 &value)
{
    value = 0;
    for (int shift = 0; shift < 64 && pos < in.size(); shift += 7) {
        const auto b = quint8(in.at(pos++));
        value |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// The length-delimited fields of a message; nullopt when it holds anything else.
std::optional<QList<Field>> fields(const QByteArray &message)
{
    QList<Field> out;
    qsizetype pos = 0;
    while (pos < message.size()) {
        quint64 tag = 0;
        quint64 length = 0;
        if (!readVarint(message, pos, tag) || (tag & 7) != 2 || !readVarint(message, pos, length) ||
            length > quint64(message.size() - pos))
            return std::nullopt;
        out.append({tag >> 3, message.mid(pos, qsizetype(length))});
        pos += qsizetype(length);
    }
    return out;
}

struct Crx
{
    QByteArray publicKey;
    QByteArray signature;
    QByteArray signedData;
    QByteArray archive;
    int proofs = 0;
};

std::optional<Crx> parseCrx(const QByteArray &file)
{
    if (file.size() < 12 || file.left(4) != "Cr24" || qFromLittleEndian<quint32>(file.constData() + 4) != 3)
        return std::nullopt;
    const quint32 headerSize = qFromLittleEndian<quint32>(file.constData() + 8);
    if (headerSize > quint32(file.size() - 12))
        return std::nullopt;
    const auto header = fields(file.mid(12, headerSize));
    if (!header)
        return std::nullopt;
    Crx crx;
    crx.archive = file.mid(12 + headerSize);
    for (const Field &f : *header) {
        if (f.number == 2) {
            ++crx.proofs;
            const auto proof = fields(f.bytes);
            if (!proof)
                return std::nullopt;
            for (const Field &p : *proof) {
                if (p.number == 1)
                    crx.publicKey = p.bytes;
                if (p.number == 2)
                    crx.signature = p.bytes;
            }
        } else if (f.number == 10000) {
            crx.signedData = f.bytes;
        }
    }
    return crx;
}

bool verifies(const Crx &crx)
{
    const auto *der = reinterpret_cast<const unsigned char *>(crx.publicKey.constData());
    EVP_PKEY *key = d2i_PUBKEY(nullptr, &der, long(crx.publicKey.size()));
    if (!key)
        return false;
    QByteArray message("CRX3 SignedData\0", 16);
    char size[4];
    qToLittleEndian(quint32(crx.signedData.size()), size);
    message.append(size, 4).append(crx.signedData).append(crx.archive);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(crx.signature.constData()), size_t(crx.signature.size()),
                         reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace

// --- The package

TEST(CrxPacker, ExtensionIdIsTheKeysHashInLettersAToP)
{
    // SHA-256("abc") starts ba7816bf 8f01cfea 414140de 5dae2223.
    EXPECT_EQ(CrxPacker::extensionId("abc"), QStringLiteral("lkhibglpipabmpokebebeanofnkocccd"));
    EXPECT_EQ(CrxPacker::extensionId({}), QString());

    const QByteArray der = CrxPacker::publicKeyDer(manifestKey());
    ASSERT_FALSE(der.isEmpty());
    const QString id = CrxPacker::extensionId(der);
    EXPECT_EQ(id.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-p]{32}$")).match(id).hasMatch()) << id.toStdString();
    // A manifest's key is the same DER in base64.
    EXPECT_EQ(CrxPacker::extensionIdFromManifestKey(QString::fromLatin1(der.toBase64())), id);
    EXPECT_EQ(CrxPacker::extensionIdFromManifestKey(QStringLiteral("not base64!")), QString());
}

TEST(CrxPacker, KeyIsRsa2048InPem)
{
    const QByteArray pem = manifestKey();
    EXPECT_TRUE(pem.startsWith("-----BEGIN PRIVATE KEY-----")) << pem.left(40).toStdString();
    const QByteArray der = CrxPacker::publicKeyDer(pem);
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    EVP_PKEY *key = d2i_PUBKEY(nullptr, &p, long(der.size()));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(EVP_PKEY_get_base_id(key), EVP_PKEY_RSA);
    EXPECT_EQ(EVP_PKEY_get_bits(key), 2048);
    EVP_PKEY_free(key);
    EXPECT_TRUE(CrxPacker::publicKeyDer("garbage").isEmpty());
    QString error;
    EXPECT_TRUE(CrxPacker::pack("zip", "garbage", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(CrxPacker, PackedFileParsesBackAndItsProofVerifies)
{
    const QByteArray zip = CrxPacker::zipStored({{"manifest.json", R"({"manifest_version":3})"}, {"bridge.js", "// bridge\n"}});
    QString error;
    const QByteArray file = CrxPacker::pack(zip, manifestKey(), &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();

    const auto crx = parseCrx(file);
    ASSERT_TRUE(crx);
    EXPECT_EQ(crx->proofs, 1);
    EXPECT_EQ(crx->publicKey, CrxPacker::publicKeyDer(manifestKey()));
    EXPECT_EQ(crx->archive, zip);
    // SignedData { crx_id = 1 }: the id's 16 bytes.
    const auto signedFields = fields(crx->signedData);
    ASSERT_TRUE(signedFields && signedFields->size() == 1);
    EXPECT_EQ(signedFields->first().number, 1u);
    EXPECT_EQ(signedFields->first().bytes, QCryptographicHash::hash(crx->publicKey, QCryptographicHash::Sha256).left(16));
    EXPECT_TRUE(verifies(*crx));

    // The proof covers the archive: a changed byte no longer verifies.
    Crx tampered = *crx;
    tampered.archive[tampered.archive.size() / 2] = char(tampered.archive.at(tampered.archive.size() / 2) ^ 1);
    EXPECT_FALSE(verifies(tampered));
}

TEST(CrxPacker, ZipIsReadByAnotherReader)
{
    EXPECT_EQ(CrxPacker::crc32("123456789"), 0xCBF43926u); // the CRC-32 check value
    EXPECT_EQ(CrxPacker::crc32({}), 0u);

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.zip"));
    writeFile(path, CrxPacker::zipStored({{"manifest.json", "{}"}, {"firefox/manifest.json", "{\"x\":1}"}, {"empty.js", ""}}));
    QProcess p;
    p.start(python,
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                            "print('|'.join(i.filename + '=' + z.read(i).decode() for i in z.infolist()))"),
             path});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("manifest.json={}|firefox/manifest.json={\"x\":1}|empty.js="));
}

// --- The browsers' files

class BrowserBridgeFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        paths.home = dir.filePath(QStringLiteral("home"));
        paths.configHome = dir.filePath(QStringLiteral("home/.config"));
        paths.dataFolder = dir.filePath(QStringLiteral("home/.local/share/SarvelMeboApp"));
        paths.extensionFolder = dir.filePath(QStringLiteral("app/browser-extension"));
        paths.shippedHost = dir.filePath(QStringLiteral("app/sarvel-browser-host"));
        writeExtension(QStringLiteral("1.0.0"));
        writeFile(paths.shippedHost, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(paths.shippedHost, QFile::permissions(paths.shippedHost) | QFileDevice::ExeOwner);
    }

    void writeExtension(const QString &version)
    {
        const QString key = QString::fromLatin1(CrxPacker::publicKeyDer(manifestKey()).toBase64());
        const QJsonObject manifest{{"manifest_version", 3}, {"name", "Sarvel"}, {"version", version}, {"key", key}};
        writeFile(paths.extensionFolder + "/manifest.json", QJsonDocument(manifest).toJson());
        writeFile(paths.extensionFolder + "/bridge.js", "// bridge " + version.toUtf8());
        writeFile(paths.extensionFolder + "/page.js", "// page");
        const QJsonObject firefox{{"manifest_version", 3},
                                  {"browser_specific_settings", QJsonObject{{"gecko", QJsonObject{{"id", "bridge@sarvel.app"}}}}}};
        writeFile(paths.extensionFolder + "/firefox/manifest.json", QJsonDocument(firefox).toJson());
    }
    // Makes the browser's per-user folder, as a browser's first start does.
    void install(const QString &id) { ASSERT_TRUE(QDir().mkpath(paths.browserFolder(*BF::browser(id)))); }
    QJsonObject manifestOf(const QString &id) const { return readObject(paths.manifestPath(*BF::browser(id))); }
    QString chromiumNote() const { return paths.externalFolder(*BF::browser("chromium")) + "/" + BF::packedId(paths) + ".json"; }
    static QStringList strings(const QJsonValue &v)
    {
        QStringList out;
        for (const QJsonValue &e : v.toArray())
            out << e.toString();
        return out;
    }

    QTemporaryDir dir;
    BF::Paths paths;
};

TEST_F(BrowserBridgeFilesTest, FoldersFollowEachBrowsersOwnPlace)
{
    struct Case
    {
        const char *id;
        const char *manifest;
    };
    const Case cases[] = {
        {"chromium", "home/.config/chromium/NativeMessagingHosts/app.sarvel.browser_host.json"},
        {"google-chrome", "home/.config/google-chrome/NativeMessagingHosts/app.sarvel.browser_host.json"},
        {"brave-browser", "home/.config/BraveSoftware/Brave-Browser/NativeMessagingHosts/app.sarvel.browser_host.json"},
        {"microsoft-edge", "home/.config/microsoft-edge/NativeMessagingHosts/app.sarvel.browser_host.json"},
        {"vivaldi-stable", "home/.config/vivaldi/NativeMessagingHosts/app.sarvel.browser_host.json"},
        {"firefox-esr", "home/.mozilla/native-messaging-hosts/app.sarvel.browser_host.json"},
    };
    ASSERT_EQ(BF::browsers().size(), qsizetype(std::size(cases)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const BF::Browser *b = BF::browser(QString::fromLatin1(c.id));
        ASSERT_TRUE(b);
        EXPECT_EQ(paths.manifestPath(*b), dir.filePath(QString::fromLatin1(c.manifest)));
        EXPECT_EQ(paths.link(*b), paths.dataFolder + "/browser-host/" + c.id);
    }
}

TEST_F(BrowserBridgeFilesTest, WritesOnlyForAnInstalledBrowser)
{
    install("chromium");
    install("google-chrome");
    install("firefox-esr");
    QStringList ids;
    for (const BF::Browser &b : BF::installed(paths))
        ids << b.id;
    EXPECT_EQ(ids, QStringList({"chromium", "google-chrome", "firefox-esr"}));

    for (const QString &id : ids)
        EXPECT_TRUE(BF::add(paths, id).ok) << id.toStdString();
    for (const QString &id : ids)
        EXPECT_TRUE(BF::isSetUp(paths, id)) << id.toStdString();

    // A browser not installed here gets nothing, not even its folder.
    const BF::Outcome brave = BF::add(paths, "brave-browser");
    EXPECT_FALSE(brave.ok);
    EXPECT_FALSE(QFileInfo::exists(paths.configHome + "/BraveSoftware"));
    EXPECT_FALSE(QFileInfo::exists(paths.link(*BF::browser("brave-browser"))));
    EXPECT_FALSE(BF::isSetUp(paths, "brave-browser"));
    EXPECT_FALSE(BF::add(paths, "netscape").ok);
}

TEST_F(BrowserBridgeFilesTest, EachManifestNamesItsOwnLinkAndItsExtension)
{
    install("chromium");
    install("google-chrome");
    install("firefox-esr");
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    const BF::Outcome chrome = BF::add(paths, "google-chrome");
    ASSERT_TRUE(chrome.ok);
    ASSERT_TRUE(BF::add(paths, "firefox-esr").ok);

    const QString unpacked = CrxPacker::extensionId(CrxPacker::publicKeyDer(manifestKey()));
    const QString packed = BF::packedId(paths);
    ASSERT_EQ(packed.size(), 32);
    EXPECT_NE(packed, unpacked);

    const QJsonObject chromium = manifestOf("chromium");
    EXPECT_EQ(chromium.value("name").toString(), QStringLiteral("app.sarvel.browser_host"));
    EXPECT_EQ(chromium.value("type").toString(), QStringLiteral("stdio"));
    EXPECT_FALSE(chromium.value("description").toString().isEmpty());
    EXPECT_EQ(chromium.value("path").toString(), paths.dataFolder + "/browser-host/chromium");
    // Chromium is given the copy packed here: the unpacked copy's key is public, so its id may
    // not start the helper there.
    EXPECT_EQ(strings(chromium.value("allowed_origins")), QStringList({"chrome-extension://" + packed + "/"}));

    const QJsonObject chromeManifest = manifestOf("google-chrome");
    EXPECT_EQ(chromeManifest.value("path").toString(), paths.dataFolder + "/browser-host/google-chrome");
    EXPECT_EQ(strings(chromeManifest.value("allowed_origins")), QStringList({"chrome-extension://" + unpacked + "/"}));

    const QJsonObject firefox = manifestOf("firefox-esr");
    EXPECT_EQ(firefox.value("path").toString(), paths.dataFolder + "/browser-host/firefox-esr");
    EXPECT_EQ(strings(firefox.value("allowed_extensions")), QStringList({"bridge@sarvel.app"}));
    EXPECT_FALSE(firefox.contains("allowed_origins"));

    // Each link leads to the one installed helper, a copy of the shipped one.
    for (const char *id : {"chromium", "google-chrome", "firefox-esr"}) {
        const QFileInfo link(paths.link(*BF::browser(id)));
        EXPECT_TRUE(link.isSymLink()) << id;
        EXPECT_EQ(link.symLinkTarget(), paths.installedHost()) << id;
    }
    EXPECT_EQ(readFile(paths.installedHost()), readFile(paths.shippedHost));
    EXPECT_TRUE(QFileInfo(paths.installedHost()).isExecutable());

    // Chrome loads the copy in the data folder, which it is shown.
    EXPECT_EQ(chrome.openFolder, paths.unpackedFolder());
    for (const char *name : {"manifest.json", "bridge.js", "page.js"})
        EXPECT_EQ(readFile(paths.unpackedFolder() + "/" + name), readFile(paths.extensionFolder + "/" + name)) << name;
}

TEST_F(BrowserBridgeFilesTest, ChromiumGetsAPackageSignedWithAKeyKeptPrivate)
{
    install("chromium");
    ASSERT_TRUE(BF::add(paths, "chromium").ok);

    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(paths.keyPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QJsonObject note = readObject(chromiumNote());
    EXPECT_EQ(note.value("external_crx").toString(), paths.crxPath());
    EXPECT_EQ(note.value("external_version").toString(), QStringLiteral("1.0.0"));

    const auto crx = parseCrx(readFile(paths.crxPath()));
    ASSERT_TRUE(crx);
    EXPECT_TRUE(verifies(*crx));
    EXPECT_EQ(CrxPacker::extensionId(crx->publicKey), BF::packedId(paths));
    // The helper answers the package's id: it is listed beside the links.
    EXPECT_EQ(readFile(paths.extensionIdsPath()), BF::packedId(paths).toLatin1() + "\n");
    // The key made here stays: adding again keeps the id.
    const QString id = BF::packedId(paths);
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    EXPECT_EQ(BF::packedId(paths), id);
}

TEST_F(BrowserBridgeFilesTest, RemoveDeletesOnlySarvelsFiles)
{
    install("chromium");
    install("google-chrome");
    const QString hosts = paths.manifestFolder(*BF::browser("chromium"));
    const QString external = paths.externalFolder(*BF::browser("chromium"));
    writeFile(hosts + "/com.example.other.json", "{\"name\":\"com.example.other\"}");
    writeFile(external + "/abcdefghijklmnopabcdefghijklmnop.json", "{\"external_crx\":\"/opt/other.crx\"}");
    writeFile(paths.hostFolder() + "/other-tool", "x");
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    ASSERT_TRUE(BF::add(paths, "google-chrome").ok);
    const QString ourNote = chromiumNote();
    ASSERT_TRUE(QFileInfo::exists(ourNote));

    ASSERT_TRUE(BF::remove(paths, "chromium").ok);
    EXPECT_FALSE(BF::isSetUp(paths, "chromium"));
    EXPECT_FALSE(QFileInfo::exists(paths.manifestPath(*BF::browser("chromium"))));
    EXPECT_FALSE(QFileInfo(paths.link(*BF::browser("chromium"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(ourNote));
    EXPECT_TRUE(QFileInfo::exists(hosts + "/com.example.other.json"));
    EXPECT_TRUE(QFileInfo::exists(external + "/abcdefghijklmnopabcdefghijklmnop.json"));
    EXPECT_TRUE(QFileInfo::exists(paths.hostFolder() + "/other-tool"));
    // Chrome still runs the helper.
    EXPECT_TRUE(BF::isSetUp(paths, "google-chrome"));
    EXPECT_TRUE(QFileInfo::exists(paths.installedHost()));

    // The last one out takes the helper and the package; the key stays for the next time.
    ASSERT_TRUE(BF::remove(paths, "google-chrome").ok);
    EXPECT_FALSE(QFileInfo::exists(paths.installedHost()));
    EXPECT_FALSE(QFileInfo::exists(paths.crxPath()));
    EXPECT_FALSE(QFileInfo::exists(paths.unpackedFolder()));
    EXPECT_TRUE(QFileInfo::exists(paths.keyPath()));
    EXPECT_TRUE(QFileInfo::exists(paths.hostFolder() + "/other-tool"));
    // Removing what is not there is no failure.
    EXPECT_TRUE(BF::remove(paths, "google-chrome").ok);
}

// Chromium installed but never opened: its desktop entry lists it, and set-up makes the folders
// it will use; removal takes back those it made once they are empty, and only those.
TEST_F(BrowserBridgeFilesTest, ABrowserNeverOpenedIsSetUpAndLeftAsFoundWhenRemoved)
{
    ASSERT_TRUE(QDir().mkpath(paths.home));
    paths.applicationFolders = {dir.filePath(QStringLiteral("missing/applications")), dir.filePath(QStringLiteral("apps"))};
    writeFile(dir.filePath(QStringLiteral("apps/chromium.desktop")), "[Desktop Entry]\nType=Application\nName=Chromium\n");
    writeFile(dir.filePath(QStringLiteral("apps/firefox.desktop")), "[Desktop Entry]\nType=Application\nName=Firefox\n");
    QStringList ids;
    for (const BF::Browser &b : BF::installed(paths))
        ids << b.id;
    EXPECT_EQ(ids, QStringList({"chromium", "firefox-esr"}));

    const BF::Browser &chromium = *BF::browser("chromium");
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    EXPECT_TRUE(BF::isSetUp(paths, "chromium"));
    EXPECT_TRUE(QFileInfo::exists(chromiumNote()));

    ASSERT_TRUE(BF::remove(paths, "chromium").ok);
    EXPECT_FALSE(QFileInfo::exists(paths.configHome)) << "folders set-up made stayed behind";
    EXPECT_FALSE(QFileInfo::exists(paths.hostFolder()));
    EXPECT_TRUE(QFileInfo::exists(paths.home));

    // Once the browser has used its folder, only the empty folders of set-up's own go.
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    writeFile(paths.browserFolder(chromium) + "/Local State", "{}");
    ASSERT_TRUE(BF::remove(paths, "chromium").ok);
    EXPECT_TRUE(QFileInfo::exists(paths.browserFolder(chromium) + "/Local State"));
    EXPECT_FALSE(QFileInfo::exists(paths.manifestFolder(chromium)));
    EXPECT_FALSE(QFileInfo::exists(paths.externalFolder(chromium)));
    EXPECT_FALSE(QFileInfo::exists(paths.hostFolder()));
    // The browser's folder is the browser's now: emptied later, it is still not set-up's to take.
    ASSERT_TRUE(QFile::remove(paths.browserFolder(chromium) + "/Local State"));
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    ASSERT_TRUE(BF::remove(paths, "chromium").ok);
    EXPECT_TRUE(QFileInfo::exists(paths.browserFolder(chromium)));
    EXPECT_FALSE(QFileInfo::exists(paths.manifestFolder(chromium)));
}

TEST_F(BrowserBridgeFilesTest, RepointFollowsTheShippedHelperAndExtension)
{
    install("chromium");
    install("google-chrome");
    install("microsoft-edge");
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    ASSERT_TRUE(BF::add(paths, "google-chrome").ok);

    // Nothing changed: nothing is written again.
    const QStringList watched{paths.manifestPath(*BF::browser("chromium")), paths.installedHost(), paths.crxPath(),
                              chromiumNote(), paths.link(*BF::browser("google-chrome"))};
    QList<ino_t> before;
    for (const QString &p : watched)
        before << inode(p);
    BF::repoint(paths);
    for (int i = 0; i < watched.size(); ++i)
        EXPECT_EQ(inode(watched.at(i)), before.at(i)) << watched.at(i).toStdString();

    // A new copy of the application: a new helper and extension version; a link bent elsewhere.
    writeFile(paths.shippedHost, "#!/bin/sh\nexit 1\n");
    writeExtension(QStringLiteral("1.1.0"));
    const QString chromeLink = paths.link(*BF::browser("google-chrome"));
    QFile::remove(chromeLink);
    ASSERT_TRUE(QFile::link(paths.shippedHost, chromeLink));
    const QByteArray oldCrx = readFile(paths.crxPath());

    BF::repoint(paths);
    EXPECT_EQ(readFile(paths.installedHost()), QByteArray("#!/bin/sh\nexit 1\n"));
    EXPECT_TRUE(QFileInfo(paths.installedHost()).isExecutable());
    EXPECT_EQ(QFileInfo(chromeLink).symLinkTarget(), paths.installedHost());
    EXPECT_EQ(readObject(chromiumNote()).value("external_version").toString(), QStringLiteral("1.1.0"));
    EXPECT_NE(readFile(paths.crxPath()), oldCrx);
    EXPECT_EQ(readFile(paths.unpackedFolder() + "/bridge.js"), QByteArray("// bridge 1.1.0"));
    // A browser never set up stays untouched.
    EXPECT_FALSE(QFileInfo::exists(paths.manifestFolder(*BF::browser("microsoft-edge"))));
}

TEST_F(BrowserBridgeFilesTest, ManifestIsReplacedWholeNeverRewrittenInPlace)
{
    install("chromium");
    const QString manifest = paths.manifestPath(*BF::browser("chromium"));
    // An older manifest of ours, from before the extension had a key; a browser has it open.
    const QByteArray old = QStringLiteral(R"({"name":"app.sarvel.browser_host","path":"%1","type":"stdio","allowed_origins":[]})")
                               .arg(paths.link(*BF::browser("chromium")))
                               .toUtf8();
    writeFile(manifest, old);
    QFile reader(manifest);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    BF::repoint(paths);
    EXPECT_EQ(strings(readObject(manifest).value("allowed_origins")), QStringList({"chrome-extension://" + BF::packedId(paths) + "/"}));
    // The open file still reads the old manifest whole: the new one took its name.
    EXPECT_EQ(reader.readAll(), old);
    // No half-written files stay beside it.
    const QStringList left = QDir(paths.manifestFolder(*BF::browser("chromium"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList({"app.sarvel.browser_host.json"}));
    const QStringList hostLeft =
        QDir(paths.hostFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(hostLeft, QStringList({"chromium", "extension-ids", "made-folders", "sarvel-browser-host"}));
}

TEST_F(BrowserBridgeFilesTest, RepointLeavesAnotherDataFoldersSetUpAlone)
{
    install("chromium");
    // Set up by a copy of Sarvel with another data folder (the student's own, while a test runs).
    BF::Paths other = paths;
    other.dataFolder = dir.filePath(QStringLiteral("elsewhere/SarvelMeboApp"));
    ASSERT_TRUE(BF::add(other, "chromium").ok);
    const QString manifest = paths.manifestPath(*BF::browser("chromium"));
    const QByteArray before = readFile(manifest);
    const QString note = other.externalFolder(*BF::browser("chromium")) + "/" + BF::packedId(other) + ".json";

    BF::repoint(paths);
    EXPECT_EQ(readFile(manifest), before);
    EXPECT_TRUE(QFileInfo::exists(note));
    EXPECT_FALSE(QFileInfo::exists(paths.hostFolder()));
    // Set up for that copy, not this one; nor does another program's host count.
    EXPECT_TRUE(BF::isSetUp(other, "chromium"));
    EXPECT_FALSE(BF::isSetUp(paths, "chromium"));
    writeFile(paths.manifestFolder(*BF::browser("google-chrome")) + "/org.other.host.json",
              R"({"name":"org.other.host","path":"/usr/bin/other","type":"stdio"})");
    EXPECT_FALSE(BF::isSetUp(paths, "google-chrome"));
}

TEST_F(BrowserBridgeFilesTest, MissingPiecesFailWithoutHalfASetUp)
{
    install("google-chrome");
    install("firefox-esr");
    // No extension shipped: Chrome gets no manifest.
    QDir(paths.extensionFolder).removeRecursively();
    EXPECT_FALSE(BF::add(paths, "google-chrome").ok);
    EXPECT_FALSE(BF::isSetUp(paths, "google-chrome"));
    EXPECT_FALSE(BF::add(paths, "firefox-esr").ok);
    EXPECT_FALSE(BF::isSetUp(paths, "firefox-esr"));
    EXPECT_FALSE(QFileInfo(paths.link(*BF::browser("google-chrome"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(paths.installedHost()));

    // No helper shipped and none installed.
    writeExtension(QStringLiteral("1.0.0"));
    QFile::remove(paths.shippedHost);
    const BF::Outcome out = BF::add(paths, "google-chrome");
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_FALSE(BF::isSetUp(paths, "google-chrome"));
}

// --- The sheet's model

class BrowserBridgeSetupModelTest : public BrowserBridgeFilesTest
{
protected:
    QString text(BrowserBridgeSetup &m, int row, int role) const { return m.data(m.index(row), role).toString(); }
    InlineWorker worker{InlineWorker::Delivery::Direct};
    QStringList opened;
};

TEST_F(BrowserBridgeSetupModelTest, RowsSayWhatComesNextForEachKindOfBrowser)
{
    install("chromium");
    install("google-chrome");
    install("firefox-esr");
    BrowserBridgeSetup model(paths, &worker, [this](const QString &f) { opened << f; });
    ASSERT_FALSE(model.loading());
    ASSERT_EQ(model.rowCount(), 3);
    using R = BrowserBridgeSetup;
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(text(model, row, R::ActionRole), QStringLiteral("Add Sarvel"));
        EXPECT_EQ(text(model, row, R::NoteRole), QString());
        EXPECT_EQ(text(model, row, R::PrivateNoteRole), QString());
    }
    EXPECT_EQ(text(model, 0, R::NameRole), QStringLiteral("Chromium"));

    struct Case
    {
        int row;
        QString note;
        QString hint;
        QString privateNote;
    };
    const QString privateNote = QStringLiteral("Allow it in private windows too, or those tabs stay open.");
    const Case cases[] = {
        {0, "Restart Chromium to finish.",
         "Chromium's Safety Check may call Sarvel unsafe and recommend removing it. Keep it, or blocked tabs stay open.",
         privateNote},
        {1, "Open the browser's extensions page, turn on Developer mode, choose Load unpacked and pick this folder.", {}, privateNote},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        model.toggle(c.row);
        EXPECT_TRUE(model.data(model.index(c.row), R::SetUpRole).toBool());
        EXPECT_FALSE(model.data(model.index(c.row), R::FailedRole).toBool());
        EXPECT_EQ(text(model, c.row, R::ActionRole), QStringLiteral("Remove"));
        EXPECT_EQ(text(model, c.row, R::NoteRole), c.note);
        EXPECT_EQ(text(model, c.row, R::HintRole), c.hint);
        EXPECT_EQ(text(model, c.row, R::PrivateNoteRole), c.privateNote);
        EXPECT_EQ(text(model, c.row, R::FolderRole), c.row == 1 ? paths.unpackedFolder() : QString());
    }
    // Only the unpacked browser's folder is shown.
    EXPECT_EQ(opened, QStringList({paths.unpackedFolder()}));

    // A sheet opened later reads where things stand from the disk.
    BrowserBridgeSetup later(paths, &worker, {});
    EXPECT_TRUE(later.data(later.index(1), R::SetUpRole).toBool());
    EXPECT_EQ(text(later, 0, R::NoteRole), QStringLiteral("Restart Chromium to finish."));

    model.toggle(0);
    EXPECT_FALSE(model.data(model.index(0), R::SetUpRole).toBool());
    EXPECT_EQ(text(model, 0, R::ActionRole), QStringLiteral("Add Sarvel"));
    EXPECT_EQ(text(model, 0, R::NoteRole), QStringLiteral("Chromium stops using Sarvel at its next restart."));
    EXPECT_FALSE(BF::isSetUp(paths, "chromium"));
    model.toggle(1);
    EXPECT_EQ(text(model, 1, R::NoteRole), QString());
}

// A browser whose extension is connected has nothing left to do: no restart, no folder to load.
TEST_F(BrowserBridgeSetupModelTest, ConnectedRowsSaySo)
{
    install("chromium");
    install("google-chrome");
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    ASSERT_TRUE(BF::add(paths, "google-chrome").ok);
    using R = BrowserBridgeSetup;
    BrowserBridgeSetup model(paths, &worker, {}, [](const QString &browser) { return browser == "chromium" || browser == "google-chrome"; });
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(text(model, row, R::NoteRole), QStringLiteral("Connected.")) << row;
        EXPECT_EQ(text(model, row, R::FolderRole), QString()) << row;
        EXPECT_EQ(text(model, row, R::ActionRole), QStringLiteral("Remove")) << row;
    }
    // The Safety Check's warning comes later: still told.
    EXPECT_FALSE(text(model, 0, R::HintRole).isEmpty());
}

// The sheet stays open while the student restarts the browser: its row follows the extension
// as it connects, and as it goes after a removal, with no sheet built again.
TEST_F(BrowserBridgeSetupModelTest, AnOpenSheetFollowsTheExtensionAsItConnectsAndGoes)
{
    install("chromium");
    FakeBrowserBridge bridge;
    using R = BrowserBridgeSetup;
    BrowserBridgeSetup model(paths, &worker, {}, [&bridge](const QString &browser) {
        return bridge.automationPermission(browser, true, true) == 0;
    }, bridge.connectionNotices());
    QSignalSpy notices(bridge.connectionNotices(), &BrowserConnectionNotices::changed);
    QSignalSpy rows(&model, &QAbstractItemModel::dataChanged);
    model.toggle(0);
    EXPECT_EQ(text(model, 0, R::NoteRole), QStringLiteral("Restart Chromium to finish."));

    bridge.setConnected("chromium", true);
    ASSERT_TRUE(notices.wait(30000));
    EXPECT_EQ(text(model, 0, R::NoteRole), QStringLiteral("Connected."));
    EXPECT_EQ(text(model, 0, R::ActionRole), QStringLiteral("Remove"));

    // Removed: the extension stays until the restart, and the row says what follows.
    model.toggle(0);
    EXPECT_EQ(text(model, 0, R::NoteRole), QStringLiteral("Chromium stops using Sarvel at its next restart."));
    rows.clear();
    bridge.setConnected("chromium", false);
    ASSERT_TRUE(notices.wait(30000));
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(text(model, 0, R::NoteRole), QStringLiteral("Chromium stops using Sarvel at its next restart."));
    // Added again with the browser still open: the restart is what is left.
    model.toggle(0);
    EXPECT_EQ(text(model, 0, R::NoteRole), QStringLiteral("Restart Chromium to finish."));
}

// Firefox installs only signed add-ons, and no signed copy ships: its row says so and offers
// nothing to add; files an earlier set-up left there can still be removed.
TEST_F(BrowserBridgeSetupModelTest, FirefoxRowOffersNothingItCannotTake)
{
    install("firefox-esr");
    using R = BrowserBridgeSetup;
    const QString needsSigned = QStringLiteral("Firefox needs a signed copy of the extension.");
    {
        BrowserBridgeSetup model(paths, &worker, {});
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(text(model, 0, R::NameRole), QStringLiteral("Firefox"));
        EXPECT_EQ(text(model, 0, R::ActionRole), QString());
        EXPECT_EQ(text(model, 0, R::NoteRole), needsSigned);
        EXPECT_EQ(text(model, 0, R::PrivateNoteRole), QString());
        model.toggle(0);
        EXPECT_FALSE(model.data(model.index(0), R::BusyRole).toBool());
        EXPECT_FALSE(model.data(model.index(0), R::SetUpRole).toBool());
        EXPECT_FALSE(BF::isSetUp(paths, "firefox-esr")) << "helper files written for a browser that cannot use them";
    }

    // Left by an earlier set-up: removable, and still truthful about the add-on.
    ASSERT_TRUE(BF::add(paths, "firefox-esr").ok);
    BrowserBridgeSetup model(paths, &worker, {});
    EXPECT_EQ(text(model, 0, R::ActionRole), QStringLiteral("Remove"));
    EXPECT_EQ(text(model, 0, R::NoteRole), needsSigned);
    EXPECT_EQ(text(model, 0, R::PrivateNoteRole), QString());
    model.toggle(0);
    EXPECT_FALSE(BF::isSetUp(paths, "firefox-esr"));
    EXPECT_EQ(text(model, 0, R::ActionRole), QString());
    EXPECT_EQ(text(model, 0, R::NoteRole), needsSigned);
}

TEST_F(BrowserBridgeSetupModelTest, FailureSaysSoAndStaysNotSetUp)
{
    install("google-chrome");
    QDir(paths.extensionFolder).removeRecursively();
    BrowserBridgeSetup model(paths, &worker, [this](const QString &f) { opened << f; });
    model.toggle(0);
    EXPECT_TRUE(model.data(model.index(0), BrowserBridgeSetup::FailedRole).toBool());
    EXPECT_FALSE(model.data(model.index(0), BrowserBridgeSetup::SetUpRole).toBool());
    EXPECT_EQ(text(model, 0, BrowserBridgeSetup::NoteRole), QStringLiteral("Couldn't add Sarvel to Google Chrome. Try again."));
    EXPECT_EQ(text(model, 0, BrowserBridgeSetup::ActionRole), QStringLiteral("Add Sarvel"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BrowserBridgeSetupModelTest, NoBrowserLeavesNoRows)
{
    BrowserBridgeSetup model(paths, &worker, {});
    EXPECT_FALSE(model.loading());
    EXPECT_FALSE(model.hasBrowsers());
    model.toggle(0); // nothing to do
    model.toggle(-1);
}

// A slow disk: the sheet shows "loading" until the worker is back, and a reply for a sheet
// closed meanwhile goes nowhere.
TEST_F(BrowserBridgeSetupModelTest, ReadsTheDiskOffTheGuiThread)
{
    install("chromium");
    ThreadWorker thread(1);
    auto model = std::make_unique<BrowserBridgeSetup>(paths, &thread, BrowserBridgeSetup::OpenFolder{});
    EXPECT_TRUE(model->loading());
    QSignalSpy loaded(model.get(), &BrowserBridgeSetup::loadedChanged);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(model->rowCount(), 1);
    model->toggle(0);
    EXPECT_TRUE(model->data(model->index(0), BrowserBridgeSetup::BusyRole).toBool());
    model->toggle(0); // ignored while busy
    model.reset();
    EXPECT_TRUE(thread.drain(20000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(BF::isSetUp(paths, "chromium"));
}

// --- Debian's Chromium reads the package from its per-user external extensions

namespace {

class HeadlessChromium
{
public:
    HeadlessChromium(QString program, QString userData, QString home) : m_userData(std::move(userData))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        m_process.setProcessEnvironment(env);
        m_process.setProgram(program);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~HeadlessChromium() { stop(); }
    bool start()
    {
        QFile::remove(m_userData + "/DevToolsActivePort");
        m_process.setArguments({"--headless=new", "--no-sandbox", "--no-first-run", "--disable-gpu",
                                "--user-data-dir=" + m_userData, "--remote-debugging-port=0", "about:blank"});
        m_process.start();
        return m_process.waitForStarted(10000) &&
            waitUntil([this] { return readFile(m_userData + "/DevToolsActivePort").contains('\n'); }, 30000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The addresses of the targets the browser lists (pages, service workers).
    QString targets()
    {
        const QByteArray port = readFile(m_userData + "/DevToolsActivePort").split('\n').value(0);
        QNetworkAccessManager net;
        QNetworkReply *reply = net.get(QNetworkRequest(QUrl("http://127.0.0.1:" + QString::fromLatin1(port) + "/json/list")));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(5000);
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return QString::fromUtf8(body);
    }
    QString output() { return QString::fromUtf8(m_process.readAll()); }

private:
    QString m_userData;
    QProcess m_process;
};

} // namespace

TEST_F(BrowserBridgeFilesTest, ChromiumInstallsTheAddedPackageAndDropsItOnceRemoved)
{
    if (qEnvironmentVariableIntValue("SARVEL_CHROMIUM_INTEGRATION") != 1)
        GTEST_SKIP() << "starts Debian's chromium: runs in its own test, with SARVEL_CHROMIUM_INTEGRATION=1";
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "Debian's chromium is not installed";
    // A service worker that runs once installed.
    const QString key = QString::fromLatin1(CrxPacker::publicKeyDer(manifestKey()).toBase64());
    const QJsonObject manifest{{"manifest_version", 3},
                               {"name", "Sarvel"},
                               {"version", "1.0.0"},
                               {"key", key},
                               {"background", QJsonObject{{"service_worker", "bridge.js"}}}};
    writeFile(paths.extensionFolder + "/manifest.json", QJsonDocument(manifest).toJson());
    writeFile(paths.extensionFolder + "/bridge.js", "chrome.runtime.onInstalled.addListener(() => {});\n");
    install("chromium");
    ASSERT_TRUE(BF::add(paths, "chromium").ok);
    const QString id = BF::packedId(paths);
    const QString userData = paths.browserFolder(*BF::browser("chromium"));
    const QString installedCopy = userData + "/Default/Extensions/" + id;

    HeadlessChromium browser(chromium, userData, paths.home);
    ASSERT_TRUE(browser.start()) << browser.output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(installedCopy).isDir(); }, 30000)) << browser.output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return browser.targets().contains("chrome-extension://" + id + "/bridge.js"); }, 30000))
        << "the package's service worker never ran";
    browser.stop();

    ASSERT_TRUE(BF::remove(paths, "chromium").ok);
    ASSERT_TRUE(browser.start()) << browser.output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(installedCopy); }, 30000)) << "the removed package stayed installed";
    // The browser's copy is gone: it was uninstalled. Its worker's debugging target can stay
    // listed for a while after, so it tells nothing.
    browser.stop();
}
