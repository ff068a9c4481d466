#include "LaunchAtLoginCardModel.h"

#include "screentime/LaunchAtLogin.h"

#include <QDir>
#include <QStandardPaths>

LaunchAtLoginCardModel::LaunchAtLoginCardModel(LaunchAtLogin *login, QObject *parent) : QObject(parent), m_login(login)
{
    if (login)
        connect(login, &LaunchAtLogin::statusChanged, this, &LaunchAtLoginCardModel::statusChanged);
}

bool LaunchAtLoginCardModel::isOn() const
{
    return m_login && m_login->isOn();
}

bool LaunchAtLoginCardModel::showsApprovalHint() const
{
    return m_login && m_login->status() == LaunchAtLogin::Status::RequiresApproval;
}

QUrl LaunchAtLoginCardModel::startupFolder() const
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QUrl::fromLocalFile(QDir(config).filePath(QStringLiteral("autostart")));
}

void LaunchAtLoginCardModel::appeared()
{
    if (m_login)
        m_login->refresh();
}

void LaunchAtLoginCardModel::setOn(bool on)
{
    if (!m_login)
        return;
    m_login->set(on);
}
