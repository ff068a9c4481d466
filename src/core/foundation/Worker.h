#pragma once

// The worker lives with the platform layer, whose implementations run their blocking reads on it.
#include "platform/Worker.h"
