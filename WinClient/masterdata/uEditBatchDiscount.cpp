/*
 * Turns one form's entries into a list of UPDATE statements and sends them as a single unit. The
 * form collects its widgets into a TEntries, Statements drops the entries that mean "unchanged"
 * and builds SQL for the rest, and Apply runs that SQL between BeginSaveGroup and EndSaveGroup.
 * ClassID decides which wares are touched, so it has to be set before Apply runs. The dialog
 * closes as accepted only when Apply reports success.
 */
#include "uEditBatchDiscount.h"
#include "Dispatch.h"
#include "uBasicInfoSimpleEdit.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace batchdiscount {

// A blank ClassID gives an empty list, so no statement is ever built without a class condition.
// Apply shows the same "nothing to change" message for that as for entries that are all unchanged.
QStringList Statements(const QString& ClassID, const TEntries& E)
{
    QStringList out;
    const QString id = ClassID.trimmed();
    if (id.isEmpty())
        return out;
    // The prefix match is what covers the subtree: class 00001 gives LIKE '00001%', which matches
    // the class itself and every SelfID that begins with it. The root takes the other branch,
    // which matches every row except the root's own.
    const QString where = id == QLatin1String("00000") ? QStringLiteral("SelfID <> '00000'")
                                                       : QStringLiteral("SelfID LIKE '%1%'").arg(QuotedSqlText(id));
    // A negative or unreadable entry leaves its field as it is.
    auto put = [&](const char* field, const QString& text, double scale) {
        // Zero passes this test and is written; only negative or unparsable text is skipped. That
        // is why "-1" can stand for "unchanged".
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || v < 0)
            return;
        // The three markers are filled in one arg call, so the percent sign inside the condition
        // is not taken for a marker.
        out << QStringLiteral("UPDATE AAAAAFT SET %1 = %2 WHERE %3").arg(QLatin1String(field), RoundToKindStr(4, v / scale), where);
    };
    // Member discounts are stored on the scale they are typed in. The temporary byte array holding
    // the field name lives until put returns, so put must not keep the pointer.
    for (int i = 0; i < 5; ++i)
        put(QStringLiteral("VipMemberDis%1").arg(i + 1).toLatin1().constData(), E.Vip[i], 1);
    // Purchase and sale discounts are typed as percentages and stored as fractions: 85 becomes
    // 0.85.
    put("BuyDiscount", E.Buy, 100);
    put("SaleDiscount", E.Sale, 100);
    // Index 0 is "unchanged", so the stored value is the index less one: 1 stores 0 and 2 stores
    // 1. The commission type below works the same way, with 1 to 3 storing 0 to 2. Reordering the
    // combo items would change what is stored.
    if (E.Integral > 0)
        out << QStringLiteral("UPDATE AAAAAFT SET IsWareIntegral = %1 WHERE %2").arg(E.Integral - 1).arg(where);
    put("WareIntegralValue", E.IntegralValue, 1);
    if (E.PercentType > 0)
        out << QStringLiteral("UPDATE AAAAAFT SET PercentAgeType = %1 WHERE %2").arg(E.PercentType - 1).arg(where);
    put("SaleBounty", E.Bounty, 1);
    return out;
}

} // namespace batchdiscount

TfrmEditBatchDiscount::TfrmEditBatchDiscount(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmEditBatchDiscount"));
    setWindowTitle(QStringLiteral("批量编辑折扣"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [&](const QString& name, const QString& label) {
        auto* e = new QLineEdit(QStringLiteral("-1"), this);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    for (int i = 0; i < 5; ++i)
        edtVipMemberDis[i] = edit(QStringLiteral("edtVipMemberDis%1").arg(i + 1), QStringLiteral("会员折扣%1：").arg(i + 1));
    edtBuyDiscount = edit(QStringLiteral("edtBuyDiscount"), QStringLiteral("进货折扣："));
    edtSaleDiscount = edit(QStringLiteral("edtSaleDiscount"), QStringLiteral("销售折扣："));
    cbxIsWareIntegral = new QComboBox(this);
    cbxIsWareIntegral->setObjectName(QStringLiteral("cbxIsWareIntegral"));
    cbxIsWareIntegral->addItems({QStringLiteral("不变动"), QStringLiteral("不积分"), QStringLiteral("积　分")});
    form->addRow(QStringLiteral("是否积分："), cbxIsWareIntegral);
    edtWareIntegralValue = edit(QStringLiteral("edtWareIntegralValue"), QStringLiteral("会员积分："));
    cbPercentAgeType = new QComboBox(this);
    cbPercentAgeType->setObjectName(QStringLiteral("cbPercentAgeType"));
    cbPercentAgeType->addItems({QStringLiteral("不变动"), QStringLiteral("不提成"), QStringLiteral("定额"), QStringLiteral("定率")});
    form->addRow(QStringLiteral("提成类别："), cbPercentAgeType);
    auto* bountyLabel = new QLabel(QStringLiteral("提成比率："), this);
    edtSaleBounty = new QLineEdit(QStringLiteral("-1"), this);
    edtSaleBounty->setObjectName(QStringLiteral("edtSaleBounty"));
    form->addRow(bountyLabel, edtSaleBounty);
    root->addLayout(form);
    root->addWidget(new QLabel(QStringLiteral("提示:值为-1或\"不变动\"时表示不变更原值"), this));
    // Ok_Button gets its value here, so this call must stay ahead of the connect that uses it.
    AddEditorButtons(this, root, QStringLiteral("确定"), Ok_Button, Cancel_Button);
    // The figure applies only to the commission types at index 2 (an amount) and 3 (a rate). Its
    // visibility also carries data: Entries ignores the text while the edit is hidden.
    auto showBounty = [this, bountyLabel] {
        const int t = cbPercentAgeType->currentIndex();
        bountyLabel->setVisible(t == 2 || t == 3);
        edtSaleBounty->setVisible(t == 2 || t == 3);
        bountyLabel->setText(t == 2 ? QStringLiteral("提成金额：") : QStringLiteral("提成比率："));
    };
    connect(cbPercentAgeType, &QComboBox::currentIndexChanged, this, showBounty);
    // The combo got its first index before the connect, so the starting state has to be set by
    // hand.
    showBounty();
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    resize(320, 420);
    FormCreate();
}

batchdiscount::TEntries TfrmEditBatchDiscount::Entries() const
{
    batchdiscount::TEntries e;
    for (int i = 0; i < 5; ++i)
        e.Vip[i] = edtVipMemberDis[i]->text();
    e.Buy = edtBuyDiscount->text();
    e.Sale = edtSaleDiscount->text();
    e.Integral = cbxIsWareIntegral->currentIndex();
    e.IntegralValue = edtWareIntegralValue->text();
    e.PercentType = cbPercentAgeType->currentIndex();
    // isVisibleTo asks whether the edit would show if the form did, so this also works before the
    // form is opened. A figure typed and then hidden by another commission type is sent as "-1",
    // that is, not at all.
    e.Bounty = edtSaleBounty->isVisibleTo(this) ? edtSaleBounty->text() : QStringLiteral("-1");
    return e;
}

bool TfrmEditBatchDiscount::Apply()
{
    const QStringList statements = batchdiscount::Statements(ClassID, Entries());
    if (statements.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("没有需要修改的折扣！"), QStringLiteral("myok"));
        return false;
    }
    // All of the class's changes or none: one save group.
    int result = -1;
    // Without a DataModule1 ok is false, so the loop below stops before it dereferences the
    // pointer.
    bool ok = DataModule1 && DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), GetCompanyID(), Var(result)) && result >= 0;
    for (const QString& sql : statements) {
        if (!ok)
            break;
        // Reset for each statement, so a result left from the previous one cannot pass for
        // success.
        result = -1;
        ok = DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) && result >= 0;
    }
    // The group is ended after a failure too, with 0 in place of 1 to say that the changes are not
    // to be kept. A negative answer here counts as failure even when each statement succeeded.
    int ended = -1;
    if (DataModule1)
        DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), GetCompanyID(), ok ? 1 : 0, Var(ended));
    if (!ok || ended < 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("批量修改商品折扣失败，没有修改任何商品！"), QStringLiteral("myok"));
        return false;
    }
    ShowMsg(QStringLiteral("提示信息"), QStringLiteral("批量修改商品折扣成功，请进入商品分类查看或手动刷新！"), QStringLiteral("myok"));
    return true;
}

void EditBatchDiscount(const QString& ClassID)
{
    TfrmEditBatchDiscount f;
    f.ClassID = ClassID;
    f.exec();
}
