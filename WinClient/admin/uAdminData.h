#pragma once
// The rows the administration forms read from the server, as plain maps: the users with their
// rights (OpenOperators) and the users who may log in (OpenLoginUsers).
#include <QList>
#include <QString>
#include <QVariantMap>

class TClientDataSet;

QList<QVariantMap> RowsOf(TClientDataSet* ds);
// False when the call or the fetch failed, or the server answered a negative result.
bool LoadOperatorRows(QList<QVariantMap>& Rows);
bool LoadLoginUserRows(QList<QVariantMap>& Rows);
