#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

// Application icons for QML as "image://appicon/entry/<percent-encoded path of the desktop
// entry>" or "image://appicon/generic". The entry's Icon= names a file or an icon of the theme;
// whatever cannot be found shows the generic application icon. Results are kept per entry and size.
class AppIconProvider : public QQuickImageProvider
{
public:
    AppIconProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The Icon= value of a desktop entry's main group; empty when the file has none, or is no
    // small regular file.
    static QString iconName(const QString &desktopEntryPath);
    // The theme's generic application icon, or the app symbol drawn light on the dark cards.
    static QImage genericImage(int side);
    // Icons are looked for in `iconsFolder` too (the user's, which may have been made after the
    // icon themes were first read), and every theme's folders are read afresh. On the thread
    // that shows windows.
    static void addIconFolder(const QString &iconsFolder);

private:
    QImage render(const QString &id, int side) const;

    QMutex m_lock;
    QHash<QString, QImage> m_cache;
};
