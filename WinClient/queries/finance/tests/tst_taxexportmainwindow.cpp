// The golden-tax export of the sale open in its bill form, in the real main window started and
// logged in as a user starts it, on a real TarvoServer holding the finance fixture: the stored
// sale XS-1 opened from its entry beside its return, 金税 pressed on the sale's toolbar, the setup
// dialog confirmed. The file beside the program holds the sale's block byte for byte (its number,
// its partner's tax details, the summary as memo, the row in its unit at its amount and rate);
// a second export a second block; a row at 9 % leaves the file as it was; the return's form never
// reaches the sale's block.
#include "BillFormContract.h"
#include "CodePage.h"
#include "FinanceFixture.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseBillForm.h"
#include "uBill_SellBuy.h"
#include "uConvertSpaceTaxRules.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {
QByteArray gbk(const char* utf8) { return EncodeGbk(QString::fromUtf8(utf8)); }
} // namespace

TEST(TaxExportMainWindow, TheOpenSaleIsExportedFromItsBillForm)
{
    testkit::TestServer server;
    testkit::TempHome home;
    const testkit::FinanceFixture fx = testkit::buildFinanceFixture(server);
    server.sql(QStringLiteral("UPDATE AAAAABY SET TaxNumber = '91440300', Address = '深圳', Telephone = '0755', BankACount = '工行6222' "
                              "WHERE SelfID = '00001'; UPDATE AAAAABB SET Tax = 0.13 WHERE BillID IN (%1, %2)")
                   .arg(fx.sale)
                   .arg(fx.saleReturn));
    testkit::TContractSession session(server, home.path());
    ASSERT_TRUE(session.Start());
    auto* w = static_cast<TfrmMainWindow*>(session.Main());
    WriteClientIni(QStringLiteral("SpaceTaxCheckMan"), QStringLiteral("王五"), QStringLiteral("ClientConfig"));
    QStringList told;
    seam::onAsk([&told](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("ShowMsg"))
            told << r.text;
    });
    // The return first, the sale beside it: the export reads the form it was pressed on.
    OpenSellBuyBill(116, int(fx.saleReturn), QLatin1Char('D'), QLatin1Char('I'), QStringLiteral("销售退货单"), {});
    TfrmBillSellBuy* sale = OpenSellBuyBill(115, int(fx.sale), QLatin1Char('D'), QLatin1Char('I'), QStringLiteral("销售单"), {});
    QApplication::processEvents();
    ASSERT_TRUE(sale);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(sale->parentWidget())) << "a window of the main window";
    int forms = 0;
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
        forms += qobject_cast<TfrmBillSellBuy*>(s->widget()) ? 1 : 0;
    EXPECT_EQ(forms, 2);
    const QString path = SpaceTaxFilePath();
    QFile::remove(path);
    auto exportOnce = [&] {
        told.clear();
        seam::queueAnswer(true); // the setup dialog confirmed
        sale->tbTaxExport->trigger();
        QApplication::processEvents();
    };
    exportOnce();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("数据已经成功转出！"))) << told.first().toStdString();
    // Header: number, rows, buyer, tax number, address and telephone, bank, memo (the summary),
    // reviewer, each field closed by "~~"; the row: name, unit, specification, quantity in the
    // row's unit, amount, rate, the tax code.
    const QByteArray block = "\r\n" + gbk("//单据：") + "\r\n" + "XS-1~~1~~" + gbk("甲客户") + "~~91440300~~" + gbk("深圳0755") + "~~"
                             + gbk("工行6222") + "~~XS-1~~" + gbk("王五") + "~~\r\n" + gbk("钢笔") + "~~" + gbk("支") + "~~" + gbk("黑色")
                             + "~~3~~300~~0.13~~1234~~\r\n";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(f.readAll(), block);
    f.close();
    exportOnce();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), block + block);
    f.close();
    // A row at 9 %: refused before anything is written.
    const int row = 1;
    sale->MainGrid->SetCellByColID(BillColTax, row, QStringLiteral("9"));
    exportOnce();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(), QStringLiteral("商品的税率不合法，只能是17%，13%，6%！"));
    EXPECT_EQ(QFileInfo(path).size(), 2 * block.size());
    seam::onAsk({});
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR")) {
        w->MdiArea()->tileSubWindows();
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("taxexport_mainwindow.png")));
    }
}
