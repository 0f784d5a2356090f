// The bill form's further tools on a real TarvoServer: the attachment manager (add, memo a{x}.doc,
// the refused memo, save as, the private temporary copy and the question before opening what is
// no document, picture or text, delete, the folder seen from another workstation once the bill
// is saved), the multi-unit quantity (rate-2 price 3 gives 1.5; the client's last prices by bill
// type), the unit and price lists (price column by type, item 2 and the client's ApplyPriceMode),
// the row fields, the per-type defaults per account set, the row insertion that never pushes a
// row out, and the bill pictures (JPEG and bitmap with their captions) through a save and a load.
#include "helper_rowtools.h"
#include "helper_session.h"
#include "uBillAnnexDocFile.h"
#include "uBillToolRules.h"
#include "uEditBillDefaultConfig.h"
#include "uEditBillDetailMemo.h"
#include "uEditWareJobPrice.h"
#include "uLocalSettings.h"
#include "uMoreUnitQtyInput.h"
#include "uSelectPrePrice.h"
#include "uStringExGrid.h"
#include "uSelectDialogs.h"
#include "uSysHelpers.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace billtools;

namespace {

class BillTools : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        StoreRowToolData(server);
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, UnitID, UnitName0, PriceRetail, PrepPrice1, PrepPrice2, "
            "PrepPrice3, IntoPrice) VALUES ('W6', '00000', 6, 'C6', '商品六', 'U1', '个', 10, 9, 8, 7, 5);"
            "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate, PriceRetail, PrepPrice1, PrepPrice2, "
            "PrepPrice3, IntoPrice) VALUES ('W6', 1, 'U2', '双', '690062', 2, 20, 18, 16, 14, 10);"
            "INSERT INTO tv_client_ware_price (WareID, ClientID, UnitID, BuyPrice, SellPrice) VALUES ('W6', 'C1', 'U2', 11, 17);"
            "INSERT INTO tv_client_ware_price (WareID, ClientID, UnitID, BuyPrice, SellPrice) VALUES ('W6', 'C2', 'U2', 0.000005, 0.000005);"
            "INSERT OR IGNORE INTO AAAAABY (SelfID, ParentID, LongName, ApplyPriceMode) VALUES ('C1', '00000', '客户一', 4);"
            "INSERT OR IGNORE INTO AAAAABY (SelfID, ParentID, LongName, ApplyPriceMode) VALUES ('C2', '00000', '客户二', 2)"));
        SetExeDir(home.path());
    }
    void TearDown() override
    {
        SetExeDir(QString());
        ShellOpenProc = nullptr;
        BillSessionTest::TearDown();
    }
    QString write(const QString& Name, const QByteArray& Bytes)
    {
        const QString path = files.path() + QLatin1Char('/') + Name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }
    QTemporaryDir home, files;
};

QByteArray encoded(const char* Format, Qt::GlobalColor Color)
{
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, Format);
    return bytes;
}

} // namespace

TEST(BillToolRules, NamesColumnsAndSums)
{
    EXPECT_EQ(AnnexDisplayName(QStringLiteral("a{x}.doc")), QStringLiteral("a.doc"));
    EXPECT_EQ(AnnexMemo(QStringLiteral("a{x}.doc")), QStringLiteral("x"));
    EXPECT_EQ(AnnexStoredName(QStringLiteral("a.doc"), QStringLiteral("x")), QStringLiteral("a{x}.doc"));
    EXPECT_EQ(AnnexStoredName(QStringLiteral("a.doc"), QString()), QStringLiteral("a.doc"));
    for (const char* bad : {"a/b", "c:d", "{", "x|y", "q?", "\"", "<", "\\"})
        EXPECT_FALSE(AnnexMemoAllowed(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(AnnexMemoAllowed(QStringLiteral("合同 2024")));
    EXPECT_EQ(AnnexLocalName(QStringLiteral("..\\..\\evil.doc")), QStringLiteral("evil.doc"));
    EXPECT_EQ(AnnexLocalName(QStringLiteral("../x/.bashrc")), QStringLiteral("bashrc"));
    EXPECT_TRUE(AnnexOpensWithoutAsking(QStringLiteral("a{x}.DOC")));
    EXPECT_TRUE(AnnexOpensWithoutAsking(QStringLiteral("p.jpeg")));
    for (const char* ask : {"run.sh", "setup.exe", "x.desktop", "noext", "a.doc.bat"})
        EXPECT_FALSE(AnnexOpensWithoutAsking(QString::fromLatin1(ask))) << ask;
    EXPECT_EQ(ParseAnnexListing("a.doc|2024-01-02 03:04:05\r\nb{m}.txt|2024-01-03 00:00:00\r\n").size(), 2);

    // Prices 3 in the rate-2 row and nothing elsewhere: 1.5 per base unit; the last price wins.
    double total = 0, price = 0;
    SumMoreUnitRows({{QStringLiteral("个"), 1, QStringLiteral("U1"), QStringLiteral("4"), QString()},
                     {QStringLiteral("双"), 2, QStringLiteral("U2"), QStringLiteral("1"), QStringLiteral("3")}},
                    total, price);
    EXPECT_DOUBLE_EQ(total, 6);
    EXPECT_DOUBLE_EQ(price, 1.5);

    // The unit list's price column: bill type, item 2, the client's and the operator's modes.
    struct Case { int type; bool item2; int apply, retail, sale; int column; };
    const Case cases[] = {
        {112, true, 1, 0, 0, 10}, {105, false, 0, 0, 0, 10}, {117, false, 0, 4, 0, 6}, {118, false, 0, 1, 0, 3},
        {115, false, 1, 0, 5, 4}, {115, true, 1, 0, 0, 3},   {115, true, 4, 0, 0, 6},   {115, true, 2, 0, 3, 6},
        {115, true, 2, 0, 7, 3},  {115, true, 0, 0, 1, 4},   {151, true, 7, 0, 0, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitListPriceColumn(c.type, c.item2, c.apply, c.retail, c.sale), c.column) << c.type << " " << c.apply << " " << c.sale;
    EXPECT_TRUE(TakesSecondPriceFigure(115));
    EXPECT_FALSE(TakesSecondPriceFigure(112));
    // A purchase price the user may not see shows "..." and picks as 0.
    EXPECT_EQ(PriceCellText(5, true), QStringLiteral("..."));
    EXPECT_DOUBLE_EQ(PriceOfCell(QStringLiteral("...")), 0);
    EXPECT_EQ(ShownPriceRows(false).size(), kPriceRows - 6);
    EXPECT_TRUE(MayInsertBillRow(true, false));
    EXPECT_FALSE(MayInsertBillRow(true, true));
    EXPECT_FALSE(MayInsertBillRow(false, false));
}

TEST_F(BillTools, Attachments)
{
    QString opened;
    ShellOpenProc = [&](const QString& target, const QStringList&) {
        opened = target;
        return true;
    };
    TfrmBillAnnexDocFile f;
    f.FolderKey = QStringLiteral("#MV_M1__12345678");
    ASSERT_TRUE(f.Relist());
    EXPECT_EQ(f.FileCount(), 0);
    EXPECT_EQ(f.MainGrid->rowCount(), 18);
    ASSERT_TRUE(f.AddFile(write(QStringLiteral("a.doc"), "contract")));
    ASSERT_EQ(f.FileCount(), 1);
    EXPECT_EQ(f.MainGrid->item(0, 0)->text(), QStringLiteral("a.doc"));

    // The memo x: stored as a{x}.doc, listed as a.doc with the memo.
    f.MainGrid->setCurrentCell(0, 0);
    seam::queueAnswer(QStringLiteral("x"));
    f.bbRenMemoClick();
    EXPECT_EQ(f.StoredName(0), QStringLiteral("a{x}.doc"));
    EXPECT_EQ(f.MainGrid->item(0, 0)->text(), QStringLiteral("a.doc"));
    EXPECT_EQ(f.MainGrid->item(0, 2)->text(), QStringLiteral("x"));
    // A memo with "/" is refused before the server is asked.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("a/b"));
    seam::queueAnswer(QStringLiteral("myok"));
    f.bbRenMemoClick();
    EXPECT_TRUE(askedTexts().contains(AnnexMemoRefusal()));
    EXPECT_EQ(f.StoredName(0), QStringLiteral("a{x}.doc"));

    // Save as: the bytes under the display name the user confirms.
    const QString copy = files.path() + QStringLiteral("/copy.doc");
    f.MainGrid->setCurrentCell(0, 0);
    seam::queueAnswer(copy);
    f.BitBtn3Click();
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("contract"));

    // Open: an owner-only copy in Temp, handed to the desktop.
    f.MainGrid->setCurrentCell(0, 0);
    f.bbOpenClick();
    const QString temp = QDir(GetExeDir()).absoluteFilePath(QStringLiteral("Temp/a{x}.doc"));
    EXPECT_EQ(opened, temp);
    const QFile::Permissions perms = QFile::permissions(temp);
    EXPECT_TRUE(perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(perms & (QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    // A script is opened only after a yes.
    ASSERT_TRUE(f.AddFile(write(QStringLiteral("run.sh"), "#!/bin/sh\n")));
    const int script = f.StoredName(0) == QLatin1String("run.sh") ? 0 : 1;
    f.MainGrid->setCurrentCell(script, 0);
    opened.clear();
    seam::queueAnswer(QStringLiteral("mycancel"));
    f.bbOpenClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(GetExeDir()).absoluteFilePath(QStringLiteral("Temp/run.sh"))));

    // Saved as bill 7 of type 112: another workstation's key reaches the same files.
    QVariant none;
    int result = -1;
    ASSERT_TRUE(DataModule1->TryCall(disp::BillAttachment, EditionCode, QStringLiteral("[REND]"), QStringLiteral("\\#MV_M1__12345678"),
                                     QStringLiteral("\\@MV_M1__112_7"), Var(none), Var(result)));
    EXPECT_EQ(result, 0);
    TfrmBillAnnexDocFile other;
    other.FolderKey = QStringLiteral("@MV_M2__112_7");
    ASSERT_TRUE(other.Relist());
    EXPECT_EQ(other.FileCount(), 2);
    // Delete.
    other.MainGrid->setCurrentCell(script, 0);
    other.bbDeleteClick();
    EXPECT_EQ(other.FileCount(), 1);
    EXPECT_EQ(other.StoredName(0), QStringLiteral("a{x}.doc"));
}

TEST_F(BillTools, MultiUnitQuantity)
{
    double q = 0, p = 0;
    seam::queueAnswer(QVariantMap{{QStringLiteral("0,3"), QStringLiteral("4")}, {QStringLiteral("1,3"), QStringLiteral("1")},
                                  {QStringLiteral("1,4"), QStringLiteral("3")}});
    ASSERT_TRUE(InputMoreUnitQty(115, QStringLiteral("W6"), QString(), QString(), q, p));
    EXPECT_DOUBLE_EQ(q, 6);
    EXPECT_DOUBLE_EQ(p, 1.5);
    seam::queueAnswer(false);
    EXPECT_FALSE(InputMoreUnitQty(115, QStringLiteral("W6"), QString(), QString(), q, p));

    // Item 8: the client's last price per unit, the sale figure on a sale and the purchase figure
    // on a purchase; a figure of 0.000005 counts as none.
    SysConfigCache[8] = true;
    struct Case { int type; const char* client; double shown; };
    for (const Case& c : {Case{115, "C1", 17}, Case{112, "C1", 11}, Case{115, "C2", 0}}) {
        TfrmMoreUnitQtyInput f;
        f.Load(c.type, QStringLiteral("W6"), QString::fromLatin1(c.client), QStringLiteral("U1"), 2, 0);
        EXPECT_EQ(f.MainGrid->item(1, 1)->text(), QStringLiteral("双"));
        EXPECT_DOUBLE_EQ(f.MainGrid->item(1, 4)->text().toDouble(), c.shown) << c.type << c.client;
        if (c.shown == 0) {
            EXPECT_TRUE(f.MainGrid->item(1, 4)->text().isEmpty());
        }
        EXPECT_EQ(f.MainGrid->item(0, 3)->text().toDouble(), 2);
    }
}

TEST_F(BillTools, UnitAndPriceLists)
{
    int no = 0;
    QString id, name, barcode;
    double rate = 0, price = 2, retail = 0;
    // A purchase takes the last purchase price of the chosen unit.
    seam::queueAnswer(QVariantMap{{QStringLiteral("row"), 1}});
    ASSERT_TRUE(SelectWareUnit(112, QStringLiteral("W6"), QString(), no, id, name, rate, price, retail, barcode));
    EXPECT_EQ(no, 1);
    EXPECT_EQ(id, QStringLiteral("U2"));
    EXPECT_EQ(name, QStringLiteral("双"));
    EXPECT_EQ(barcode, QStringLiteral("690062"));
    EXPECT_DOUBLE_EQ(rate, 2);
    EXPECT_DOUBLE_EQ(price, 10);
    EXPECT_DOUBLE_EQ(retail, 20);
    // Item 2 and the client's mode 4: 预设售价3 (column 6).
    SysConfigCache[2] = true;
    seam::queueAnswer(QVariantMap{{QStringLiteral("row"), 1}});
    ASSERT_TRUE(SelectWareUnit(115, QStringLiteral("W6"), QStringLiteral("C1"), no, id, name, rate, price, retail, barcode));
    EXPECT_DOUBLE_EQ(price, 14);
    // 计算单价: the caller's price per base unit times the rate.
    price = 3;
    seam::queueAnswer(QVariantMap{{QStringLiteral("row"), 1}, {QStringLiteral("calc"), true}});
    ASSERT_TRUE(SelectWareUnit(115, QStringLiteral("W6"), QStringLiteral("C1"), no, id, name, rate, price, retail, barcode));
    EXPECT_DOUBLE_EQ(price, 6);
    EXPECT_FALSE(SelectWareUnit(115, QString(), QString(), no, id, name, rate, price, retail, barcode));

    // The price list of the unit 双: row 4 (预设售价3) is 14.
    double chosen = 0;
    seam::queueAnswer(QVariantMap{{QStringLiteral("row"), 3}});
    ASSERT_TRUE(SelectPresetPrice(QStringLiteral("W6"), QString(), QStringLiteral("U2"), 0, chosen));
    EXPECT_DOUBLE_EQ(chosen, 14);
    TfrmSelectPrePrice list(1);
    list.LoadPriceList(QStringLiteral("W6"), QString(), QStringLiteral("U2"), 0);
    EXPECT_EQ(list.MainGrid->rowCount(), kPriceRows - 6);   // item 50 off
    EXPECT_EQ(list.MainGrid->item(0, 1)->text(), QStringLiteral("零售价"));

    // The unit list: one row per unit, its hidden values; the user's column layout is kept for the
    // next opening, and 编辑售价名称 is the grid's column dialog.
    const int retailAt = [] {
        TfrmSelectPrePrice units(2);
        units.SetCaption(QStringLiteral("请选择商品的计量单位"));
        units.LoadUnitList(QStringLiteral("W6"), 1);
        EXPECT_EQ(units.RowCount(), 2);
        EXPECT_EQ(units.CurrentRow(), 1);
        EXPECT_EQ(units.CellText(1, 1), QStringLiteral("双"));
        EXPECT_EQ(units.LinkText(1, 2), QStringLiteral("U2"));
        EXPECT_EQ(units.LinkText(1, 3), QStringLiteral("690062"));
        seam::takeAsked();
        seam::queueAnswer(QVariant(1));
        units.findChild<QAction*>(QStringLiteral("nEditPriceNames"))->trigger();
        const auto asked = seam::takeAsked();
        EXPECT_TRUE(asked.size() == 1 && asked[0].kind == QStringLiteral("TfrmGridCustom"));
        // The user moves 零售价 (column 3) to the front.
        const int from = units.UnitGrid->IndexOfColID(3);
        units.UnitGrid->MoveColumn(from, 1);
        units.UnitGrid->LayoutChanged = true;
        return units.UnitGrid->IndexOfColID(3);
    }();
    EXPECT_EQ(retailAt, 1);
    TfrmSelectPrePrice again(2);
    again.SetCaption(QStringLiteral("请选择商品的计量单位"));
    again.LoadUnitList(QStringLiteral("W6"), 0);
    EXPECT_EQ(again.UnitGrid->IndexOfColID(3), 1);
    EXPECT_DOUBLE_EQ(again.CellText(0, 3).toDouble(), 10);
}

TEST_F(BillTools, RowFieldsInsertionAndDefaults)
{
    TfrmRowToolBill f;
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    const int last = std::min(f.MainGrid->RowCount(), int(f.Rows.size())) - 1;
    f.Rows[1].WareID = QStringLiteral("W1");
    f.MainGrid->SetCellByColID(BillColName, 1, QStringLiteral("商品一"));
    f.Rows[2].WareID = QStringLiteral("W2");
    f.MainGrid->SetCellByColID(BillColName, 2, QStringLiteral("商品二"));
    // Inserting at row 1 moves every row down by one.
    ASSERT_TRUE(f.InsertBillRow(f.Rows, f.MainGrid, 1));
    EXPECT_TRUE(f.Rows[1].WareID.isEmpty());
    EXPECT_EQ(f.Rows[2].WareID, QStringLiteral("W1"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColName, 3), QStringLiteral("商品二"));
    // On an empty row nothing happens; a full grid refuses and keeps every row.
    EXPECT_FALSE(f.InsertBillRow(f.Rows, f.MainGrid, 1));
    f.Rows[size_t(last)].WareID = QStringLiteral("W5");
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.InsertBillRow(f.Rows, f.MainGrid, 2));
    EXPECT_EQ(f.Rows[size_t(last)].WareID, QStringLiteral("W5"));
    EXPECT_EQ(f.Rows[2].WareID, QStringLiteral("W1"));

    // Row fields: saved in edit mode, read-only in view mode.
    f.MainGrid->SetRow(2);
    QVariantList texts;
    for (int i = 0; i < 10; ++i)
        texts << QStringLiteral("m%1").arg(i);
    texts[9] = QString(100, QLatin1Char('z'));
    seam::queueAnswer(texts);
    f.nBillMemoFieldClick();
    EXPECT_EQ(f.Rows[2].MemoField[0], QStringLiteral("m0"));
    EXPECT_EQ(f.Rows[2].MemoField[9].size(), 100);
    f.EditMode = QLatin1Char('I');
    seam::queueAnswer(QVariantList{QStringLiteral("x")});
    f.nBillMemoFieldClick();
    EXPECT_EQ(f.Rows[2].MemoField[0], QStringLiteral("m0"));
    f.EditMode = QLatin1Char('E');

    // Defaults per account set: the section carries the login database's name.
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C9', '00000', '默认客户')"));
    seam::queueAnswer(QVariantList{QStringLiteral("C9"), QString(), QStringLiteral("00002"), QString(), QString(), QString()});
    f.tbDefaultBillClick();
    EXPECT_EQ(ReadClientIni(QStringLiteral("BILL_STOCKINFO_ID"), QString(), BillDefaultsSection(GetLoginDBName(), 112)),
              QStringLiteral("00002"));
    EXPECT_TRUE(ReadClientIni(QStringLiteral("BILL_STOCKINFO_ID"), QString(), BillDefaultsSection(QStringLiteral("other"), 112)).isEmpty());
    EXPECT_EQ(f.ClientID, QStringLiteral("C9"));
    EXPECT_EQ(f.StockID, QStringLiteral("00002"));
    // The dialog shows the saved defaults' names; a blank store text clears only the store.
    TfrmEditBillDefaultConfig d;
    d.Load(112);
    EXPECT_EQ(d.edtClient->text(), QStringLiteral("默认客户"));
    EXPECT_EQ(d.edtStock->text(), QStringLiteral("分仓"));
    d.edtStock->clear();
    d.EditLeft(2);
    d.Save();
    EXPECT_TRUE(ReadClientIni(QStringLiteral("BILL_STOCKINFO_ID"), QString(), BillDefaultsSection(GetLoginDBName(), 112)).isEmpty());
    EXPECT_EQ(ReadClientIni(QStringLiteral("BILL_CLIENTINFO_ID"), QString(), BillDefaultsSection(GetLoginDBName(), 112)),
              QStringLiteral("C9"));
}

TEST_F(BillTools, PicturesWithCaptions)
{
    StoreTestBill(server, 61, 1);
    TfrmTestBill f;
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.ShowBillPicturePanel(true);
    const QByteArray jpg = encoded("JPG", Qt::red), bmp = encoded("BMP", Qt::blue);
    ASSERT_TRUE(f.LoadBillPictureFile(0, write(QStringLiteral("a.jpg"), jpg)));
    ASSERT_TRUE(f.LoadBillPictureFile(1, write(QStringLiteral("b.bmp"), bmp)));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.LoadBillPictureFile(2, write(QStringLiteral("c.txt"), "not a picture")));
    f.pcBillPicture->setTabText(0, QStringLiteral("合同"));
    f.pcBillPicture->setTabText(1, QStringLiteral("送货单"));
    EXPECT_EQ(f.SaveBillPictures(61), 0);

    TfrmTestBill g;
    g.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    g.pnlBillPicture->show();
    g.LoadBillPictures(61);
    EXPECT_EQ(g.pcBillPicture->tabText(0), QStringLiteral("合同"));
    EXPECT_EQ(g.pcBillPicture->tabText(1), QStringLiteral("送货单"));
    EXPECT_EQ(g.BillPictureBytes[0], jpg);
    EXPECT_EQ(g.BillPictureBytes[1], bmp);
    EXPECT_TRUE(g.BillPictureBytes[2].isEmpty());
    EXPECT_FALSE(g.imgBillImage1->pixmap().isNull());
    // Loading a file is refused while the bill is only viewed.
    g.EditMode = QLatin1Char('I');
    g.nBillImageItem1Click();
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(BillTools, RowEntryChecks)
{
    struct Case { const char* name; QVariantMap edits; bool item18; const char* refusal; };
    auto m = [](const char* q, const char* p, const char* a, const char* day = "") {
        return QVariantMap{{QStringLiteral("Edit1"), QString::fromLatin1(q)}, {QStringLiteral("Edit2"), QString::fromLatin1(p)},
                           {QStringLiteral("Edit3"), QString::fromLatin1(a)}, {QStringLiteral("Edit4"), QString::fromLatin1(day)}};
    };
    const Case cases[] = {
        {"no quantity", m("0", "3", "6"), true, "数量输入非法!"},
        {"no price", m("2", "0", "6"), false, "单价输入非法!"},
        {"no amount", m("2", "3", "0"), false, "金额输入非法!"},
        {"item 18 takes zeros", m("2", "0", "0"), true, nullptr},
        {"a bad date", m("2", "3", "6", "2024-1-5"), false, "日期输入错误!正确格式 : 2000-01-30"},
        {"a good row", m("2", "3", "6", "2024-01-05"), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysConfigCache[18] = c.item18;
        double q = 0, p = 0, a = 0;
        QString produce, overdue, germ, inspect, block, serials, client;
        seam::takeAsked();
        seam::queueAnswer(c.edits);
        if (c.refusal)
            seam::queueAnswer(QStringLiteral("myok"));
        const bool ok = InputWareJobPrice(QStringLiteral("W1"), QString(), 30, q, p, a, produce, overdue, germ, inspect, block, serials,
                                          client, QStringLiteral("MOD"), false);
        EXPECT_EQ(ok, c.refusal == nullptr);
        if (c.refusal)
            EXPECT_TRUE(askedTexts().contains(QString::fromUtf8(c.refusal)));
        else
            EXPECT_DOUBLE_EQ(q, 2);
    }
    // The shelf life ties the dates.
    TfrmEditWareJobPrice f;
    f.UsefulLifeDays = 30;
    f.Edit4->setText(QStringLiteral("2024-01-05"));
    f.ProduceDateLeft();
    EXPECT_EQ(f.edtOverdueDate->text(), QStringLiteral("2024-02-04"));
    f.Edit1->setText(QStringLiteral("4"));
    f.Edit2->setText(QStringLiteral("2.5"));
    f.PriceLeft();
    EXPECT_DOUBLE_EQ(f.Edit3->text().toDouble(), 10);
    // Enter on the quantity reaches the serial entry: the confirmed serials give the quantity;
    // Enter elsewhere moves on without closing the dialog.
    seam::takeAsked();
    const QString serials = QStringLiteral("SN1\r\rSN2\r\rSN3\r\r");
    seam::queueAnswer(serials);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.Edit1, &enter);
    EXPECT_DOUBLE_EQ(f.Edit1->text().toDouble(), 3);
    EXPECT_EQ(f.SerialNos, serials);
    QApplication::sendEvent(f.Edit2, &enter);
    EXPECT_EQ(seam::pendingAnswers(), 0);
    EXPECT_EQ(f.result(), 0);
}
