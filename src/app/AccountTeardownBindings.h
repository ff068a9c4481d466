#pragma once

class AccountTeardown;

// Binds the steps of the teardown after an account's deletion to the process's services.
// False when a name is not the table's (that step would never run).
namespace AccountTeardownBindings {
bool bind(AccountTeardown &teardown);
}
