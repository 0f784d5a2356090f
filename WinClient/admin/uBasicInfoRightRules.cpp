/*
 * Supplies the table names, captions and SQL text for the record rights, but runs no query itself.
 * The position in the drop-down list links them: the same index picks a caption, a table and the
 * shape of its tree query.
 */
#include "uBasicInfoRightRules.h"
#include "uServiceCalls.h"

// The order is a contract: callers pass positions, and kMemberCardTableIndex must stay the
// position of the last entry, 12.
const QStringList& RecordRightTables()
{
    static const QStringList t{QStringLiteral("AAAAAFT"), QStringLiteral("AAAAAEO"), QStringLiteral("AAAAABY"), QStringLiteral("AAAAADG"),
                               QStringLiteral("AAAAAAJ"), QStringLiteral("AAAAABS"), QStringLiteral("AAAAAAC"), QStringLiteral("AAAAACL"),
                               QStringLiteral("AAAAACG"), QStringLiteral("AAAAADM"), QStringLiteral("AAAAAFF"), QStringLiteral("AAAAACD"),
                               QStringLiteral("AAAAACW")};
    return t;
}

// Entry i names entry i of RecordRightTables; index 1, for instance, is "仓库资料" and AAAAAEO. Insert
// or move entries in both lists together.
const QStringList& RecordRightCaptions()
{
    static const QStringList c{QStringLiteral("商品资料"), QStringLiteral("仓库资料"), QStringLiteral("往来单位"), QStringLiteral("职员资料"),
                               QStringLiteral("地区资料"), QStringLiteral("部门资料"), QStringLiteral("会计科目"), QStringLiteral("运输单位"),
                               QStringLiteral("CRM客户信息"), QStringLiteral("代收代付"), QStringLiteral("摘要资料"), QStringLiteral("分公司资料"),
                               QStringLiteral("会员卡资料")};
    return c;
}

QString RecordTreeSql(int TableIndex)
{
    // Member type 7 becomes node "1000000007" while card 7 stays "7", so the two do not clash as
    // long as card ids stay below the base. The number in the text must equal kMemberTypeNodeBase.
    if (TableIndex == kMemberCardTableIndex)
        // Member types first (their node ids above every card id), then the cards under them.
        return QStringLiteral(
            "SELECT CAST(1000000000 + MemberTypeID AS TEXT) AS SelfID, '0' AS ParentID, 1 AS NodeSum, "
            "MemberTypeName AS LongName, 0 AS Level, 1000000000 + MemberTypeID AS SortKey FROM AAAAACZ "
            "UNION ALL SELECT CAST(CardID AS TEXT), CAST(1000000000 + MemberTypeID AS TEXT), 0, CardNo, 1, CardID "
            "FROM AAAAACW ORDER BY Level, SortKey");
    // The index must be 0 to 12, as any other gives an empty table name.
    const QString t = RecordRightTables().value(TableIndex);
    return QStringLiteral("SELECT SelfID, ParentID, NodeSum, LongName, IndexID, NodeIndex FROM %1 WHERE Deleted = 0 "
                          "ORDER BY ParentID, IndexID, SelfID")
        .arg(t);
}

QString RecordFlagsSql(const QString& PersonID, const QString& Table, const QString& SelfID)
{
    // The TableName column is compared with the table's name, not its caption. All three values
    // are filled in by one arg() call, so a "%2" inside a value is not replaced again.
    return QStringLiteral("SELECT CanQuery, CanAdd, CanModify, CanDelete, CanData FROM AAAAAAM WHERE PersonID = %1 AND TableName = %2 "
                          "AND SelfID = %3")
        .arg(services::Lit(PersonID), services::Lit(Table), services::Lit(SelfID));
}
