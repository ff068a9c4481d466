#pragma once

#include "AuthFlow.h"

// Signing out (here, or everywhere) and deleting the account, then the local teardown.
class AccountRemoval : public AuthFlow
{
public:
    using AuthFlow::AuthFlow;

    void signOut(const QString &scope, Done done);
    void deleteAccount(BoolDone done);

private:
    // A refused session is refreshed once, then the request is sent again.
    enum class SignOutEnd { Everywhere, NotEverywhere, NothingToSend };
    void signOutWithTokens(const QString &scope, Done done);
    void sendSignOut(const QString &path, const QString &access, bool mayRefresh, BoolDone loggedOut);
    void refreshForSignOut(const QString &path, BoolDone loggedOut);
    void endSignOut(bool everywhere, SignOutEnd ended, Done done);
    void deleteAccountWithTokens(BoolDone done);
    void sendDeletion(const QString &access, bool mayRefresh, Finish finish);
    void refreshForDeletion(Finish finish);
    void tearDownDeletedAccount(const QString &userID, BoolDone done);
};
