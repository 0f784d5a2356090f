/*
 * Asks for two prices, two discounts and a unit in a modal box and hands them back only when
 * confirmed. InputIniStockWare fills the box through Load, runs it, and reads it through Values
 * once CheckInput has passed. The edits' texts are the working state; beside them stand UnitID,
 * set by Load and the picker, and m_cost, which replaces the purchase price's text while HidesCost
 * is on. The constructor settles HidesCost first, because Load and Values both branch on it.
 */
#include "uEditIniStockWare.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uOpeningStockRules.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Kinds passed to the rounding functions. Load, CheckInput and Values must agree on the kind of a
// field, or the figure shown would differ from the one checked.
constexpr int kPrice = 2, kDiscount = 4;

void refuse(const QString& Text)
{
    ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

} // namespace

TfrmEditIniStockWare::TfrmEditIniStockWare(QChar Mode)
{
    setObjectName(QStringLiteral("frmEditIniStockWare"));
    setWindowTitle(Mode == QLatin1Char('C') ? QStringLiteral("客户价格跟踪录入") : QStringLiteral("期初库存录入"));
    auto* root = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("请录入下列信息："), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), GroupBox1);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", "最近进价：");
    Label2 = label("Label2", "最近售价：");
    Label3 = label("Label3", "最近进货折扣：");
    Label4 = label("Label4", "最近销售折扣：");
    Unit_Label = label("Unit_Label", "单　　位：");
    Label5 = label("Label5", "(可为空)");
    // Pointers to the members let one loop create each edit and store it in its own field. The
    // index also gives the grid row and the object name: i = 2 fills MaskEdit3 in row 2, beside
    // Label3.
    TExEdit** edits[4] = {&MaskEdit1, &MaskEdit2, &MaskEdit3, &MaskEdit4};
    QLabel* labels[4] = {Label1, Label2, Label3, Label4};
    for (int i = 0; i < 4; ++i) {
        auto* e = new TExEdit(GroupBox1);
        e->setObjectName(QStringLiteral("MaskEdit%1").arg(i + 1));
        e->setMaxLength(20);
        e->SetAlignment(taRightJustify);
        e->installEventFilter(this);
        *edits[i] = e;
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(e, i, 1);
    }
    edtUnit = new TPickEdit(GroupBox1);
    edtUnit->setObjectName(QStringLiteral("edtUnit"));
    edtUnit->installEventFilter(this);
    edtUnit->OnPick = [this] { PickUnit(QLatin1Char('0')); };
    grid->addWidget(Unit_Label, 4, 0);
    grid->addWidget(edtUnit, 4, 1);
    grid->addWidget(Label5, 4, 2);
    root->addWidget(GroupBox1);
    // The right is asked for in mode 'C' alone, as && stops at the mode test; in other modes the
    // cost is shown and can be edited.
    HidesCost = Mode == QLatin1Char('C') && !CheckRight(529, 1, false);
    MaskEdit1->setReadOnly(HidesCost);
    Ok_Button = new QPushButton(QStringLiteral("确定"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("取消"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    // Enter is the edits' own (it moves on); no button takes it by default.
    Ok_Button->setAutoDefault(false);
    Cancel_Button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    root->addLayout(buttons);
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (CheckInput())
            accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    // A small box: as large as its fields need.
    adjustSize();
}

void TfrmEditIniStockWare::Load(const QString& AUnitID, double LastBuyPrice, double LastSalePrice, double BuyDiscount, double SaleDiscount)
{
    UnitID = AUnitID;
    // Kept unrounded and apart from the edit, because the mask written next cannot be read back as
    // a price.
    m_cost = LastBuyPrice;
    MaskEdit1->setText(HidesCost ? QStringLiteral("...") : RoundToKindStr(kPrice, LastBuyPrice));
    MaskEdit2->setText(RoundToKindStr(kPrice, LastSalePrice));
    MaskEdit3->setText(RoundToKindStr(kDiscount, BuyDiscount));
    MaskEdit4->setText(RoundToKindStr(kDiscount, SaleDiscount));
    QString name;
    // A blank id skips the lookup and leaves the name empty; CheckInput does not ask for a unit.
    if (!UnitID.trimmed().isEmpty())
        GetLongName(QStringLiteral("AAAAAFN"), UnitID, name);
    edtUnit->setText(name);
    MaskEdit1->setFocus();
}

// The edit's present text is the search text. A cancelled or empty choice returns before anything
// is touched; otherwise the first chosen row sets the id and the shown name together.
void TfrmEditIniStockWare::PickUnit(QChar Mode)
{
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('3'), Mode, edtUnit->text().trimmed(), QStringLiteral("00000"), QString(), 0, 0, chosen, 0, {}, {}, {},
                     GetCompanyID())
        || chosen.empty())
        return;
    UnitID = chosen.front().SelfID.trimmed();
    edtUnit->setText(chosen.front().LongName);
}

bool TfrmEditIniStockWare::CheckInput()
{
    // Values reads the discounts without rounding them, so the rounded texts must be written back
    // before it is called; the figures checked are then the ones handed back.
    MaskEdit3->setText(RoundToKindStr(kDiscount, StrToFloatDef0(MaskEdit3->text())));
    MaskEdit4->setText(RoundToKindStr(kDiscount, StrToFloatDef0(MaskEdit4->text())));
    double buy = 0, sale = 0, buyDiscount = 0, saleDiscount = 0;
    Values(buy, sale, buyDiscount, saleDiscount);
    if (IsInputTooLarge(buy, sale))
        return false;
    // The rule is asked once and its answer used in two steps. A discount message is shown at
    // once, with the focus on the discounts; another message waits until the product of the prices
    // has passed its size test, and leads to the prices.
    const QString why = openingstock::CheckPriceTracking(buy, sale, buyDiscount, saleDiscount);
    if (why == QLatin1String(openingstock::kDiscountOutOfRange)) {
        refuse(why);
        MaskEdit3->setFocus();
        return false;
    }
    if (IsResultTooLarge(buy * sale))
        return false;
    if (!why.isEmpty()) {
        refuse(why);
        MaskEdit1->setFocus();
        return false;
    }
    return true;
}

// A hidden cost goes back exactly as loaded: 1.23456789 stays 1.23456789, while a visible price is
// read from its text and rounded.
void TfrmEditIniStockWare::Values(double& LastBuyPrice, double& LastSalePrice, double& BuyDiscount, double& SaleDiscount) const
{
    LastBuyPrice = HidesCost ? m_cost : RoundToKind(kPrice, StrToFloatDef0(MaskEdit1->text()));
    LastSalePrice = RoundToKind(kPrice, StrToFloatDef0(MaskEdit2->text()));
    BuyDiscount = StrToFloatDef0(MaskEdit3->text());
    SaleDiscount = StrToFloatDef0(MaskEdit4->text());
}

// Sees the keys of the edits before they do. Returning true consumes a key, so that neither the
// edit nor the dialog acts on it as well.
bool TfrmEditIniStockWare::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (Watched == edtUnit && enter) {
            PickUnit(QLatin1Char('2'));
            return true;
        }
        TExEdit* const order[4] = {MaskEdit1, MaskEdit2, MaskEdit3, MaskEdit4};
        for (int i = 0; i < 4; ++i) {
            if (Watched != order[i])
                continue;
            // Enter and Down act alike: from MaskEdit1 (i = 0) the focus goes to MaskEdit2, while
            // from MaskEdit4 (i = 3) the confirm button is pressed, so this path does not visit
            // the unit edit.
            if (enter || key == Qt::Key_Down) {
                if (i == 3)
                    Ok_Button->click();
                else
                    order[i + 1]->setFocus();
                return true;
            }
            if (key == Qt::Key_Up) {
                if (i > 0)
                    order[i - 1]->setFocus();
                return true;
            }
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

// The arguments are input and output at once. They are overwritten only after the confirmation, so
// a cancelled or refused box leaves the caller's values as they were.
bool InputIniStockWare(QChar Mode, QString& UnitID, double& Value1, double& Value2, double& Value3, double& Value4)
{
    TfrmEditIniStockWare f(Mode);
    f.Load(UnitID, Value1, Value2, Value3, Value4);
    const QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(&f)}};
    const QVariant answer = seam::askModal({QStringLiteral("InputIniStockWare"), f.windowTitle(), QString(), QString(), QString(), extra},
                                           [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    // A scripted answer confirms through the dialog's own checks, as its button does.
    if (!answer.toBool() || (seam::modalScripted() && !f.CheckInput()))
        return false;
    UnitID = f.UnitID;
    f.Values(Value1, Value2, Value3, Value4);
    return true;
}
