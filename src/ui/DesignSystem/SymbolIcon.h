#pragma once

#include <QColor>
#include <QQuickPaintedItem>

// A system symbol by its name ("checkmark.circle.fill"), drawn from the application's icon set
// in one colour. An unknown name draws nothing.
class SymbolIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double pointSize READ pointSize WRITE setPointSize NOTIFY pointSizeChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY nameChanged)

public:
    explicit SymbolIcon(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &n);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    double pointSize() const { return m_pointSize; }
    void setPointSize(double s);
    bool exists() const;

    static QString resourcePath(const QString &name);
    static bool hasSymbol(const QString &name);
    // The symbol drawn in `color` into a square image of `pixels`; null for an unknown name.
    static QImage render(const QString &name, int pixels, const QColor &color);
    // Turns a drawn symbol into `color` with the symbol's own coverage: the icons are drawn in
    // black with white where a shape is cut out, and the cut-outs stay clear.
    static void inkInto(QImage &image, const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void nameChanged();
    void colorChanged();
    void pointSizeChanged();

private:
    QString m_name;
    QColor m_color = Qt::white;
    double m_pointSize = 14;
};
