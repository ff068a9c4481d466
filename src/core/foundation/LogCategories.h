#pragma once

#include <QLoggingCategory>

// One logging category per subsystem, so a student's report can be narrowed with
// QT_LOGGING_RULES (for example "sarvel.account.warning=true").
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
Q_DECLARE_LOGGING_CATEGORY(lcAI)
Q_DECLARE_LOGGING_CATEGORY(lcAssistant)
Q_DECLARE_LOGGING_CATEGORY(lcCalendar)
Q_DECLARE_LOGGING_CATEGORY(lcCoursework)
Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
Q_DECLARE_LOGGING_CATEGORY(lcHabits)
Q_DECLARE_LOGGING_CATEGORY(lcScreenTime)
Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcWeb)
