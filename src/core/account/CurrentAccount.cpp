/*
 * Builds the account's suffix, leaving the filtering to AccountScope.
 */
#include "CurrentAccount.h"

#include "AccountScope.h"

QString CurrentAccount::suffix() const
{
    return m_userID ? AccountScope::scope(*m_userID) : QString();
}
