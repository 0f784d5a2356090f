#pragma once
// The rules of the configuration dialog that need no window: the checks before saving, the
// backup choices as day counts, the costing-method index and the item blocks the server keeps.
#include <QList>
#include <QString>
#include <array>

// Item states to be saved, 1 = on; entry 0 unused.
using TItemStates = std::array<int, 301>;

// One check of the save: which edit, and the message when it fails.
struct TSettingCheck
{
    QString Field;     // "BillRowCount", "Qty_CustomDecimal", ..., "NetworkID", "BarCutRight"
    QString Message;
};
// The entries the save checks, in the order it checks them.
struct TSettingEntries
{
    QString BillRowCount;
    QString Decimals[5];   // quantity, price, amount, discount, tax
    QString NetworkID;
    QString BarCutRight;
};
// The first failing check, or an empty Field when all pass. On success NetworkID (when not
// blank) and BarCutRight are rewritten as plain decimal text.
TSettingCheck CheckSettingEntries(TSettingEntries& Entries);

// The auto-backup combo's text as its day count (Which 0), or the delete-backup combo's (1).
QString BackupChoiceToDays(int Which, const QString& Text);

// "SameCostingMode" -1..3 as the combo's index 0..4; -1 for any other value.
int CostingIndexOfMode(int Mode);
int CostingModeOfIndex(int Index);

// Item 100 (fewer picker columns) turns items 9 and 26 off.
void ApplyItemDependencies(TItemStates& States);

// One block of SaveSysConfigItems: its name and 30 states.
struct TItemBlock
{
    QString Name;
    std::array<int, 30> States{};
};
// Every block the dialog sends, in order: the first four ("AAAAAFQ" … "USEROPTION4"), then
// "USEROPTION10", "USEROPTION11", "USEROPTION12", "USEROPTION13", "USEROPTION20" and
// "USEROPTION21" … "USEROPTION23"; together they hold items 1..300.
QList<TItemBlock> ItemBlocks(const TItemStates& States);
