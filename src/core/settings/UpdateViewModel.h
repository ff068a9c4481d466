#pragma once

#include "AppUpdater.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>

// What the updates card, the update banner and the What's New sheet show of the updater.
class UpdateViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AppUpdater *updater READ updater WRITE setUpdater NOTIFY changed)
    // Updates card
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)
    Q_PROPERTY(bool offersUpdateNow READ offersUpdateNow NOTIFY changed)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY changed)
    // Banner
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    // What's New
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY changed)
    Q_PROPERTY(QString sheetSubtitle READ sheetSubtitle NOTIFY changed)
    Q_PROPERTY(QStringList points READ points NOTIFY changed)
    Q_PROPERTY(QString moveNote READ moveNote NOTIFY changed)
public:
    explicit UpdateViewModel(AppUpdater *updater, QObject *parent = nullptr);

    AppUpdater *updater() const;
    void setUpdater(AppUpdater *updater);

    // The card's sentence for a status; `locale` writes the check time.
    static QString statusText(const AppUpdater::Status &status, const std::optional<QDateTime> &lastChecked,
                              const std::optional<QString> &serverVersion, const QLocale &locale = QLocale());
    // The release notes as short points; possibly empty.
    static QStringList points(const QString &notes);

    QString versionLine() const;
    bool offersUpdateNow() const;
    bool canCheck() const;
    bool bannerVisible() const;
    QString bannerText() const;
    QString sheetTitle() const;
    QString sheetSubtitle() const;
    QStringList points() const;
    // Empty when the running copy sits in the install root.
    QString moveNote() const;

    // The sheet's buttons.
    Q_INVOKABLE void later();
    Q_INVOKABLE void install();
    Q_INVOKABLE void showWhatsNew();
    Q_INVOKABLE void dismissBanner();

signals:
    void changed();

private:
    // Notes the version ready while one is: the banner keeps naming it while it fades out.
    void noteReadyVersion();

    QPointer<AppUpdater> m_updater;
    QList<QMetaObject::Connection> m_connections;
    QString m_readyVersion;
};
