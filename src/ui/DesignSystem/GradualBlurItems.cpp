#include "GradualBlurItems.h"

#include "PainterPaths.h"
#include "design/GradualBlur.h"
#include "design/PathGeometry.h"

#include <QLinearGradient>
#include <QMetaProperty>
#include <QPainter>

GradualBlurBand::GradualBlurBand(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

double GradualBlurBand::reveal() const
{
    return GradualBlur::reveal(m_room, height());
}

void GradualBlurBand::setFlickable(QQuickItem *f)
{
    if (f == m_flickable)
        return;
    m_flickable = f;
    m_content = f ? f->property("contentItem").value<QQuickItem *>() : nullptr;
    emit flickableChanged();
    if (isComponentComplete())
        watch();
}

void GradualBlurBand::componentComplete()
{
    QQuickItem::componentComplete();
    watch();
}

void GradualBlurBand::geometryChange(const QRectF &g, const QRectF &old)
{
    QQuickItem::geometryChange(g, old);
    if (g.height() != old.height())
        emit roomChanged(); // the reveal is room over height
    if (isComponentComplete())
        refresh();
}

void GradualBlurBand::watch()
{
    for (const auto &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    if (m_flickable) {
        const int slot = metaObject()->indexOfSlot("refresh()");
        const QMetaObject *mo = m_flickable->metaObject();
        // Flickable is not public API, so its notifications are found by name.
        for (const char *name : {"contentY", "contentHeight"}) {
            const int idx = mo->indexOfProperty(name);
            if (idx >= 0 && mo->property(idx).hasNotifySignal())
                m_watches << QMetaObject::connect(m_flickable, mo->property(idx).notifySignalIndex(), this, slot);
        }
        for (QQuickItem *it : {m_flickable.data(), m_content.data()}) {
            if (!it)
                continue;
            m_watches << connect(it, &QQuickItem::xChanged, this, &GradualBlurBand::refresh);
            m_watches << connect(it, &QQuickItem::yChanged, this, &GradualBlurBand::refresh);
            m_watches << connect(it, &QQuickItem::widthChanged, this, &GradualBlurBand::refresh);
            m_watches << connect(it, &QQuickItem::heightChanged, this, &GradualBlurBand::refresh);
        }
    }
    refresh();
}

void GradualBlurBand::refresh()
{
    double room = 0;
    QRectF source;
    if (m_flickable) {
        const double contentHeight = m_flickable->property("contentHeight").toDouble();
        const double contentY = m_flickable->property("contentY").toDouble();
        room = GradualBlur::roomBelow(contentHeight, contentY + m_flickable->height());
        if (m_content)
            source = mapRectToItem(m_content, QRectF(0, 0, width(), height()));
    }
    if (room != m_room) {
        m_room = room;
        emit roomChanged();
    }
    if (source != m_sourceRect) {
        m_sourceRect = source;
        emit sourceRectChanged();
    }
}

GradualBlurMask::GradualBlurMask(QQuickItem *parent) : StillPicture(parent)
{
    setImplicitSize(4, double(GradualBlur::blurAmounts().size()));
}

void GradualBlurMask::paintPicture(QPainter *painter)
{
    const auto amounts = GradualBlur::blurAmounts();
    const double rowHeight = height() / std::max<qsizetype>(1, amounts.size());
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    for (qsizetype i = 0; i < amounts.size(); ++i)
        painter->fillRect(QRectF(0, i * rowHeight, width(), rowHeight), QColor::fromRgbF(0, 0, 0, float(amounts[i])));
}

GradualBlurTint::GradualBlurTint(QQuickItem *parent) : StillPicture(parent)
{}

void GradualBlurTint::setCornerRadius(double r)
{
    if (qFuzzyCompare(r, m_radius))
        return;
    m_radius = r;
    emit cornerRadiusChanged();
    repaint();
}

void GradualBlurTint::paintPicture(QPainter *painter)
{
    if (width() <= 0 || height() <= 0)
        return;
    // The tint's mask in eight steps, as the blur's.
    QLinearGradient shade(0, 0, 0, height());
    const Color &tint = GradualBlur::tint;
    for (int i = 0; i <= 8; ++i)
        shade.setColorAt(i / 8.0,
                         QColor::fromRgbF(float(tint.red), float(tint.green), float(tint.blue),
                                          float(tint.opacity * GradualBlur::tintMaskAt(i / 8.0))));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(PainterPaths::toPainterPath(
                          PathGeometry::continuousRoundedRect(QRectF(0, 0, width(), height()), std::max(0.0, m_radius),
                                                              PathGeometry::BottomLeft | PathGeometry::BottomRight)),
                      shade);
}
