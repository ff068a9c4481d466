#include "DesktopAnimationSetting.h"

#include "design/MotionPreference.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");
} // namespace

DesktopAnimationSetting::DesktopAnimationSetting(MotionPreference *target, QObject *parent)
    : QObject(parent), m_target(target)
{
}

void DesktopAnimationSetting::ensureWatching(MotionPreference *target)
{
    static QPointer<DesktopAnimationSetting> reader;
    if (reader || !target)
        return;
    reader = new DesktopAnimationSetting(target, target);
    reader->start();
}

std::optional<bool> DesktopAnimationSetting::parseValue(const QVariant &value)
{
    QVariant v = value;
    // The portal's Read wraps the value in one more variant than its signal does.
    for (int depth = 0; depth < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    if (v.userType() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

std::optional<bool> DesktopAnimationSetting::parseGsettings(const QByteArray &output)
{
    const QByteArray t = output.trimmed();
    if (t == "true")
        return true;
    if (t == "false")
        return false;
    return std::nullopt;
}

void DesktopAnimationSetting::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        readWithGsettings();
        return;
    }
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kNamespace << kKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusPendingReply<QVariant> reply = *w;
        const std::optional<bool> enabled = reply.isError() ? std::nullopt : parseValue(reply.value());
        if (enabled)
            m_target->setDesktopAnimationsEnabled(enabled);
        else
            readWithGsettings();
    });
}

void DesktopAnimationSetting::onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
{
    if (ns != kNamespace || key != kKey)
        return;
    if (const auto enabled = parseValue(value.variant()))
        m_target->setDesktopAnimationsEnabled(enabled);
}

void DesktopAnimationSetting::readWithGsettings()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty())
        return;
    auto *proc = new QProcess(this);
    connect(proc, &QProcess::finished, this, [this, proc](int code, QProcess::ExitStatus status) {
        proc->deleteLater();
        if (status == QProcess::NormalExit && code == 0) {
            if (const auto enabled = parseGsettings(proc->readAllStandardOutput()))
                m_target->setDesktopAnimationsEnabled(enabled);
        }
    });
    proc->start(tool, {QStringLiteral("get"), kNamespace, kKey});
}
