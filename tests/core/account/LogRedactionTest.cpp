#include "foundation/LogRedaction.h"

#include <gtest/gtest.h>

TEST(LogRedactionTest, SecretsNeverSurvive)
{
    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1c2VyLTEiLCJhYWwiOiJhYWwxIn0.c2lnbmF0dXJlLXRleHQ");
    struct Case
    {
        QString line;
        QString secret;
    };
    const Case cases[] = {
        {"AuthManager: reply " + jwt, jwt},
        {R"(body {"access_token":"abc-123-secret","expires_in":3600})", "abc-123-secret"},
        {R"(body {"refresh_token": "rt-secret-9"})", "rt-secret-9"},
        {"grant_type=password&password=hunter2hunter2", "hunter2hunter2"},
        {"POST /auth/v1/verify token=482913", "482913"},
        {R"({"code":"771204"})", "771204"},
        {"opened sarvel://auth-callback?code=goog-code-55&state=1", "goog-code-55"},
        {"Authorization: Bearer opaque-bearer-value", "opaque-bearer-value"},
        {R"({"nonce":"554433"})", "554433"},
    };
    for (const Case &c : cases) {
        const QString out = LogRedaction::redact(c.line);
        EXPECT_FALSE(out.contains(c.secret)) << out.toStdString();
        EXPECT_TRUE(out.contains("[redacted]")) << out.toStdString();
    }
    EXPECT_EQ(LogRedaction::redact("SessionGuards: window shown at 10:42"), "SessionGuards: window shown at 10:42");
    EXPECT_EQ(LogRedaction::redact(R"({"error_code":"same_password"})"), R"({"error_code":"same_password"})");
}
