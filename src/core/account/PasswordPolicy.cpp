/*
 * Judges a password in two independent ways. `assess` works locally and at once: it collects rule
 * violations, estimates strength from length and character classes, and lets any violation cap the
 * score. `isBreached` asks a range service over the network and answers later through its
 * callback, with `rangeListsRemainder` reading the reply.
 */
#include "PasswordPolicy.h"

#include "CommonPasswords.h"

#include "foundation/Graphemes.h"
#include "network/Endpoints.h"
#include "network/HttpClient.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <cmath>

namespace {

// One range of the breached-password list, padded: some tens of kilobytes.
constexpr qint64 kMaxRangeBytes = 1024 * 1024;

// The first code point stands for the whole character, so an "e" followed by a combining accent is
// classed as a lower-case letter.
char32_t firstScalar(const QString &grapheme)
{
    const auto u = grapheme.toUcs4();
    return u.isEmpty() ? U'\0' : u.first();
}

} // namespace

QString PasswordAssessment::label() const
{
    static const char *labels[] = {"Very weak", "Weak", "Fair", "Good", "Strong"};
    return QString::fromLatin1(labels[qBound(0, score, 4)]);
}

// True when each step is +1, or each is -1: "abcd" and "4321" pass, "abcc" does not. Fewer than
// two code points have no direction and give false.
bool PasswordPolicy::isSequential(const QString &text)
{
    const auto values = text.toUcs4();
    if (values.size() < 2)
        return false;
    bool up = true;
    bool down = true;
    for (qsizetype i = 1; i < values.size(); ++i) {
        // Widened to signed 64 bits because the code points are unsigned, and a falling step would
        // otherwise wrap instead of giving -1.
        const qint64 d = qint64(values[i]) - qint64(values[i - 1]);
        up = up && d == 1;
        down = down && d == -1;
    }
    return up || down;
}

PasswordPolicy::Assessment PasswordPolicy::assess(const QString &password, const QString &email)
{
    Assessment a;
    const QString lower = password.toLower();
    const QStringList characters = Graphemes::split(password);
    const qsizetype n = characters.size();

    if (n < 8)
        a.problems.append(QStringLiteral("Use at least 8 characters."));
    if (n > 64)
        a.problems.append(QStringLiteral("Use at most 64 characters."));

    const QStringList emailPieces = email.toLower().split(QLatin1Char('@'), Qt::SkipEmptyParts);
    const QString emailName = emailPieces.isEmpty() ? QString() : emailPieces.first();

    if (lower.contains(QLatin1String("sarvel")))
        a.problems.append(QStringLiteral("Don't use the app's name."));
    if (Graphemes::count(emailName) >= 3 && lower.contains(emailName))
        a.problems.append(QStringLiteral("Don't include your email name."));

    // Drops trailing digits and signs, so "dragon2024!" is also looked up as "dragon". What is
    // left must have at least six characters, so "abc12345" is not judged by "abc".
    auto scalars = lower.toUcs4();
    while (!scalars.isEmpty() && !QChar::isLetter(scalars.last()))
        scalars.removeLast();
    const QString base = QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()), scalars.size());
    if (commonPasswords().contains(lower) || (Graphemes::count(base) >= 6 && commonPasswords().contains(base)))
        a.problems.append(QStringLiteral("That's a very common password."));

    // Shorter passwords already have their length problem. "abababab" fails with two distinct
    // characters, "abcdefgh" as a sequence.
    if (n >= 8) {
        const QStringList lowerCharacters = Graphemes::split(lower);
        const QSet<QString> distinct(lowerCharacters.begin(), lowerCharacters.end());
        if (distinct.size() <= 3 || isSequential(lower))
            a.problems.append(QStringLiteral("Avoid repeated or sequential characters."));
    }

    bool hasLower = false, hasUpper = false, hasDigit = false, hasOther = false;
    for (const QString &c : characters) {
        const char32_t s = firstScalar(c);
        if (QChar::isLower(s))
            hasLower = true;
        else if (QChar::isUpper(s))
            hasUpper = true;
        if (QChar::isNumber(s))
            hasDigit = true;
        if (!QChar::isLetter(s) && !QChar::isNumber(s))
            hasOther = true;
    }
    int pool = (hasLower ? 26 : 0) + (hasUpper ? 26 : 0) + (hasDigit ? 10 : 0) + (hasOther ? 33 : 0);
    // Reached by an empty password or one of letters without case. log2(0) is minus infinity; a
    // pool of 1 gives 0 bits.
    if (pool == 0)
        pool = 1;
    // Twelve lower-case letters give 12 × log2(26), about 56 bits and score 2; sixteen give about
    // 75.2 and score 4.
    const double bits = double(n) * std::log2(double(pool));
    a.score = bits >= 75 ? 4 : bits >= 60 ? 3 : bits >= 45 ? 2 : bits >= 30 ? 1 : 0;

    if (!a.problems.isEmpty()) {
        // A password with a problem is "Weak" at best, however long it is.
        if (a.score >= 1)
            a.score = 1;
    } else if (a.score < 3) {
        a.tip = QStringLiteral("Tip: longer is stronger. A few unrelated words, like \u201Ckettle maple bicycle\u201D, works well.");
    }
    return a;
}

bool PasswordPolicy::rangeListsRemainder(const QByteArray &body, const QString &remainder)
{
    static const QRegularExpression newlines(QStringLiteral("\r\n|[\n\v\f\r\u0085\u2028\u2029]"));
    const QString text = QString::fromUtf8(body);
    for (const QString &line : text.split(newlines, Qt::SkipEmptyParts)) {
        const QStringList pieces = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // The comparison is case-sensitive, which is why `isBreached` upper-cases its digest.
        if (pieces.size() != 2 || pieces[0] != remainder)
            continue;
        QString count = pieces[1];
        while (!count.isEmpty() && (count.front() == QLatin1Char(' ') || count.front() == QLatin1Char('\t')))
            count.remove(0, 1);
        while (!count.isEmpty() && (count.back() == QLatin1Char(' ') || count.back() == QLatin1Char('\t')))
            count.chop(1);
        bool ok = false;
        const qlonglong value = count.toLongLong(&ok, 10);
        // Padding entries carry a count of 0, so a matching line alone is no proof of a breach.
        if (ok && value > 0)
            return true;
    }
    return false;
}

// Sends only the first 5 of the SHA-1's 40 hex digits and compares the other 35 here. nullopt
// means the check could not be made, which is not the same as false.
void PasswordPolicy::isBreached(const QString &password, QObject *context, std::function<void(std::optional<bool>)> done)
{
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
    const QString prefix = digest.left(5);
    const QString remainder = digest.mid(5);

    const QUrl base = Endpoints::breachedPasswordService();
    if (base.isEmpty() || !base.isValid()) {
        // Deferred so that `done` does not run before this call returns.
        QTimer::singleShot(0, context, [done] { done(std::nullopt); });
        return;
    }
    QString root = base.toString(QUrl::StripTrailingSlash);
    QNetworkRequest request(QUrl(root + QStringLiteral("/range/") + prefix));
    request.setRawHeader("Add-Padding", "true");
    HttpClient::get(request, 10000, kMaxRangeBytes, context, [done, remainder](const HttpResult &r) {
        if (r.status != 200 || r.timedOut || r.cancelled) {
            done(std::nullopt);
            return;
        }
        done(rangeListsRemainder(r.body, remainder));
    });
}
