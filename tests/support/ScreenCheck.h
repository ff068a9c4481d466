#pragma once

// What a student would call wrong on a screen, read from the scene's item tree rather than its
// ink: a text cut where the view lets nothing elide, a piece of a card standing outside it, a
// control still wearing the stock style on our dark surfaces, a delegate's label left empty, a
// Rectangle's circular corners where the card shape belongs, and the screen's key texts missing.
// Only the view tests include this.

#include "CircularCorners.h"

#include <QList>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

struct ScreenCheckOptions
{
    // Object names of texts the view lets cut at a line count without declaring eliding.
    QStringList mayElide;
    // Object names of texts the view declares eliding for but the screen must show whole.
    QStringList mustShowWhole;
    // Object names of items (and their children) allowed to stand outside their card: glows,
    // badges hanging over an edge, anything the view places so on purpose.
    QStringList mayOverflow;
    // Object names of controls allowed the stock style's look.
    QStringList mayBeStock;
    // Type names (as `inherits` sees them, e.g. "ObsidianCard") counted as cards besides the
    // design system's own.
    QStringList extraCards;
};

namespace ScreenCheck {

inline bool inherits(const QObject *o, const char *className)
{
    for (const QMetaObject *m = o->metaObject(); m; m = m->superClass())
        if (qstrcmp(m->className(), className) == 0)
            return true;
    return false;
}

// The QML type's name of an item ("ObsidianCard" for "ObsidianCard_QMLTYPE_12").
inline QString typeName(const QObject *o)
{
    QString n = QString::fromLatin1(o->metaObject()->className());
    const int cut = n.indexOf(QLatin1String("_QMLTYPE_"));
    if (cut >= 0)
        n.truncate(cut);
    const int cut2 = n.indexOf(QLatin1String("_QML_"));
    if (cut2 >= 0)
        n.truncate(cut2);
    return n;
}

// The QML types a view's items may have on their way up: "LuxuryObsidianCard" is drawn by
// "ObsidianCard" and so on.
inline QStringList typeChain(const QObject *o)
{
    QStringList names;
    for (const QMetaObject *m = o->metaObject(); m; m = m->superClass()) {
        QString n = QString::fromLatin1(m->className());
        const int cut = n.indexOf(QLatin1String("_QMLTYPE_"));
        if (cut >= 0)
            n.truncate(cut);
        names << n;
    }
    return names;
}

inline QString sourceUrl(const QObject *o)
{
    const QQmlContext *c = qmlContext(o);
    return c ? c->baseUrl().toString() : QString();
}

inline QString describe(const QQuickItem *item)
{
    QString d = typeName(item);
    if (!item->objectName().isEmpty())
        d += QLatin1String(" '") + item->objectName() + QLatin1Char('\'');
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        d += QLatin1String(" \"") + text.toString().left(40) + QLatin1Char('"');
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    d += QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    const QString url = sourceUrl(item);
    if (!url.isEmpty())
        d += QLatin1String(" (") + url.section(QLatin1Char('/'), -1) + QLatin1Char(')');
    return d;
}

inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Seen at all: visible, not transparent all the way up, and of some size.
inline bool shown(const QQuickItem *item)
{
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (i->opacity() <= 0.01)
            return false;
    return true;
}

inline bool namedIn(const QQuickItem *item, const QStringList &names, bool upwards)
{
    if (names.isEmpty())
        return false;
    for (const QQuickItem *i = item; i; i = upwards ? i->parentItem() : nullptr)
        if (!i->objectName().isEmpty() && names.contains(i->objectName()))
            return true;
    return false;
}

inline const QStringList &designCards()
{
    static const QStringList cards{QStringLiteral("ObsidianCard"),      QStringLiteral("LuxuryObsidianCard"),
                                   QStringLiteral("InnerObsidianCard"), QStringLiteral("LiquidGlassCard"),
                                   QStringLiteral("MagicBentoCard"),    QStringLiteral("GlassBox")};
    return cards;
}

inline bool isCard(const QQuickItem *item, const ScreenCheckOptions &options)
{
    for (const QString &t : typeChain(item))
        if (designCards().contains(t) || options.extraCards.contains(t))
            return true;
    return false;
}

// Made by a Repeater or a view from a model: some context on the way up carries the row.
inline bool inDelegate(const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        for (QQmlContext *c = qmlContext(i); c; c = c->parentContext()) {
            if (c->contextProperty(QStringLiteral("index")).isValid() ||
                (c->contextObject() && c->contextObject()->property("index").isValid() &&
                 inherits(c->contextObject(), "QQmlDelegateModelItem")))
                return true;
        }
        if (i->property("index").isValid() && i->property("model").isValid())
            return true;
    }
    return false;
}

inline QString plain(QString text)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    return text.remove(tags).simplified();
}

struct Walk
{
    const ScreenCheckOptions &options;
    QStringList faults;
    QStringList texts;

    void textItem(QQuickItem *t, const QRectF &window)
    {
        const QString text = t->property("text").toString();
        if (text.isEmpty()) {
            if (inDelegate(t))
                faults << QLatin1String("empty label in a delegate: ") + describe(t);
            return;
        }
        if (sceneRect(t).intersects(window))
            texts << plain(text);
        if (namedIn(t, options.mayElide, false))
            return;
        if (t->property("truncated").toBool()) {
            const bool declared = t->property("elide").toInt() != 0;
            if (!declared || namedIn(t, options.mustShowWhole, false)) {
                faults << QLatin1String(declared ? "text elided though it must show whole: " : "text cut: ") + describe(t);
                return;
            }
        }
        // Wrapped lines taller than their box spill below it; they are cut where something clips.
        const qreal contentHeight = t->property("contentHeight").toReal();
        if (t->property("wrapMode").toInt() != 0 && contentHeight > t->height() + 1.5) {
            for (const QQuickItem *i = t; i; i = i->parentItem()) {
                if (i->clip()) {
                    faults << QStringLiteral("text cut: taller than its box (%1 > %2) under a clip: ")
                                  .arg(contentHeight)
                                  .arg(t->height()) +
                            describe(t);
                    return;
                }
            }
        }
        // A single line wider than its box spills; it is cut where something clips it.
        const qreal contentWidth = t->property("contentWidth").toReal();
        if (contentWidth > t->width() + 1.5 && t->property("wrapMode").toInt() == 0) {
            for (const QQuickItem *i = t; i; i = i->parentItem()) {
                if (i->clip()) {
                    faults << QStringLiteral("text wider than its box (%1 > %2) under a clip: ").arg(contentWidth).arg(t->width()) +
                            describe(t);
                    break;
                }
            }
        }
    }

    void control(QQuickItem *c)
    {
        if (namedIn(c, options.mayBeStock, false))
            return;
        // Scroll bars and indicators are the platform's own and sit outside the design system.
        if (inherits(c, "QQuickScrollBar") || inherits(c, "QQuickScrollIndicator"))
            return;
        for (const char *part : {"background", "handle", "indicator"}) {
            auto *piece = qvariant_cast<QQuickItem *>(c->property(part));
            if (!piece || !shown(piece))
                continue;
            const QString url = sourceUrl(piece);
            if (url.contains(QLatin1String("/QtQuick/Controls/")))
                faults << QStringLiteral("stock %1 of ").arg(QLatin1String(part)) + describe(c) + QLatin1String(" from ") +
                        url.section(QLatin1Char('/'), -2);
        }
    }

    // A view's rounded shapes are card shapes: a Rectangle's radius draws circular arcs. What
    // may keep one is what the list of circular corners holds and a screen can tell: a circle, a
    // radius too small to tell, a stock control's own drawing the list keeps. The test's own
    // scene is the test's business.
    void rectangle(QQuickItem *r)
    {
        const double radius = r->property("radius").toDouble();
        const QString url = sourceUrl(r);
        if (radius <= CircularCorners::kSmallRadius || url.startsWith(QLatin1String("qrc:/screenshot-test/")) ||
            CircularCorners::keepsStock(CircularCorners::projectList(), url))
            return;
        const bool circle = std::abs(r->width() - r->height()) < 0.5 && radius >= std::min(r->width(), r->height()) / 2 - 0.5;
        if (!circle)
            faults << QStringLiteral("circular corners of radius %1 (a Rectangle's; the card shape draws ours): ").arg(radius) +
                    describe(r);
    }

    // Content put into a card stays inside it, unless something on the way clips it or the view
    // lets it stand out.
    void cardContent(QQuickItem *card, QQuickItem *item)
    {
        const QRectF bounds = sceneRect(card).adjusted(-1.5, -1.5, 1.5, 1.5);
        const QString cardFile = typeName(card) + QLatin1String(".qml");
        for (QQuickItem *child : item->childItems()) {
            if (!shown(child) || namedIn(child, options.mayOverflow, false))
                continue;
            // The card's own drawing (glass, glow, shadow, border) is the card's business; what
            // the view put into it is looked at inside.
            const QString url = sourceUrl(child);
            if (url.endsWith(QLatin1Char('/') + cardFile) || url.contains(QLatin1String("/DesignSystem/"))) {
                if (!child->clip())
                    cardContent(card, child);
                continue;
            }
            if (isCard(child, options)) {
                if (!bounds.contains(sceneRect(child)))
                    faults << QLatin1String("card outside its card: ") + describe(child);
                continue;
            }
            if (!bounds.contains(sceneRect(child))) {
                faults << QLatin1String("outside its card ") + describe(card) + QLatin1String(": ") + describe(child);
                continue;
            }
            if (!child->clip())
                cardContent(card, child);
        }
    }

    void visit(QQuickItem *item, const QRectF &window)
    {
        if (!item->isVisible())
            return;
        if (shown(item)) {
            if (inherits(item, "QQuickText"))
                textItem(item, window);
            // The handwritten titles and the word-by-word reveal draw their text themselves.
            else if ((inherits(item, "SignatureText") || typeChain(item).contains(QLatin1String("TextGenerateEffect"))) &&
                     sceneRect(item).intersects(window))
                texts << plain(item->property("text").toString());
            // Selectable prose (a read-only text edit) shows its text as much as a label does.
            else if (inherits(item, "QQuickTextEdit") && item->property("readOnly").toBool() && sceneRect(item).intersects(window)) {
                QString shownText;
                QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, shownText), Q_ARG(int, 0),
                                          Q_ARG(int, item->property("length").toInt()));
                texts << shownText.simplified();
            }
            if (inherits(item, "QQuickControl"))
                control(item);
            if (inherits(item, "QQuickRectangle"))
                rectangle(item);
            if (isCard(item, options))
                cardContent(item, item);
        } else if (inherits(item, "QQuickText") && item->property("text").toString().isEmpty() && inDelegate(item)) {
            bool transparent = false;
            for (const QQuickItem *i = item; i; i = i->parentItem())
                transparent = transparent || i->opacity() <= 0.01;
            if (!transparent)
                faults << QLatin1String("empty label in a delegate: ") + describe(item);
        }
        for (QQuickItem *child : item->childItems())
            visit(child, window);
    }
};

// Everything wrong with what `root` shows; empty when the screen holds.
inline QStringList faults(QQuickItem *root, const QStringList &keyTexts, const ScreenCheckOptions &options = {})
{
    if (!root)
        return {QStringLiteral("no scene to check")};
    Walk walk{options, {}, {}};
    const QRectF window = root->window() ? QRectF(0, 0, root->window()->width(), root->window()->height()) : sceneRect(root);
    walk.visit(root, window);
    for (const QString &key : keyTexts) {
        const QString wanted = plain(key);
        const bool found = std::any_of(walk.texts.cbegin(), walk.texts.cend(),
                                       [&](const QString &t) { return t.contains(wanted); });
        if (!found)
            walk.faults << QLatin1String("key text not shown: \"") + key + QLatin1Char('"');
    }
    walk.faults.removeDuplicates();
    return walk.faults;
}

} // namespace ScreenCheck
