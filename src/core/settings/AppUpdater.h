#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

class Clock;
class Preferences;
class WebScheduler;
class Worker;

// The self-updater. It checks a signed manifest on the update site every six hours, and
// installs an update it has verified by downloading the archive, proving it against the signed
// checksum, handing it to a detached installer script and quitting.
class AppUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(StatusKind statusKind READ statusKind NOTIFY statusChanged)
    // The version and notes of `available`; the progress text of `installing`; the message of
    // `failed`. Empty for the other kinds.
    Q_PROPERTY(QString statusVersion READ statusVersion NOTIFY statusChanged)
    Q_PROPERTY(QString statusNotes READ statusNotes NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool isBannerDismissed READ isBannerDismissed WRITE setIsBannerDismissed NOTIFY isBannerDismissedChanged)
    Q_PROPERTY(bool isWhatsNewPresented READ isWhatsNewPresented WRITE setIsWhatsNewPresented NOTIFY isWhatsNewPresentedChanged)
    Q_PROPERTY(QDateTime lastChecked READ lastCheckedValue NOTIFY lastCheckedChanged)
    Q_PROPERTY(QString serverVersion READ serverVersionText NOTIFY serverVersionChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(qint64 currentBuild READ currentBuild CONSTANT)
public:
    enum StatusKind { Idle, Checking, UpToDate, Available, Installing, Failed };
    Q_ENUM(StatusKind)

    struct Status
    {
        StatusKind kind = Idle;
        QString version; // available
        QString notes; // available
        QString text; // installing: progress; failed: the message

        static Status idle() { return {Idle, {}, {}, {}}; }
        static Status checking() { return {Checking, {}, {}, {}}; }
        static Status upToDate() { return {UpToDate, {}, {}, {}}; }
        static Status available(const QString &version, const QString &notes) { return {Available, version, notes, {}}; }
        static Status installing(const QString &text) { return {Installing, {}, {}, text}; }
        static Status failed(const QString &message) { return {Failed, {}, {}, message}; }
        bool operator==(const Status &) const = default;
    };

    // The manifest "/version.json".
    struct RemoteVersion
    {
        QString version;
        qint64 build = 0;
        QString notes;
        std::optional<QString> sha256;
        std::optional<QString> signature;
        // The archive's size in bytes and the signature of the sized message: the download
        // stops past the size only when that signature verifies.
        std::optional<qint64> size;
        std::optional<QString> signatureWithSize;
        bool operator==(const RemoteVersion &) const = default;
    };

    static constexpr int kCheckIntervalSeconds = 21600;
    static constexpr double kCheckTimeoutSeconds = 10.0;
    static constexpr double kQuitDelaySeconds = 0.8;
    // The most a download may bring, whatever the manifest says.
    static constexpr qint64 kDefaultDownloadCap = 512LL * 1024 * 1024;
    // The most a manifest may bring.
    static constexpr qint64 kManifestLimit = 1024 * 1024;

    // The fixed messages.
    static QString unreachableMessage();
    static QString unsignedMessage();
    static QString downloadMessage();
    static QString mismatchMessage();
    // Names the install root, with the home folder written "~".
    static QString notInPlaceMessage(const QString &installRoot);
    // A path as the student reads it: the home folder written "~".
    static QString shownPath(const QString &path);

    // Starts a program in a new session with its standard streams on /dev/null and does not
    // wait for it. Returns 0, or the error number of the failed start.
    using Spawner = std::function<int(const QString &program, const QStringList &arguments)>;

    // `prefs` holds the signing key of a build without one and the install root. A download is
    // written, and a failed one's folder removed, on `files`, one lane.
    AppUpdater(Clock *clock, WebScheduler *scheduler, Preferences *prefs, Worker &files, QObject *parent = nullptr);
    ~AppUpdater() override;

    static AppUpdater *shared();
    static void setShared(AppUpdater *instance);

    // --- configuration (the process wiring and tests)

    // The update site (SARVEL_UPDATE_SITE_URL, preference "endpoint.update-site", default from
    // the build); https, or http only to this computer. Empty when unset or unusable.
    static QUrl site();
    // The signing key: base64 of a 32-byte Ed25519 public key. The key built into the
    // application wins; the preference "updates.publicKey" counts only when the build has none.
    // An empty or bad key makes every signature check fail.
    QString publicKey() const;
    // For tests: stands in for the build's key (none: the build's own again).
    static void setBuiltInPublicKeyForTesting(const std::optional<QString> &key);
    // The folder an in-place copy sits in (preference "updates.installRoot", default
    // "~/.local/opt"), as a clean absolute path.
    QString installRoot() const;
    // The build's version and build number.
    static QString buildVersion();
    static qint64 buildNumber();
    // A build number read as the build gives it: optional sign, then decimal digits within
    // 64 bits; anything else is 0.
    static qint64 parseBuild(const QString &text);

    // The folder of the running `sarvel` (the bundle); the application's folder by default.
    void setBundleFolder(const QString &path) { m_bundleFolder = path; }
    QString bundleFolder() const;
    // Opens the product website in the browser; the application supplies it.
    void setSiteOpener(std::function<void(const QUrl &)> opener) { m_siteOpener = std::move(opener); }
    void setSpawner(Spawner spawner) { m_spawner = std::move(spawner); }
    // The process the installer waits for; this process by default.
    void setProcessId(qint64 pid) { m_pid = pid; }
    // Whether the sign-in screen shows (the account service's phase); none: never.
    void setSignInScreenProbe(std::function<bool()> probe) { m_onSignInScreen = std::move(probe); }

    // --- published state

    Status status() const { return m_status; }
    StatusKind statusKind() const { return m_status.kind; }
    QString statusVersion() const { return m_status.version; }
    QString statusNotes() const { return m_status.notes; }
    QString statusText() const { return m_status.text; }
    bool isBannerDismissed() const { return m_isBannerDismissed; }
    void setIsBannerDismissed(bool value);
    bool isWhatsNewPresented() const { return m_isWhatsNewPresented; }
    void setIsWhatsNewPresented(bool value);
    std::optional<QDateTime> lastChecked() const { return m_lastChecked; }
    // Before `start`: this process started afresh after a check at `when`, so the first check
    // waits for the rest of its six hours instead of coming at once.
    void resumeAfterCheckAt(const QDateTime &when);
    // Seconds until the first check `start` makes.
    qint64 firstCheckDelaySeconds() const;
    QDateTime lastCheckedValue() const { return m_lastChecked.value_or(QDateTime()); }
    std::optional<QString> serverVersion() const { return m_serverVersion; }
    QString serverVersionText() const { return m_serverVersion.value_or(QString()); }
    QString currentVersion() const { return m_currentVersion; }
    qint64 currentBuild() const { return m_currentBuild; }
    // For tests: the values the build would give.
    void setCurrentBuildForTesting(qint64 build) { m_currentBuild = build; }
    std::optional<RemoteVersion> latest() const { return m_latest; }

    // --- operations

    // Arms the checks once: one now, then one every six hours. Later calls do nothing.
    void start();
    bool isStarted() const { return m_timer != nullptr; }
    // What the six-hour timer does.
    void tick() { check(false); }

    // The running copy sits directly in the install root, so it can be replaced in place.
    // Paths are compared once resolved, so a linked home or root still counts.
    bool isInPlace() const;

    // Never fails to the caller: every outcome lands in the published state. A check replaces
    // one still running: only the newest answer counts, and it is told to the student when
    // either of them asked.
    Q_INVOKABLE void check(bool userInitiated);
    Q_INVOKABLE void install();
    // Installs an available update at once while the sign-in screen shows and the running
    // copy sits in the install root.
    virtual void installIfOnSignInScreen();

    static std::optional<RemoteVersion> parseManifest(const QByteArray &body);
    static QByteArray signedMessage(const QString &version, qint64 build, const QString &sha256);
    static bool isSigned(const QString &version, qint64 build, const QString &sha256, const std::optional<QString> &signature,
                         const QString &publicKey);
    // The message "signatureWithSize" signs: the signed message's fields and the archive's size,
    // under a prefix of its own, so neither signature stands for the other. Older builds check
    // only "signature", which a manifest keeps for them.
    static QByteArray sizedMessage(const QString &version, qint64 build, const QString &sha256, qint64 size);
    // The manifest's size when "signatureWithSize" verifies for it; none otherwise.
    static std::optional<qint64> signedSize(const RemoteVersion &manifest, const QString &publicKey);
    // What a download of `manifest`'s archive may bring: its signed size, never more than
    // `maximum`. A size without a good signature counts as no size.
    static qint64 downloadCap(const RemoteVersion &manifest, const QString &publicKey, qint64 maximum = kDefaultDownloadCap);
    // For tests: stands in for kDefaultDownloadCap.
    void setMaximumDownloadForTesting(qint64 bytes) { m_maximumDownload = bytes; }
    static int spawnDetached(const QString &program, const QStringList &arguments);

    // The installer script as it is written into the work folder.
    static QByteArray installerScript();

    // Removes the work folders ("SarvelUpdate-…") in `temporaryFolder` that an install stopped
    // before its clean-up left: this user's own, last changed more than an hour before `now`,
    // never a link. Lists a folder: not for the main thread. Returns how many went.
    static int removeStaleWorkFolders(const QString &temporaryFolder, const QDateTime &now);
    static constexpr qint64 kStaleWorkFolderSeconds = 3600;

signals:
    void statusChanged();
    void isBannerDismissedChanged();
    void isWhatsNewPresentedChanged();
    void lastCheckedChanged();
    void serverVersionChanged();

private:
    void setStatus(const Status &status);
    void setLastChecked(const QDateTime &when);
    void setServerVersion(const QString &text);
    void finishCheck(bool userInitiated, int status, bool transportOk, const QByteArray &body);
    void runInstall(const RemoteVersion &update, const QString &sha256);
    // Reports the failure; the work folder, when there is one, goes with everything in it.
    void failInstall(const QString &message, const QString &workFolder = {});
    void handOver(const QString &workFolder, const QString &sha256);
    // Off the main thread, on the updater's own lane.
    void removeStaleWorkFoldersLater();

    Clock *m_clock = nullptr;
    WebScheduler *m_scheduler = nullptr;
    Preferences *m_prefs = nullptr;
    Worker &m_files;
    Status m_status;
    bool m_isBannerDismissed = false;
    bool m_isWhatsNewPresented = false;
    std::optional<QDateTime> m_lastChecked;
    std::optional<QDateTime> m_resumeFrom;
    std::optional<QString> m_serverVersion;
    QString m_currentVersion;
    qint64 m_currentBuild = 0;
    std::optional<RemoteVersion> m_latest;
    QTimer *m_timer = nullptr;
    quint64 m_checkGeneration = 0; // the running check's; earlier answers are dropped
    bool m_checkRunning = false;
    bool m_checkForUser = false;

    QString m_bundleFolder;
    std::function<void(const QUrl &)> m_siteOpener;
    Spawner m_spawner;
    qint64 m_pid = 0;
    std::function<bool()> m_onSignInScreen;
    qint64 m_maximumDownload = kDefaultDownloadCap;
};
