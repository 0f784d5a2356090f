/*
 * Edits the opening consignment figures of one row and keeps quantity, prices and amounts in step
 * while the user moves between the fields. Focus events drive it: FocusIn notes the text in
 * m_entered, FocusOut calls EditLeft, which rounds the text, compares it with m_entered and, on a
 * change, lets one of the openingaccounts rules adjust a TEntrustBox that show writes back. The
 * texts of the edits hold the figures; Figures reads them afresh each time. EditOpeningEntrustRow
 * loads the box, runs it and copies the results out after CheckInput has passed.
 */
#include "uEditStockNumberIni.h"
#include "uBillSerials.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using namespace openingaccounts;

TfrmEditStockNumberIni::TfrmEditStockNumberIni(int AKind, bool AStrictSerial) : Kind(AKind), StrictSerial(AStrictSerial)
{
    setObjectName(QStringLiteral("frmEditStockNumberIni"));
    setWindowTitle(QStringLiteral("录入期初库存"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const bool out = Kind == 1;
    // Each entry holds the addresses of two members, so the loop can create the widgets and store
    // them in their fields. The order of the entries is the order of the grid rows, and Kind 1
    // changes the captions of the price and the amount.
    const struct
    {
        QLabel** label;
        TExEdit** edit;
        const char* labelName;
        const char* editName;
        QString caption;
    } fields[] = {
        {&lblQuantity, &edtQuantity, "lblQuantity", "edtQuantity", QStringLiteral("期初数量：")},
        {&lblReferQuantity, &edtReferQuantity, "lblReferQuantity", "edtReferQuantity", QStringLiteral("参考数量：")},
        {&lblTaxPrice, &edtTaxPrice, "lblTaxPrice", "edtTaxPrice", out ? QStringLiteral("发货单价") : QStringLiteral("收货单价")},
        {&lblTaxSumTo, &edtTaxSumTo, "lblTaxSumTo", "edtTaxSumTo", out ? QStringLiteral("发货金额") : QStringLiteral("收货金额")},
        {&lblTax, &edtTax, "lblTax", "edtTax", QStringLiteral("税    率：")},
        {&lblCostPrice, &edtCostPrice, "lblCostPrice", "edtCostPrice", QStringLiteral("成本单价：")},
        {&lblCostSumTo, &edtCostSumTo, "lblCostSumTo", "edtCostSumTo", QStringLiteral("成本金额：")},
    };
    int row = 0;
    for (const auto& f : fields) {
        *f.label = new QLabel(f.caption, this);
        (*f.label)->setObjectName(QString::fromLatin1(f.labelName));
        *f.edit = new TExEdit(this);
        (*f.edit)->setObjectName(QString::fromLatin1(f.editName));
        (*f.edit)->setMaxLength(20);
        (*f.edit)->SetAlignment(taRightJustify);
        (*f.edit)->setText(QStringLiteral("0"));
        (*f.edit)->installEventFilter(this);
        grid->addWidget(*f.label, row, 0);
        grid->addWidget(*f.edit, row, 1);
        ++row;
    }
    root->addLayout(grid);
    Ok_Button = new QPushButton(QStringLiteral("确定"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("取消"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    Ok_Button->setAutoDefault(false);
    Cancel_Button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    root->addLayout(buttons);
    // The tax rate is not asked; goods consigned in carry no cost of their own.
    lblTax->setVisible(false);
    edtTax->setVisible(false);
    lblCostPrice->setVisible(out);
    edtCostPrice->setVisible(out);
    lblCostSumTo->setVisible(out);
    edtCostSumTo->setVisible(out);
    // With strict serials the quantity cannot be typed; it changes through EditSerials, so it
    // follows the count of the numbers.
    edtQuantity->setReadOnly(StrictSerial);
    edtQuantity->Button()->SetVisible(StrictSerial);
    edtQuantity->OnButtonClick = [this](QObject*) { EditSerials(); };
    // When this setting is off the reference quantity is merely hidden: its edit still holds the
    // loaded value, which is handed back on confirmation.
    const bool refer = GetSysConfig(24);
    lblReferQuantity->setVisible(refer);
    edtReferQuantity->setVisible(refer);
    // Enter moves with focusNextChild, so this chain is also the path of the Enter key. Qt passes
    // over hidden widgets, so the chain may name edits that are not shown.
    setTabOrder(edtQuantity, edtReferQuantity);
    setTabOrder(edtReferQuantity, edtTaxPrice);
    setTabOrder(edtTaxPrice, edtTaxSumTo);
    setTabOrder(edtTaxSumTo, edtCostPrice);
    setTabOrder(edtCostPrice, edtCostSumTo);
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (CheckInput())
            accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    adjustSize();
}

// Leaves the reference quantity and the tax rate alone, as neither is written from the box.
// Setting the texts starts no recalculation, since that hangs on focus events and EditLeft, not on
// text changes.
void TfrmEditStockNumberIni::show(const TEntrustBox& b)
{
    edtQuantity->setText(RoundToKindStr(vkQty, b.Quantity));
    edtTaxPrice->setText(RoundToKindStr(vkPrice, b.TaxPrice));
    edtTaxSumTo->setText(RoundToKindStr(vkSum, b.TaxSumTo));
    edtCostPrice->setText(RoundToKindStr(vkPrice, b.CostPrice));
    edtCostSumTo->setText(RoundToKindStr(vkSum, b.CostSumTo));
}

TEntrustBox TfrmEditStockNumberIni::Figures() const
{
    TEntrustBox b;
    b.Quantity = RoundToKind(vkQty, StrToFloatDef0(edtQuantity->text()));
    b.TaxPrice = RoundToKind(vkPrice, StrToFloatDef0(edtTaxPrice->text()));
    b.TaxSumTo = RoundToKind(vkSum, StrToFloatDef0(edtTaxSumTo->text()));
    b.CostPrice = RoundToKind(vkPrice, StrToFloatDef0(edtCostPrice->text()));
    b.CostSumTo = RoundToKind(vkSum, StrToFloatDef0(edtCostSumTo->text()));
    return b;
}

// The amounts are given and the prices derived: quantity 4 with amount 10 gives price 2.5. At
// quantity 0 nothing can be divided, and the amount itself stands as the price.
void TfrmEditStockNumberIni::Load(double Qty, double RefQty, double TaxSumTo, double CostSumTo, double TaxRate)
{
    TEntrustBox b;
    b.Quantity = RoundToKind(vkQty, Qty);
    b.TaxSumTo = RoundToKind(vkSum, TaxSumTo);
    b.CostSumTo = RoundToKind(vkSum, CostSumTo);
    b.TaxPrice = b.Quantity != 0 ? RoundToKind(vkPrice, b.TaxSumTo / b.Quantity) : b.TaxSumTo;
    b.CostPrice = b.Quantity != 0 ? RoundToKind(vkPrice, b.CostSumTo / b.Quantity) : b.CostSumTo;
    show(b);
    edtReferQuantity->setText(RoundToKindStr(vkQty, RefQty));
    edtTax->setText(RoundToKindStr(vkTax, TaxRate));
    edtQuantity->setFocus();
}

void TfrmEditStockNumberIni::EditLeft(TExEdit* Edit)
{
    const int kind = Edit == edtQuantity || Edit == edtReferQuantity ? vkQty
                     : Edit == edtTax                                 ? vkTax
                     : Edit == edtTaxPrice || Edit == edtCostPrice    ? vkPrice
                                                                      : vkSum;
    // Rounding the text first makes a number retyped in another form equal to the noted one.
    // Without the comparison below, merely passing through a field could shift figures: with
    // prices kept to two decimals, quantity 3 and amount 10 give 3.33, and recalculating from that
    // price would turn the amount into 9.99.
    Edit->setText(RoundToKindStr(kind, StrToFloatDef0(Edit->text())));
    // For the reference quantity it is the quantity's text that is compared, here and wherever
    // m_entered is set, so a new reference quantity alone recalculates nothing.
    const QString now = (Edit == edtReferQuantity ? edtQuantity : Edit)->text();
    if (Edit == edtTax || now == m_entered)
        return;
    TEntrustBox b = Figures();
    if (Edit == edtQuantity || Edit == edtReferQuantity)
        QuantityChanged(b);
    else if (Edit == edtTaxPrice)
        TaxPriceChanged(b);
    else if (Edit == edtTaxSumTo)
        TaxSumChanged(b);
    else if (Edit == edtCostPrice)
        CostPriceChanged(b);
    else if (Edit == edtCostSumTo)
        CostSumChanged(b);
    show(b);
    // Marks this value as worked through, so that leaving the quantity again with the same text
    // does not recalculate.
    m_entered = now;
}

void TfrmEditStockNumberIni::Type(TExEdit* Edit, const QString& Text)
{
    m_entered = (Edit == edtReferQuantity ? edtQuantity : Edit)->text();
    Edit->setText(Text);
    EditLeft(Edit);
}

// Works on copies of the list and the count, so a cancelled entry changes nothing.
void TfrmEditStockNumberIni::EditSerials()
{
    double count = StrToFloatDef0(edtQuantity->text());
    QString list = SerialList;
    if (!InputSerialNos(QStringLiteral("StockEntrust"), -1, -1, list, count, QString(), QString(), QString(), 0, 0, false, 0))
        return;
    SerialList = list;
    // The old text must be noted before the new count is written; otherwise EditLeft would see no
    // change and leave the amounts at the old quantity.
    m_entered = edtQuantity->text();
    edtQuantity->setText(RoundToKindStr(vkQty, count));
    EditLeft(edtQuantity);
}

bool TfrmEditStockNumberIni::CheckInput()
{
    // The cost is demanded for Kind 1 alone, where its edits are visible.
    const TEntrustBox b = Figures();
    const QString why = CheckEntrustBox(b.Quantity, b.TaxSumTo, b.CostSumTo, Kind == 1);
    if (why.isEmpty())
        return true;
    ShowMsg(QStringLiteral("错误"), why, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    edtQuantity->setFocus();
    return false;
}

// The focus events are noted but not consumed, so the edits still handle them. A double click on
// the quantity opens the serial entry whether or not serials are strict.
bool TfrmEditStockNumberIni::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* edit = qobject_cast<TExEdit*>(Watched);
    if (edit && Event->type() == QEvent::FocusIn)
        m_entered = (edit == edtReferQuantity ? edtQuantity : edit)->text();
    if (edit && Event->type() == QEvent::FocusOut)
        EditLeft(edit);
    if (Watched == edtQuantity && Event->type() == QEvent::MouseButtonDblClick) {
        EditSerials();
        return true;
    }
    if (edit && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A strict quantity is read-only, so Enter opens the serial entry there instead of
            // moving on.
            if (edit == edtQuantity && StrictSerial)
                EditSerials();
            else
                focusNextChild();
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

// The caller's figures and serial list are written only after confirmation; until then the box
// works on its own copies.
bool EditOpeningEntrustRow(const QString&, const QString&, double& Qty, void*& SizeColor, QString& SerialList, int Kind,
                           bool StrictSerial, double& CostSumTo, double& TaxSumTo, double& TaxRate, double& RefQty)
{
    TfrmEditStockNumberIni f(Kind, StrictSerial);
    f.SerialList = SerialList;
    f.Load(Qty, RefQty, TaxSumTo, CostSumTo, TaxRate);
    const QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(&f)}};
    const QVariant answer = seam::askModal({QStringLiteral("EditOpeningEntrustRow"), f.windowTitle(), QString(), QString(), QString(), extra},
                                           [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    // A scripted answer confirms through the box's own checks, as its button does.
    if (!answer.toBool() || (seam::modalScripted() && !f.CheckInput()))
        return false;
    const TEntrustBox b = f.Figures();
    SerialList = f.SerialList;
    Qty = b.Quantity;
    RefQty = RoundToKind(vkQty, StrToFloatDef0(f.edtReferQuantity->text()));
    TaxRate = RoundToKind(vkTax, StrToFloatDef0(f.edtTax->text()));
    TaxSumTo = b.TaxSumTo;
    // Needs the rate read back just above. For Kind 5 an amount of 113 at 13 percent hands back a
    // cost of 100; for Kind 1 the typed cost goes back.
    CostSumTo = HandedBackCost(Kind, b.CostSumTo, b.TaxSumTo, TaxRate);
    (void)SizeColor;
    return true;
}
