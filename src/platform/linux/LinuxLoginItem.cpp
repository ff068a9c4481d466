#include "LinuxLoginItem.h"

#include "DesktopEntryExec.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::NotRegistered;
    // A present entry can be switched off without being removed.
    for (const QByteArray &raw : file.readAll().split('\n')) {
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
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("could not create %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return AtomicFile::finish(file, entryText(m_executable, m_launchMark).toUtf8(), error);
}

bool LinuxLoginItem::unregisterItem(QString *error)
{
    QFile file(entryPath());
    if (!file.exists())
        return true;
    if (!file.remove()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
