/*
 * Turns the pointer's place over a section into the glow strength and gradient centre of the cards
 * inside it. Hover events reach MagicBentoField, which signals real changes; a MagicBentoGlow
 * finds that field by walking up the item tree and recomputes in refresh() when the pointer, its
 * own geometry or an item between it and the section moves. The search runs once the component is
 * complete and again when the glow gets a new parent.
 */
#include "MagicBentoItems.h"

#include "design/MagicBento.h"

#include <QMetaProperty>

void MagicBentoField::hover(double x, double y)
{
    const QPointF p(x, y);
    // The pointer is stored before isInside turns true, so a glow refreshed by isInsideChanged
    // already reads the new position.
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

MagicBentoGlow::MagicBentoGlow(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

QColor MagicBentoGlow::glowColor() const
{
    // Read from the section by name on each call. With no section, or a value that is no valid
    // colour, the fixed fallback is returned.
    const QColor glow = m_section ? m_section->property("glowColor").value<QColor>() : QColor();
    return glow.isValid() ? glow : QColor::fromRgbF(132 / 255.0f, 0, 1, 1);
}

double MagicBentoGlow::bandWidth() const
{
    return MagicBento::bandWidth;
}

double MagicBentoGlow::gradientRadius() const
{
    return MagicBento::gradientRadius;
}

void MagicBentoGlow::setCornerRadius(double r)
{
    if (r == m_cornerRadius)
        return;
    m_cornerRadius = r;
    emit cornerRadiusChanged();
}

void MagicBentoGlow::componentComplete()
{
    QQuickItem::componentComplete();
    findSection();
}

void MagicBentoGlow::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // Parent changes during construction are skipped, because componentComplete() runs the first
    // search.
    if (change == ItemParentHasChanged && isComponentComplete())
        findSection();
}

void MagicBentoGlow::geometryChange(const QRectF &g, const QRectF &old)
{
    QQuickItem::geometryChange(g, old);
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
    // Old links are dropped before new ones are made; otherwise a second search would leave
    // refresh() running twice for one move.
    m_moves.clear();
    m_field = nullptr;
    m_section = nullptr;
    QQuickItem *card = parentItem();
    // The walk begins above the card, so the card's own isMagicBentoCard does not end it.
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
            // Connecting the section's notify signal straight to sectionChanged makes bindings on
            // glowColor read it again.
            const int signal = metaObject()->indexOfSignal("sectionChanged()");
            QMetaObject::connect(m_section, mo->property(idx).notifySignalIndex(), this, signal);
        }
    }
    if (m_section) {
        // The section itself is left out: moving it does not change where the card stands inside
        // it.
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
    const QPointF lastCentre = m_centre;
    if (m_field && m_section && m_field->isInside()) {
        const QRectF frame = mapRectToItem(m_section, QRectF(0, 0, width(), height()));
        k = MagicBento::intensity(m_field->pointer(), frame);
        // The centre is written only while the pointer is inside, so it keeps its last value after
        // a leave.
        m_centre = MagicBento::gradientCenter(m_field->pointer(), frame);
    }
    const bool draws = MagicBento::drawsGlow(k);
    if (!draws)
        k = 0;
    // One notification carries strength and centre to the shader.
    if (k != m_strength || (draws && m_centre != lastCentre)) {
        m_strength = k;
        emit strengthChanged();
    }
    setVisible(draws);
}
