#pragma once

#include "platform/Worker.h"

// The lane a test hands a service it builds, where the application hands one of its own: one
// job at a time, in the order given, with a bound on the wait at the end. The service ends its
// work on this lane as it goes, so the lane must outlive it: declare it before the service
// (members end in reverse order), or before a service that is static. A test that looks at
// what the service's work changed settles this lane.
class TestLane
{
public:
    TestLane() = default;
    TestLane(const TestLane &) = delete;
    TestLane &operator=(const TestLane &) = delete;

    operator Worker &() { return m_lane; }
    Worker &worker() { return m_lane; }

    bool settle(int ms = 5000) { return m_lane.settle(ms); }

private:
    ThreadWorker m_lane{1};
};
