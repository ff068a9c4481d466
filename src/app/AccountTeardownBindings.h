#pragma once

class AccountTeardown;
struct AppServices;

// Binds the steps of the teardown after an account's deletion to the application's services.
// The steps read `services` when they run, so it outlives the table. False when a name is not
// the table's (that step would never run).
namespace AccountTeardownBindings {
bool bind(AccountTeardown &teardown, const AppServices &services);
}
