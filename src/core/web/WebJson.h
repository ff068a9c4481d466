#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The JSON texts handed to web pages: compact, keys sorted, forward slashes escaped, so that
// equal contents always give equal text.
namespace WebJson {
QString string(const QString &text);
// A text-to-text object with its keys in sorted order.
QString object(const QMap<QString, QString> &props);
// Values must be text (numbers and flags are taken as their text); anything else gives "{}".
QString props(const QVariantMap &props);
// An array of strings in the given order.
QString array(const QStringList &items);
// A pointer coordinate: the shortest text that reads back as the same number, "120.0" for whole values.
QString number(double value);
} // namespace WebJson
