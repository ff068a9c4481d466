#pragma once

#include "AuthFlowContext.h"

#include <QTimer>

// One of the account service's flows. Its steps run through the service's own operation wrapper,
// move the service's phase and set its texts, all through the context, so the views see one service.
class AuthFlow
{
public:
    explicit AuthFlow(AuthFlowContext &context) : m_context(context) {}

protected:
    using Phase = AuthPhase;
    using Reply = AuthReply;
    using User = AuthUser;
    using Enrollment = AuthEnrollment;
    using Done = AuthFlowContext::Done;
    using BoolDone = AuthFlowContext::BoolDone;
    using Finish = AuthFlowContext::Finish;

    // Calls `done` with `value` on a later turn of the event loop, as a reply would come.
    void later(BoolDone done, bool value)
    {
        QTimer::singleShot(0, m_context.lifetime(), [done, value] {
            if (done)
                done(value);
        });
    }
    void later(Done done)
    {
        if (done)
            QTimer::singleShot(0, m_context.lifetime(), std::move(done));
    }

    AuthFlowContext &m_context;
};
