/*
 * Registers the sign-in, consent, legal and intro view models with QML, along with a singleton of
 * ready-made texts. QML creates an element with nothing but a parent, so each model that needs
 * services gets a thin subclass whose constructor fills them in, and QML_NAMED_ELEMENT gives the
 * subclass the base model's name. Models that get nothing injected are registered through foreign
 * structs instead. The behaviour stays in the base models; what is decided here is which account
 * service, age gate, clock and notice each one works with.
 */
#pragma once

#include "ReduceMotion.h"
#include "account/AccountService.h"
#include "account/AgeGate.h"
#include "design/IntroCover.h"
#include "foundation/Clock.h"
#include "foundation/LegalMarkdown.h"
#include "foundation/SaveNotice.h"
#include "signin/BirthPickerModel.h"
#include "signin/ConsentGateModel.h"
#include "signin/IntroHostModel.h"
#include "signin/LegalCardModel.h"
#include "signin/LegalReaderModel.h"
#include "signin/LoginViewModel.h"
#include "signin/SignInText.h"
#include "signin/TwoFactorCardModel.h"

#include <QQmlEngine>

// The sign-in, consent, legal and intro view models as the views make them: each on the shared
// services.
class LoginViewViewModel : public LoginViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LoginViewModel)
public:
    explicit LoginViewViewModel(QObject *parent = nullptr)
        : LoginViewModel(AccountService::shared(), AgeGate::shared(), Clock::system(), parent)
    {}
};

class ConsentGateViewModel : public ConsentGateModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ConsentGateModel)
public:
    // Uses the same account service and age gate accessors as the login model, so both steps of
    // signing in work from one source.
    explicit ConsentGateViewModel(QObject *parent = nullptr)
        : ConsentGateModel(AccountService::shared(), AgeGate::shared(), nullptr, SaveNotice::shared(), parent)
    {}
};

class BirthPickerViewModel : public BirthPickerModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BirthPickerModel)
public:
    // Takes Clock::system(), as the login model does, while the intro model takes Clock::shared();
    // keep the two apart when changing either.
    explicit BirthPickerViewModel(QObject *parent = nullptr) : BirthPickerModel(Clock::system(), parent) {}
};

// Never instantiated: the struct only carries the registration, so LegalReaderModel itself needs
// no QML macros.
struct LegalReaderModelForeign
{
    Q_GADGET
    QML_FOREIGN(LegalReaderModel)
    QML_NAMED_ELEMENT(LegalReaderModel)
};

struct LegalCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(LegalCardModel)
    QML_NAMED_ELEMENT(LegalCardModel)
};

class TwoFactorCardViewModel : public TwoFactorCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TwoFactorCardModel)
public:
    explicit TwoFactorCardViewModel(QObject *parent = nullptr) : TwoFactorCardModel(AccountService::shared(), parent) {}
};

class IntroHostViewModel : public IntroHostModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(IntroHostModel)
public:
    // Passes the address of appReducesMotion rather than a value read here, so the answer is not
    // fixed when the model is made.
    explicit IntroHostViewModel(QObject *parent = nullptr)
        : IntroHostModel(Services{AccountService::shared(), Clock::shared(), IntroCover::shared(), &appReducesMotion}, parent)
    {}
};

// Agreement texts and inline Markdown for views.
class SignInTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString linkTint READ linkTint CONSTANT)
    Q_PROPERTY(QString termsLabel READ termsLabel CONSTANT)
    Q_PROPERTY(QString termsAccessibleText READ termsAccessibleText CONSTANT)
    Q_PROPERTY(QString guardianLabel READ guardianLabel CONSTANT)
    Q_PROPERTY(QString guardianAccessibleText READ guardianAccessibleText CONSTANT)
    Q_PROPERTY(QString signInFootnote READ signInFootnote CONSTANT)
    Q_PROPERTY(QString keyringFootnote READ keyringFootnote CONSTANT)
    Q_PROPERTY(QString googleMessage READ googleMessage CONSTANT)
public:
    using QObject::QObject;
    // This and the other properties are CONSTANT, so bindings do not read them again; a text that
    // can change while the app runs would need a notify signal.
    QString linkTint() const { return SignInText::linkTint; }
    // The label is converted from Markdown to rich text for display, while its accessible
    // counterpart is handed on unconverted.
    QString termsLabel() const { return LegalMarkdown::inlineRichText(SignInText::termsLabel()); }
    QString termsAccessibleText() const { return SignInText::termsAccessibleText(); }
    QString guardianLabel() const { return LegalMarkdown::inlineRichText(SignInText::guardianLabel()); }
    QString guardianAccessibleText() const { return SignInText::guardianAccessibleText(); }
    // The links use a custom scheme, and Qt Quick text only reports an activated link, so the view
    // showing this has to open the right document.
    QString signInFootnote() const
    {
        // No-break spaces keep each link's name, and the full stop after it, on one line.
        return LegalMarkdown::inlineRichText(
            QStringLiteral("By signing in, you agree to the [Terms\u00A0of\u00A0Service](sarvel-legal:terms) and "
                           "[Privacy\u00A0Policy](sarvel-legal:privacy)."));
    }
    QString keyringFootnote() const { return QStringLiteral("Your session is kept in this computer's keyring."); }
    QString googleMessage() const
    {
        return QStringLiteral(
            "Google will share your name, email address and profile picture with Sarvel. They're used only "
            "to create your Sarvel account and sign you in, never for ads, and Sarvel gets nothing else from "
            "your Google account. New accounts are asked their age and to agree to the Terms before using Sarvel.");
    }
    // Rich text whose links take the legal link tint.
    Q_INVOKABLE QString tinted(const QString &rich) const
    {
        // The tint is filled in before `rich` is appended, so a "%1" inside the caller's text is
        // left as it is.
        return QStringLiteral("<style>a { color: %1; }</style>").arg(SignInText::linkTint) + rich;
    }
};
