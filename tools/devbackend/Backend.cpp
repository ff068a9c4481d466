/*
 * Wires the backend's parts together and opens the store in the data folder. C++ constructs
 * members in the order Backend.h declares them, whatever order this list has, so a part must be
 * declared there after the ones its constructor uses.
 */
#include "Backend.h"

#include "Store.h"

Backend::Backend(const BackendSettings &s)
    : publishableKey(s.publishableKey),
      dataDir(s.dataDir),
      journal(clock),
      accounts(clock, journal, s.admins),
      sessions(clock, accounts, journal, s.jwtSecret, s.accessSeconds),
      codes(clock, accounts, s.dataDir, s.codeInterval),
      lockout(clock),
      hashing(s.hashingThreads),
      signUps(clock, accounts, sessions, journal, codes, hashing),
      passwords(clock, accounts, sessions, journal, codes, lockout, hashing),
      factors(clock, sessions, journal, lockout),
      profiles(clock, sessions, journal),
      feedback(clock, sessions, journal),
      accountDeletion(accounts, sessions, journal),
      updateSite(s.updateSite),
      admin(clock, accounts, sessions, journal, updateSite),
      google(clock, accounts, codes)
{
    // Codes keeps the clock by reference, so a start set after construction still reaches it.
    if (s.clockStart)
        clock.startAt(*s.clockStart);
}

bool Backend::open()
{
    return openStore(dataDir);
}
