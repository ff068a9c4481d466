#include "AppFont.h"

#include <QDir>
#include <QFontDatabase>
#include <QFileInfo>

AppFont::AppFont(QObject *parent)
    : QObject(parent),
      m_doto([this](double, double axisWeight) {
          return hasFace(axisWeight >= 900 ? QStringLiteral("Doto-Black") : QStringLiteral("Doto-ExtraBold"));
      }),
      m_font(&m_doto, [this](const QString &face) { return hasFace(face); })
{}

AppFont *AppFont::shared()
{
    static AppFont *instance = new AppFont();
    return instance;
}

AppFont *AppFont::create(QQmlEngine *, QJSEngine *)
{
    auto *s = shared();
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

int AppFont::registerFonts(const QString &folder)
{
    int registered = 0;
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            continue;
        ++registered;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            continue;
        // The face name is the file's own name ("Montserrat-Bold.ttf" holds "Montserrat-Bold").
        const QString face = QFileInfo(name).completeBaseName();
        m_faces.insert(face);
        const QString style = face.section(QLatin1Char('-'), 1);
        const int weight = style.isEmpty() ? -1 : QFontDatabase::weight(families.first(), style);
        m_faceToFamilyWeight.insert(face, {families.first(), weight > 0 ? weight : int(QFont::Normal)});
    }
    return registered;
}

bool AppFont::hasFace(const QString &face) const
{
    if (m_faces.contains(face))
        return true;
    // A face the system itself provides (the script face, for one).
    const int dash = face.indexOf(QLatin1Char('-'));
    const QString family = dash > 0 ? face.left(dash) : face;
    return face == family && QFontDatabase::hasFamily(family);
}

QFont AppFont::toQFont(const FontChoice &c)
{
    QFont f;
    switch (c.kind) {
    case FontChoice::Kind::Doto:
        f = QFont(QStringLiteral("Doto"));
        f.setWeight(c.axisWeight >= 900 ? QFont::Black : QFont::ExtraBold);
        break;
    case FontChoice::Kind::Face: {
        const auto &map = shared()->m_faceToFamilyWeight;
        if (map.contains(c.face)) {
            f = QFont(map.value(c.face).first);
            f.setWeight(QFont::Weight(map.value(c.face).second));
        } else {
            f = QFont(c.face);
        }
        break;
    }
    case FontChoice::Kind::System: {
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        static const QFont::Weight weights[] = {QFont::ExtraLight, QFont::Thin, QFont::Light,     QFont::Normal, QFont::Medium,
                                                QFont::DemiBold,   QFont::Bold, QFont::ExtraBold, QFont::Black};
        f.setWeight(weights[c.weight]);
        if (c.serif) {
            f.setFamilies({QStringLiteral("serif")});
            f.setStyleHint(QFont::Serif);
        }
        break;
    }
    }
    // Sizes are logical pixels, as the views lay out in them.
    f.setPixelSize(std::max(1, qRound(c.size)));
    f.setItalic(c.italic);
    return f;
}

QFont AppFont::appFont(double size, int weight) const
{
    return toQFont(m_font.appFont(size, FontWeight::Value(qBound(0, weight, 8))));
}

QFont AppFont::monospacedDigit(double size, int weight) const
{
    return monospacedDigit(m_font.appFont(size, FontWeight::Value(qBound(0, weight, 8))));
}

QFont AppFont::monospacedDigit(const FontChoice &choice)
{
    static const QString montserrat = QStringLiteral("Montserrat-");
    if (choice.kind == FontChoice::Kind::Face && choice.face.startsWith(montserrat)) {
        FontChoice tabular = choice;
        tabular.face = QStringLiteral("MontserratTabular-") + choice.face.mid(montserrat.size());
        if (shared()->m_faces.contains(tabular.face))
            return toQFont(tabular);
    }
    return toQFont(choice);
}

QFont AppFont::scriptAccent(double size) const
{
    QFont f = toQFont(m_font.scriptAccent(size));
    // The script face has no emoji: a name that holds one takes it from the desktop's colour
    // emoji face, not from whatever face the font matcher finds first.
    if (QFontDatabase::hasFamily(emojiFamily()))
        f.setFamilies({f.family(), emojiFamily()});
    return f;
}

QString AppFont::emojiFamily()
{
    return QStringLiteral("Noto Color Emoji");
}
