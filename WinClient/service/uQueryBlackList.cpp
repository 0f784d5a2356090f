/*
 * Lists the blacklist entries and lets the user add, change and delete them. The list form reads
 * its rows with one server call followed by opening the dataset, and keeps each entry's number and
 * client ID in a hidden link grid beside the visible cells. Adding and changing go through the
 * modal entry dialog, deleting calls the server directly, and all three use the same SaveBlackList
 * call with a mode letter: A, M or D. After a change that succeeded the list is loaded and filled
 * again.
 */
#include "uQueryBlackList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uCallerLookup.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uSelectDialogs.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kBlackListModule = 489;
}

// Mode A adds an entry and leaves the client open to choice; the list form uses M for a change,
// where IndexID names the entry. A ClientType of 2 selects 分类客户 and any other value, including the
// 0 passed when adding, selects 正式客户.
TfrmEditBlacklist::TfrmEditBlacklist(QChar Mode, int IndexID, const QString& Remark, const QString& ClientName,
                                     const QString& ClientID, int ClientType, QWidget* Parent)
    : TfrmBaseForm(Parent), m_mode(Mode), m_indexId(IndexID), m_clientId(ClientID), m_clientType(ClientType)
{
    setWindowTitle(QStringLiteral("黑名单设置"));
    auto* grid = new QGridLayout(this);
    auto* kind = new QGroupBox(QStringLiteral("客户分类"), this);
    auto* kl = new QHBoxLayout(kind);
    rbClient = new QRadioButton(QStringLiteral("正式客户"), kind);
    rbContact = new QRadioButton(QStringLiteral("分类客户"), kind);
    kl->addWidget(rbClient);
    kl->addWidget(rbContact);
    grid->addWidget(kind, 0, 0, 1, 2);
    edtClientName = new TPickEdit(this);
    // The name cannot be typed, so it changes together with the client ID when a record is picked.
    edtClientName->setReadOnly(true);
    edtClientName->setText(ClientName);
    grid->addWidget(new QLabel(QStringLiteral("单位名称"), this), 1, 0);
    grid->addWidget(edtClientName, 1, 1);
    RemarkMemo = new QPlainTextEdit(Remark, this);
    RemarkMemo->setFixedHeight(70);
    grid->addWidget(new QLabel(QStringLiteral("备注"), this), 2, 0, Qt::AlignTop);
    grid->addWidget(RemarkMemo, 2, 1);
    auto* buttons = new QHBoxLayout;
    SaveBt = new QPushButton(QStringLiteral("保存"), this);
    CancelBt = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(SaveBt);
    buttons->addWidget(CancelBt);
    grid->addLayout(buttons, 3, 0, 1, 2);
    (ClientType == 2 ? rbContact : rbClient)->setChecked(true);
    // A changed entry keeps its client.
    const bool adding = Mode == QLatin1Char('A');
    kind->setEnabled(adding);
    edtClientName->setEnabled(adding);
    edtClientName->OnPick = [this] { PickClient(); };
    connect(SaveBt, &QPushButton::clicked, this, [this] { SaveBtClick(); });
    // Callers test for 1, so a cancelled dialog leads to no reload.
    connect(CancelBt, &QPushButton::clicked, this, [this] { done(2); });
    resize(360, 220);
}

void TfrmEditBlacklist::PickClient()
{
    TPickedRecord picked;
    // The radio button chooses which records are offered: C for 分类客户, B for 正式客户. Cancelling the
    // pick keeps the client chosen before.
    if (!PickRecordOfKind(rbContact->isChecked() ? QLatin1Char('C') : QLatin1Char('B'), picked))
        return;
    // The type is taken at the moment of the pick and belongs to the picked ID; SaveBtClick sends
    // this member and does not look at the radio buttons.
    m_clientType = rbContact->isChecked() ? 2 : 1;
    m_clientId = picked.SelfID;
    edtClientName->setText(picked.LongName);
}

void TfrmEditBlacklist::SaveBtClick()
{
    // For a new entry an empty name means that no client has been picked yet, so there is no ID to
    // send.
    if (edtClientName->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("请选择要加入黑名单的往来单位！"), QStringLiteral("myok"));
        edtClientName->setFocus();
        return;
    }
    QVariant result = -1;
    const bool called = DataModule1->TryCall(disp::SaveBlackList, GetOperatorID(), GetCompanyID(), m_indexId, QString(m_mode),
                                             m_clientType, m_clientId, RemarkMemo->toPlainText().trimmed(), Var(result));
    // 0 alone counts as stored. -4 gets its own message for a client already listed; a failed call
    // or another code gets the general one.
    if (!called || result.toInt() != 0) {
        // The entry stays in the dialog to be put right.
        ShowMsg(QStringLiteral("提示！"), result.toInt() == -4 ? QStringLiteral("该往来单位已经在黑名单中！") : QStringLiteral("数据保存失败！"),
                QStringLiteral("myok"));
        return;
    }
    ShowMsg(QStringLiteral("提示！"), QStringLiteral("数据保存成功！"), QStringLiteral("myok"));
    // The one place that ends the dialog with 1, which ShowEditBlacklist passes on as the sign to
    // reload.
    done(1);
}

int ShowEditBlacklist(int, QChar Mode, int IndexID, const QString& Remark, const QString& ClientName, const QString& ClientID,
                      int ClientType)
{
    seam::ModalRequest req{QStringLiteral("EditBlacklist"), QStringLiteral("黑名单设置"), ClientName, QString(Mode), QString(), {}};
    // The dialog is built inside the callable, so it lives just as long as that runs, and its exec
    // result becomes the answer. The captures are references, which is fine because the callable
    // is used within this statement.
    return seam::askModal(req, [&] {
               TfrmEditBlacklist f(Mode, IndexID, Remark, ClientName, ClientID, ClientType);
               return QVariant(f.exec());
           })
        .toInt();
}

TfrmQueryBlackList::TfrmQueryBlackList()
{
    FormTitle = QStringLiteral("黑名单设置");
    QueryOptions = qoLoadOnShow | qoCloseOnFail;
    ColumnCount = cCount;
    ColCaptions[cTypeName] = QStringLiteral("客户类型");
    ColFieldNames[cTypeName] = QStringLiteral("TypeName");
    ColCaptions[cClientName] = QStringLiteral("公司名称");
    ColFieldNames[cClientName] = QStringLiteral("ClientName");
    ColCaptions[cRemark] = QStringLiteral("备注");
    ColFieldNames[cRemark] = QStringLiteral("Remark");
    for (int i : {cTypeName, cClientName, cRemark})
        ColDataTypes[size_t(i)] = dpString;
    // Hidden columns: 0 is read by RowIndexID and 2 by EditEntry. Column 1 has no field, which is
    // why EditEntry works out the client type from the visible type name.
    LinkColumnCount = 3;
    LinkFieldNames[0] = QStringLiteral("IndexID");
    LinkFieldNames[1] = QString();
    LinkFieldNames[2] = QStringLiteral("ClientID");
    tbAdd->setVisible(true);
    tbEdit->setVisible(true);
    tbDel->setVisible(true);
    connect(tbAdd, &QAction::triggered, this, [this] { AddEntry(); });
    connect(tbEdit, &QAction::triggered, this, [this] { EditEntry(); });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteEntry(); });
}

// The company chosen in the form, else the session's.
QString TfrmQueryBlackList::Company() const { return ChosenCompany(*this); }

bool TfrmQueryBlackList::LoadData()
{
    QVariant result = -1;
    // A negative result is a failure and is reported here; the rows already loaded stay, because
    // the dataset is closed after this check.
    if (!DataModule1->TryCall(disp::QueryBlackList, GetOperatorID(), Company(), Var(result)) || result.toInt() < 0) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("读取黑名单失败！"), QStringLiteral("myok"));
        return false;
    }
    QueryDataSet->Close();
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Returns 0 when there is no link grid or the cell is not a number: "57" gives 57, an empty cell
// gives 0. Callers take 0 or less as a row without an entry.
int TfrmQueryBlackList::RowIndexID(int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->Cells(0, Row).trimmed().toInt() : 0;
}

void TfrmQueryBlackList::AddEntry()
{
    // A new entry has no number yet, so 0 is sent. The load runs after a save, and the fill after
    // a load that worked.
    if (ShowEditBlacklist(kBlackListModule, QLatin1Char('A'), 0, QString(), QString(), QString(), 0) == 1 && LoadData())
        FillGrid();
}

void TfrmQueryBlackList::EditEntry()
{
    const int row = MainGrid->Row();
    const int id = RowIndexID(row);
    if (id <= 0)
        return;
    // Turns the displayed name back into the number the dialog expects; a name other than 分类客户
    // counts as 1. Changing the text the server sends for this column would change the type saved.
    const int type = MainGrid->GetCellByColID(cTypeName, row) == QStringLiteral("分类客户") ? 2 : 1;
    // The link grid can be used without a test here, since RowIndexID gives a number above 0 only
    // when it exists.
    if (ShowEditBlacklist(kBlackListModule, QLatin1Char('M'), id, MainGrid->GetCellByColID(cRemark, row),
                          MainGrid->GetCellByColID(cClientName, row), MainGrid->LinkGrid()->Cells(2, row), type)
            == 1
        && LoadData())
        FillGrid();
}

void TfrmQueryBlackList::DeleteEntry()
{
    const int row = MainGrid->Row();
    const int id = RowIndexID(row);
    if (id <= 0)
        return;
    QVariant result = -1;
    // Deleting needs just the entry number; type, client ID and remark are sent as 0 and empty
    // strings.
    if (DataModule1->TryCall(disp::SaveBlackList, GetOperatorID(), Company(), id, QStringLiteral("D"), 0, QString(), QString(),
                             Var(result))
        && result.toInt() == 0) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("数据删除成功！"), QStringLiteral("myok"));
        if (LoadData())
            FillGrid();
    } else {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("数据删除失败！"), QStringLiteral("myok"));
    }
}

void ShowQueryBlackList(int RightModule)
{
    auto* f = new TfrmQueryBlackList;
    // Set before ShowQuery, so the form is also freed if it is closed during a load that fails.
    // Nothing here may touch it after ShowQuery returns.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightModule, QString(), QString(), QString());
}
