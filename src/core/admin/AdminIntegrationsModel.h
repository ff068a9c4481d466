#pragma once

#include "AdminPageModel.h"

// The Integrations page's face: the four service cards and the connections that run only on
// students' computers.
class AdminIntegrationsModel : public AdminPageModel
{
    Q_OBJECT
    // {title, subtitle, status, statusText, lines}: status "good", "bad" or "neutral"; lines
    // {label, value, attention} (attention: drawn in amber).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(QString localTitle READ localTitle CONSTANT)
    Q_PROPERTY(QString localSubtitle READ localSubtitle CONSTANT)
    // {name, detail}
    Q_PROPERTY(QVariantList localRows READ localRows CONSTANT)
public:
    explicit AdminIntegrationsModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    QVariantList cards() const { return m_cards; }
    QString localTitle() const;
    QString localSubtitle() const;
    QVariantList localRows() const;

    // The card grid's columns: as many of at least 340 points, 16 apart, as `width` holds; one
    // at the least.
    static int columnsFor(double width);
    Q_INVOKABLE int columns(double width) const { return columnsFor(width); }

signals:
    void cardsChanged();

protected:
    void update() override;

private:
    QVariantList m_cards;
};
