#include "AppIconProvider.h"

#include "WebImageData.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QTextStream>
#include <QUrl>

namespace {
constexpr int kDefaultSide = 64;
// A desktop entry is a few kilobytes; a path that names anything larger is no entry.
constexpr qint64 kMaxEntryBytes = 256 * 1024;
} // namespace

QImage AppIconProvider::genericImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (!themed.isNull()) {
        painter.drawPixmap(QRect(0, 0, side, side), themed.pixmap(QSize(side, side)));
        return image;
    }
    const int inset = side / 8;
    painter.drawPixmap(QRect(inset, inset, side - 2 * inset, side - 2 * inset),
                       QIcon(QStringLiteral(":/icons/app.fill.svg")).pixmap(QSize(side, side)));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), QColor(255, 255, 255, 150));
    return image;
}

AppIconProvider::AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Image)
{}

void AppIconProvider::addIconFolder(const QString &iconsFolder)
{
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(iconsFolder))
        paths.prepend(iconsFolder);
    // Setting the paths, even the same ones, drops the themes read so far.
    QIcon::setThemeSearchPaths(paths);
}

QString AppIconProvider::iconName(const QString &desktopEntryPath)
{
    const QFileInfo info(desktopEntryPath);
    if (!info.isFile() || info.size() > kMaxEntryBytes)
        return {};
    QFile file(desktopEntryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray bytes = file.read(kMaxEntryBytes);
    QTextStream in(bytes);
    bool mainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (mainGroup)
                break;
            mainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (mainGroup && line.startsWith(QLatin1String("Icon"))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Icon"))
                return line.mid(eq + 1).trimmed();
        }
    }
    return {};
}

QImage AppIconProvider::render(const QString &id, int side) const
{
    if (id.startsWith(QLatin1String("entry/")))
        return AppIconLogo::image(QUrl::fromPercentEncoding(id.mid(6).toLatin1()), side);
    return genericImage(side);
}

QImage AppIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const int side = std::max(requestedSize.width(), requestedSize.height()) > 0
        ? std::max(requestedSize.width(), requestedSize.height())
        : kDefaultSide;
    const QString key = id + QLatin1Char('@') + QString::number(side);
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd()) {
            if (size)
                *size = it->size();
            return *it;
        }
    }
    const QImage image = render(id, side);
    QMutexLocker locker(&m_lock);
    m_cache.insert(key, image);
    if (size)
        *size = image.size();
    return image;
}
