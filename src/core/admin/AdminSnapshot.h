#pragma once

#include "AdminData.h"

#include <QObject>
#include <QPointer>
#include <optional>

class AdminManager;

// The current reply as one snapshot: rebuilt when the manager's overview changes, and only then,
// so every view of a redraw reads the same figures without parsing the reply again.
class AdminSnapshot : public QObject
{
    Q_OBJECT
public:
    // Without a `zone`, each rebuild takes the system's current one (it can change while running).
    AdminSnapshot(AdminManager *admin, const Clock *clock, QString updateHost, std::optional<QTimeZone> zone = std::nullopt,
                  QObject *parent = nullptr);
    ~AdminSnapshot() override;

    // The application's snapshot, for the console's QML-created view models.
    static AdminSnapshot *shared();
    static void setShared(AdminSnapshot *instance);

    const AdminData &data() const { return m_data; }
    // Whether a reply is held (the console shows its loader until one is).
    bool hasReply() const { return m_hasReply; }
    // Bumped with every rebuild.
    quint64 generation() const { return m_generation; }

signals:
    void changed();

private:
    void rebuild();

    QPointer<AdminManager> m_admin;
    const Clock *m_clock;
    QString m_updateHost;
    std::optional<QTimeZone> m_zone;
    AdminData m_data;
    bool m_hasReply = false;
    quint64 m_generation = 0;
};
