#pragma once

#include "account/AuthManager.h"
#include "account/PasswordPolicy.h"
#include "account/TurnstileGate.h"
#include "account/TurnstileOverlayModel.h"

#include <QJSEngine>
#include <QJSValue>
#include <QPointer>
#include <QQmlEngine>

// The account service as a QML singleton, owned by C++. Operations called from a view hand
// their result to the script function passed last.
struct AuthManagerForeign
{
    Q_GADGET
    QML_FOREIGN(AuthManager)
    QML_NAMED_ELEMENT(AuthManager)
    QML_SINGLETON
public:
    static AuthManager *create(QQmlEngine *, QJSEngine *engine)
    {
        auto *s = AuthManager::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        QPointer<QJSEngine> guard(engine);
        AuthManager::setCallbackInvoker([guard](const QVariant &callback, const QVariantList &arguments) {
            if (!guard || !callback.canConvert<QJSValue>())
                return;
            QJSValue function = callback.value<QJSValue>();
            if (!function.isCallable())
                return;
            QJSValueList list;
            for (const QVariant &a : arguments)
                list.append(guard->toScriptValue(a));
            function.call(list);
        });
        return s;
    }
};

struct TurnstileGateForeign
{
    Q_GADGET
    QML_FOREIGN(TurnstileGate)
    QML_NAMED_ELEMENT(TurnstileGate)
    QML_SINGLETON
public:
    static TurnstileGate *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = TurnstileGate::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct TurnstileOverlayModelForeign
{
    Q_GADGET
    QML_FOREIGN(TurnstileOverlayModel)
    QML_NAMED_ELEMENT(TurnstileOverlayModel)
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
