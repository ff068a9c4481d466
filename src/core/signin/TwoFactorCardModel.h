#pragma once

#include "account/AccountService.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <optional>

// The settings card that turns authenticator sign-in on (enrol, scan, confirm) and off.
class TwoFactorCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    // "Turn Off", "Set Up" or empty (no button while enrolling).
    Q_PROPERTY(QString headerButton READ headerButton NOTIFY stateChanged)
    Q_PROPERTY(bool headerButtonProminent READ headerButtonProminent NOTIFY stateChanged)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool showsEnrollment READ showsEnrollment NOTIFY stateChanged)
    Q_PROPERTY(QString secret READ secret NOTIFY stateChanged)
    // The QR code's SVG document, empty when it cannot be read.
    Q_PROPERTY(QByteArray qrDocument READ qrDocument NOTIFY stateChanged)
    Q_PROPERTY(QString codeStatus READ codeStatus NOTIFY codeStatusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit TwoFactorCardModel(AccountService *auth, QObject *parent = nullptr);

    // The SVG document inside an enrolment's QR text (a data URL, or the bare document), or
    // none when it is not an SVG document.
    static std::optional<QByteArray> qrImage(const QString &qrCodeSVG);

    bool isOn() const;
    QString subtitle() const;
    QString headerButton() const;
    bool headerButtonProminent() const { return !isOn(); }
    bool buttonsEnabled() const;
    bool showsEnrollment() const { return m_enrollment.has_value() && !isOn(); }
    QString secret() const { return m_enrollment ? m_enrollment->secret : QString(); }
    QByteArray qrDocument() const;
    QString codeStatus() const { return m_codeStatus; }
    QString errorText() const;

    Q_INVOKABLE void pressHeaderButton();
    Q_INVOKABLE void setUp();
    void turnOff();
    Q_INVOKABLE void codeEntered(const QString &code);
    Q_INVOKABLE void codeEdited();

signals:
    void stateChanged();
    void codeStatusChanged();
    void errorTextChanged();

private:
    void setCodeStatus(const QString &s);

    QPointer<AccountService> m_auth;
    std::optional<AuthEnrollment> m_enrollment;
    QString m_codeStatus = QStringLiteral("idle");
};
