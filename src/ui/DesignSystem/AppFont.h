#pragma once

#include "design/Font.h"

#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QSet>

// Registers the application's TrueType faces for the process and turns the interface font rule
// into QFonts for the views.
class AppFont : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Weight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };
    Q_ENUM(Weight)

    static AppFont *shared();
    static AppFont *create(QQmlEngine *, QJSEngine *);

    // Registers every ".ttf" at the top of `folder` (":/fonts" in the application). A file that
    // cannot be registered is skipped. Returns the number of files registered.
    int registerFonts(const QString &folder = QStringLiteral(":/fonts"));

    // Face names ("Montserrat-Bold", "Doto-Black") of the faces that registered.
    QSet<QString> registeredFaces() const { return m_faces; }

    Q_INVOKABLE QFont appFont(double size, int weight = Regular) const;
    Q_INVOKABLE QFont scriptAccent(double size) const;
    // The interface font with digits of one width, so figures in columns and counters line up:
    // the Montserrat faces become their tabular twins; the display face's digits are already even.
    Q_INVOKABLE QFont monospacedDigit(double size, int weight = Regular) const;
    static QFont monospacedDigit(const FontChoice &choice);

    static QFont toQFont(const FontChoice &choice);
    // The colour emoji face the script face falls back to for characters it lacks.
    static QString emojiFamily();

private:
    explicit AppFont(QObject *parent = nullptr);
    bool hasFace(const QString &face) const;

    QSet<QString> m_faces;
    QHash<QString, QPair<QString, int>> m_faceToFamilyWeight;
    DotoFont m_doto;
    Font m_font;
};
