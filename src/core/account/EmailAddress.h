#pragma once

#include <QString>
#include <optional>

// The rules an e-mail address meets before it is sent to the backend.
namespace EmailAddress {

// Spaces and tabs trimmed, lower case.
QString normalized(const QString &typed);
// Whether a trimmed address has the shape the backend accepts (254 characters at most).
bool isValid(const QString &trimmed);
// The address with a well-known domain in place of a near miss ("gmial.com"); none when the
// domain is well known, a real look-alike, or not near one.
std::optional<QString> typoSuggestion(const QString &email);

} // namespace EmailAddress
