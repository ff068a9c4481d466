#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

class AgeGate;
class AccountService;
class Clock;
class SaveNotice;

// The consent gate: asks a signed-in account for a missing date of birth and the agreement,
// refuses (and deletes) an account whose holder is under 13, or stores the answers.
class ConsentGateModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int month READ month WRITE setMonth NOTIFY formChanged)
    Q_PROPERTY(int year READ year WRITE setYear NOTIFY formChanged)
    Q_PROPERTY(bool agrees READ agrees WRITE setAgrees NOTIFY formChanged)
    Q_PROPERTY(bool guardianAgrees READ guardianAgrees WRITE setGuardianAgrees NOTIFY formChanged)
    Q_PROPERTY(QString refusedMessage READ refusedMessage NOTIFY refusedMessageChanged)
    Q_PROPERTY(bool isRefused READ isRefused NOTIFY refusedMessageChanged)
    Q_PROPERTY(bool showsDatePicker READ showsDatePicker NOTIFY formChanged)
    Q_PROPERTY(QVariant age READ ageValue NOTIFY formChanged)
    Q_PROPERTY(bool showsGuardianBox READ showsGuardianBox NOTIFY formChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY formChanged)
    Q_PROPERTY(double continueOpacity READ continueOpacity NOTIFY formChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString openDocument READ openDocument WRITE setOpenDocument NOTIFY openDocumentChanged)

public:
    static inline const QString refusedText = QStringLiteral("Sorry, you can't use Sarvel yet.");
    static inline const QString deletedText = QStringLiteral("This account has been deleted.");

    // `saves` asks before a sign-out that would leave a change unwritten; without it the sign-out
    // goes at once.
    ConsentGateModel(AccountService *auth, AgeGate *ageGate, Clock *clock, SaveNotice *saves, QObject *parent = nullptr);

    int month() const { return m_month.value_or(0); }
    void setMonth(int v);
    int year() const { return m_year.value_or(0); }
    void setYear(int v);
    bool agrees() const { return m_agrees; }
    void setAgrees(bool v);
    bool guardianAgrees() const { return m_guardianAgrees; }
    void setGuardianAgrees(bool v);
    QString refusedMessage() const { return m_refusedMessage.value_or(QString()); }
    bool isRefused() const { return m_refusedMessage.has_value(); }
    bool showsDatePicker() const;
    std::optional<int> age() const;
    QVariant ageValue() const;
    bool showsGuardianBox() const;
    bool ready() const;
    double continueOpacity() const { return ready() ? 1.0 : 0.5; }
    QString errorText() const;
    QString openDocument() const { return m_openDocument; }
    void setOpenDocument(const QString &raw);

    // When shown: a stored birth date fills the form, so only the boxes remain.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE QUrl followLink(const QUrl &url);

signals:
    void formChanged();
    void refusedMessageChanged();
    void errorTextChanged();
    void openDocumentChanged();

private:
    void setRefusedMessage(const QString &text);

    QPointer<AccountService> m_auth;
    QPointer<AgeGate> m_ageGate;
    QPointer<SaveNotice> m_saves;
    Clock *m_clock;
    std::optional<int> m_month;
    std::optional<int> m_year;
    bool m_agrees = false;
    bool m_guardianAgrees = false;
    std::optional<QString> m_refusedMessage;
    QString m_openDocument;
};
