#pragma once
// The account set's numbered configuration items, cached once per session, and the session
// globals that the same load takes from the server's named settings (industry, decimal counts
// and formats, rounding, storage positions, default car owner). The decimal counts, formats and
// pad switches themselves live with the number helpers (uMathPublic.h); the work-log switch with
// the work log (uSysHelpers.h).
#include <QString>
#include <functional>

// Items 1..300; entry n is true when item n was on at the last load. Entry 0 is never used.
extern bool SysConfigCache[301];
// The cached state of Item; false for a number outside 1..300. No server call.
bool GetSysConfig(int Item);

// Industry of the account set: 0 general trade, 1 technology, 2 steel and building materials.
extern int UseVocation;
// The smallest unit worth keeping: 10^-(largest of quantity, price and amount decimals + 1).
extern double MinDecimalUnit;
// Bill amounts: 0 round half up, 1 cut off.
extern int BillRasureMode;
// Storage positions: 0 positions, 1 suppliers; PosName is the user's own word for them.
extern int PosMode;
extern QString PosName;
extern bool PosSimpleMode;
// Client id of the default car owner of car-repair bills.
extern QString DefaultCarMasterID;

// The login date text ("YYYY-MM-DD") that work-log entries carry; the login sets it. Unset, the
// current date is used.
extern std::function<QString()> LoginDateTextProc;

// (Re)loads the items, the globals above, the decimal globals and the company identity. A refused
// item load shows the result code's message and changes nothing; so does a call that fails,
// without a message (the connection is closed and the next call reconnects).
void LoadSystemConfig();
// Connects the work log and the server-folder helpers to this session's server calls.
void InstallServerHelpers();
