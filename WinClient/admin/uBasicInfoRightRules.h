#pragma once
// The record rights of master data, without widgets: the tables offered, the tree query of a
// table (member cards: member types with their cards) and what a flag row means.
#include <QString>
#include <QStringList>

// The 13 tables in the drop-down order, and their captions.
const QStringList& RecordRightTables();
const QStringList& RecordRightCaptions();
constexpr int kMemberCardTableIndex = 12;
constexpr qint64 kMemberTypeNodeBase = 1000000000;

// The rows (SelfID, ParentID, NodeSum, LongName) of a table's tree, parents before children; the
// member cards' two-level tree of member types and their cards.
QString RecordTreeSql(int TableIndex);
// The person's flags of one record.
QString RecordFlagsSql(const QString& PersonID, const QString& Table, const QString& SelfID);

struct TRecordFlags
{
    bool Query = true, Add = true, Modify = true, Delete = true, Data = true;
    bool All() const { return Query && Add && Modify && Delete && Data; }
};
