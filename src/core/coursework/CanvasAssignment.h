#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// One upcoming assignment, whatever its source.
struct CanvasAssignment
{
    QString id;
    QString title;
    QString courseName;
    std::optional<QDateTime> dueDate;
    std::optional<QString> htmlURL;
    QStringList videoIDs;
    QString details;
    std::optional<double> points;

    bool operator==(const CanvasAssignment &) const = default;
};
