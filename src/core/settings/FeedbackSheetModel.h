#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AccountService;
class FeedbackManager;
class Preferences;

// The feedback form, prompted by the schedule or opened from settings: an optional star rating
// and a message, sent to the account backend. One model per presentation.
class FeedbackSheetModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool fromSettings READ fromSettings WRITE setFromSettings NOTIFY fromSettingsChanged)
    Q_PROPERTY(QString eyebrow READ eyebrow NOTIFY fromSettingsChanged)
    Q_PROPERTY(QString firstButtonTitle READ firstButtonTitle NOTIFY fromSettingsChanged)
    Q_PROPERTY(bool showsDontAskAgain READ showsDontAskAgain NOTIFY fromSettingsChanged)
    // 0 while no star is chosen.
    Q_PROPERTY(int rating READ ratingValue NOTIFY ratingChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(QString result READ result NOTIFY stateChanged)
    Q_PROPERTY(bool sentOK READ sentOK NOTIFY stateChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY stateChanged)
public:
    static constexpr int kMessageLimit = 2000;
    static QString failureText();
    // "1 star", "2 stars", ...
    Q_INVOKABLE static QString starLabel(int n);

    using Submitter = std::function<void(std::optional<int> rating, const QString &message, std::function<void(bool)> done)>;

    // Where models made without a submitter send; the account service when none is set.
    static void setDefaultSubmitter(Submitter submit);

    struct Services
    {
        FeedbackManager *manager = nullptr;
        Preferences *prefs = nullptr; // where a sent note is remembered
        Submitter submit;
        AccountService *auth = nullptr; // sends when no submitter is given
    };
    explicit FeedbackSheetModel(Services services, QObject *parent = nullptr);

    bool fromSettings() const { return m_fromSettings; }
    void setFromSettings(bool value);
    QString eyebrow() const;
    QString firstButtonTitle() const;
    bool showsDontAskAgain() const { return !m_fromSettings; }

    std::optional<int> rating() const { return m_rating; }
    int ratingValue() const { return m_rating.value_or(0); }
    Q_INVOKABLE void rate(int n);
    QString message() const { return m_message; }
    // A text of more than 2,000 characters keeps its first 2,000.
    void setMessage(const QString &text);

    bool sending() const { return m_sending; }
    QString result() const { return m_result.value_or(QString()); }
    bool sentOK() const { return m_sentOK; }
    bool canSend() const;
    QString sendTitle() const;

    Q_INVOKABLE void send();
    // The first button and Escape: a prompt not yet answered is snoozed; otherwise it closes.
    Q_INVOKABLE void close();
    Q_INVOKABLE void dontAskAgain();
    Q_INVOKABLE void done();

signals:
    void fromSettingsChanged();
    void ratingChanged();
    void messageChanged();
    void stateChanged();
    // The presenter closes the sheet it opened.
    void closeRequested();

private:
    FeedbackManager *manager() const;

    QPointer<FeedbackManager> m_manager;
    Preferences *m_prefs;
    Submitter m_submit;
    QPointer<AccountService> m_auth;
    bool m_fromSettings = false;
    std::optional<int> m_rating;
    QString m_message;
    bool m_sending = false;
    std::optional<QString> m_result;
    bool m_sentOK = false;
};
