#pragma once

// The stand-in for the Google step. It proves what Google's page would: that the person at the
// keyboard holds the address. Its page takes an address, mails a code there (to the outbox, as
// every other flow does) and asks for it before it signs anyone in or makes an account. It never
// stands in for an account that has a password or for an administrator's address, and it
// completes only from its own page: by POST, with the page's one-time token. It ends with a code
// for the application's callback, which the token interface exchanges for a session.

#include "Http.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QString>
#include <QUrlQuery>

#include <optional>

class Accounts;
class Clock;
class Codes;

class GoogleStandIn
{
public:
    GoogleStandIn(const Clock &clock, const Accounts &accounts, Codes &codes)
        : m_clock(clock), m_accounts(accounts), m_codes(codes)
    {}

    // The page: /auth/v1/authorize, its first form's /complete and its second's /confirm.
    QHttpServerResponse authorize(const QHttpServerRequest &r);
    QHttpServerResponse authorizeComplete(const QHttpServerRequest &r);
    QHttpServerResponse authorizeConfirm(const QHttpServerRequest &r);

private:
    // One of the page's forms as it was sent: its fields, the sign-in it belongs to, and the
    // address its token was made for (none on the first form).
    struct PageForm
    {
        QUrlQuery fields;
        QString challenge;
        QString email;
    };

    // A one-time token for the page's next form: for the sign-in with `challenge`, and once an
    // address was given, for that address only.
    QString newFormToken(const QString &challenge, const QString &email = QString()) const;
    // Takes the form's token: the address it was made for (empty for the page's first form), or
    // nothing when it is unknown, used, older than ten minutes, or made for another sign-in.
    std::optional<QString> takeFormToken(const QString &token, const QString &challenge) const;
    // The page's second step: the code it mailed to `email`, asked for with a token for that address.
    QHttpServerResponse codePage(const QString &challenge, const QString &email, const QString &notice = QString(),
                                 Status status = Status::Ok) const;
    // Why the stand-in will not sign `email` in, if it will not.
    std::optional<QHttpServerResponse> standInRefuses(const QString &email) const;
    // Why a form is refused unless it came from the page, by POST, with a live token of its step.
    std::optional<QHttpServerResponse> refusePageForm(const QHttpServerRequest &r, bool secondStep, PageForm &form) const;

    const Clock &m_clock;
    const Accounts &m_accounts;
    Codes &m_codes;
};
