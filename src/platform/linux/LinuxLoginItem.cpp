#include "LinuxLoginItem.h"

#include "DesktopEntryExec.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

LinuxLoginItem::LinuxLoginItem(QString executable, QString launchMark, QString configHome)
    : m_executable(std::move(executable)), m_launchMark(std::move(launchMark)), m_configHome(std::move(configHome))
{}

QString LinuxLoginItem::entryPath() const
{
    QString home = m_configHome;
    if (home.isEmpty())
        home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(home).filePath(QStringLiteral("autostart/sarvel.desktop"));
}

QString LinuxLoginItem::entryText(const QString &executable, const QString &launchMark)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Sarvel\n"
                          "Exec=env %1=1 %2\n"
                          "Icon=sarvel\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(launchMark, execArgument(executable));
}

bool LinuxLoginItem::hasExecutable() const
{
    const QFileInfo exe(m_executable);
    return !m_executable.isEmpty() && exe.isFile() && exe.isExecutable();
}

LoginItem::Status LinuxLoginItem::status() const
{
    if (!hasExecutable())
        return Status::NotFound;
    // Only a regular file of its own is an entry (nothing else there is followed or opened).
    const auto entry = RegularFile::read(entryPath(), 256 * 1024);
    if (!entry)
        return Status::NotRegistered;
    // A present entry can be switched off without being removed.
    for (const QByteArray &raw : entry->split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return Status::NotRegistered;
    }
    return Status::Enabled;
}

bool LinuxLoginItem::registerItem(QString *error)
{
    if (!hasExecutable()) {
        if (error)
            *error = QStringLiteral("the program %1 was not found").arg(m_executable);
        return false;
    }
    return RegularFile::write(entryPath(), entryText(m_executable, m_launchMark).toUtf8(), error);
}

bool LinuxLoginItem::unregisterItem(QString *error)
{
    return RegularFile::remove(entryPath(), error);
}
