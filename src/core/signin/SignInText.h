#pragma once

#include "account/PasswordPolicy.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

// Texts, colours and small rules the sign-in screens, the consent gate and the legal reader
// share.
namespace SignInText {

// Link colour of every agreement and legal text.
inline const QString linkTint = QStringLiteral("#d6c9ff");

// The agreement box labels (inline Markdown) and what a screen reader says for them.
QString termsLabel();
QString termsAccessibleText();
QString guardianLabel();
QString guardianAccessibleText();

// The password strength meter for one assessment: filled segments (0 to 4), level name, level
// colour ("#rrggbb"), and the first problem or else the tip (empty when neither).
struct Meter
{
    int segments = 0;
    QString label;
    QString color;
    QString detail;
};
Meter meter(const PasswordAssessment &assessment);
int meterSegments(int score);
QString meterColor(int score);
QVariantMap meterMap(const PasswordAssessment &assessment);

// A followed link in an agreement or legal text: the legal document it names (its raw value),
// handled inside the application, or an address the system may open (http, https, mailto).
struct LinkTarget
{
    QString document;
    QUrl external;
};
LinkTarget follow(const QUrl &url);

// Ages 13 to 17 also need a parent's or guardian's agreement.
bool isGuardianAge(int age);

} // namespace SignInText
