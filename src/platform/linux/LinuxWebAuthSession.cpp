#include "LinuxWebAuthSession.h"

#include "DesktopEntryExec.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPlatform, "sarvel.platform")
} // namespace

LinuxWebAuthSession::LinuxWebAuthSession(QString executable, QString applicationsFolder)
    : m_executable(std::move(executable)), m_applications(std::move(applicationsFolder))
{}

QString LinuxWebAuthSession::desktopEntry(const QString &executable, const QStringList &extraSchemes)
{
    QString mimeTypes = QStringLiteral("x-scheme-handler/sarvel;");
    for (const QString &scheme : extraSchemes)
        mimeTypes += QStringLiteral("x-scheme-handler/") + scheme + QLatin1Char(';');
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Sarvel\n"
                          "Exec=%1 %u\n"
                          "Icon=sarvel\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=%2\n")
        .arg(execArgument(executable), mimeTypes);
}

QString LinuxWebAuthSession::desktopEntryPath() const
{
    const QString folder = !m_applications.isEmpty()
        ? m_applications
        : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("applications"));
    return QDir(folder).filePath(QStringLiteral("sarvel.desktop"));
}

bool LinuxWebAuthSession::writeDesktopEntry() const
{
    const QString path = desktopEntryPath();
    const QByteArray text = desktopEntry(m_executable, m_extraSchemes).toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return true;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return AtomicFile::finish(file, text);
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
