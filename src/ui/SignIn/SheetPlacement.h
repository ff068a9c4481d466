#pragma once

#include "foundation/WindowPlacement.h"

#include <QGuiApplication>
#include <QObject>
#include <QQmlEngine>
#include <QScreen>
#include <QVariantMap>
#include <QWindow>

// Where a window that opens over another (the legal reader) stands: over its opener and inside
// the available area of the opener's screen (WindowPlacement holds the rule).
class SheetPlacement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The frame (x, y, width, height) and the minimum size (minimumWidth, minimumHeight) of a
    // window of `wanted` size, at least `minimum`, over `opener` (none: the primary screen's
    // middle).
    Q_INVOKABLE QVariantMap over(QWindow *opener, QSize wanted, QSize minimum) const
    {
        QScreen *screen = opener && opener->screen() ? opener->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        const QRect openerFrame = opener ? opener->frameGeometry() : QRect();
        const WindowPlacement::Placement p = WindowPlacement::over(openerFrame, wanted, minimum, available);
        return {{QStringLiteral("x"), p.frame.x()},
                {QStringLiteral("y"), p.frame.y()},
                {QStringLiteral("width"), p.frame.width()},
                {QStringLiteral("height"), p.frame.height()},
                {QStringLiteral("minimumWidth"), p.minimum.width()},
                {QStringLiteral("minimumHeight"), p.minimum.height()}};
    }
};
