/*
 * Looks for a newer build on a timer or on request, and replaces the running copy through a
 * detached shell script. A check fetches version.json, parses it and offers the build only when
 * its number is higher and its signature verifies. install() verifies the offer again and queues
 * runInstall(), which downloads into a new work folder; handOver() then starts the script and asks
 * the app to quit. m_status carries the progress and also acts as the lock: while it is
 * Installing, neither a check nor a second install begins.
 */
#include "AppUpdater.h"
#include "platform/Installed.h"

#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"
#include "platform/Worker.h"
#include "platform/AtomicFile.h"
#include "network/Endpoints.h"
#include "network/HttpClient.h"
#include "network/SecureNetwork.h"
#include "session/AppQuit.h"
#include "settings/InstallLayout.h"
#include "settings/UpdateDownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUuid>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef SARVEL_VERSION
#define SARVEL_VERSION ""
#endif
#ifndef SARVEL_BUILD
#define SARVEL_BUILD ""
#endif
#ifndef SARVEL_UPDATE_SITE
#define SARVEL_UPDATE_SITE ""
#endif
#ifndef SARVEL_UPDATE_PUBLIC_KEY
#define SARVEL_UPDATE_PUBLIC_KEY ""
#endif

extern char **environ;

namespace {

AppUpdater *g_shared = nullptr;
// While this holds a value, publicKey() reads it in place of the compiled-in key.
std::optional<QString> g_builtInKeyForTesting;

const QString kEllipsis = QString(QChar(0x2026));

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Standard base64 with nothing else in it: no spaces, no line breaks, full padding.
std::optional<QByteArray> strictBase64(const QString &text)
{
    // Padded base64 has a length divisible by 4, so "QUI" is refused here while "QUI=" goes on and
    // decodes to two bytes.
    if (text.isEmpty() || text.size() % 4 != 0)
        return std::nullopt;
    for (const QChar c : text) {
        // toLatin1 can't represent every character, so text outside ASCII is refused before the
        // conversion could alter it.
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// A JSON number that is a whole number within 64 bits.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // toInteger returns its default when the number isn't whole or doesn't fit, so two different
    // defaults tell a failure from a real 0 or 1. 7 gives 7 twice and passes; 1.5 gives 0 and 1
    // and is refused.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

// An optional text field: absent and null are none; anything but text spoils the manifest.
bool optionalText(const QJsonObject &o, const QString &key, std::optional<QString> &out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// Whether `signature` (standard base64) is a valid Ed25519 signature of `message` under
// `publicKey` (standard base64 of 32 bytes).
bool verifies(const QByteArray &message, const std::optional<QString> &signature, const QString &publicKey)
{
    if (!signature)
        return false;
    const auto sig = strictBase64(*signature);
    if (!sig)
        return false;
    const auto key = strictBase64(publicKey);
    // The key and signature lengths must be exact, because the libsodium call below takes bare
    // pointers and would read past a shorter buffer.
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (sig->size() != crypto_sign_BYTES)
        return false;
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure and repeated calls do no harm.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig->constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()), quint64(message.size()),
                                       reinterpret_cast<const unsigned char *>(key->constData())) == 0;
}

} // namespace

// m_clock, m_scheduler and m_prefs are used later without a null check, so callers must pass real
// objects. The process id is read once here and later goes to the installer script as an argument.
AppUpdater::AppUpdater(Clock *clock, WebScheduler *scheduler, Preferences *prefs, Worker &files, QObject *parent)
    : QObject(parent),
      m_clock(clock),
      m_scheduler(scheduler),
      m_prefs(prefs),
      m_files(files),
      m_currentVersion(buildVersion()),
      m_currentBuild(buildNumber()),
      m_spawner(&AppUpdater::spawnDetached),
      m_pid(qint64(::getpid()))
{}

AppUpdater::~AppUpdater()
{
    // Only the registered instance clears the pointer; destroying another updater leaves the
    // shared one in place.
    if (g_shared == this)
        g_shared = nullptr;
}

AppUpdater *AppUpdater::shared()
{
    return installedInstance(g_shared, "AppUpdater");
}

void AppUpdater::setShared(AppUpdater *instance)
{
    g_shared = instance;
}

QString AppUpdater::unreachableMessage()
{
    return QStringLiteral("Couldn't reach the update server. Try again later.");
}

QString AppUpdater::unsignedMessage()
{
    return QStringLiteral("This update isn't signed by Sarvel, so it wasn't installed.");
}

QString AppUpdater::downloadMessage()
{
    return QStringLiteral("The update couldn't be downloaded. Try again later.");
}

QString AppUpdater::mismatchMessage()
{
    return QStringLiteral("The download didn't match the signed checksum, so it wasn't installed.");
}

QString AppUpdater::shownPath(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash belongs to the test: with a home of /home/me, /home/me/x becomes ~/x while
    // /home/mel/x stays whole.
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

QString AppUpdater::notInPlaceMessage(const QString &installRoot)
{
    return QStringLiteral("Move Sarvel to %1 to update in place. The website has the new version.").arg(shownPath(installRoot));
}

// --- configuration

QUrl AppUpdater::site()
{
    QUrl url = Endpoints::base(QStringLiteral("update-site"), QStringLiteral(SARVEL_UPDATE_SITE));
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    // Plain http is accepted only for a loopback host. Anything else without https yields an empty
    // URL, which check() reports as unreachable and runInstall() as a failed download.
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return url;
    return {};
}

QString AppUpdater::publicKey() const
{
    // A preference is a file the student's programs can write: it must not replace the key the
    // build was signed for.
    const QString builtIn = g_builtInKeyForTesting.value_or(QStringLiteral(SARVEL_UPDATE_PUBLIC_KEY));
    if (!builtIn.isEmpty())
        return builtIn;
    return m_prefs->stringValue(QStringLiteral("updates.publicKey"));
}

void AppUpdater::setBuiltInPublicKeyForTesting(const std::optional<QString> &key)
{
    g_builtInKeyForTesting = key;
}

QString AppUpdater::installRoot() const
{
    // With a home of /home/me, no preference gives /home/me/.local/opt, and "~/apps" gives
    // /home/me/apps, since mid(1) drops the tilde and keeps the slash.
    QString root = m_prefs->stringValue(QStringLiteral("updates.installRoot"));
    if (root.isEmpty())
        root = QDir::homePath() + QStringLiteral("/.local/opt");
    else if (root == QLatin1String("~") || root.startsWith(QLatin1String("~/")))
        root = QDir::homePath() + root.mid(1);
    return cleanAbsolute(root);
}

QString AppUpdater::buildVersion()
{
    const QString v = QStringLiteral(SARVEL_VERSION);
    return v.isEmpty() ? QStringLiteral("0") : v;
}

qint64 AppUpdater::buildNumber()
{
    return parseBuild(QStringLiteral(SARVEL_BUILD));
}

qint64 AppUpdater::parseBuild(const QString &text)
{
    // One leading sign is allowed: "+12" gives 12 and "-3" gives -3. An empty text, a lone sign,
    // "1.2" or a number beyond 64 bits gives 0, which ranks below every positive build in a
    // manifest.
    qsizetype i = 0;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')))
        i = 1;
    if (i >= text.size())
        return 0;
    // The digits are checked by hand because toLongLong would also accept white space around the
    // number.
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text.at(j) < QLatin1Char('0') || text.at(j) > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    return ok ? v : 0;
}

QString AppUpdater::bundleFolder() const
{
    if (!m_bundleFolder.isEmpty())
        return m_bundleFolder;
    return QCoreApplication::applicationDirPath();
}

bool AppUpdater::isInPlace() const
{
    // The bundle must sit directly in the install root: with a root of /home/me/.local/opt, the
    // folder /home/me/.local/opt/App matches and /home/me/.local/opt/App/bin doesn't.
    const QString bundle = bundleFolder();
    if (bundle.isEmpty())
        return false;
    // Resolved paths: a home folder or root reached through a link is still the same place.
    const QString parent = QFileInfo(QFileInfo(cleanAbsolute(bundle)).path()).canonicalFilePath();
    const QString root = QFileInfo(installRoot()).canonicalFilePath();
    // canonicalFilePath is empty for a path that doesn't exist, so two missing folders would
    // compare equal without the first test.
    return !parent.isEmpty() && parent == root;
}

// --- published state

void AppUpdater::setStatus(const Status &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void AppUpdater::setIsBannerDismissed(bool value)
{
    if (m_isBannerDismissed == value)
        return;
    m_isBannerDismissed = value;
    emit isBannerDismissedChanged();
}

void AppUpdater::setIsWhatsNewPresented(bool value)
{
    if (m_isWhatsNewPresented == value)
        return;
    m_isWhatsNewPresented = value;
    emit isWhatsNewPresentedChanged();
}

void AppUpdater::setLastChecked(const QDateTime &when)
{
    // Emits even for an unchanged time, unlike the setters around it.
    m_lastChecked = when;
    emit lastCheckedChanged();
}

void AppUpdater::setServerVersion(const QString &text)
{
    if (m_serverVersion == text)
        return;
    m_serverVersion = text;
    emit serverVersionChanged();
}

// --- the check

void AppUpdater::resumeAfterCheckAt(const QDateTime &when)
{
    if (!when.isValid())
        return;
    // start() reads this once to choose its first delay, so this method has to be called before
    // start() to have an effect on the rhythm.
    m_resumeFrom = when;
    setLastChecked(when);
}

qint64 AppUpdater::firstCheckDelaySeconds() const
{
    if (!m_resumeFrom)
        return 0;
    // A clock set back counts as a full wait; one far ahead checks at once.
    const qint64 since = m_resumeFrom->secsTo(m_clock->now());
    // With a six-hour interval, a check two hours ago leaves 14400 seconds to wait and one seven
    // hours ago leaves 0.
    return since < 0 ? kCheckIntervalSeconds : qMax<qint64>(0, kCheckIntervalSeconds - since);
}

void AppUpdater::start()
{
    // The timer doubles as the "already started" flag, so a second call changes nothing.
    if (m_timer)
        return;
    removeStaleWorkFoldersLater();
    m_timer = new QTimer(this);
    m_timer->setInterval(kCheckIntervalSeconds * 1000);
    connect(m_timer, &QTimer::timeout, this, &AppUpdater::tick);
    const qint64 delay = firstCheckDelaySeconds();
    if (delay == 0) {
        m_timer->start();
        // Queued, so start() returns to its caller before the status moves to checking.
        QMetaObject::invokeMethod(
            this, [this] { check(false); }, Qt::QueuedConnection);
        return;
    }
    // The first check keeps the rhythm of the image before; then every six hours again.
    QTimer::singleShot(int(delay * 1000), this, [this] {
        // The repeating timer starts only once the first check is due, which puts the second check
        // a full interval after it.
        m_timer->start();
        check(false);
    });
}

void AppUpdater::check(bool userInitiated)
{
    if (m_status.kind == Installing)
        return;
    // Only the newest check's answer counts: an older one landing later would end "checking"
    // early or put back what the newer one replaced.
    const quint64 generation = ++m_checkGeneration;
    // A check that replaces a running one inherits its user flag. If the user asks and the timer
    // fires before the answer, the timer's check still shows a failure or opens What's New. Once a
    // check has finished, m_checkRunning is false and its flag no longer carries over.
    m_checkForUser = userInitiated || (m_checkRunning && m_checkForUser);
    m_checkRunning = true;
    setStatus(Status::checking());
    auto finish = [this, generation](int status, bool transportOk, const QByteArray &body) {
        if (generation != m_checkGeneration)
            return;
        m_checkRunning = false;
        finishCheck(m_checkForUser, status, transportOk, body);
    };
    const QUrl base = site();
    if (base.isEmpty()) {
        // Without a usable site the failure still arrives through the event loop, so finish never
        // runs inside check() and both paths end the same way.
        QMetaObject::invokeMethod(
            this, [finish] { finish(0, false, {}); }, Qt::QueuedConnection);
        return;
    }
    QUrl url = base;
    url.setPath(QStringLiteral("/version.json"));
    QNetworkRequest request(url);
    // A manifest is a few lines: a body that goes on is cut off and counts as unreachable.
    HttpClient::send("GET", request, {}, kCheckTimeoutSeconds, kManifestLimit, m_scheduler, this, [finish](const HttpResult &r) {
        // This only says whether the transfer completed; finishCheck() judges the HTTP status
        // itself and accepts nothing but 200.
        finish(r.status, r.error == QNetworkReply::NoError && !r.timedOut && !r.cancelled, r.body);
    });
}

void AppUpdater::finishCheck(bool userInitiated, int status, bool transportOk, const QByteArray &body)
{
    // An install that began meanwhile owns the status; a late answer must not hide it.
    if (m_status.kind == Installing)
        return;
    const auto manifest = transportOk && status == 200 ? parseManifest(body) : std::nullopt;
    if (!manifest) {
        // A background check that fails goes quietly back to idle; the message is for a check the
        // user asked for.
        setStatus(userInitiated ? Status::failed(unreachableMessage()) : Status::idle());
        return;
    }
    // Recorded only after a readable manifest, so a failed check leaves the earlier time and
    // server version showing.
    setLastChecked(m_clock->now());
    setServerVersion(QStringLiteral("%1 (%2)").arg(manifest->version).arg(manifest->build));

    // The build number alone decides what is newer: the same build under another version name
    // isn't offered. The checksum must have 64 characters, the length of a SHA-256 in hex, and the
    // signature must match the version, build and checksum together.
    const bool offered = manifest->build > m_currentBuild && manifest->sha256.has_value() &&
        manifest->sha256->toLower().size() == 64 &&
        isSigned(manifest->version, manifest->build, manifest->sha256->toLower(), manifest->signature, publicKey());
    if (!offered) {
        // Dropped so that a later install() can't pick up an offer from an earlier check.
        m_latest.reset();
        setStatus(Status::upToDate());
        return;
    }
    m_latest = manifest;
    setIsBannerDismissed(false);
    setStatus(Status::available(manifest->version, manifest->notes));
    if (userInitiated)
        setIsWhatsNewPresented(true);
    // Comes last because install() may move the status from available to installing or failed
    // before it returns.
    installIfOnSignInScreen();
}

std::optional<AppUpdater::RemoteVersion> AppUpdater::parseManifest(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue version = o.value(QStringLiteral("version"));
    const QJsonValue notes = o.value(QStringLiteral("notes"));
    const auto build = wholeNumber(o.value(QStringLiteral("build")));
    // All three are required, and the build must be a JSON number: "34" in quotes refuses the
    // whole manifest.
    if (!version.isString() || !notes.isString() || !build)
        return std::nullopt;
    RemoteVersion m;
    m.version = version.toString();
    m.build = *build;
    m.notes = notes.toString();
    // A manifest without these two still parses, so the server version can be shown, but
    // finishCheck() won't offer it.
    if (!optionalText(o, QStringLiteral("sha256"), m.sha256) || !optionalText(o, QStringLiteral("signature"), m.signature))
        return std::nullopt;
    // Extra keys: one of the wrong kind is left out, never fatal.
    if (const auto size = wholeNumber(o.value(QStringLiteral("size"))); size && *size > 0)
        m.size = *size;
    if (const QJsonValue v = o.value(QStringLiteral("signatureWithSize")); v.isString())
        m.signatureWithSize = v.toString();
    return m;
}

QByteArray AppUpdater::signedMessage(const QString &version, qint64 build, const QString &sha256)
{
    // These bytes must match what was signed, so a change to the prefix, field order or separators
    // makes existing signatures fail. Version 1.2 with build 34 gives "sarvel-update|1.2|34|" and
    // the checksum in lower case. Passing all values to one arg call keeps a "%2" inside the
    // version from being replaced.
    return QStringLiteral("sarvel-update|%1|%2|%3").arg(version, QString::number(build), sha256.toLower()).toUtf8();
}

bool AppUpdater::isSigned(const QString &version, qint64 build, const QString &sha256, const std::optional<QString> &signature,
                          const QString &publicKey)
{
    return verifies(signedMessage(version, build, sha256), signature, publicKey);
}

QByteArray AppUpdater::sizedMessage(const QString &version, qint64 build, const QString &sha256, qint64 size)
{
    // The prefix differs from the plain message, so a signature made for one form can't verify as
    // the other.
    return QStringLiteral("sarvel-update-sized|%1|%2|%3|%4")
        .arg(version, QString::number(build), sha256.toLower(), QString::number(size))
        .toUtf8();
}

std::optional<qint64> AppUpdater::signedSize(const RemoteVersion &manifest, const QString &publicKey)
{
    // A size counts only under its own signature. When that is missing or wrong the size is
    // ignored and the update itself stays installable.
    if (!manifest.size || !manifest.sha256 ||
        !verifies(sizedMessage(manifest.version, manifest.build, *manifest.sha256, *manifest.size), manifest.signatureWithSize,
                  publicKey))
        return std::nullopt;
    return manifest.size;
}

qint64 AppUpdater::downloadCap(const RemoteVersion &manifest, const QString &publicKey, qint64 maximum)
{
    const auto size = signedSize(manifest, publicKey);
    // With a maximum of 200 MB, a signed size of 80 MB caps the download at 80, a signed 300 at
    // 200, and no signed size at 200.
    return size ? qMin(*size, maximum) : maximum;
}

// --- the install

void AppUpdater::installIfOnSignInScreen()
{
    if (m_status.kind != Available)
        return;
    if (!isInPlace())
        return;
    // With no callback set, the app counts as not being on the sign-in screen and nothing installs
    // by itself.
    const bool onSignIn = m_onSignInScreen && m_onSignInScreen();
    if (!onSignIn)
        return;
    install();
}

void AppUpdater::install()
{
    // One install at a time: a second would run a second installer over the same folder.
    if (m_status.kind == Installing)
        return;
    const auto update = m_latest;
    // Verified again at the moment of use, not only when the offer was made. This also covers a
    // call with no offer at all, which ends with the same message.
    if (!update || !update->sha256 ||
        !isSigned(update->version, update->build, update->sha256->toLower(), update->signature, publicKey())) {
        setStatus(Status::failed(unsignedMessage()));
        return;
    }
    if (!isInPlace()) {
        const QUrl website = site();
        if (m_siteOpener && !website.isEmpty()) {
            // The path is replaced with "/" so the browser lands on the front page whatever path
            // the configured site has.
            QUrl root = website;
            root.setPath(QStringLiteral("/"));
            m_siteOpener(root);
        }
        setStatus(Status::failed(notInPlaceMessage(installRoot())));
        return;
    }
    // Set before the work is queued, so an install or check that arrives before runInstall() runs
    // already finds the lock taken.
    setStatus(Status::installing(QStringLiteral("Downloading Sarvel ") + update->version + kEllipsis));
    const QString sha256 = update->sha256->toLower();
    QMetaObject::invokeMethod(
        this, [this, u = *update, sha256] { runInstall(u, sha256); }, Qt::QueuedConnection);
}

void AppUpdater::removeStaleWorkFoldersLater()
{
    // The job captures only values, the folder and the current time, and calls a static method, so
    // it doesn't depend on this object still existing when it runs.
    m_files.post([folder = QDir::tempPath(), now = m_clock->now()] { removeStaleWorkFolders(folder, now); });
}

int AppUpdater::removeStaleWorkFolders(const QString &temporaryFolder, const QDateTime &now)
{
    int removed = 0;
    // A folder modified at or after this second is kept, which spares one that was in use
    // recently.
    const qint64 before = now.toSecsSinceEpoch() - kStaleWorkFolderSeconds;
    const QStringList names = QDir(temporaryFolder).entryList({QStringLiteral("SarvelUpdate-*")},
                                                              QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = QDir(temporaryFolder).filePath(name);
        struct stat st
        {};
        // The folder itself, never what a link there leads to; only this user's.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
            st.st_mtime >= before)
            continue;
        // A folder that could only be partly removed isn't counted.
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

void AppUpdater::failInstall(const QString &message, const QString &workFolder)
{
    // An empty name means there is no folder to remove. The removal is posted to m_files, and the
    // failed status is set without waiting for it.
    if (!workFolder.isEmpty())
        m_files.post([workFolder] { QDir(workFolder).removeRecursively(); });
    setStatus(Status::failed(message));
}

void AppUpdater::runInstall(const RemoteVersion &update, const QString &sha256)
{
    const QUrl base = site();
    if (base.isEmpty()) {
        failInstall(downloadMessage());
        return;
    }
    removeStaleWorkFoldersLater();
    // A fresh random name for each install keeps two downloads from sharing a folder; the prefix
    // must go on matching the pattern in removeStaleWorkFolders(), or leftovers would stay.
    const QString work = QDir(QDir::tempPath())
                             .filePath(QStringLiteral("SarvelUpdate-") +
                                       QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // Only the owner gets access. mkdir also fails when the name already exists, so a folder made
    // by something else is never reused.
    if (!QDir().mkdir(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        failInstall(downloadMessage());
        return;
    }
    QUrl url = base;
    url.setPath(QStringLiteral("/Sarvel.tar.gz"));
    QNetworkRequest request(url);
    SecureNetwork::prepare(request);
    // Gives up when nothing arrives for a minute; a slow but moving download goes on.
    request.setTransferTimeout(60 * 1000);
    auto *download = new UpdateDownload(SecureNetwork::session()->get(request), QDir(work).filePath(QStringLiteral("Sarvel.tar.gz")),
                                        work, downloadCap(update, publicKey(), m_maximumDownload), sha256, m_files, this);
    connect(download, &UpdateDownload::finished, this, [this, download, work, sha256](UpdateDownload::Outcome outcome) {
        // deleteLater rather than delete, because the object is still emitting its signal at this
        // point.
        download->deleteLater();
        switch (outcome) {
        case UpdateDownload::Outcome::Verified:
            // The only way on to the script: the other two outcomes end the install with their own
            // message.
            handOver(work, sha256);
            return;
        case UpdateDownload::Outcome::Mismatch:
            failInstall(mismatchMessage());
            return;
        case UpdateDownload::Outcome::Failed:
            failInstall(downloadMessage());
            return;
        }
    });
}

void AppUpdater::handOver(const QString &workFolder, const QString &sha256)
{
    const QString scriptPath = QDir(workFolder).filePath(QStringLiteral("install.sh"));
    const QByteArray text = installerScript();
    QSaveFile script(scriptPath);
    // An empty text means the built-in script couldn't be read; it ends the install here rather
    // than running an empty file.
    if (text.isEmpty() || !script.open(QIODevice::WriteOnly) || !AtomicFile::finish(script, text)) {
        failInstall(downloadMessage(), workFolder);
        return;
    }
    if (!QFile::setPermissions(scriptPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        failInstall(downloadMessage(), workFolder);
        return;
    }
    // The script only ever points a link at a new copy; an install from before that layout is
    // made a link here, in one step, while this copy still runs.
    if (!InstallLayout::adoptPlainFolder(installRoot())) {
        failInstall(downloadMessage(), workFolder);
        return;
    }
    // Run by the shell rather than as a program: a temporary folder mounted without exec
    // rights still works. The script checks the archive against the signed checksum again.
    const int error = m_spawner
        ? m_spawner(QStringLiteral("/bin/bash"), {scriptPath, workFolder, QString::number(m_pid), installRoot(), sha256})
        : ENOSYS;
    // A missing spawner was turned into ENOSYS above, so it fails like a real spawn error. The
    // quit is scheduled only after this test, so on failure the app keeps running.
    if (error != 0) {
        failInstall(downloadMessage(), workFolder);
        return;
    }
    setStatus(Status::installing(QStringLiteral("Installing") + kEllipsis));
    // A moment for the views to show it; then quit so the installer can swap the copy.
    m_scheduler->after(kQuitDelaySeconds, this, [] {
        // The order matters: the quit is allowed under this reason before it is requested.
        AppQuit::allowFor(AppQuit::Reason::updateInstall);
        AppQuit::requestTerminate();
    });
}

int AppUpdater::spawnDetached(const QString &program, const QStringList &arguments)
{
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    // The posix_spawn functions return the error number rather than setting errno, so their
    // results are passed on directly: 0 is success.
    if (int e = posix_spawnattr_init(&attr))
        return e;
    if (int e = posix_spawn_file_actions_init(&actions)) {
        posix_spawnattr_destroy(&attr);
        return e;
    }
    // A session of its own detaches the script from this process's session and terminal, since it
    // has to go on after the app quits.
    int error = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // Each step runs only if those before it worked, which keeps the first error and still reaches
    // the cleanup below. The three standard streams go to /dev/null, so the script doesn't hold on
    // to the app's.
    if (!error)
        error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!error)
        error = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!error)
        error = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> copies;
    copies.reserve(size_t(arguments.size()) + 1);
    // By convention the first argument is the program itself; the caller's list follows it.
    copies.push_back(path);
    for (const QString &a : arguments)
        copies.push_back(a.toLocal8Bit());
    // The pointers are taken only once the list of copies is complete, and the copies must stay
    // alive and unchanged until posix_spawn has returned.
    std::vector<char *> argv;
    for (QByteArray &c : copies)
        argv.push_back(c.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    if (!error) {
        pid_t pid = 0;
        error = posix_spawn(&pid, path.constData(), &actions, &attr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // Zero means the child was started, not that the script succeeded; its process id isn't kept
    // and nothing here waits for it.
    return error;
}

QByteArray AppUpdater::installerScript()
{
    QFile f(QStringLiteral(":/updater/install.sh"));
    // Failure shows as an empty result, which handOver() treats as a failed install.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
