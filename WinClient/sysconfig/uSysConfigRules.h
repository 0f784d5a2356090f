#pragma once
// The rules of the configuration dialog that need no window: the settings it writes and how
// each travels, what a load sets and a save sends, the checks before saving, what is enabled in
// which state, the backup choices as day counts, the costing-method index, the item pages and
// the item blocks the server keeps, and the car-repair settings.
#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>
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

// ---- the settings -------------------------------------------------------------------------------

// How a named setting travels between its text on the server and its control.
enum class TSettingKind {
    Text,          // text / text
    IntEdit,       // integer of the text / integer
    FloatEdit,     // number of the text / floating value
    ComboIndex,    // item index / integer
    RadioIndex,    // item index / its decimal text
    CheckExact,    // ticked for exactly "True" / "True" or "False"
    CheckTrue,     // ticked for "true" in any case / "True" or "False"
    ComboText,     // text / text
    ComboTextInt,  // text / integer of the text
    Backup,        // day count as the combo's text / the day count
    Field,         // an id kept in a field
};

struct TSettingDef
{
    const char* Name;
    const char16_t* Description;
    TSettingKind Kind;
};
// Every setting the dialog writes, in the order it writes them.
const QList<TSettingDef>& SettingDefs();
// The setting of a name in any case; nullptr for one the dialog does not write.
const TSettingDef* FindSettingDef(const QString& Name);

// The WeChat Pay key: read through the server, which keeps it sealed, never from its raw row.
QString WeiXinKeySetting();
// The account a payment posts to: the stored one, or the bank-deposit default when none is set.
QString PaymentAccountOrDefault(const QString& Stored, bool AliPay);

// ---- what a load sets ---------------------------------------------------------------------------

// An edit's text for a stored value: Text as stored, IntEdit and FloatEdit as a plain number.
QString LoadedEditText(TSettingKind Kind, const QString& Value);
// A check box for a stored value: CheckExact for exactly "True", CheckTrue for "true" in any case.
bool LoadedChecked(TSettingKind Kind, const QString& Value);
// The costing combo's index for a stored "SameCostingMode": blank or not a number is no common
// method (0); -1 for a number without an item (the combo keeps its choice).
int CostingIndexOfStored(const QString& Value);

// ---- what a save sends --------------------------------------------------------------------------

// The value sent for a control's text: Text and ComboText as typed, IntEdit and ComboTextInt as an
// integer, FloatEdit as a number, Backup as a day count (Which 0 auto-backup, 1 delete-backup) or
// empty for a blank combo.
QVariant SavedTextValue(TSettingKind Kind, const QString& Text, int Which = 0);
// An item-index control: its index, or the index as stored when nothing is chosen.
int SavedIndex(int Current, int Stored);
// A check box as sent: "True" or "False".
QString SavedChecked(bool Checked);

// A typed backup time: blank, or a time of day such as "17:00" or "7:5:30".
bool IsBackupTimeText(const QString& Text);

// ---- what is enabled ----------------------------------------------------------------------------

// Run modes of a shop ('j', 'm'): the head office is not theirs to set.
bool IsShopRunMode(QChar RunMode);

struct TSysConfigState
{
    QChar RunMode;
    bool Online = true;
    bool Opened = false;   // the account set is opened ("INIOVER" is 1)
    bool UsePos = true;    // "是否使用货位" is ticked
};
struct TSysConfigEnabling
{
    bool ShopStore;         // the shop's store (run mode 'm' only)
    bool Save;              // OK: online only
    bool Costing;           // the common costing method, the industry and the head office
    bool HeadOfficeShown;   // not in a shop's run mode
    bool UsePos;            // the position switches
    bool PosDetails;        // position mode, name and simple mode
};
// Once an account set is opened its costing, industry, head office and position use are fixed.
TSysConfigEnabling SysConfigEnabling(const TSysConfigState& State);

// ---- the item pages -----------------------------------------------------------------------------

// One row of "AAAAAFQ" in its order.
struct TItemRow
{
    int Stats = 0;
    int Page = 0;   // 1 录单, 2 查账, 3 其它; other pages are kept in the index only
    int Order = 0;
    QString Caption;
};
struct TItemCell
{
    QString Caption;
    QString State;   // "True" when on
};
struct TItemIndexRow
{
    int Order = 0;
    int Page = 0;
    int Row = 0;   // the row on its page; an item of no page takes the last row written
    QString State;
};
struct TItemLayout
{
    std::array<QList<TItemCell>, 3> Pages;   // rows 1.. of the three grids
    QList<TItemIndexRow> Index;              // rows 1.. of the index grid
};
TItemLayout LayOutItems(const QList<TItemRow>& Rows);
// An index row as saved: an order 1..300 takes the row's state (any text is on); others change nothing.
void ApplyIndexRow(TItemStates& States, const QString& Order, const QString& State);

// ---- car repair ---------------------------------------------------------------------------------

// The reminder counts and the page row count of the car-repair page, in the order they are written.
struct TRepairCountSetting
{
    const char* Name;
    const char16_t* Description;
};
const std::array<TRepairCountSetting, 6>& RepairCountSettings();
// The look-up of a repair item's name by its IndexID; empty for an id that is no number.
QString RepairItemNameSQL(const QString& IndexID);
