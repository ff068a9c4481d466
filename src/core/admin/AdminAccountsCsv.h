#pragma once

#include "AdminData.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The accounts CSV: a header and one line per account, in the snapshot's order, UTF-8, lines
// joined by a line feed with none after the last.
namespace AdminAccountsCsv {

QString header();
QByteArray text(const AdminData &data);
// "sarvel-accounts-2024-05-01.csv", the date of `now` in UTC.
QString suggestedFileName(const QDateTime &now);
// The whole text written in place of `path` at once, or nothing; false when it could not be.
bool write(const QString &path, const QByteArray &bytes);

} // namespace AdminAccountsCsv

// Where the student saves a file: the desktop's save dialog in the app, a script in tests.
class SaveFileChooser
{
public:
    virtual ~SaveFileChooser() = default;
    // `done` gets the chosen local path, or none when the dialog was cancelled.
    virtual void choose(const QString &suggestedName, std::function<void(std::optional<QString>)> done) = 0;
};

// The export button's work: ask where, write the accounts of the snapshot it was pressed on,
// and say how it went. A cancelled dialog leaves the last outcome as it was.
class AdminAccountsExport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString result READ result NOTIFY resultChanged)
public:
    AdminAccountsExport(SaveFileChooser *chooser, const Clock *clock, QObject *parent = nullptr);

    static QString failedText();
    // "Saved 3 accounts to name.csv."
    static QString savedText(qint64 count, const QString &fileName);

    // Empty until the first export that reached the write.
    QString result() const { return m_result; }
    bool isChoosing() const { return m_choosing; }
    void start(const AdminData &data);

signals:
    void resultChanged();

private:
    SaveFileChooser *m_chooser;
    const Clock *m_clock;
    QString m_result;
    bool m_choosing = false;
};
