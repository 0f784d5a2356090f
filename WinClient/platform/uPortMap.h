#pragma once
// Port names of the Windows till ("Com1", "LPT1", "USB", any letter case) to device paths.
// The client settings file's section "PortMap" names the device of each port ("COM1" =
// "/dev/ttyUSB0"); an absolute path passes unchanged; an unmapped port takes the usual Linux
// device ("ComN" -> /dev/ttySN-1, "LPTN" -> /dev/usb/lpN-1, "USB" -> /dev/ttyUSB0); any other
// name is a file in the program folder.
#include <QString>

QString MapPortPath(const QString& Port, const QString& SettingsFile, const QString& ProgramDir);
// True when the port's line settings are set: only the exact, case-sensitive prefix "Com".
bool IsSerialLinePort(const QString& Port);
