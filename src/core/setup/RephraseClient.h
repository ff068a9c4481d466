#pragma once

#include "ai/AITaskFormatter.h"

#include <QObject>
#include <functional>
#include <variant>

// What the set-up card needs of the AI client to rephrase a goal: the switch, and a request
// that answers later and can be cancelled. The process-wide client reaches AITaskFormatter.
class RephraseClient : public QObject
{
    Q_OBJECT
public:
    using Result = std::variant<QString, AITaskFormatter::FormatterError>;
    using Done = std::function<void(const Result &)>;
    using Cancel = std::function<void()>;

    using QObject::QObject;

    static RephraseClient *shared();
    static void setShared(RephraseClient *instance);

    virtual bool isEnabled() const;
    // `done` runs later on the main thread, never inside this call and never after the
    // returned cancel has run.
    virtual Cancel rephrase(const QString &goal, const AITaskFormatter::Context &context, Done done);

signals:
    void isEnabledChanged();
};
