// The server methods: dispatch number and name, one line each, in number order.
// Included with MERX_DISP(number, name) defined; see Dispatch.h.
MERX_DISP(1063, GetConfigValue)
MERX_DISP(1091, OpenBasicQuery)
MERX_DISP(1206, CheckServerEdition)
MERX_DISP(1207, CheckDatabase)
MERX_DISP(1214, SetConfigValue)
MERX_DISP(1223, ExecSQL)
MERX_DISP(1244, Logout)
MERX_DISP(1324, SaveWorkLog)
