#pragma once

#include "Habit.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class HabitStore;

// One switch of the habit tracker's optional features, as the switch lists show it.
struct HabitFeatureRow
{
    bool HabitFeatures::*id; // the switch the row sets
    QString key; // the switch's name ("today", ...)
    QString symbol;
    QString title;
    QString detail;

    // The four rows, in display order; onboarding itself has no row.
    static const QList<HabitFeatureRow> &all();
};

// The switch list both feature cards show. It holds a features value; a flip changes that value
// and reports it through `edited`.
class HabitFeatureListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, SymbolRole, TitleRole, DetailRole, CheckedRole };

    explicit HabitFeatureListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    HabitFeatures features() const { return m_features; }
    void setFeatures(const HabitFeatures &features);
    // The student flipped a row's switch.
    Q_INVOKABLE void setChecked(int row, bool on);

signals:
    void edited(const HabitFeatures &features);

private:
    HabitFeatures m_features;
};

// The first-run card: its own switches (all on) and starting choice until Continue hands both
// to the store.
class HabitSetupModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HabitFeatureListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString start READ start WRITE setStart NOTIFY startChanged)
    Q_PROPERTY(QStringList startOptions READ startOptions CONSTANT)
public:
    explicit HabitSetupModel(HabitStore *store, QObject *parent = nullptr);

    HabitFeatureListModel *rows() const { return m_rows; }
    QString start() const { return m_start; }
    void setStart(const QString &start);
    static QStringList startOptions();

    // Continue: ends onboarding with the chosen switches, seeding examples when chosen.
    Q_INVOKABLE void finish();

signals:
    void startChanged();

private:
    QPointer<HabitStore> m_store;
    HabitFeatureListModel *m_rows;
    QString m_start;
};

// The settings card: the store's switches; every flip is stored at once and ends onboarding.
class HabitFeaturesCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HabitFeatureListModel *rows READ rows CONSTANT)
public:
    explicit HabitFeaturesCardModel(HabitStore *store, QObject *parent = nullptr);
    HabitFeatureListModel *rows() const { return m_rows; }

private:
    QPointer<HabitStore> m_store;
    HabitFeatureListModel *m_rows;
};
