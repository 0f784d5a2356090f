#pragma once
// Local settings files and the program's start-up identity: the client INI
// (the program file's name with ".dat"), "Dovrasen.Dat" and "SetupOption.ini"
// in the program folder, the identity globals, the window title and the
// version comparison with the server's tables.
#include <QChar>
#include <QString>

// ---- identity (set once by InitBranding) ----------------------------------
struct TMakerInfo
{
    QString CompanyName;
    QString Telephone;
    QString ServiceTelephone;
    QString WebAddress;
    QString ShortName;
    QString BrandText;
};

extern int BrandMode;
extern QString MakerCode;
extern QString GraphicsName;
extern QString ServerAppName;
extern QString OemName;
extern TMakerInfo MakerInfo;
extern QString ClientIniName;
extern QString EditionCode;   // "QN" until the program block sets "MV"
extern QString ClientVersion; // EditionCode + "9.23", set by the program block
extern QString ProductTitle;
extern QChar RunMode;         // the mode letter of the command line

// First routine of the program: identity globals and the fixed number and
// date formats. Always true.
bool InitBranding();

// ---- INI access (each call opens the file, handles one value, closes it) ----
// Key first, section last. Passwords (SHOP_HomePass, HTTP_SMS_PWD) are kept in
// protected form and come back in the clear; a plain value left by an older
// version is protected on first read.
QString ReadClientIni(const QString& ident, const QString& def, const QString& section);
bool WriteClientIni(const QString& ident, const QString& value, const QString& section);
QString ClientIniFile();

QString ReadDovrasenIni(const QString& ident, const QString& def, const QString& section);
bool WriteDovrasenIni(const QString& ident, const QString& value, const QString& section);

// "SetupOption.ini": [Setup] SelectVocation, the industry chosen at installation.
QString ReadSetupOptionIni(const QString& ident, const QString& def, const QString& section);

// True for the keys whose values are stored protected.
bool IsProtectedIniKey(const QString& ident);

// ---- window title -------------------------------------------------------------
QString GetSoftTitle();
QString GetRunModeName();
QString GetBuildText();
// True when the server's table version (two letters + major + "." + minor) is
// newer than ClientVersion.
bool IsNewerVersion(const QString& version);
// Program folder + GraphicsName with "Graphics" -> "Client" + EditionCode + ".ico";
// true when the file existed and became the application icon. Without it the program's
// built-in icon (BuiltInClientIcon) is the application icon.
bool LoadClientIcon();
class QIcon;
QIcon BuiltInClientIcon();
QString ClientIconFile();
