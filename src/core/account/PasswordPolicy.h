#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The verdict on a new password.
struct PasswordAssessment
{
    Q_GADGET
    Q_PROPERTY(int score MEMBER score)
    Q_PROPERTY(QStringList problems MEMBER problems)
    Q_PROPERTY(QString tip READ tipText)
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(bool isAcceptable READ isAcceptable)
public:
    int score = 0; // 0 to 4
    QStringList problems; // in the order the rules are applied
    std::optional<QString> tip;

    QString label() const;
    QString tipText() const { return tip.value_or(QString()); }
    bool isAcceptable() const { return problems.isEmpty(); }
    bool operator==(const PasswordAssessment &) const = default;
};

// The rules a new password must meet, how strong it looks, and the breached-password look-up.
class PasswordPolicy
{
public:
    using Assessment = PasswordAssessment;
    static Assessment assess(const QString &password, const QString &email);

    // True when the range service lists the password, false when it does not, none when it
    // cannot be asked or answers badly. Only the first five hex digits of the SHA-1 leave this
    // computer. `done` runs later on the main thread, never inside this call.
    static void isBreached(const QString &password, QObject *context, std::function<void(std::optional<bool>)> done);

    // Reads a range answer for the 35-digit remainder (exposed for tests).
    static bool rangeListsRemainder(const QByteArray &body, const QString &remainder);

    static bool isSequential(const QString &text);
};
Q_DECLARE_METATYPE(PasswordAssessment)
