#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class AITaskFormatter;
class AgeGate;

// The settings page's AI card: the Intelligent Rephrase switch, the age question the AI features
// need, and the personal AI key. Its body follows the switch, the age check and the stored key.
class AIKeyCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY changed)
    Q_PROPERTY(QString savedKeyText READ savedKeyText NOTIFY changed)
    Q_PROPERTY(QString disclosure READ disclosure NOTIFY changed)
    Q_PROPERTY(QString apiKeyInput READ apiKeyInput WRITE setApiKeyInput NOTIFY inputChanged)
    Q_PROPERTY(QString apiKeyError READ apiKeyError NOTIFY inputChanged)
    Q_PROPERTY(bool canSaveKey READ canSaveKey NOTIFY inputChanged)
    // 0 while not chosen.
    Q_PROPERTY(int birthMonth READ birthMonth WRITE setBirthMonth NOTIFY inputChanged)
    Q_PROPERTY(int birthYear READ birthYear WRITE setBirthYear NOTIFY inputChanged)
    Q_PROPERTY(bool canSaveBirth READ canSaveBirth NOTIFY inputChanged)
public:
    // The switch is off, the age is not yet known, the student is too young, or the key row.
    enum class Body { Off, AgeQuestion, Restricted, Key };
    Q_ENUM(Body)

    AIKeyCardModel(AITaskFormatter *formatter, AgeGate *ageGate, QObject *parent = nullptr);

    QString subtitle() const;
    Body body() const;
    bool hasKey() const;
    QString savedKeyText() const;
    QString disclosure() const;

    QString apiKeyInput() const { return m_apiKeyInput; }
    void setApiKeyInput(const QString &text);
    QString apiKeyError() const { return m_apiKeyError.value_or(QString()); }
    bool canSaveKey() const { return !m_apiKeyInput.trimmed().isEmpty(); }
    int birthMonth() const { return m_birthMonth; }
    void setBirthMonth(int month);
    int birthYear() const { return m_birthYear; }
    void setBirthYear(int year);
    bool canSaveBirth() const { return m_birthMonth >= 1 && m_birthMonth <= 12 && m_birthYear > 0; }

    // Saves the field as typed (Return saves whatever it holds).
    Q_INVOKABLE void saveAPIKey();
    Q_INVOKABLE void removeAPIKey();
    Q_INVOKABLE void saveBirth();

signals:
    void changed();
    void inputChanged();

private:
    AITaskFormatter *formatter() const;
    AgeGate *ageGate() const;

    QPointer<AITaskFormatter> m_formatter;
    QPointer<AgeGate> m_ageGate;
    QString m_apiKeyInput;
    std::optional<QString> m_apiKeyError;
    int m_birthMonth = 0;
    int m_birthYear = 0;
};
