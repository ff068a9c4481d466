#pragma once

class AccountActivation;

// Binds the steps of the per-account activation to the process's services.
namespace AccountActivationBindings {
void bind(AccountActivation &activation);
}
