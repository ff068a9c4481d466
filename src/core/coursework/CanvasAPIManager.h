#pragma once

#include "CanvasAssignment.h"
#include "CourseworkErrors.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class Clock;
class CurrentAccount;
class CourseworkReaders;
class KeychainStore;
class Preferences;

// The one source of school assignments: links one source per account (Canvas by access token,
// a Canvas calendar feed, or Google Classroom), loads its upcoming assignments on request, hides
// the ones checked off on this computer and publishes the list with the link state. Secrets go
// to the keyring, the rest to the preferences, all under the account's suffix. Main thread.
class CanvasAPIManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLinked READ isLinked NOTIFY linkMethodChanged)
    Q_PROPERTY(QString linkMethodName READ linkMethodName NOTIFY linkMethodChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasSynced READ hasSynced NOTIFY lastSyncedChanged)
    Q_PROPERTY(int checkedOffCount READ checkedOffCount NOTIFY checkOffsChanged)
public:
    // How the assignments source is linked; stored by its raw value.
    enum class LinkMethod { AccessToken, CalendarFeed, Classroom };
    Q_ENUM(LinkMethod)

    static inline const QString keychainService = QStringLiteral("com.sarvel.SarvelMeboApp.canvas-v2");
    static inline const QString accessTokenItem = QStringLiteral("canvas.accessToken");
    static inline const QString feedItem = QStringLiteral("canvas.calendarFeedURL");
    static inline const QString refreshTokenItem = QStringLiteral("classroom.refreshToken");
    static inline const QString hostKey = QStringLiteral("canvas.host");
    static inline const QString linkMethodKey = QStringLiteral("canvas.linkMethod");
    static inline const QString checkedOffKey = QStringLiteral("canvas.checkedOff");
    static constexpr int maxStoredCheckOffs = 500;

    static inline const QString addressText = QStringLiteral(
        "Enter your school's Canvas address, for example yourschool.instructure.com.");
    static inline const QString tokenText = QStringLiteral("Paste your Canvas access token.");
    static inline const QString feedText = QStringLiteral("Paste the calendar feed link from Canvas (Calendar → Calendar Feed).");

    // What the service uses, none owned and none null.
    struct Services
    {
        CourseworkReaders *readers = nullptr;
        Clock *clock = nullptr;
        Preferences *prefs = nullptr;
        KeychainStore &keychain;
        const CurrentAccount &account; // whose link and items are kept
    };

    explicit CanvasAPIManager(const Services &services, QObject *parent = nullptr);

    static CanvasAPIManager *shared();
    static void setShared(CanvasAPIManager *instance);

    static QString rawValue(LinkMethod method);
    static std::optional<LinkMethod> linkMethodFromRawValue(const QString &raw);

    // Upcoming and not checked off, earliest due first; reading starts no fetch.
    QList<CanvasAssignment> assignments() const { return m_assignments; }
    QList<CanvasAssignment> fetchedAssignments() const { return m_fetched; }
    QSet<QString> checkedOffIDs() const { return m_checkedOffIDs; }
    std::optional<CanvasAssignment> lastCheckedOff() const { return m_lastCheckedOff; }
    // Checked-off records among the fetched ones.
    int checkedOffCount() const;

    std::optional<LinkMethod> linkMethod() const { return m_linkMethod; }
    QString linkMethodName() const { return m_linkMethod ? rawValue(*m_linkMethod) : QString(); }
    bool isLinked() const { return m_linkMethod.has_value(); }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    std::optional<QDateTime> lastSynced() const { return m_lastSynced; }
    bool hasSynced() const { return m_lastSynced.has_value(); }

    // Reloads the linked source; `done` runs on the main thread once the load has ended (or at
    // once when nothing is linked). Failures land in errorMessage.
    virtual void refresh(std::function<void()> done);
    Q_INVOKABLE void refresh() { refresh(std::function<void()>()); }

    // The link operations answer whether the source is now linked. A failed link stores nothing
    // and leaves the earlier link in force.
    void link(const QString &schoolAddress, const QString &accessToken, std::function<void(bool)> done);
    void linkCalendarFeed(const QString &pasted, std::function<void(bool)> done);
    void linkGoogleClassroom(std::function<void(bool)> done);
    // Ends a Classroom sign-in whose browser page is still open; it ends quietly.
    void cancelClassroomSignIn();

    // Forgets the account's source: keyring items (revoking a Google token), host and method,
    // and the fetched list. Check-offs stay.
    Q_INVOKABLE void unlink();
    // The same; `done` runs once the keyring has let the items go (false when it refused).
    void unlink(std::function<void(bool removed)> done);

    void checkOff(const CanvasAssignment &assignment);
    void checkOff(const QString &id);
    void undoCheckOff();
    void restoreCheckedOff();
    void clearError();

    // Adopts the signed-in account's link method and check-offs; makes no request.
    virtual void activateAccount();
    // The list this process fetched before it started afresh, in place of a refresh.
    void restoreFetched(const QList<CanvasAssignment> &list, const std::optional<QDateTime> &synced);

    static QList<CanvasAssignment> upcoming(const QList<CanvasAssignment> &list, const QDateTime &now);
    static std::optional<QString> normalizedHost(const QString &address);
    // The check-offs as stored: sorted, at most 500; ids no longer fetched go first.
    static QStringList storedCheckOffs(const QSet<QString> &ids, const QList<CanvasAssignment> &fetched);

signals:
    void assignmentsChanged();
    void linkMethodChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void lastSyncedChanged();
    void checkOffsChanged();
    // A link started from a view has ended.
    void linkFinished(bool linked);

protected:
    QList<CanvasAssignment> m_assignments;
    std::optional<LinkMethod> m_linkMethod;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QDateTime> m_lastSynced;

private:
    struct Source
    {
        CourseworkErrors::Source kind = CourseworkErrors::Source::AccessToken;
        QString host;
        QString token; // access token or Google refresh token
        QUrl url;
    };
    using Records = Outcome<QList<CanvasAssignment>>;

    void fetch(const Source &source, std::function<void(Records)> done);
    // One load of the current generation: publishes on success, words the failure.
    void load(const Source &source, std::function<void(bool)> done);
    void beginLoad();
    // Ends a load; a stale one only clears the flag when nothing current runs.
    void endLoad(bool current);
    void bumpGeneration();
    void publishLoad(const QList<CanvasAssignment> &list);
    void failLoad(const CourseworkError &error, const Source &source);

    void storedSource(std::function<void(std::optional<Source>, bool keyringFailed)> done);
    // Loads from a new source; when that works, keeps it as the link.
    void linkSource(const Source &source, LinkMethod method, std::function<void(bool)> done);
    void finishLink(const Source &source, LinkMethod method, const QList<CanvasAssignment> &list, quint64 generation,
                    const QString &suffix, std::function<void(bool)> done);

    void setLinkMethod(std::optional<LinkMethod> method); // published and stored
    void setPublishedLinkMethod(std::optional<LinkMethod> method);
    void setFetched(const QList<CanvasAssignment> &list);
    void setCheckedOffIDs(const QSet<QString> &ids);
    void applyCheckOffs();
    void saveCheckOffs();
    void setIsLoading(bool on);
    void setErrorMessage(const std::optional<QString> &text);
    void setLastSynced(const std::optional<QDateTime> &t);
    void setLastCheckedOff(const std::optional<CanvasAssignment> &a);
    void whenAdopted(std::function<void()> next);

    CourseworkReaders *m_readers;
    Clock *m_clock;
    KeychainStore *m_keychain = nullptr;
    Preferences *m_prefs;
    const CurrentAccount *m_account;
    QList<CanvasAssignment> m_fetched;
    QSet<QString> m_checkedOffIDs;
    std::optional<CanvasAssignment> m_lastCheckedOff;
    // Activation, unlink and a link bump it; a load that started under another number is
    // dropped, so a late answer never shows one account's (or source's) list under another.
    quint64 m_generation = 0;
    int m_currentLoads = 0;
    bool m_adopting = false;
    QList<std::function<void()>> m_afterAdoption;
};
