#pragma once
// The two settings stores on the application server: the account set's named settings (shared by
// every client of the set, names matched regardless of case) and the account set's row in the
// server's registry. A call that fails closes the connection without a message; the next call
// reconnects.
#include <QString>
#include <QVariant>

// Value := what the server holds for Name, Default when it holds nothing. When the call fails
// Value keeps what the caller had in it.
void GetServerConfig(const QString& Name, const QString& Default, QVariant& Value);
// The same for a setting read again and again (each bill form reads several as it opens): asked
// once per session and then answered from memory, until this client writes a setting (through
// SetServerConfig or SQL) or the session changes. A setting another client changes is seen at
// the next login, as the numbered items are. A failed call is not remembered.
void GetSessionServerConfig(const QString& Name, const QString& Default, QVariant& Value);
// The server's result code (0 stored), -1 when the call failed.
int SetServerConfig(const QString& Name, const QVariant& Value, const QString& Description);

// "Master.dbo." + MakerCode + "DataBase" + EditionCode.
QString MasterRegistryTable();
// A column of this account set's registry row; Default for Null, no row or a failed call.
// Field is a column name ("DBCaption" or "[DBCaption]"); any other text is refused.
void GetMasterDBValue(const QString& Field, const QVariant& Default, QVariant& Value);
// Kind 1 stores Value as text, kind 3 as an integer; other kinds fail.
bool SetMasterDBValue(const QString& Field, const QVariant& Value, int Kind);

// True while the account set is not yet opened (setting "INIOVER" is 0).
bool IsBeforeOpening();
