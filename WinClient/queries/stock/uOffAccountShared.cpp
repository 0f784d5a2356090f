/*
 * Helpers shared by the off-account forms fill a form's column model from a table, ask for a
 * ledger's date range, start a count sheet and repair an empty class tree. They keep no state of
 * their own and write straight into the form they are given. SetQueryColumns relies on ColumnCount
 * being set before it is called.
 */
#include "uOffAccountShared.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uSysIdentity.h"
#include "uBaseQueryForm.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uQueryOutAccountStockChecked.h"
#include "uShowMsg.h"
#include <QTreeWidget>

void SetQueryColumns(TfrmBaseQueryForm* Form, const QList<TQueryColumn>& Columns)
{
    for (const TQueryColumn& k : Columns) {
        // Lets a caller pass its full table and drop the trailing columns just by lowering
        // ColumnCount.
        if (k.Col >= Form->ColumnCount)
            continue;
        Form->ColCaptions[size_t(k.Col)] = k.Caption;
        Form->ColFieldNames[size_t(k.Col)] = k.Field;
        Form->ColDataTypes[size_t(k.Col)] = k.Type;
        Form->ColUnitKinds[size_t(k.Col)] = k.UnitKind;
        if (k.Type == dpCurrency)
            Form->ColControlTypes[size_t(k.Col)] = ctCurrency;
    }
}

bool AskLedgerRange(TfrmBaseQueryForm* Form, QString& From, QString& To)
{
    // Cancelling leaves the form's printed range untouched.
    if (!SelectDateRange(QStringLiteral("请选择明细发生期间："), From, To, false))
        return false;
    Form->PrintStartDate = From;
    Form->PrintEndDate = To;
    return true;
}

void OpenOffAccountCountSheet(const QString& RowID, const QString& RowName, const QString& TypeID, const QString& ClientID, int Kind,
                              const QString& CompanyID, const QString& SheetName)
{
    bool full = true;
    if (!SelectCheckedType(RowName, full))
        return;
    // A full count passes no class at all. A false answer leads to the message for an empty sheet.
    if (ShowQueryOutAccountStockChecked(full ? QString() : RowID, full ? QString() : RowName, TypeID, ClientID, Kind, CompanyID))
        return;
    ShowMsg(QStringLiteral("商品盘点"), SheetName + (full ? QStringLiteral("无商品！") : QStringLiteral("无该类商品！")), QStringLiteral("myok"),
            QString(), QStringLiteral("info"));
}

void ShowRootOfEmptyTree(TfrmBaseQueryForm* Form, QChar Kind, const QString& CompanyID)
{
    int result = -1;
    // Only the success of the call is tested, not result, since -1 is a normal answer for a kind
    // without classes.
    if (Form->TreeView->isHidden() || Form->TreeView->topLevelItemCount() > 0 || !DataModule1
        || !DataModule1->TryCall(disp::OpenClassTree, GetOperatorID(), CompanyID, QStringLiteral("00000"), QString(Kind), Var(result)))
        return;
    Form->QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (DataModule1->TryOpen(Form->QueryDataSet))
        Form->BuildClassTree(Form->QueryDataSet);
}
