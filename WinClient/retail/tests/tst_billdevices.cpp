// The bill form's scale and drawer items through what the retail installer sets, on a real
// TarvoServer session: the scale that opens with the window (a serial scale on a pseudo-terminal),
// each reading item writing its weight into the current row (gross, tare, quantity), the price and
// amount taken only in reading mode 0 (the vendor library's stand-in), a scale that cannot be
// opened leaving the row as it was with the message, and the drawer kicked through the display.
#include "helper_retail.h"
#include "helper_session.h"
#include "PosDriver.h"
#include "PtyPair.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseBillForm.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uIniFile.h"
#include "uLocalSettings.h"
#include "uRetailInstall.h"
#include "uSeams.h"
#include "uSetupElectronicScale.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TfrmDeviceBill : public TfrmBaseBillForm
{
public:
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override { ShowBillByMode(Type, ID, Mode, Sub); }
};

using retailtest::waitFor;

// The bill framework's session (a real server, a logged-in data module, items off, scripted
// questions) in a program folder of its own, with retail installed.
class BillDevices : public BillSessionTest
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        BillSessionTest::SetUp();
        InstallRetail();
    }
    void TearDown() override
    {
        CloseScale();
        DoneScale();
        FreePosDevices();
        ParseScaleFrameProc = nullptr;
        BillSessionTest::TearDown();
        SetExeDir(QString());
    }
    void set(const QString& Section, const QString& Key, const QString& Value)
    {
        TIniFile(ClientIniFile()).WriteString(Section, Key, Value);
    }
    void scale(const QString& Key, const QString& Value) { set(QStringLiteral("ClientConfig"), Key, Value); }
    // A new purchase bill whose row 1 holds a ware at price 4, the current row.
    std::unique_ptr<TfrmDeviceBill> bill()
    {
        auto f = std::make_unique<TfrmDeviceBill>();
        f->ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
        f->Rows[1].WareID = QStringLiteral("W1");
        f->Rows[1].UnitRate = 1;
        f->MainGrid->SetCellByColID(BillColName, 1, QStringLiteral("商品一"));
        f->MainGrid->SetCellByColID(BillColPrice, 1, QStringLiteral("4"));
        f->MainGrid->SetRow(1);
        return f;
    }
    static QStringList asked() { return askedTexts(); }
    testkit::TempHome home;
};

} // namespace

TEST_F(BillDevices, SerialScaleOpensWithTheWindowAndFillsTheRow)
{
    testkit::PtyPair pty;
    set(QStringLiteral("PortMap"), QStringLiteral("COM3"), pty.slavePath());
    scale(QStringLiteral("ElectronicScaleType"), QStringLiteral("1"));
    scale(QStringLiteral("ElectronicScalePort"), QStringLiteral("COM3"));
    scale(QStringLiteral("ElectronicScaleMode"), QStringLiteral("1"));   // the weight only
    scale(QStringLiteral("OpenElectronicScale"), QStringLiteral("True"));
    auto f = bill();
    EXPECT_TRUE(asked().isEmpty());
    ASSERT_TRUE(DataModule1->SP_Comm_A9->isOpen());
    pty.write(retailtest::scaleFrame("+002500", '3'));
    ASSERT_TRUE(waitFor([] { return GetScaleWeight() == 2.5; }));
    const struct { int tag, column; } items[] = {{1, BillColFigure1}, {2, BillColFigure2}, {3, BillColQuantity}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.tag);
        f->tbElectronicScaleClick(item.tag);
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(item.column, 1).toDouble(), 2.5);
    }
    // Mode 1 keeps the row's price.
    EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 4);
    EXPECT_TRUE(asked().isEmpty());

    // Unplugged and gone: reopening fails, the row stays and the user is told.
    f.reset();
    CloseScale();
    scale(QStringLiteral("ElectronicScalePort"), QStringLiteral("/nonexistent/tty"));
    seam::queueAnswer(QStringLiteral("myok"));
    f = bill();
    EXPECT_EQ(asked(), QStringList{QStringLiteral("初始化电子称失败，请关闭设置直连电子称中的自动启动电子称!")});
    f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("1"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbElectronicScaleClick(3);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("读取电子称数量失败，请检查电子称是否正确连接!")});
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColQuantity, 1), QStringLiteral("1"));
}

TEST_F(BillDevices, VendorScaleInModeZeroTakesPriceAndAmount)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(MERX_PS1DLL_LIBRARY), home.file(QStringLiteral("libPS1DLL.so"))));
    qputenv("MERX_SCALE_WEIGHT", "1,250kg");
    qputenv("MERX_SCALE_TOTAL", "12,5");
    scale(QStringLiteral("ElectronicScaleType"), QStringLiteral("0"));
    scale(QStringLiteral("ElectronicScalePort"), QStringLiteral("USB"));
    auto f = bill();   // not opened with the window: the first reading opens it
    f->tbElectronicScaleClick(3);
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 10);
    EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColSumTo, 1).toDouble(), 12.5);
    qunsetenv("MERX_SCALE_WEIGHT");
    qunsetenv("MERX_SCALE_TOTAL");
}

TEST_F(BillDevices, DrawerOpensThroughTheDisplay)
{
    testkit::PtyPair display;
    set(QStringLiteral("PortMap"), QStringLiteral("Com2"), display.slavePath());
    set(QStringLiteral("LineDisplay"), QStringLiteral("Port"), QStringLiteral("Com2"));
    set(QStringLiteral("LineDisplay"), QStringLiteral("Baud"), QStringLiteral("9600"));
    set(QStringLiteral("CashBox"), QStringLiteral("Port"), kDrawerByDisplay);
    auto f = bill();
    // Without the main window's devices: a drawer from the settings (its display is cleared as
    // it goes).
    f->tbCashBox->trigger();
    EXPECT_EQ(display.readAll(), QByteArray("\x02M\x0c"));
    CreatePosDevices();
    display.readAll();
    f->tbCashBox->trigger();
    EXPECT_EQ(display.read(2), QByteArray("\x02M"));
    EXPECT_TRUE(asked().isEmpty());
}
