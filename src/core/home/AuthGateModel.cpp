#include "AuthGateModel.h"

#include "account/AgeGate.h"

#include <utility>

namespace {
AuthGateModel *g_shared = nullptr;

std::optional<QString> signedInID(const AuthPhase &phase)
{
    if (phase.kind() != AuthPhase::SignedIn)
        return std::nullopt;
    return phase.user().id;
}
} // namespace

AuthGateModel::Screen AuthGateModel::screenFor(const Inputs &in)
{
    switch (in.phase.kind()) {
    case AuthPhase::Restoring:
        return Screen::Loader;
    case AuthPhase::SignedIn:
        break;
    default:
        return Screen::SignIn;
    }
    if (!in.activatedUserID || *in.activatedUserID != in.phase.user().id)
        return Screen::Loader;
    if (!in.hasCompletedConsent && in.isSyncing)
        return Screen::Loader;
    if (in.hasCompletedConsent)
        return Screen::Main;
    return Screen::Consent;
}

AuthGateModel::AuthGateModel(AccountService *auth, AgeGate *ageGate, QObject *parent)
    : QObject(parent), m_auth(auth), m_ageGate(ageGate)
{
    // The gate's own step: from here on the window may leave the loader.
    m_activation.bind(QStringLiteral("markActivated"), [this](const QString &userID) { setActivatedUserID(userID); });
}

AuthGateModel *AuthGateModel::shared()
{
    return g_shared;
}

void AuthGateModel::setShared(AuthGateModel *instance)
{
    g_shared = instance;
}

void AuthGateModel::start()
{
    if (m_started)
        return;
    m_started = true;
    emit updaterStartRequested();
    if (m_auth)
        connect(m_auth, &AccountService::phaseChanged, this, &AuthGateModel::phaseChanged);
    if (m_ageGate) {
        connect(m_ageGate, &AgeGate::consentChanged, this, &AuthGateModel::updateScreen);
        connect(m_ageGate, &AgeGate::isSyncingChanged, this, &AuthGateModel::updateScreen);
    }
    phaseChanged();
}

void AuthGateModel::gateOpened()
{
    emit updaterStartRequested();
    setActivatedUserID(std::nullopt);
    if (m_auth && signedInID(m_auth->phase()))
        requestActivation();
}

void AuthGateModel::phaseChanged()
{
    const std::optional<QString> id = m_auth ? signedInID(m_auth->phase()) : std::nullopt;
    const std::optional<QString> before = std::exchange(m_lastSignedInID, id);
    // What belongs to the account that went (signed out, deleted, another signed in) is put away
    // before anything shows the next one.
    if (before && before != id)
        emit accountLeft(*before);
    // Signing in (again) activates; so does another account while signed in. A change of the
    // user's other fields does not.
    if (id && id != before)
        requestActivation();
    updateScreen();
}

void AuthGateModel::requestActivation()
{
    // Runs from the event loop, so the loader can draw first; requests made meanwhile coalesce.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &AuthGateModel::runPendingActivation, Qt::QueuedConnection);
}

void AuthGateModel::runPendingActivation()
{
    if (!m_pending)
        return;
    m_pending = false;
    const std::optional<QString> id = m_auth ? signedInID(m_auth->phase()) : std::nullopt;
    if (!id)
        return;
    const QString userID = *id;
    const bool different = m_activation.run(userID);
    emit activated(userID, different);
}

void AuthGateModel::setActivatedUserID(const std::optional<QString> &id)
{
    if (m_activatedUserID == id)
        return;
    m_activatedUserID = id;
    emit activatedUserIDChanged();
    updateScreen();
}

void AuthGateModel::updateScreen()
{
    Inputs in;
    if (m_auth)
        in.phase = m_auth->phase();
    in.activatedUserID = m_activatedUserID;
    if (m_ageGate) {
        in.hasCompletedConsent = m_ageGate->hasCompletedConsent();
        in.isSyncing = m_ageGate->isSyncing();
    }
    const Screen s = screenFor(in);
    if (s == m_screen)
        return;
    m_screen = s;
    emit screenChanged();
}
