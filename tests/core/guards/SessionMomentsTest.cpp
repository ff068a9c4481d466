#include "guards/SessionMoments.h"

#include <gtest/gtest.h>

namespace {
// Stands in for the session state's note check.
std::optional<QString> check(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() < 6)
        return QStringLiteral("Write a few words about why you're pausing.");
    if (t == QLatin1String("aaaaaaaa"))
        return QStringLiteral("That doesn't look like a reason. Say what's going on.");
    return std::nullopt;
}
} // namespace

TEST(PauseReasonPromptTest, ConfirmAndHintTable)
{
    using namespace PauseReasonPrompt;
    struct Case
    {
        QString reason;
        QString text;
        bool can;
        QString hint;
        QString confirm;
    };
    const Case cases[] = {
        {"", "", false, "The timer keeps running until you choose.", "Pause"},
        {"Need a break", "", true, "The timer keeps running until you choose.", "Pause"},
        {"Finished early", "", true, "The timer keeps running until you choose.", "Finish Session"},
        {"Other", " \n ", false, "Type a reason to pause. The timer keeps running until you do.", "Pause"},
        {"Other", "tired", false, "Write a few words about why you're pausing.", "Pause"},
        {"Other", "aaaaaaaa", false, "That doesn't look like a reason. Say what's going on.", "Pause"},
        {"Other", "my sister needs help", true, "The timer keeps running until you pause.", "Pause"},
        {"Something else", "", false, "The timer keeps running until you choose.", "Pause"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(canConfirm(c.reason, c.text, check), c.can) << c.reason.toStdString() << "/" << c.text.toStdString();
        EXPECT_EQ(hint(c.reason, c.text, check), c.hint) << c.reason.toStdString();
        EXPECT_EQ(confirmLabel(c.reason), c.confirm);
    }
    EXPECT_EQ(reasons().size(), 5);
    for (const QString &r : reasons())
        EXPECT_EQ(asksForNote(r), r == "Other") << r.toStdString();
    EXPECT_EQ(note("Other", "  call from school \n"), std::optional<QString>("call from school"));
    EXPECT_FALSE(note("Interrupted", "ignored").has_value());
}

TEST(PauseReasonPromptTest, StatusLine)
{
    EXPECT_EQ(PauseReasonPrompt::statusLine(3725, ""), "62:05 left");
    EXPECT_EQ(PauseReasonPrompt::statusLine(5700, "Essay"), "95:00 left on Essay");
    EXPECT_EQ(PauseReasonPrompt::statusLine(-3, ""), "0:00 left");
}

TEST(CelebrationTest, FiguresTitleAndAnnouncement)
{
    using namespace Celebration;
    EXPECT_EQ(stats({"", 25, 0, 0, 0, false}), QStringList{"25 min focused"});
    EXPECT_EQ(stats({"", 0, 0, 0, 0, false}), QStringList{"0 min focused"});
    EXPECT_EQ(stats({"", 30, 0, 4, 1, false}), (QStringList{"30 min focused", "0 of 4 steps done", "1 distraction blocked"}));
    EXPECT_EQ(stats({"", 30, 2, 3, 2, false}).last(), "2 distractions blocked");
    EXPECT_EQ(title({"", 1, 0, 0, 0, true}), "Finished early");
    EXPECT_EQ(title({"", 1, 0, 0, 0, false}), "Session complete");
    EXPECT_EQ(announcement({"", 25, 0, 0, 0, false}), "Session complete. 25 min focused.");
    EXPECT_EQ(announcement({"", 10, 1, 2, 3, true}), "Finished early. 10 min focused, 1 of 2 steps done, 3 distractions blocked.");
}
