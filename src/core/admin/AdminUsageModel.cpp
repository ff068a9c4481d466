#include "AdminUsageModel.h"

#include "AdminUsage.h"

AdminUsageModel::AdminUsageModel(AdminSnapshot *snapshot, QObject *parent) : AdminPageModel(snapshot, parent)
{
    update();
}

QString AdminUsageModel::aiNote() const
{
    return AdminUsage::aiNote();
}

double AdminUsageModel::fillWidth(double fraction, double trackWidth) const
{
    return AdminUsage::fillWidth(fraction, trackWidth);
}

void AdminUsageModel::update()
{
    const AdminData &d = data();

    QVariantList figures;
    for (const AdminUsage::Figure &f : AdminUsage::figures(d, range()))
        figures.append(QVariantMap{{"label", f.label}, {"value", f.value}, {"note", f.note}});
    assign(m_figures, figures, &AdminUsageModel::figuresChanged);

    QVariantList meters;
    for (const AdminUsage::Meter &m : AdminUsage::meters(d)) {
        meters.append(QVariantMap{{"label", m.label}, {"amount", m.amount}, {"fraction", m.fraction}, {"warning", m.warning}});
    }
    assign(m_meters, meters, &AdminUsageModel::metersChanged);

    QVariantList rows;
    for (const AdminUsage::Row &r : AdminUsage::rowsStored(d))
        rows.append(QVariantMap{{"label", r.label}, {"value", r.value}});
    assign(m_rows, rows, &AdminUsageModel::rowsStoredChanged);
}
