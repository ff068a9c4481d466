#pragma once

#include "account/AccountService.h"
#include "home/AccountActivation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AgeGate;

// The root gate of the main window: which screen the window shows (loader, sign-in, consent or
// the main content) and the per-account activation. One per process: it activates the signed-in
// account also while no window is open (a start at login), and each window that opens is a new
// gate that shows the loader until the account has been activated again.
class AuthGateModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(QString activatedUserID READ activatedUserIDText NOTIFY activatedUserIDChanged)
    // The sheets, banner and session overlays stand over the main content only.
    Q_PROPERTY(bool showsMainOverlays READ showsMainOverlays NOTIFY screenChanged)
public:
    enum class Screen { Loader, SignIn, Consent, Main };
    Q_ENUM(Screen)

    struct Inputs
    {
        AuthPhase phase;
        std::optional<QString> activatedUserID;
        bool hasCompletedConsent = false;
        bool isSyncing = false;
    };
    // The screen for the account phase, the consent state and the account last activated.
    static Screen screenFor(const Inputs &inputs);

    AuthGateModel(AccountService *auth, AgeGate *ageGate, QObject *parent = nullptr);

    static AuthGateModel *shared();
    static void setShared(AuthGateModel *instance);

    // The steps run for each activation; the process binds them before start().
    AccountActivation &activation() { return m_activation; }
    // Follows the account phase from now on; activates an account already signed in.
    void start();

    // A window with the gate was built: it starts with no account activated.
    Q_INVOKABLE void gateOpened();

    Screen screen() const { return m_screen; }
    bool showsMainOverlays() const { return m_screen == Screen::Main; }
    std::optional<QString> activatedUserID() const { return m_activatedUserID; }
    QString activatedUserIDText() const { return m_activatedUserID.value_or(QString()); }
    bool hasPendingActivation() const { return m_pending; }

signals:
    // The self-updater should start: when the gate starts and whenever a window opens.
    void updaterStartRequested();
    void screenChanged();
    void activatedUserIDChanged();
    // An activation ran for this account; `differentAccount` as its first step found.
    void activated(const QString &userID, bool differentAccount);
    // The account signed in until now no longer is (signed out, deleted, another signed in).
    void accountLeft(const QString &userID);

private:
    void phaseChanged();
    void requestActivation();
    void runPendingActivation();
    void setActivatedUserID(const std::optional<QString> &id);
    void updateScreen();

    QPointer<AccountService> m_auth;
    QPointer<AgeGate> m_ageGate;
    AccountActivation m_activation;
    bool m_started = false;
    bool m_pending = false;
    std::optional<QString> m_lastSignedInID; // the account of the phase last seen, when signed in
    std::optional<QString> m_activatedUserID;
    Screen m_screen = Screen::Loader;
};
