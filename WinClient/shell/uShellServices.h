#pragma once
// The session services the main window and the log-in sequence use: the account set's settings
// and configuration items, the operator's rights, the company identity, the server's clock; the
// settings, rights and identity come from the shared identity and settings units.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace shellsvc {

// One named setting of the account set; Default when the server holds none or the call fails.
QString ServerConfig(const QString& Name, const QString& Default = QString());
// The session's configuration load (items, settings, decimals, company identity) and what the
// frame reads of it: the numbered items, the position word, the technology industry.
void LoadSystemConfig();
bool SysConfig(int Item);
QString PosName();
bool UseVocation();
// The operator's right (module m, operation k = character m*7+k of the rights string). The
// administrator "00000" holds every right; module 0 is his alone.
bool HasRight(int Module, int Operation);
// HasRight with the refusal message.
bool CheckRight(int Module, int Operation, bool ShowMessage);
// Company name of the operator (the account set's company setting, else the head office), as
// the configuration load left it.
QString CompanyName();
// A column of the open account set's row in the server's registry.
QVariant MasterDBValue(const QString& Field, const QVariant& Default);
QDateTime ServerDateTime();
// Account ids the command tables pass by name; empty when the server has none.
QString ServerConstant(const QString& Name);
// Drops what was loaded for the previous account set.
void Reset();

} // namespace shellsvc
