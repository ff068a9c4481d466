#pragma once

#include "ai/AITaskFormatter.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <variant>

// What the set-up card needs of the AI client to rephrase a goal: the switch, and a request
// that answers later and can be cancelled. It hands both to the AITaskFormatter it is given;
// tests replace the whole client and give none.
class RephraseClient : public QObject
{
    Q_OBJECT
public:
    using Result = std::variant<QString, AITaskFormatter::FormatterError>;
    using Done = std::function<void(const Result &)>;
    using Cancel = std::function<void()>;

    explicit RephraseClient(AITaskFormatter *formatter, QObject *parent = nullptr);

    static RephraseClient *shared();
    static void setShared(RephraseClient *instance);

    virtual bool isEnabled() const;
    // `done` runs later on the main thread, never inside this call and never after the
    // returned cancel has run. Cancelling ends the request in flight.
    virtual Cancel rephrase(const QString &goal, const AITaskFormatter::Context &context, Done done);

signals:
    void isEnabledChanged();

private:
    QPointer<AITaskFormatter> m_formatter;
};
