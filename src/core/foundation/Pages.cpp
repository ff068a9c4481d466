#include "Pages.h"

namespace Pages {

using L = QLatin1String;

const QList<Page> &all()
{
    static const QList<Page> pages = {
        {.id = L("dashboard"),
         .tabs = {L("dashboard"), L("new")},
         .sidebarTitle = L("New"),
         .sidebarSymbol = L("plus.circle.fill"),
         .sidebarDividerAfter = true,
         .railId = L("new"),
         .railTitle = L("New"),
         .accentKey = L("rose"),
         .tintDarkening = 0.88,
         .commandTab = L("dashboard"),
         .commandTitle = L("New (Dashboard)"),
         .commandDigit = 1,
         .assistantWord = L("home"),
         .spokenTitle = L("Home")},
        {.id = L("focus"),
         .tabs = {L("focus"), L()},
         .sidebarTitle = L("Focus Session"),
         .sidebarSymbol = L("bolt.fill"),
         .railId = L("focus"),
         .railTitle = L("Focus"),
         .accentKey = L("violet"),
         .tintDarkening = 0.85,
         .tintOpacity = 0.55,
         .commandTab = L("focus"),
         .commandTitle = L("Focus Session"),
         .commandDigit = 5,
         .assistantWord = L("focus"),
         .spokenTitle = L("Focus")},
        {.id = L("assistant"),
         .tabs = {L("assistant"), L()},
         .sidebarTitle = L("Assistant"),
         .sidebarSymbol = L("waveform"),
         .railId = L("assistant"),
         .railTitle = L("Assistant"),
         .accentKey = L("coral"),
         .assistantWord = L("assistant"),
         .spokenTitle = L("Assistant")},
        {.id = L("calendar"),
         .tabs = {L("calendar"), L()},
         .sidebarTitle = L("Calendar"),
         .sidebarSymbol = L("calendar"),
         .railId = L("calendar"),
         .railTitle = L("Calendar"),
         .accentKey = L("mint"),
         .commandTab = L("calendar"),
         .commandTitle = L("Calendar"),
         .commandDigit = 6,
         .assistantWord = L("calendar"),
         .spokenTitle = L("Calendar")},
        // The habit tracker: its tab is "analytics", while the rail's and the assistant's
        // "analytics" are the screen-time page below.
        {.id = L("analytics"),
         .tabs = {L("analytics"), L()},
         .markedBy = L("habits"),
         .sidebarTitle = L("Habit Tracker"),
         .sidebarSymbol = L("flame.fill"),
         .railId = L("habits"),
         .railTitle = L("Habits"),
         .accentKey = L("amber"),
         .commandTab = L("analytics"),
         .commandTitle = L("Analytics"),
         .commandDigit = 7,
         .assistantWord = L("habits"),
         .spokenTitle = L("Habit Tracker")},
        {.id = L("usage"),
         .tabs = {L("usage"), L()},
         .sidebarTitle = L("Analytics"),
         .sidebarSymbol = L("chart.bar.xaxis"),
         .railId = L("analytics"),
         .railTitle = L("Analytics"),
         .accentKey = L("sky"),
         .assistantWord = L("analytics"),
         .spokenTitle = L("Analytics")},
        {.id = L("artifacts"),
         .tabs = {L("artifacts"), L("notes")},
         .sidebarTitle = L("Notes & Reminders"),
         .sidebarSymbol = L("note.text"),
         .railId = L("notes"),
         .railTitle = L("Notes"),
         .accentKey = L("plum"),
         .commandTab = L("artifacts"),
         .commandTitle = L("Artifacts"),
         .commandDigit = 2,
         .assistantWord = L("notes"),
         .spokenTitle = L("Notes & Reminders")},
        // Reached from the profile card and the menu, so no sidebar row.
        {.id = L("settings"),
         .tabs = {L("settings"), L("customize")},
         .railId = L("settings"),
         .railTitle = L("Settings"),
         .group = Group::Bottom,
         .accentKey = L("platinum"),
         .commandTab = L("customize"),
         .commandTitle = L("Customize"),
         .commandDigit = 4,
         .assistantWord = L("settings"),
         .spokenTitle = L("Settings")},
        {.id = L("admin"),
         .tabs = {L("admin"), L()},
         .sidebarTitle = L("Admin"),
         .sidebarSymbol = L("lock.shield"),
         .railId = L("admin"),
         .railTitle = L("Admin"),
         .group = Group::Admin},
    };
    return pages;
}

QString Page::commandId() const
{
    return QLatin1String("navigate.") + commandTab;
}

QString Page::shortcut() const
{
    return QStringLiteral("Ctrl+%1").arg(commandDigit);
}

const Page *byId(const QString &id)
{
    for (const Page &p : all()) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

const Page *shownFor(const QString &tab)
{
    for (const Page &p : all()) {
        if (p.group != Group::Admin && p.showsFor(tab))
            return &p;
    }
    return nullptr;
}

const Page *markedFor(const QString &tab)
{
    for (const Page &p : all()) {
        if (p.marks(tab))
            return &p;
    }
    return nullptr;
}

bool shows(const QString &tab, QLatin1String id)
{
    const Page *page = shownFor(tab);
    return page && page->id == id;
}

} // namespace Pages
