#include "CanvasAPIManager.h"
#include "platform/Installed.h"

#include "CanvasFeed.h"
#include "CourseworkReaders.h"

#include "account/AccountScope.h"
#include "account/CurrentAccount.h"
#include "account/KeychainStore.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "foundation/LogCategories.h"

#include <algorithm>

namespace {

CanvasAPIManager *g_shared = nullptr;

QString serviceNameOf(CourseworkErrors::Source source)
{
    return source == CourseworkErrors::Source::GoogleClassroom ? QStringLiteral("Google Classroom") : QStringLiteral("Canvas");
}

} // namespace

CanvasAPIManager::CanvasAPIManager(const Services &services, QObject *parent)
    : QObject(parent),
      m_readers(services.readers),
      m_clock(services.clock),
      m_keychain(&services.keychain),
      m_prefs(services.prefs),
      m_account(&services.account)
{
    Q_ASSERT(m_readers && m_clock && m_prefs);
}

CanvasAPIManager *CanvasAPIManager::shared()
{
    return installedInstance(g_shared, "CanvasAPIManager");
}

void CanvasAPIManager::setShared(CanvasAPIManager *instance)
{
    g_shared = instance;
}

QString CanvasAPIManager::rawValue(LinkMethod method)
{
    switch (method) {
    case LinkMethod::AccessToken:
        return QStringLiteral("accessToken");
    case LinkMethod::CalendarFeed:
        return QStringLiteral("calendarFeed");
    case LinkMethod::Classroom:
        return QStringLiteral("googleClassroom");
    }
    return QString();
}

std::optional<CanvasAPIManager::LinkMethod> CanvasAPIManager::linkMethodFromRawValue(const QString &raw)
{
    for (LinkMethod m : {LinkMethod::AccessToken, LinkMethod::CalendarFeed, LinkMethod::Classroom}) {
        if (rawValue(m) == raw)
            return m;
    }
    return std::nullopt;
}

int CanvasAPIManager::checkedOffCount() const
{
    int n = 0;
    for (const CanvasAssignment &a : m_fetched)
        n += m_checkedOffIDs.contains(a.id) ? 1 : 0;
    return n;
}

// --- Loads -------------------------------------------------------------------------------------

void CanvasAPIManager::beginLoad()
{
    ++m_currentLoads;
    setIsLoading(true);
}

void CanvasAPIManager::endLoad(bool current)
{
    if (current && m_currentLoads > 0)
        --m_currentLoads;
    setIsLoading(m_currentLoads > 0);
}

void CanvasAPIManager::bumpGeneration()
{
    ++m_generation;
    // Loads of the old number still run but no longer count; the last of them clears the flag
    // only if nothing newer is loading then.
    m_currentLoads = 0;
}

void CanvasAPIManager::fetch(const Source &source, std::function<void(Records)> done)
{
    switch (source.kind) {
    case CourseworkErrors::Source::AccessToken:
        m_readers->fetchCanvas({source.host, source.token}, this, std::move(done));
        return;
    case CourseworkErrors::Source::CalendarFeed:
        m_readers->fetchFeed(source.url, this, std::move(done));
        return;
    case CourseworkErrors::Source::GoogleClassroom:
        m_readers->classroomAccessToken(source.token, this, [this, done](const Outcome<QString> &access) {
            if (!access.ok()) {
                done(Records::failure(access.error));
                return;
            }
            m_readers->fetchClassroom(*access.value, this, done);
        });
        return;
    }
}

void CanvasAPIManager::publishLoad(const QList<CanvasAssignment> &list)
{
    const QDateTime now = m_clock->now();
    setFetched(upcoming(list, now));
    setLastSynced(now);
}

void CanvasAPIManager::failLoad(const CourseworkError &error, const Source &source)
{
    setErrorMessage(CourseworkErrors::message(error, source.kind, serviceNameOf(source.kind)));
}

void CanvasAPIManager::load(const Source &source, std::function<void(bool)> done)
{
    const quint64 generation = m_generation;
    beginLoad();
    setErrorMessage(std::nullopt);
    fetch(source, [this, generation, source, done](const Records &r) {
        if (generation != m_generation) {
            endLoad(false);
            if (done)
                done(false);
            return;
        }
        if (r.ok())
            publishLoad(*r.value);
        else
            failLoad(r.error, source);
        endLoad(true);
        if (done)
            done(r.ok());
    });
}

void CanvasAPIManager::storedSource(std::function<void(std::optional<Source>, bool)> done)
{
    if (!m_linkMethod) {
        done(std::nullopt, false);
        return;
    }
    const QString suffix = m_account->suffix();
    auto readItem = [this, suffix](const QString &item, std::function<void(std::optional<QString>, bool)> next) {
        m_keychain->readAsync(keychainService, item + suffix, this, [next](const SecretStore::ReadResult &r) {
            if (r.status == SecretStore::Status::Ok)
                next(r.value, false);
            else
                next(std::nullopt, r.status == SecretStore::Status::Unavailable);
        });
    };
    switch (*m_linkMethod) {
    case LinkMethod::AccessToken: {
        const QString host = m_prefs->stringValue(hostKey + suffix);
        if (host.isEmpty()) {
            done(std::nullopt, false);
            return;
        }
        readItem(accessTokenItem, [done, host](std::optional<QString> token, bool failed) {
            if (!token)
                done(std::nullopt, failed);
            else
                done(Source{CourseworkErrors::Source::AccessToken, host, *token, {}}, false);
        });
        return;
    }
    case LinkMethod::CalendarFeed:
        readItem(feedItem, [done](std::optional<QString> text, bool failed) {
            const QUrl url(text.value_or(QString()), QUrl::StrictMode);
            if (!text || !url.isValid() || url.isRelative())
                done(std::nullopt, failed);
            else
                done(Source{CourseworkErrors::Source::CalendarFeed, {}, {}, url}, false);
        });
        return;
    case LinkMethod::Classroom:
        readItem(refreshTokenItem, [done](std::optional<QString> token, bool failed) {
            if (!token)
                done(std::nullopt, failed);
            else
                done(Source{CourseworkErrors::Source::GoogleClassroom, {}, *token, {}}, false);
        });
        return;
    }
}

void CanvasAPIManager::refresh(std::function<void()> done)
{
    whenAdopted([this, done] {
        if (!m_linkMethod) {
            if (done)
                done();
            return;
        }
        const quint64 generation = m_generation;
        storedSource([this, generation, done](std::optional<Source> source, bool keyringFailed) {
            if (generation != m_generation) {
                if (done)
                    done();
                return;
            }
            if (!source) {
                if (m_linkMethod) {
                    const QString service = *m_linkMethod == LinkMethod::Classroom ? QStringLiteral("Google Classroom")
                                                                                   : QStringLiteral("Canvas");
                    setErrorMessage(keyringFailed
                                        ? CourseworkErrors::keyringText
                                        : service + QStringLiteral(" sign-in details are missing. Unlink and link it again."));
                }
                if (done)
                    done();
                return;
            }
            load(*source, [done](bool) {
                if (done)
                    done();
            });
        });
    });
}

// --- Links -------------------------------------------------------------------------------------

void CanvasAPIManager::finishLink(const Source &source, LinkMethod method, const QList<CanvasAssignment> &list,
                                  quint64 generation, const QString &suffix, std::function<void(bool)> done)
{
    QString item;
    QString secret;
    switch (method) {
    case LinkMethod::AccessToken:
        item = accessTokenItem;
        secret = source.token;
        break;
    case LinkMethod::CalendarFeed:
        item = feedItem;
        secret = source.url.toString(QUrl::FullyEncoded);
        break;
    case LinkMethod::Classroom:
        item = refreshTokenItem;
        secret = source.token;
        break;
    }
    m_keychain->setAsync(secret, keychainService, item + suffix, this,
                         [this, source, method, list, generation, suffix, done](bool stored) {
                             if (generation != m_generation || suffix != m_account->suffix()) {
                                 endLoad(false);
                                 done(false);
                                 return;
                             }
                             if (!stored) {
                                 // The old link stays in force; nothing was stored.
                                 setErrorMessage(CourseworkErrors::keyringText);
                                 endLoad(true);
                                 done(false);
                                 return;
                             }
                             Preferences *prefs = m_prefs;
                             switch (method) {
                             case LinkMethod::AccessToken:
                                 m_keychain->removeAsync(keychainService, feedItem + suffix, this);
                                 prefs->setValue(hostKey + suffix, source.host);
                                 break;
                             case LinkMethod::CalendarFeed:
                                 m_keychain->removeAsync(keychainService, accessTokenItem + suffix, this);
                                 prefs->remove(hostKey + suffix);
                                 break;
                             case LinkMethod::Classroom:
                                 m_keychain->removeAsync(keychainService, accessTokenItem + suffix, this);
                                 m_keychain->removeAsync(keychainService, feedItem + suffix, this);
                                 prefs->remove(hostKey + suffix);
                                 break;
                             }
                             // Loads of the earlier source that are still running must not land over this one.
                             bumpGeneration();
                             setLinkMethod(method);
                             publishLoad(list);
                             endLoad(false);
                             done(true);
                         });
}

void CanvasAPIManager::link(const QString &schoolAddress, const QString &accessToken, std::function<void(bool)> done)
{
    if (!done)
        done = [](bool) {};
    const auto host = normalizedHost(schoolAddress);
    if (!host) {
        setErrorMessage(addressText);
        done(false);
        return;
    }
    const QString token = accessToken.trimmed();
    if (token.isEmpty()) {
        setErrorMessage(tokenText);
        done(false);
        return;
    }
    linkSource({CourseworkErrors::Source::AccessToken, *host, token, {}}, LinkMethod::AccessToken, std::move(done));
}

void CanvasAPIManager::linkCalendarFeed(const QString &pasted, std::function<void(bool)> done)
{
    if (!done)
        done = [](bool) {};
    const auto url = CanvasFeed::normalizedFeedURL(pasted);
    if (!url) {
        setErrorMessage(feedText);
        done(false);
        return;
    }
    linkSource({CourseworkErrors::Source::CalendarFeed, {}, {}, *url}, LinkMethod::CalendarFeed, std::move(done));
}

void CanvasAPIManager::linkSource(const Source &source, LinkMethod method, std::function<void(bool)> done)
{
    const quint64 generation = m_generation;
    const QString suffix = m_account->suffix();
    beginLoad();
    setErrorMessage(std::nullopt);
    fetch(source, [this, source, method, generation, suffix, done](const Records &r) {
        if (generation != m_generation || suffix != m_account->suffix()) {
            endLoad(false);
            done(false);
            return;
        }
        if (!r.ok()) {
            failLoad(r.error, source);
            endLoad(true);
            done(false);
            return;
        }
        finishLink(source, method, *r.value, generation, suffix, done);
    });
}

void CanvasAPIManager::linkGoogleClassroom(std::function<void(bool)> done)
{
    if (!done)
        done = [](bool) {};
    const quint64 generation = m_generation;
    const QString suffix = m_account->suffix();
    beginLoad();
    setErrorMessage(std::nullopt);
    m_readers->classroomSignIn(this, [this, generation, suffix, done](const Outcome<GoogleClassroom::Tokens> &tokens) {
        if (generation != m_generation || suffix != m_account->suffix()) {
            endLoad(false);
            done(false);
            return;
        }
        if (!tokens.ok() || !tokens.value->refreshToken) {
            const CourseworkError error = tokens.ok() ? CourseworkError(ClassroomFailure{ClassroomFailure::Kind::NoRefreshToken})
                                                      : tokens.error;
            const auto *failure = std::get_if<ClassroomFailure>(&error);
            if (failure && failure->kind == ClassroomFailure::Kind::Cancelled)
                setErrorMessage(std::nullopt);
            else
                setErrorMessage(CourseworkErrors::message(error, CourseworkErrors::Source::GoogleClassroom,
                                                          QStringLiteral("Google Classroom")));
            endLoad(true);
            done(false);
            return;
        }
        const std::optional<LinkMethod> previous = m_linkMethod;
        setPublishedLinkMethod(LinkMethod::Classroom);
        const Source source{CourseworkErrors::Source::GoogleClassroom, {}, *tokens.value->refreshToken, {}};
        fetch(source, [this, source, previous, generation, suffix, done](const Records &r) {
            if (generation != m_generation || suffix != m_account->suffix()) {
                endLoad(false);
                done(false);
                return;
            }
            if (!r.ok()) {
                setPublishedLinkMethod(previous);
                failLoad(r.error, source);
                endLoad(true);
                done(false);
                return;
            }
            finishLink(source, LinkMethod::Classroom, *r.value, generation, suffix, [this, previous, generation, done](bool ok) {
                // A link that could not be stored puts the earlier method back on show.
                if (!ok && generation == m_generation)
                    setPublishedLinkMethod(previous);
                done(ok);
            });
        });
    });
}

void CanvasAPIManager::cancelClassroomSignIn()
{
    m_readers->cancelClassroomSignIn();
}

void CanvasAPIManager::unlink()
{
    unlink(std::function<void(bool)>());
}

void CanvasAPIManager::unlink(std::function<void(bool removed)> done)
{
    // The source is forgotten here at once; the keyring follows on its ordered worker, so a
    // link made right after lands after these removals.
    const QString suffix = m_account->suffix();
    struct Removed
    {
        std::optional<QString> refreshToken;
        bool allRemoved = true;
    };
    m_keychain->perform<Removed>(
        this,
        [keychain = m_keychain, suffix] {
            Removed r;
            r.refreshToken = keychain->get(keychainService, refreshTokenItem + suffix);
            for (const QString &item : {refreshTokenItem, accessTokenItem, feedItem})
                r.allRemoved = keychain->remove(keychainService, item + suffix) && r.allRemoved;
            return r;
        },
        [this, done = std::move(done)](const Removed &r) {
            if (r.refreshToken && !r.refreshToken->isEmpty())
                m_readers->revokeClassroom(*r.refreshToken);
            if (!r.allRemoved)
                qCWarning(lcCoursework, "CanvasAPIManager: the keyring kept part of the unlinked source");
            if (done)
                done(r.allRemoved);
        });
    m_prefs->remove(hostKey + suffix);
    bumpGeneration();
    setLinkMethod(std::nullopt);
    setFetched({});
    setLastCheckedOff(std::nullopt);
    setErrorMessage(std::nullopt);
    setLastSynced(std::nullopt);
}

// --- Check-offs --------------------------------------------------------------------------------

void CanvasAPIManager::checkOff(const CanvasAssignment &assignment)
{
    QSet<QString> ids = m_checkedOffIDs;
    ids.insert(assignment.id);
    setCheckedOffIDs(ids);
    setLastCheckedOff(assignment);
    saveCheckOffs();
}

void CanvasAPIManager::checkOff(const QString &id)
{
    for (const CanvasAssignment &a : std::as_const(m_fetched)) {
        if (a.id == id) {
            checkOff(a);
            return;
        }
    }
}

void CanvasAPIManager::undoCheckOff()
{
    if (!m_lastCheckedOff)
        return;
    QSet<QString> ids = m_checkedOffIDs;
    ids.remove(m_lastCheckedOff->id);
    setLastCheckedOff(std::nullopt);
    setCheckedOffIDs(ids);
    saveCheckOffs();
}

void CanvasAPIManager::restoreCheckedOff()
{
    setLastCheckedOff(std::nullopt);
    setCheckedOffIDs({});
    saveCheckOffs();
}

void CanvasAPIManager::clearError()
{
    setErrorMessage(std::nullopt);
}

QStringList CanvasAPIManager::storedCheckOffs(const QSet<QString> &ids, const QList<CanvasAssignment> &fetched)
{
    QStringList sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    if (sorted.size() <= maxStoredCheckOffs)
        return sorted;
    QSet<QString> current;
    for (const CanvasAssignment &a : fetched)
        current.insert(a.id);
    // Ids whose assignments are gone go first; only then the earliest of the rest.
    qsizetype excess = sorted.size() - maxStoredCheckOffs;
    QStringList kept;
    kept.reserve(maxStoredCheckOffs);
    for (const QString &id : std::as_const(sorted)) {
        if (excess > 0 && !current.contains(id)) {
            --excess;
            continue;
        }
        kept.append(id);
    }
    return kept.mid(kept.size() - maxStoredCheckOffs);
}

void CanvasAPIManager::saveCheckOffs()
{
    m_prefs->setValue(checkedOffKey + m_account->suffix(), storedCheckOffs(m_checkedOffIDs, m_fetched));
}

// --- Activation --------------------------------------------------------------------------------

void CanvasAPIManager::whenAdopted(std::function<void()> next)
{
    if (m_adopting)
        m_afterAdoption.append(std::move(next));
    else
        next();
}

void CanvasAPIManager::activateAccount()
{
    bumpGeneration();
    // Loads and sign-ins of the account before no longer count; one that never answers (a
    // browser page left open) must not keep the new account loading.
    setIsLoading(false);
    const QString suffix = m_account->suffix();
    if (m_account->userID()) {
        m_adopting = true;
        // Older unscoped items move under the account, token first, then the feed address.
        auto adopt = std::make_shared<std::function<void(QStringList)>>();
        *adopt = [this, suffix, adopt](QStringList items) {
            if (items.isEmpty() || suffix != m_account->suffix() || !m_account->userID()) {
                m_adopting = false;
                const auto waiting = std::exchange(m_afterAdoption, {});
                for (const auto &fn : waiting)
                    fn();
                *adopt = nullptr; // breaks the self-reference
                return;
            }
            const QString item = items.takeFirst();
            m_keychain->readAsync(keychainService, item + suffix, this,
                                  [this, item, items, suffix, adopt](const SecretStore::ReadResult &scoped) {
                                      if (scoped.status != SecretStore::Status::NotFound) {
                                          (*adopt)(items);
                                          return;
                                      }
                                      m_keychain->readAsync(keychainService, item, this,
                                                            [this, item, items, suffix, adopt](const SecretStore::ReadResult &bare) {
                                                                if (bare.status != SecretStore::Status::Ok) {
                                                                    (*adopt)(items);
                                                                    return;
                                                                }
                                                                m_keychain->setAsync(bare.value, keychainService, item + suffix,
                                                                                     this, [this, item, items, adopt](bool stored) {
                                                                                         if (stored)
                                                                                             m_keychain->removeAsync(keychainService,
                                                                                                                     item, this);
                                                                                         (*adopt)(items);
                                                                                     });
                                                            });
                                  });
        };
        (*adopt)({accessTokenItem, feedItem});
    }
    AccountScope::adoptLegacyDefault(*m_account, m_prefs, linkMethodKey);
    AccountScope::adoptLegacyDefault(*m_account, m_prefs, hostKey);
    Preferences *prefs = m_prefs;
    setPublishedLinkMethod(linkMethodFromRawValue(prefs->stringValue(linkMethodKey + suffix)));
    const QStringList stored = prefs->stringListValue(checkedOffKey + suffix);
    setLastCheckedOff(std::nullopt);
    m_fetched.clear();
    setCheckedOffIDs(QSet<QString>(stored.cbegin(), stored.cend()));
    setErrorMessage(std::nullopt);
    setLastSynced(std::nullopt);
}

// --- Rules -------------------------------------------------------------------------------------

QList<CanvasAssignment> CanvasAPIManager::upcoming(const QList<CanvasAssignment> &list, const QDateTime &now)
{
    const QDateTime cutoff = now.addSecs(-86400);
    QList<CanvasAssignment> kept;
    for (const CanvasAssignment &a : list) {
        if (!a.dueDate || *a.dueDate >= cutoff)
            kept.append(a);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const CanvasAssignment &x, const CanvasAssignment &y) {
        if (!x.dueDate)
            return false;
        if (!y.dueDate)
            return true;
        return *x.dueDate < *y.dueDate;
    });
    return kept;
}

std::optional<QString> CanvasAPIManager::normalizedHost(const QString &address)
{
    QString s = address.trimmed().toLower();
    if (s.startsWith(QLatin1String("https://")))
        s.remove(0, 8);
    if (s.startsWith(QLatin1String("http://")))
        s.remove(0, 7);
    const qsizetype slash = s.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        s.truncate(slash);
    if (!s.contains(QLatin1Char('.')) || s.startsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char('.')))
        return std::nullopt;
    for (const QChar c : std::as_const(s)) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            c == QLatin1Char('.') || c == QLatin1Char('-');
        if (!ok)
            return std::nullopt;
    }
    return s;
}

// --- State -------------------------------------------------------------------------------------

void CanvasAPIManager::setPublishedLinkMethod(std::optional<LinkMethod> method)
{
    if (m_linkMethod == method)
        return;
    m_linkMethod = method;
    emit linkMethodChanged();
}

void CanvasAPIManager::setLinkMethod(std::optional<LinkMethod> method)
{
    const QString key = linkMethodKey + m_account->suffix();
    if (method)
        m_prefs->setValue(key, rawValue(*method));
    else
        m_prefs->remove(key);
    setPublishedLinkMethod(method);
}

void CanvasAPIManager::restoreFetched(const QList<CanvasAssignment> &list, const std::optional<QDateTime> &synced)
{
    whenAdopted([this, list, synced] {
        setFetched(list);
        if (synced)
            setLastSynced(*synced);
    });
}

void CanvasAPIManager::setFetched(const QList<CanvasAssignment> &list)
{
    m_fetched = list;
    applyCheckOffs();
    emit checkOffsChanged();
}

void CanvasAPIManager::setCheckedOffIDs(const QSet<QString> &ids)
{
    m_checkedOffIDs = ids;
    applyCheckOffs();
    emit checkOffsChanged();
}

void CanvasAPIManager::applyCheckOffs()
{
    QList<CanvasAssignment> visible;
    for (const CanvasAssignment &a : std::as_const(m_fetched)) {
        if (!m_checkedOffIDs.contains(a.id))
            visible.append(a);
    }
    if (visible == m_assignments)
        return;
    m_assignments = visible;
    emit assignmentsChanged();
}

void CanvasAPIManager::setIsLoading(bool on)
{
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    emit isLoadingChanged();
}

void CanvasAPIManager::setErrorMessage(const std::optional<QString> &text)
{
    if (m_errorMessage == text)
        return;
    m_errorMessage = text;
    emit errorMessageChanged();
}

void CanvasAPIManager::setLastSynced(const std::optional<QDateTime> &t)
{
    if (m_lastSynced == t)
        return;
    m_lastSynced = t;
    emit lastSyncedChanged();
}

void CanvasAPIManager::setLastCheckedOff(const std::optional<CanvasAssignment> &a)
{
    if (m_lastCheckedOff == a)
        return;
    m_lastCheckedOff = a;
    emit checkOffsChanged();
}
