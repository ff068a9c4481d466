#pragma once

#include "platform/ShortcutsTool.h"

// Hands shortcut files to the sarvel-shortcuts helper's library ("import"). Nothing handles
// "shortcuts://" addresses on this desktop.
class LinuxShortcutsTool : public ShortcutsTool
{
public:
    bool isAvailable() const override { return true; }
    bool openShortcutFile(const QString &tool, const QString &file) override;
    bool openUrl(const QUrl &url) override;
};
