// The settlement panel of the money bill form: receipts and payments set against the party's open
// bills (by bill) or their open goods lines (by ware). The spreading and the signs are the rules of
// uMoneySettleRules; this file moves them between the grid and the server.
#include "uBill_MoneyExes.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uMoneySettleRules.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

namespace {

// By ware: the column ids of the quantities and amounts.
enum { WareQuantity = 8, WarePrice = 9, WareAmount = 10, WareOpenQuantity = 11, WareOpen = 12, WareSettleQuantity = 13, WareSettle = 14 };

double cellNumber(const TStringExGrid* Grid, int Col, int Row) { return StrToFloatDef0(Grid->GetCellByColID(Col, Row).trimmed()); }

QString amountText(double v) { return RoundToKindStr(3, v); }

} // namespace

bool TfrmBillMoneyExes::SettlesOpenBills() const { return moneysettle::SettlesOpenBills(BillType); }

// These ids are the positions of the col calls in SetupSettleGrid. By bill, type 180 has one more
// column (ConveySumTo, id 6), so its settle amount sits at 8 instead of 7. A column added there
// must be followed here, in SettleBalanceCol and in the enum above.
int TfrmBillMoneyExes::SettleAmountCol() const { return SettleMode == 1 ? WareSettle : BillType == 180 ? 8 : 7; }

int TfrmBillMoneyExes::SettleBalanceCol() const { return SettleMode == 1 ? WareOpen : BillType == 180 ? 7 : 6; }

// Counts the filled rows by walking SettleLinks from index 1 to the first entry whose BillType is
// 0. Index 0 is a placeholder that keeps grid row r and SettleLinks[r] together. With types {0,
// 180, 111, 0} the answer is 2; a zero type ends the count even when filled entries follow it.
int TfrmBillMoneyExes::SettleRowCount() const
{
    int n = 0;
    while (n + 1 < int(SettleLinks.size()) && SettleLinks[size_t(n + 1)].BillType != 0)
        ++n;
    return n;
}

// Rebuilds the grid for one mode: the ware columns for 1, the bill columns for 0. It drops the
// rows and their links, so a caller that wants items calls LoadSettlement afterwards.
void TfrmBillMoneyExes::SetupSettleGrid(int Mode, int Type, TStringExGrid* Grid)
{
    QStringList names, captions;
    std::vector<int> widths, readOnly, kinds;
    auto col = [&](const char* name, const QString& caption, int width, bool editable, int kind) {
        names << QString::fromLatin1(name);
        captions << caption;
        widths.push_back(width);
        readOnly.push_back(editable ? 0 : 1);
        kinds.push_back(kind);
    };
    // kind: 0 text, 1 currency, 2 quantity, 3 price, 4 row number
    col("RowNo", QString(), 36, false, 4);
    col("Number", QStringLiteral("单据编号"), 120, false, 0);
    col("Date", QStringLiteral("日期"), 86, false, 0);
    if (Mode == 1) {
        col("WareCode", QStringLiteral("商品编号"), 90, false, 0);
        col("WareName", QStringLiteral("商品名称"), 140, false, 0);
        col("Standard", QStringLiteral("规格"), 70, false, 0);
        col("WareType", QStringLiteral("型号"), 70, false, 0);
        col("DetailMemo", QStringLiteral("明细备注"), 100, false, 0);
        col("VchQuantity", QStringLiteral("数量"), 70, false, 2);
        col("VchPrice", QStringLiteral("单价"), 70, false, 3);
        col("VchSumTo", QStringLiteral("金额"), 90, false, 1);
        col("NotQuantity", QStringLiteral("未结数量"), 70, false, 2);
        col("NotSumTo", QStringLiteral("未结金额"), 90, false, 1);
        col("JieQuantity", QStringLiteral("结算数量"), 70, true, 2);
        col("JieSumTo", QStringLiteral("结算金额"), 90, true, 1);
    } else if (Mode == 0) {
        col("fLongName", QStringLiteral("运输单位"), 110, false, 0);
        col("Summary", QStringLiteral("摘要"), 160, false, 0);
        col("VchSumTo", QStringLiteral("金额"), 90, false, 1);
        if (Type == 180)
            col("ConveySumTo", QStringLiteral("代垫运费"), 90, false, 1);
        col("BalanceSumTo", QStringLiteral("余额"), 90, false, 1);
        col("JieSumTo", QStringLiteral("结算金额"), 90, true, 1);
    }
    // Ids run 0, 1, 2 and so on without gaps, in the order of the col calls; tbRecastClick relies
    // on that when it copies a row by counting from 0 to the number of columns.
    std::vector<int> visible(size_t(names.size()), 1), ids;
    for (int i = 0; i < names.size(); ++i)
        ids.push_back(i);
    Grid->InitColumns(int(names.size()), names, captions, widths, visible, ids, readOnly, visible);
    for (int i = 0; i < names.size(); ++i) {
        TGridCol* c = Grid->GridCols()->Items(i);
        switch (kinds[size_t(i)]) {
        case 1:
            c->SetDataTypePro(dpCurrency);
            c->Alignment = taRightJustify;
            break;
        case 2:
        case 3:
            c->Alignment = taRightJustify;
            break;
        case 4: c->SetDataTypePro(dpOrderNo); break;
        default: break;
        }
    }
    Grid->ClearData();
    Grid->SetRowCount(11);
    SettleLinks.assign(11, {});
    // The mode must stand before CheckAllotment runs, because SettleAmountCol reads it to find the
    // amounts.
    SettleMode = Mode;
    Grid->FileNameSaved = QStringLiteral("JieSuanGrid%1").arg(Mode);
    Grid->LoadColLayout();
    CheckAllotment();
}

void TfrmBillMoneyExes::LoadSettleRows(TStringExGrid*, int, TClientDataSet*) {}

// Fills the grid from one of two sources: AAAAABY asks for the party's open items in a date range
// the user picks, LOAD_BILL for what bill ID has stored. The grid is cleared after the server has
// answered, so a cancelled range or a refused call leaves the old rows standing. The result is
// false for these and also for an empty answer.
bool TfrmBillMoneyExes::LoadSettlement(const QString& Party, const QString& Source, int ID)
{
    const bool open = Source == QLatin1String("AAAAABY");
    if (!open && Source != QLatin1String("LOAD_BILL"))
        return false;
    QString from, to;
    if (open && !SelectDateRange(QStringLiteral("请选择查询日期范围"), from, to, false))
        return false;
    // The radio button picks the query, while the column ids follow SettleMode, so SetupSettleGrid
    // must have run for the same choice before. Type 180 is settled by bill whatever the button
    // says.
    const bool byWare = rbBalanceWareMode->isChecked() && BillType != 180;
    const int prepay = cbxIsPrepare->isVisible() && Prepay ? 1 : 0;
    int result = -1;
    bool called = false;
    if (!DataModule1)
        return false;
    if (byWare)
        called = open ? DataModule1->TryCall(disp::QueryMoneyLinkWares, GetOperatorID(), GetCompanyID(), QStringLiteral("%"), BillType,
                                             Party, 0, prepay, from, to, 0, Var(result))
                      : DataModule1->TryCall(disp::QueryMoneyLinkWares, GetOperatorID(), GetCompanyID(), QStringLiteral("%"), BillType,
                                             QString(), ID, prepay, QString(), QString(), 0, Var(result));
    else
        called = open ? DataModule1->TryCall(disp::QueryUnsettledBills, GetOperatorID(), GetCompanyID(), Party, QString(), from, to,
                                             BillType, prepay, moneysettle::LoadKind(BillType), Var(result))
                      : DataModule1->TryCall(disp::OpenBillSettlement, GetOperatorID(), GetCompanyID(), ID,
                                             moneysettle::LoadKind(BillType), Var(result));
    if (!called || result < 0 || !DataModule1->TryOpen(VchDataSet)) {
        VchDataSet->Close();
        ShowMsg(QStringLiteral("错误"), QStringLiteral("装入按单结算明细失败！"), QStringLiteral("myok"));
        return false;
    }
    TStringExGrid* g = JieSuanGrid;
    g->ClearData();
    SettleLinks.clear();
    SettleLinks.emplace_back();
    auto text = [this](const char* name) { return FieldText(VchDataSet, name); };
    auto number = [this](const char* name) {
        const TField* f = VchDataSet->FindField(QString::fromLatin1(name));
        return f ? f->AsFloat() : 0.0;
    };
    const bool any = !VchDataSet->IsEmpty();
    int row = 0;
    for (VchDataSet->First(); !VchDataSet->Eof(); VchDataSet->Next()) {
        const double balance = byWare ? number("NotSumTo") : number("BalanceSumTo");
        // The filter applies to open items. A stored settlement shows its rows whatever their
        // balance, because the recast works from the rows shown here.
        if (open && !moneysettle::KeepOpenItem(balance))
            continue;
        ++row;
        if (row >= g->RowCount())
            g->SetRowCount(row + 1);
        g->SetCellByColID(0, row, QString::number(row));
        g->SetCellByColID(1, row, text("Number"));
        g->SetCellByColID(2, row, text("Date").left(10));
        TSettleLink link;
        link.BillID = qint64(number("BillID"));
        link.BillType = int(number("BillType"));
        if (byWare) {
            const char* texts[] = {"WareCode", "WareName", "Standard", "WareType", "DetailMemo"};
            for (int c = 0; c < 5; ++c)
                g->SetCellByColID(3 + c, row, text(texts[c]));
            const char* figures[] = {"VchQuantity", "VchPrice", "VchSumTo", "NotQuantity", "NotSumTo", "JieQuantity", "JieSumTo"};
            for (int c = 0; c < 7; ++c)
                g->SetCellByColID(WareQuantity + c, row, RoundToKindStr(3, number(figures[c])));
            link.WareID = text("WareID");
            link.DetailID = qint64(number("BillDetailID"));
        } else {
            g->SetCellByColID(3, row, text("fLongName"));
            g->SetCellByColID(4, row, text("Summary"));
            g->SetCellByColID(5, row, amountText(number("VchSumTo")));
            if (BillType == 180)
                g->SetCellByColID(6, row, amountText(number("ConveySumTo")));
            // Open items show a balance and leave the settle cell blank; a stored settlement shows
            // the settled amount, converted by ShownByBill, and leaves the balance blank. The
            // recast brings the two together.
            if (open)
                g->SetCellByColID(SettleBalanceCol(), row, amountText(balance));
            else
                g->SetCellByColID(SettleAmountCol(), row, amountText(moneysettle::ShownByBill(BillType, number("JieSumTo"))));
        }
        SettleLinks.push_back(link);
        LoadSettleRows(g, row, VchDataSet);
    }
    VchDataSet->Close();
    g->SetRowCount(std::max(10, row + 1));
    // One link more than grid rows, so that the list ends with an empty entry for SettleRowCount
    // to stop at. Three items give 10 rows and 11 links, twelve items give 13 rows and 14 links.
    SettleLinks.resize(size_t(std::max(10, row + 1)) + 1);
    CheckAllotment();
    return any;
}

// Hands the settle cells to the rules, which give the remainder shown on the label and the answer
// whether the sum is allowed. It changes no cell, so it can be run again after each change.
bool TfrmBillMoneyExes::CheckAllotment()
{
    std::vector<moneysettle::TSettleItem> items;
    if (JieSuanGrid)
        for (int r = 1; r < JieSuanGrid->RowCount(); ++r) {
            moneysettle::TSettleItem it;
            it.Amount = cellNumber(JieSuanGrid, SettleAmountCol(), r);
            items.push_back(it);
        }
    if (Labelno)
        Labelno->setText(QStringLiteral("可分配金额:") + amountText(moneysettle::Remainder(AllocatableTotal, items)));
    return moneysettle::WithinAllocatable(AllocatableTotal, items);
}

// Starts from 0, so a type without settlement, a blank party or a refused call does not leave the
// former party's balance standing. With WithItems and item 136 the grid is also rebuilt and
// reloaded, which discards amounts typed into it.
void TfrmBillMoneyExes::RefreshClientBalance(bool WithItems)
{
    ArAPSumTo->setText(QStringLiteral("0"));
    if (!SettlesOpenBills() || ClientID.trimmed().isEmpty())
        return;
    if (WithItems && GetSysConfig(136)) {
        SetupSettleGrid(rbBalanceWareMode->isChecked() && BillType != 180 ? 1 : 0, BillType, JieSuanGrid);
        LoadSettlement(ClientID, QStringLiteral("AAAAABY"), 0);
    }
    QVariant v1 = 0.0, v2 = 0.0, v3 = 0.0;
    const bool payment = moneysettle::SaveKind(BillType) == 2;
    const QString account = payment ? QStringLiteral("0000100005") : QStringLiteral("0000200001");
    if (DataModule1
        && DataModule1->TryCall(disp::GetClientAccountBalance, GetOperatorID(), GetCompanyID(), QStringLiteral("Client"), account,
                                QString(), ClientID, QString(), QString(), QString(), QString(), Var(v1), Var(v2), Var(v3))) {
        // The second balance answered is taken for a prepayment, the third otherwise. On the
        // payment side the sign is turned, so a balance of -500 is shown as 500.
        const double balance = Prepay ? v2.toDouble() : v3.toDouble();
        ArAPSumTo->setText(amountText(payment ? -balance : balance));
    }
}

// Replaces the stored settlement of bill ID: both kinds are removed first, and mode M then writes
// the grid's rows. Another mode stops after the removal. A refusal midway returns false with the
// earlier calls already made, so the caller has to wrap it in a save group as tbBalanceClick does.
bool TfrmBillMoneyExes::SaveSettlement(const QString& Mode, int ID)
{
    SettleFailure = 0;
    const int kind = moneysettle::SaveKind(BillType);
    if (kind == 0 || !DataModule1)
        return false;
    const bool byWare = rbBalanceWareMode->isChecked() && BillType != 180;
    const QString op = GetOperatorID(), co = GetCompanyID();
    int result = -1;
    // Keeps the reason for ExplainSettlementFailure: the server's own negative answer, or -2 when
    // the call did not get through.
    auto failed = [this](bool called, int r) {
        if (called && r >= 0)
            return false;
        SettleFailure = called ? r : -2;
        return true;
    };
    // The stored rows go first, then the grid's rows: those that give money back before the
    // others, so the running total never passes the bill on the way.
    // Both kinds go: a bill whose mode was switched keeps none of the other.
    bool called = DataModule1->TryCall(disp::SaveBillSettlement, op, co, QString(), 0, ID, 0.0, 0, Var(result));
    if (failed(called, result))
        return false;
    // Reset before the call, so an answer that is not written counts as a failure and not as the
    // former call's success.
    result = -1;
    called = DataModule1->TryCall(disp::SaveWareSettlement, op, co, QString(), 0, 0, 0, QString(), ID, 0.0, 0.0, 0, Var(result));
    if (failed(called, result))
        return false;
    if (Mode != QLatin1String("M") || ID <= 0)
        return true;
    std::vector<int> rows;
    std::vector<double> amounts;
    // The lists rows and amounts grow together: SendOrder answers positions in them, and rows
    // turns a position back into a grid row. If grid rows 1, 2 and 4 were taken, position 2 means
    // grid row 4.
    for (int r = 1; r < JieSuanGrid->RowCount() && r < int(SettleLinks.size()); ++r) {
        const TSettleLink& l = SettleLinks[size_t(r)];
        if (l.BillType == 0)
            continue;
        rows.push_back(r);
        amounts.push_back(RoundToKind(3, cellNumber(JieSuanGrid, SettleAmountCol(), r)));
    }
    for (const int i : moneysettle::SendOrder(amounts)) {
        const int r = rows[size_t(i)];
        const TSettleLink& l = SettleLinks[size_t(r)];
        const double amount = amounts[size_t(i)];
        result = -1;
        if (byWare) {
            if (l.BillID <= 0 || std::fabs(amount) < 0.00001)
                continue;
            const double quantity = cellNumber(JieSuanGrid, WareSettleQuantity, r);
            called = DataModule1->TryCall(disp::SaveWareSettlement, op, co, ClientID, l.BillID, l.DetailID, l.BillType, l.WareID, ID,
                                          quantity, amount, kind, Var(result));
        } else {
            // Type 100 is sent under the fixed id -100 whatever its BillID holds; a line of
            // another type needs a positive id or is skipped.
            const qint64 settled = l.BillType == 100 ? -100 : l.BillID;
            if (settled <= 0 && settled != -100)
                continue;
            called = DataModule1->TryCall(disp::SaveBillSettlement, op, co, ClientID, settled, ID,
                                          moneysettle::SentByBill(BillType, amount), kind, Var(result));
        }
        if (failed(called, result))
            return false;
    }
    return true;
}

// Turns SettleFailure into words: -3 and -4 say that an item's open amount was exceeded. Other
// codes get the general message, and so does the 0 of a save that ended before its first call.
void TfrmBillMoneyExes::ExplainSettlementFailure()
{
    if (SettleFailure == -3 || SettleFailure == -4)
        ShowMsg(QStringLiteral("错误"), QStringLiteral("结算金额超过了单据的未结金额，请重新结算！"), QStringLiteral("myok"));
    else
        ShowMsg(QStringLiteral("错误"), QStringLiteral("数据保存失败，请稍后重试！"), QStringLiteral("myok"));
}

// Spreads AllocatableTotal over the open items and overwrites the settle cells. The totals are
// calculated before AllocatableTotal is read. Amounts already typed are not handed to the rules;
// the items carry the open figures and, by ware, the quantity.
void TfrmBillMoneyExes::tbAutoAssignClick()
{
    if (!SettlesOpenBills() || !JieSuanGrid)
        return;
    CalcTotals(MainGrid, Rows);
    const int n = SettleRowCount();
    std::vector<moneysettle::TSettleItem> items;
    for (int r = 1; r <= n; ++r) {
        moneysettle::TSettleItem it;
        it.Open = cellNumber(JieSuanGrid, SettleBalanceCol(), r);
        it.OpenQuantity = SettleMode == 1 ? cellNumber(JieSuanGrid, WareOpenQuantity, r) : 0;
        it.Quantity = SettleMode == 1 ? cellNumber(JieSuanGrid, WareSettleQuantity, r) : 0;
        items.push_back(it);
    }
    if (SettleMode == 1)
        moneysettle::AutoAssignByWare(items, AllocatableTotal);
    else
        moneysettle::AutoAssignByBill(items, AllocatableTotal);
    // Item r - 1 belongs to grid row r. A quantity is written back when the rules mark it as set;
    // otherwise the one in the cell is kept.
    for (int r = 1; r <= n; ++r) {
        const moneysettle::TSettleItem& it = items[size_t(r - 1)];
        JieSuanGrid->SetCellByColID(SettleAmountCol(), r, amountText(it.Amount));
        if (SettleMode == 1 && it.QuantitySet)
            JieSuanGrid->SetCellByColID(WareSettleQuantity, r, RoundToKindStr(3, it.Quantity));
    }
    CheckAllotment();
}

void TfrmBillMoneyExes::tbRecastClick()
{
    if (SubMode != QLatin1Char('D') || !SettlesOpenBills())
        return;
    // The open items as if this bill's stored settlement were undone: what it settled goes back
    // onto each item's balance, and stands in its settle cell until changed.
    std::vector<std::pair<TSettleLink, std::vector<QString>>> stored;
    const int cols = JieSuanGrid->GridCols()->Count();
    for (int r = 1; r <= SettleRowCount(); ++r) {
        std::vector<QString> cells;
        for (int c = 0; c < cols; ++c)
            cells.push_back(JieSuanGrid->GetCellByColID(c, r));
        stored.emplace_back(SettleLinks[size_t(r)], cells);
    }
    const int mode = SettleMode;
    // The stored rows are merged even when the reload brings nothing; the recast ends here when
    // there is neither an open nor a stored item.
    if (!LoadSettlement(ClientID, QStringLiteral("AAAAABY"), 0) && SettleRowCount() == 0 && stored.empty())
        return;
    const int amountCol = SettleAmountCol(), balanceCol = SettleBalanceCol();
    // An item is the same when bill, type and detail line agree; by ware the detail id tells apart
    // the lines of one bill. An item still open with 300, of which this bill settled 200, ends
    // with a balance of 500 and 200 in its settle cell.
    for (const auto& [link, cells] : stored) {
        int row = 0;
        for (int r = 1; r <= SettleRowCount(); ++r) {
            const TSettleLink& l = SettleLinks[size_t(r)];
            if (l.BillID == link.BillID && l.BillType == link.BillType && l.DetailID == link.DetailID)
                row = r;
        }
        const double settled = StrToFloatDef0(cells[size_t(amountCol)]);
        if (row == 0) {
            // An item the reload did not bring, such as one settled in full, is added behind the
            // last filled row. Its balance is set to 0 first, so that adding the settled 200 gives
            // 200.
            row = SettleRowCount() + 1;
            // Grows both lists so that an empty link still follows the new row: row 10 in a grid
            // of 10 gives 12 rows and 13 links.
            if (row + 1 >= JieSuanGrid->RowCount()) {
                JieSuanGrid->SetRowCount(row + 2);
                SettleLinks.resize(size_t(row + 3));
            }
            for (int c = 0; c < cols; ++c)
                JieSuanGrid->SetCellByColID(c, row, cells[size_t(c)]);
            JieSuanGrid->SetCellByColID(0, row, QString::number(row));
            JieSuanGrid->SetCellByColID(balanceCol, row, amountText(0));
            if (mode == 1)
                JieSuanGrid->SetCellByColID(WareOpenQuantity, row, RoundToKindStr(3, 0));
            SettleLinks[size_t(row)] = link;
        }
        JieSuanGrid->SetCellByColID(balanceCol, row, amountText(cellNumber(JieSuanGrid, balanceCol, row) + settled));
        if (mode == 1)
            JieSuanGrid->SetCellByColID(WareOpenQuantity, row,
                                        RoundToKindStr(3, cellNumber(JieSuanGrid, WareOpenQuantity, row)
                                                              + StrToFloatDef0(cells[size_t(WareSettleQuantity)])));
        JieSuanGrid->SetCellByColID(amountCol, row, cells[size_t(amountCol)]);
        if (mode == 1)
            JieSuanGrid->SetCellByColID(WareSettleQuantity, row, cells[size_t(WareSettleQuantity)]);
    }
    CheckAllotment();
    tbBalance->setVisible(true);
    tbBalance->setEnabled(true);
    tbRecast->setVisible(false);
    tbAutoAssign->setEnabled(true);
    JieSuanGrid->SetReadOnly(false);
    rbBalanceBillMode->setEnabled(gbBalanceMode->isEnabled());
    rbBalanceWareMode->setEnabled(gbBalanceMode->isEnabled());
    SettlementChanged = true;
}

// Saves the recast settlement of a stored bill. The open cell editor is ended first, so that
// CheckAllotment and SaveSettlement read the cell's last text.
void TfrmBillMoneyExes::tbBalanceClick()
{
    if (!SettlesOpenBills() || BillID <= 0)
        return;
    JieSuanGrid->SetEditorMode(false);
    if (!CheckAllotment()) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("结算金额超过了可分配的总金额!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    // The old settlement and the new one in one group: refused, the old one stays.
    if (!RunInSaveGroup([this] { return SaveSettlement(QStringLiteral("M"), BillID); })) {
        ExplainSettlementFailure();
        return;
    }
    tbBalance->setVisible(false);
    tbRecast->setVisible(true);
    tbAutoAssign->setEnabled(false);
    JieSuanGrid->SetReadOnly(true);
    SettlementChanged = false;
    LoadSettlement(ClientID, QStringLiteral("LOAD_BILL"), BillID);
}

// Answers whether the window may close. After OK the save runs, and a refused one leaves
// SettlementChanged set, so the answer is false and the window stays open.
bool TfrmBillMoneyExes::SettlementMayClose()
{
    if (!SettlementChanged)
        return true;
    const QString answer = ShowMsg(QStringLiteral("系统提示"), QStringLiteral("是否保存结算单据？"), QStringLiteral("myokcancel"), QString(),
                                   QStringLiteral("information"));
    if (answer != QLatin1String("myok")) {
        // Cancel keeps the stored settlement as it was: a recast stores nothing until saved.
        SettlementChanged = false;
        return true;
    }
    tbBalanceClick();
    return !SettlementChanged;
}

// Switching the mode rebuilds the grid with the other columns, and amounts typed so far are lost.
// The handler does nothing while KeepOpen is false or the choice is locked.
void TfrmBillMoneyExes::rbBalanceBillModeClick()
{
    if (!KeepOpen || !gbBalanceMode->isEnabled() || !SettlesOpenBills())
        return;
    SetupSettleGrid(rbBalanceBillMode->isChecked() ? 0 : 1, BillType, JieSuanGrid);
    if (GetSysConfig(136) && !ClientID.trimmed().isEmpty())
        LoadSettlement(ClientID, QStringLiteral("AAAAABY"), 0);
}

// A double click on the number column, id 1, opens the settled bill. Blank rows have a link of
// type 0 and are ignored.
void TfrmBillMoneyExes::JieSuanGridDblClick()
{
    const int row = JieSuanGrid->Row();
    if (JieSuanGrid->GetCurColID() != 1 || row < 1 || row >= int(SettleLinks.size()))
        return;
    const TSettleLink& l = SettleLinks[size_t(row)];
    if (l.BillID <= 0 || l.BillType == 0 || !OpenBillProc)
        return;
    OpenBillProc(parentWidget(), l.BillType, int(l.BillID), QLatin1Char(' '), QLatin1Char('I'), 0, {});
}
