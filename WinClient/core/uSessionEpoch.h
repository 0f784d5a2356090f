#pragma once
// What a client keeps for its whole session (named settings, bill-type rows) goes stale when the
// session changes or when this client changes what was kept. The connection counts those events;
// a cache notes the count when it fills and fills again once the count has moved on.
#include <QtGlobal>

// The current count. It moves when a connection opens or closes, when an account set is chosen,
// when a named setting is written, and when client SQL names the settings or the bill-type table.
quint64 SessionCacheEpoch();
// Moves the count on: whatever any session cache holds is read again.
void ForgetSessionCaches();
