#pragma once

class AccountActivation;
struct AppServices;

// Binds the steps of the per-account activation to the application's services; every step but
// the gate's own ("markActivated"). The steps read `services` when they run, so it outlives the
// table. False when a name is not the table's (that step would never run).
namespace AccountActivationBindings {
bool bind(AccountActivation &activation, const AppServices &services);
}
