#pragma once
// Master-data kind letters and the account-set tables that hold them, shared by the client's
// lookups and the server's methods (which accept only these tables from a client).
#include <QChar>
#include <QString>

namespace billtypes {

// The table of a kind letter; empty for any other letter.
QString BasicTableOfKind(QChar kind);
// The kind letter of a table name (any letter case); a null QChar for a table that is no
// master-data table.
QChar BasicKindOfTable(const QString& table);

} // namespace billtypes
