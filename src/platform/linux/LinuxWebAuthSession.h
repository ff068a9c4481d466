#pragma once

#include "platform/WebAuthSession.h"

#include <QString>
#include <QStringList>

// The browser step of a web sign-in on Linux: the user's "sarvel.desktop" entry makes this
// application the handler of "sarvel:" addresses, and the system browser opens the page. The
// browser then starts a second copy with the callback address, which hands it to this one.
class LinuxWebAuthSession : public WebAuthSession
{
public:
    // `executable` is what the desktop entry starts; `applicationsFolder` holds the entry
    // (the user's "applications" data folder when empty).
    explicit LinuxWebAuthSession(QString executable, QString applicationsFolder = QString());

    bool isAvailable() const override { return true; }

    // The entry's text for an executable path, quoted as desktop entries require. The entry
    // also handles `extraSchemes` (a sign-in whose callback comes back under its own scheme).
    static QString desktopEntry(const QString &executable, const QStringList &extraSchemes = {});
    void setExtraSchemes(const QStringList &schemes) { m_extraSchemes = schemes; }
    // Writes the entry when it differs; false when it cannot be written.
    bool writeDesktopEntry() const;
    QString desktopEntryPath() const;

protected:
    bool openInBrowser(const QUrl &url) override;

private:
    QString m_executable;
    QString m_applications;
    QStringList m_extraSchemes;
};
