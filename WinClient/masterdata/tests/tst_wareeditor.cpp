// The ware editor against a real server: a ware typed on every page with three further units,
// extra codes, levies, set lines and a picture is stored whole and comes back the same when
// opened again; a change stores; a save refused at a later call changes no table and keeps the
// dialog's input; the auto-parts editor stores and shows its car facts and drops the old maker
// code of a typed maker; an operator without the cost right sees "..." and keeps the stored costs;
// the dispatcher opens the right editor for the list's ware kind; the search box shows the rows of
// the kind and returns the texts only when confirmed.
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "ServerSuite.h"
#include "uBasicInfoSearch.h"
#include "uBaseQueryForm.h"
#include "uBasicInfoWare.h"
#include "uBasicPicture.h"
#include "uExComboBox.h"
#include "uExEdit.h"
#include "uSysConfigServices.h"
#include "uMathPublic.h"
#include "uToolbarItems.h"
#include "uDataModule.h"
#include "uMasterDataInstall.h"
#include "uPickerServices.h"
#include "uStringExGrid.h"
#include "uSetWareMultiNumber.h"
#include "uSysIdentity.h"
#include "uSysPublic_RZ.h"
#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

class WareEditorTest : public ServerSuite<2000>   // ten wares in each lowest class
{
protected:
    static QString text(const QString& sql, const QVariantList& binds = {}) { return server->scalar(sql, binds).toString(); }
};

namespace {

TBasicEditorCall call(QChar mode, const QString& id, int copy = 0)
{
    TBasicEditorCall c;
    c.Kind = QLatin1Char('P');
    c.Mode = mode;
    c.RecordID = id;
    c.CopyFlag = copy;
    return c;
}

// Types a unit into an auxiliary row the way leaving its cells does (a new unit name is added
// after the question, answered yes).
void typeUnit(TfrmBasicInfoWare& f, int row, const QString& name, const QString& rate)
{
    f.SetPriceCell(wareedit::cUnit, row, name);
    seam::queueAnswer(QStringLiteral("myok"));
    ASSERT_TRUE(f.LeaveUnitCell(row));
    seam::takeAsked();
    f.SetPriceCell(wareedit::cRate, row, rate);
    f.LeaveRateCell(row);
}

} // namespace

TEST_F(WareEditorTest, WholeWareRoundTripsAndChanges)
{
    const QString picFile = home->path() + QStringLiteral("/wide.png");
    QImage wide(2000, 500, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    ASSERT_TRUE(wide.save(picFile));

    ASSERT_GE(fx.waresOfClass.size(), 10);
    TfrmBasicInfoWare f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('F'), fx.someClass)));
    f.LongNameEdit->setText(QStringLiteral("全能扳手套装"));
    f.CodeNameEdit->setText(QStringLiteral("WR-100"));
    f.NameEdit->setText(QStringLiteral("扳手"));
    f.BarCodeEdit->setText(QStringLiteral("5901234000101"));
    emit f.BarCodeEdit->editingFinished();
    f.StandardEdit->setText(QStringLiteral("12件"));
    f.TypeEdit->setText(QStringLiteral("T-12"));
    f.EditBrandName->setText(QStringLiteral("工匠"));
    f.EditComeTaxRate->setText(QStringLiteral("13"));
    f.CostModeBox->setCurrentIndex(1);
    f.DayEdit->setText(QStringLiteral("365"));
    f.cbxSpecialPrice->setChecked(true);
    f.CommenTExEdit->setPlainText(QStringLiteral("备注一行"));
    f.EditVipMemberDis[1]->setText(QStringLiteral("95"));
    f.edtSaleDiscount->setText(QStringLiteral("90"));
    f.cbPercentAgeType->setCurrentIndex(2);
    f.edtSaleBounty->setText(QStringLiteral("3"));
    f.EditMinstockQty->setText(QStringLiteral("5"));
    f.EditMaxstockQty->setText(QStringLiteral("50"));
    f.edtCustomField[9]->setText(QStringLiteral("第十列"));
    f.cbBase[3]->setCurrentIndex(1);
    f.cbOperator[3]->setCurrentIndex(2);
    f.edtValue[3]->setText(QStringLiteral("1.3"));
    // Units: the basic unit and three further ones; the rate writes the row's prices.
    f.SetPriceCell(wareedit::cUnit, 1, QStringLiteral("测试个"));
    seam::queueAnswer(QStringLiteral("myok"));
    ASSERT_TRUE(f.LeaveUnitCell(1));
    f.SetPriceCell(wareedit::cRetail, 1, QStringLiteral("2.5"));
    f.SetPriceCell(wareedit::cPrep1, 1, QStringLiteral("2"));
    f.SetPriceCell(wareedit::cInto, 1, QStringLiteral("1.5"));
    f.SetPriceCell(wareedit::cStandard, 1, QStringLiteral("1.4"));
    typeUnit(f, 2, QStringLiteral("测试盒"), QStringLiteral("12"));
    EXPECT_EQ(f.PriceCell(wareedit::cRetail, 2), QStringLiteral("30"));
    EXPECT_TRUE(f.PriceCell(wareedit::cBarCode, 2).isEmpty());
    typeUnit(f, 3, QStringLiteral("测试箱"), QStringLiteral("48"));
    typeUnit(f, 4, QStringLiteral("测试件"), QStringLiteral("2"));
    f.SetPriceCell(wareedit::cBarCode, 3, QStringLiteral("5901234000118"));
    // The same unit twice is refused; a fifth unit row too.
    f.SetPriceCell(wareedit::cUnit, 4, QStringLiteral("测试盒"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.LeaveUnitCell(4));
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("同一商品不能选择相同的单位!"));
    f.SetPriceCell(wareedit::cUnit, 4, QStringLiteral("测试件"));
    ASSERT_TRUE(f.LeaveUnitCell(4));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.AddUnitRow());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("一个商品辅助单位不能超过3个!"));
    // Five extra codes, levies, set lines.
    f.WareNumberGrid->SetRowCount(6);
    for (int i = 1; i <= 5; ++i)
        f.WareNumberGrid->SetCells(1, i, QStringLiteral("EX%1").arg(i));
    f.WareNumberGrid->SetCells(2, 5, QStringLiteral("5901234000125"));
    f.LevyDeductGrid->SetCells(2, 1, QStringLiteral("按固定金额"));
    f.LevyDeductGrid->SetCells(4, 1, QStringLiteral("8"));
    f.LevyDeductGrid->SetCells(3, 2, QStringLiteral("5"));
    f.LevyDeductGrid->SetCells(1, 3, QString());   // an emptied levy is not stored
    f.cbxIsComboWare->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        f.SetComboPart(i + 1, QStringLiteral("code"), QStringLiteral("part"), fx.waresOfClass.at(i + 5));
        f.ComboGrid->SetCells(3, i + 1, QString::number(i + 1));
        f.ComboGrid->SetCells(4, i + 1, QStringLiteral("2"));
    }
    // A wide picture keeps both bounds (600 x 400): 600 x 150.
    ASSERT_TRUE(f.LoadPictureFile(picFile));
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(f.Picture));
    EXPECT_EQ(stored.size(), QSize(600, 150));

    QStringList refreshed;
    f.OnSaved = [&](QChar mode, const TRowValueProc& value) {
        QString t;
        for (int key = 1; key <= 5; ++key)
            refreshed << (value(1, key, t) ? t : QStringLiteral("?"));
        EXPECT_TRUE(value(0, 2, t));
        EXPECT_EQ(t, QStringLiteral("全能扳手套装"));
        EXPECT_EQ(mode, QLatin1Char('F'));
    };
    ASSERT_TRUE(f.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    const QString id = f.NewID;
    ASSERT_EQ(id.size(), fx.someClass.size() + 5);
    // The key fields of a ware added under a class name that class as its parent.
    EXPECT_EQ(refreshed, (QStringList{QStringLiteral("0"), QString::number(id.size() / 5), id, fx.someClass, QStringLiteral("0")}));
    EXPECT_EQ(text(QStringLiteral("SELECT LongName || '/' || CodeName || '/' || BarCode || '/' || CostingMode || '/' || UsefulLifeDay || '/' "
                                  "|| SpecialPrice || '/' || VipMemberDis2 || '/' || SaleDiscount || '/' || PercentAgeType || '/' || SaleBounty "
                                  "|| '/' || WarningDown || '/' || CustomField10 || '/' || PriceRetail || '/' || IntoPrice || '/' || "
                                  "PriceRetailFormula || PriceRetailSymbol || '/' || PriceRetailAdd || '/' || IsComboWare "
                                  "FROM AAAAAFT WHERE SelfID = ?"),
                   {id}),
              QStringLiteral("全能扳手套装/WR-100/5901234000101/1/365/1/95.0/0.9/2/3.0/5.0/第十列/2.5/1.5/12/1.3/1"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(UnitName || ':' || UnitRate || ':' || PriceRetail, ' ') FROM "
                                  "(SELECT * FROM AAAAAFX WHERE WareID = ? ORDER BY UnitRowNumber)"),
                   {id}),
              QStringLiteral("测试盒:12.0:30.0 测试箱:48.0:120.0 测试件:2.0:5.0"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM AAAAAFV WHERE WareID = ? AND MultiMode = 2"), {id}), QStringLiteral("5"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(LevyIndex || LevyName || LevyMode || ':' || LevySumTo || ':' || LevyRate, ' ') "
                                  "FROM AAAACDF WHERE WareID = ?"),
                   {id}),
              QStringLiteral("1预设抽成率11:8.0:0.0 2预设抽成率20:0.0:5.0 4预设抽成率40:0.0:0.0"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM tv_ware_combo WHERE ComboID = ?"), {id}), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT length(Picture) > 0 FROM tv_record_picture WHERE Kind = 'P' AND SelfID = ?"), {id}), QStringLiteral("1"));

    // Opened again, every page shows what was stored; a change of several pages stores.
    TfrmBasicInfoWare g;
    ASSERT_TRUE(g.Prepare(call(QLatin1Char('M'), id)));
    EXPECT_EQ(g.LongNameEdit->text(), QStringLiteral("全能扳手套装"));
    EXPECT_EQ(g.CostModeBox->currentIndex(), 1);
    EXPECT_EQ(g.DayEdit->text(), QStringLiteral("365"));
    EXPECT_EQ(g.edtSaleDiscount->text().toDouble(), 90);
    EXPECT_EQ(g.cbPercentAgeType->currentIndex(), 2);
    EXPECT_EQ(g.edtCustomField[9]->text(), QStringLiteral("第十列"));
    EXPECT_EQ(g.cbBase[3]->currentIndex(), 1);
    EXPECT_EQ(g.edtValue[3]->text().toDouble(), 1.3);
    EXPECT_EQ(g.PriceCell(wareedit::cUnit, 1), QStringLiteral("测试个"));
    EXPECT_EQ(g.PriceCell(wareedit::cUnit, 3), QStringLiteral("测试箱"));
    EXPECT_EQ(g.PriceCell(wareedit::cRate, 3).toDouble(), 48);
    EXPECT_EQ(g.PriceCell(wareedit::cBarCode, 3), QStringLiteral("5901234000118"));
    EXPECT_EQ(g.WareNumberGrid->Cells(1, 5), QStringLiteral("EX5"));
    EXPECT_EQ(g.WareNumberGrid->Cells(2, 5), QStringLiteral("5901234000125"));
    EXPECT_EQ(g.LevyDeductGrid->Cells(2, 1), QStringLiteral("按固定金额"));
    EXPECT_EQ(g.ComboPart(2), fx.waresOfClass.at(6));
    EXPECT_EQ(g.ComboGrid->Cells(3, 3).toDouble(), 3);
    EXPECT_TRUE(g.cbxIsComboWare->isChecked());
    EXPECT_FALSE(g.Image1->pixmap().isNull());
    EXPECT_EQ(g.ModifyFlag, 1);

    g.EditBrandName->setText(QStringLiteral("老工匠"));
    g.EditMaxstockQty->setText(QStringLiteral("80"));
    g.edtCustomField[0]->setText(QStringLiteral("一"));
    ASSERT_TRUE(g.DeleteUnitRow(2));   // units two and three move up
    EXPECT_EQ(g.PriceCell(wareedit::cUnit, 2), QStringLiteral("测试箱"));
    EXPECT_EQ(g.PriceCell(0, 4), QStringLiteral("辅助单位三"));
    g.SetComboPart(3, QString(), QString(), QString());
    ASSERT_TRUE(g.SaveRecord());
    EXPECT_EQ(g.NewID, id);
    EXPECT_EQ(text(QStringLiteral("SELECT BrandName || '/' || WarningUP || '/' || CustomField1 || '/' || LongName FROM AAAAAFT WHERE SelfID = ?"), {id}),
              QStringLiteral("老工匠/80.0/一/全能扳手套装"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(UnitName, ' ') FROM (SELECT * FROM AAAAAFX WHERE WareID = ? ORDER BY UnitRowNumber)"), {id}),
              QStringLiteral("测试箱 测试件"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM tv_ware_combo WHERE ComboID = ?"), {id}), QStringLiteral("2"));
    // The picture stays when the dialog did not change it.
    EXPECT_EQ(text(QStringLiteral("SELECT length(Picture) > 0 FROM tv_record_picture WHERE Kind = 'P' AND SelfID = ?"), {id}), QStringLiteral("1"));

    // A copy beside it: the next code, no short name and barcode, the same units and lines.
    TfrmBasicInfoWare copy;
    ASSERT_TRUE(copy.Prepare(call(QLatin1Char('A'), id, 1)));
    EXPECT_EQ(copy.CodeNameEdit->text(), QStringLiteral("WR-101"));
    EXPECT_TRUE(copy.NameEdit->text().isEmpty());
    EXPECT_TRUE(copy.BarCodeEdit->text().isEmpty());
    copy.SetPriceCell(wareedit::cBarCode, 2, QString());
    copy.WareNumberGrid->SetCells(2, 5, QString());
    ASSERT_TRUE(copy.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    EXPECT_NE(copy.NewID, id);
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM AAAAAFX WHERE WareID = ?"), {copy.NewID}), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM tv_ware_combo WHERE ComboID = ?"), {copy.NewID}), QStringLiteral("2"));
}

TEST_F(WareEditorTest, RefusedSaveChangesNothingAndKeepsTheInput)
{
    // A ware other than the fixture's own, whose code and barcode the refused cases borrow.
    QString ware = fx.waresOfClass.at(3);
    if (ware == fx.ware)
        ware = fx.waresOfClass.at(4);
    const QString before = text(QStringLiteral("SELECT LongName || '/' || BrandName FROM AAAAAFT WHERE SelfID = ?"), {ware});
    const QString unitsBefore = text(QStringLiteral("SELECT count(*) FROM AAAAAFX WHERE WareID = ?"), {ware});
    struct Case
    {
        const char* name;
        std::function<void(TfrmBasicInfoWare&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        // A further unit's barcode another ware has: refused at the unit call.
        {"unit barcode", [&](TfrmBasicInfoWare& f) {
             typeUnit(f, 3, QStringLiteral("拒绝盒"), QStringLiteral("4"));
             f.SetPriceCell(wareedit::cBarCode, 3, fx.wareBarcode);
         }, "保存失败（辅助单位"},
        // The ware as its own set line: refused at the set-line call.
        {"set line", [&](TfrmBasicInfoWare& f) {
             f.SetComboPart(1, QStringLiteral("自"), QStringLiteral("自己"), ware);
         }, "保存失败（组合套装"},
        // A code another ware has: refused by the ware's own call.
        {"code", [&](TfrmBasicInfoWare& f) { f.CodeNameEdit->setText(fx.wareCode); }, "数据库中已经有相同的记录！"},
        // Whole days only.
        {"days", [&](TfrmBasicInfoWare& f) { f.DayEdit->setText(QStringLiteral("1.5")); }, "天数必须是不小于0的整数！"},
    };
    // Every message comes once the save group is over: a write of another session meanwhile
    // does not wait for the user.
    qint64 writeWaitedMs = -1;
    seam::onAsk([&](const seam::ModalRequest&) {
        QElapsedTimer t;
        t.start();
        server->sql(QStringLiteral("UPDATE AAAAAFH SET Value = Value WHERE 0"));
        writeWaitedMs = t.elapsed();
    });
    for (const Case& c : cases) {
        writeWaitedMs = -1;
        TfrmBasicInfoWare f;
        ASSERT_TRUE(f.Prepare(call(QLatin1Char('M'), ware))) << c.name;
        f.LongNameEdit->setText(QStringLiteral("改过的名字"));
        f.EditBrandName->setText(QStringLiteral("新品牌"));
        c.spoil(f);
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_FALSE(f.SaveRecord()) << c.name;
        EXPECT_TRUE(seam::takeAsked().value(0).text.startsWith(QString::fromUtf8(c.message))) << c.name;
        EXPECT_GE(writeWaitedMs, 0) << c.name;
        EXPECT_LT(writeWaitedMs, 1000) << c.name << ": the message was shown while the save group held the account set";
        EXPECT_EQ(text(QStringLiteral("SELECT LongName || '/' || BrandName FROM AAAAAFT WHERE SelfID = ?"), {ware}), before) << c.name;
        EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM AAAAAFX WHERE WareID = ?"), {ware}), unitsBefore) << c.name;
        EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM tv_ware_combo WHERE ComboID = ?"), {ware}), QStringLiteral("0")) << c.name;
        EXPECT_EQ(f.LongNameEdit->text(), QStringLiteral("改过的名字")) << c.name;
        EXPECT_EQ(f.EditBrandName->text(), QStringLiteral("新品牌")) << c.name;
    }
    seam::onAsk({});
    // Blank and reserved names are refused before anything is sent.
    TfrmBasicInfoWare f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('F'), fx.someClass)));
    for (const char* name : {"", "库存商品"}) {
        f.LongNameEdit->setText(QString::fromUtf8(name));
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_FALSE(f.SaveRecord());
        EXPECT_EQ(seam::takeAsked().value(0).text, *name ? QStringLiteral("全名不能为库存商品!") : QStringLiteral("全名不能为空!"));
    }
}

TEST_F(WareEditorTest, AutoPartsEditorStoresItsCarFacts)
{
    TfrmBasicInfoWare_RZ f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('F'), fx.someClass)));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("基本信息--汽修汽配商品资料"));
    EXPECT_FALSE(f.cbxStrictReferQty->isVisibleTo(&f));
    EXPECT_FALSE(f.WarePriceGrid->GridCols()->Items(f.WarePriceGrid->IndexOfColID(wareedit::cBarCode))->IsSystemID);
    f.LongNameEdit->setText(QStringLiteral("刹车片"));
    f.cbFactoryName->setText(QStringLiteral("博世"));
    f.cbCarTypeName->setText(QStringLiteral("桑塔纳"));
    f.cbPartTypeID->setCurrentIndex(2);
    f.cbRepairTypeID->setCurrentIndex(1);
    f.EditCurrencyCode->setText(QStringLiteral("TY-88"));
    f.cbCurrencyCarType->setText(QStringLiteral("捷达"));
    ASSERT_TRUE(f.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    const QString id = f.NewID;
    EXPECT_EQ(text(QStringLiteral("SELECT FactoryName || '/' || CarTypeName || '/' || PartTypeID || PartTypeName || '/' || RepairTypeID || '/' || "
                                  "CurrencyCode || '/' || CurrencyCarType FROM AAAAAFT WHERE SelfID = ?"),
                   {id}),
              QStringLiteral("博世/桑塔纳/2副厂/1/TY-88/捷达"));
    QString v;
    EXPECT_TRUE(f.GetSaveField(false, 51, v));
    EXPECT_EQ(v, QStringLiteral("副厂"));
    EXPECT_FALSE(f.GetSaveField(false, 52, v));

    // Opened again: the facts are there; a maker typed over the stored one drops its code.
    server->sql(QStringLiteral("UPDATE AAAAAFT SET FactoryCode = 'BS' WHERE SelfID = '%1'").arg(id));
    TfrmBasicInfoWare_RZ g;
    ASSERT_TRUE(g.Prepare(call(QLatin1Char('M'), id)));
    EXPECT_EQ(g.cbFactoryName->text(), QStringLiteral("博世"));
    EXPECT_EQ(g.FactoryCode, QStringLiteral("BS"));
    EXPECT_EQ(g.cbPartTypeID->currentIndex(), 2);
    EXPECT_EQ(g.EditCurrencyCode->text(), QStringLiteral("TY-88"));
    g.cbFactoryName->setText(QStringLiteral("无名厂"));
    ASSERT_TRUE(g.SaveRecord());
    EXPECT_EQ(text(QStringLiteral("SELECT FactoryName || '/' || FactoryCode FROM AAAAAFT WHERE SelfID = ?"), {id}), QStringLiteral("无名厂/"));

    // The makers drop down as a grid of the repair look-up; a picked row gives name and code.
    TClientDataSet makers(nullptr, QStringLiteral("FactoryInfo"));
    makers.AddFieldDef(QStringLiteral("厂牌"), wire::FieldType::String, 40);
    makers.AddFieldDef(QStringLiteral("生产厂名"), wire::FieldType::String, 20);
    makers.CreateDataSet();
    makers.AppendRecord({QStringLiteral("博世"), QStringLiteral("BS")});
    makers.AppendRecord({QStringLiteral("法雷奥"), QStringLiteral("FLA")});
    QStringList asked;
    OpenRepairLookup = [&](const QString& name, QChar mode) {
        asked << name + mode;
        return name == QLatin1String("FactoryInfo") ? &makers : nullptr;
    };
    TfrmBasicInfoWare_RZ p;
    ASSERT_TRUE(p.Prepare(call(QLatin1Char('M'), id)));
    p.show();
    p.cbFactoryName->DropDown(1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("FactoryInfoC")});
    TStringExGrid* drop = p.cbFactoryName->DropGrid();
    ASSERT_EQ(drop->RowCount(), 3);
    EXPECT_EQ(drop->ColCount(), 2);
    drop->SetRow(2);
    p.cbFactoryName->SelectItem();
    EXPECT_EQ(p.cbFactoryName->text(), QStringLiteral("法雷奥"));
    EXPECT_EQ(p.FactoryCode, QStringLiteral("FLA"));
    // A car type list that cannot be opened shows no rows; typed text is still stored.
    p.cbCarTypeName->DropDown(1);
    p.cbCarTypeName->CloseUp();
    p.cbCarTypeName->setText(QStringLiteral("新车型"));
    ASSERT_TRUE(p.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    OpenRepairLookup = nullptr;
    EXPECT_EQ(text(QStringLiteral("SELECT FactoryName || '/' || FactoryCode || '/' || CarTypeName FROM AAAAAFT WHERE SelfID = ?"), {id}),
              QStringLiteral("法雷奥/FLA/新车型"));
    p.close();

    // Only shown: the drop-downs and the save are locked.
    TfrmBasicInfoWare_RZ r;
    ASSERT_TRUE(r.Prepare(call(QLatin1Char('R'), id)));
    EXPECT_TRUE(r.cbFactoryName->isReadOnly());
    EXPECT_TRUE(r.cbCurrencyCarType->isReadOnly());
    EXPECT_FALSE(r.Ok_Button->isEnabled());
    EXPECT_TRUE(r.LongNameEdit->isReadOnly());
}

TEST_F(WareEditorTest, AutoPartsDropDownsReadTheServersLookUpLists)
{
    // The lists as the car-repair core opens them from the server, not a hand-made data set.
    server->sql(QStringLiteral("INSERT INTO AAAAADX (TableName, CodeName, LongName) VALUES ('FactoryInfo', 'BS', '博世'), "
                               "('FactoryInfo', 'FLA', '法雷奥'), ('CarTypeInfo', 'ST', '桑塔纳'), ('CarTypeInfo', 'JD', '捷达')"));
    OpenRepairLookup = OpenRepairLookupList;
    TfrmBasicInfoWare_RZ f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('F'), fx.someClass)));
    f.show();
    f.LongNameEdit->setText(QStringLiteral("刹车盘"));
    // Picks the row of a box's drop-down grid whose shown text is name.
    auto pickRow = [](TExComboBox* box, const QString& name) {
        box->DropDown(1);
        TStringExGrid* drop = box->DropGrid();
        for (int r = 0; r < drop->RowCount(); ++r)
            for (int c = 0; c < drop->ColCount(); ++c)
                if (drop->GetCells(c, r) == name) {
                    drop->SetRow(r);
                    box->SelectItem();
                    return true;
                }
        box->CloseUp();
        return false;
    };
    ASSERT_TRUE(pickRow(f.cbFactoryName, QStringLiteral("法雷奥")));
    EXPECT_EQ(f.cbFactoryName->text(), QStringLiteral("法雷奥"));
    EXPECT_EQ(f.FactoryCode, QStringLiteral("FLA"));
    ASSERT_TRUE(pickRow(f.cbCarTypeName, QStringLiteral("捷达")));
    EXPECT_EQ(f.cbCarTypeName->text(), QStringLiteral("捷达"));
    EXPECT_EQ(f.CarTypeCode, QStringLiteral("JD"));
    ASSERT_TRUE(f.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    OpenRepairLookup = nullptr;
    EXPECT_EQ(text(QStringLiteral("SELECT FactoryName || '/' || FactoryCode || '/' || CarTypeName || '/' || CarTypeCode FROM AAAAAFT WHERE SelfID = ?"),
                   {f.NewID}),
              QStringLiteral("法雷奥/FLA/捷达/JD"));
    f.close();
}

TEST_F(WareEditorTest, WithoutTheCostRightCostsAreMaskedAndKept)
{
    const QString ware = fx.waresOfClass.at(5);
    server->sql(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 7.25, StandardPrice = 6.5, PriceRetail = 10 WHERE SelfID = '%1';"
                               "INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) "
                               "VALUES ('00001', '00000', 1, 'W5', '王五', '00000');"
                               "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%2')")
                    .arg(ware, testkit::rightsHolding({{308, 1}, {308, 2}, {308, 3}, {521, 1}, {521, 3}})));
    int r = -1;
    DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00000"), QStringLiteral("00001"), 2, QStringLiteral("00001"), QString(),
                         QStringLiteral("pw"), Var(r));
    ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00001"), QStringLiteral("pw")));
    struct Back
    {
        ~Back() { testkit::verifyOperator(*DataModule1, QStringLiteral("00000"), QString()); }
    } back;
    testkit::OperatorRights rights({{308, 1}, {308, 2}, {308, 3}, {521, 1}, {521, 3}});
    rights.allow(529, 1, false);
    TfrmBasicInfoWare f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('M'), ware)));
    EXPECT_EQ(f.PriceCell(wareedit::cInto, 1), QStringLiteral("..."));
    EXPECT_EQ(f.PriceCell(wareedit::cStandard, 1), QStringLiteral("..."));
    EXPECT_EQ(f.PriceCell(wareedit::cRetail, 1).toDouble(), 10);
    f.SetPriceCell(wareedit::cRetail, 1, QStringLiteral("11"));
    ASSERT_TRUE(f.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT PriceRetail || '/' || IntoPrice || '/' || StandardPrice FROM AAAAAFT WHERE SelfID = ?"), {ware}),
              QStringLiteral("11.0/7.25/6.5"));

    // Without the right to change prices the grid is read-only and no price is stored.
    rights.allow(521, 3, false);
    server->sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'")
                    .arg(testkit::rightsHolding({{308, 1}, {308, 2}, {308, 3}, {521, 1}})));
    TfrmBasicInfoWare g;
    ASSERT_TRUE(g.Prepare(call(QLatin1Char('M'), ware)));
    EXPECT_TRUE(g.WarePriceGrid->ReadOnly());
    EXPECT_FALSE(g.gbPriceManager->isEnabled());
    g.SetPriceCell(wareedit::cRetail, 1, QStringLiteral("99"));
    g.EditBrandName->setText(QStringLiteral("限权品牌"));
    ASSERT_TRUE(g.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT PriceRetail || '/' || BrandName FROM AAAAAFT WHERE SelfID = ?"), {ware}), QStringLiteral("11.0/限权品牌"));
}

TEST_F(WareEditorTest, DispatcherOpensTheWareEditors)
{
    InstallMasterData();
    for (int clientType : {0, 1}) {
        QString seen;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            seen = w ? w->objectName() : QString();
            if (auto* f = qobject_cast<TfrmBasicInfoWare*>(w))
                f->Cancel_Button->click();
        });
        QString newId = QStringLiteral("x");
        EXPECT_FALSE(OpenBasicInfoEditor(fx.ware, 0, QLatin1Char('P'), QLatin1Char('M'), 0, newId, clientType));
        EXPECT_TRUE(newId.isEmpty());
        EXPECT_EQ(seen, clientType == 1 ? QStringLiteral("frmBasicInfoWare_RZ") : QStringLiteral("frmBasicInfoWare"));
    }
    // A ware that is not there does not open.
    seam::queueAnswer(QStringLiteral("myok"));
    QString newId;
    EXPECT_FALSE(OpenBasicInfoEditor(QStringLiteral("9999999999"), 0, QLatin1Char('P'), QLatin1Char('M'), 0, newId, 0));
}

TEST_F(WareEditorTest, SearchBoxShowsTheKindsRowsAndReturnsOnlyWhenConfirmed)
{
    TfrmBasicInfoSearch ware(QLatin1Char('P'), true), plain(QLatin1Char('P'), false), client(QLatin1Char('B'), true);
    EXPECT_EQ(ware.Shrink(), 0);
    EXPECT_EQ(plain.Shrink(), 30);
    EXPECT_EQ(client.Shrink(), 112);
    EXPECT_EQ(plain.height(), ware.height() - 30);
    EXPECT_EQ(client.height(), ware.height() - 112);
    EXPECT_FALSE(client.edtBarCode->isVisibleTo(&client));
    EXPECT_FALSE(plain.edtClientID->isVisibleTo(&plain));
    EXPECT_TRUE(ware.edtClientID->isVisibleTo(&ware));

    std::array<QString, 8> texts{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("条码"), QString(), QString(),
                                 QStringLiteral("00001"), QStringLiteral("m")};
    const auto original = texts;
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TfrmBasicInfoSearch*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        f->edtLongName->setText(QStringLiteral("扳手"));
        f->bbCancel->click();
    });
    EXPECT_FALSE(ShowBasicInfoSearch(QLatin1Char('B'), texts, false));
    EXPECT_EQ(texts, original);
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TfrmBasicInfoSearch*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        f->edtLongName->setText(QStringLiteral("扳手"));
        f->bbYes->click();
    });
    EXPECT_TRUE(ShowBasicInfoSearch(QLatin1Char('B'), texts, false));
    EXPECT_EQ(texts[2], QStringLiteral("扳手"));
    EXPECT_EQ(texts[3], QStringLiteral("条码"));   // a hidden row keeps its text
    EXPECT_TRUE(texts[6].isEmpty());                // no supplier picked here
}

TEST_F(WareEditorTest, ExtraCodesDialogDropsEmptyRowsAndRefusesUsedBarcodes)
{
    TStringExGrid hidden;
    hidden.SetColCount(3);
    hidden.SetRowCount(3);
    hidden.SetCells(1, 1, QStringLiteral("A1"));
    hidden.SetCells(2, 2, QStringLiteral("690"));
    TfrmSetWareMultiNumber d;
    d.LoadFrom(hidden);
    EXPECT_EQ(d.MainGrid->RowCount(), 8);
    EXPECT_EQ(d.MainGrid->Cells(2, 2), QStringLiteral("690"));
    d.MainGrid->SetCells(1, 4, QStringLiteral("O'K"));
    d.CellEdited(1, 4);
    EXPECT_EQ(d.MainGrid->Cells(1, 4), QStringLiteral("OK"));
    // With item 80 on a barcode another ware has is emptied; with it off any barcode stays.
    d.MainGrid->SetCells(2, 5, fx.wareBarcode);
    d.CellEdited(2, 5);
    EXPECT_EQ(d.MainGrid->Cells(2, 5), fx.wareBarcode);
    SysConfigCache[80] = true;
    seam::queueAnswer(QStringLiteral("myok"));
    d.CellEdited(2, 5);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("数据库中已经有相同的条码！"));
    EXPECT_TRUE(d.MainGrid->Cells(2, 5).isEmpty());
    d.MainGrid->SetCells(2, 5, QStringLiteral("6999999999999"));
    d.CellEdited(2, 5);
    EXPECT_EQ(d.MainGrid->Cells(2, 5), QStringLiteral("6999999999999"));
    d.StoreTo(hidden);
    EXPECT_EQ(hidden.RowCount(), 5);
    EXPECT_EQ(hidden.Cells(1, 3), QStringLiteral("OK"));
    EXPECT_EQ(hidden.Cells(2, 4), QStringLiteral("6999999999999"));
}

namespace {

void sendKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// A picker form that should not have opened fails the test instead of waiting for a user.
struct NoPickerForm
{
    QTimer t;
    bool opened = false;
    NoPickerForm()
    {
        t.setInterval(50);
        QObject::connect(&t, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        t.start();
    }
};

} // namespace

TEST_F(WareEditorTest, PagesOpenOnFirstShowAndTheColourRuleFixesGroups)
{
    server->sql(QStringLiteral("INSERT OR IGNORE INTO AAAAACB (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'C', '通用颜色组');"
                               "INSERT OR IGNORE INTO AAAAAEB (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'S', '通用尺码组');"
                               "UPDATE AAAAAFT SET InputQtyMode = 1, ColorGroupID = '', SizeGroupID = '' WHERE SelfID = '%1'")
                    .arg(fx.waresOfClass.value(1)));
    // The per-store grid is filled by the stock queries' service with this ware and this grid.
    QString askedWare;
    const auto keptFill = FillWareStockDistributionGridProc;
    FillWareStockDistributionGridProc = [&askedWare](const QString& WareID, const QString&, const QString&, const QString&,
                                                     TStringExGrid* Grid, const QString&) {
        askedWare = WareID;
        Grid->SetCellByColID(1, 1, QStringLiteral("仓库1"));
    };
    TfrmBasicInfoWare stock;
    ASSERT_TRUE(stock.Prepare(call(QLatin1Char('M'), fx.ware)));
    stock.pgcWareInfo->setCurrentWidget(stock.TabSheetStock);
    FillWareStockDistributionGridProc = keptFill;
    EXPECT_GE(StrToFloatDef0(stock.EditStockQty->text()), fx.wareStock);   // store 1's and the others'
    EXPECT_EQ(askedWare, fx.ware);
    EXPECT_EQ(stock.StockGrid->GetCellByColID(1, 1), QStringLiteral("仓库1"));

    TfrmBasicInfoWare f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('M'), fx.waresOfClass.value(1))));
    // The basic and price pages are opened by the load; the others on their first showing.
    EXPECT_TRUE(f.TabSheetBasic->isEnabled());
    EXPECT_TRUE(f.TabSheetPrice->isEnabled());
    for (QWidget* page : {f.TabSheetStock, f.TabSheetCustom, f.TabSheetCombo})
        EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();
    EXPECT_TRUE(f.EditStockQty->text().isEmpty());
    f.pgcWareInfo->setCurrentWidget(f.TabSheetStock);
    EXPECT_TRUE(f.TabSheetStock->isEnabled());
    EXPECT_FALSE(f.EditStockQty->text().isEmpty());
    f.pgcWareInfo->setCurrentWidget(f.TabSheetCombo);
    EXPECT_TRUE(f.TabSheetCombo->isEnabled());
    EXPECT_FALSE(f.TabSheetCustom->isEnabled());

    // Number fields take only what a number is typed with; days are whole.
    for (const char* name : {"DayEdit", "EditComeTaxRate", "EditRepairDate", "edtBuyDiscount", "EditVipMemberDis5", "DeductEdit", "edtValue12",
                             "edtSaleBounty", "EditMinstockQty", "edtNearUsefulLifee"})
        EXPECT_TRUE(qobject_cast<TExEdit*>(f.findChild<QWidget*>(QString::fromLatin1(name)))) << name;
    f.DayEdit->setText(QStringLiteral("3"));
    f.DayEdit->setCursorPosition(1);
    for (const QString& typed : {QStringLiteral("."), QStringLiteral("a"), QStringLiteral("5")}) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(f.DayEdit, &key);
    }
    EXPECT_EQ(f.DayEdit->text(), QStringLiteral("35"));

    // The stored rule 1 ("只管理颜色") fixed the size group on loading.
    EXPECT_EQ(f.SizeGroupID, QStringLiteral("00001"));
    EXPECT_EQ(f.Size_Edit->text(), QStringLiteral("通用尺码组"));
    EXPECT_FALSE(f.Size_Edit->isEnabledTo(f.pnlCostume));
    EXPECT_TRUE(f.Color_Edit->isEnabledTo(f.pnlCostume));
    struct Case
    {
        int rule;
        bool colorFixed, sizeFixed;
    } cases[] = {{0, false, false}, {2, true, false}, {3, true, true}, {1, false, true}};
    for (const Case& c : cases) {
        f.ColorGroupID = QStringLiteral("picked");
        f.SizeGroupID = QStringLiteral("picked");
        f.cbxInputQtyMode->setCurrentIndex(c.rule);
        f.cbxInputQtyModeChange();
        EXPECT_EQ(!f.Color_Edit->isEnabledTo(f.pnlCostume), c.colorFixed) << c.rule;
        EXPECT_EQ(!f.Size_Edit->isEnabledTo(f.pnlCostume), c.sizeFixed) << c.rule;
        EXPECT_EQ(f.ColorGroupID, c.colorFixed ? QStringLiteral("00001") : QStringLiteral("picked")) << c.rule;
        EXPECT_EQ(f.SizeGroupID, c.sizeFixed ? QStringLiteral("00001") : QStringLiteral("picked")) << c.rule;
        EXPECT_EQ(wareedit::CostumeRule(c.rule).FixColor, c.colorFixed);
    }
    // A disabled box changes nothing.
    f.cbxInputQtyMode->setEnabled(false);
    f.cbxInputQtyMode->setCurrentIndex(3);
    EXPECT_EQ(f.ColorGroupID, QStringLiteral("picked"));
    f.cbxInputQtyMode->setEnabled(true);
    f.cbxInputQtyModeChange();
    // The rule's groups travel with the save although the panel is not shown.
    ASSERT_TRUE(f.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT InputQtyMode || '/' || ColorGroupID || '/' || SizeGroupID FROM AAAAAFT WHERE SelfID = ?"), {fx.waresOfClass.value(1)}),
              QStringLiteral("3/00001/00001"));
}

TEST_F(WareEditorTest, UnitAndSetLineGridKeys)
{
    server->sql(QStringLiteral("INSERT OR IGNORE INTO AAAAAFN (SelfID, ParentID, CodeName, LongName) VALUES ('00090', '00000', 'KB', '捆包')"));
    const QString unit = QStringLiteral("捆包"), unitId = QStringLiteral("00090");
    TfrmBasicInfoWare f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('F'), fx.someClass)));
    f.show();
    QApplication::processEvents();
    NoPickerForm watch;
    TStringExGrid* g = f.WarePriceGrid;
    auto colOf = [g](int id) { return g->IndexOfColID(id); };

    // Enter on a known unit confirms it through the picker and moves to the rate.
    g->FocusCell(colOf(wareedit::cUnit), 2, true);
    g->SetEditorMode(false);   // the text as if typed and the cell left for the key
    f.SetPriceCell(wareedit::cUnit, 2, unit);
    sendKey(g, Qt::Key_Return);
    EXPECT_EQ(g->LinkGrid()->Cells(1, 2), unitId);
    EXPECT_EQ(g->GetCurColID(), int(wareedit::cRate));
    // Enter in another column moves on; after the last column to the unit of the next row.
    sendKey(g, Qt::Key_Return);
    EXPECT_GT(g->Col(), colOf(wareedit::cRate));
    int last = g->ColCount() - 1;
    while (g->ColWidths(last) <= 0)
        --last;
    g->FocusCell(last, 2, true);
    ASSERT_EQ(g->Col(), last);
    sendKey(g, Qt::Key_Return);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->GetCurColID(), int(wareedit::cUnit));
    // An unknown unit not taken keeps the cursor in the cell.
    g->SetEditorMode(false);
    f.SetPriceCell(wareedit::cUnit, 3, QStringLiteral("不存在的单位"));
    seam::queueAnswer(QStringLiteral("mycancel"));
    sendKey(g, Qt::Key_Return);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("没有找到相应的单位，是否录入？"));
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->GetCurColID(), int(wareedit::cUnit));
    f.SetPriceCell(wareedit::cUnit, 3, QString());

    // The menu of a right click below the header: "删除 Del" off the basic row, adding never shown.
    auto rightClick = [g](int row) {
        const QRect cell = g->CellRect(g->IndexOfColID(wareedit::cRate), row);
        QMouseEvent press(QEvent::MouseButtonPress, cell.center(), g->viewport()->mapToGlobal(cell.center()), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &press);
    };
    g->FocusCell(colOf(wareedit::cRate), 1, true);
    rightClick(1);
    EXPECT_TRUE(f.pmUnits->isVisible());
    EXPECT_FALSE(f.miDeleteUnit->isEnabled());
    EXPECT_FALSE(f.miAddUnit->isVisible());
    f.pmUnits->close();
    g->FocusCell(colOf(wareedit::cRate), 2, true);
    rightClick(2);
    EXPECT_TRUE(f.miDeleteUnit->isEnabled());
    f.miDeleteUnit->trigger();
    f.pmUnits->close();
    EXPECT_TRUE(g->LinkGrid()->Cells(1, 2).isEmpty());
    EXPECT_TRUE(f.PriceCell(wareedit::cUnit, 2).isEmpty());

    // Set lines: Enter on a typed code takes that ware and moves to the next editable column;
    // on the last row it adds a row; after the memo it goes to the code of the next row.
    f.pgcWareInfo->setCurrentWidget(f.TabSheetCombo);
    TStringExGrid* c = f.ComboGrid;
    c->FocusCell(1, 1, true);
    c->SetEditorMode(false);
    c->SetCells(1, 1, fx.wareCode);
    sendKey(c, Qt::Key_Return);
    EXPECT_EQ(f.ComboPart(1), fx.ware);
    EXPECT_EQ(c->Cells(2, 1), fx.wareName);
    EXPECT_EQ(c->Col(), 2);
    c->FocusCell(6, 1, true);
    sendKey(c, Qt::Key_Return);
    EXPECT_EQ(c->Row(), 2);
    EXPECT_EQ(c->Col(), 1);
    const int rows = c->RowCount();
    c->FocusCell(3, rows - 1, true);
    sendKey(c, Qt::Key_Return);
    EXPECT_EQ(c->RowCount(), rows + 1);
    EXPECT_EQ(c->Col(), 4);
    EXPECT_FALSE(watch.opened);

    // Escape in a grid asks the dialog's question; "no" closes unsaved.
    seam::queueAnswer(QStringLiteral("mycancel"));
    sendKey(c, Qt::Key_Escape);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("是否保存才编辑的基本信息？"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Saved);
    TfrmBasicInfoWare v;
    ASSERT_TRUE(v.Prepare(call(QLatin1Char('M'), fx.ware)));
    v.show();
    seam::queueAnswer(QStringLiteral("mycancel"));
    sendKey(v.WarePriceGrid, Qt::Key_Escape);
    EXPECT_EQ(seam::takeAsked().size(), 1);
    EXPECT_FALSE(v.isVisible());
}

TEST_F(WareEditorTest, QueryFormPictureItemShowsTheRowsWarePicture)
{
    InstallMasterData();
    const QString picFile = home->path() + QStringLiteral("/item.png");
    QImage img(80, 60, QImage::Format_RGB32);
    img.fill(Qt::darkRed);
    ASSERT_TRUE(img.save(picFile));
    const QString ware = fx.waresOfClass.value(4);
    TfrmBasicInfoWare f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('M'), ware)));
    ASSERT_TRUE(f.LoadPictureFile(picFile));
    ASSERT_TRUE(f.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();

    TfrmBaseQueryForm q;
    q.MainGrid->SetCreateLinkGrid(true);
    q.MainGrid->SetRowCount(2);
    q.MainGrid->LinkGrid()->SetColCount(3);
    q.MainGrid->LinkGrid()->SetRowCount(2);
    q.MainGrid->LinkGrid()->SetCellByColID(1, 1, ware);
    q.MainGrid->SetRow(1);
    QString shown;
    QSize size;
    QTimer::singleShot(0, [&] {
        auto* v = qobject_cast<TfrmBasicPicture*>(QApplication::activeModalWidget());
        if (!v)
            return;
        shown = v->objectName();
        size = picture::Read(v->Picture).size();
        EXPECT_FALSE(v->tbSave->isVisible());   // read-only
        v->close();
    });
    q.tbPictureClick();
    EXPECT_EQ(shown, QStringLiteral("frmBasicPicture"));
    EXPECT_EQ(size, QSize(80, 60));
    // A ware without a picture says so.
    q.MainGrid->LinkGrid()->SetCellByColID(1, 1, fx.waresOfClass.value(3));
    seam::queueAnswer(QStringLiteral("myok"));
    q.tbPictureClick();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("该基本信息没有图片！"));
}

// Pictures of the editors' pages for a look by eye: only when MERX_SHOTS names a folder.
TEST_F(WareEditorTest, PagesPictured)
{
    const QString dir = qEnvironmentVariable("MERX_SHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "MERX_SHOTS not set";
    for (int rz : {0, 1}) {
        std::unique_ptr<TfrmBasicInfoWare> f(rz ? new TfrmBasicInfoWare_RZ : new TfrmBasicInfoWare);
        ASSERT_TRUE(f->Prepare(call(QLatin1Char('M'), fx.ware)));
        f->show();
        for (int page = 0; page < f->pgcWareInfo->count(); ++page) {
            f->pgcWareInfo->setCurrentIndex(page);
            QApplication::processEvents();
            f->grab().save(QStringLiteral("%1/ware%2_page%3.png").arg(dir).arg(rz).arg(page));
        }
    }
    for (QChar kind : {QLatin1Char('P'), QLatin1Char('B')}) {
        TfrmBasicInfoSearch s(kind, true);
        s.show();
        QApplication::processEvents();
        s.grab().save(QStringLiteral("%1/search_%2.png").arg(dir, QString(kind)));
    }
}

TEST_F(WareEditorTest, AUnitTypedAndLeftWithTabIsSavedAsTheUnitItNames)
{
    // Typed into the unit cell and left with Tab (no Enter, so no look-up then): the save looks
    // it up, and the ware keeps the unit; a unit that does not exist and is not added stops the
    // save at its cell.
    server->sql(QStringLiteral("INSERT OR IGNORE INTO AAAAAFN (SelfID, ParentID, CodeName, LongName) VALUES ('00091', '00000', 'TB', '托包')"));
    TfrmBasicInfoWare f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('F'), fx.someClass)));
    f.show();
    QApplication::processEvents();
    f.LongNameEdit->setText(QStringLiteral("托包商品"));
    f.CodeNameEdit->setText(QStringLiteral("TB-1"));
    TStringExGrid* g = f.WarePriceGrid;
    g->setFocus();
    g->FocusCell(g->IndexOfColID(wareedit::cUnit), 2, true);
    f.SetPriceCell(wareedit::cUnit, 2, QStringLiteral("托包"));
    f.SetPriceCell(wareedit::cRate, 2, QStringLiteral("6"));
    f.CodeNameEdit->setFocus();   // Tab took the focus out of the grid: no look-up happened
    seam::takeAsked();
    ASSERT_TRUE(f.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    const QString id = text(QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE CodeName = 'TB-1'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(text(QStringLiteral("SELECT UnitID FROM AAAAAFX WHERE WareID = ? AND UnitRowNumber = 1"), {id}), QStringLiteral("00091"));
    EXPECT_DOUBLE_EQ(server->scalar(QStringLiteral("SELECT UnitRate FROM AAAAAFX WHERE WareID = ? AND UnitRowNumber = 1"), {id}).toDouble(), 6);

    TfrmBasicInfoWare h;
    ASSERT_TRUE(h.Prepare(call(QLatin1Char('F'), fx.someClass)));
    h.LongNameEdit->setText(QStringLiteral("无单位商品"));
    h.CodeNameEdit->setText(QStringLiteral("TB-2"));
    h.SetPriceCell(wareedit::cUnit, 2, QStringLiteral("没有的单位"));
    h.SetPriceCell(wareedit::cRate, 2, QStringLiteral("2"));
    seam::queueAnswer(QStringLiteral("mycancel"));   // not added
    EXPECT_FALSE(h.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("没有找到相应的单位，是否录入？"));
    EXPECT_EQ(h.WarePriceGrid->Row(), 2);
    EXPECT_EQ(h.WarePriceGrid->GetCurColID(), int(wareedit::cUnit));
    EXPECT_TRUE(text(QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE CodeName = 'TB-2'")).isEmpty());
}

// A class of wares renamed in the editor saves its name; it has no units or prices of its own, so
// none are sent (the server refuses them for a class).
TEST_F(WareEditorTest, AClassRenamedSavesItsNameAndNoUnits)
{
    ASSERT_EQ(text(QStringLiteral("SELECT NodeSum > 0 FROM AAAAAFT WHERE SelfID = ?"), {fx.someClass}), QStringLiteral("1"));
    const QString units = text(QStringLiteral("SELECT count(*) FROM AAAAAFX"));
    TfrmBasicInfoWare f;
    ASSERT_TRUE(f.Prepare(call(QLatin1Char('M'), fx.someClass)));
    f.LongNameEdit->setText(QStringLiteral("改名的分类"));
    seam::takeAsked();
    EXPECT_TRUE(f.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT LongName FROM AAAAAFT WHERE SelfID = ?"), {fx.someClass}), QStringLiteral("改名的分类"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM AAAAAFX")), units);
}
