#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

// How a single-choice pill picker is laid out on a card: one pill while it fits, else the fewest
// rows of pills that fit, the choices kept in order.
class PickerRows : public QObject
{
    Q_OBJECT
public:
    // The pill's own geometry around its labels: each choice is padded 16 on both sides, the
    // choices are 2 apart, and the pill adds 4 of padding and a 1 border on each side.
    static constexpr qreal kChoicePadding = 32;
    static constexpr qreal kChoiceGap = 2;
    static constexpr qreal kPillChrome = 10;

    using QObject::QObject;

    // The width of one pill holding labels of these widths.
    static qreal pillWidth(const QList<qreal> &labelWidths);
    // `items` split into the fewest rows whose pills fit `available`, the rows as even as the
    // order allows (earlier rows take the extra choice); one choice a row when nothing fits.
    static QList<QStringList> split(const QStringList &items, const QList<qreal> &labelWidths, qreal available);

    // For views: the label widths as measured, one list of choices per row.
    Q_INVOKABLE QVariantList rows(const QStringList &items, const QVariantList &labelWidths, qreal available) const;
};
