/*
 * Supplies the entries of the two birth menus, converts between entry index and value, and works
 * out where an open list scrolls to. Entry 0 is the placeholder, so real values start at index 1.
 * The years are fixed at construction, while the scroll arithmetic keeps no state and returns the
 * new position to its caller.
 */
#include "BirthPickerModel.h"

#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"

#include <QLocale>

// The clock is read once and not kept; it must not be null.
BirthPickerModel::BirthPickerModel(Clock *clock, QObject *parent) : QObject(parent), m_years(years(clock->now().date().year()))
{}

QStringList BirthPickerModel::monthNames()
{
    const QLocale locale;
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names.append(locale.standaloneMonthName(m, QLocale::LongFormat));
    return names;
}

QList<int> BirthPickerModel::years(int currentYear)
{
    QList<int> out;
    // Both ends are included: 2025 gives 2025 down to 1925, 101 entries.
    for (int y = currentYear; y >= currentYear - 100; --y)
        out.append(y);
    return out;
}

QStringList BirthPickerModel::monthEntries() const
{
    return QStringList{QStringLiteral("Month")} + monthNames();
}

QStringList BirthPickerModel::yearEntries() const
{
    QStringList out{QStringLiteral("Year")};
    for (int y : m_years)
        out.append(QString::number(y));
    return out;
}

// With 2025 as the newest year, 2023 is at list position 2 and so at entry 3. A year outside the
// list selects the placeholder.
int BirthPickerModel::yearIndex(int year) const
{
    const qsizetype i = m_years.indexOf(year);
    return i < 0 ? 0 : int(i) + 1;
}

int BirthPickerModel::yearAt(int index) const
{
    return index >= 1 && index <= m_years.size() ? m_years.at(index - 1) : 0;
}

int BirthPickerModel::rowsPerPage(double viewHeight, double rowHeight)
{
    // At least one row, so a wheel notch still moves the list when the view is lower than a row.
    if (rowHeight <= 0 || viewHeight <= 0)
        return 1;
    return std::max(1, int(std::floor(viewHeight / rowHeight)));
}

double BirthPickerModel::contentYAfterWheel(double contentY, double viewHeight, double contentHeight, double rowHeight,
                                            int angleDeltaY, double pixelDeltaY) const
{
    // A list shorter than its view gives 0, which keeps the clamp's bounds in order.
    const double bottom = std::max(0.0, contentHeight - viewHeight);
    double moved = contentY;
    if (pixelDeltaY != 0) {
        moved = contentY - pixelDeltaY;
    } else if (angleDeltaY != 0) {
        // Turning away from oneself (a positive delta) goes up the list, towards the newest years.
        const double page = rowsPerPage(viewHeight, rowHeight) * rowHeight;
        // With 40-pixel rows in a 210-pixel view a page is 5 rows, 200 pixels: a delta of -120
        // moves from 80 to 280, and -60 only to 180.
        moved = contentY - page * (angleDeltaY / 120.0);
    }
    return std::clamp(moved, 0.0, bottom);
}
