#pragma once

#include "AdminPageModel.h"

// The Security page's face: the four figures, the four checks, the accounts on the most
// computers, the tables' protection and the accounts to look at, each a list of maps.
class AdminSecurityModel : public AdminPageModel
{
    Q_OBJECT
    // {label, value, note, tint}: tint green, amber or white.
    Q_PROPERTY(QVariantList figures READ figures NOTIFY figuresChanged)
    // {title, detail, ok}
    Q_PROPERTY(QVariantList checks READ checks NOTIFY checksChanged)
    // {id, email, sessions, tooMany}
    Q_PROPERTY(QVariantList mostSignedIn READ mostSignedIn NOTIFY mostSignedInChanged)
    // {name, rls}
    Q_PROPERTY(QVariantList tables READ tables NOTIFY tablesChanged)
    // {id, email, reasons}
    Q_PROPERTY(QVariantList lookAt READ lookAt NOTIFY lookAtChanged)
public:
    explicit AdminSecurityModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    QVariantList figures() const { return m_figures; }
    QVariantList checks() const { return m_checks; }
    QVariantList mostSignedIn() const { return m_mostSignedIn; }
    QVariantList tables() const { return m_tables; }
    QVariantList lookAt() const { return m_lookAt; }

signals:
    void figuresChanged();
    void checksChanged();
    void mostSignedInChanged();
    void tablesChanged();
    void lookAtChanged();

protected:
    void update() override;

private:
    QVariantList m_figures, m_checks, m_mostSignedIn, m_tables, m_lookAt;
};
