#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <optional>

class MeboAppStateManager;

// The collapsed sidebar: two groups of page icons drawn by the "glassicons" page. The rail
// hands each group its properties and acts on what the pages send back.
class SidebarRailModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAdmin READ isAdmin WRITE setIsAdmin NOTIFY propsChanged)
    Q_PROPERTY(bool isClosing READ isClosing WRITE setIsClosing NOTIFY propsChanged)
    // The height the groups share, from which the gap between icons follows.
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY propsChanged)
    Q_PROPERTY(QVariantMap mainProps READ mainProps NOTIFY propsChanged)
    Q_PROPERTY(QVariantMap bottomProps READ bottomProps NOTIFY propsChanged)
    Q_PROPERTY(QSizeF railSize READ railSize NOTIFY railSizeChanged)
    Q_PROPERTY(QSizeF bottomSize READ bottomSize NOTIFY bottomSizeChanged)
public:
    struct Page
    {
        QString id;
        QString label;
        QString tab;
        QString icon;
        bool bottom = false; // in the lower group
        bool operator==(const Page &) const = default;
    };
    static QList<Page> pages(bool isAdmin);
    static bool isBottom(const Page &page);
    static QString selectedID(const QString &tab);
    // (h - 60 - 40 n) / max(n, 1), held to 18 ... 30.
    static double gapFor(double height, int entries);
    // "%.0f": halves go to the even neighbour.
    static QString gapText(double gap);
    static QVariantMap props(const QList<Page> &pages, double gap, const QString &selectedID, bool closing);
    // The size a "size:" message reports: exactly two finite numbers above zero.
    static std::optional<QSizeF> parseSize(const QString &message);

    explicit SidebarRailModel(MeboAppStateManager *state, QObject *parent = nullptr);

    bool isAdmin() const { return m_isAdmin; }
    void setIsAdmin(bool on);
    bool isClosing() const { return m_isClosing; }
    void setIsClosing(bool on);
    double availableHeight() const { return m_height; }
    void setAvailableHeight(double h);
    QVariantMap mainProps() const;
    QVariantMap bottomProps() const;
    QSizeF railSize() const { return m_railSize; }
    QSizeF bottomSize() const { return m_bottomSize; }
    double gap() const;

    // A message from the main ("main") or the bottom ("bottom") group's page.
    Q_INVOKABLE void handle(const QString &group, const QString &message);

signals:
    void propsChanged();
    void railSizeChanged();
    void bottomSizeChanged();

private:
    QPointer<MeboAppStateManager> m_state;
    bool m_isAdmin = false;
    bool m_isClosing = false;
    double m_height = 0;
    QSizeF m_railSize{92, 300};
    QSizeF m_bottomSize{92, 60};
};
