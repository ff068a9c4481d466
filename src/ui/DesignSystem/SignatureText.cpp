#include "SignatureText.h"

#include "AppFont.h"
#include "DesktopAnimationSetting.h"
#include "PainterPaths.h"
#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "design/SignatureRules.h"

#include <QAccessible>
#include <QGlyphRun>
#include <QQmlContext>
#include <QQmlProperty>
#include <QHash>
#include <QPainter>
#include <QPauseAnimation>
#include <QRawFont>
#include <QSequentialAnimationGroup>
#include <QTextLayout>
#include <QVariantAnimation>
#include <cmath>

namespace SignatureGlyphs {
namespace {
QHash<QString, SignatureOutline> &cache()
{
    static QHash<QString, SignatureOutline> c;
    return c;
}
} // namespace

const SignatureOutline &make(const QString &text, double size)
{
    const QString key = SignatureRules::outlineKey(size, text);
    auto it = cache().find(key);
    if (it != cache().end())
        return *it;

    QFont font = AppFont::shared()->scriptAccent(size);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    // A blank title draws nothing, whichever face its blanks fall to (a colour face gives them pictures).
    QTextLayout layout(text.trimmed().isEmpty() ? QString() : text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QPainterPath ink;
    QList<QGlyphRun> pictures;
    QRectF pictureBounds;
    if (line.isValid()) {
        // Each run keeps its own font, so glyphs substituted for missing characters still draw.
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const auto glyphs = run.glyphIndexes();
            const auto positions = run.positions();
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
            // A colour face's glyphs are pictures with no outline and no box of their own: their
            // room is their advance by the face's height.
            const bool colourFace = !raw.fontTable("CBDT").isEmpty() || !raw.fontTable("sbix").isEmpty() ||
                !raw.fontTable("COLR").isEmpty();
            QList<quint32> pictureGlyphs;
            QList<QPointF> picturePositions;
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                if (!colourFace) {
                    const QPainterPath outline = raw.pathForGlyph(glyphs[i]);
                    if (!outline.isEmpty())
                        ink.addPath(outline.translated(positions[i]));
                    // A glyph with no outline here is a blank.
                    continue;
                }
                // A colour glyph is a picture. Its outline is never asked for: once asked, Qt 6.4
                // draws nothing for it at some fractions of a pixel. A blank has no advance.
                if (glyphs[i] == 0 || i >= advances.size() || advances[i].x() <= 0)
                    continue;
                pictureGlyphs.append(glyphs[i]);
                picturePositions.append(positions[i]);
                pictureBounds |= QRectF(positions[i].x(), positions[i].y() - raw.ascent(), advances[i].x(),
                                        raw.ascent() + raw.descent());
            }
            if (!pictureGlyphs.isEmpty()) {
                QGlyphRun picture;
                picture.setRawFont(raw);
                picture.setGlyphIndexes(pictureGlyphs);
                picture.setPositions(picturePositions);
                pictures.append(picture);
            }
        }
    }
    SignatureOutline out;
    const double margin = SignatureRules::margin(size);
    const QRectF bounds = (ink.isEmpty() ? QRectF() : ink.boundingRect()) | pictureBounds;
    out.path = ink.translated(margin - bounds.left(), margin - bounds.top());
    for (QGlyphRun &picture : pictures) {
        QList<QPointF> moved = picture.positions();
        for (QPointF &p : moved)
            p += QPointF(margin - bounds.left(), margin - bounds.top());
        picture.setPositions(moved);
    }
    out.pictures = pictures;
    out.path.setFillRule(Qt::WindingFill);
    out.size = SignatureRules::measuredSize(bounds.size(), size);
    // The pen writes along the outline in glyph order, contour after contour.
    for (const QPolygonF &poly : out.path.toSubpathPolygons())
        out.lines.append(PathGeometry::Polyline(poly.begin(), poly.end()));
    return *cache().insert(key, out);
}

int cacheSize()
{
    return int(cache().size());
}
} // namespace SignatureGlyphs

SignatureText::SignatureText(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    auto makeGroup = [this](QSequentialAnimationGroup *&group, QEasingCurve curve, bool isStroke) {
        group = new QSequentialAnimationGroup(this);
        group->addPause(0);
        auto *anim = new QVariantAnimation(group);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setEasingCurve(curve);
        connect(anim, &QVariantAnimation::valueChanged, this, [this, isStroke](const QVariant &v) {
            if (isStroke)
                setValues(v.toDouble(), m_fillOpacity);
            else
                setValues(m_progress, v.toDouble());
        });
        group->addAnimation(anim);
    };
    QEasingCurve pen(QEasingCurve::BezierSpline);
    pen.addCubicBezierSegment({0.2, 0.2}, {0.8, 0.9}, {1, 1});
    makeGroup(m_stroke, pen, true);
    makeGroup(m_fill, QEasingCurve::OutQuad, false);

    connect(IntroCover::shared(), &IntroCover::isActiveChanged, this, [this] {
        if (m_complete && !IntroCover::shared()->isActive() && m_waitsForIntro && m_progress == 0)
            start();
    });
}

void SignatureText::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_complete = true;
    updateAccessibleLabel();
    remeasure();
    start();
}

void SignatureText::updateAccessibleLabel()
{
    // A screen reader reads the title as a label, whatever the drawing shows yet.
    QQmlContext *context = qmlContext(this);
    if (!context)
        return;
    QQmlProperty role(this, QStringLiteral("Accessible.role"), context);
    QQmlProperty name(this, QStringLiteral("Accessible.name"), context);
    if (role.isValid())
        role.write(int(QAccessible::StaticText));
    if (name.isValid())
        name.write(m_text);
}

void SignatureText::setText(const QString &t)
{
    if (t == m_text)
        return;
    m_text = t;
    emit textChanged();
    if (m_complete)
        updateAccessibleLabel();
    remeasure();
    if (m_complete)
        start();
}

void SignatureText::setSize(double s)
{
    if (s == m_size)
        return;
    m_size = s;
    emit sizeChanged();
    remeasure();
}

void SignatureText::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    emit colorChanged();
    update();
}

void SignatureText::remeasure()
{
    const QSizeF s = SignatureGlyphs::make(m_text, m_size).size;
    setImplicitSize(s.width(), s.height());
    update();
}

void SignatureText::setValues(double progress, double fill)
{
    m_progress = progress;
    m_fillOpacity = fill;
    emit progressChanged();
    update();
}

void SignatureText::start()
{
    m_stroke->stop();
    m_fill->stop();
    DesktopAnimationSetting::ensureWatching(MotionPreference::shared());
    using SignatureRules::StartDecision;
    const StartDecision d = SignatureRules::decideStart(SignatureRules::played(), m_playKey, m_text,
                                                        m_reduceMotion || MotionPreference::shared()->reduceMotion(),
                                                        m_waitsForIntro, IntroCover::shared()->isActive());
    if (d == StartDecision::ShowFinished) {
        setValues(1, 1);
        return;
    }
    setValues(0, 0);
    if (d == StartDecision::HoldBlank)
        return;
    auto setup = [](QSequentialAnimationGroup *g, double delay, double duration) {
        static_cast<QPauseAnimation *>(g->animationAt(0))->setDuration(int(std::max(0.0, delay) * 1000));
        static_cast<QVariantAnimation *>(g->animationAt(1))->setDuration(int(std::max(0.0, duration) * 1000));
        g->start();
    };
    setup(m_stroke, m_delay, m_duration);
    setup(m_fill, m_delay + SignatureRules::fillDelayFraction * m_duration, SignatureRules::fillDuration);
}

void SignatureText::paint(QPainter *painter)
{
    const SignatureOutline &o = SignatureGlyphs::make(m_text, m_size);
    if (o.path.isEmpty() && o.pictures.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_progress > 0) {
        QPen pen(m_color, SignatureRules::lineWidth(m_size), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        if (m_progress >= 1)
            painter->drawPath(o.path);
        else
            painter->drawPath(PainterPaths::toPainterPath(PathGeometry::trimmed(o.lines, 0, m_progress)));
    }
    if (m_fillOpacity > 0) {
        painter->setOpacity(m_fillOpacity);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->drawPath(o.path);
        painter->setPen(m_color);
        for (const QGlyphRun &picture : o.pictures)
            painter->drawGlyphRun(QPointF(0, 0), picture);
    }
}
