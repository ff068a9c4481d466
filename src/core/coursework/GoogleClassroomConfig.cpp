// The build's Google client identifier, configured with -DSARVEL_GOOGLE_CLASSROOM_CLIENT_ID=…;
// kept in its own file so the value reaches no other.
#ifndef SARVEL_GOOGLE_CLASSROOM_CLIENT_ID
#define SARVEL_GOOGLE_CLASSROOM_CLIENT_ID ""
#endif

namespace GoogleClassroomConfig {
const char *buildClientID()
{
    return SARVEL_GOOGLE_CLASSROOM_CLIENT_ID;
}
} // namespace GoogleClassroomConfig
