/*
 * Lists the barcodes of one picked ware and turns the marked rows into label records for the
 * barcode print menu. Picking a ware sets WareFilter, which LoadData sends with its query. The
 * print button calls the menu with no sender; the menu calls back pmBarCodeBeforePrint, which asks
 * for the number of copies, has LabelDataSet build the records and hands them over in
 * PrintDataSets. The form owns those records and the menu holds only a pointer, so they must
 * outlive the print.
 */
#include "uWareBarcodePrint.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAppServer.h"
#include "uDataModule.h"
#include "uInputDialogs.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uSysPublic_DataSets.h"
#include "uToolbarItems.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Grid.h"
#include "uGridCol.h"
#include <QApplication>

TfrmBasicWareBarcodePrint::TfrmBasicWareBarcodePrint(QWidget* Parent) : TfrmBaseQueryForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicWareBarcodePrint"));
    FormTitle = QStringLiteral("商品条码打印");
    ColumnCount = cCount;
    const struct { int col; const char16_t* caption; const char* field; int type; } cols[] = {
        {cCode, u"商品编号", "CodeName", dpString},      {cName, u"商品名称", "LongName", dpString},
        {cStandard, u"规格", "Standard", dpString},      {cType, u"型号", "WareType", dpString},
        {cArea, u"产地", "ProducingArea", dpString},     {cCosting, u"成本算法", "CostingMode", dpString},
        {cBarMode, u"条码规则", "BarCodeMode", dpString}, {cPrice1, u"预设售价1", "PrepPrice1", dpPrice},
        {cPrice2, u"预设售价2", "PrepPrice2", dpPrice},  {cPrice3, u"预设售价3", "PrepPrice3", dpPrice},
        {cRetail, u"零售价", "PriceRetail", dpPrice},    {cColor, u"颜色", "ColorName", dpString},
        {cSize, u"尺码", "SizeName", dpString},          {cBarcode, u"条码", "CSBarcode", dpString}};
    // Each entry names its own column, so the order of the table above does not matter, but the
    // three arrays are always filled for the same column together.
    for (const auto& c : cols) {
        ColCaptions[size_t(c.col)] = QString::fromUtf16(c.caption);
        ColFieldNames[size_t(c.col)] = QString::fromLatin1(c.field);
        ColDataTypes[size_t(c.col)] = c.type;
    }
    LinkColumnCount = 19;
    // pmBarCode is null when no menu hook is set or the hook returns none; the button below then
    // only shows a message.
    if (CreatePrintMenuProc && (pmBarCode = CreatePrintMenuProc(this, fmBarCode)))
        pmBarCode->OnBeforePrint = [this](TPrintPopupMenu* m) { return pmBarCodeBeforePrint(m); };
    tbQuery->setVisible(true);
    tbBarCode = new TTBSubmenuItem(this, QStringLiteral("tbBarCode"), QStringLiteral("条码打印"));
    TBToolbar1->AddItem(tbBarCode);
    connect(tbQuery, &QAction::triggered, this, [this] {
        if (pickWare())
            QApplication::postEvent(this, new QEvent(QueryRefreshEvent));
    });
    connect(tbBarCode, &QAction::triggered, this, [this] {
        if (pmBarCode)
            pmBarCode->MenuClick(nullptr);
        else
            ShowMsg(QStringLiteral("提示"), QStringLiteral("条码打印暂不可用。"), QStringLiteral("myok"));
    });
}

TfrmBasicWareBarcodePrint::~TfrmBasicWareBarcodePrint() = default;

bool TfrmBasicWareBarcodePrint::pickWare()
{
    TBaseArray picked;
    // A cancelled or empty selection leaves WareFilter as it was, so the current list stays valid.
    // Of several picked wares only the first counts.
    if (!SelectBasic(QLatin1Char('P'), QLatin1Char('0'), QString(), QString(), QString(), 0, 281, picked) || picked.empty())
        return false;
    WareFilter = picked.front().SelfID;
    return true;
}

// Showing the form begins with the picker: cancelling it answers false.
bool TfrmBasicWareBarcodePrint::CanShow() { return pickWare(); }

bool TfrmBasicWareBarcodePrint::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return true;
    try {
        // The old rows are dropped first, so a failed call leaves an empty list and not the
        // previous ware's barcodes.
        QueryDataSet->Close();
        QString company;
        GetCompanyID(company);
        int result = -1;
        DataModule1->Call(disp::QueryWareBarcodeList, GetOperatorID(), company, 1, WareFilter, Var(result));
        if (result >= 0) {
            QueryDataSet->RemoteServer = DataModule1->ComConnect;
            DataModule1->TryOpen(QueryDataSet);
        }
    } catch (const std::exception&) {
        // An empty list: the grid shows what was fetched.
    }
    return true;
}

std::unique_ptr<TClientDataSet> TfrmBasicWareBarcodePrint::LabelDataSet(int copies)
{
    std::unique_ptr<TClientDataSet> shape = CreateDataSetFromGrid(MainGrid);
    TFieldDefs defs;
    // The fields follow the grid's columns. If no shape could be made, the loop is skipped and
    // only the barcode field added below remains.
    for (int i = 0; shape && i < shape->FieldCount(); ++i)
        defs << wire::FieldDef{shape->Fields(i)->FieldName(), shape->Fields(i)->DataType(), shape->Fields(i)->Size()};
    // Templates read the barcode as "商品条码" as well as by its column's caption.
    defs << wire::FieldDef{QStringLiteral("商品条码"), TFieldType::String, 100};
    std::unique_ptr<TClientDataSet> ds = CloneDataSetStruct(&defs);
    GetMarkedRowCount(MainGrid);
    // Row 0 holds the captions, so data starts at 1.
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (!MainGrid->GetRowSelected(r))
            continue;
        if (MainGrid->Cells(1, r).trimmed().isEmpty() && MainGrid->Cells(2, r).trimmed().isEmpty() &&
            MainGrid->Cells(3, r).trimmed().isEmpty())
            continue;
        // The cells by caption, then in the data set's field order.
        QVariantMap byName;
        for (int c = 1; c < MainGrid->GridCols()->Count(); ++c) {
            const TGridCol* col = MainGrid->GridCols()->Items(c);
            const QString name = col->GetCaptionText(QString()).trimmed();
            // When two columns share a caption the first one wins; columns without a caption and
            // system id columns give no value.
            if (name.isEmpty() || col->IsSystemID || byName.contains(name))
                continue;
            const TDataTypePro t = col->DataTypePro();
            const QString text = MainGrid->Cells(c, r);
            // Number cells lose their thousands separators before conversion: "1,234.50" becomes
            // 1234.5. An empty cell becomes 0.
            byName.insert(name, t == dpQuantity || t == dpPrice || t == dpCurrency
                                    ? QVariant(QString(text).remove(QLatin1Char(',')).toDouble())
                                    : QVariant(text));
        }
        byName.insert(QStringLiteral("商品条码"), MainGrid->Cells(cBarcode, r));
        QVariantList values;
        // Values must stand in field order for AppendRecord. A field with no matching caption gets
        // an empty value, which keeps the later ones in place.
        for (int i = 0; i < ds->FieldCount(); ++i)
            values << byName.value(ds->Fields(i)->FieldName());
        // Copies of a row stay together: two marked rows with three copies give records
        // 1,1,1,2,2,2. Zero copies give an empty data set.
        for (int k = 0; k < copies; ++k)
            ds->AppendRecord(values);
    }
    ds->First();
    return ds;
}

bool TfrmBasicWareBarcodePrint::pmBarCodeBeforePrint(TPrintPopupMenu* Menu)
{
    QString count = QStringLiteral("1");
    // Leaving the box without confirming returns false, which makes the menu drop the action
    // before anything is built.
    if (InputFloatBox(2, QStringLiteral("提示"), QStringLiteral("请输入当前选中的商品需要打印条码的次数！"), count) != 1)
        return false;
    // A number that is not whole prints one label a row; text that is no number at all is a typing
    // slip: say so and print nothing rather than guess.
    bool isNumber = false;
    count.trimmed().toDouble(&isNumber);
    if (!isNumber) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("打印次数“%1”不是数字，请重新输入！").arg(count.trimmed()), QStringLiteral("myok"));
        return false;
    }
    bool ok = false;
    // "3" gives 3, while "2.5" and even "3.0" fail toInt and give 1. A negative number such as -2
    // parses, and is raised to 0 below, so no labels are made.
    int copies = count.trimmed().toInt(&ok);
    if (!ok)
        copies = 1;
    m_labels = LabelDataSet(std::max(0, copies));
    Menu->PrintIDInfo.OperatorName = DataModule1 ? DataModule1->OperatorName.left(25) : QString();
    // Assigning m_labels above destroyed the previous records, so the menu's list has to be
    // replaced here before anything reads it.
    Menu->PrintDataSets = {TPrintDataSet{m_labels.get(), QStringLiteral("商品条码打印")}};
    return true;
}

void ShowWareBarcodePrint(int Module, const QString& FilterValue)
{
    auto* f = new TfrmBasicWareBarcodePrint;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // WA_DeleteOnClose only acts when the window closes. A form that never became visible gets no
    // close, so it is deleted here.
    if (f->ShowQuery(Module, FilterValue, QStringLiteral("SelfID"), QStringLiteral("00000")) < 0 || !f->isVisible())
        f->deleteLater();
}
