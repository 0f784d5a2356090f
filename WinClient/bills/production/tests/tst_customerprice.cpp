// The customer price tracking against a real TarvoServer with posted purchases and sales: a pair
// added from its posted bills, edited through the opening-stock input dialog in mode 'C' (a
// purchase price kept for an operator without the cost right), marked and unmarked, deleted by
// rows, by ware class and by client, and imported from .xls and .xlsx with every row tried and the
// refused ones listed.
#include "../../../masterdata/prices/tests/helper_priceforms.h"
#include "uEditIniStockWare.h"
#include "uExEdit.h"
#include "uPriceDialogs.h"
#include "uProductionInstall.h"
#include "uQueryWareCustomerPrice.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include "uLocalSettings.h"
#include "uToolbarItems.h"
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

using F = TfrmQueryWareCustomerPrice;

class CustomerPrice : public PriceFormsTest
{
protected:
    void SetUp() override
    {
        PriceFormsTest::SetUp();
        InstallProduction();
        buy(W1, 10, 8);
        sell(W1, 2, 15);
        buy(W2, 5, 3);
        sell(W2, 1, 6);
    }
    void TearDown() override
    {
        InputIniStockWareProc = nullptr;
        PriceFormsTest::TearDown();
    }
    // Opens the form on every entry.
    F* open()
    {
        seam::queueAnswer(true);
        return ShowWareCustomerPrice(522, QString(), QString());
    }
    // "增加" for a ware and a client, chosen in the dialog.
    void add(F* f, const QString& ware, const QString& client)
    {
        seam::onAsk([=](const seam::ModalRequest& r) {
            if (r.kind != QLatin1String("SelectCustomerPrice"))
                return;
            auto* d = qobject_cast<TfrmSelectCustomerPrice*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            d->WareID = ware;
            d->ClientID = client;
            d->Edit1->setText(ware);
            d->Edit2->setText(client);
        });
        seam::queueAnswer(true);
        f->AddEntries();
        seam::onAsk({});
    }
    static QStringList rows(F* f)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !f->MainGrid->GetCellByColID(0, r).isEmpty(); ++r)
            out << f->MainGrid->GetCellByColID(0, r) + QLatin1Char(':') + f->MainGrid->GetCellByColID(F::cWareCode, r) + QLatin1Char('/') +
                       f->MainGrid->GetCellByColID(F::cClientCode, r);
        return out;
    }
    int entries(const QString& where = QStringLiteral("1=1")) const
    {
        return one(QStringLiteral("SELECT COUNT(*) FROM tv_client_ware_price WHERE ") + where).toInt();
    }
};

} // namespace

TEST_F(CustomerPrice, PairAddedFromPostingsEditedMarkedAndDeleted)
{
    F* f = open();
    ASSERT_TRUE(f);
    EXPECT_TRUE(rows(f).isEmpty());
    EXPECT_EQ(f->MainGrid->RowCount(), 28);
    add(f, W1, QStringLiteral("00002"));
    ASSERT_EQ(rows(f), QStringList{QStringLiteral("1:KL01/KH")});
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(F::cSellPrice, 1)), 15);
    add(f, W2, QStringLiteral("00002"));
    add(f, W1, QStringLiteral("00001"));
    ASSERT_EQ(rows(f).size(), 3) << rows(f).join(' ').toStdString();

    // Edited through the input dialog: the values typed there are stored.
    f->MainGrid->SetRow(1);
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("InputIniStockWare"))
            return;
        auto* d = qobject_cast<TfrmEditIniStockWare*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        EXPECT_EQ(d->windowTitle(), QStringLiteral("客户价格跟踪录入"));
        EXPECT_FALSE(d->MaskEdit1->isReadOnly());   // with the cost right the purchase price is open
        d->MaskEdit2->setText(QStringLiteral("16.5"));
        // The fixture's postings carry no discount: a discount lies strictly between 0 and 10.
        d->MaskEdit3->setText(QStringLiteral("1"));
        d->MaskEdit4->setText(QStringLiteral("0.9"));
    });
    seam::queueAnswer(true);
    EXPECT_TRUE(f->EditRow());
    seam::onAsk({});
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(F::cSellPrice, 1)), 16.5);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT SellPrice FROM tv_client_ware_price WHERE WareID = '%1' AND ClientID = '00002'").arg(W1)).toDouble(), 16.5);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT SellDiscount FROM tv_client_ware_price WHERE WareID = '%1' AND ClientID = '00002'").arg(W1)).toDouble(), 0.9);

    // The mark: set and cleared, one call each; then every mark cleared.
    f->MainGrid->SetCol(f->MainGrid->IndexOfColID(F::cMark));
    f->ToggleMark();
    EXPECT_EQ(f->MainGrid->GetCellByColID(F::cMark, 1), QStringLiteral("是"));
    EXPECT_EQ(entries(QStringLiteral("IsPrint <> 0")), 1);
    f->ToggleMark();
    EXPECT_TRUE(f->MainGrid->GetCellByColID(F::cMark, 1).isEmpty());
    f->ToggleMark();
    f->ClearMarks();
    EXPECT_EQ(entries(QStringLiteral("IsPrint <> 0")), 0);

    // F5 in the grid reloads the entries from the server (in the server's order).
    server.sql(QStringLiteral("UPDATE tv_client_ware_price SET SellPrice = 17 WHERE WareID = '%1' AND ClientID = '00002'").arg(W1));
    QTest::keyClick(f->MainGrid, Qt::Key_F5);
    settle();
    const int kh = int(rows(f).indexOf(QRegularExpression(QStringLiteral("^\\d+:KL01/KH$")))) + 1;
    ASSERT_GE(kh, 1) << rows(f).join(' ').toStdString();
    EXPECT_EQ(rows(f).size(), 3);
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(F::cSellPrice, kh)), 17);

    // Deleted by selected rows, then by client, then by ware class.
    const int before = entries();
    f->MainGrid->SetRow(3);
    seam::queueAnswer(QStringLiteral("myok"));
    f->DeleteSelected();
    EXPECT_EQ(entries(), before - 1);
    EXPECT_EQ(rows(f).size(), 2);
    pick({{QLatin1Char('B'), {QStringLiteral("00002"), QStringLiteral("客户乙")}}, {QLatin1Char('P'), {QStringLiteral("00001"), QStringLiteral("饮料")}}});
    seam::queueAnswer(QStringLiteral("myok"));
    f->DeleteBy(QLatin1Char('P'));
    EXPECT_TRUE(askedTexts().last().contains(QStringLiteral("确信要删除指定商品(编号:YL 全名:饮料)")));
    EXPECT_EQ(entries(), 0);
    EXPECT_TRUE(rows(f).isEmpty());
    f->close();
}

TEST_F(CustomerPrice, WithoutTheCostRightThePurchasePriceIsKept)
{
    F* f = open();
    add(f, W1, QStringLiteral("00001"));
    ASSERT_EQ(rows(f).size(), 1);
    const double kept = one(QStringLiteral("SELECT BuyPrice FROM tv_client_ware_price")).toDouble();
    ASSERT_DOUBLE_EQ(kept, 8);
    limitTo({{522, 1}});
    f->RefreshMessage();
    EXPECT_EQ(f->MainGrid->GetCellByColID(F::cBuyPrice, 1), QStringLiteral("..."));
    f->MainGrid->SetRow(1);
    // The dialog shows the purchase price masked and read-only; typing there changes nothing.
    bool looked = false;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("InputIniStockWare"))
            return;
        auto* d = qobject_cast<TfrmEditIniStockWare*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        EXPECT_TRUE(d->MaskEdit1->isReadOnly());
        EXPECT_EQ(d->MaskEdit1->text(), QStringLiteral("..."));
        QTest::keyClicks(d->MaskEdit1, QStringLiteral("99"));
        d->MaskEdit2->setText(QStringLiteral("16"));
        d->MaskEdit3->setText(QStringLiteral("1"));
        d->MaskEdit4->setText(QStringLiteral("1"));
        looked = true;
    });
    seam::queueAnswer(true);
    EXPECT_TRUE(f->EditRow());
    seam::onAsk({});
    EXPECT_TRUE(looked);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT BuyPrice FROM tv_client_ware_price")).toDouble(), kept);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT SellPrice FROM tv_client_ware_price")).toDouble(), 16);
    f->close();
}

TEST_F(CustomerPrice, ImportTriesEveryRowAndListsTheRefusedOnes)
{
    F* f = open();
    const QString dir = qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/testkit/fixtures/sheets/");
    for (const char* ext : {"xls", "xlsx"}) {
        server.sql(QStringLiteral("DELETE FROM tv_client_ware_price"));
        QString error;
        int stored = 0;
        const QStringList refused = f->ImportTracking(dir + QStringLiteral("tracking.") + QLatin1String(ext), error, stored);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(stored, 2) << ext;
        ASSERT_EQ(refused.size(), 2) << refused.join('|').toStdString();
        EXPECT_TRUE(refused[0].startsWith(QStringLiteral("第2行")));
        EXPECT_TRUE(refused[1].startsWith(QStringLiteral("第4行")));
        EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT SellPrice FROM tv_client_ware_price WHERE WareID = '%1' AND ClientID = '00002'").arg(W1)).toDouble(), 18);
        EXPECT_EQ(entries(QStringLiteral("WareID = '0000100002' AND ClientID = ''")), 1) << "an unknown client is sent as none";
    }
    f->close();
}

TEST_F(CustomerPrice, TheBottomButtonOfDeleteDropsTheSameMenu)
{
    const int brand = BrandMode;
    BrandMode = 2;   // the edition whose toolbar is a row of buttons at the bottom
    F* f = open();
    BrandMode = brand;
    ASSERT_TRUE(f);
    auto* twin = f->findChild<TPopMenuButton*>(QStringLiteral("bb_tbDel"));
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->DropdownMenu, f->DeleteMenu);
    QStringList items;
    for (QAction* a : twin->DropdownMenu->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("当前选择行"), QStringLiteral("指定商品"), QStringLiteral("指定客户")}));
    // The rest of the button deletes the selected rows, as the toolbar item does.
    add(f, W1, QStringLiteral("00002"));
    ASSERT_EQ(rows(f).size(), 1);
    seam::queueAnswer(QStringLiteral("myok"));
    twin->click();
    EXPECT_EQ(entries(), 0);
    f->close();
}
