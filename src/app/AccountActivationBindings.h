#pragma once

class AccountActivation;

// Binds the steps of the per-account activation to the process's services; every step but the
// gate's own ("markActivated"). False when a name is not the table's (that step would never run).
namespace AccountActivationBindings {
bool bind(AccountActivation &activation);
}
