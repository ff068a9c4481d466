#pragma once

#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <optional>

// Pictures for web pages as data URLs. Each maker draws a key once per process.
namespace SymbolLogo {
// The named symbol drawn white at 256 points, as PNG.
std::optional<QString> dataURL(const QString &systemName);
// Where the symbol SVGs live (one "<name>.svg" per symbol).
void setSymbolFolder(const QString &folder);
} // namespace SymbolLogo

namespace BrandLogo {
// "<name>.svg" of the logos folder, as SVG. Names come from stored data: plain names only.
std::optional<QString> dataURL(const QString &named);
void setLogoFolder(const QString &folder);
} // namespace BrandLogo

namespace AppIconLogo {
// The icon the desktop shows for the application or file at `path` (a desktop entry's icon, else
// the icon of the file's type, else the generic application icon) at 256 x 256, as PNG.
std::optional<QString> dataURL(const QString &path);
// The same icon as a picture `side` pixels square.
QImage image(const QString &path, int side);
} // namespace AppIconLogo

namespace ProfileAvatar {
// The account picture, else the monogram; made once per process.
std::optional<QString> dataURL();
// Pictures looked for, in order ($HOME/.face, then the accounts service's icon of the user).
QStringList pictureCandidates();
std::optional<QString> accountPicture(const QStringList &candidates);
QImage monogramImage();
std::optional<QString> pngDataURL(const QImage &image);
} // namespace ProfileAvatar

// The makers for QML: each answers the empty text when it has no picture.
class WebImages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString symbolLogo(const QString &systemName) const;
    Q_INVOKABLE QString brandLogo(const QString &name) const;
    Q_INVOKABLE QString profileAvatar() const;
};
