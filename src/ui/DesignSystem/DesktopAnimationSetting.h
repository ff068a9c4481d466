#pragma once

#include <QObject>
#include <QVariant>
#include <optional>

class QDBusVariant;

class MotionPreference;

// Reads whether the desktop plays animations: the settings portal over D-Bus, else GNOME's
// "enable-animations" through gsettings. Follows later changes the portal announces.
class DesktopAnimationSetting : public QObject
{
    Q_OBJECT
public:
    explicit DesktopAnimationSetting(MotionPreference *target, QObject *parent = nullptr);

    // Starts one process-wide reader feeding `target` (once; later calls do nothing).
    static void ensureWatching(MotionPreference *target);

    // Unwraps the portal's reply (a variant, possibly nested in another) into a Boolean.
    static std::optional<bool> parseValue(const QVariant &value);
    // Parses gsettings output ("true\n", "false").
    static std::optional<bool> parseGsettings(const QByteArray &output);

    void start();

private slots:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    void readWithGsettings();
    MotionPreference *m_target;
};
