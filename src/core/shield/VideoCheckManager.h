#pragma once

#include <QObject>
#include <QString>

// The "is this video schoolwork?" check for a video tab the Shield closed.
class VideoCheckManager : public QObject
{
    Q_OBJECT
public:
    explicit VideoCheckManager(QObject *parent = nullptr);

    static VideoCheckManager *shared();
    static void setShared(VideoCheckManager *instance);

    Q_INVOKABLE void present(const QString &url);

signals:
    void presented(const QString &url);
};
