/*
 * Lays out the choices by trying one row, then two and so on, measuring each row as a pill of its
 * own until all of them fit.
 */
#include "PickerRows.h"

#include <QtMath>

// Labels are rounded up to whole units: widths 40.2 and 50 give 10 + 2 + (41 + 32) + (50 + 32) =
// 167.
qreal PickerRows::pillWidth(const QList<qreal> &labelWidths)
{
    if (labelWidths.isEmpty())
        return 0;
    qreal width = kPillChrome + kChoiceGap * (labelWidths.size() - 1);
    for (qreal w : labelWidths)
        width += qCeil(w) + kChoicePadding;
    return width;
}

QList<QStringList> PickerRows::split(const QStringList &items, const QList<qreal> &labelWidths, qreal available)
{
    const qsizetype count = items.size();
    if (count == 0)
        return {};
    // A choice with no measured width counts as 0, leaving only its padding.
    const auto widthOf = [&](qsizetype i) { return i < labelWidths.size() ? labelWidths.at(i) : 0.0; };
    for (qsizetype rows = 1; rows <= count; ++rows) {
        QList<QStringList> out;
        bool fits = true;
        qsizetype at = 0;
        for (qsizetype r = 0; r < rows; ++r) {
            // The remainder goes to the first rows: 7 choices in 3 rows make 3, 2 and 2.
            const qsizetype take = count / rows + (r < count % rows ? 1 : 0);
            QList<qreal> widths;
            for (qsizetype i = at; i < at + take; ++i)
                widths.append(widthOf(i));
            fits = fits && pillWidth(widths) <= available;
            out.append(items.mid(at, take));
            at += take;
        }
        // One choice per row is returned even if too wide.
        if (fits || rows == count)
            return out;
    }
    return {};
}

QVariantList PickerRows::rows(const QStringList &items, const QVariantList &labelWidths, qreal available) const
{
    QList<qreal> widths;
    for (const QVariant &w : labelWidths)
        widths.append(w.toReal());
    QVariantList out;
    for (const QStringList &row : split(items, widths, available))
        out.append(QVariant(row));
    return out;
}
