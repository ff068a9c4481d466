#include "LinuxWebAuthSession.h"

#include "ApplicationEntry.h"

#include <QProcess>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPlatform, "sarvel.platform")
} // namespace

LinuxWebAuthSession::LinuxWebAuthSession(QString executable, QString applicationsFolder)
    : m_executable(std::move(executable)), m_applications(std::move(applicationsFolder))
{}

QString LinuxWebAuthSession::desktopEntry(const QString &executable, const QStringList &extraSchemes)
{
    return ApplicationEntry::text(executable, extraSchemes);
}

QString LinuxWebAuthSession::desktopEntryPath() const
{
    return ApplicationEntry::path(m_applications);
}

bool LinuxWebAuthSession::writeDesktopEntry() const
{
    return ApplicationEntry::write(desktopEntryPath(), desktopEntry(m_executable, m_extraSchemes));
}

bool LinuxWebAuthSession::openInBrowser(const QUrl &url)
{
    if (!writeDesktopEntry())
        qCWarning(lcPlatform, "LinuxWebAuthSession: could not write %s", qPrintable(desktopEntryPath()));
    else {
        QStringList args = {QStringLiteral("default"), QStringLiteral("sarvel.desktop"), QStringLiteral("x-scheme-handler/sarvel")};
        for (const QString &scheme : m_extraSchemes)
            args << QStringLiteral("x-scheme-handler/") + scheme;
        QProcess::startDetached(QStringLiteral("xdg-mime"), args);
    }
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}
