#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

// The hotkey card's choices, and how they are laid out: one pill of choices while it fits the
// card, else the fewest rows of pills that fit, in order.
class AssistantHotkeyCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList names READ names CONSTANT)
public:
    // The pill's own geometry around its labels: each choice is padded 16 on both sides, the
    // choices are 2 apart, and the pill adds 4 of padding and a 1 border on each side.
    static constexpr qreal kChoicePadding = 32;
    static constexpr qreal kChoiceGap = 2;
    static constexpr qreal kPillChrome = 10;

    using QObject::QObject;

    static QStringList names();
    // The width of one pill holding labels of these widths.
    static qreal pillWidth(const QList<qreal> &labelWidths);
    // `items` split into the fewest rows whose pills fit `available`, the rows as even as the
    // order allows (earlier rows take the extra choice); one choice a row when nothing fits.
    static QList<QStringList> splitRows(const QStringList &items, const QList<qreal> &labelWidths, qreal available);

    // For the view: the label widths as it measured them, one list of names per row.
    Q_INVOKABLE QVariantList rows(const QVariantList &labelWidths, qreal available) const;
};
