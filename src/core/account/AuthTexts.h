#pragma once

#include <QString>

// The account service's texts that more than one of its flows shows.
namespace AuthTexts {

inline const QString kIncorrect = QStringLiteral("Email or password is incorrect.");
inline const QString kTooManyWait = QStringLiteral("Too many attempts. Wait a minute and try again.");
inline const QString kCodeJustSent = QStringLiteral("A code was just sent. Wait a minute before asking for another.");
inline const QString kCodeMismatch = QStringLiteral("That code didn't match or has expired. Check your email or send a new one.");
inline const QString kMFAMismatch = QStringLiteral("That code didn't match. Check your authenticator app and try again.");

} // namespace AuthTexts
