#include "LogCategories.h"

Q_LOGGING_CATEGORY(lcAccount, "sarvel.account")
Q_LOGGING_CATEGORY(lcAI, "sarvel.ai")
Q_LOGGING_CATEGORY(lcAssistant, "sarvel.assistant")
Q_LOGGING_CATEGORY(lcCalendar, "sarvel.calendar")
Q_LOGGING_CATEGORY(lcCoursework, "sarvel.coursework")
Q_LOGGING_CATEGORY(lcFoundation, "sarvel.foundation")
Q_LOGGING_CATEGORY(lcHabits, "sarvel.habits")
Q_LOGGING_CATEGORY(lcScreenTime, "sarvel.screentime")
Q_LOGGING_CATEGORY(lcSession, "sarvel.session")
Q_LOGGING_CATEGORY(lcWeb, "sarvel.web")
