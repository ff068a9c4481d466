#include "AuthFixture.h"

#include "account/PasswordPolicy.h"

#include <QCryptographicHash>

TEST(PasswordPolicyTest, LengthCountsCharactersAsSeen)
{
    const QString family = QString::fromUtf8(
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"); // one emoji, 8 UTF-16 units
    struct Case
    {
        QString password;
        std::optional<QString> lengthProblem;
    };
    const Case cases[] = {
        {"", QString("Use at least 8 characters.")},
        {"k7#Qm2p", QString("Use at least 8 characters.")},
        {"k7#Qm2pX", std::nullopt},
        {family + "k7#Qm2", QString("Use at least 8 characters.")}, // 7 characters
        {QString("k7#Qm2pX").repeated(8), std::nullopt}, // 64
        {QString("k7#Qm2pX").repeated(8) + family, QString("Use at most 64 characters.")},
    };
    for (const Case &c : cases) {
        const auto a = PasswordPolicy::assess(c.password, "ada@example.org");
        const bool has = !a.problems.isEmpty() && a.problems.first().startsWith("Use at");
        EXPECT_EQ(has, c.lengthProblem.has_value()) << c.password.toStdString();
        if (c.lengthProblem) {
            EXPECT_EQ(a.problems.first(), *c.lengthProblem);
        }
    }
    const auto empty = PasswordPolicy::assess("", "");
    EXPECT_EQ(empty.score, 0);
    EXPECT_EQ(empty.label(), "Very weak");
    EXPECT_FALSE(empty.tip);
}

TEST(PasswordPolicyTest, StrengthOfLowerCaseRuns)
{
    // Unrelated letters: no rule fires, only the length decides.
    const QString letters = QStringLiteral("qzmxkwvjrtplhgfd");
    struct Case
    {
        int length;
        int score;
        QString label;
        bool tip;
    };
    const Case cases[] = {{8, 1, "Weak", true}, {10, 2, "Fair", true}, {13, 3, "Good", false}, {16, 4, "Strong", false}};
    for (const Case &c : cases) {
        const auto a = PasswordPolicy::assess(letters.left(c.length), "ada@example.org");
        EXPECT_TRUE(a.problems.isEmpty()) << c.length;
        EXPECT_EQ(a.score, c.score) << c.length;
        EXPECT_EQ(a.label(), c.label);
        EXPECT_EQ(a.tip.has_value(), c.tip);
    }
    EXPECT_EQ(PasswordPolicy::assess("Ab3$efGh9!kL", "").score, 4);
    EXPECT_EQ(PasswordPolicy::assess("Ab3defGh9kL", "").score, 3);
}

TEST(PasswordPolicyTest, RulesInOrder)
{
    struct Case
    {
        QString password;
        QString email;
        QStringList problems;
    };
    const Case cases[] = {
        {"SarVel", "ada@example.org", {"Use at least 8 characters.", "Don't use the app's name."}},
        {"xxADAxx-sarvel9", "ada@example.org", {"Don't use the app's name.", "Don't include your email name."}},
        {"bo-is-here-2025", "bo@example.org", {}},
        {"xyzq-pass-7", "ADA", {}},
        {"ada-lovelace-99", "ada", {"Don't include your email name."}},
        {"zz-lovelace.org-1", "@lovelace.org", {"Don't include your email name."}},
        {"zz-lovelace-1", "@lovelace.org", {}},
        {"Password123!!", "x@example.org", {"That's a very common password."}},
        {"sunshine", "x@example.org", {"That's a very common password."}},
        {"aaabbbccc", "x@example.org", {"Avoid repeated or sequential characters."}},
        {"abcdefghij", "x@example.org", {"Avoid repeated or sequential characters."}},
        {"87654321", "x@example.org", {"That's a very common password.", "Avoid repeated or sequential characters."}},
        {"abcdefhgij", "x@example.org", {}},
        {"abcdefg", "x@example.org", {"Use at least 8 characters."}},
        {"aaaaaaaa-sarvel", "aaaa@x.org", {"Don't use the app's name.", "Don't include your email name."}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PasswordPolicy::assess(c.password, c.email).problems, c.problems) << c.password.toStdString();

    const auto broken = PasswordPolicy::assess(QString("Sarvel-") + QString("k7#Qm2pX").repeated(5), "");
    EXPECT_EQ(broken.score, 1);
    EXPECT_FALSE(broken.tip);
}

TEST(PasswordPolicyTest, UncasedLettersHaveNoPool)
{
    const auto a = PasswordPolicy::assess(
        QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE5\xAD\xA6\xE7\x94\x9F\xE6\x9B\xB8\xE9\xA1\x9E\xE7\x8C\xAB"), "");
    EXPECT_TRUE(a.problems.isEmpty());
    EXPECT_EQ(a.score, 0);
    EXPECT_TRUE(a.tip);
    EXPECT_TRUE(a.tip->contains(QChar(0x201C)));
}

TEST(PasswordPolicyTest, RangeAnswerMatching)
{
    const QString rem = QStringLiteral("1E4C9B93F3F0682250B6CF8331B7EE68FD8");
    struct Case
    {
        QByteArray body;
        bool listed;
    };
    const Case cases[] = {
        {"0018A45C4D1DEF81644B54AB7F969B88D65:1\r\n" + rem.toLatin1() + ":3861493", true},
        {rem.toLatin1() + ":0\r\n", false},
        {rem.toLower().toLatin1() + ":5\r\n", false},
        {rem.toLatin1() + ": \t7 \n", true},
        {rem.toLatin1() + ":x\n" + rem.toLatin1() + ":2", true},
        {rem.toLatin1() + ":2:3\n", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PasswordPolicy::rangeListsRemainder(c.body, rem), c.listed) << c.body.toStdString();
}

class BreachCheckTest : public SarvelTest
{};

TEST_F(BreachCheckTest, SendsFiveDigitsAndGivesNoAnswerOnFailure)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    qputenv("SARVEL_PWNED_URL", server.baseUrl().toString(QUrl::StripTrailingSlash).toUtf8());
    const QString password = QStringLiteral("correct horse");
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
    auto check = [&] {
        Waiter w;
        std::optional<bool> answer = false;
        QObject context;
        PasswordPolicy::isBreached(password, &context, [&](std::optional<bool> a) {
            answer = a;
            w.fire();
        });
        EXPECT_TRUE(w.wait());
        return answer;
    };

    server.on("GET", "/range/" + digest.left(5), {200, digest.mid(5) + ":2\r\n", {{"Content-Type", "text/plain"}}});
    EXPECT_EQ(check(), std::optional<bool>(true));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, "/range/" + digest.left(5));
    EXPECT_EQ(server.requests().first().headers.value("add-padding"), "true");
    EXPECT_FALSE(server.requests().first().path.contains(digest.mid(5)));

    server.on("GET", "/range/" + digest.left(5), {200, digest.mid(5) + ":0\r\n"});
    EXPECT_EQ(check(), std::optional<bool>(false));
    for (int status : {404, 429}) {
        server.on("GET", "/range/" + digest.left(5), {status, ""});
        EXPECT_EQ(check(), std::nullopt) << status;
    }
    qunsetenv("SARVEL_PWNED_URL");
    EXPECT_EQ(check(), std::nullopt);
}
