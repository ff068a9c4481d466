#include "DrawingItems.h"

#include "AppFont.h"
#include "ImageBlur.h"
#include "PainterPaths.h"
#include "design/PathGeometry.h"
#include "design/SquircleTokens.h"
#include "foundation/ReferenceDate.h"
#include "foundation/WebScheduler.h"
#include "home/GhostFibers.h"
#include "home/ReceiptIntroModel.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
QColor qcolor(const Color &c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.opacity));
}

QPainterPath roundedShape(const QRectF &r, double radius)
{
    return PainterPaths::toPainterPath(PathGeometry::continuousRoundedRect(r, std::max(0.0, radius)));
}

// `shape` (in an item of `size`) filled with `color`, blurred as `glow` asks and moved down by
// its offset: an image of the item's size to draw under the shape.
QImage glowImage(const QSize &size, const QPainterPath &shape, QColor color, const ReceiptPaper::Glow &glow)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        color.setAlphaF(float(glow.opacity));
        g.translate(0, glow.dy);
        g.fillPath(shape, color);
    }
    return ImageBlur::blurred(img, glow.radius);
}

QPainterPath polyline(const QList<QPointF> &points, double scale = 1)
{
    QPainterPath p;
    if (points.isEmpty())
        return p;
    p.moveTo(points.first() * scale);
    for (qsizetype i = 1; i < points.size(); ++i)
        p.lineTo(points.at(i) * scale);
    return p;
}
} // namespace

GhostFibersItem::GhostFibersItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_time = ReferenceDate::toSeconds(QDateTime::currentDateTimeUtc());
}

GhostFibersItem::~GhostFibersItem()
{
    if (m_frameHandle)
        WebScheduler::system()->cancel(m_frameHandle);
}

void GhostFibersItem::setLineColor(const QColor &c)
{
    if (m_line == c)
        return;
    m_line = c;
    emit changed();
    update();
}

void GhostFibersItem::setGlowColor(const QColor &c)
{
    if (m_glow == c)
        return;
    m_glow = c;
    emit changed();
    update();
}

void GhostFibersItem::setLayers(int n)
{
    if (m_layers == n)
        return;
    m_layers = n;
    emit changed();
    update();
}

void GhostFibersItem::setRunning(bool on)
{
    if (m_running == on)
        return;
    m_running = on;
    emit changed();
    if (on) {
        scheduleFrame();
    } else if (m_frameHandle) {
        WebScheduler::system()->cancel(m_frameHandle);
        m_frameHandle = 0;
    }
}

void GhostFibersItem::scheduleFrame()
{
    if (m_frameHandle || !m_running)
        return;
    m_frameHandle = WebScheduler::system()->after(GhostFibers::kFrameSeconds, this, [this] {
        m_frameHandle = 0;
        m_time = ReferenceDate::toSeconds(QDateTime::currentDateTimeUtc());
        update();
        scheduleFrame();
    });
}

void GhostFibersItem::paint(QPainter *painter)
{
    const double w = width(), h = height();
    const auto fibers = GhostFibers::fibers(m_layers, w, h, m_time);
    if (!fibers.isEmpty() && w > 0 && h > 0) {
        // The glow: every fibre in one layer at a quarter of the size, blurred once, drawn back
        // up; the blur radius and line width shrink with it.
        const double q = 0.25;
        QImage glow(QSize(int(std::ceil(w * q)) + 8, int(std::ceil(h * q)) + 8), QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter g(&glow);
            g.setRenderHint(QPainter::Antialiasing);
            g.translate(4, 4);
            for (const auto &f : fibers) {
                QColor c = m_glow;
                c.setAlphaF(float(c.alphaF() * GhostFibers::kGlowOpacity * f.weight));
                g.setPen(QPen(c, GhostFibers::kGlowWidth * q));
                g.drawPath(polyline(f.points, q));
            }
        }
        const QImage blurred = ImageBlur::blurred(glow, GhostFibers::kGlowBlur * q);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(-4 / q, -4 / q, glow.width() / q, glow.height() / q), blurred);
        painter->setRenderHint(QPainter::Antialiasing);
        for (const auto &f : fibers) {
            QColor c = m_line;
            c.setAlphaF(float(c.alphaF() * GhostFibers::kLineOpacity * f.weight));
            painter->setPen(QPen(c, GhostFibers::kLineWidth));
            painter->drawPath(polyline(f.points));
        }
    }
    ++m_frames;
    emit framePainted();
}

ReceiptPaperItem::ReceiptPaperItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(ReceiptPaper::kWidth, ReceiptPaper::kHeight);
}

void ReceiptPaperItem::paintReceipt(QPainter &p)
{
    using namespace ReceiptPaper;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF paper(0, 0, kWidth, kHeight);
    QPainterPath edge = polyline(tornEdge(paper, kTeeth, kDepth));
    edge.closeSubpath();
    p.setClipPath(edge);
    QLinearGradient back(0, 0, 0, kHeight);
    back.setColorAt(0, QColor::fromRgbF(0.96f, 0.94f, 1.0f));
    back.setColorAt(1, QColor::fromRgbF(0.90f, 0.87f, 0.97f));
    p.fillRect(paper, back);

    const QColor ink = QColor::fromRgbF(0.22f, 0.12f, 0.36f);
    const double left = 20, right = kWidth - 20, inner = right - left;
    double y = 22;
    AppFont *fonts = AppFont::shared();
    auto text = [&](const QString &s, double size, int weight, Qt::Alignment align, double opacity = 1, const QColor &color = QColor()) {
        const QFont f = fonts->appFont(size, weight);
        p.setFont(f);
        QColor c = color.isValid() ? color : ink;
        c.setAlphaF(float(opacity));
        p.setPen(c);
        const double h = QFontMetricsF(f).height();
        // Centred lines use the paper's whole width, so a wide one is never cut at the padding.
        const QRectF box = align & Qt::AlignHCenter ? QRectF(0, y, kWidth, h) : QRectF(left, y, inner, h);
        p.drawText(box, align | Qt::AlignVCenter | Qt::TextDontClip, s);
        y += h + 9;
    };
    auto line = [&](const QString &label, const QString &value, bool bold) {
        const QFont f = fonts->appFont(bold ? 14 : 12, bold ? AppFont::Bold : AppFont::Regular);
        p.setFont(f);
        p.setPen(bold ? qcolor(SquircleTokens::logoViolet) : ink);
        const double h = QFontMetricsF(f).height();
        p.drawText(QRectF(left, y, inner, h), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.drawText(QRectF(left, y, inner, h), Qt::AlignRight | Qt::AlignVCenter, value);
        y += h + 9;
    };
    auto rule = [&] {
        QColor c = ink;
        c.setAlphaF(0.4f);
        QPen pen(c, 1);
        pen.setDashPattern({3, 3});
        p.setPen(pen);
        p.drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
        y += 1 + 9;
    };
    {
        // The name in the violet-to-magenta gradient.
        const QFont f = fonts->appFont(20, AppFont::Bold);
        p.setFont(f);
        QLinearGradient g(left, 0, right, 0);
        g.setColorAt(0, qcolor(SquircleTokens::logoViolet));
        g.setColorAt(1, qcolor(SquircleTokens::logoMagenta));
        p.setPen(QPen(QBrush(g), 1));
        const double h = QFontMetricsF(f).height();
        p.drawText(QRectF(0, y, kWidth, h), Qt::AlignCenter | Qt::TextDontClip, QStringLiteral("SARVEL"));
        y += h + 9;
    }
    text(QStringLiteral("Focus app for students"), 11, AppFont::Regular, Qt::AlignHCenter, 0.7);
    rule();
    for (const char *item : {"Focus sessions", "Canvas sync", "The Shield", "Check-ins", "Updates"})
        line(QLatin1String(item), QStringLiteral("$0.00"), false);
    rule();
    line(QStringLiteral("TOTAL"), QStringLiteral("$0.00"), true);
    y += 2;
    text(QStringLiteral("NOTHING TO PAY \u00B7 NO CARD NEEDED"), 11, AppFont::Bold, Qt::AlignHCenter);
    text(QStringLiteral("Thanks for focusing."), 11, AppFont::Regular, Qt::AlignHCenter, 0.7);
}

QImage ReceiptPaperItem::image(double scale)
{
    QImage img(QSize(int(ReceiptPaper::kWidth * scale), int(ReceiptPaper::kHeight * scale)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    if (!p.isActive())
        return QImage();
    p.scale(scale, scale);
    paintReceipt(p);
    return img;
}

void ReceiptPaperItem::paint(QPainter *painter)
{
    painter->scale(width() / ReceiptPaper::kWidth, height() / ReceiptPaper::kHeight);
    paintReceipt(*painter);
}

FallingReceiptItem::FallingReceiptItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(ReceiptPaper::kWidth + 2 * margin(), 410 + 2 * margin());
    // The snapshot is taken once, when the intro comes on screen.
    m_snapshot = ReceiptPaperItem::image(2);
}

double FallingReceiptItem::margin() const
{
    // The softest, lowest shadow of the whole fall.
    return std::ceil(ReceiptPaper::glowReach(ReceiptPaper::fallShadow(1)));
}

void FallingReceiptItem::setProgress(double p)
{
    if (m_progress == p)
        return;
    m_progress = p;
    emit changed();
    update();
}

void FallingReceiptItem::paintSlices(QPainter &painter, bool silhouette) const
{
    const auto fall = ReceiptPaper::fall(m_progress, QSizeF(1, 1), QRectF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto &s : ReceiptPaper::slices(fall.tipAway, fall.curl, ReceiptPaper::kWidth, 410)) {
        painter.save();
        painter.setClipRect(s.clip);
        painter.drawImage(s.image, m_snapshot);
        if (!silhouette) {
            const QRectF band(s.clip.left(), s.image.top(), s.clip.width(), s.image.height());
            if (s.shade > 0)
                painter.fillRect(band, QColor::fromRgbF(0, 0, 0, float(s.shade)));
            else if (s.shade < 0)
                painter.fillRect(band, QColor::fromRgbF(1, 1, 1, float(-s.shade)));
        }
        painter.restore();
    }
}

void FallingReceiptItem::paint(QPainter *painter)
{
    if (m_snapshot.isNull())
        return;
    const double m = margin();
    const ReceiptPaper::Glow shadow = ReceiptPaper::fallShadow(m_progress);
    if (shadow.opacity > 0) {
        // The paper's silhouette at a quarter of the size, blurred, drawn back up in black: the
        // fall redraws every frame, and a quarter-size blur keeps that cheap.
        const double q = 0.25;
        QImage small(QSize(int(std::ceil(width() * q)), int(std::ceil(height() * q))), QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::transparent);
        {
            QPainter sp(&small);
            sp.scale(q, q);
            sp.translate(m, m + shadow.dy);
            paintSlices(sp, true);
            sp.resetTransform();
            sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            sp.fillRect(small.rect(), QColor::fromRgbF(0, 0, 0, float(shadow.opacity)));
        }
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(0, 0, small.width() / q, small.height() / q), ImageBlur::blurred(small, shadow.radius * q));
        painter->restore();
    }
    painter->save();
    painter->translate(m, m);
    paintSlices(*painter, false);
    painter->restore();
}

ReceiptPrinterBodyItem::ReceiptPrinterBodyItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

double ReceiptPrinterBodyItem::spill() const
{
    return std::ceil(ReceiptPaper::glowReach(ReceiptPaper::kPrinterShadow));
}

void ReceiptPrinterBodyItem::paint(QPainter *painter)
{
    const double s = spill();
    const QRectF body(s, s, width() - 2 * s, height() - 2 * s);
    if (body.width() <= 0 || body.height() <= 0)
        return;
    const QPainterPath shape = roundedShape(body, ReceiptPaper::kPrinterCornerRadius);
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (m_glowFor != size) {
        m_glow = glowImage(size, shape, qcolor(SquircleTokens::logoViolet), ReceiptPaper::kPrinterShadow);
        m_glowFor = size;
    }
    painter->drawImage(0, 0, m_glow);
    painter->setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.15f, 0.11f, 0.23f));
    fill.setColorAt(1, QColor::fromRgbF(0.08f, 0.06f, 0.12f));
    painter->fillPath(shape, fill);
    // The outline runs inside the edge, violet at the top leading corner to magenta at the
    // bottom trailing one.
    QColor violet = qcolor(SquircleTokens::logoViolet), magenta = qcolor(SquircleTokens::logoMagenta);
    violet.setAlphaF(0.55f);
    magenta.setAlphaF(0.25f);
    QLinearGradient edge(body.topLeft(), body.bottomRight());
    edge.setColorAt(0, violet);
    edge.setColorAt(1, magenta);
    painter->setPen(QPen(QBrush(edge), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(roundedShape(body.adjusted(0.5, 0.5, -0.5, -0.5), ReceiptPaper::kPrinterCornerRadius - 0.5));
}

ReceiptSlotItem::ReceiptSlotItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

double ReceiptSlotItem::spill() const
{
    return std::ceil(ReceiptPaper::glowReach(ReceiptPaper::kSlotGlow));
}

void ReceiptSlotItem::paint(QPainter *painter)
{
    const double s = spill();
    const QRectF slot(s, s, width() - 2 * s, height() - 2 * s);
    if (slot.width() <= 0 || slot.height() <= 0)
        return;
    const double r = slot.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(slot, r, r);
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (m_glowFor != size) {
        m_glow = glowImage(size, shape, qcolor(SquircleTokens::logoViolet), ReceiptPaper::kSlotGlow);
        m_glowFor = size;
    }
    painter->drawImage(0, 0, m_glow);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape, Qt::black);
    QColor line = qcolor(SquircleTokens::logoViolet);
    line.setAlphaF(0.35f);
    painter->setPen(QPen(line, 1));
    painter->setBrush(Qt::NoBrush);
    const QRectF inner = slot.adjusted(0.5, 0.5, -0.5, -0.5);
    painter->drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
}
