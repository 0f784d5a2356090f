/*
 * Edits opening figures in one modal box: a ware's stock in mode 'P', receivables and payables in
 * any other mode. The constructor builds both panels and shows one of them; Load fills its edits,
 * and from then on their texts are the working state. In stock mode, leaving an edit lets
 * LeaveQuantityOrPrice or LeaveAmount rework quantity, price and amount together.
 * ShowCustomerPriceModify must set the ware, store and serial members before Load, and it copies
 * the results out only once CheckInput has passed.
 */
#include "uEditCustomerPriceModify.h"
#include "uBillSerials.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uMoreUnitQtyInput.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace openingstock;

namespace {

void refuse(const QString& Text)
{
    ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

} // namespace

// Both panels are built whatever the mode, so every label and edit pointer is valid even while its
// panel is hidden.
TfrmEditCustomerPriceModify::TfrmEditCustomerPriceModify(QChar AMode) : Mode(AMode)
{
    setObjectName(QStringLiteral("frmEditCustomerPriceModify"));
    auto* root = new QVBoxLayout(this);
    // Builds one group of four label and edit rows and returns the widgets through the two arrays;
    // names and captions must therefore hold four entries each, in the same order.
    auto panel = [this, root](const char* name, QGroupBox*& group, const QString& title, QLabel** labels, TExEdit** edits,
                              const char* const* labelNames, const char* const* editNames, const QStringList& captions) {
        auto* p = new QFrame(this);
        p->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        group = new QGroupBox(title, p);
        auto* g = new QGridLayout(group);
        for (int i = 0; i < 4; ++i) {
            labels[i] = new QLabel(captions.at(i), group);
            labels[i]->setObjectName(QString::fromLatin1(labelNames[i]));
            edits[i] = new TExEdit(group);
            edits[i]->setObjectName(QString::fromLatin1(editNames[i]));
            edits[i]->setMaxLength(20);
            edits[i]->SetAlignment(taRightJustify);
            // eventFilter depends on this for leaving an edit, for Enter and for the double click.
            edits[i]->installEventFilter(this);
            g->addWidget(labels[i], i, 0);
            g->addWidget(edits[i], i, 1);
        }
        l->addWidget(group);
        root->addWidget(p);
        return p;
    };
    {
        QLabel* labels[4];
        TExEdit* edits[4];
        // The order is that of the rows on screen, not of the numbers: index 1 is Edit6, the
        // reference quantity, which stands between quantity and price. The assignments below have
        // to follow the same order.
        static const char* const ln[4] = {"Label3", "Label6", "Label4", "Label5"};
        static const char* const en[4] = {"Edit3", "Edit6", "Edit4", "Edit5"};
        WareInfo_Panel = panel("WareInfo_Panel", GroupBox1, QStringLiteral("请录入期初库存："), labels, edits, ln, en,
                               {QStringLiteral("期初数量："), QStringLiteral("参考数量："), QStringLiteral("成本单价："), QStringLiteral("库存金额：")});
        Label3 = labels[0], Label6 = labels[1], Label4 = labels[2], Label5 = labels[3];
        Edit3 = edits[0], Edit6 = edits[1], Edit4 = edits[2], Edit5 = edits[3];
    }
    {
        QLabel* labels[4];
        TExEdit* edits[4];
        static const char* const ln[4] = {"Label7", "Label8", "Label9", "Label10"};
        static const char* const en[4] = {"Edit7", "Edit8", "Edit9", "Edit10"};
        RPInfo_Panel = panel("RPInfo_Panel", GroupBox2, QStringLiteral("请录入期初应收款和应付款: "), labels, edits, ln, en,
                             {QStringLiteral("  应收款: "), QStringLiteral("  应付款: "), QStringLiteral("  预收款: "), QStringLiteral("  预付款: ")});
        Label7 = labels[0], Label8 = labels[1], Label9 = labels[2], Label10 = labels[3];
        Edit7 = edits[0], Edit8 = edits[1], Edit9 = edits[2], Edit10 = edits[3];
    }
    auto* bottom = new QHBoxLayout;
    bbUnitGrid = new QPushButton(QStringLiteral("辅助数量"), this);
    bbUnitGrid->setObjectName(QStringLiteral("bbUnitGrid"));
    Ok_Button = new QPushButton(QStringLiteral("确定"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("退出"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    bottom->addWidget(bbUnitGrid);
    bottom->addStretch();
    bottom->addWidget(Ok_Button);
    bottom->addWidget(Cancel_Button);
    root->addLayout(bottom);
    // No button may act as the dialog's default, so Enter does not confirm the box by way of one
    // of them.
    Ok_Button->setAutoDefault(false);
    Cancel_Button->setAutoDefault(false);
    bbUnitGrid->setAutoDefault(false);
    // Stays hidden until Load learns that the ware's quantity comes from serial numbers.
    Edit3->Button()->SetVisible(false);
    Edit3->OnButtonClick = [this](QObject*) { EditSerials(); };
    connect(bbUnitGrid, &QPushButton::clicked, this, [this] { bbUnitGridClick(); });
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (CheckInput())
            accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    const bool stock = Mode == QLatin1Char('P');
    WareInfo_Panel->setVisible(stock);
    RPInfo_Panel->setVisible(!stock);
    bbUnitGrid->setVisible(stock);
    setWindowTitle(stock ? QStringLiteral("期初库存商品录入") : QStringLiteral("期初应收应付录入"));
    FormCreate();
}

// The meaning of the five values depends on the mode. Stock takes quantity, reference quantity,
// price and amount from V1 to V4 and ignores V5; the other mode takes V1, V2, V4 and V5 and skips
// V3. Values must keep the same mapping. StrictSerial has to be set before this call, since it
// decides whether the quantity can be typed.
void TfrmEditCustomerPriceModify::Load(double V1, double V2, double V3, double V4, double V5)
{
    if (Mode == QLatin1Char('P')) {
        // The first argument picks the decimals: 1 for quantities, 2 for prices, 3 for amounts.
        Edit3->setText(RoundToKindStr(1, V1));
        Edit6->setText(RoundToKindStr(1, V2));
        Edit4->setText(RoundToKindStr(2, V3));
        Edit5->setText(RoundToKindStr(3, V4));
        // A strict-serial ware's quantity is the count of its serial numbers.
        Edit3->setReadOnly(StrictSerial);
        Edit3->Button()->SetVisible(StrictSerial);
        bbUnitGrid->setVisible(!StrictSerial);
        // The setting only hides the reference quantity; Edit6 still holds V2, so Values returns
        // it (rounded) even when the user never saw it.
        const bool refer = GetSysConfig(24);
        Label6->setVisible(refer);
        Edit6->setVisible(refer);
        Edit3->setFocus();
        return;
    }
    Edit7->setText(RoundToKindStr(3, V1));
    Edit8->setText(RoundToKindStr(3, V2));
    Edit9->setText(RoundToKindStr(3, V4));
    Edit10->setText(RoundToKindStr(3, V5));
    Edit7->setFocus();
}

// Leaves out the reference quantity, so the recalculation on leaving an edit never changes Edit6.
TStockBoxTexts TfrmEditCustomerPriceModify::texts() const
{
    return {Edit3->text(), Edit4->text(), Edit5->text()};
}

void TfrmEditCustomerPriceModify::show(const TStockBoxTexts& t)
{
    Edit3->setText(t.Quantity);
    Edit4->setText(t.Price);
    Edit5->setText(t.Amount);
}

// The rule gets all three texts by reference and may change more than the one just left, so all
// three are written back. Besides the focus change, the serial and unit boxes call this after
// setting texts themselves.
void TfrmEditCustomerPriceModify::Edit3Exit()
{
    TStockBoxTexts t = texts();
    LeaveQuantityOrPrice(t);
    show(t);
}

void TfrmEditCustomerPriceModify::Edit5Exit()
{
    TStockBoxTexts t = texts();
    LeaveAmount(t);
    show(t);
}

// Works on copies, so cancelling the serial box leaves both the list and the quantity as they
// were. On confirmation the two are replaced together, which keeps the quantity in step with the
// list.
void TfrmEditCustomerPriceModify::EditSerials()
{
    double count = StrToFloatDef0(Edit3->text());
    QString list = SerialList;
    if (!InputSerialNos(QStringLiteral("StockWare"), -1, -1, list, count, QString(), QString(), QString(), 0, 0, false, 0))
        return;
    SerialList = list;
    Edit3->setText(RoundToKindStr(1, count));
    // Setting the text raises no focus event, so the recalculation is called by hand.
    Edit3Exit();
}

// The unit box can return a new price as well as a new quantity, so both are put back before one
// recalculation. Load hides its button for strict-serial wares, whose quantity must come from the
// serial list.
void TfrmEditCustomerPriceModify::bbUnitGridClick()
{
    double quantity = StrToFloatDef0(Edit3->text()), price = StrToFloatDef0(Edit4->text());
    if (!InputMoreUnitQty(0, WareID, StoreID, QString(), quantity, price))
        return;
    Edit3->setText(RoundToKindStr(1, quantity));
    Edit4->setText(RoundToKindStr(2, price));
    Edit3Exit();
}

// Both check functions answer with the reason for refusal, and an empty text means accepted.
// Returning false keeps the box open with the entries untouched.
bool TfrmEditCustomerPriceModify::CheckInput()
{
    if (Mode == QLatin1Char('P')) {
        // The amount tested comes from BoxAmount, the same call Values uses, so the checked figure
        // and the returned one agree.
        const QString why = CheckStockBox(StrToFloatDef0(Edit3->text()), BoxAmount(texts()), GetSysConfig(18));
        if (why.isEmpty())
            return true;
        refuse(why);
        Edit3->setFocus();
        return false;
    }
    const QString why = CheckReceivableBox(StrToFloatDef0(Edit7->text()), StrToFloatDef0(Edit8->text()), StrToFloatDef0(Edit9->text()),
                                           StrToFloatDef0(Edit10->text()), BothSidesNetted);
    if (why.isEmpty())
        return true;
    refuse(why);
    return false;
}

// The counterpart of Load. V5 in stock mode and V3 in the other mode are not written, so the
// caller's values there survive.
void TfrmEditCustomerPriceModify::Values(double& V1, double& V2, double& V3, double& V4, double& V5) const
{
    if (Mode == QLatin1Char('P')) {
        V1 = RoundToKind(1, StrToFloatDef0(Edit3->text()));
        V2 = RoundToKind(1, StrToFloatDef0(Edit6->text()));
        V3 = RoundToKind(2, StrToFloatDef0(Edit4->text()));
        V4 = BoxAmount(texts());
        return;
    }
    V1 = RoundToKind(3, StrToFloatDef0(Edit7->text()));
    V2 = RoundToKind(3, StrToFloatDef0(Edit8->text()));
    V4 = RoundToKind(3, StrToFloatDef0(Edit9->text()));
    V5 = RoundToKind(3, StrToFloatDef0(Edit10->text()));
}

bool TfrmEditCustomerPriceModify::eventFilter(QObject* Watched, QEvent* Event)
{
    // Does not return here: the edit still needs its own focus-out handling after the
    // recalculation.
    if (Mode == QLatin1Char('P') && Event->type() == QEvent::FocusOut) {
        if (Watched == Edit3 || Watched == Edit6 || Watched == Edit4)
            Edit3Exit();
        else if (Watched == Edit5)
            Edit5Exit();
    }
    // Reaches the serial list even while the quantity is read-only, and for wares without strict
    // serials too.
    if (Watched == Edit3 && Event->type() == QEvent::MouseButtonDblClick) {
        EditSerials();
        return true;
    }
    if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A strict-serial quantity cannot be typed, so Enter opens the serial box there
            // instead of moving to the next field.
            if (Watched == Edit3 && StrictSerial)
                EditSerials();
            else
                focusNextChild();
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

// V1 to V5 and SerialList carry values in both directions and stay unchanged when the box is
// cancelled or refused. SizeColor is neither read nor written.
bool ShowCustomerPriceModify(QChar Mode, const QString& WareID, const QString& StoreID, double& V1, double& V2, double& V3,
                             double& V4, double& V5, bool StrictSerial, QString& SerialList, void*& SizeColor, bool BothSidesNetted)
{
    TfrmEditCustomerPriceModify f(Mode);
    f.BothSidesNetted = BothSidesNetted;
    f.WareID = WareID;
    f.StoreID = StoreID;
    f.StrictSerial = StrictSerial;
    f.SerialList = SerialList;
    // Comes after the members above, because Load reads StrictSerial.
    f.Load(V1, V2, V3, V4, V5);
    const QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(&f)}};
    const QVariant answer = seam::askModal({QStringLiteral("ShowCustomerPriceModify"), f.windowTitle(), QString(), QString(), QString(), extra},
                                           [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    // A scripted answer confirms through the box's own checks, as its button does.
    if (!answer.toBool() || (seam::modalScripted() && !f.CheckInput()))
        return false;
    f.Values(V1, V2, V3, V4, V5);
    // Values carries only the numbers, so the serial list is handed back separately.
    SerialList = f.SerialList;
    (void)SizeColor;
    return true;
}
