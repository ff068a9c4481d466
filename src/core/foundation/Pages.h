#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>
#include <array>

// The pages of the signed-in window, one row each: everything the shell, the sidebar, the rail,
// the menu, the accent themes and the assistant know of a page. A new page is a new row here,
// its view, and its Component in ShellPages.qml.
namespace Pages {

// Where the rail draws the page's icon. An admin page shows only to administrators, in the
// bottom group, and takes the whole window instead of the content panel.
enum class Group { Main, Bottom, Admin };

struct Page
{
    // The page key of the content panel and the name of its Component in ShellPages.qml; also
    // the tab the sidebar, the rail and the assistant select.
    QLatin1String id{};
    // The tabs the page switch shows this page for (the id among them).
    std::array<QLatin1String, 2> tabs{};
    // A tab the sidebar, the rail and the accent treat as this page, though the switch does not
    // show the page for it.
    QLatin1String markedBy{};
    // The expanded sidebar's row; no row when the title is empty.
    QLatin1String sidebarTitle{};
    QLatin1String sidebarSymbol{};
    bool sidebarDividerAfter = false;
    // The rail's entry (its icon is named by the id).
    QLatin1String railId{};
    QLatin1String railTitle{};
    Group group = Group::Main;
    // The accent theme's name (SquircleTokens); empty for the default theme.
    QLatin1String accentKey{};
    // How far the accent is darkened behind the panel, and the tint's opacity, while the tab is
    // the page's id.
    double tintDarkening = 0.9;
    double tintOpacity = 0.95;
    // The Navigate menu's command: it selects `commandTab` and is called "navigate." and that
    // tab; Ctrl and the digit. No command when the digit is 0.
    QLatin1String commandTab{};
    QLatin1String commandTitle{};
    int commandDigit = 0;
    // The word the assistant says in an open-page action, and the page's name in its result;
    // the assistant cannot open the page when the word is empty.
    QLatin1String assistantWord{};
    QLatin1String spokenTitle{};

    bool showsFor(const QString &tab) const { return tab == tabs[0] || (!tabs[1].isEmpty() && tab == tabs[1]); }
    bool marks(const QString &tab) const { return showsFor(tab) || (!markedBy.isEmpty() && tab == markedBy); }
    QString commandId() const;
    QString shortcut() const;
};

// In the order of the sidebar and the rail; the assistant's list of words follows it too.
const QList<Page> &all();

// The page whose id is `id`; null for none.
const Page *byId(const QString &id);
// The page the switch shows for `tab`, admin pages aside; null for none.
const Page *shownFor(const QString &tab);
// The page the sidebar, the rail and the accent treat `tab` as; null for none.
const Page *markedFor(const QString &tab);
// Whether the switch shows the page `id` for `tab`.
bool shows(const QString &tab, QLatin1String id);

// Ids used by name outside the table.
inline constexpr QLatin1String dashboard{"dashboard"};
inline constexpr QLatin1String focus{"focus"};
inline constexpr QLatin1String admin{"admin"};
// The tab of the notes page that a new note selects.
inline constexpr QLatin1String notesTab{"notes"};

} // namespace Pages
