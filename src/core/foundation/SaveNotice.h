#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Tells the student, once, that their changes could not be saved. Every store reports each save
// of each of its files; the notice shows when a first store fails, stays (until dismissed) while any
// store keeps failing, and goes when each of them has saved again. A store that fails keeps its
// changes in memory and writes them again at its next save; a failure after the notice went
// tells again.
class SaveNotice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit SaveNotice(QObject *parent = nullptr);
    ~SaveNotice() override;

    // The notice the application made, for the views' registration.
    static SaveNotice *shared();
    static void setShared(SaveNotice *instance);

    // One save of a store's file: `failure` is empty when it saved, else the reason the write
    // gave.
    void report(const QString &file, const QString &failure);

    // Hears every save of `store` through its `saveFinished(path, failure)` signal.
    template <class Store> void watch(Store *store)
    {
        connect(store, &Store::saveFinished, this, &SaveNotice::report);
    }

    bool isShown() const { return m_shown; }
    // The sentence shown: the disk is named when it is full.
    QString text() const;
    // The student closed the notice; it stays closed while the same stores keep failing.
    Q_INVOKABLE void dismiss();

    static QString sentence(bool diskFull);

signals:
    void changed();
    // The student is told (the notice appears).
    void told();

private:
    // The files whose last save failed, with the reason it gave.
    QHash<QString, QString> m_failing;
    bool m_shown = false;
};
