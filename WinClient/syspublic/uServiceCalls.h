#pragma once
// How the service helpers talk to the server: the session's identity, SQL literals, one text run
// through ExecSQL into a shared dataset, and a named server setting.
#include <QString>
#include <QVariant>

class TClientDataSet;
class TSocketConnection;

namespace services {

QString OperatorID();
QString CompanyID();
// A text as an SQL literal between single quotes, every quote inside doubled.
QString Lit(const QString& text);
// Closes the dataset and clears its filter and parameters.
void ResetDataSet(TClientDataSet* ds);
// The same, then runs the text through ExecSQL and,
// on a result >= 0, opens the dataset on the rows. Returns the result (-2 when the call failed).
int ExecSQLInto(TClientDataSet* ds, const QString& sql);
// Has the data set's first rows fetched right behind the next call of `disp`, so that they come
// with the call's answer instead of a round trip of their own: the session's link asked, or null
// for a data set on another link. After a failed call, ForgetFetchBehind() on the link.
TSocketConnection* FetchRowsBehind(TClientDataSet* ds, int disp);
// Has the query (as ExecSQLInto(ds, sql) makes it) sent right behind the next call of `disp`,
// with the data set's first rows behind it, so that ExecSQLInto made after that call (with only
// that call's own rows fetched between) takes the answer without a round trip of its own. Only
// for a read: the server runs it before the caller asks for it.
void ExecSQLAheadOf(int disp, TClientDataSet* ds, const QString& sql);
// Runs a text through ExecSQL without fetching; the result, -2 when the call failed.
int ExecSQLOnly(const QString& sql);
// A server setting; def when the server has none or the call fails.
QVariant ServerConfig(const QString& name, const QVariant& def = QVariant());
// The same, read once per session (GetSessionServerConfig): for settings read each time a form
// opens or a row is calculated.
QVariant SessionConfig(const QString& name, const QVariant& def = QVariant());

} // namespace services
