#include "UsageCategories.h"

#include "foundation/DesktopIdAliases.h"

#include <QHash>
#include <QUrl>

namespace UsageCategories {

namespace {

struct SiteRow
{
    QString host;
    Category category;
    QStringList titleNames; // how the site ends its page titles
};

const QList<SiteRow> &siteRows()
{
    using C = Category;
    static const QList<SiteRow> rows = {
        {QStringLiteral("instagram.com"), C::Social, {QStringLiteral("Instagram")}},
        {QStringLiteral("facebook.com"), C::Social, {QStringLiteral("Facebook")}},
        {QStringLiteral("x.com"), C::Social, {QStringLiteral("X")}},
        {QStringLiteral("twitter.com"), C::Social, {QStringLiteral("Twitter")}},
        {QStringLiteral("tiktok.com"), C::Social, {QStringLiteral("TikTok")}},
        {QStringLiteral("reddit.com"), C::Social, {QStringLiteral("Reddit"), QStringLiteral("Reddit - Dive into anything")}},
        {QStringLiteral("snapchat.com"), C::Social, {QStringLiteral("Snapchat")}},
        {QStringLiteral("linkedin.com"), C::Social, {QStringLiteral("LinkedIn")}},
        {QStringLiteral("threads.net"), C::Social, {QStringLiteral("Threads")}},
        {QStringLiteral("threads.com"), C::Social, {}},
        {QStringLiteral("pinterest.com"), C::Social, {QStringLiteral("Pinterest")}},
        {QStringLiteral("tumblr.com"), C::Social, {QStringLiteral("Tumblr")}},
        {QStringLiteral("bsky.app"), C::Social, {QStringLiteral("Bluesky")}},
        {QStringLiteral("discord.com"), C::Social, {QStringLiteral("Discord")}},
        {QStringLiteral("messenger.com"), C::Social, {QStringLiteral("Messenger")}},
        {QStringLiteral("web.whatsapp.com"), C::Social, {QStringLiteral("WhatsApp")}},
        {QStringLiteral("web.telegram.org"), C::Social, {QStringLiteral("Telegram Web"), QStringLiteral("Telegram")}},
        {QStringLiteral("mastodon.social"), C::Social, {QStringLiteral("Mastodon")}},
        {QStringLiteral("youtube.com"), C::Entertainment, {QStringLiteral("YouTube")}},
        {QStringLiteral("netflix.com"), C::Entertainment, {QStringLiteral("Netflix")}},
        {QStringLiteral("twitch.tv"), C::Entertainment, {QStringLiteral("Twitch")}},
        {QStringLiteral("hulu.com"), C::Entertainment, {QStringLiteral("Hulu")}},
        {QStringLiteral("disneyplus.com"), C::Entertainment, {QStringLiteral("Disney+")}},
        {QStringLiteral("primevideo.com"), C::Entertainment, {QStringLiteral("Prime Video")}},
        {QStringLiteral("max.com"), C::Entertainment, {QStringLiteral("Max")}},
        {QStringLiteral("spotify.com"), C::Entertainment, {QStringLiteral("Spotify"), QStringLiteral("Spotify – Web Player")}},
        {QStringLiteral("github.com"), C::Development, {QStringLiteral("GitHub")}},
        {QStringLiteral("stackoverflow.com"), C::Development, {QStringLiteral("Stack Overflow")}},
        {QStringLiteral("developer.apple.com"), C::Development, {QStringLiteral("Apple Developer")}},
        {QStringLiteral("gitlab.com"), C::Development, {QStringLiteral("GitLab")}},
        {QStringLiteral("docs.google.com"), C::Productivity, {QStringLiteral("Google Docs")}},
        {QStringLiteral("drive.google.com"), C::Productivity, {QStringLiteral("Google Drive")}},
        {QStringLiteral("mail.google.com"), C::Productivity, {QStringLiteral("Gmail")}},
        {QStringLiteral("calendar.google.com"), C::Productivity, {QStringLiteral("Google Calendar")}},
        {QStringLiteral("notion.so"), C::Productivity, {QStringLiteral("Notion")}},
        {QStringLiteral("instructure.com"), C::Productivity, {QStringLiteral("Canvas LMS")}},
        {QStringLiteral("claude.ai"), C::Productivity, {QStringLiteral("Claude")}},
        {QStringLiteral("chatgpt.com"), C::Productivity, {QStringLiteral("ChatGPT")}},
        {QStringLiteral("perplexity.ai"), C::Productivity, {QStringLiteral("Perplexity")}},
        {QStringLiteral("figma.com"), C::Productivity, {QStringLiteral("Figma")}},
    };
    return rows;
}

const QHash<QString, Category> &appOverrides()
{
    using C = Category;
    static const QHash<QString, Category> table = {
        {QStringLiteral("com.apple.MobileSMS"), C::Social},
        {QStringLiteral("com.apple.FaceTime"), C::Social},
        {QStringLiteral("com.hnc.Discord"), C::Social},
        {QStringLiteral("net.whatsapp.WhatsApp"), C::Social},
        {QStringLiteral("desktop.WhatsApp"), C::Social},
        {QStringLiteral("ru.keepcoder.Telegram"), C::Social},
        {QStringLiteral("org.telegram.desktop"), C::Social},
        {QStringLiteral("com.facebook.archon"), C::Social},
        {QStringLiteral("com.apple.Music"), C::Entertainment},
        {QStringLiteral("com.spotify.client"), C::Entertainment},
        {QStringLiteral("com.apple.TV"), C::Entertainment},
        {QStringLiteral("com.apple.podcasts"), C::Entertainment},
        {QStringLiteral("com.apple.dt.Xcode"), C::Development},
        {QStringLiteral("com.microsoft.VSCode"), C::Development},
        {QStringLiteral("com.todesktop.230313mzl4w4u92"), C::Development},
        {QStringLiteral("com.apple.Terminal"), C::Development},
        {QStringLiteral("com.googlecode.iterm2"), C::Development},
        {QStringLiteral("dev.warp.Warp-Stable"), C::Development},
        {QStringLiteral("com.tinyspeck.slackmacgap"), C::Productivity},
        {QStringLiteral("com.apple.mail"), C::Productivity},
        {QStringLiteral("com.apple.iCal"), C::Productivity},
        {QStringLiteral("com.apple.Notes"), C::Productivity},
        {QStringLiteral("com.apple.reminders"), C::Productivity},
        {QStringLiteral("notion.id"), C::Productivity},
    };
    return table;
}

struct BrowserRow
{
    QString id;
    Browser browser;
};

const QList<BrowserRow> &browserRows()
{
    const QStringList chromeTitles{QStringLiteral("Google Chrome")};
    static const QList<BrowserRow> rows = {
        {QStringLiteral("com.apple.Safari"), {QStringLiteral("Safari"), {}}},
        {QStringLiteral("com.google.Chrome"), {QStringLiteral("Google Chrome"), chromeTitles}},
        // Debian's Chromium, which takes the Sarvel extension without a store.
        {QStringLiteral("org.chromium.Chromium"),
         {QStringLiteral("Chromium"), {QStringLiteral("Chromium")}}},
        {QStringLiteral("ai.perplexity.comet"), {QStringLiteral("Comet"), {QStringLiteral("Comet")}}},
        {QStringLiteral("company.thebrowser.Browser"), {QStringLiteral("Arc"), {}}},
        {QStringLiteral("com.brave.Browser"), {QStringLiteral("Brave"), {QStringLiteral("Brave")}}},
        {QStringLiteral("com.microsoft.edgemac"),
         {QStringLiteral("Microsoft Edge"),
          {QStringLiteral("Microsoft\u200B Edge"), QStringLiteral("Microsoft Edge")}}},
        // The browsers of this desktop that the original table does not know.
        {QStringLiteral("com.vivaldi.Vivaldi"), {QStringLiteral("Vivaldi"), {QStringLiteral("Vivaldi")}}},
        {QStringLiteral("org.mozilla.firefox"),
         {QStringLiteral("Firefox"),
          {QStringLiteral("Mozilla Firefox Private Browsing"), QStringLiteral("Mozilla Firefox")}}},
    };
    return rows;
}

} // namespace

QString rawValue(Category c)
{
    switch (c) {
    case Category::Social:
        return QStringLiteral("social");
    case Category::Entertainment:
        return QStringLiteral("entertainment");
    case Category::Productivity:
        return QStringLiteral("productivity");
    case Category::Development:
        return QStringLiteral("development");
    case Category::Web:
        return QStringLiteral("web");
    case Category::Other:
        return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

std::optional<Category> fromRawValue(const QString &raw)
{
    for (Category c : allCategories()) {
        if (rawValue(c) == raw)
            return c;
    }
    return std::nullopt;
}

const QList<Category> &allCategories()
{
    static const QList<Category> all = {Category::Social,      Category::Entertainment, Category::Productivity,
                                        Category::Development, Category::Web,           Category::Other};
    return all;
}

std::optional<Browser> browser(const QString &bundleID)
{
    const QString id = DesktopIdAliases::canonical(bundleID);
    for (const BrowserRow &row : browserRows()) {
        if (row.id == id)
            return row.browser;
    }
    return std::nullopt;
}

const QStringList &scriptableBrowserIDs()
{
    static const QStringList ids = {
        QStringLiteral("com.apple.Safari"),    QStringLiteral("com.google.Chrome"),
        QStringLiteral("ai.perplexity.comet"), QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.brave.Browser"),   QStringLiteral("com.microsoft.edgemac"),
    };
    return ids;
}

std::optional<Category> overrideCategory(const QString &bundleID)
{
    const auto &table = appOverrides();
    const auto it = table.find(DesktopIdAliases::canonical(bundleID));
    if (it == table.end())
        return std::nullopt;
    return it.value();
}

std::optional<Category> categoryForDomain(const QString &host)
{
    for (const SiteRow &row : siteRows()) {
        if (host == row.host || host.endsWith(QLatin1Char('.') + row.host))
            return row.category;
    }
    return std::nullopt;
}

Category categoryForAppStoreType(const std::optional<QString> &type)
{
    if (!type)
        return Category::Other;
    QString left = *type;
    left.remove(QStringLiteral("public.app-category."));
    static const QStringList entertainment = {QStringLiteral("entertainment"), QStringLiteral("games"), QStringLiteral("video"),
                                              QStringLiteral("music"), QStringLiteral("sports")};
    static const QStringList productivity = {QStringLiteral("productivity"), QStringLiteral("business"),
                                             QStringLiteral("education"),    QStringLiteral("reference"),
                                             QStringLiteral("finance"),      QStringLiteral("graphics-design"),
                                             QStringLiteral("photography")};
    if (left == QLatin1String("social-networking"))
        return Category::Social;
    if (entertainment.contains(left) || left.endsWith(QLatin1String("-games")))
        return Category::Entertainment;
    if (left == QLatin1String("developer-tools"))
        return Category::Development;
    if (productivity.contains(left))
        return Category::Productivity;
    return Category::Other;
}

std::optional<QString> domainOfAddress(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString host = url.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return host;
}

std::optional<QString> replyFromWindowTitle(const std::optional<QString> &title, const Browser &browser)
{
    if (!title)
        return QString();
    QString page = title->trimmed();
    for (const QString &suffix : browser.titleSuffixes) {
        bool cut = false;
        for (const QString &dash : {QStringLiteral(" - "), QStringLiteral(" \u2014 "), QStringLiteral(" \u2013 ")}) {
            if (page.endsWith(dash + suffix)) {
                page.chop(dash.size() + suffix.size());
                cut = true;
                break;
            }
        }
        if (cut)
            break;
        if (page == suffix) {
            page.clear();
            break;
        }
    }
    page = page.trimmed();
    // Some browsers show the address itself as the title of a page that has none.
    if (page.startsWith(QLatin1String("https://")) || page.startsWith(QLatin1String("http://"))) {
        if (!page.contains(QLatin1Char(' ')))
            return page;
    }
    for (const SiteRow &row : siteRows()) {
        for (const QString &name : row.titleNames) {
            if (page == name)
                return QStringLiteral("https://") + row.host + QLatin1Char('/');
            for (const QString &sep : {QStringLiteral(" - "), QStringLiteral(" | "), QStringLiteral(" / ")}) {
                if (page.endsWith(sep + name))
                    return QStringLiteral("https://") + row.host + QLatin1Char('/');
            }
        }
    }
    return std::nullopt;
}

} // namespace UsageCategories
