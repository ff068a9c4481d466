#pragma once

#include "AdminData.h"
#include "AdminPages.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

class AdminSnapshot;

// What every console page model shares: the snapshot it reads and the console's window. A page
// works its figures out again with each new snapshot and each change of window, and tells only
// what changed, so a live refresh with the same figures touches no binding.
class AdminPageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int rangeDays READ rangeDays WRITE setRangeDays NOTIFY rangeDaysChanged)
public:
    explicit AdminPageModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    // 7, 30 or 90; any other count reads as 30.
    int rangeDays() const { return AdminRanges::days(m_range); }
    void setRangeDays(int days);
    AdminRange range() const { return m_range; }

    // Works the page out again now (the windows count back from the clock).
    Q_INVOKABLE void refresh() { update(); }

signals:
    void rangeDaysChanged();

protected:
    const AdminData &data() const;
    // Called on every new snapshot and window; subclasses also call it once they are built.
    virtual void update() = 0;

    template <typename Self, typename T> void assign(T &field, T value, void (Self::*changed)())
    {
        if (field == value)
            return;
        field = std::move(value);
        emit(static_cast<Self *>(this)->*changed)();
    }

private:
    QPointer<AdminSnapshot> m_snapshot;
    AdminRange m_range = AdminRange::Month;
};
