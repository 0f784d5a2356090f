/*
 * Lets the user pick another operator from a modal list and returns that operator's id.
 * SelectTargetOperator loads the list first and shows the dialog only if Load found someone other
 * than the current operator. List rows and OperatorIDs are filled together, so the selected row
 * number leads to the id.
 */
#include "uSelectGetOperator.h"
#include "uListHelpers.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectGetOperator::TfrmSelectGetOperator()
{
    setObjectName(QStringLiteral("frmSelectGetOperator"));
    setWindowTitle(QStringLiteral("选择操作员"));
    auto* root = new QVBoxLayout(this);
    lbOperator = new QListWidget(this);
    lbOperator->setObjectName(QStringLiteral("lbOperator"));
    root->addWidget(lbOperator);
    const auto buttons = AddButtonRow(this, root, {{QStringLiteral("btnOk"), QStringLiteral("确定(&O)")}, {QStringLiteral("btnCancel"), QStringLiteral("取消(&C)")}});
    btnOk = buttons[0];
    btnOk->setDefault(true);
    btnCancel = buttons[1];
    // Without a current row the button and the double click do nothing, so the dialog stays open.
    auto ok = [this] {
        if (lbOperator->currentRow() >= 0)
            accept();
    };
    connect(btnOk, &QPushButton::clicked, this, ok);
    connect(lbOperator, &QListWidget::itemDoubleClicked, this, ok);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 360);
}

// Returns false both when the query fails and when no other operator remains, so the caller shows
// the same message for either case.
bool TfrmSelectGetOperator::Load()
{
    lbOperator->clear();
    OperatorIDs.clear();
    if (!DataModule1)
        return false;
    TClientDataSet ds(this, QStringLiteral("dstGetOperator"));
    ds.ProviderName = QStringLiteral("QueryProvider2");
    ds.RemoteServer = DataModule1->ComConnect;
    // Starts negative, so a result the server never filled in counts as a failure.
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::OpenOperators, GetOperatorID(), GetCompanyID(), Var(result)) || result.toInt() < 0 ||
        !DataModule1->TryOpen(&ds))
        return false;
    const QString me = GetOperatorID();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // Trimmed so that padding around the stored id cannot defeat the comparison with the
        // current operator's id.
        const QString id = ds.FieldByName(QStringLiteral("PersonID"))->AsString().trimmed();
        // Skipped before either list grows, which keeps them aligned. If the current operator is
        // the second of three, row 1 shows the third operator and OperatorIDs[1] holds the
        // matching id.
        if (id == me)
            continue;
        OperatorIDs << id;
        lbOperator->addItem(ds.FieldByName(QStringLiteral("LongName"))->AsString());
    }
    if (lbOperator->count() > 0)
        lbOperator->setCurrentRow(0);
    return !OperatorIDs.isEmpty();
}

bool SelectTargetOperator(QString& OperatorID)
{
    // Cleared first, so the caller finds an empty id whenever the function returns false.
    OperatorID.clear();
    TfrmSelectGetOperator f;
    if (!f.Load()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("没有找到其他操作员！"), QStringLiteral("myok"));
        return false;
    }
    seam::ModalRequest req{QStringLiteral("SelectTargetOperator"), f.windowTitle(), QString(), QString(), QString(), {}};
    req.extra.insert(QStringLiteral("operators"), f.OperatorIDs);
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    // An answered id counts only if it is among the loaded operators; another value is treated as
    // a cancel.
    if (seam::modalScripted()) {
        // A script answers the operator id to choose (empty: cancelled).
        OperatorID = f.OperatorIDs.contains(answer.toString()) ? answer.toString() : QString();
        return !OperatorID.isEmpty();
    }
    if (!answer.toBool() || f.lbOperator->currentRow() < 0)
        return false;
    OperatorID = f.OperatorIDs.value(f.lbOperator->currentRow());
    return true;
}
