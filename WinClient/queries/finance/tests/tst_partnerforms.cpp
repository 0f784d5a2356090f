// The settlement by bill, the collection history, the golden-tax file and the ageing brackets as
// a user reaches them: a logged-in session on a real TarvoServer holding the hand-worked finance
// fixture (testkit/FinanceFixture.h) with more sales, returns and purchases posted, some settled
// by receipts and payments. The settlement list opened from its menu entry as an MDI child beside
// a second one: a case table over the sale, its return, the purchase and its return, with and
// without discount and paid-now, each bill expanded to its last receipt, whose balance is the
// bill's own; "全部展开" reaching the bills the expanded rows push down; the bill-type choice. The
// collection history of the sale and of the purchase. The tax file's two block forms byte for
// byte, its refusals leaving the file as it was, two exports two blocks, a cut Chinese name; the
// stored-bill export end to end. The ageing titles, intervals and totals.
#include "ClientLogin.h"
#include "uBillDispatch.h"
#include "CodePage.h"
#include "FinanceFixture.h"
#include "RawClient.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uAccountYearRules.h"
#include "uConvertSpaceTax.h"
#include "uConvertSpaceTaxRules.h"
#include "uDataModule.h"
#include "uEditPayReceiveUpperSetup.h"
#include "uQueryComeAndGoAnaly.h"
#include "uExEdit.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uQueriesFinanceInstall.h"
#include "uQueryBalanceAccordBill.h"
#include "uQueryGatheringProc.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kAdmin = QStringLiteral("00000"), kCo = QStringLiteral("00001");
const QString kFrom = QStringLiteral("2024-03-01"), kTo = QStringLiteral("2024-03-31");

class PartnerForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildFinanceFixture(server);
        raw.openSet(server.accountSet());
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        seam::scriptModal(true);
        seam::takeAsked();
        InstallQueriesFinance();
        area = std::make_unique<QMdiArea>();
        area->resize(1500, 800);
        area->show();
        ShowMdiChildProc = [this](QWidget* f) { area->addSubWindow(f)->show(); };
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        for (QMdiSubWindow* w : area->subWindowList())
            w->close();
        ShowMdiChildProc = nullptr;
        area.reset();
        DataModule1 = nullptr;
        dm.reset();
    }
    qint64 post(int type, const QString& number, const QString& client, double quantity, double amount, double paid, double discount)
    {
        QList<testkit::PostedGoods> goods;
        if (quantity != 0)
            goods << testkit::PostedGoods{quantity, amount};
        return testkit::postFinanceBill(server.databaseFile(), fx, type, QStringLiteral("2024-03-20"), number, client, goods,
                                        quantity != 0 ? paid : amount, discount);
    }
    // A receipt (171) or payment (172) of `amount` set against bill `settled`.
    void settle(int type, const QString& client, qint64 settled, double amount)
    {
        const qint64 money = post(type, QStringLiteral("M%1").arg(settled), client, 0, amount, 0, 0);
        const bool pay = type == 172;
        ASSERT_EQ(raw.result(disp::SaveBillSettlement, {kAdmin, kCo, client, settled, money, pay ? -amount : amount, pay ? 2 : 1, -9}), 0);
    }
    TfrmQueryBalanceAccordBill* openSettlement()
    {
        const auto before = windows();
        seam::queueAnswer(QVariantMap{{"ok", true}, {"start", kFrom}, {"end", kTo}});
        RunEntryProc(QStringLiteral("ShowQueryBalanceAccordBill"), {539, QString(), QString(), 0, 2, QString()}, QStringLiteral("按单结算查询"));
        for (auto* f : windows())
            if (!before.contains(f))
                return f;
        return nullptr;
    }
    QList<TfrmQueryBalanceAccordBill*> windows() const
    {
        QList<TfrmQueryBalanceAccordBill*> out;
        for (QMdiSubWindow* w : area->subWindowList())
            if (auto* f = qobject_cast<TfrmQueryBalanceAccordBill*>(w->widget()))
                out << f;
        return out;
    }
    static int rowOfNumber(TfrmQueryBalanceAccordBill* f, const QString& number)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->IsBillRow(r) && f->MainGrid->GetCellByColID(TfrmQueryBalanceAccordBill::cNumber, r) == number)
                return r;
        return -1;
    }
    void shot(QWidget* w, const QString& name)
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->showMaximized();
        QApplication::processEvents();
        area->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("partner_%1.png").arg(name)));
    }
    testkit::TestServer server;
    testkit::RawClient raw{server.port()};
    testkit::FinanceFixture fx;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<QMdiArea> area;
};

double cell(TStringExGrid* g, int col, int row) { return StrToFloatDef0(g->GetCellByColID(col, row)); }

} // namespace

// Each bill expanded to its last receipt: the balance it reaches is the bill row's 余额.
TEST_F(PartnerForms, TheLastExpandedBalanceOfEveryBillIsItsOwn)
{
    settle(171, fx.c1, fx.sale, 50);
    const qint64 b = post(115, QStringLiteral("XS-2"), fx.c1, 2, 200, 0, 0);
    settle(171, fx.c1, b, 80);
    post(116, QStringLiteral("XT-2"), fx.c1, 1, 100, 30, 5);
    settle(172, fx.s1, fx.purchase, 60);
    const qint64 e = post(112, QStringLiteral("JH-2"), fx.s1, 4, 400, 0, 20);
    settle(172, fx.s1, e, 100);
    post(113, QStringLiteral("JT-1"), fx.s1, 1, 100, 30, 0);
    post(113, QStringLiteral("JT-2"), fx.s1, 1, 80, 20, 5);

    TfrmQueryBalanceAccordBill* other = openSettlement();
    TfrmQueryBalanceAccordBill* f = openSettlement();
    ASSERT_TRUE(other && f && other != f);
    const struct
    {
        const char* number;
        double amount, settled, balance;
        QList<double> steps; // the balance after each receipt row
    } cases[] = {
        {"XS-1", 300, 150, 140, {190, 140}},     // sale: its own 100 and 10 off, then the receipt of 50
        {"XS-2", 200, 80, 120, {120}},           // sale settled by a receipt alone
        {"XT-1", -100, 0, -100, {}},             // return: nothing settled, no receipt rows
        {"XT-2", -100, -30, -65, {-65}},         // return: 30 paid back with it, 5 off
        {"JH-1", 500, 160, 340, {400, 340}},     // purchase: its own 100, then the payment of 60
        {"JH-2", 400, 100, 280, {280}},          // purchase: 20 off, then the payment of 100
        {"JT-1", -100, -30, -70, {-70}},         // purchase return: 30 paid back with it
        {"JT-2", -80, -20, -55, {-55}},          // purchase return: 20 paid back with it, 5 off
    };
    TStringExGrid* g = f->MainGrid;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.number);
        const int r = rowOfNumber(f, QString::fromLatin1(k.number));
        ASSERT_GT(r, 0);
        // A purchase and its payments show on the payable side: the list's amounts for the side.
        const double side = QString::fromLatin1(k.number).startsWith(QLatin1Char('J')) ? -1 : 1;
        EXPECT_EQ(cell(g, TfrmQueryBalanceAccordBill::cAmount, r), side * k.amount);
        EXPECT_EQ(cell(g, TfrmQueryBalanceAccordBill::cSettled, r), side * k.settled);
        EXPECT_EQ(cell(g, TfrmQueryBalanceAccordBill::cBalance, r), side * k.balance);
        EXPECT_EQ(g->GetCellByColID(TfrmQueryBalanceAccordBill::cMark, r), k.steps.isEmpty() ? QString() : QStringLiteral("＋"));
        f->ExpandBillRow(r);
        QList<double> steps;
        for (int s = r + 1; s < g->RowCount() && !f->IsBillRow(s) && !g->GetCellByColID(0, s).isEmpty(); ++s)
            steps << cell(g, TfrmQueryBalanceAccordBill::cBalance, s) * side;
        EXPECT_EQ(steps, k.steps);
        if (!steps.isEmpty())
            EXPECT_EQ(steps.last() * side, cell(g, TfrmQueryBalanceAccordBill::cBalance, r)) << "the last expanded balance is 余额";
        f->CollapseBillRow(r);
    }
    // The sale's first receipt row is its own payment, under its own type.
    const int sale = rowOfNumber(f, QStringLiteral("XS-1"));
    f->ExpandBillRow(sale);
    EXPECT_TRUE(g->GetCellByColID(TfrmQueryBalanceAccordBill::cBillName, sale + 1).trimmed().startsWith(QStringLiteral("─")));
    EXPECT_EQ(g->GetCellByColID(TfrmQueryBalanceAccordBill::cNumber, sale + 1), QStringLiteral("XS-1"));
    EXPECT_EQ(cell(g, TfrmQueryBalanceAccordBill::cAmount, sale + 1), 100);
    EXPECT_EQ(g->GetCellByColID(TfrmQueryBalanceAccordBill::cNumber, sale + 2), QStringLiteral("M%1").arg(fx.sale));
    shot(f, "settlement");
    f->CollapseAllRows();

    // "全部展开" reaches every bill, however far the rows above push it down.
    f->ExpandAllRows();
    int expanded = 0, withReceipts = 0;
    for (int r = 1; r < g->RowCount(); ++r)
        if (f->IsBillRow(r)) {
            withReceipts += g->GetCellByColID(TfrmQueryBalanceAccordBill::cMark, r).isEmpty() ? 0 : 1;
            expanded += f->IsExpanded(r) ? 1 : 0;
        }
    EXPECT_EQ(expanded, 7);
    EXPECT_EQ(withReceipts, 7);
    // Choosing 销售单 lists only the sales, collapsed again; the other window keeps its list.
    f->cbBillType->setCurrentIndex(1);
    QStringList numbers;
    for (int r = 1; r < g->RowCount(); ++r)
        if (f->IsBillRow(r)) {
            numbers << g->GetCellByColID(TfrmQueryBalanceAccordBill::cNumber, r);
            EXPECT_FALSE(f->IsExpanded(r));
        }
    EXPECT_EQ(numbers, QStringList({"XS-1", "XS-2"}));
    EXPECT_GT(rowOfNumber(other, QStringLiteral("JT-2")), 0);
}

TEST_F(PartnerForms, TheCollectionHistoryShowsWhatWasReceivedAndPaid)
{
    settle(171, fx.c1, fx.sale, 50);
    TfrmQueryGatheringProc d;
    d.Mode = 0;
    EXPECT_EQ(d.Fill(int(fx.sale), true), 0);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("收款过程"));
    EXPECT_EQ(d.lblCustomer->text(), QStringLiteral("甲客户"));
    EXPECT_EQ(d.lblNumber->text(), QStringLiteral("XS-1"));
    EXPECT_EQ(d.lblTotal->text(), QStringLiteral("300.00"));
    EXPECT_EQ(d.labPayed->text(), QStringLiteral("已收金额:"));
    EXPECT_EQ(d.lblPayed->text(), QStringLiteral("150.00"));
    EXPECT_EQ(d.MainGrid->GetCellByColID(TfrmQueryGatheringProc::cPart, 1), QStringLiteral("100.00"));
    EXPECT_EQ(d.MainGrid->GetCellByColID(TfrmQueryGatheringProc::cPart, 2), QStringLiteral("50.00"));
    d.show();
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
        d.grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("partner_collection.png")));
    // The sale's own row opens nothing (it is the bill itself); the receipt opens through the dispatcher.
    QList<int> opened;
    OpenBillProc = [&](QWidget*, int Type, int ID, QChar, QChar, int, const TBillCallback&) {
        opened << Type << ID;
        return true;
    };
    d.MainGrid->SetRow(1);
    d.btnGatheringVch->click();
    d.MainGrid->SetRow(2);
    d.btnGatheringVch->click();
    OpenBillProc = nullptr;
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.value(0), 171);

    TfrmQueryGatheringProc p;
    p.Mode = 1;
    EXPECT_EQ(p.Fill(int(fx.purchase), true), 0);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("付款过程"));
    EXPECT_EQ(p.labPayed->text(), QStringLiteral("已付金额:"));
    EXPECT_EQ(p.lblPayed->text(), QStringLiteral("100.00"));
    // A receipt is no bill of the list: the header stays empty, the totals 0.
    TfrmQueryGatheringProc none;
    EXPECT_EQ(none.Fill(int(fx.receipt), true), -1);
    EXPECT_TRUE(none.lblCustomer->text().isEmpty());
    EXPECT_EQ(none.lblTotal->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(none.lblPayed->text().isEmpty());
}

namespace {

QByteArray gbk(const char* utf8) { return EncodeGbk(QString::fromUtf8(utf8)); }

TSpaceTaxHeader header()
{
    TSpaceTaxHeader h;
    h.Number = QStringLiteral("20240305000012");
    h.RowCount = 1;
    h.Buyer = QStringLiteral("甲客户");
    h.TaxNumber = QStringLiteral("91440300");
    h.AddressPhone = QStringLiteral("深圳0755");
    h.Bank = QStringLiteral("工行 6222");
    return h;
}

TSpaceTaxLine line(double rate = 0.13)
{
    TSpaceTaxLine l;
    l.Name = QStringLiteral("钢笔");
    l.Unit = QStringLiteral("支");
    l.Quantity = 1.2345;
    l.Amount = 300;
    l.TaxRate = rate;
    return l;
}

} // namespace

TEST(SpaceTaxFile, BothBlockFormsByteForByte)
{
    ResetKindDecimals();
    QString error;
    // The open bill's block keeps every field's "~~"; an empty specification is two quotes; a
    // quantity of 1.2345 is written at the two amount decimals; a text with a space is quoted.
    const QByteArray open = SpaceTaxBlock(header(), {line()}, true, &error);
    const QByteArray expectOpen = "\r\n" + gbk("//单据：") + "\r\n" + "20240305000012~~1~~" + gbk("甲客户") + "~~91440300~~" + gbk("深圳0755")
                                  + "~~\"" + gbk("工行 6222") + "\"~~\r\n" + gbk("钢笔") + "~~" + gbk("支") + "~~\"\"~~1.23~~300~~0.13~~1234~~\r\n";
    EXPECT_EQ(open, expectOpen);
    // The stored bill's block drops the last "~~" of the header and of each line.
    const QByteArray stored = SpaceTaxBlock(header(), {line()}, false, &error);
    const QByteArray expectStored = "\r\n" + gbk("//单据：") + "\r\n" + "20240305000012~~1~~" + gbk("甲客户") + "~~91440300~~"
                                    + gbk("深圳0755") + "~~\"" + gbk("工行 6222") + "\"\r\n" + gbk("钢笔") + "~~" + gbk("支")
                                    + "~~\"\"~~1.23~~300~~0.13~~1234\r\n";
    EXPECT_EQ(stored, expectStored);
    // A memo, reviewer and payee when given, in that order; a reviewer alone takes the memo's place.
    TSpaceTaxHeader h = header();
    h.CheckMan = QStringLiteral("王五");
    EXPECT_TRUE(SpaceTaxHeaderText(h).endsWith("\"~~" + gbk("王五") + "~~"));

    // Refusals: nothing of the block is made.
    const struct
    {
        const char* what;
        TSpaceTaxHeader h;
        QList<TSpaceTaxLine> lines;
        const char* message;
    } refused[] = {
        {"a 9 % row", header(), {line(), line(0.09)}, "商品的税率不合法，只能是17%，13%，6%！"},
        {"no tax column (rate 0)", header(), {line(0)}, "商品的税率不合法，只能是17%，13%，6%！"},
        {"no bill number", [] { auto x = header(); x.Number = QStringLiteral("  "); return x; }(), {line()}, "单据编号不能为空！"},
        {"no tax number", [] { auto x = header(); x.TaxNumber.clear(); return x; }(), {line()}, "购货单位的纳税登记号不能为空！"},
        {"no address", [] { auto x = header(); x.AddressPhone.clear(); return x; }(), {line()}, "购货单位的地址电话不能为空！"},
        {"no bank", [] { auto x = header(); x.Bank.clear(); return x; }(), {line()}, "购货单位的开户银行及账号不能为空！"},
    };
    for (const auto& r : refused) {
        QString e;
        EXPECT_TRUE(SpaceTaxBlock(r.h, r.lines, true, &e).isEmpty()) << r.what;
        EXPECT_EQ(e, QString::fromUtf8(r.message)) << r.what;
    }
    for (const double rate : {0.17, 0.13, 0.06, 0.130001})
        EXPECT_TRUE(SpaceTaxLineError(line(rate)).isEmpty()) << rate;
}

TEST(SpaceTaxFile, CutsKeepWholeCharactersAndBothQuotes)
{
    // 16 Chinese characters are 32 bytes: a 30-byte field keeps 15 of them.
    const QString name = QString(16, QChar(0x94A2));
    EXPECT_EQ(FormatSpaceTaxText(name, 30), EncodeGbk(QString(15, QChar(0x94A2))) + "~~");
    // With a space the text is quoted inside the width: at most 28 bytes of text (27 here, the next
    // character would straddle), both quotes kept.
    const QByteArray quoted = FormatSpaceTaxText(QStringLiteral("钢笔 ") + name, 30);
    EXPECT_EQ(quoted, "\"" + EncodeGbk(QStringLiteral("钢笔 ") + QString(11, QChar(0x94A2))) + "\"~~");
    EXPECT_EQ(quoted.size(), 29 + 2) << "a field of 29 bytes and its marks";
    // An odd width never splits a character.
    EXPECT_EQ(FormatSpaceTaxText(QStringLiteral("甲乙丙"), 5), gbk("甲乙") + "~~");
    EXPECT_EQ(FormatSpaceTaxText(QString(), 20), QByteArray("\"\"~~"));
    EXPECT_EQ(FormatSpaceTaxNumber(2.0, 14, 2), QByteArray("2~~"));
    EXPECT_EQ(StoredSpaceTaxNumber(QStringLiteral("XS-2024-03-05-000012")), QStringLiteral("20240305000012"));
}

TEST(SpaceTaxFile, TwoExportsAppendTwoBlocks)
{
    testkit::TempHome home;
    const QString path = home.file(QStringLiteral("航天金税.txt"));
    QString error;
    const QByteArray block = SpaceTaxBlock(header(), {line()}, true, &error);
    ASSERT_TRUE(AppendSpaceTaxBlock(path, block, &error));
    ASSERT_TRUE(AppendSpaceTaxBlock(path, block, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), block + block);
    // A folder that cannot hold the file: the message names it, nothing is written.
    EXPECT_FALSE(AppendSpaceTaxBlock(home.file(QStringLiteral("none/航天金税.txt")), block, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("文件")) && error.endsWith(QStringLiteral("创建错误！"))) << error.toStdString();
}

// The journal's export of the stored sale: its rows in their unit and as entered, the number
// compacted, the summary as memo, the block without its last marks; a second export a second block.
TEST_F(PartnerForms, TheStoredSaleIsExportedFromTheServer)
{
    testkit::TempHome home;
    qputenv("MERXDESK_HOME", home.path().toUtf8());
    server.sql(QStringLiteral("UPDATE AAAAABY SET TaxNumber = '91440300', Address = '深圳', Telephone = '0755', BankACount = '工行6222' "
                              "WHERE SelfID = '00001'; UPDATE AAAAABG SET Number = 'XS-2024-03-05-000012' WHERE BillID = %1; "
                              "UPDATE AAAAABB SET Tax = 0.13 WHERE BillID = %1")
                   .arg(fx.sale));
    WriteClientIni(QStringLiteral("SpaceTaxCheckMan"), QStringLiteral("王五"), QStringLiteral("ClientConfig"));
    seam::queueAnswer(QStringLiteral("myok"));
    ExportSpaceTaxBills(int(fx.sale));
    seam::queueAnswer(QStringLiteral("myok"));
    ExportSpaceTaxBills(int(fx.sale));
    for (const seam::ModalRequest& r : seam::takeAsked())
        EXPECT_EQ(r.title, QStringLiteral("成功")) << r.text.toStdString();
    QFile f(home.file(QStringLiteral("航天金税.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << SpaceTaxFilePath().toStdString();
    const QByteArray block = "\r\n" + gbk("//单据：") + "\r\n" + "20240305000012~~1~~" + gbk("甲客户") + "~~91440300~~" + gbk("深圳0755")
                             + "~~" + gbk("工行6222") + "~~XS-1~~" + gbk("王五") + "\r\n" + gbk("钢笔") + "~~" + gbk("支") + "~~" + gbk("黑色")
                             + "~~3~~300~~0.13~~1234\r\n";
    EXPECT_EQ(f.readAll(), block + block);
    // A 9 % row: the stored bill leaves nothing in the file.
    f.close();
    server.sql(QStringLiteral("UPDATE AAAAABB SET Tax = 0.09 WHERE BillID = %1").arg(fx.sale));
    seam::queueAnswer(QStringLiteral("myok"));
    ExportSpaceTaxBills(int(fx.sale));
    EXPECT_EQ(QFileInfo(home.file(QStringLiteral("航天金税.txt"))).size(), 2 * block.size());
    qunsetenv("MERXDESK_HOME");
}

TEST(AgeingRules, TitlesIntervalsAndTotals)
{
    ResetKindDecimals();
    const TAgeingTitles d = ComputeAgeingTitles(DefaultAgeingDays());
    EXPECT_EQ(d.Titles, QStringList({"1至30天", "31至60天", "61至90天", "91至120天", "121至150天", "151至180天", "181至210天", "211天以上"}));
    QStringList days = DefaultAgeingDays();
    days[0] = QStringLiteral("15");
    const TAgeingTitles t = ComputeAgeingTitles(days);
    EXPECT_EQ(t.Titles.mid(0, 2), QStringList({"1至15天", "16至45天"}));
    days[1] = QStringLiteral("12345678901");
    const TAgeingTitles over = ComputeAgeingTitles(days);
    EXPECT_TRUE(over.Overflow);
    EXPECT_EQ(over.Days[1], QStringLiteral("2147483647"));
    days[1] = QStringLiteral("abc");
    EXPECT_EQ(ComputeAgeingTitles(days).Days[1], QStringLiteral("0"));
    const auto intervals = AgeingIntervals(QDate(2024, 3, 15), {30, 30, 99999});
    EXPECT_EQ(intervals[0], qMakePair(QStringLiteral("2024-02-14"), QStringLiteral("2024-03-15")));
    EXPECT_EQ(intervals[1], qMakePair(QStringLiteral("2024-01-15"), QStringLiteral("2024-02-14")));
    const TAgeingTotals totals = AgeingTotals({{QStringLiteral("40"), QStringLiteral("0"), QStringLiteral("10")}, {QStringLiteral("50"), QString(), QString()}});
    EXPECT_EQ(totals.RowTotals, QStringList({"50", "50"}));
    EXPECT_EQ(totals.ColumnTotals, QStringList({"90", "0", "10", "100"}));
    EXPECT_EQ(totals.Percents, QStringList({"90", "0", "10", "100"}));
    EXPECT_EQ(AgeingTotals({{QStringLiteral("0"), QStringLiteral("0")}}).Percents, QStringList({"0", "0", "0"}));
}

// The analysis from its menu entry beside a second one: the customer's figures worked by hand, the
// limit marks; the limits given to every partner of the list in one save group while one of
// them was deleted: two stored, the third named.
TEST_F(PartnerForms, TheAnalysisShowsTheFiguresAndGivesEveryPartnerItsLimits)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00003', '00000', 0, 'C3', '丙客户'), "
                              "('00004', '00000', 0, 'C4', '丁客户')"));
    ASSERT_EQ(raw.result(disp::SavePartnerLimits, {kAdmin, kCo, fx.c1, 30.0, 0.0, -9}), 0);
    auto open = [&] {
        QList<TfrmQueryComeAndGoAnaly*> before;
        for (QMdiSubWindow* w : area->subWindowList())
            if (auto* f = qobject_cast<TfrmQueryComeAndGoAnaly*>(w->widget()))
                before << f;
        seam::queueAnswer(QStringList(8, QString()));
        RunEntryProc(QStringLiteral("ShowQueryComeAndGoAnaly"), {437, QString()}, QStringLiteral("往来单位分析"));
        for (QMdiSubWindow* w : area->subWindowList())
            if (auto* f = qobject_cast<TfrmQueryComeAndGoAnaly*>(w->widget()); f && !before.contains(f))
                return f;
        return static_cast<TfrmQueryComeAndGoAnaly*>(nullptr);
    };
    TfrmQueryComeAndGoAnaly* other = open();
    TfrmQueryComeAndGoAnaly* f = open();
    ASSERT_TRUE(other && f && other != f);
    TStringExGrid* g = f->MainGrid;
    ASSERT_EQ(g->GetCellByColID(1, 1), QStringLiteral("C1"));
    const struct
    {
        int col;
        QString text;
    } c1[] = {{5, "200"}, {7, "150"}, {8, "10"}, {10, "30"}, {17, "40"}, {19, "30"}, {21, "30"}, {23, "√"}, {24, ""}};
    for (const auto& k : c1)
        EXPECT_EQ(g->GetCellByColID(k.col, 1), k.text) << k.col;
    EXPECT_EQ(g->GetCellByColID(11, 2), QStringLiteral("500")) << "the supplier's purchase";
    EXPECT_EQ(g->GetCellByColID(18, 2), QStringLiteral("400"));
    EXPECT_EQ(g->GetCellByColID(2, 3), QStringLiteral("丙客户"));
    shot(f, "analysis");

    // One of the listed partners is deleted meanwhile.
    server.sql(QStringLiteral("UPDATE AAAAABY SET Deleted = 1 WHERE SelfID = '00003'"));
    g->SetRow(1);
    seam::takeAsked();
    seam::queueAnswer(QVariantMap{{"receive", "100"}, {"payable", "50"}, {"all", true}});
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbEditClick();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("丙客户"))) << asked[1].text.toStdString();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(ClientID || '=' || ReceiveLimit || '/' || PayableLimit, ' ') FROM "
                                           "(SELECT * FROM AAAAABW WHERE CompanyID = '00001' AND (ReceiveLimit <> 0 OR PayableLimit <> 0) "
                                           "ORDER BY ClientID)"))
                  .toString(),
              QStringLiteral("00001=100.0/50.0 00002=100.0/50.0 00004=100.0/50.0"));
    // The reload shows the stored limits and drops the deleted partner.
    EXPECT_EQ(g->GetCellByColID(21, 1), QStringLiteral("100"));
    EXPECT_EQ(g->GetCellByColID(23, 1), QString()) << "40 owed under a limit of 100";
    EXPECT_EQ(g->GetCellByColID(2, 3), QStringLiteral("丁客户"));

    // The setup dialog loads a partner's name and limits; a partner without limits keeps its name.
    TfrmEditPayReceiveUpperSetup d;
    d.CompanyID = kCo;
    d.LoadPartnerLimits(fx.c1);
    EXPECT_EQ(d.Label4->text(), QStringLiteral("甲客户"));
    EXPECT_EQ(StrToFloatDef0(d.Edit1->text()), 100);
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00005', '00000', 0, 'C5', '戊客户')"));
    TfrmEditPayReceiveUpperSetup e;
    e.CompanyID = kCo;
    e.LoadPartnerLimits(QStringLiteral("00005"));
    EXPECT_EQ(e.Label4->text(), QStringLiteral("戊客户"));
    EXPECT_TRUE(e.Edit1->text().isEmpty());
    // A negative limit is refused and the dialog stays.
    e.Edit1->setText(QStringLiteral("-5"));
    seam::queueAnswer(QStringLiteral("myok"));
    e.BitBtn1Click();
    EXPECT_FALSE(e.Confirmed);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("应收应付款上限必须为大于或等于零的数字！"));
}

// The text conditions of the opening dialog, then the range dialog: bounds and the partners
// owing nothing hidden; choosing from all partners drops the text conditions; a sales filter
// takes the range's place.
TEST_F(PartnerForms, TheAnalysisNarrowsByTextsAndByRanges)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00003', '00000', 0, 'C3', '丙客户')"));
    QStringList texts(8, QString());
    texts[0] = QStringLiteral("客户");
    seam::queueAnswer(texts);
    RunEntryProc(QStringLiteral("ShowQueryComeAndGoAnaly"), {437, QString()}, QStringLiteral("往来单位分析"));
    TfrmQueryComeAndGoAnaly* f = nullptr;
    for (QMdiSubWindow* w : area->subWindowList())
        if (auto* a = qobject_cast<TfrmQueryComeAndGoAnaly*>(w->widget()))
            f = a;
    ASSERT_TRUE(f);
    auto listed = [&] {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !f->MainGrid->GetCellByColID(1, r).isEmpty(); ++r)
            out << f->MainGrid->GetCellByColID(1, r);
        return out;
    };
    EXPECT_EQ(listed(), QStringList({"C1", "C3"})) << "the full name holds 客户; a zero partner shows before the range";
    seam::queueAnswer(QVariantMap{{"receiveMin", "0"}, {"receiveMax", "35"}, {"payableMin", "-999999999"}, {"payableMax", "999999999"},
                                  {"showZero", false}, {"all", false}});
    f->tbCompareClick();
    EXPECT_EQ(listed(), QStringList()) << "C1 owes 40, C3 nothing";
    seam::queueAnswer(QVariantMap{{"receiveMin", "-999999999"}, {"receiveMax", "999999999"}, {"payableMin", "-999999999"},
                                  {"payableMax", "999999999"}, {"showZero", false}, {"all", true}});
    f->tbCompareClick();
    EXPECT_EQ(listed(), QStringList({"C1", "S1"})) << "from all partners, those owing nothing hidden";
    f->cbxFiltrate->setCurrentIndex(2);
    EXPECT_EQ(listed(), QStringList({"S1"})) << "without sales; the partners owing nothing stay hidden";
    f->cbxFiltrate->setCurrentIndex(1);
    EXPECT_EQ(listed(), QStringList({"C1"}));
}
