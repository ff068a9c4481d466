/*
 * Normalizes and checks typed email addresses, and suggests a correction when the domain looks
 * like a misspelled common one. The suggestion normalizes its own input, leaves known domains
 * alone, then compares the first label and last the edit distance. isValid does not trim, so its
 * input must already be trimmed.
 */
#include "EmailAddress.h"

#include "foundation/Graphemes.h"
#include "foundation/TrimBlanks.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

const QStringList kCommonEmailDomains = {
    QStringLiteral("gmail.com"),      QStringLiteral("googlemail.com"), QStringLiteral("yahoo.com"), QStringLiteral("ymail.com"),
    QStringLiteral("outlook.com"),    QStringLiteral("hotmail.com"),    QStringLiteral("live.com"),  QStringLiteral("msn.com"),
    QStringLiteral("icloud.com"),     QStringLiteral("me.com"),         QStringLiteral("aol.com"),   QStringLiteral("proton.me"),
    QStringLiteral("protonmail.com"),
};
// Without this list mail.com, one letter short of gmail.com, would be reported as a typo.
const QStringList kRealLookalikeDomains = {
    QStringLiteral("gmx.com"), QStringLiteral("mail.com"), QStringLiteral("yahoo.co.uk"), QStringLiteral("hotmail.co.uk"),
    QStringLiteral("mac.com"), QStringLiteral("aim.com"),  QStringLiteral("gmx.net"),
};

int editDistance(const QString &a, const QString &b)
{
    const QStringList x = Graphemes::split(a);
    const QStringList y = Graphemes::split(b);
    QList<int> row(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        // One row serves the whole table, so the value up and to the left is saved here before it
        // is overwritten.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int above = row[j];
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[y.size()];
}

} // namespace

QString EmailAddress::normalized(const QString &typed)
{
    return trimSpacesAndTabs(typed).toLower();
}

bool EmailAddress::isValid(const QString &trimmed)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return trimmed.size() <= 254 && pattern.match(trimmed).hasMatch();
}

std::optional<QString> EmailAddress::typoSuggestion(const QString &email)
{
    const QString address = normalized(email);
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (kCommonEmailDomains.contains(domain) || kRealLookalikeDomains.contains(domain))
        return std::nullopt;
    const QStringList labels = domain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString label = labels.isEmpty() ? QString() : labels.first();
    for (const QString &common : kCommonEmailDomains) {
        // Catches a wrong ending: gmail.co has the label gmail and becomes gmail.com.
        if (common.section(QLatin1Char('.'), 0, 0) == label)
            return local + QLatin1Char('@') + common;
    }
    // In short domains two edits change too much: abc.com is only two away from aol.com.
    if (Graphemes::count(domain) < 8)
        return std::nullopt;
    for (const QString &common : kCommonEmailDomains) {
        // Allows up to two edits: gmial.com differs from gmail.com by two replaced letters. The
        // first entry within reach wins, so the list's order matters.
        if (editDistance(common, domain) < 3)
            return local + QLatin1Char('@') + common;
    }
    return std::nullopt;
}
