#pragma once

#include <cstdint>
#include <functional>

// Process-wide quit permission and reason. Both move one way only: once allowed, a quit is no
// longer turned into a commitment request; the reason only leaves `ordinary`. The one way back:
// an ordinary quit the student called off after the gate let it through (they kept Sarvel open
// to save their changes), so that the next quit meets the gate again.
namespace AppQuit {

enum class Reason : std::uint8_t { ordinary = 0, updateInstall = 1, powerOff = 2 };

bool isAllowed();
Reason reason();

void allow();
void allowFor(Reason reason);
// The student called the allowed quit off: an ordinary permission goes; a power-off's or an
// update install's stays.
void withdrawOrdinary();

// Asks the application to terminate (through the quit rules). The application installs the
// handler; without one, the request goes to the Qt application object.
void requestTerminate();
void setTerminateHandler(std::function<void()> handler);

// Back to launch values; for tests only.
void resetForTesting();

} // namespace AppQuit
