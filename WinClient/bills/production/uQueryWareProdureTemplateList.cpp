/*
 * Shows a company's production templates in a query grid and starts adding, editing and deleting
 * them. Toolbar buttons, grid keys and double clicks all end in OpenTemplate or DeleteTemplate,
 * which take the template ID from the current row of the link grid and first check that the chosen
 * company may be touched. LoadData asks the server for the template heads and then opens
 * QueryDataSet for the rows. A saved template, a deletion and a change of company each post a
 * refresh.
 */
#include "uQueryWareProdureTemplateList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBill_ProdTemplet.h"
#include "uBill_ProdTempletRules.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uResultCode.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QLabel>

TfrmQueryWareProdureTemplateList::TfrmQueryWareProdureTemplateList()
{
    setObjectName(QStringLiteral("frmQueryWareProdureTemplateList"));
    FormTitle = QStringLiteral("生产模板列表");
    SetCaption(FormTitle);
    lblCaption->setText(FormTitle);
    QueryOptions = qoLoadOnShow;
    for (TTBItem* i : {tbAdd, tbEdit, tbDel, tbRefresh, tbExit})
        i->setVisible(true);
    tbAdd->setText(QStringLiteral("增加"));
    tbEdit->setText(QStringLiteral("修改"));
    tbDel->setText(QStringLiteral("删除"));
    connect(tbAdd, &QAction::triggered, this, [this] {
        tbAddClick();
        OpenTemplate(QLatin1Char('A'));
    });
    connect(tbEdit, &QAction::triggered, this, [this] {
        tbEditClick();
        OpenTemplate(QLatin1Char('W'));
    });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteTemplate(); });
    // Only Enter, Insert, Delete and Esc act in the grid.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        switch (Key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: OpenTemplate(QLatin1Char('W')); break;
        case Qt::Key_Insert: OpenTemplate(QLatin1Char('A')); break;
        case Qt::Key_Delete: DeleteTemplate(); break;
        case Qt::Key_Escape: close(); break;
        // Other keys leave here before Key is zeroed, so the caller still sees them; a handled key
        // comes back as 0.
        default: return;
        }
        Key = 0;
    };
    MainGrid->OnDblClick = [this] {
        if (CurrentTemplateID().isEmpty())
            tbAdd->trigger();
        else
            tbEdit->trigger();
    };
    // The company list is filled before the combo's signal is connected, so filling it posts no
    // refresh through this handler.
    LoadCompanyList(::GetCompanyID());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] { PostRefresh(); });
}

void TfrmQueryWareProdureTemplateList::AddIndustryColumns()
{
    // The column enum starts at 1, so ColCount is 8: seven data columns plus column 0, which gets
    // no caption here.
    ColumnCount = ColCount;
    const struct { int col; const char16_t* caption; const char* field; } cols[] = {
        {ColCode, u"商品编码", "CodeName"}, {ColName, u"商品名称", "LongName"}, {ColStandard, u"规格", "STANDARD"},
        {ColUnit, u"单位", "UNIT"},        {ColType, u"型号", "WareType"},     {ColArea, u"产地", "ProducingArea"},
        {ColTemplate, u"模板名称", "PLongName"},
    };
    for (const auto& c : cols) {
        ColCaptions[size_t(c.col)] = QString::fromUtf16(c.caption);
        ColFieldNames[size_t(c.col)] = QString::fromLatin1(c.field);
        ColDataTypes[size_t(c.col)] = dpString;
    }
    // The template ID sits at link index 19, so 20 link columns are the fewest that hold it.
    LinkColumnCount = 20;
    LinkFieldNames[size_t(LinkTemplateID)] = QStringLiteral("ID");
    TfrmBaseQueryForm::AddIndustryColumns();
}

QString TfrmQueryWareProdureTemplateList::ListCompany() const
{
    QString id;
    GetCompanyID(id);
    return id;
}

bool TfrmQueryWareProdureTemplateList::LoadData()
{
    if (!TfrmBaseQueryForm::LoadData())
        return false;
    MainGrid->ClearData();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    const int r = CallBillSaveMethod(disp::QueryProduceTemplates,
                                     prodtemplet::CallArgs(prodtemplet::TCall::ReadHeads, GetOperatorID(), ListCompany(), {}));
    if (r != 0) {
        // The list says why it stays empty.
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("读取生产模板失败！") + ResultCodeMessage(r), QStringLiteral("myok"));
        return false;
    }
    // The call above yields only a result code; the rows arrive when QueryDataSet is opened on the
    // connection set here.
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    ShowDataSet = QueryDataSet;
    return DataModule1->TryOpen(QueryDataSet);
}

QString TfrmQueryWareProdureTemplateList::CurrentTemplateID() const
{
    // An empty result means no link grid or no template in the row; the callers treat both as
    // nothing selected.
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->Cells(LinkTemplateID, MainGrid->Row()).trimmed() : QString();
}

bool TfrmQueryWareProdureTemplateList::mayTouchCompany()
{
    if (GetOperatorID() == QLatin1String("00000") || ListCompany() == ::GetCompanyID())
        return true;
    ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
    return false;
}

void TfrmQueryWareProdureTemplateList::OpenTemplate(QChar Mode)
{
    if (!mayTouchCompany())
        return;
    const QString id = CurrentTemplateID();
    // Editing without a selected template ends silently. Mode 'A' goes on and hands over the
    // current ID too, empty or not.
    if (Mode == QLatin1Char('W') && id.isEmpty())
        return;
    ShowProdTemplet(Mode, id,
                    [this](QObject* Form, int Type, int Choice, int ID) { TemplateSaved(Form, Type, Choice, ID); }, this);
}

void TfrmQueryWareProdureTemplateList::TemplateSaved(QObject*, int, int, int) { PostRefresh(); }

void TfrmQueryWareProdureTemplateList::DeleteTemplate()
{
    if (!mayTouchCompany())
        return;
    const QString id = CurrentTemplateID();
    if (id.isEmpty())
        return;
    if (!AskYes(QStringLiteral("确认"), QStringLiteral("您确信要删除所选择的模板吗？"), QString(), QStringLiteral("question")))
        return;
    // Only the ID is filled in; the other head fields stay at their defaults.
    prodtemplet::THead h;
    h.TemplateIDText = id;
    const int r = CallBillSaveMethod(disp::QueryProduceTemplates,
                                     prodtemplet::CallArgs(prodtemplet::TCall::DeleteHead, GetOperatorID(), ListCompany(), h));
    if (r != 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("删除模板失败！") + ResultCodeMessage(r), QStringLiteral("myok"));
        return;
    }
    QString op;
    GetOperatorName(op);
    // Written after the server accepted the deletion and before the refresh, because the log text
    // takes the ware name from the row that is still current.
    WriteWorkLog(FormTitle, tbDel->text(),
                 op + tbDel->text() + QLatin1Char('[') + MainGrid->GetCellByColID(ColName, MainGrid->Row()) + QLatin1Char(']'));
    PostRefresh();
}

void ShowProdTemplateList(int RightModule, const QString& WareID)
{
    auto* f = new TfrmQueryWareProdureTemplateList;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightModule, WareID, QStringLiteral("WareID"), QStringLiteral("00000"));
}
