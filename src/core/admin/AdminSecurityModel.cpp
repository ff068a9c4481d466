#include "AdminSecurityModel.h"

#include "AdminFormat.h"
#include "AdminSecurity.h"
#include "AdminTone.h"

AdminSecurityModel::AdminSecurityModel(AdminSnapshot *snapshot, QObject *parent) : AdminPageModel(snapshot, parent)
{
    update();
}

void AdminSecurityModel::update()
{
    const AdminData &d = data();

    QVariantList figures;
    const QList<AdminSecurity::Figure> all = AdminSecurity::figures(d);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const AdminSecurity::Figure &f = all[i];
        // Only the first figure is tinted: green when every check passes.
        using T = AdminTone::Tone;
        const T tint = i == 0 ? (f.good ? T::Green : T::Amber) : T::White;
        figures.append(QVariantMap{{"label", f.label}, {"value", f.value}, {"note", f.note}, {"tint", int(tint)}});
    }
    assign(m_figures, figures, &AdminSecurityModel::figuresChanged);

    QVariantList checks;
    for (const AdminSecurity::Check &c : AdminSecurity::checks(d))
        checks.append(QVariantMap{{"title", c.title}, {"detail", c.detail}, {"ok", c.ok}});
    assign(m_checks, checks, &AdminSecurityModel::checksChanged);

    QVariantList most;
    for (const AdminSecurity::SessionRow &r : AdminSecurity::mostSignedIn(d)) {
        most.append(QVariantMap{{"id", r.user.id},
                                {"email", AdminFormat::oneLine(r.user.email)},
                                {"sessions", QString::number(r.sessions)},
                                {"tooMany", r.tooMany}});
    }
    assign(m_mostSignedIn, most, &AdminSecurityModel::mostSignedInChanged);

    QVariantList tables;
    for (const AdminData::Table &t : d.security.tables)
        tables.append(QVariantMap{{"name", t.name}, {"rls", t.rls}});
    assign(m_tables, tables, &AdminSecurityModel::tablesChanged);

    QVariantList lookAt;
    for (const AdminSecurity::LookAtRow &r : AdminSecurity::accountsToLookAt(d))
        lookAt.append(QVariantMap{{"id", r.user.id}, {"email", AdminFormat::oneLine(r.user.email)}, {"reasons", r.reasons}});
    assign(m_lookAt, lookAt, &AdminSecurityModel::lookAtChanged);
}
