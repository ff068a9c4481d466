#pragma once

#include <QPointer>
#include <QQuickItem>

// The look of a row as it leaves the visible part of its scroll view: worked out here whenever
// the row moves against the view (a scroll, a layout change), and published only when it changes,
// so a scroll frame costs no script and rows well inside the view notify nothing.
class ScrollRevealItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(double lookOpacity READ lookOpacity NOTIFY lookChanged)
    Q_PROPERTY(double lookScale READ lookScale NOTIFY lookChanged)
    Q_PROPERTY(double lookOffsetY READ lookOffsetY NOTIFY lookChanged)
    // True when the view scrolls sideways only; the row then leaves by its left and right sides.
    Q_PROPERTY(bool horizontal READ horizontal NOTIFY lookChanged)

public:
    explicit ScrollRevealItem(QQuickItem *parent = nullptr);

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *f);
    double lookOpacity() const { return m_opacity; }
    double lookScale() const { return m_scale; }
    double lookOffsetY() const { return m_offsetY; }
    bool horizontal() const { return m_horizontal; }

public slots:
    void refresh();

signals:
    void flickableChanged();
    void lookChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void watch();

    QPointer<QQuickItem> m_flickable;
    // Every item between the row and the view, and the view's own size and content size.
    QList<QMetaObject::Connection> m_watches;
    double m_opacity = 1;
    double m_scale = 1;
    double m_offsetY = 0;
    bool m_horizontal = false;
};
