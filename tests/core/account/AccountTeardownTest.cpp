// The teardown after an account's deletion: one fixed order of named steps, bound by name.
#include "account/AccountTeardown.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(AccountTeardownTable, NamesElevenStepsInOrder)
{
    const auto &t = AccountTeardown::table();
    ASSERT_EQ(t.size(), 11u);
    QStringList names;
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].number, int(i) + 1);
        names.append(QString::fromLatin1(t[i].name));
    }
    // The application state goes first; the account's files and keys last, once every service
    // that could write them again has let them go.
    EXPECT_EQ(names,
              (QStringList{"session state", "habits", "screen time", "listening counters", "voice assistant", "assistant history",
                           "assignments source", "AI key", "ElevenLabs key", "pending notifications", "local data"}));
    EXPECT_EQ(AccountTeardown::stepNamed("AI key"), 8);
    EXPECT_FALSE(AccountTeardown::stepNamed("ai key")) << "names are exact";
    EXPECT_FALSE(AccountTeardown::stepNamed("session"));
}

TEST(AccountTeardownTable, RunsTheBoundStepsInTableOrderForTheDeletedAccount)
{
    AccountTeardown teardown;
    EXPECT_FALSE(teardown.bind("nope", [](const QString &) {}));
    QStringList ran;
    // Bound out of order, two left unbound: the table decides the order, unbound steps are skipped.
    for (const char *name : {"local data", "AI key", "session state", "voice assistant", "pending notifications",
                             "assignments source", "ElevenLabs key", "screen time", "listening counters"}) {
        ASSERT_TRUE(teardown.bind(name, [&ran, name](const QString &id) { ran.append(QString::fromLatin1(name) + " " + id); }));
    }
    EXPECT_FALSE(teardown.isBound("habits"));
    EXPECT_TRUE(teardown.isBound("local data"));
    teardown.run("user-1");
    EXPECT_EQ(ran,
              (QStringList{"session state user-1", "screen time user-1", "listening counters user-1", "voice assistant user-1",
                           "assignments source user-1", "AI key user-1", "ElevenLabs key user-1", "pending notifications user-1",
                           "local data user-1"}));

    // Binding a name again replaces its action; an empty action unbinds it.
    ran.clear();
    teardown.bind("AI key", [&ran](const QString &) { ran.append("again"); });
    teardown.bind("local data", {});
    EXPECT_FALSE(teardown.isBound("local data"));
    teardown.run("user-2");
    EXPECT_TRUE(ran.contains("again"));
    EXPECT_FALSE(ran.contains("local data user-2"));
}
