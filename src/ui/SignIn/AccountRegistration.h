#pragma once

#include "SharedSingleton.h"
#include "account/AccountService.h"
#include "account/PasswordPolicy.h"
#include "account/TurnstileGate.h"
#include "account/TurnstileOverlayModel.h"

#include <QJSValue>
#include <QPointer>
#include <QQmlEngine>

// The account service as a QML singleton, owned by C++. Views follow its published state.
struct AuthManagerForeign : SharedSingleton<AccountService>
{
    Q_GADGET
    QML_FOREIGN(AccountService)
    QML_NAMED_ELEMENT(AuthManager)
    QML_SINGLETON
};

struct TurnstileGateForeign : SharedSingleton<TurnstileGate>
{
    Q_GADGET
    QML_FOREIGN(TurnstileGate)
    QML_NAMED_ELEMENT(TurnstileGate)
    QML_SINGLETON
};

class TurnstileOverlayViewModel : public TurnstileOverlayModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TurnstileOverlayModel)
public:
    explicit TurnstileOverlayViewModel(QObject *parent = nullptr) : TurnstileOverlayModel(TurnstileGate::shared(), parent) {}
};

struct AuthPhaseForeign
{
    Q_GADGET
    QML_FOREIGN(AuthPhase)
    QML_VALUE_TYPE(authPhase)
};

struct AuthUserForeign
{
    Q_GADGET
    QML_FOREIGN(AuthUser)
    QML_VALUE_TYPE(authUser)
};

struct AuthEnrollmentForeign
{
    Q_GADGET
    QML_FOREIGN(AuthEnrollment)
    QML_VALUE_TYPE(authEnrollment)
};

struct AccountConsentForeign
{
    Q_GADGET
    QML_FOREIGN(AccountConsent)
    QML_VALUE_TYPE(accountConsent)
};

struct PasswordAssessmentForeign
{
    Q_GADGET
    QML_FOREIGN(PasswordAssessment)
    QML_VALUE_TYPE(passwordAssessment)
};
