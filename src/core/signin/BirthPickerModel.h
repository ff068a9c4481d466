#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

class Clock;

// The birth month and year menus: "Month" and "Year" stand for nothing chosen, then the
// month names of the user's language and the last 101 years, newest first, in plain digits.
class BirthPickerModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList monthEntries READ monthEntries CONSTANT)
    Q_PROPERTY(QStringList yearEntries READ yearEntries CONSTANT)
    Q_PROPERTY(QString monthAccessibleLabel READ monthAccessibleLabel CONSTANT)
    Q_PROPERTY(QString yearAccessibleLabel READ yearAccessibleLabel CONSTANT)

public:
    explicit BirthPickerModel(Clock *clock, QObject *parent = nullptr);

    static QStringList monthNames();
    static QList<int> years(int currentYear);

    QStringList monthEntries() const;
    QStringList yearEntries() const;
    QString monthAccessibleLabel() const { return QStringLiteral("Birth month"); }
    QString yearAccessibleLabel() const { return QStringLiteral("Birth year"); }

    // Entry index <-> value (0 meaning nothing chosen).
    Q_INVOKABLE int monthIndex(int month) const { return month >= 1 && month <= 12 ? month : 0; }
    Q_INVOKABLE int monthAt(int index) const { return index >= 1 && index <= 12 ? index : 0; }
    Q_INVOKABLE int yearIndex(int year) const;
    Q_INVOKABLE int yearAt(int index) const;

    // The open list moves a page of whole rows at a time: a wheel notch (120 eighths of a degree)
    // or Page Up/Down (as a notch) moves it by as many rows as the list shows, never past either end. A
    // touchpad's pixel movement is followed as it comes.
    Q_INVOKABLE double contentYAfterWheel(double contentY, double viewHeight, double contentHeight, double rowHeight,
                                          int angleDeltaY, double pixelDeltaY) const;
    static int rowsPerPage(double viewHeight, double rowHeight);

private:
    QList<int> m_years;
};
