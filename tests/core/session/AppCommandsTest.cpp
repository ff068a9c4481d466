#include "SessionFixture.h"

#include "session/AppCommands.h"

namespace {
class AppCommandsTest : public SessionTest
{};

TEST_F(AppCommandsTest, TheMenusListEveryCommandInOrderWithItsKeys)
{
    AppCommands commands(state.get(), nullptr);
    QStringList rows;
    for (const QVariant &v : commands.commands()) {
        const QVariantMap c = v.toMap();
        rows << QStringList{c.value("id").toString(), c.value("menu").toString(), c.value("title").toString(),
                            c.value("shortcut").toString()}
                    .join(" | ");
    }
    const QStringList expected = {
        "file.toggleTimer | File | Start Focus | Ctrl+N",
        "file.newNote | File | New Note... | Ctrl+Shift+N",
        "file.quit | File | Quit Sarvel | Ctrl+Q",
        "navigate.dashboard | Navigate | New (Dashboard) | Ctrl+1",
        "navigate.artifacts | Navigate | Artifacts | Ctrl+2",
        "navigate.customize | Navigate | Customize | Ctrl+4",
        "navigate.focus | Navigate | Focus Session | Ctrl+5",
        "navigate.calendar | Navigate | Calendar | Ctrl+6",
        "navigate.analytics | Navigate | Analytics | Ctrl+7",
        "focus.toggleTimer | Focus | Start Focus | Ctrl+Shift+P",
        "focus.toggleShield | Focus | Toggle Focus Shield | Ctrl+Shift+S",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(commands.keys().size(), expected.size());
}

TEST_F(AppCommandsTest, NavigateCommandsSelectTheirTabs)
{
    AppCommands commands(state.get(), nullptr);
    // "Analytics" is the habit tracker's tab; "Customize" selects the settings by its other tab.
    const QList<QPair<QString, QString>> cases = {
        {"navigate.calendar", "calendar"},   {"navigate.dashboard", "dashboard"}, {"navigate.artifacts", "artifacts"},
        {"navigate.customize", "customize"}, {"navigate.focus", "focus"},         {"navigate.analytics", "analytics"},
    };
    for (const auto &[id, tab] : cases) {
        commands.trigger(id);
        EXPECT_EQ(state->selectedTab(), tab) << id.toStdString();
    }
    // Not a command: nothing changes.
    for (const QString id : {"navigate.usage", "navigate.", "navigate.settings"}) {
        commands.trigger(id);
        EXPECT_EQ(state->selectedTab(), "analytics") << id.toStdString();
    }
}
} // namespace
