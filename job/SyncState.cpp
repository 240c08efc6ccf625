/*
 * Names a job state for the job log.
 */
#include "job/SyncState.h"

const char* SyncStateName(int32_t state) {
    // Indexed by the state's value, so the order must match the enum, with SYNC_INIT at 0.
    static const char* const names[] = {
        "SYNC_INIT",          "SYNC_SETTINGS", "SYNC_WAIT",         "SYNC_PRE_RIPPING", "SYNC_RIPPING",
        "SYNC_RIPPING_ERROR", "SYNC_SYNCING",  "SYNC_SYNCING_DONE", "SYNC_ERROR",       "SYNC_ABORT"};
    return state >= 0 && state <= SYNC_ABORT ? names[state] : "SYNC_?";
}
