#include "DesktopAnimationSetting.h"

#include "design/MotionPreference.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcUi, "sarvel.ui")
} // namespace

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
QPointer<DesktopAnimationSetting> g_reader;

QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}
} // namespace

DesktopAnimationSetting::DesktopAnimationSetting(MotionPreference *target, QObject *parent) : QObject(parent), m_target(target)
{
    m_darkPanel = m_appearance.darkPanel(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

void DesktopAnimationSetting::ensureWatching(MotionPreference *target)
{
    if (g_reader || !target)
        return;
    g_reader = new DesktopAnimationSetting(target, target);
    g_reader->start();
}

DesktopAnimationSetting *DesktopAnimationSetting::instance()
{
    return g_reader;
}

QVariant DesktopAnimationSetting::unwrap(const QVariant &value)
{
    QVariant v = value;
    // The portal's Read wraps the value in one more variant than its signal does.
    for (int depth = 0; depth < 3 && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    return v;
}

std::optional<bool> DesktopAnimationSetting::parseValue(const QVariant &value)
{
    const QVariant v = unwrap(value);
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

bool DesktopAnimationSetting::darkPanel() const
{
    return m_darkPanel;
}

void DesktopAnimationSetting::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        readFallbacks();
        return;
    }
    if (!bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QDBusMessage))))
        qCWarning(lcUi) << "DesktopAnimationSetting: couldn't follow the settings portal";
    const auto keys = DesktopAppearance::keys();
    m_pendingReads = int(keys.size());
    for (const auto &[ns, key] : keys) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
        call << ns << key;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ns = ns, key = key](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            QDBusPendingReply<QVariant> reply = *w;
            if (!reply.isError())
                apply(ns, key, reply.value());
            if (--m_pendingReads == 0)
                readFallbacks();
        });
    }
}

void DesktopAnimationSetting::onSettingChanged(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 3)
        return;
    apply(args[0].toString(), args[1].toString(), args[2]);
}

void DesktopAnimationSetting::apply(const QString &ns, const QString &key, const QVariant &value)
{
    if (m_appearance.apply(ns, key, unwrap(value)))
        publish();
}

void DesktopAnimationSetting::publish()
{
    m_target->setDesktopAnimationsEnabled(m_appearance.animationsEnabled());
    m_target->setDesktopReduceTransparency(m_appearance.reduceTransparency());
    const bool dark = m_appearance.darkPanel(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    if (dark != m_darkPanel) {
        m_darkPanel = dark;
        emit darkPanelChanged();
    }
}

void DesktopAnimationSetting::readFallbacks()
{
    // Each desktop's own store, read only on that desktop and only where the portal said nothing.
    const QStringList desktops = currentDesktops();
    if (!m_appearance.animationsEnabled().has_value() && desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        readWithGsettings();
    if (!m_appearance.kdeAnimationFactor().has_value() && desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        readKdeGlobals();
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
            if (const auto enabled = parseGsettings(proc->readAllStandardOutput())) {
                m_appearance.setGnomeAnimations(enabled);
                publish();
            }
        }
    });
    proc->start(tool, {QStringLiteral("get"), DesktopAppearance::gnomeNamespace, QStringLiteral("enable-animations")});
}

void DesktopAnimationSetting::readKdeGlobals()
{
    // One small file of the user's configuration.
    const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("kdeglobals"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (const auto factor = DesktopAppearance::parseKdeGlobals(file.read(256 * 1024))) {
        m_appearance.setKdeAnimationFactor(factor);
        publish();
    }
}
