/*
 * Supplies the agreement wording, password meter values, link sorting and age rule as plain
 * functions that keep no state. An assessment passes through meter, which takes its segments and
 * colour from the two score functions, and meterMap repackages the result under string keys.
 */
#include "SignInText.h"

#include "design/Color.h"
#include "design/SquircleTokens.h"
#include "foundation/LegalMarkdown.h"

#include <QtGlobal>

namespace SignInText {

QString termsLabel()
{
    return QStringLiteral("I agree to the [Terms of Service](sarvel-legal:terms) and [Privacy Policy](sarvel-legal:privacy)");
}

QString termsAccessibleText()
{
    return QStringLiteral("I agree to the Terms of Service and Privacy Policy");
}

QString guardianLabel()
{
    return QStringLiteral("My parent or guardian has read the [Terms of Service](sarvel-legal:terms) and agrees to them");
}

QString guardianAccessibleText()
{
    return QStringLiteral("My parent or guardian has read the Terms of Service and agrees to them");
}

int meterSegments(int score)
{
    return qBound(0, score, 4);
}

// Scores of 4 and up give mint, 3 light green and 2 amber; the rest, negatives included, end in
// red. So 5 gives four mint segments, and -1 gives none, with red.
QString meterColor(int score)
{
    if (score >= 4)
        return SquircleTokens::mintAccent.hexRGB();
    if (score == 2)
        return SquircleTokens::smokedAmber.hexRGB();
    if (score == 3)
        return Color{0.55, 0.85, 0.60, 1}.hexRGB();
    return Color{0.95, 0.45, 0.45, 1}.hexRGB();
}

Meter meter(const PasswordAssessment &a)
{
    Meter m;
    m.segments = meterSegments(a.score);
    m.label = a.label();
    m.color = meterColor(a.score);
    // Only the first problem is shown, and it hides the tip.
    if (!a.problems.isEmpty())
        m.detail = a.problems.first();
    else if (a.tip)
        m.detail = *a.tip;
    return m;
}

QVariantMap meterMap(const PasswordAssessment &a)
{
    const Meter m = meter(a);
    return {{QStringLiteral("segments"), m.segments},
            {QStringLiteral("label"), m.label},
            {QStringLiteral("color"), m.color},
            {QStringLiteral("detail"), m.detail},
            {QStringLiteral("score"), a.score}};
}

LinkTarget follow(const QUrl &url)
{
    // Legal documents are tried first. A link that passes neither test leaves both fields empty.
    if (const auto doc = LegalDocument::fromUrl(url))
        return {LegalDocument::rawValue(*doc), {}};
    if (LegalMarkdown::mayOpenExternally(url))
        return {{}, url};
    return {};
}

bool isGuardianAge(int age)
{
    return age >= 13 && age <= 17;
}

} // namespace SignInText
