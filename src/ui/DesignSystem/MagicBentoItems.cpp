#include "MagicBentoItems.h"

#include "PainterPaths.h"
#include "design/MagicBento.h"
#include "design/PathGeometry.h"

#include <QMetaProperty>
#include <QPainter>
#include <QRadialGradient>

void MagicBentoField::hover(double x, double y)
{
    const QPointF p(x, y);
    if (p != m_pointer) {
        m_pointer = p;
        emit pointerChanged();
    }
    if (!m_isInside) {
        m_isInside = true;
        emit isInsideChanged();
    }
}

void MagicBentoField::leave()
{
    if (m_isInside) {
        m_isInside = false;
        emit isInsideChanged();
    }
}

MagicBentoGlow::MagicBentoGlow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void MagicBentoGlow::setCornerRadius(double r)
{
    if (r == m_cornerRadius)
        return;
    m_cornerRadius = r;
    emit cornerRadiusChanged();
    update();
}

void MagicBentoGlow::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    findSection();
}

void MagicBentoGlow::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemParentHasChanged && isComponentComplete())
        findSection();
}

void MagicBentoGlow::geometryChange(const QRectF &g, const QRectF &old)
{
    QQuickPaintedItem::geometryChange(g, old);
    refresh();
}

void MagicBentoGlow::findSection()
{
    // The card this glow decorates is its parent; a second card further up means a nested card.
    if (m_field)
        disconnect(m_field, nullptr, this, nullptr);
    if (m_section)
        disconnect(m_section, nullptr, this, nullptr);
    for (const auto &c : std::as_const(m_moves))
        disconnect(c);
    m_moves.clear();
    m_field = nullptr;
    m_section = nullptr;
    QQuickItem *card = parentItem();
    for (QQuickItem *it = card ? card->parentItem() : nullptr; it; it = it->parentItem()) {
        if (it->property("isMagicBentoCard").toBool())
            break;
        if (auto *field = qvariant_cast<MagicBentoField *>(it->property("magicBentoField"))) {
            m_field = field;
            m_section = it;
            break;
        }
    }
    if (m_section) {
        // A new glow colour of the section reaches the band at once.
        const QMetaObject *mo = m_section->metaObject();
        const int idx = mo->indexOfProperty("glowColor");
        if (idx >= 0 && mo->property(idx).hasNotifySignal()) {
            const int slot = metaObject()->indexOfMethod("refresh()");
            QMetaObject::connect(m_section, mo->property(idx).notifySignalIndex(), this, slot);
        }
    }
    if (m_section) {
        for (QQuickItem *it = parentItem(); it && it != m_section; it = it->parentItem()) {
            m_moves << connect(it, &QQuickItem::xChanged, this, &MagicBentoGlow::refresh);
            m_moves << connect(it, &QQuickItem::yChanged, this, &MagicBentoGlow::refresh);
        }
    }
    if (m_field) {
        connect(m_field, &MagicBentoField::pointerChanged, this, &MagicBentoGlow::refresh);
        connect(m_field, &MagicBentoField::isInsideChanged, this, &MagicBentoGlow::refresh);
    }
    emit sectionChanged();
    refresh();
}

void MagicBentoGlow::refresh()
{
    double k = 0;
    if (m_field && m_section && m_field->isInside()) {
        const QRectF frame = mapRectToItem(m_section, QRectF(0, 0, width(), height()));
        k = MagicBento::intensity(m_field->pointer(), frame);
        m_centre = MagicBento::gradientCenter(m_field->pointer(), frame);
    }
    const bool draws = MagicBento::drawsGlow(k);
    if (!draws)
        k = 0;
    if (k != m_strength) {
        m_strength = k;
        emit strengthChanged();
    }
    setVisible(draws);
    if (draws)
        update();
}

void MagicBentoGlow::paint(QPainter *painter)
{
    if (m_strength <= 0.001)
        return;
    QColor glow = m_section ? m_section->property("glowColor").value<QColor>() : QColor();
    if (!glow.isValid())
        glow = QColor::fromRgbF(132 / 255.0f, 0, 1, 1);
    auto at = [&](double factor) {
        QColor c = glow;
        c.setAlphaF(float(glow.alphaF() * factor));
        return c;
    };
    QRadialGradient g(QPointF(m_centre.x() * width(), m_centre.y() * height()), MagicBento::gradientRadius);
    g.setColorAt(0, at(0.8 * m_strength));
    g.setColorAt(0.3, at(0.4 * m_strength));
    g.setColorAt(0.6, Qt::transparent);
    g.setColorAt(1, Qt::transparent);
    const double half = MagicBento::bandWidth / 2;
    const QRectF inset(half, half, width() - 2 * half, height() - 2 * half);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QBrush(g), MagicBento::bandWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(PainterPaths::toPainterPath(
        PathGeometry::continuousRoundedRect(inset, std::max(0.0, m_cornerRadius - half))));
}
