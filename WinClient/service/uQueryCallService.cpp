/*
 * Shows service records of three kinds in one form; Kind, fixed at construction, selects the
 * columns, the title, the hidden link fields, the filter and the editor. LoadData fetches the
 * records into QueryDataSet, ApplyFilter narrows what ShowDataSet offers to the grid, and
 * GetCellText adjusts the shown texts. Editing and deleting go the other way: the grid row gives a
 * record number from the link grid, QueryDataSet is moved to that record, and the editor or the
 * delete call works from there.
 */
#include "uQueryCallService.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uServiceRecordRules.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <iterator>

namespace sr = servicerecords;

namespace {

// One grid column. A null Caption stands for the serial number column, whose heading is filled in
// when the columns are built.
struct TColumn
{
    const char* Caption;
    const char* Field;
    int DataType;
};

} // namespace

TfrmQueryCallService::TfrmQueryCallService(const QString& AKind, QWidget* Parent) : TfrmBaseQueryForm(Parent), Kind(AKind)
{
    setObjectName(QStringLiteral("frmQueryCallService"));
    QueryOptions = qoLoadOnShow;
    lblFinish = new QLabel(QStringLiteral("过滤是否解决"), pnlTitle);
    lblFinish->setObjectName(QStringLiteral("lblFinish"));
    cbxFinish = new QComboBox(pnlTitle);
    cbxFinish->setObjectName(QStringLiteral("cbxFinish"));
    cbxFinish->addItems({QStringLiteral("全　部"), QStringLiteral("已解决"), QStringLiteral("未解决")});
    // The list opens on 未解决. The choice is made before the signal is connected, so it does not
    // start a fill while the form is still being built.
    cbxFinish->setCurrentIndex(2);
    if (auto* l = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        l->insertWidget(2, lblFinish);
        l->insertWidget(3, cbxFinish);
    }
    // The fetched rows are refilled, not reloaded.
    connect(cbxFinish, &QComboBox::currentIndexChanged, this, [this] { FillGrid(); });
    for (TTBItem* t : {tbAdd, tbEdit, tbDel, tbRefresh})
        t->setVisible(true);
    connect(tbAdd, &QAction::triggered, this, [this] { AddRecord(); });
    connect(tbEdit, &QAction::triggered, this, [this] { EditRecord(); });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteRecord(); });
    // The base handler is kept and run first, since assigning a new one would drop it.
    const auto baseDbl = MainGrid->OnDblClick;
    MainGrid->OnDblClick = [this, baseDbl] {
        if (baseDbl)
            baseDbl();
        EditRecord();
    };
    const auto baseKey = MainGrid->OnKeyPress;
    MainGrid->OnKeyPress = [this, baseKey](QChar& Key) {
        // Noted before the base handler runs, because Key is passed by reference and may come back
        // changed.
        const bool enter = Key == QLatin1Char('\r');
        if (baseKey)
            baseKey(Key);
        if (enter)
            EditRecord();
    };
    resize(960, 600);
}

// Lays out the grid for Kind from one of three tables. A field name in a table must match the
// dataset's field; the order of the rows is the order on screen.
void TfrmQueryCallService::AddIndustryColumns()
{
    static const TColumn cColumns[] = {
        {"编号", "CodeName", dpString}, {"原上门服务单", "ServerBillNumber", dpString}, {"开始时间", "AnswerTime", dpString},
        {"完成时间", "OverTime", dpString}, {"客户名称", "ClientName", dpString}, {"客户地址", "CAddress", dpString},
        {"联系人", "CLinkMan", dpString}, {"电话", "CTelephone", dpString}, {"商品名称", "WareName", dpString},
        {"规格", "WStandard", dpString}, {"型号", "WWareType", dpString}, {"数量", "WareQty", dpQuantity},
        {"购买日期", "WareDate", dpString}, {nullptr, "WareSerial", dpString}, {"客户问题", "Trouble", dpString},
        {"解决方法", "Resolvent", dpString}, {"服务完成情况", "Approve", dpString}, {"客户意见或建议", "Opinion", dpString},
        {"备注", "Memo", dpString}, {"服务人员", "ServiceName", dpString}, {"记录人员", "OperationName", dpString}};
    static const TColumn bColumns[] = {
        {"原上门服务单", "ServerBillNumber", dpString}, {"记录时间", "AnswerTime", dpString}, {"修正时间", "OverTime", dpString},
        {"产品名称", "WareName", dpString}, {"测试问题", "Trouble", dpString}, {"解决方法", "Resolvent", dpString},
        {"备注", "Memo", dpString}, {"负责人员", "ServiceName", dpString}, {"记录人员", "OperationName", dpString}};
    static const TColumn sColumns[] = {
        {"编号", "Number", dpString}, {"机器状态", "MachineStatus", dpString}, {"送修单位", "SenderName", dpString},
        {"送修人电话", "SenderTel", dpString}, {"送修日期", "SendDate", dpString}, {"客户姓名", "ClientName", dpString},
        {"联系电话", "ClientTel", dpString}, {"购买日期", "BuyDate", dpString}, {"商品名称", "WareName", dpString},
        {"机器型号", "WareType", dpString}, {nullptr, "SerialNo", dpString}, {"检测", "ServiceType1", dpString},
        {"保换", "ServiceType2", dpString}, {"保修", "ServiceType3", dpString}, {"非保", "ServiceType4", dpString},
        {"故障描述", "TroubleDescribe", dpString}, {"维修设备", "ReparieDevice", dpString}, {"附件说明", "AddDescribe", dpString},
        {"所属单位", "OwnerName", dpString}, {"所属电话", "OwnerTel", dpString}, {"接待人", "ReceiverName", dpString},
        {"检测结果", "CheckResult", dpString}, {"新序列号", "NewSerialNo", dpString}, {"维修记录", "RepaireList", dpString},
        {"维修人", "RepairerName", dpString}, {"更换配件", "ChangeDevice", dpString}, {"维修日期", "RepairDate", dpString},
        {"材料费", "MaterialMoney", dpCurrency}, {"人工费", "ManuallyMoney", dpCurrency}, {"合计", "SumTo", dpCurrency},
        {"经手人3", "User3Name", dpString}, {"备注", "Memo1", dpString}, {"取机方式", "GetMethod", dpString},
        {"取机日期", "GetDate", dpString}, {"取机签字", "GetRemark", dpString}, {"经手人4", "User4Name", dpString},
        {"备注2", "Memo2", dpString}, {"收款金额", "GetMoney", dpCurrency}};
    // The C table is also the fallback for a Kind that is neither B nor S, though RunEditor opens
    // no editor for such a kind.
    const TColumn* cols = cColumns;
    int n = int(std::size(cColumns));
    if (Kind == QLatin1String("B")) {
        cols = bColumns;
        n = int(std::size(bColumns));
    } else if (Kind == QLatin1String("S")) {
        cols = sColumns;
        n = int(std::size(sColumns));
    }
    FormTitle = sr::KindCaption(Kind);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    // Column 0 is not described by the tables, so entry i goes to column i + 1. Kind B has 9
    // entries, which gives a ColumnCount of 10 and data columns 1 to 9.
    ColumnCount = n + 1;
    for (int i = 0; i < n; ++i) {
        // A null caption becomes SerialNoWord, or 序列号 when that word is empty. Captions are
        // decoded as UTF-8 because they hold Chinese text; field names are plain Latin letters.
        ColCaptions[size_t(i + 1)] = cols[i].Caption ? QString::fromUtf8(cols[i].Caption) : (SerialNoWord.isEmpty() ? QStringLiteral("序列号") : SerialNoWord);
        ColFieldNames[size_t(i + 1)] = QString::fromLatin1(cols[i].Field);
        ColDataTypes[size_t(i + 1)] = cols[i].DataType;
    }
    // 23 columns make 22 the last index. The names are cleared first so that no field from an
    // earlier setup remains, then 20 to 22 are assigned; for kind S column 22 stays empty.
    LinkColumnCount = 23;
    for (QString& f : LinkFieldNames)
        f.clear();
    LinkFieldNames[20] = QStringLiteral("IndexID");
    // RowRecNo reads this column by its number, so both places must change together.
    LinkFieldNames[21] = QStringLiteral("RecNo");
    if (Kind == QLatin1String("C"))
        LinkFieldNames[22] = QStringLiteral("NodeSum");
    else if (Kind == QLatin1String("B"))
        LinkFieldNames[22] = QStringLiteral("ServerBillID");
    // Kind S has no choice between solved and unsolved, so the label and the box are hidden for
    // it.
    const bool solved = Kind != QLatin1String("S");
    lblFinish->setVisible(solved);
    cbxFinish->setVisible(solved);
    TfrmBaseQueryForm::AddIndustryColumns();
}

bool TfrmQueryCallService::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    // Closed and stripped of old parameters before the call, so nothing of an earlier query goes
    // into the next open. Unlike a filter change, a failed load therefore leaves no fetched rows
    // behind.
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::QueryServiceRecords, ::GetOperatorID(), ::GetCompanyID(), Kind, Var(result)) || result.toInt() < 0) {
        ShowMsg(FormTitle, QStringLiteral("数据库未能查询到符合条件的记录！"), QStringLiteral("myok"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet)) {
        ShowMsg(FormTitle, QStringLiteral("数据库未能查询到符合条件的记录！"), QStringLiteral("myok"));
        return false;
    }
    QueryDataSet->First();
    return true;
}

// The filter is put on ShowDataSet and the fetched rows in QueryDataSet stay complete, which lets
// a new choice in cbxFinish be shown by a refill. An empty filter text switches filtering off.
void TfrmQueryCallService::ApplyFilter()
{
    const QString f = sr::ListFilter(Kind, cbxFinish->currentIndex(), FilterField, FilterValue);
    ShowDataSet->SetFilter(f);
    ShowDataSet->SetFiltered(!f.isEmpty());
}

void TfrmQueryCallService::GetCellText(int Col, int Row, const QString&, double, const QString& Value, bool& Handled)
{
    // The service kinds come as Booleans; a store that answers them as 0/1 shows the same.
    QString value = Value;
    // Looks at the field name and the whole value: "1" in ServiceType2 becomes "True", while "1"
    // in WareQty is left as it is.
    if (ColFieldNames[size_t(Col)].startsWith(QLatin1String("ServiceType")) && (value == QLatin1String("0") || value == QLatin1String("1")))
        value = value == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
    const QString shown = sr::CellText(value);
    // Compared with the text that came in, not with the converted one, so a 0 or 1 turned into a
    // word is written even when CellText changes nothing more. An unchanged text leaves Handled
    // alone.
    if (shown != Value) {
        MainGrid->SetCellByColID(Col, Row, shown);
        Handled = true;
    }
}

// The number of the row's record in QueryDataSet, or 0 for a blank row or a missing link grid. It
// is needed because under a filter the grid row and the record number can differ: grid row 1 may
// be record 5.
int TfrmQueryCallService::RowRecNo(int Row) const
{
    return MainGrid->LinkGrid() ? StrToIntDef0(MainGrid->LinkGrid()->GetCellByColID(21, Row).trimmed()) : 0;
}

// Mode 1 adds and mode 2 changes the record QueryDataSet stands on, so the caller must move it
// there first. True makes the callers refresh the list; an unknown Kind gives False.
bool TfrmQueryCallService::RunEditor(int Mode)
{
    if (Kind == QLatin1String("C"))
        return ShowEditCallService(Mode, QueryDataSet);
    if (Kind == QLatin1String("B"))
        return ShowEditTestBug(Mode, QueryDataSet);
    if (Kind == QLatin1String("S"))
        return ShowEditAfterSaleService(Mode, QueryDataSet);
    return false;
}

void TfrmQueryCallService::AddRecord()
{
    tbAddClick();
    if (RunEditor(1))
        PostRefresh();
}

void TfrmQueryCallService::EditRecord()
{
    tbEditClick();
    const int rec = RowRecNo(MainGrid->Row());
    // A row without a record keeps mode 1, so Enter or a double click on a blank row opens the
    // editor for a new record.
    int mode = 1;
    if (rec >= 1) {
        QueryDataSet->SetRecNo(rec);
        mode = 2;
    }
    if (RunEditor(mode))
        PostRefresh();
}

void TfrmQueryCallService::DeleteRecord()
{
    tbDelClick();
    const int rec = RowRecNo(MainGrid->Row());
    if (rec <= 0)
        return;
    QueryDataSet->SetRecNo(rec);
    // The ID is read from the record just moved to and converted from text to 64 bits, so a number
    // beyond the range of int is not cut off.
    const qint64 id = QueryDataSet->FieldByName(QStringLiteral("IndexID"))->AsString().toLongLong();
    // An answer other than "myok" ends here, before the server is called.
    if (ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据删除后不能恢复，请确认删除！"), QStringLiteral("myokcancel")) != QLatin1String("myok"))
        return;
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::DeleteServiceRecord, ::GetOperatorID(), ::GetCompanyID(), Kind, id, Var(result)) || result.toInt() < 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库删除失败！"), QStringLiteral("myok"));
        return;
    }
    // A refill alone would still show the deleted record, since it remains among the fetched rows
    // until they are loaded again.
    if (LoadData())
        FillGrid();
}

void ShowQueryCallService(int Module, const QString& Kind, const QString& ID)
{
    auto* f = new TfrmQueryCallService(Kind);
    // The form belongs to itself once shown and is freed on closing; no pointer to it is handed
    // out.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(Module, ID.trimmed(), sr::FilterFieldOf(Kind, ID), QStringLiteral("00000"));
}
