/*
 * Presents two-factor sign-in as properties computed from the account service, keeping only the
 * pending enrolment and the code status itself. setUp stores the enrolment the service returns,
 * which makes the secret and QR document available, and codeEntered confirms it and drops it on
 * success. Whether sign-in codes are on is read from the service, whose change signals are passed
 * on as the card's own.
 */
#include "TwoFactorCardModel.h"

#include <QXmlStreamReader>

#include <cctype>

TwoFactorCardModel::TwoFactorCardModel(AccountService *auth, QObject *parent) : QObject(parent), m_auth(auth)
{
    connect(auth, &AccountService::totpFactorIDChanged, this, &TwoFactorCardModel::stateChanged);
    connect(auth, &AccountService::isWorkingChanged, this, &TwoFactorCardModel::stateChanged);
    connect(auth, &AccountService::errorMessageChanged, this, &TwoFactorCardModel::errorTextChanged);
}

namespace {

// A well-formed XML document whose root element is <svg>.
bool isSvgDocument(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    bool sawRoot = false;
    // Reading goes on past the root element, because broken markup further down must also reject
    // the document. An error ends the loop too, as atEnd then returns true.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && !sawRoot) {
            if (xml.name() != QLatin1String("svg"))
                return false;
            sawRoot = true;
        }
    }
    return sawRoot && !xml.hasError();
}

} // namespace

std::optional<QByteArray> TwoFactorCardModel::qrImage(const QString &text)
{
    QByteArray kept;
    // The first comma ends the data URL's header, so later commas stay in the payload. Text
    // without the prefix or a comma is tested as it stands.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (text.startsWith(QLatin1String("data:")) && comma >= 0) {
        const QByteArray payload = text.mid(comma + 1).toUtf8();
        // A malformed escape keeps the text as received.
        bool wellFormed = true;
        for (qsizetype i = 0; i < payload.size(); ++i) {
            if (payload.at(i) != '%')
                continue;
            // Both hex digits must lie inside the payload: in "a%4" the size is 3 and i is 1, so i
            // + 2 reaches the end and the escape counts as malformed. The uchar cast keeps
            // non-ASCII bytes within the range isxdigit accepts.
            if (i + 2 >= payload.size() || !isxdigit(uchar(payload.at(i + 1))) || !isxdigit(uchar(payload.at(i + 2)))) {
                wellFormed = false;
                break;
            }
        }
        kept = wellFormed ? QByteArray::fromPercentEncoding(payload) : payload;
    } else {
        kept = text.toUtf8();
    }
    if (!isSvgDocument(kept))
        return std::nullopt;
    return kept;
}

bool TwoFactorCardModel::isOn() const
{
    // The pointer turns null when the service is destroyed, and the card then reads as off.
    return m_auth && m_auth->totpFactorID().has_value();
}

QString TwoFactorCardModel::subtitle() const
{
    return isOn() ? QStringLiteral("On · a code from your authenticator app is needed to sign in")
                  : QStringLiteral("Require a 6-digit code from Google Authenticator or similar");
}

QString TwoFactorCardModel::headerButton() const
{
    if (isOn())
        return QStringLiteral("Turn Off");
    return m_enrollment ? QString() : QStringLiteral("Set Up");
}

bool TwoFactorCardModel::buttonsEnabled() const
{
    return m_auth && !m_auth->isWorking();
}

QByteArray TwoFactorCardModel::qrDocument() const
{
    if (!m_enrollment)
        return {};
    return qrImage(m_enrollment->qrCodeSVG).value_or(QByteArray());
}

QString TwoFactorCardModel::errorText() const
{
    return m_auth ? m_auth->errorMessageText() : QString();
}

void TwoFactorCardModel::pressHeaderButton()
{
    // This also rules out a null service before the calls below.
    if (!buttonsEnabled())
        return;
    if (isOn())
        turnOff();
    else if (!m_enrollment)
        setUp();
}

void TwoFactorCardModel::setUp()
{
    // The guarded pointer lets the answer be ignored if the card is destroyed before it arrives.
    QPointer<TwoFactorCardModel> self(this);
    m_auth->beginTOTPEnrollment([self](std::optional<AuthEnrollment> e) {
        if (!self)
            return;
        // An empty answer clears any earlier enrolment, which brings "Set Up" back.
        self->m_enrollment = e;
        emit self->stateChanged();
    });
}

void TwoFactorCardModel::turnOff()
{
    // The callback has nothing to do, since the card follows the service's factor signal.
    m_auth->removeTOTP([] {});
}

void TwoFactorCardModel::codeEntered(const QString &code)
{
    if (!m_enrollment)
        return;
    QPointer<TwoFactorCardModel> self(this);
    m_auth->confirmTOTPEnrollment(*m_enrollment, code, [self](bool ok) {
        if (!self)
            return;
        // After a refused code the enrolment is kept, so another code can be tried against the
        // same secret.
        self->setCodeStatus(ok ? QStringLiteral("success") : QStringLiteral("error"));
        if (ok) {
            self->m_enrollment.reset();
            emit self->stateChanged();
        }
    });
}

void TwoFactorCardModel::codeEdited()
{
    setCodeStatus(QStringLiteral("idle"));
}

void TwoFactorCardModel::setCodeStatus(const QString &s)
{
    // Editing calls this repeatedly, but only a real change of status is signalled.
    if (s == m_codeStatus)
        return;
    m_codeStatus = s;
    emit codeStatusChanged();
}
