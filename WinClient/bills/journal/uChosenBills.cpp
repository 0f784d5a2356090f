/*
 * Gives two views of bills picked elsewhere: a statistics window over a list of ids, and a dialog
 * that sets two bills side by side. For the statistics, ShowChosenBillStat stores the kind and the
 * joined ids in the form, fills the number list and then starts the query, whose LoadData passes
 * both values to the server and opens the rows. For the comparison, Load asks the server first,
 * then fetches the lines into the grid, and ShowBillWareContrast opens the dialog only when Load
 * succeeded.
 */
#include "uChosenBills.h"
#include "uListHelpers.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// Describes the grid in the column arrays and calls FormCreate last, so a new column or option
// belongs above that call.
TfrmQueryAppointBillStat::TfrmQueryAppointBillStat()
{
    setObjectName(QStringLiteral("frmQueryAppointBillStat"));
    FormTitle = QStringLiteral("指定单据销售统计");
    QueryOptions = qoLoadOnShow | qoUnits;
    struct C
    {
        const char* caption;
        const char* field;
        int type;
    };
    // The order of this table fixes the column indexes, and the unit and hiding settings below
    // refer to them by number. Quantity stands here twice on purpose of display: once as the plain
    // figure and once for the column that gets unit kind 2.
    static const C cols[] = {{"仓库", "StockName", dpString},
                             {"商品编号", "CodeName", dpString},
                             {"商品名称", "LongName", dpString},
                             {"商品规格", "STANDARD", dpString},
                             {"商品型号", "WareType", dpString},
                             {"商品条码", "BarCode", dpString},
                             {"商品产地", "ProducingArea", dpString},
                             {"基本单位", "UnitName", dpString},
                             {"辅助单位", "UNIT2", dpString},
                             {"销售数据|销售数量", "Quantity", dpQuantity},
                             {"销售数据|销售辅助数量", "Quantity", dpQuantity},
                             {"销售数据|参考销售数量", "ReferQuantity", dpQuantity},
                             {"销售数据|销售均价", "Price", dpPrice},
                             {"销售数据|销售金额", "SumTo", dpCurrency},
                             {"销售数据|税额", "TaxAtion", dpCurrency},
                             {"销售数据|含税单价", "TaxPrice", dpPrice},
                             {"销售数据|价税合计", "TaxSumTo", dpCurrency},
                             {"销售数据|零售价", "PriceRetail", dpPrice},
                             {"销售数据|零售金额", "RetailSumTo", dpCurrency}};
    // Counting starts at 1, so the first entry (仓库) becomes column 1 and the nineteenth column 19,
    // which leaves ColumnCount at 20.
    ColumnCount = 1;
    for (const C& c : cols) {
        ColCaptions[size_t(ColumnCount)] = QString::fromUtf8(c.caption);
        ColFieldNames[size_t(ColumnCount)] = QString::fromLatin1(c.field);
        ColDataTypes[size_t(ColumnCount)] = c.type;
        ++ColumnCount;
    }
    // Column 9 is 辅助单位, 11 is 销售辅助数量 and 12 is 参考销售数量, shown only when setting 24 is on. An entry
    // inserted higher up in the table shifts all three numbers.
    ColUnitKinds[9] = 1;
    ColUnitKinds[11] = 2;
    ColHidden[12] = !GetSysConfig(24);
    LinkColumnCount = 19;
    // The position in this list is the link column, so the blank names hold places open. Unit k
    // has its name at 8 + 2k and its rate at 9 + 2k: unit 2 sits at 12 and 13.
    const QStringList links = {QStringLiteral("RecNo"), QStringLiteral("SelfID"), QString(), QStringLiteral("StockID"), QString(), QString(),
                               QString(), QString(), QStringLiteral("UnitName0"), QStringLiteral("UnitRate0"), QStringLiteral("UnitName1"),
                               QStringLiteral("UnitRate1"), QStringLiteral("UnitName2"), QStringLiteral("UnitRate2"),
                               QStringLiteral("UnitName3"), QStringLiteral("UnitRate3")};
    for (int i = 0; i < links.size(); ++i)
        LinkFieldNames[size_t(i)] = links[i];
    TreeView->setVisible(false);
    NumberListGrid = new TStringExGrid(this);
    NumberListGrid->setObjectName(QStringLiteral("NumberListGrid"));
    NumberListGrid->setVisible(false);
    cbx_NumberList = new QComboBox(this);
    cbx_NumberList->setObjectName(QStringLiteral("cbx_NumberList"));
    cbx_NumberList->setPlaceholderText(QStringLiteral("下拉查看采集单据编号表"));
    cbx_NumberList->setMinimumWidth(200);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->addWidget(new QLabel(QStringLiteral("单据列表"), this));
        tl->addWidget(cbx_NumberList);
    }
    resize(960, 560);
    FormCreate();
}

// Empties both lists before looking at the ids, so a blank or malformed id list leaves no numbers
// of an earlier call behind.
void TfrmQueryAppointBillStat::LoadNumbers()
{
    cbx_NumberList->clear();
    NumberListGrid->ClearData();
    // Only a list of whole numbers goes into the text.
    static const QRegularExpression ids(QStringLiteral("^\\s*\\d+\\s*(,\\s*\\d+\\s*)*$"));
    // "12, 15" passes, while "12,,15" or "12;15" ends the method here. The test has to stay ahead
    // of the query, because the ids are joined into its text as they are.
    if (BillIDs.trimmed().isEmpty() || !ids.match(BillIDs).hasMatch())
        return;
    if (services::ExecSQLInto(SQLDataSet, QStringLiteral("Select Number From AAAAABG where BillID In (") + BillIDs + QStringLiteral(")")) != 0)
        return;
    // Row 0 is left to the captions: three numbers need 4 rows, and an empty result still keeps
    // one blank row.
    NumberListGrid->SetRowCount(std::max(2, SQLDataSet->RecordCount() + 1));
    int r = 1;
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next(), ++r) {
        const QString n = SQLDataSet->FieldByName(QStringLiteral("Number"))->AsString();
        NumberListGrid->SetCells(1, r, n);
        cbx_NumberList->addItem(n);
    }
    // With no entry selected the combo box shows its placeholder text instead of the first number.
    cbx_NumberList->setCurrentIndex(-1);
    SQLDataSet->Close();
}

// Kind and BillIDs must be set before this runs, as they go to the server unchanged.
bool TfrmQueryAppointBillStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString company;
    GetCompanyID(company);
    // Starts at -1 so that an answer the call never filled in does not read as success.
    QVariant result = -1;
    const bool called = DataModule1->TryCall(disp::StatChosenBills, GetOperatorID(), company, GridMode, Kind, BillIDs, Var(result));
    const bool ok = OpenPreparedRows(QueryDataSet, called, result.toInt());
    // Qt stacks override cursors, so each set needs its own restore; an early return added between
    // the two would leave the wait cursor on.
    QGuiApplication::restoreOverrideCursor();
    return ok;
}

// The form deletes itself when closed, so the returned pointer must not be kept beyond that.
TfrmQueryAppointBillStat* ShowChosenBillStat(int Module, const QString& Text, const QString& Kind, const QString& BillIDs)
{
    auto* f = new TfrmQueryAppointBillStat;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Kind = Kind;
    f->BillIDs = BillIDs;
    f->setWindowTitle(QStringLiteral("采集单据销售统计"));
    f->LoadNumbers();
    ShowMdiChild(f);
    f->ShowQuery(Module, Text, QStringLiteral("SelfID"), QStringLiteral("00000"));
    return f;
}

// ---------------------------------------------------------------- comparison

TfrmEditBillWareContrast::TfrmEditBillWareContrast()
{
    setObjectName(QStringLiteral("frmEditBillWareContrast"));
    setWindowTitle(QStringLiteral("单据明细对比"));
    auto* root = new QVBoxLayout(this);
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->InitColumns(8, {}, {QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("颜色"),
                                  QStringLiteral("尺码"), QStringLiteral("原单数"), QStringLiteral("本单数"), QStringLiteral("差异数")});
    // Column ids 5 to 7 are the two quantities and their difference; going through IndexOfColID
    // keeps the format on the right column whatever its position.
    for (int c = 5; c <= 7; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetDataTypePro(dpQuantity);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(4);
    MainGrid->SetRowCount(21);
    root->addWidget(MainGrid);
    bbExit = AddButtonRow(this, root, {{QStringLiteral("bbExit"), QStringLiteral("退出")}})[0];
    connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 460);
    FormCreate();
}

// Returns false before touching the grid when the connection, the call or the opening of the rows
// fails. The data set is given no bill ids itself, so the server call has to come before the open.
bool TfrmEditBillWareContrast::Load(QChar Kind1, QChar Kind2, int BillID1, int BillType1, int BillID2, int BillType2)
{
    if (!DataModule1)
        return false;
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::CompareBillWares, GetOperatorID(), GetCompanyID(), EditionCode, QString(Kind1), QString(Kind2),
                              BillID1, BillType1, BillID2, BillType2, Var(result))
        || result.toInt() < 0)
        return false;
    TClientDataSet ds(this, QStringLiteral("ContrastDataSet"));
    ds.ProviderName = QStringLiteral("QueryProvider");
    ds.RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(&ds))
        return false;
    MainGrid->ClearData();
    // Short comparisons are padded with blank rows: 5 lines give 20 rows, 30 lines give 31 with
    // the caption row.
    MainGrid->SetRowCount(std::max(20, ds.RecordCount() + 1));
    int r = 1;
    for (ds.First(); !ds.Eof(); ds.Next(), ++r) {
        // A missing field and a null both become an empty text, which counts as 0 in the
        // difference test below.
        auto f = [&ds](const char* n) {
            TField* fld = ds.FindField(QString::fromLatin1(n));
            return (!fld || fld->IsNull()) ? QString() : fld->AsString();
        };
        // The list index is the column id, so this order must match the captions set in the
        // constructor.
        const QStringList cells = {QString::number(r), f("CodeName"), f("LongName"), f("ColorName"), f("SizeName"), f("OriginalQty"),
                                   f("Quantity"), f("DifferQty")};
        for (int c = 0; c < cells.size(); ++c)
            MainGrid->SetCellByColID(c, r, cells[c]);
        if (TStringExGridCore* link = MainGrid->LinkGrid()) {
            link->SetCellByColID(1, r, f("WareID"));
            link->SetCellByColID(2, r, f("ColorID"));
            link->SetCellByColID(3, r, f("SizeID"));
        }
        // The tolerance keeps a rounding remainder of the floating-point figure from turning an
        // equal line red; the sign of the difference does not matter.
        if (std::abs(f("DifferQty").toDouble()) > 1e-9)
            MainGrid->SetRowFont(r, TGridFont(MainGrid->font(), QColor(Qt::red)));
    }
    return true;
}

void ShowBillWareContrast(QChar Kind1, QChar Kind2, int BillID1, int BillType1, int BillID2, int BillType2)
{
    TfrmEditBillWareContrast f;
    if (!f.Load(Kind1, Kind2, BillID1, BillType1, BillID2, BillType2)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("单据明细对比失败，请检查后重试！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    seam::ModalRequest req{QStringLiteral("BillWareContrast"), f.windowTitle(), QString(), QString(), QString(), {}};
    req.extra.insert(QStringLiteral("rows"), f.MainGrid->RowCount());
    // The lambda holds the dialog by reference, which works because the dialog lives on this
    // function's stack until askModal returns.
    seam::askModal(req, [&f] { return QVariant(f.exec()); });
}
