/*
 * Builds the modal dialogs for ware conditions, margin ranges, sale prices, price formulas,
 * customer and ware picks and ware codes, and gives callers a plain function for each. Such a
 * function creates the form on the stack, fills it if there is something to show, runs it through
 * runDialog and copies the fields out. Where a form has a check, its OK button closes it only when
 * the check passes, and a scripted run calls the same check. Fields that name a ware, client or
 * unit get their ID and name together from PickRecord.
 */
#include "uPriceDialogs.h"
#include "uEnterMovesFocus.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uPriceServerCalls.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Runs a dialog through the modal seam. Scripted, an answer of true stands for "确定" and runs the
// dialog's own check; otherwise the real dialog runs and its buttons run the check.
bool runDialog(TfrmBaseForm& f, const QString& kind, const std::function<bool()>& confirm)
{
    // The form itself travels with the request, so whoever answers it can reach the fields by
    // object name. The pointer is good only during the call, since the form is a local of the
    // caller.
    const QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(&f)}};
    const QVariant a = seam::askModal({kind, f.windowTitle(), QString(), QString(), QString(), extra},
                                      [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    // With a scripted answer no button is clicked, so the check has to run here. An empty confirm
    // counts as passed. In a real run the button has already checked, and a second call would ask
    // or save twice.
    if (seam::modalScripted())
        return a.toBool() && (!confirm || confirm());
    return a.toBool();
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    // The parent owns the button; the object name is what lookups by name rely on.
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // A length of 0 leaves Qt's own limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A number field: it takes only what a number is typed with, and shows its value with the
// decimals of its kind once left.
TExEdit* numberEdit(QWidget* parent, const QString& name, int kind, const QString& text)
{
    auto* e = new TExEdit(parent);
    e->setObjectName(name);
    e->SetDigits(KindDecimals(kind));
    e->setText(text);
    e->SetEditType(etFloat);
    return e;
}

void errorBox(const QString& text)
{
    ShowMsg(QStringLiteral("错误"), text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

QHBoxLayout* buttonRow(QVBoxLayout* root, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch comes first and takes up the spare width, which pushes the buttons to the right
    // edge.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    root->addLayout(row);
    return row;
}

// The index in these lists is the number kept in TExpParms and in the stored setting: base 0 is no
// formula, 1 the recent purchase price, 2 the ware cost, 3 the retail price; operators 0 to 3 are
// add, subtract, multiply, divide. A new order here would change the meaning of formulas already
// saved.
const QStringList kBaseItems{QStringLiteral("(无公式)"), QStringLiteral("最近进价"), QStringLiteral("商品成本"), QStringLiteral("零售价")};
const QStringList kOperatorItems{QStringLiteral("加"), QStringLiteral("减"), QStringLiteral("乘"), QStringLiteral("除")};

} // namespace

// Lets the operator pick a basic record and hands back the first one picked. On false, whether the
// picker is absent, cancelled or returns an empty list, SelfID and LongName keep what they had.
bool PickRecord(QChar Kind, QChar Mode, const QString& Filter, int Options, QString& SelfID, QString& LongName)
{
    // The picker is reached through a hook that may not be set, so it is tested before use.
    if (!SelectBasicProc) {
        ShowNotAvailable(QStringLiteral("基本信息选择"));
        return false;
    }
    TPickRequest r;
    r.Kind = Kind;
    r.Mode = Mode;
    r.Filter = Filter;
    r.RootID = QStringLiteral("00000");
    r.Options = Options;
    QList<TPickedRecord> picked;
    if (!SelectBasicProc(r, picked) || picked.isEmpty())
        return false;
    SelfID = picked.front().SelfID;
    LongName = picked.front().LongName;
    return true;
}

// ================================================================== 商品选择条件

TfrmSelecWareCondition::TfrmSelecWareCondition()
{
    setObjectName(QStringLiteral("frmSelecWareCondition"));
    setWindowTitle(QStringLiteral("商品选择条件"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("请输入查询条件：（默认全部）"), this));
    auto* grid = new QGridLayout;
    struct F
    {
        // Holds the address of the form's member, so the loop below can create the edit and store
        // it in the right field.
        QLineEdit** e;
        const char* name;
        const char* caption;
        int len;
    };
    // This is the order on the screen, top to bottom. The keyboard follows a different one, listed
    // in eventFilter.
    const F fields[] = {{&edtCode, "edtCode", "商品编号：", 26},       {&edtLongName, "edtLongName", "商品全名：", 38},
                        {&edtStandard, "edtStandard", "规格：", 12},   {&edtWareType, "edtWareType", "型号：", 12},
                        {&edtUnit, "edtUnit", "单位：", 8},            {&edtArea, "edtArea", "产地：", 8},
                        {&edtSupply, "edtSupply", "供货信息：", 66},   {&edtMemo, "edtMemo", "用户备注：", 66}};
    int row = 0;
    for (const F& f : fields) {
        *f.e = lineEdit(this, QString::fromLatin1(f.name), f.len);
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), this), row, 0);
        grid->addWidget(*f.e, row++, 1);
        (*f.e)->installEventFilter(this);
    }
    root->addLayout(grid);
    btnOk = button(this, "btnOk", QStringLiteral("确定"));
    btnCancel = button(this, "btnCancel", QStringLiteral("取消"));
    // The buttons are filtered as well, so that the arrow keys can leave them again.
    btnOk->installEventFilter(this);
    btnCancel->installEventFilter(this);
    buttonRow(root, {btnOk, btnCancel});
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtCode->setFocus();
    adjustSize();
    // Only the vertical place is set, 10 pixels below the middle: a form 400 high on a screen of
    // 1080 goes to (1080 - 400) / 2 + 10 = 350.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(x(), (s->geometry().height() - height()) / 2 + 10);
}

// Moves the focus with Enter, Up and Down. True swallows the key; false lets the widget handle it,
// which keeps typing and the buttons' own keys working.
bool TfrmSelecWareCondition::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return TfrmBaseForm::eventFilter(o, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    // The order Enter and Down walk through. btnOk must stay last, because the step forward below
    // uses i + 1 without a range check.
    const QList<QWidget*> order{edtCode, edtStandard, edtLongName, edtWareType, edtArea, edtUnit, edtSupply, edtMemo, btnOk};
    QWidget* w = qobject_cast<QWidget*>(o);
    // btnCancel is not in the list and is handled on its own: Down wraps round to the first field,
    // Up goes back to btnOk.
    if (w == btnCancel) {
        if (key == Qt::Key_Down) {
            edtCode->setFocus();
            return true;
        }
        if (key == Qt::Key_Up) {
            btnOk->setFocus();
            return true;
        }
        return false;
    }
    const int i = order.indexOf(w);
    if (i < 0)
        return false;
    if (w == btnOk && key == Qt::Key_Down) {
        btnCancel->setFocus();
        return true;
    }
    // Leaving btnOk out keeps order[i + 1] in range and leaves Enter there to the button. From
    // edtMemo, index 7, the step goes to index 8, which is btnOk.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) && w != btnOk) {
        order[i + 1]->setFocus();
        return true;
    }
    // On the first field there is nothing above, so Up falls through to the edit.
    if (key == Qt::Key_Up && i > 0) {
        order[i - 1]->setFocus();
        return true;
    }
    return false;
}

// Asks before the query starts; a different answer than OK keeps the dialog open with the
// conditions as typed.
bool TfrmSelecWareCondition::Confirm()
{
    return ShowMsg(QStringLiteral("确定"), QStringLiteral("按此条件进行吗？"), QStringLiteral("myokcancel")) == QLatin1String("myok");
}

// Shows the dialog with empty fields; the values passed in are not loaded. All eight texts are
// written back even after a cancel, so a caller must look at the result before using them.
bool SelectWareCondition(const QString& Caption, QString& Code, QString& Standard, QString& LongName, QString& WareType,
                         QString& Area, QString& UnitName, QString& SupplyInfo, QString& UserMemo)
{
    TfrmSelecWareCondition f;
    f.setWindowTitle(Caption);
    const bool ok = runDialog(f, QStringLiteral("SelectWareCondition"), [&f] { return f.Confirm(); });
    Code = f.edtCode->text();
    Standard = f.edtStandard->text();
    LongName = f.edtLongName->text();
    WareType = f.edtWareType->text();
    Area = f.edtArea->text();
    UnitName = f.edtUnit->text();
    SupplyInfo = f.edtSupply->text();
    UserMemo = f.edtMemo->text();
    return ok;
}

// ================================================================== 毛利查询

TfrmFilterGainQueryFrom::TfrmFilterGainQueryFrom()
{
    setObjectName(QStringLiteral("frmFilterGainQueryFrom"));
    setWindowTitle(QStringLiteral("毛利查询"));
    auto* root = new QVBoxLayout(this);
    auto* kind = new QGroupBox(QStringLiteral("毛利种类"), this);
    auto* kl = new QHBoxLayout(kind);
    rbRetail = new QRadioButton(QStringLiteral("零售毛利率"), kind);
    rbRetail->setObjectName(QStringLiteral("rbRetail"));
    rbWholesale = new QRadioButton(QStringLiteral("批发毛利率"), kind);
    rbWholesale->setObjectName(QStringLiteral("rbWholesale"));
    rbRetail->setChecked(true);
    kl->addWidget(rbRetail);
    kl->addWidget(rbWholesale);
    root->addWidget(kind);
    auto* range = new QGroupBox(QStringLiteral("毛利范围"), this);
    auto* rl = new QGridLayout(range);
    // The start range of -10000 to 10000 percent is wide enough that, left alone, it hardly
    // narrows the query.
    edtMin = numberEdit(range, QStringLiteral("edtMin"), 3, QStringLiteral("-10000"));
    edtMax = numberEdit(range, QStringLiteral("edtMax"), 3, QStringLiteral("10000"));
    rl->addWidget(new QLabel(QStringLiteral("最小毛利率"), range), 0, 0);
    rl->addWidget(edtMin, 0, 1);
    rl->addWidget(new QLabel(QStringLiteral("％"), range), 0, 2);
    rl->addWidget(new QLabel(QStringLiteral("最大毛利率"), range), 1, 0);
    rl->addWidget(edtMax, 1, 1);
    rl->addWidget(new QLabel(QStringLiteral("％"), range), 1, 2);
    root->addWidget(range);
    btnOk = button(this, "btnOk", QStringLiteral("确 定&O"));
    btnCancel = button(this, "btnCancel", QStringLiteral("取 消&C"));
    buttonRow(root, {btnOk, btnCancel});
    // OK closes without a check here; SelectGainRange judges the range after the dialog has
    // closed.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtMin, &QLineEdit::returnPressed, edtMax, [this] { edtMax->setFocus(); });
    connect(edtMax, &QLineEdit::returnPressed, btnOk, [this] { btnOk->setFocus(); });
    edtMin->setFocus();
}

// Kind comes back as 'P' for the wholesale margin and 'R' for the retail margin. Kind and both
// limits are written whatever the result.
bool SelectGainRange(QChar& Kind, double& MinMargin, double& MaxMargin)
{
    TfrmFilterGainQueryFrom f;
    const bool closedOk = runDialog(f, QStringLiteral("SelectGainRange"), {});
    Kind = f.rbWholesale->isChecked() ? QLatin1Char('P') : QLatin1Char('R');
    MinMargin = StrToFloatDef0(f.edtMin->text());
    MaxMargin = StrToFloatDef0(f.edtMax->text());
    // A range that cannot be used gives the same false as a cancel, with no message. 5 to 3 fails
    // because the limits are reversed, and -20 to -5 because the upper limit is below 0; -20 to 0
    // passes.
    return closedOk && MinMargin <= MaxMargin && MaxMargin >= 0;
}

// ================================================================== 售价编辑

namespace {
// The index is shared by these labels, the object names below, the form's Labels, Fields and
// Values, and the price array of the caller. Index 0 is the retail price, 7 the recent purchase
// price and 8 to 10 the older ones, so an entry can only move if all of them move.
const char* const kSaleLabels[19] = {"零 售 价：", "预售价 1：", "预售价 2：", "预售价 3：", "预售价 4：", "预售价 5：", "预售价 6：",
                                     "最近进价：", "最近进价1：", "最近进价2：", "最近进价3：", "最低售价：", "自营配送价：",
                                     "加盟配送价：", "会员价 1：", "会员价 2：", "会员价 3：", "会员价 4：", "会员价 5："};
const char* const kSaleFields[19] = {"edtPriceRetail", "edtPrepPrice1", "edtPrepPrice2", "edtPrepPrice3", "edtPrepPrice4",
                                     "edtPrepPrice5",  "edtPrepPrice6", "edtIntoPrice",  "edtIntoPrice1", "edtIntoPrice2",
                                     "edtIntoPrice3",  "edtMinPrice",   "edtShopPrice",  "edtAllotPrice", "edtMemPrice1",
                                     "edtMemPrice2",   "edtMemPrice3",  "edtMemPrice4",  "edtMemPrice5"};
QString saleHint(int i)
{
    // The labels are UTF-8 and are decoded first, so that chop removes one whole character and not
    // a single byte.
    QString label = QString::fromUtf8(kSaleLabels[i]);
    label.chop(1);   // the full-width colon
    return label;
}
} // namespace

TfrmEditSalsPrice::TfrmEditSalsPrice()
{
    setObjectName(QStringLiteral("frmEditSalsPrice"));
    setWindowTitle(QStringLiteral("售价编辑"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 19; ++i) {
        Labels[size_t(i)] = new QLabel(QString::fromUtf8(kSaleLabels[i]), this);
        Fields[size_t(i)] = numberEdit(this, QString::fromLatin1(kSaleFields[i]), 2, QStringLiteral("0"));
        Fields[size_t(i)]->installEventFilter(this);
        // Ten prices go in each pair of columns. Index 12 lands in row 2, with its label in column
        // 2 and its field in column 3.
        grid->addWidget(Labels[size_t(i)], i % 10, (i / 10) * 2);
        grid->addWidget(Fields[size_t(i)], i % 10, (i / 10) * 2 + 1);
    }
    root->addLayout(grid);
    btnOk = button(this, "btnOk", QStringLiteral("确定"));
    btnCancel = button(this, "btnCancel", QStringLiteral("取消"));
    btnOk->setDefault(true);
    buttonRow(root, {btnOk, btnCancel});
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With setting 50 off, the three older purchase prices at index 8 to 10 are hidden only. They
    // are still loaded and read back by Confirm, so the caller's array stays complete.
    if (!GetSysConfig(50))
        for (int i = 8; i <= 10; ++i) {
            Labels[size_t(i)]->setVisible(false);
            Fields[size_t(i)]->setVisible(false);
        }
}

// The text set here is what Confirm later reads, so a price nobody touched comes back as
// RoundToKindStr wrote it.
void TfrmEditSalsPrice::Load(const std::array<double, 19>& Prices)
{
    for (int i = 0; i < 19; ++i) {
        Values[size_t(i)] = Prices[size_t(i)];
        Fields[size_t(i)]->setText(RoundToKindStr(2, Prices[size_t(i)]));
    }
}

// Reads all 19 fields into a local array first, so Values changes only when each field holds a
// number. The first bad field gets the focus and is named in the message.
bool TfrmEditSalsPrice::Confirm()
{
    std::array<double, 19> read{};
    for (int i = 0; i < 19; ++i) {
        bool ok = false;
        const double v = Fields[size_t(i)]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            Fields[size_t(i)]->setFocus();
            Fields[size_t(i)]->selectAll();
            errorBox(QStringLiteral("[%1]输入错误").arg(saleHint(i)));
            return false;
        }
        read[size_t(i)] = v;
    }
    Values = read;
    return true;
}

// Prices is both the start value and the result; it stays as it was when the dialog is cancelled.
bool EditSalePrices(std::array<double, 19>& Prices)
{
    TfrmEditSalsPrice f;
    f.Load(Prices);
    if (!runDialog(f, QStringLiteral("EditSalePrices"), [&f] { return f.Confirm(); }))
        return false;
    Prices = f.Values;
    return true;
}

// ================================================================== 物价生成器

TfrmEditPriceCreator::TfrmEditPriceCreator()
{
    setObjectName(QStringLiteral("frmEditPriceCreator"));
    setWindowTitle(QStringLiteral("物价生成器"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("注意：本操作会应用到当前列表中的所有商品，请谨慎操作！"), this));
    auto* group = new QGroupBox(QStringLiteral("物价公式"), this);
    auto* grid = new QGridLayout(group);
    // Listed by formula position, 1 to 12; FormulaName and the arrays of TExpParms count the same
    // way.
    static const char* const labels[prices::kFormulaCount] = {"预设售价1 =", "预设售价2 =", "预设售价3 =", "预设售价4 =",
                                                              "最低售价  =", "自营配送价=", "加盟配送价=", "会 员 价1 =",
                                                              "会 员 价2 =", "会 员 价3 =", "会 员 价4 =", "会 员 价5 ="};
    for (int i = 0; i < prices::kFormulaCount; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), group), i, 0);
        auto* b = new QComboBox(group);
        // Object names count from 1 like the positions, while the arrays count from 0: cbxBase6 is
        // Bases[5].
        b->setObjectName(QStringLiteral("cbxBase%1").arg(i + 1));
        b->addItems(kBaseItems);
        auto* o = new QComboBox(group);
        o->setObjectName(QStringLiteral("cbxOperator%1").arg(i + 1));
        o->addItems(kOperatorItems);
        auto* v = lineEdit(group, QStringLiteral("edtValue%1").arg(i + 1));
        Bases[size_t(i)] = b;
        Operators[size_t(i)] = o;
        Values[size_t(i)] = v;
        grid->addWidget(b, i, 1);
        grid->addWidget(o, i, 2);
        grid->addWidget(v, i, 3);
        // Connected only after the items are in and the three arrays are filled, because
        // BaseChanged reads the arrays at this index.
        connect(b, &QComboBox::currentIndexChanged, this, [this, i] { BaseChanged(i); });
        // The combo already stands on its first item and will not signal that, so the operator and
        // value are switched off by hand.
        BaseChanged(i);
    }
    root->addWidget(group);
    btnOk = button(this, "btnOk", QStringLiteral("确定"));
    btnCancel = button(this, "btnCancel", QStringLiteral("取消"));
    buttonRow(root, {btnOk, btnCancel});
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // Saving happens before the dialog closes, so a refused formula or a failed save leaves
        // the operator's input on the screen.
        if (SaveFormulas())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A row without a base has nothing to calculate, so its operator and value are disabled. Their
// contents stay and come back into use when a base is chosen again.
void TfrmEditPriceCreator::BaseChanged(int Position)
{
    const bool on = Bases[size_t(Position)]->currentIndex() > 0;
    SetComboEnabled(Operators[size_t(Position)], on);
    Values[size_t(Position)]->setEnabled(on);
}

void TfrmEditPriceCreator::LoadFormulas()
{
    // Starts as an empty text, which is also the default handed to the call, so a setting that was
    // never saved has a text to parse.
    QVariant v = QString();
    GetServerConfig(QStringLiteral("PriceCreatorConfig"), QString(), v);
    const prices::TExpParms p = prices::ParsePriceCreatorConfig(v.toString());
    for (int i = 0; i < prices::kFormulaCount; ++i) {
        // The combos have items 0 to 3, so a stored number outside that range moves to the nearest
        // end; an operator of 7 would show as 3, division.
        Bases[size_t(i)]->setCurrentIndex(std::clamp(p.Base[size_t(i)], 0, 3));
        Operators[size_t(i)]->setCurrentIndex(std::clamp(p.Operator[size_t(i)], 0, 3));
        Values[size_t(i)]->setText(p.Value[size_t(i)]);
        // setCurrentIndex signals only a real change, so a base that stays the same needs this
        // call to put the row in the right state.
        BaseChanged(i);
    }
}

// The combo indexes are used directly as the base and operator numbers, which is what ties this to
// the order of kBaseItems and kOperatorItems.
prices::TExpParms TfrmEditPriceCreator::Formulas() const
{
    prices::TExpParms p;
    for (int i = 0; i < prices::kFormulaCount; ++i) {
        p.Base[size_t(i)] = Bases[size_t(i)]->currentIndex();
        p.Operator[size_t(i)] = Operators[size_t(i)]->currentIndex();
        p.Value[size_t(i)] = Values[size_t(i)]->text();
    }
    return p;
}

// Checks the formulas, then stores them on the server as one text. True means they are stored; in
// both failures the dialog stays open.
bool TfrmEditPriceCreator::SaveFormulas()
{
    int bad = 0;
    const QString text = prices::FormatPriceCreatorConfig(Formulas(), &bad);
    // bad is the position of the first faulty formula counted from 1, or 0 when all are good. A
    // division by 0 at position 6 gives bad = 6 and puts the focus in Values[5].
    if (bad > 0) {
        errorBox(QStringLiteral("%1公式错误： 当操作符为除时，参数不能为0！").arg(prices::FormulaName(bad)));
        Values[size_t(bad - 1)]->setFocus();
        Values[size_t(bad - 1)]->selectAll();
        return false;
    }
    // A result of 0 means saved; other results are reported as a failure.
    if (SetServerConfig(QStringLiteral("PriceCreatorConfig"), text, QString()) != 0) {
        errorBox(QStringLiteral("物价公式保存失败，请重试！"));
        return false;
    }
    return true;
}

// Parms is filled only after the formulas were saved, so a cancelled dialog leaves the caller's
// formulas alone.
bool EditPriceCreator(prices::TExpParms& Parms)
{
    TfrmEditPriceCreator f;
    f.LoadFormulas();
    if (!runDialog(f, QStringLiteral("EditPriceCreator"), [&f] { return f.SaveFormulas(); }))
        return false;
    Parms = f.Formulas();
    return true;
}

// ================================================================== 选择客户和对应商品

TfrmSelectCustomerPrice::TfrmSelectCustomerPrice(bool AAllowEmpty) : AllowEmpty(AAllowEmpty)
{
    setObjectName(QStringLiteral("frmSelectCustomerPrice"));
    setWindowTitle(QStringLiteral("选择客户和对应商品"));
    auto* root = new QVBoxLayout(this);
    // The caption tells the operator which rule Confirm applies: blank fields mean all wares and
    // customers, or both must be given.
    auto* group = new QGroupBox(AllowEmpty ? QStringLiteral("请输入查询条件(默认为全部商品和客户)") : QStringLiteral("请输入查询条件(必须选择商品和客户)"), this);
    auto* grid = new QGridLayout(group);
    Edit1 = new TPickEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new TPickEdit(group);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    edtUnit = new TPickEdit(group);
    edtUnit->setObjectName(QStringLiteral("edtUnit"));
    auto* unitLabel = new QLabel(QStringLiteral("单　　位："), group);
    grid->addWidget(new QLabel(QStringLiteral("商品全名："), group), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("客户全名："), group), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(unitLabel, 2, 0);
    grid->addWidget(edtUnit, 2, 1);
    // The unit row is built but not shown. Its field and ID still exist, so the caller's unit
    // passes through the dialog unchanged.
    unitLabel->setVisible(false);
    edtUnit->setVisible(false);
    root->addWidget(group);
    btnOk = button(this, "btnOk", QStringLiteral("确定"));
    btnExit = button(this, "btnExit", QStringLiteral("退出"));
    btnOk->setDefault(true);   // Enter on the focused 确定 confirms; in the names it picks (below)
    buttonRow(root, {btnOk, btnExit});
    Edit1->OnPick = [this] { Pick(Edit1, QLatin1Char('2')); };
    Edit2->OnPick = [this] { Pick(Edit2, QLatin1Char('2')); };
    edtUnit->OnPick = [this] { Pick(edtUnit, QLatin1Char('0')); };
    // Enter in a name opens its picker and then goes on to the next field, never to 确定.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Pick(Edit1, QLatin1Char('2')); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { Pick(Edit2, QLatin1Char('2')); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    SetEnterMovesFocus(this);
}

// Opens the picker that belongs to the field and stores ID and name together. If nothing is
// picked, both keep their old values.
void TfrmSelectCustomerPrice::Pick(TPickEdit* Edit, QChar Mode)
{
    QString id, name;
    // The unit is picked as kind '3' with no filter. The ware and the customer are kinds 'P' and
    // 'B', and there the text typed so far goes along as the filter.
    if (Edit == edtUnit) {
        if (!PickRecord(QLatin1Char('3'), Mode, QString(), 1, id, name))
            return;
        UnitID = id;
    } else {
        const bool ware = Edit == Edit1;
        if (!PickRecord(ware ? QLatin1Char('P') : QLatin1Char('B'), Mode, Edit->text(), 9, id, name))
            return;
        (ware ? WareID : ClientID) = id;
    }
    Edit->setText(name);
}

// Blank fields pass only when AllowEmpty is set. Otherwise both names must hold more than spaces;
// the hidden unit is not asked for.
bool TfrmSelectCustomerPrice::Confirm()
{
    if (AllowEmpty)
        return true;
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("商品和客户不能为空，请重新输入！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

bool SelectCustomerPrice(QString& WareID, QString& ClientID, QString& UnitID, QString& WareName, QString& ClientName,
                         QString& UnitName, bool AllowEmpty)
{
    TfrmSelectCustomerPrice f(AllowEmpty);
    // The IDs are loaded with the names, so a field the operator does not pick again returns the
    // caller's own ID.
    f.WareID = WareID;
    f.ClientID = ClientID;
    f.UnitID = UnitID;
    f.Edit1->setText(WareName);
    f.Edit2->setText(ClientName);
    f.edtUnit->setText(UnitName);
    (WareID.trimmed().isEmpty() ? f.Edit1 : f.Edit2)->setFocus();
    const bool ok = runDialog(f, QStringLiteral("SelectCustomerPrice"), [&f] { return f.Confirm(); });
    // IDs and names are written back after a cancel too; the result tells the caller whether they
    // were confirmed.
    WareID = f.WareID;
    ClientID = f.ClientID;
    UnitID = f.UnitID;
    WareName = f.Edit1->text();
    ClientName = f.Edit2->text();
    UnitName = f.edtUnit->text();
    return ok;
}

// ================================================================== 条件选择

TfrmFilterInPriceSelect::TfrmFilterInPriceSelect(QChar Kind)
{
    setObjectName(QStringLiteral("frmFilterInPriceSelect"));
    setWindowTitle(QStringLiteral("条件选择"));
    // 'B' selects the wording for purchases, and other kinds get the wording for sales. The fields
    // and the way they are picked are the same for both.
    const bool buy = Kind == QLatin1Char('B');
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edtWare = new TPickEdit(this);
    edtWare->setObjectName(QStringLiteral("edtWare"));
    edtClient = new TPickEdit(this);
    edtClient->setObjectName(QStringLiteral("edtClient"));
    grid->addWidget(new QLabel(buy ? QStringLiteral("进货商品：") : QStringLiteral("销售商品："), this), 0, 0);
    grid->addWidget(edtWare, 0, 1);
    grid->addWidget(new QLabel(buy ? QStringLiteral("供货单位：") : QStringLiteral("购货单位："), this), 1, 0);
    grid->addWidget(edtClient, 1, 1);
    root->addLayout(grid);
    auto* memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    memo->setPlainText(buy ? QStringLiteral("进价波动分析条件选择说明：\n可以选择一个或一类或不选，不选为全部\n统计结果为不同商品从不同单位最近几次进货价")
                           : QStringLiteral("售价波动分析条件选择说明：\n可以选择一个或一类或不选，不选为全部\n统计结果为不同商品售给不同单位最近几次售价"));
    memo->setMaximumHeight(70);
    root->addWidget(memo);
    btnOk = button(this, "btnOk", QStringLiteral("确定"));
    btnCancel = button(this, "btnCancel", QStringLiteral("取消"));
    buttonRow(root, {btnOk, btnCancel});
    edtWare->OnPick = [this] { Pick(edtWare, QLatin1Char('P')); };
    edtClient->OnPick = [this] { Pick(edtClient, QLatin1Char('B')); };
    connect(edtWare, &QLineEdit::returnPressed, this, [this] {
        Pick(edtWare, QLatin1Char('P'));
        // The focus moves on whether or not a ware was picked, since leaving it out is allowed.
        edtClient->setFocus();
    });
    connect(edtClient, &QLineEdit::returnPressed, this, [this] {
        Pick(edtClient, QLatin1Char('B'));
        btnOk->setFocus();
    });
    // No check is needed: an empty choice stands for all, as the note in the dialog tells the
    // operator.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Sends no filter, so text typed into the field does not narrow the picker. A cancelled pick
// leaves the ID and the text as they were.
void TfrmFilterInPriceSelect::Pick(TPickEdit* Edit, QChar Kind)
{
    QString id, name;
    if (!PickRecord(Kind, QLatin1Char('0'), QString(), 8, id, name))
        return;
    (Edit == edtWare ? WareID : ClientID) = id;
    Edit->setText(name);
}

// The form does not start from the caller's IDs. Both are overwritten in each case, and an ID is
// empty when nothing was picked for it.
bool SelectPriceFluctuationCondition(QChar Kind, QString& WareID, QString& ClientID)
{
    TfrmFilterInPriceSelect f(Kind);
    const bool ok = runDialog(f, QStringLiteral("SelectPriceFluctuationCondition"), {});
    WareID = f.WareID;
    ClientID = f.ClientID;
    return ok;
}

// ================================================================== 修改商品编号

TfrmEditModifyWareNumber::TfrmEditModifyWareNumber()
{
    setObjectName(QStringLiteral("frmEditModifyWareNumber"));
    setWindowTitle(QStringLiteral("修改商品编号"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edtClient = lineEdit(this, QStringLiteral("edtClient"));
    edtWare = lineEdit(this, QStringLiteral("edtWare"));
    edtOldCode = lineEdit(this, QStringLiteral("edtOldCode"));
    edtNewCode = lineEdit(this, QStringLiteral("edtNewCode"));
    int row = 0;
    for (auto [caption, e] : {std::pair{"单位名称：", edtClient}, std::pair{"商品名称：", edtWare}, std::pair{"原商品编号：", edtOldCode},
                              std::pair{"新商品编号：", edtNewCode}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(e, row++, 1);
        // Only the new code can be typed; the other three fields are there to show which ware and
        // customer it belongs to.
        e->setReadOnly(e != edtNewCode);
    }
    root->addLayout(grid);
    btnOk = button(this, "btnOk", QStringLiteral("确   定"));
    btnExit = button(this, "btnExit", QStringLiteral("退   出"));
    buttonRow(root, {btnOk, btnExit});
    connect(edtNewCode, &QLineEdit::returnPressed, btnOk, [this] { btnOk->setFocus(); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// A new code that differs passes at once. The same code, compared without outer spaces so that "A1
// " equals "A1", needs the operator's OK first.
bool TfrmEditModifyWareNumber::Confirm()
{
    if (edtNewCode->text().trimmed() == edtOldCode->text().trimmed())
        return ShowMsg(QStringLiteral("提示"), QStringLiteral("新商品编号和原商品编号相同，你没有必要修改，你确定要保存修改吗？"),
                       QStringLiteral("myokcancel")) == QLatin1String("myok");
    return true;
}

// Code goes in as the old code and comes out as the text of the new one, even after a cancel and
// with its spaces kept. CurrentCode is what the new field starts with. The unnamed parameters are
// not used.
bool EditWareNumber(const QString& WareName, const QString& ClientName, const QString&, const QString&, QString& Code,
                    const QString& CurrentCode, const QString&)
{
    TfrmEditModifyWareNumber f;
    f.edtClient->setText(ClientName);
    f.edtWare->setText(WareName);
    f.edtOldCode->setText(Code);
    f.edtNewCode->setText(CurrentCode);
    f.edtNewCode->setFocus();
    const bool ok = runDialog(f, QStringLiteral("EditWareNumber"), [&f] { return f.Confirm(); });
    Code = f.edtNewCode->text();
    return ok;
}

// ================================================================== 复制商品编号

TfrmEditWareMultiNumberCopy::TfrmEditWareMultiNumberCopy(const QString& Source) : SourceClientID(Source)
{
    setObjectName(QStringLiteral("frmEditWareMultiNumberCopy"));
    setWindowTitle(QStringLiteral("复制商品编号"));
    auto* root = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("复制商品编号把当前客户的所有自定义商品编号复") + QStringLiteral("制到以下选中的客户中。"), this);
    note->setWordWrap(true);
    root->addWidget(note);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("复制到客户："), this));
    edtTarget = new TPickEdit(this);
    edtTarget->setObjectName(QStringLiteral("edtTarget"));
    // Typing is blocked so that the name can only come from the picker, which keeps it in step
    // with TargetClientID.
    edtTarget->setReadOnly(true);
    row->addWidget(edtTarget);
    root->addLayout(row);
    btnOk = button(this, "btnOk", QStringLiteral("确   定"));
    btnExit = button(this, "btnExit", QStringLiteral("退   出"));
    buttonRow(root, {btnOk, btnExit});
    edtTarget->OnPick = [this] {
        QString id, name;
        // The target ID and its name change together, and only after a record was picked.
        if (PickRecord(QLatin1Char('B'), QLatin1Char('0'), QString(), 0, id, name)) {
            TargetClientID = id;
            edtTarget->setText(name);
        }
    };
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Does the copying itself and not just the check, so the dialog closes only once the codes are
// copied. After a refusal or failure it stays open for another choice.
bool TfrmEditWareMultiNumberCopy::Confirm()
{
    if (TargetClientID.trimmed().isEmpty() || edtTarget->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请选取择客户"), QStringLiteral("myok"));
        return false;
    }
    // Source and target are compared by ID, not by name, and without outer spaces.
    if (TargetClientID.trimmed() == SourceClientID.trimmed()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("复制客户和被复制单位相同，请重新选择客户。"), QStringLiteral("myok"));
        return false;
    }
    QString failure;
    // On failure the call supplies the text that is shown to the operator.
    if (!CopyClientWareCodes(SourceClientID.trimmed(), TargetClientID.trimmed(), failure)) {
        ShowMsg(QStringLiteral("提示"), failure, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("商品编号复制成功"), QStringLiteral("myok"));
    return true;
}

// True means the copy has already been made, so the caller has nothing left to store.
bool CopyWareMultiNumbers(const QString& SourceClientID)
{
    TfrmEditWareMultiNumberCopy f(SourceClientID);
    return runDialog(f, QStringLiteral("CopyWareMultiNumbers"), [&f] { return f.Confirm(); });
}
