// The bill-form contract, one row per form and bill type (see BillFormContract.h). A bill form
// joins by adding its rows here.
#include "BillFormContract.h"
#include "Dispatch.h"
#include "OrderFormContract.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_AccountVoucher.h"
#include "uBill_MoneyExes.h"
#include "uBill_OrderForm.h"
#include "uBill_Produce.h"
#include "../../WinClient/retail/tests/helper_retail.h"
#include "uBill_Retail.h"
#include "uBill_RetailRules.h"
#include "uBill_SellBuy.h"
#include "uBill_ServiceCall.h"
#include "uBillRows.h"
#include "uExEdit.h"
#include "uBill_StockChange.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uRetailConfigRules.h"
#include "uServerConfig.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

TfrmBaseBillForm* newSellBuy(int BillType)
{
    return OpenSellBuyBill(BillType, 0, QLatin1Char('B'), QLatin1Char('E'), QString(), {}, QString());
}

int saveSellBuy(TfrmBaseBillForm* Form, int Kind)
{
    return static_cast<TfrmBillSellBuy*>(Form)->SaveBill(Kind);
}

TfrmBaseBillForm* newVoucher(int BillType)
{
    return OpenAccountVoucher(BillType, 0, QLatin1Char('B'), QLatin1Char('E'), {});
}

int saveVoucher(TfrmBaseBillForm* Form, int Kind)
{
    if (!static_cast<TfrmBillAccountVoucher*>(Form)->SaveVoucher(Kind))
        return 0;
    return Kind == 0 ? 1 : 2;
}

// Freight paid in cash, the goods row's amount: Dr 000040000300005 / Cr 0000100003.
void fillVoucher(TfrmBaseBillForm* Form, const testkit::TestServer&)
{
    auto* f = static_cast<TfrmBillAccountVoucher*>(Form);
    auto take = [f](int row, const char* id, const char* name, const char* debit, const char* credit) {
        TBaseRecord a;
        a.SelfID = QString::fromLatin1(id);
        a.LongName = QString::fromUtf8(name);
        f->TakeAccount(row, a, QStringLiteral("所选的科目不能在此使用!"));
        f->MainGrid->SetCellByColID(voucher::ColDebit, row, QString::fromLatin1(debit));
        f->MainGrid->SetCellByColID(voucher::ColCredit, row, QString::fromLatin1(credit));
    };
    f->MainGrid->SetCellByColID(voucher::ColSummary, 1, QStringLiteral("运费"));
    take(1, "000040000300005", "运杂费", "488.16", "");
    take(2, "0000100003", "现金", "", "488.16");
}

// Rows 1 and 2 as shown, amounts to the cent.
QString shownVoucher(TfrmBaseBillForm* Form)
{
    QStringList out;
    for (int r = 1; r <= 2; ++r)
        for (int c = voucher::ColSummary; c < voucher::ColCount; ++c) {
            const QString t = Form->MainGrid->GetCellByColID(c, r);
            out << (c >= voucher::ColDebit && !t.isEmpty() ? QString::number(t.toDouble(), 'f', 2) : t);
        }
    return out.join(QLatin1Char('|'));
}

QString storedVoucher(const testkit::TestServer& Server, qint64 ID)
{
    return Server
        .scalar(QStringLiteral("SELECT group_concat(AccountID || '=' || printf('%.2f', SumTo), ' ') FROM (SELECT AccountID, SumTo, "
                               "BillDetailID FROM AAAAAAR WHERE BillID = %1 AND Orientation = 1001 UNION ALL SELECT AccountID, SumTo, "
                               "BillDetailID FROM AAAAAAN WHERE BillID = %1 AND Orientation = 1001 ORDER BY BillDetailID)")
                    .arg(ID))
        .toString();
}

testkit::TBillFormCase sellBuyCase(int Type)
{
    return {.Form = "TfrmBillSellBuy", .BillType = Type, .OpenNew = newSellBuy, .Save = saveSellBuy};
}

TfrmBaseBillForm* newStockChange(int BillType)
{
    return OpenStockChangeBill(BillType, 0, QLatin1Char('E'), QLatin1Char('B'), {});
}

int saveStockChange(TfrmBaseBillForm* Form, int Kind)
{
    return static_cast<TfrmBillStockChange*>(Form)->SaveBill(Kind);
}

// A bill of 48 pieces of W posted before the run: what the bill under test takes back or on.
void postEarlier(testkit::TestServer& Server, int ID, int Type, const char* Client, const char* Store)
{
    Server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, "
                              "OldAbolish, Abolish) VALUES (%1, %2, 1, '%3', 'EARLIER', '%4', '%5', '%6', '00000', 'F', 'F');"
                              "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                              "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (%7, %1, 'W1', 48, 8, 8, 8, "
                              "384, 384, 384, 1, 1001, '%5', 1)")
                   .arg(ID)
                   .arg(Type)
                   .arg(QDate::currentDate().toString(Qt::ISODate), QLatin1String(Client), QLatin1String(Store), GetCompanyID())
                   .arg(ID + 1));
    QVariant result = -9, o1, o2, o3, o4;
    ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, ID, Type, 0, 0, Var(result),
                                     Var(o1), Var(o2), Var(o3), Var(o4)));
    ASSERT_EQ(result.toInt(), 0) << Type;
}

void stockTypeT1(testkit::TestServer& Server)
{
    Server.sql(QStringLiteral("INSERT INTO AAAAADM (SelfID, ParentID, LongName, NEGATIVE) VALUES ('T1', '00000', '代管', 0)"));
}

// The bill names a stock type, not a store, in the head and the row.
void onStockType(TfrmBaseBillForm* Form)
{
    Form->StockID = QStringLiteral("T1");
    Form->Rows[1].StockID = QStringLiteral("T1");
}

// A transfer from K1 (the second store) to K2 (the head's and the row's).
void fromK1ToK2(TfrmBaseBillForm* Form)
{
    Form->StockID = QStringLiteral("K2");
    Form->StockID2 = QStringLiteral("K1");
    Form->Rows[1].StockID = QStringLiteral("K2");
}

testkit::TBillFormCase stockCase(int Type, std::function<void(testkit::TestServer&)> Setup = {},
                                 std::function<void(TfrmBaseBillForm*)> Prepare = {}, bool ReversalRefused = false)
{
    return {.Form = "TfrmBillStockChange",
            .BillType = Type,
            .OpenNew = newStockChange,
            .Save = saveStockChange,
            .OtherType = 132,
            .Setup = std::move(Setup),
            .Prepare = std::move(Prepare),
            .ReversalRefused = ReversalRefused};
}

auto earlier(std::initializer_list<int> Types, const char* Store = "K1", bool StockType = false)
{
    const QList<int> types(Types);
    return [types, Store, StockType](testkit::TestServer& Server) {
        if (StockType)
            stockTypeT1(Server);
        int id = 500;
        for (int t : types) {
            postEarlier(Server, id, t, "C1", Store);
            id += 10;
        }
    };
}

TfrmBaseBillForm* newMoney(int BillType)
{
    return OpenMoneyBill(BillType, 0, QLatin1Char('B'), QLatin1Char('E'), {});
}

int saveMoney(TfrmBaseBillForm* Form, int Kind)
{
    return static_cast<TfrmBillMoneyExes*>(Form)->SaveBill(Kind);
}

// A money bill's party, rows (account, amount typed), paying account and discount, entered as a
// user enters them.
void fillMoney(TfrmBaseBillForm* Form, const QString& Party, const QList<std::pair<QString, QString>>& Rows, const QString& Paying,
               double Paid, double Discount)
{
    auto* f = static_cast<TfrmBillMoneyExes*>(Form);
    if (!Party.isEmpty()) {
        f->ClientID = Party;
        f->object_edit->setText(Party);
    }
    if (!Paying.isEmpty()) {
        f->AccountID = Paying;
        f->account_edit->setText(Paying);
        f->money_edit->setText(QString::number(Paid));
    }
    int row = 1;
    for (const auto& [account, typed] : Rows) {
        TBaseRecord a;
        a.SelfID = account;
        a.CodeName = account.right(3);
        a.LongName = account;
        f->SetRowWare(a, row);
        f->CurRow = row;
        f->CurCol = 3;
        f->OldCellText = QString();
        f->MainGrid->SetCellByColID(3, row, typed);
        f->CalcRow(f->MainGrid, f->Rows, 3);
        ++row;
    }
    if (Discount != 0)
        f->Preferential_Edit->setText(QString::number(Discount));
}

// The rows as the form shows them: "account=amount" per row, then the paid amount and the discount.
QString shownMoney(TfrmBaseBillForm* Form)
{
    auto* f = static_cast<TfrmBillMoneyExes*>(Form);
    QStringList parts;
    for (int r = 1; r < f->MainGrid->RowCount() && !f->Rows[size_t(r)].AccountID.isEmpty(); ++r)
        parts << f->Rows[size_t(r)].AccountID + QLatin1Char('=') + QString::number(StrToFloatDef0(f->MainGrid->GetCellByColID(3, r)));
    parts << QString::number(StrToFloatDef0(f->money_edit->text())) << QString::number(StrToFloatDef0(f->Preferential_Edit->text()));
    return parts.join(QLatin1Char('|'));
}

testkit::TBillFormCase moneyCase(int Type, std::function<void(TfrmBaseBillForm*, const testkit::TestServer&)> Fill, double PartnerMove)
{
    return {.Form = "TfrmBillMoneyExes",
            .BillType = Type,
            .OpenNew = newMoney,
            .Save = saveMoney,
            .Fill = std::move(Fill),
            .PartnerMove = PartnerMove,
            .Shown = shownMoney};
}

TfrmBaseBillForm* newProduce(int BillType)
{
    return OpenProduceBill(BillType, 0, QLatin1Char('E'), QLatin1Char('B'), {});
}

int saveProduce(TfrmBaseBillForm* Form, int Kind)
{
    // An exchange over the partner's limit is confirmed.
    if (Kind == 0 && Form->BillType != 135)
        seam::queueAnswer(QStringLiteral("myok"));
    return static_cast<TfrmBillProduce*>(Form)->SaveBill(Kind);
}

// Two pieces of W out of the first grid and into the second: an assembly at the materials' cost
// (the allocation), an exchange with the second grid priced 5 above the first (taxed at 13 %).
void fillProduce(TfrmBaseBillForm* Form, const testkit::TestServer&)
{
    auto* f = static_cast<TfrmBillProduce*>(Form);
    const bool exchange = f->BillType != 135;
    f->ClientID = f->BillType == 119 ? QStringLiteral("S1") : exchange ? QStringLiteral("C1") : QString();
    f->Client_Edit->setText(f->ClientID);
    f->StockID = f->StockID2 = QStringLiteral("K1");
    f->stock_edit->setText(QStringLiteral("仓库K"));
    f->end_stock_edit->setText(QStringLiteral("仓库K"));
    TBaseRecord w;
    w.SelfID = QStringLiteral("W1");
    w.CodeName = QStringLiteral("W");
    w.LongName = QStringLiteral("商品W");
    auto type = [f](TStringExGrid* g, int col, double v) {
        f->ActivateGrid(g);
        f->CurRow = 1;
        f->CurCol = col;
        f->OldCellText = g->GetCellByColID(col, 1);
        g->SetCellByColID(col, 1, QString::number(v));
        f->CalcRow(g, f->Rows, col);
        f->CalcTotals(g, f->Rows);
        f->CurCol = -1;
    };
    for (TStringExGrid* g : {f->MainGrid1, f->MainGrid2}) {
        f->ActivateGrid(g);
        g->SetRow(1);
        f->SetRowWare(w, 1);
        type(g, BillColQuantity, 2);
        if (exchange) {
            type(g, BillColPrice, g == f->MainGrid1 ? 10 : 12.5);
            type(g, BillColTax, 13);
        }
    }
    if (!exchange)
        f->tbStuffAllotClick();
}

// Both grids' rows as shown: grid, quantity, price and tax-inclusive amount.
QString shownProduce(TfrmBaseBillForm* Form)
{
    auto* f = static_cast<TfrmBillProduce*>(Form);
    QStringList out;
    for (TStringExGrid* g : {f->MainGrid1, f->MainGrid2})
        for (int r = 1; r < g->RowCount() && !f->RowsOf(g)[size_t(r)].WareID.isEmpty(); ++r)
            out << QStringLiteral("%1:%2x%3=%4")
                       .arg(g == f->MainGrid1 ? 1 : 2)
                       .arg(StrToFloatDef0(g->GetCellByColID(BillColQuantity, r)))
                       .arg(StrToFloatDef0(g->GetCellByColID(BillColPrice, r)))
                       .arg(StrToFloatDef0(g->GetCellByColID(BillColTaxSumTo, r)));
    return out.join(QLatin1Char(' '));
}

// The goods rows as stored, drafts and posted alike: orientation, quantity and tax-inclusive amount.
QString storedProduce(const testkit::TestServer& Server, qint64 ID)
{
    QStringList parts;
    for (const char* t : {"AAAAAAR", "AAAAAAT", "AAAAABB", "AAAAAAP"})
        parts << QStringLiteral("SELECT Orientation, abs(Quantity) AS q, abs(TaxSumTo) AS s, BillDetailID FROM %1 WHERE BillID = %2 AND "
                                "WareID <> ''")
                     .arg(QLatin1String(t))
                     .arg(ID);
    return Server
        .scalar(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Orientation || ':' || printf('%.2f', q) || '=' || printf('%.2f', s) "
                               "AS x FROM (%1) ORDER BY Orientation, BillDetailID)")
                    .arg(parts.join(QStringLiteral(" UNION ALL "))))
        .toString();
}

testkit::TBillFormCase produceCase(int Type, double PartnerMove)
{
    return {.Form = "TfrmBillProduce",
            .BillType = Type,
            .OpenNew = newProduce,
            .Save = saveProduce,
            .Fill = fillProduce,
            .PartnerMove = PartnerMove,
            .Shown = shownProduce,
            .Stored = storedProduce,
            .OtherType = Type};
}

TfrmBaseBillForm* newServiceCall(int BillType)
{
    return OpenServiceCallBill(BillType, 0, {});
}

int saveServiceCall(TfrmBaseBillForm* Form, int Kind)
{
    return static_cast<TfrmBillServiceCall*>(Form)->SaveServiceCall(Kind);
}

// A visit to C1: 50 received in cash, the 2 boxes of W taken as materials from K1 (24 pieces).
void fillServiceCall(TfrmBaseBillForm* Form, const testkit::TestServer&)
{
    auto* f = static_cast<TfrmBillServiceCall*>(Form);
    f->ClientID = QStringLiteral("C1");
    f->tx_Client->setText(QStringLiteral("客户C"));
    f->PersonID = QStringLiteral("E1");
    f->tx_Person->setText(QStringLiteral("职员E"));
    f->DepartmentID = f->BranchID = QStringLiteral("D1");
    f->tx_Branch->setText(QStringLiteral("部门D"));
    f->StockID = QStringLiteral("K1");
    f->stock_edit->setText(QStringLiteral("仓库K"));
    TBaseRecord cash;
    cash.SelfID = QStringLiteral("0000100003");
    cash.CodeName = QStringLiteral("101");
    cash.LongName = QStringLiteral("现金");
    f->SetAccountRow(cash, 1);
    f->AccountGrid->SetCellByColID(TfrmBillServiceCall::ColAmount, 1, QStringLiteral("50"));
    f->CalcAccountCell(TfrmBillServiceCall::ColAmount, 1);
    TBaseRecord w;
    w.SelfID = QStringLiteral("W1");
    w.CodeName = QStringLiteral("W");
    w.LongName = QStringLiteral("商品W");
    w.UnitRowNumber = 1;
    w.UnitID = QStringLiteral("U2");
    w.UnitName = QStringLiteral("箱");
    w.UnitRate = 12;
    f->MainGrid->SetRow(1);
    f->SetRowWare(w, 1);
    f->CurRow = 1;
    f->CurCol = BillColQuantity;
    f->OldCellText = f->MainGrid->GetCellByColID(BillColQuantity, 1);
    f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("2"));
    f->CalcRow(f->MainGrid, f->Rows, BillColQuantity);
    f->CurCol = -1;
}

// The money received and the materials shown: amount|boxes.
QString shownServiceCall(TfrmBaseBillForm* Form)
{
    auto* f = static_cast<TfrmBillServiceCall*>(Form);
    return QStringLiteral("%1|%2")
        .arg(StrToFloatDef0(f->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColAmount, 1)))
        .arg(StrToFloatDef0(f->MainGrid->GetCellByColID(BillColQuantity, 1)));
}

// Stored, drafts and posted alike: the money received, the income and the materials in pieces.
QString storedServiceCall(const testkit::TestServer& Server, qint64 ID)
{
    return Server
        .scalar(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Orientation || ':' || printf('%g', abs(Quantity)) || '=' || "
                               "printf('%.2f', abs(SumTo)) AS x FROM (SELECT Orientation, Quantity, SumTo, BillDetailID FROM AAAAAAR "
                               "WHERE BillID = %1 UNION ALL SELECT Orientation, Quantity, SumTo, BillDetailID FROM AAAAAAT WHERE BillID = "
                               "%1 UNION ALL SELECT Orientation, Quantity, SumTo, BillDetailID FROM AAAAAAN WHERE BillID = %1 AND "
                               "Orientation <> 0) ORDER BY Orientation)")
                    .arg(ID))
        .toString();
}

// The till sells (115) or takes back (116) the common row as a cashier enters it: the ware scanned,
// then in boxes of 12, 2 at 240 a box, discount 0.9, tax 13 %, paid in cash in full, kept with F10
// under SaveOption Option: a sale or return posted at once (1) or a draft sale of the sale form (2).
qint64 enterAtTheTill(testkit::TestServer& Server, int BillType, int Option)
{
    EXPECT_EQ(SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QString::number(Option), QString()), 0);
    const QString section = RetailAccountSection();
    WriteClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QStringLiteral("K1"), section);
    WriteClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QStringLiteral("C1"), section);
    EXPECT_EQ(SetServerConfig(QStringLiteral("RETAIL_SearchMode_ID"), QStringLiteral("0"), QString()), 0);
    // A draft of the till needs configuration item 97 (retail bills may be kept as drafts).
    const bool drafts97 = SysConfigCache[97];
    SysConfigCache[97] = Option == 2;
    const int draft = Option == 1 ? 2 : 1;
    const QString last = QStringLiteral("SELECT COALESCE(MAX(BillID), 0) FROM AAAAABG WHERE BillType = %1 AND Draft = %2").arg(BillType).arg(draft);
    const qint64 before = Server.scalar(last).toLongLong();
    bool kept = false;
    QStringList said;
    auto open = [BillType] { OpenRetailBillProc(BillType == 116 ? 118 : 117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); };
    const bool ran = retailtest::insideTill(open, [&](TfrmBillRetail* f) {
        seam::takeAsked();
        f->HandlerID = QStringLiteral("E1");
        for (int col : {BillColDiscount, BillColTax})
            f->MainGrid->SetColWidths(f->MainGrid->IndexOfColID(col), 60);
        // The box's own barcode enters the row in boxes at the box's price.
        f->EditName->setFocus();
        f->EditName->setText(QStringLiteral("6900000000120"));
        QTest::keyClick(f->EditName, Qt::Key_Return);
        EXPECT_EQ(f->MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 240);
        f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("2"));
        f->MainGrid->SetCellByColID(BillColDiscount, 1, QStringLiteral("0.9"));
        f->MainGrid->SetCellByColID(BillColTax, 1, QStringLiteral("13"));
        f->CalcRetailRow(1, false);
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColTaxSumTo, 1).toDouble(), 488.16) << "the till shows the figures worked by hand";
        f->money_edit->setText(QStringLiteral("488.16"));
        QTest::keyClick(f, Qt::Key_F10);
        for (const auto& r : seam::takeAsked())
            said << r.text;
        kept = f->Rows[1].WareID.isEmpty();
        f->NetPayNumber.clear();
        if (retail::RetailCloseStep(f->OpenMode, f->BillType, QString(), HasBillRows(f->MainGrid, f->Rows)) == retail::TCloseStep::AskSave)
            seam::queueAnswer(QStringLiteral("myignore"));
        f->close();
    });
    SysConfigCache[97] = drafts97;
    EXPECT_TRUE(ran) << "the till opened";
    const qint64 id = Server.scalar(last).toLongLong();
    EXPECT_TRUE(kept && id > before) << "the till kept the bill: " << said.join(QLatin1Char('|')).toStdString();
    return id > before ? id : 0;
}

// The till's case: the sale form keeps the second window and reopens, posts and shows the till's
// bills. A sale paid at once moves no partner balance.
testkit::TBillFormCase tillCase(int Type, int Option)
{
    return {.Form = "TfrmBillRetail",
            .BillType = Type,
            .OpenNew = newSellBuy,
            .Save = saveSellBuy,
            .PartnerMove = 0,
            .Setup = [](testkit::TestServer& s) {
                s.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
                                     "UPDATE AAAAAFT SET PriceRetail = 20 WHERE SelfID = 'W1';"
                                     "UPDATE AAAAAFX SET BarCode = '6900000000120', PriceRetail = 240 WHERE WareID = 'W1' AND UnitRowNumber = 1;"
                                     // a till's posted bill may be reversed (configuration item 44)
                                     "UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 44"));
                SysConfigCache[44] = true;
            },
            .Enter = [Option](testkit::TestServer& s, int t) { return enterAtTheTill(s, t, Option); },
            .Posted = Option == 1,
            .Variant = Option == 1 ? "SaveOption1" : "SaveOption2"};
}

// One row per form and bill type.
const testkit::TBillFormCase kCases[] = {
    sellBuyCase(112), sellBuyCase(113),
    sellBuyCase(115), sellBuyCase(116),
    sellBuyCase(121), sellBuyCase(122),
    sellBuyCase(224), sellBuyCase(225),
    sellBuyCase(226), sellBuyCase(227),
    // Consignment out, settled and back; consigned in, settled and returned; borrowed goods
    // bought and lent goods sold: each after the bill that puts the goods with or from the partner.
    sellBuyCase(151), sellBuyCase(152),
    sellBuyCase(153), sellBuyCase(155),
    sellBuyCase(156), sellBuyCase(157),
    sellBuyCase(163), sellBuyCase(166),
    // Value only: a cost adjustment, an expense allocation.
    sellBuyCase(138), sellBuyCase(150),
    // The stock-change bills: gifts, losses and overflows, requisitions, other stock, supplies.
    stockCase(131), stockCase(132), stockCase(133), stockCase(134), stockCase(141), stockCase(142), stockCase(144),
    stockCase(145), stockCase(146), stockCase(147), stockCase(148), stockCase(149),
    // Repricing what is consigned out or in, a move between positions.
    stockCase(154, earlier({151})), stockCase(158, earlier({155})), stockCase(143),
    // Transfers between the own stores and to a shop's store.
    stockCase(136, {}, fromK1ToK2), stockCase(222, {}, fromK1ToK2),
    // Borrowing, lending and repair goods, each after the bill that put the goods with or from the partner.
    stockCase(161), stockCase(162, earlier({161})), stockCase(164), stockCase(165, earlier({164})), stockCase(167),
    stockCase(168, earlier({167})), stockCase(169, earlier({167})), stockCase(170, earlier({167, 169})),
    // Off-book stock and tools: posted, but never reversed.
    stockCase(139, stockTypeT1, onStockType, true), stockCase(140, earlier({139}, "T1", true), onStockType, true),
    stockCase(231, earlier({139}, "T1", true), onStockType, true), stockCase(232, earlier({139, 231}, "T1", true), onStockType, true),
    // Transfers at a new price, out of the header's second store.
    sellBuyCase(137), sellBuyCase(223),
    // Free ledger lines.
    {.Form = "TfrmBillAccountVoucher",
     .BillType = 181,
     .OpenNew = newVoucher,
     .Save = saveVoucher,
     .Fill = fillVoucher,
     .Shown = shownVoucher,
     .Stored = storedVoucher},
    // Money bills: a receipt with a discount (the client's receivable down by money and discount),
    // a payment, a general expense paid in part (the rest owed to the supplier), the month's wages.
    moneyCase(171,
     [](TfrmBaseBillForm* f, const testkit::TestServer&) { fillMoney(f, QStringLiteral("C1"), {{QStringLiteral("0000100003"), QStringLiteral("290+5")}}, {}, 0, 5); },
     300),
    moneyCase(172,
     [](TfrmBaseBillForm* f, const testkit::TestServer&) { fillMoney(f, QStringLiteral("S1"), {{QStringLiteral("0000100004"), QStringLiteral("190")}}, {}, 0, 10); },
     200),
    moneyCase(174,
     [](TfrmBaseBillForm* f, const testkit::TestServer&) {
         fillMoney(f, QStringLiteral("S1"), {{QStringLiteral("000040000300005"), QStringLiteral("100")}}, QStringLiteral("0000100003"), 30, 0);
     },
     70),
    moneyCase(193,
     [](TfrmBaseBillForm* f, const testkit::TestServer& server) {
         const QDate day = static_cast<TfrmBillMoneyExes*>(f)->SpinEditYear->value() > 0
                               ? QDate(static_cast<TfrmBillMoneyExes*>(f)->SpinEditYear->value(), static_cast<TfrmBillMoneyExes*>(f)->SpinEditMonth->value(), 1)
                               : QDate::currentDate();
         server.sql(QStringLiteral("CREATE TABLE IF NOT EXISTS AAAAADQ (SalaryYear TEXT, SalaryMonth TEXT, ActualSalary REAL);"
                                   "DELETE FROM AAAAADQ; INSERT INTO AAAAADQ (SalaryYear, SalaryMonth, ActualSalary) VALUES ('%1', '%2', 5000)")
                        .arg(day.year())
                        .arg(day.month(), 2, 10, QLatin1Char('0')));
         auto* m = static_cast<TfrmBillMoneyExes*>(f);
         EXPECT_DOUBLE_EQ(m->LoadMonthWage(day.year(), day.month()), 5000);
         fillMoney(f, {}, {}, QStringLiteral("0000100004"), 5000, 0);
     },
     0),
    // The till's sales and returns, posted at once and as drafts of the sale form.
    tillCase(115, 1), tillCase(116, 1), tillCase(115, 2), tillCase(116, 2),
    // Assembly and the two exchanges: the partner settles the difference of 5 a piece, taxed.
    produceCase(135, 0), produceCase(119, 5.65), produceCase(120, 5.65),
    // The on-site service bill: money received in full (the client owes nothing), materials out.
    {.Form = "TfrmBillServiceCall",
     .BillType = 179,
     .OpenNew = newServiceCall,
     .Save = saveServiceCall,
     .Fill = fillServiceCall,
     .PartnerMove = 0,
     .Shown = shownServiceCall,
     .Stored = storedServiceCall,
     .OtherType = 179,
     .Setup = [](testkit::TestServer& s) {
         s.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '职员E');"
                              "INSERT INTO AAAAABS (SelfID, ParentID, LongName) VALUES ('D1', '00000', '部门D')"));
     }},
};

class BillFormContract : public ::testing::TestWithParam<testkit::TBillFormCase>
{
};

TEST_P(BillFormContract, DraftReopenPostReverseUndoBatchAndPreview)
{
    testkit::RunBillFormContract(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Forms, BillFormContract, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<testkit::TBillFormCase>& i) {
                             return std::string(i.param.Form) + "_" + std::to_string(i.param.BillType) +
                                    (i.param.Variant ? std::string("_") + i.param.Variant : std::string());
                         });

// One row per order type: save, reopen, re-save, template, delete.
TfrmBaseBillForm* newOrder(int BillType)
{
    return OpenOrderBill(BillType, 0, QLatin1Char('E'), QLatin1Char('B'), {});
}

int saveOrder(TfrmBaseBillForm* Form, int Kind)
{
    return static_cast<TfrmBillOrderForm*>(Form)->SaveBill(Kind);
}

const testkit::TOrderFormCase kOrderCases[] = {
    {"TfrmBillOrderForm", 105, newOrder, saveOrder}, {"TfrmBillOrderForm", 106, newOrder, saveOrder},
    {"TfrmBillOrderForm", 107, newOrder, saveOrder}, {"TfrmBillOrderForm", 111, newOrder, saveOrder},
    {"TfrmBillOrderForm", 114, newOrder, saveOrder}, {"TfrmBillOrderForm", 220, newOrder, saveOrder},
    {"TfrmBillOrderForm", 221, newOrder, saveOrder}, {"TfrmBillOrderForm", 300, newOrder, saveOrder},
};

class OrderFormContract : public ::testing::TestWithParam<testkit::TOrderFormCase>
{
};

TEST_P(OrderFormContract, SaveReopenReSaveTemplateAndDelete)
{
    testkit::RunOrderFormContract(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Forms, OrderFormContract, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<testkit::TOrderFormCase>& i) {
                             return std::string(i.param.Form) + "_" + std::to_string(i.param.BillType);
                         });

} // namespace
