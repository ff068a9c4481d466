#pragma once

#include <QList>
#include <QString>
#include <optional>

// The fixed tables that give measured time its category, and the reading of the front tab's
// site: from the browser's reply, or here from the title of its active window.
namespace UsageCategories {

enum class Category { Social, Entertainment, Productivity, Development, Web, Other };

QString rawValue(Category c);
std::optional<Category> fromRawValue(const QString &raw);
const QList<Category> &allCategories();

struct Browser
{
    QString name; // what the blocked list holds and the analytics page shows
    // How the browser ends its window titles (after " - ", " — " or " – ").
    QStringList titleSuffixes;
};

// The browser of an application id (desktop ids are mapped to the original ones first);
// none for any other application.
std::optional<Browser> browser(const QString &bundleID);
// The application ids of the original browser table, in their order.
const QStringList &scriptableBrowserIDs();

// The fixed category of a known application, none when it is not in the table.
std::optional<Category> overrideCategory(const QString &bundleID);

// The category of a listed site or of a subdomain of one; none for any other host.
std::optional<Category> categoryForDomain(const QString &host);
// The category of an App Store category type ("public.app-category.games"); none gives other.
Category categoryForAppStoreType(const std::optional<QString> &type);

// The site of an address: its host, lowercased, with one leading "www." taken off; none when
// the text is empty, not an address or has no host.
std::optional<QString> domainOfAddress(const QString &text);

// What stands in for the front tab's address, read from the active window's title: an http(s)
// address in the title gives itself; a page name ending in a listed site's name gives that
// site's address; no window gives the empty text; anything else gives nothing.
std::optional<QString> replyFromWindowTitle(const std::optional<QString> &title, const Browser &browser);

} // namespace UsageCategories
