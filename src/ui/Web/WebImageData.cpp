/*
 * Turns symbols, brand logos, application icons and the account picture into data URLs. Symbols
 * are rasterised and inked white, logos pass on as the SVG bytes that were read, and icons and the
 * avatar are QImages; each picture that ends as PNG goes through ProfileAvatar::pngDataURL.
 * Symbol, logo and icon results sit in a static cache inside their function, the avatar in a
 * static filled once. A failure travels up as nullopt, and WebImages turns it into an empty
 * string.
 */
#include "WebImageData.h"

#include "AppFont.h"
#include "AppIconProvider.h"
#include "SymbolIcon.h"
#include "web/DataUrl.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLinearGradient>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <mutex>

namespace {
QString &symbolFolder()
{
    // The design system's symbol set.
    static QString folder = QStringLiteral(":/icons");
    return folder;
}
QString &logoFolder()
{
    static QString folder = QStringLiteral(":/web/logos");
    return folder;
}

// Nullopt means the file could not be opened. An empty file still answers an empty array, so
// callers that care must check the content.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}
} // namespace

std::optional<QString> ProfileAvatar::pngDataURL(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return DataUrl::png(bytes);
}

// To be called before the first dataURL: results are cached by symbol name alone, so a name
// already drawn keeps the picture from the earlier folder.
void SymbolLogo::setSymbolFolder(const QString &folder)
{
    symbolFolder() = folder;
}

std::optional<QString> SymbolLogo::dataURL(const QString &systemName)
{
    static DataUrlCache cache;
    return cache.value(systemName, [](const QString &name) -> std::optional<QString> {
        // The name becomes part of a file path, so it is checked before anything is joined or
        // opened.
        if (!DataUrl::isSafeResourceName(name))
            return std::nullopt;
        const auto svg = readFile(symbolFolder() + QLatin1Char('/') + name + QStringLiteral(".svg"));
        if (!svg)
            return std::nullopt;
        QSvgRenderer renderer(*svg);
        if (!renderer.isValid())
            return std::nullopt;
        QSizeF size = renderer.defaultSize();
        if (size.isEmpty())
            size = QSizeF(256, 256);
        // Fits the longer side to 256: 24 x 12 becomes 256 x 128. A 1024 x 1 drawing becomes 256 x
        // 0.25, which rounds to height 0; expandedTo lifts that to 1, since an image without
        // height is null and could not be encoded.
        size.scale(256, 256, Qt::KeepAspectRatio);
        QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
        // Painting has to end here, because the image is changed and encoded next while p is still
        // in scope.
        p.end();
        // Drawn white with the symbol's own coverage, so its cut-outs stay holes.
        SymbolIcon::inkInto(image, Qt::white);
        return ProfileAvatar::pngDataURL(image);
    });
}

void BrandLogo::setLogoFolder(const QString &folder)
{
    logoFolder() = folder;
}

std::optional<QString> BrandLogo::dataURL(const QString &named)
{
    static DataUrlCache cache;
    return cache.value(named, [](const QString &name) -> std::optional<QString> {
        if (!DataUrl::isSafeResourceName(name))
            return std::nullopt;
        const auto bytes = readFile(logoFolder() + QLatin1Char('/') + name + QStringLiteral(".svg"));
        if (!bytes)
            return std::nullopt;
        return DataUrl::svg(*bytes);
    });
}

QImage AppIconLogo::image(const QString &path, int side)
{
    QIcon icon;
    const QString name = AppIconProvider::iconName(path);
    if (!name.isEmpty()) {
        // The icon entry is either a file path or a theme name. A path to a missing file leaves
        // the icon null, which leads to the generic picture below.
        if (QFileInfo(name).isAbsolute())
            icon = QFileInfo::exists(name) ? QIcon(name) : QIcon();
        else
            icon = QIcon::fromTheme(name);
    } else if (!path.endsWith(QLatin1String(".desktop"))) {
        // A file: the icon of its type, told by its name alone, so nothing of it is read.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        // The exact type's icon comes first, then its family's: for notes.txt, text-plain and then
        // text-x-generic.
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    // Also reached by a .desktop path without an icon name, which skips the file type lookup.
    if (icon.isNull())
        return AppIconProvider::genericImage(side);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An icon that has no picture this large comes scaled up rather than left small.
    painter.drawPixmap(QRect(0, 0, side, side), icon.pixmap(QSize(side, side)));
    return image;
}

std::optional<QString> AppIconLogo::dataURL(const QString &path)
{
    static DataUrlCache cache;
    return cache.value(path, [](const QString &p) { return ProfileAvatar::pngDataURL(image(p, 256)); });
}

QStringList ProfileAvatar::pictureCandidates()
{
    QStringList out;
    const QString home = QDir::homePath();
    if (!home.isEmpty())
        out << home + QStringLiteral("/.face");
    const QString user = qEnvironmentVariable("USER");
    // USER comes from the environment and ends up as a file name, so it passes the same check as a
    // symbol name.
    if (DataUrl::isSafeResourceName(user))
        out << QStringLiteral("/var/lib/AccountsService/icons/") + user;
    return out;
}

std::optional<QString> ProfileAvatar::accountPicture(const QStringList &candidates)
{
    for (const QString &path : candidates) {
        // A missing or undecodable file loads as a null image, and the next candidate is tried.
        QImage image(path);
        if (!image.isNull())
            return pngDataURL(image);
    }
    return std::nullopt;
}

QImage ProfileAvatar::monogramImage()
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The gradient runs corner to corner but the circle covers only about 15% to 85% of it, so
    // neither end colour shows pure.
    QLinearGradient fill(QPointF(0, 0), QPointF(512, 512));
    fill.setColorAt(0, QColor(217, 119, 6));
    fill.setColorAt(1, QColor(23, 24, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0, 0, 512, 512));
    // The pen was switched off to keep the circle without an outline; text is drawn with the pen,
    // so it needs one again.
    p.setPen(Qt::white);
    p.setFont(AppFont::shared()->appFont(220, AppFont::Bold));
    p.drawText(QRectF(0, 0, 512, 512), Qt::AlignCenter, QStringLiteral("M"));
    p.end();
    return image;
}

std::optional<QString> ProfileAvatar::dataURL()
{
    static std::optional<QString> value;
    static std::once_flag once;
    // Threads that arrive together wait for the first to finish. A picture changed later shows
    // only after a restart.
    std::call_once(once, [] {
        value = accountPicture(pictureCandidates());
        if (!value)
            value = pngDataURL(monogramImage());
    });
    return value;
}

QString WebImages::symbolLogo(const QString &systemName) const
{
    return SymbolLogo::dataURL(systemName).value_or(QString());
}

QString WebImages::brandLogo(const QString &name) const
{
    return BrandLogo::dataURL(name).value_or(QString());
}

QString WebImages::profileAvatar() const
{
    return ProfileAvatar::dataURL().value_or(QString());
}
