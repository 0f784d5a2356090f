#pragma once
// The rules behind the sales and allot-out analysis and the invoicing statistics, without
// widgets: the week and month around a day, the class-level filter of the ware tree, the
// invoicing-state filter and the captions that follow the choices.
#include <QString>

namespace breakdown {

// The week holding the day, Sunday to Saturday, as "YYYY-MM-DD"; an invalid day is today.
struct Days
{
    QString from, to;
};
Days WeekOf(const QString& Day);
// The month of the day: its "-01" and its "-31" (day 31 for every month, a text the server
// compares, never a date it parses).
Days MonthOf(const QString& Day);

// The dataset filter of the tree level shown: in list mode the leaves under the node (all
// leaves at the root), else the rows whose parent is the node. Ids are quoted, so a long id is
// compared as text, not read as a number.
QString LevelFilter(bool ListMode, const QString& Node);
// Where Esc goes from a level whose first row has FirstRowID: "" closes the form (the top
// level), else the node to show (the root, or the parent of the node).
QString LevelUp(const QString& FirstRowID);

// The transfer type's caption and the store's, as the header shows them.
QString TransferTypeCaption(int BillType);
QString StoreCaption(const QString& StoreID, const QString& StoreName);

// The invoicing statistics' state filter (0 all, 1 not completely invoiced, 2 invoiced) over the
// ticket fields (configuration item 145 on) or the statement's invoiced fields.
QString InvoiceStateFilter(int State, bool TicketFields);
QString InvoicedField(bool TicketFields);
QString RemainingField(bool TicketFields);
QString RemainingCaption(bool TicketFields);

} // namespace breakdown
