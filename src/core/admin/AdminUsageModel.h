#pragma once

#include "AdminPageModel.h"

// The AI & Usage page's face: four figures, the free plan's two meters, the rows stored and the
// note on AI.
class AdminUsageModel : public AdminPageModel
{
    Q_OBJECT
    // {label, value, note}
    Q_PROPERTY(QVariantList figures READ figures NOTIFY figuresChanged)
    // {label, amount, fraction, warning}
    Q_PROPERTY(QVariantList meters READ meters NOTIFY metersChanged)
    // {label, value}
    Q_PROPERTY(QVariantList rowsStored READ rowsStored NOTIFY rowsStoredChanged)
    Q_PROPERTY(QString aiNote READ aiNote CONSTANT)
public:
    explicit AdminUsageModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    QVariantList figures() const { return m_figures; }
    QVariantList meters() const { return m_meters; }
    QVariantList rowsStored() const { return m_rows; }
    QString aiNote() const;

    // The filled part of a meter's track: never narrower than the bar is high.
    Q_INVOKABLE double fillWidth(double fraction, double trackWidth) const;

signals:
    void figuresChanged();
    void metersChanged();
    void rowsStoredChanged();

protected:
    void update() override;

private:
    QVariantList m_figures, m_meters, m_rows;
};
