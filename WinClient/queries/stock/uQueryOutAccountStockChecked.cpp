/*
 * Builds and opens the count sheet of one off-account kind, and asks separately for a full or
 * partial count. The opener creates the form, fills its filters and then calls ShowQuery; LoadData
 * reads those filters, so they must be set first. Kind steers everything: kinds 9 and 10 use one
 * server call, one ledger and the type labels, the other kinds another call and ledger. Each row's
 * SelfID sits in the link grid, where drilling down, the ledger and the serial numbers read it for
 * the current row.
 */
#include "uQueryOutAccountStockChecked.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillSerials.h"
#include "uDataModule.h"
#include "uOffAccountLedgers.h"
#include "uOffAccountShared.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Read once when a sheet opens, so a sheet already open keeps the type name it started with.
QString ReplaceTypeName;

TfrmSelectCheckedType::TfrmSelectCheckedType(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmSelectCheckedType"));
    setWindowTitle(QStringLiteral("选择"));
    auto* v = new QVBoxLayout(this);
    rbFull = new QRadioButton(QStringLiteral("全部盘点"), this);
    rbPartial = new QRadioButton(QStringLiteral("部分盘点"), this);
    rbFull->setChecked(true);
    v->addWidget(rbFull);
    v->addWidget(rbPartial);
    auto* h = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOK->setDefault(true);
    // Without auto-default, Enter pressed while this button has the focus still goes to the
    // default button, the confirming one.
    btnCancel->setAutoDefault(false);
    h->addStretch(1);
    h->addWidget(btnOK);
    h->addWidget(btnCancel);
    v->addLayout(h);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // Cancelled starts true and is cleared only here, so Cancel, Esc and the window's close
        // button all count as cancelling.
        Cancelled = false;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Full is written only when the result is true; after a cancel the caller's value is unchanged.
bool SelectCheckedType(const QString& Name, bool& Full)
{
    TfrmSelectCheckedType d(QApplication::activeWindow());
    d.rbPartial->setText(d.rbPartial->text() + QStringLiteral("（") + Name + QStringLiteral("）"));
    // A scripted answer: "full", "partial", anything else cancels.
    const QVariant a = seam::askModal({QStringLiteral("SelectCheckedType"), d.windowTitle(), d.rbPartial->text(), QString(), QString(), {}},
                                      [&d] {
                                          d.exec();
                                          // A cancel gives an invalid QVariant, whose text is
                                          // empty, so it fails the test below just like an unknown
                                          // scripted answer.
                                          return d.Cancelled ? QVariant() : QVariant(d.rbFull->isChecked() ? QStringLiteral("full")
                                                                                                         : QStringLiteral("partial"));
                                      });
    if (a.toString() != QLatin1String("full") && a.toString() != QLatin1String("partial"))
        return false;
    Full = a.toString() == QLatin1String("full");
    return true;
}

namespace {

// The titles are plain UTF-8 bytes, so the caller converts them with fromUtf8. A kind without its
// own case gets the default title.
const char* sheetTitle(int Kind)
{
    switch (Kind) {
    case 4: return "发货业务库存盘点表";
    case 5: return "受托业务库存盘点表";
    case 9: return "账外库存业务库存盘点表";
    case 10: return "低值易耗品库存盘点表";
    default: return "委托业务库存盘点表";
    }
}

} // namespace

TfrmQueryOutAccountStockChecked::TfrmQueryOutAccountStockChecked(int AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQueryOutAccountStockChecked"));
    // An empty or failed load is meant to leave no window behind; the opener relies on this for
    // its return value.
    QueryOptions |= qoCloseOnFail;
    FormTitle = QString::fromUtf8(sheetTitle(Kind));
    lblCaption->setText(FormTitle);
    SetCaption(FormTitle);
    for (TTBItem* i : {tbDetail, tbSerialNo, tbRefresh, tbExit})
        i->setVisible(true);
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbSerialNo->ShowAs(SerialNoWord);
    lblType = new QLabel(QStringLiteral("账外业务类型："), this);
    lblTypeName = new QLabel(this);
    lblTypeName->setObjectName(QStringLiteral("lblTypeName"));
    // The cast gives null when the title panel has another kind of layout; the labels then exist
    // but are not placed in it.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->addWidget(lblType);
        tl->addWidget(lblTypeName);
    }
    // Only these two kinds pass TypeID to the server, so only they have a type to name.
    lblType->setVisible(Kind == 9 || Kind == 10);
    lblTypeName->setVisible(Kind == 9 || Kind == 10);
    connect(tbDetail, &QAction::triggered, this, [this] { OpenLedger(); });
    connect(tbSerialNo, &QAction::triggered, this, [this] { ShowSerials(); });
    resize(1000, 600);
}

void TfrmQueryOutAccountStockChecked::AddIndustryColumns()
{
    // Kind 1 gets 11 columns, 0 to cCost (10). The other kinds get 8, ending with cReferQuantity
    // (7), so the settlement and cost entries listed below lie past their count. The cost mask is
    // tested against the same count for this reason.
    ColumnCount = Kind == 1 ? cCost + 1 : cSettle;
    SetQueryColumns(this, {{cCode, QStringLiteral("商品编号"), QStringLiteral("CodeName"), dpString},
                           {cName, QStringLiteral("商品名称"), QStringLiteral("LongName"), dpString},
                           {cStandard, QStringLiteral("规格"), QStringLiteral("Standard"), dpString},
                           {cType, QStringLiteral("型号"), QStringLiteral("WareType"), dpString},
                           {cArea, QStringLiteral("产地"), QStringLiteral("ProducingArea"), dpString},
                           {cUnit, QStringLiteral("单位"), QStringLiteral("Unit1"), dpString},
                           {cQuantity, QStringLiteral("数量"), QStringLiteral("Quantity"), dpQuantity},
                           {cReferQuantity, QStringLiteral("参考数量"), QStringLiteral("ReferQuantity"), dpQuantity},
                           {cSettle, QStringLiteral("结算金额"), QStringLiteral("TaxAtion"), dpCurrency},
                           {cCost, QStringLiteral("成本金额"), QStringLiteral("CostSumTo"), dpCurrency}});
    // The row number has no dataset field, so it is not in the list above and gets its caption
    // here.
    ColCaptions[cNo] = QStringLiteral("序号");
    ColHidden[cReferQuantity] = !GetSysConfig(24);
    // The server sends the cost only with the cost right: without it the column reads "..."
    // rather than a cost of 0.
    if (cCost < ColumnCount)
        ColMasked[cCost] = !CheckRight(529, 1, false);
    // The link columns carry keys rather than figures for reading; the lSelfID column must stay
    // filled, since every drill-down starts from it.
    LinkColumnCount = lColumns;
    LinkFieldNames[lRecNo] = QStringLiteral("RecNo");
    LinkFieldNames[lSelfID] = QStringLiteral("SelfID");
    TfrmBaseQueryForm::AddIndustryColumns();
}

bool TfrmQueryOutAccountStockChecked::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return false;
    QueryDataSet->Close();
    // Starts at a failing value, so a call that leaves it untouched is not taken for a success.
    int result = -1;
    // "00001" becomes "00001%", which matches the item and all below it; an empty IdPrefix becomes
    // "%" alone and matches every ware.
    const QString prefix = IdPrefix + QLatin1Char('%');
    // The two calls differ in the last filter: TypeID for kinds 9 and 10, Kind itself for the
    // rest, where TypeID is not used.
    const bool called = Kind == 9 || Kind == 10
        ? DataModule1->TryCall(disp::QueryReplaceCheckSheet, GetOperatorID(), CompanyID, prefix, ClientID, TypeID, Var(result))
        : DataModule1->TryCall(disp::QueryConsignmentCheckSheet, GetOperatorID(), CompanyID, prefix, ClientID, Kind, Var(result));
    // A result of 0 counts as a failure too, the same as a call that did not get through.
    if (!called || result <= 0)
        return false;
    // The dataset must know its connection before TryOpen fetches the rows through it.
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// A row without a SelfID, such as a blank one, has nothing to open. OpenLedger repeats the test
// because the toolbar button calls it directly.
bool TfrmQueryOutAccountStockChecked::CanDrillDown() { return !MainGrid->LinkGrid()->GetCellByColID(lSelfID, MainGrid->Row()).trimmed().isEmpty(); }

void TfrmQueryOutAccountStockChecked::OpenDetail() { OpenLedger(); }

void TfrmQueryOutAccountStockChecked::OpenLedger()
{
    const QString id = MainGrid->LinkGrid()->GetCellByColID(lSelfID, MainGrid->Row()).trimmed();
    if (id.isEmpty())
        return;
    QString from, to;
    // Leaving the range question ends the action with no ledger and no message.
    if (!AskLedgerRange(this, from, to))
        return;
    // Only the ledger of kinds 9 and 10 reports whether it had rows. For the other kinds this
    // stays true, so the message below does not appear.
    bool shown = true;
    if (Kind == 9 || Kind == 10)
        shown = ShowQueryInvoiceWareDetail(id, from, to, CompanyID, Kind, ClientID, TypeID);
    else
        ShowQueryConsignmentStockDetail(ModuleID, QString::number(Kind), id, ClientID, from, to,
                                        MainGrid->GetCellByColID(cName, MainGrid->Row()).trimmed(), CompanyID);
    if (!shown)
        ShowMsg(QStringLiteral("库存盘点表"), QStringLiteral("无该类商品明细！"), QStringLiteral("myok"));
}

void TfrmQueryOutAccountStockChecked::ShowSerials()
{
    if (!CheckRight(587, 1, true))
        return;
    // Needed only as an argument for SelectSerialNo; nothing here reads it afterwards.
    QString list;
    SelectSerialNo(QStringLiteral("StockEntrust"), 0, MainGrid->LinkGrid()->GetCellByColID(lSelfID, MainGrid->Row()).trimmed(), QString(),
                   ClientID, 0, Kind, list, CompanyID);
}

bool ShowQueryOutAccountStockChecked(const QString& IdPrefix, const QString& ClassName, const QString& TypeID, const QString& ClientID,
                                     int Kind, const QString& CompanyID)
{
    auto* f = new TfrmQueryOutAccountStockChecked(Kind);
    // No one keeps the form: it deletes itself when closed, so the plain pointer may dangle once
    // ShowQuery has run.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->CompanyID = CompanyID;
    if (!ClassName.trimmed().isEmpty())
        f->FormTitle += QStringLiteral("【") + ClassName.trimmed() + QStringLiteral("】");
    f->IdPrefix = IdPrefix.trimmed();
    f->TypeID = TypeID;
    f->ClientID = ClientID;
    f->lblTypeName->setText(ReplaceTypeName);
    // ShowQuery can close and so delete the form. The QPointer then turns null, and the last line
    // can test it where f itself could not be touched.
    QPointer<TfrmQueryOutAccountStockChecked> alive(f);
    f->ShowQuery(0, QString(), QString(), QStringLiteral("00000"));
    return alive && alive->isVisible();
}
