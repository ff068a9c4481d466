#pragma once

#include "design/SpringMotion.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class AdminManager;
class MeboAppStateManager;

// Turns the page accent's hue onto the logo artwork, drawn around hue 0.72.
namespace LogoTint {
// Degrees, the shorter way round from hue 0.72 to `hue` (0 ... 1).
double rotationForHue(double hue);
// The accent's saturation over 0.8, held to 0.15 ... 1.
double saturationFor(double saturation);
// The same for a tab's accent (a grey accent counts as hue 0).
double rotation(const QString &tab);
double saturation(const QString &tab);
// The colour matrix that rotates hue by `degrees` and then sets the saturation, row by row
// (3 x 3, on red, green, blue), as the logo's shader applies it.
QList<double> colorMatrix(double degrees, double saturation);
} // namespace LogoTint

// The rows of the expanded sidebar: one per page, the admin row for administrators, and the
// session's remaining time on the focus row while the timer runs.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString selectedTab READ selectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(double logoRotation READ logoRotation NOTIFY selectedTabChanged)
    Q_PROPERTY(double logoSaturation READ logoSaturation NOTIFY selectedTabChanged)
    Q_PROPERTY(QString headerAccent READ headerAccent NOTIFY selectedTabChanged)
    Q_PROPERTY(QVariantList logoMatrix READ logoMatrix NOTIFY selectedTabChanged)
    // The highlighted row; -1 when the page has no row (the settings).
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)
    // The highlight's slide from row to row: response 0.45 s, damping fraction 0.8.
    Q_PROPERTY(double selectionSpring READ selectionSpring CONSTANT)
    Q_PROPERTY(double selectionSpringDamping READ selectionSpringDamping CONSTANT)
public:
    enum Role { TitleRole = Qt::UserRole + 1, IconRole, IsSelectedRole, AccentRole, LiveTextRole, TargetRole, IsDividerRole };

    struct Row
    {
        QString title;
        QString icon;
        QStringList highlightedFor;
        QString accentTab;
        QString target;
        bool isDivider = false;
    };
    static QList<Row> rows(bool isAdmin);
    // "%d:%02d" of whole minutes (not wrapped at 60) and the seconds left over.
    static QString liveText(qint64 secondsRemaining);

    SidebarModel(MeboAppStateManager *state, AdminManager *admin, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString selectedTab() const;
    double logoRotation() const { return LogoTint::rotation(selectedTab()); }
    double logoSaturation() const { return LogoTint::saturation(selectedTab()); }
    QString headerAccent() const;
    QVariantList logoMatrix() const;
    int selectedRow() const;
    double selectionSpring() const { return SpringMotion::forResponse(0.45, 0.8).spring; }
    double selectionSpringDamping() const { return SpringMotion::forResponse(0.45, 0.8).damping; }

    // Selects the row's page.
    Q_INVOKABLE void activate(int row);

signals:
    void selectedTabChanged();
    void selectedRowChanged();

private:
    void rebuildRows();
    void refreshSelection();
    void refreshLiveText();
    int focusRow() const;

    QPointer<MeboAppStateManager> m_state;
    QPointer<AdminManager> m_admin;
    QList<Row> m_rows;
    QString m_tab;
    QString m_liveText;
};
