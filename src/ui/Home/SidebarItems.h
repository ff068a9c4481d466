#pragma once

#include <QColor>
#include <QQuickPaintedItem>

// The sidebar switch icon: the window outline with the sidebar panel cut into it, the panel
// morphing between closed (0) and open (1).
class SidebarToggleIconItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor panelColor READ panelColor WRITE setPanelColor NOTIFY colorChanged)
public:
    explicit SidebarToggleIconItem(QQuickItem *parent = nullptr);
    double progress() const { return m_progress; }
    void setProgress(double p);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    QColor panelColor() const { return m_panel; }
    void setPanelColor(const QColor &c);
    void paint(QPainter *painter) override;

signals:
    void progressChanged();
    void colorChanged();

private:
    double m_progress = 1;
    QColor m_color = Qt::white;
    QColor m_panel = QColor(11, 11, 15);
};

// The logo artwork: the padlock on a tile drawn around hue 0.72, so that a hue rotation turns it
// to the page accent.
class SarvelLogoArt : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    explicit SarvelLogoArt(QQuickItem *parent = nullptr);
    double radius() const { return m_radius; }
    void setRadius(double r);
    void paint(QPainter *painter) override;

signals:
    void radiusChanged();

private:
    double m_radius = 8;
};
