/*
 * Collects quantity, price, amount, dates, batch numbers, supplier and serial numbers for one ware
 * and returns them through reference parameters. InputWareJobPrice fills the dialog, runs it, and
 * copies the values out once Confirm has passed. In between, the edits' texts are the working
 * state: leaving one recalculates its partners, while the serial, supplier and unit windows write
 * their results into the same fields. SerialNos and ClientID have no edit holding their value, so
 * they live in members. UsefulLifeDays must be set before a date is left, as it links the two
 * dates.
 */
#include "uEditWareJobPrice.h"
#include "uBillSerials.h"
#include "uDateLunar.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uMoreUnitQtyInput.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kInfo = QStringLiteral("提示信息");

double value(QLineEdit* e)
{
    return StrToFloatDef0(e->text());
}

QLineEdit* lineEdit(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    return e;
}

QDateEdit* picker(QWidget* Parent, const char* Name, QLineEdit* Edit)
{
    auto* d = new QDateEdit(Parent);
    d->setObjectName(QString::fromLatin1(Name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The link runs one way: a picked day is written into the edit, while text typed in the edit
    // does not move the picker.
    QObject::connect(d, &QDateEdit::dateChanged, Edit, [Edit](const QDate& day) { Edit->setText(day.toString(QStringLiteral("yyyy-MM-dd"))); });
    return d;
}

// A valid date rewritten as YYYY-MM-DD from its digits' places.
QString normalisedDate(const QString& Text)
{
    // The parts are taken by position, so month and day need two digits: "2024/03/07" gives
    // "2024", "03" and "07", hence "2024-03-07".
    return Text.left(4) + QLatin1Char('-') + Text.mid(5, 2) + QLatin1Char('-') + Text.mid(8, 2);
}

} // namespace

TfrmEditWareJobPrice::TfrmEditWareJobPrice(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditWareJobPrice"));
    SetCaption(QStringLiteral("请输入信息"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit1 = new TPickEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = lineEdit(this, "Edit2");
    Edit3 = lineEdit(this, "Edit3");
    Edit4 = lineEdit(this, "Edit4");
    edtOverdueDate = lineEdit(this, "edtOverdueDate");
    edtJobNumber = lineEdit(this, "edtJobNumber");
    edtGermNumber = lineEdit(this, "edtGermNumber");
    edtInspectNO = lineEdit(this, "edtInspectNO");
    edtClient = new TPickEdit(this);
    edtClient->setObjectName(QStringLiteral("edtClient"));
    DTPick4 = picker(this, "DTPick4", Edit4);
    dtpOverdueDate = picker(this, "dtpOverdueDate", edtOverdueDate);
    lblGermNumber = new QLabel(QStringLiteral("批次一："), this);
    lblInspectNO = new QLabel(QStringLiteral("批次二："), this);
    auto* qtyRow = new QHBoxLayout;
    qtyRow->addWidget(Edit1);
    bbUnitGrid = new QPushButton(QStringLiteral("辅助数量"), this);
    bbUnitGrid->setObjectName(QStringLiteral("bbUnitGrid"));
    qtyRow->addWidget(bbUnitGrid);
    auto pair = [](QLineEdit* e, QDateEdit* d) {
        auto* h = new QHBoxLayout;
        h->addWidget(e);
        h->addWidget(d);
        return h;
    };
    form->addRow(QStringLiteral("商品数量"), qtyRow);
    form->addRow(QStringLiteral("商品单价"), Edit2);
    form->addRow(QStringLiteral("商品金额"), Edit3);
    form->addRow(QStringLiteral("生产日期"), pair(Edit4, DTPick4));
    form->addRow(QStringLiteral("到期日期"), pair(edtOverdueDate, dtpOverdueDate));
    form->addRow(QStringLiteral("批号"), edtJobNumber);
    form->addRow(lblGermNumber, edtGermNumber);
    form->addRow(lblInspectNO, edtInspectNO);
    form->addRow(QStringLiteral("供 应 商"), edtClient);
    root->addLayout(form);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bbOK = new QPushButton(QStringLiteral("确定"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbCancel = new QPushButton(QStringLiteral("退出"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bar->addWidget(bbOK);
    bar->addWidget(bbCancel);
    root->addLayout(bar);
    // editingFinished comes from the user leaving the edit, not from setText, so the handlers can
    // write into each other's edits without setting one another off.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { QuantityLeft(); });
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { PriceLeft(); });
    connect(Edit3, &QLineEdit::editingFinished, this, [this] { AmountLeft(); });
    connect(Edit4, &QLineEdit::editingFinished, this, [this] { ProduceDateLeft(); });
    connect(edtOverdueDate, &QLineEdit::editingFinished, this, [this] { OverdueDateLeft(); });
    Edit1->OnPick = [this] { EditSerials(); };
    edtClient->OnPick = [this] { PickSupplier(QString()); };
    // Enter: the quantity opens the serial entry, the supplier the picker on the typed text, any
    // other edit moves on (never the dialog's default button).
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);
    connect(bbUnitGrid, &QPushButton::clicked, this, [this] { UnitGrid(); });
    connect(bbOK, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(bbCancel, &QPushButton::clicked, this, [this] { reject(); });
    FormCreate();
}

bool TfrmEditWareJobPrice::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (Watched == Edit1)
                EditSerials();
            else if (Watched == edtClient)
                PickSupplier(edtClient->text());
            else
                focusNextChild();
            // Consuming the key keeps it from the line edit too, so Enter itself does not
            // recalculate; that happens when the focus leaves the edit, as focusNextChild brings
            // about.
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

// The price has precedence over the amount: quantity 4 and price 2.5 set the amount to 10,
// whatever it was. With no price, quantity 4 and amount 10 give the price 2.5. A zero quantity
// changes neither, which also keeps the division from meeting zero.
void TfrmEditWareJobPrice::QuantityLeft()
{
    const double q = value(Edit1), p = value(Edit2), a = value(Edit3);
    Edit1->setText(RoundToKindStr(1, q));
    if (q != 0 && p != 0)
        Edit3->setText(RoundToKindStr(3, q * p));
    else if (q != 0 && a != 0)
        Edit2->setText(RoundToKindStr(2, a / q));
}

void TfrmEditWareJobPrice::PriceLeft()
{
    // Both numbers are read before Edit2 is rewritten, so the amount comes from the price as
    // typed, not from its rounded text.
    const double q = value(Edit1), p = value(Edit2);
    Edit2->setText(RoundToKindStr(2, p));
    // With no quantity yet, the amount takes the price itself, as if the quantity were 1.
    Edit3->setText(RoundToKindStr(3, q != 0 ? q * p : p));
}

// The counterpart of PriceLeft: amount 10 with quantity 4 gives the price 2.5, and with quantity 0
// the price becomes 10. The quantity is left alone.
void TfrmEditWareJobPrice::AmountLeft()
{
    const double q = value(Edit1), a = value(Edit3);
    Edit2->setText(RoundToKindStr(2, q != 0 ? a / q : a));
}

void TfrmEditWareJobPrice::ProduceDateLeft()
{
    // A blank production date leaves the expiry date as it is; otherwise the expiry date is
    // overwritten, even one typed by hand.
    if (!Edit4->text().trimmed().isEmpty())
        edtOverdueDate->setText(AddDaysToDateText(Edit4->text().trimmed(), UsefulLifeDays));
}

void TfrmEditWareJobPrice::OverdueDateLeft()
{
    // The reverse of ProduceDateLeft, counting the same number of days back; whichever date was
    // left last decides the other.
    if (!edtOverdueDate->text().trimmed().isEmpty())
        Edit4->setText(SubDaysFromDateText(edtOverdueDate->text().trimmed(), UsefulLifeDays));
}

void TfrmEditWareJobPrice::EditSerials()
{
    // The serial window works on copies of the count and the text, so cancelling it changes
    // neither the quantity nor SerialNos.
    double count = value(Edit1);
    QString text = SerialNos;
    if (!InputSerialNos(QStringLiteral("StockWare"), -1, -1, text, count, QString(), QString(), QString(), 0, 0, false, 0))
        return;
    Edit1->setText(RoundToKindStr(1, count));
    SerialNos = text;
}

// The edit's button passes an empty filter, while Enter passes the typed text to narrow the
// choice.
void TfrmEditWareJobPrice::PickSupplier(const QString& Filter)
{
    if (!SelectBasicProc)
        return;
    TPickRequest req;
    req.Kind = QLatin1Char('B');
    req.Mode = QLatin1Char('0');
    req.Filter = Filter;
    req.Options = 9;
    QList<TPickedRecord> picked;
    if (!SelectBasicProc(req, picked) || picked.isEmpty())
        return;
    // ClientID is the value returned to the caller; the edit shows the matching name, so both are
    // set from the same record.
    ClientID = picked.first().SelfID;
    edtClient->setText(picked.first().LongName);
}

void TfrmEditWareJobPrice::UnitGrid()
{
    // Quantity and price go in as the base unit's figures and come back as the total in base units
    // and the price per base unit.
    double q = value(Edit1), p = value(Edit2);
    if (!InputMoreUnitQty(0, WareID, QString(), QString(), q, p))
        return;
    Edit1->setText(RoundToKindStr(1, q));
    Edit2->setText(RoundToKindStr(2, p));
    // The price has just been replaced, so the amount is worked out again from the new quantity
    // and price.
    PriceLeft();
}

// The checks run in order and stop at the first failure. Some steps also rewrite edits, filling a
// blank price and normalising dates, so the caller must read the fields after this returns true.
bool TfrmEditWareJobPrice::Confirm()
{
    const double q = value(Edit1), p = value(Edit2), a = value(Edit3);
    // The small limit stands in for zero, so negative quantities and tiny remainders are refused
    // as well.
    if (q < 0.00001) {
        ShowMsg(kInfo, QStringLiteral("数量输入非法!"));
        Edit1->setFocus();
        return false;
    }
    // With system option 18 on, a price or amount of zero is accepted, and so is a negative one.
    if (!GetSysConfig(18)) {
        if (p < 0.00001) {
            ShowMsg(kInfo, QStringLiteral("单价输入非法!"));
            Edit2->setFocus();
            return false;
        }
        if (a < 0.00001) {
            ShowMsg(kInfo, QStringLiteral("金额输入非法!"));
            Edit3->setFocus();
            return false;
        }
    }
    // A blank price is derived from the amount: amount 10 and quantity 4 fill in 2.5.
    if (Edit2->text().trimmed().isEmpty())
        Edit2->setText(RoundToKindStr(2, q != 0 ? a / q : 0));
    if (!GetSysConfig(18)) {
        const bool bothZero = std::fabs(q) < 0.00001 && std::fabs(a) < 0.00001;
        const bool bothAbove = q > 0.00001 && a > 0.00001;
        if (!bothZero && !bothAbove) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("[期初数量]和[库存金额]必须都为零或者都大于零!"), QStringLiteral("myok"), QString(),
                    QStringLiteral("stop"));
            return false;
        }
    }
    // Both dates are optional. The validity check has to come before normalisedDate, which cuts by
    // position and does not test what it finds.
    for (QLineEdit* e : {Edit4, edtOverdueDate}) {
        const QString t = e->text().trimmed();
        if (t.isEmpty())
            continue;
        if (IsInvalidDateStr(t)) {
            ShowMsg(kInfo, QStringLiteral("日期输入错误!正确格式 : 2000-01-30"));
            e->setFocus();
            return false;
        }
        e->setText(normalisedDate(t));
    }
    return true;
}

bool InputWareJobPrice(const QString& WareID, const QString& StockID, int UsefulLifeDays, double& Quantity, double& Price,
                       double& Amount, QString& ProduceDate, QString& OverdueDate, QString& GermNumber, QString& InspectNO,
                       QString& BlockNumber, QString& SerialNos, QString& ClientID, const QString& Mode, bool StrictSerial)
{
    Q_UNUSED(Mode);
    TfrmEditWareJobPrice f(QApplication::activeWindow());
    f.WareID = WareID;
    f.StockID = StockID;
    f.UsefulLifeDays = UsefulLifeDays;
    f.SerialNos = SerialNos;
    f.ClientID = ClientID;
    // The figures are set through the same rounding the handlers use; no handler runs here, so the
    // caller's three values are shown as given even if they do not multiply out.
    f.Edit1->setText(RoundToKindStr(1, Quantity));
    f.Edit2->setText(RoundToKindStr(2, Price));
    f.Edit3->setText(RoundToKindStr(3, Amount));
    f.Edit4->setText(ProduceDate);
    f.edtOverdueDate->setText(OverdueDate);
    for (auto [edit, pick] : {std::pair{f.Edit4, f.DTPick4}, std::pair{f.edtOverdueDate, f.dtpOverdueDate}}) {
        const QDate d = QDate::fromString(edit->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) {
            // setDate emits dateChanged, which would write into the edit; blocking it keeps the
            // caller's text. A text that does not parse leaves the picker at its initial day.
            const QSignalBlocker b(pick);
            pick->setDate(d);
        }
    }
    f.edtJobNumber->setText(BlockNumber);
    f.edtGermNumber->setText(GermNumber);
    f.edtInspectNO->setText(InspectNO);
    QString name;
    GetLongName(QStringLiteral("AAAAABY"), ClientID, name);
    f.edtClient->setText(name);
    // Read-only stops typing alone: EditSerials and UnitGrid set the quantity with setText, which
    // still works.
    f.Edit1->setReadOnly(StrictSerial);
    seam::ModalRequest req{QStringLiteral("InputWareJobPrice"), f.windowTitle(), WareID, QString(), QString(), {}};
    // A scripted answer: a map of edit names to texts, then 确定 (its checks apply); false quits.
    const QVariant a = seam::askModal(req, [&] { return QVariant(f.exec() == QDialog::Accepted); });
    // Texts set by name do not trigger the leave handlers, so a scripted answer must give
    // quantity, price and amount that already fit together. Names without a matching line edit are
    // skipped. Confirm is called here because the OK button is not involved.
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = a.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (auto* e = f.findChild<QLineEdit*>(it.key()))
                e->setText(it.value().toString());
        if (!f.Confirm())
            return false;
    } else if (!a.toBool()) {
        return false;
    }
    // The caller's variables are first written here, so each return of false above leaves them
    // unchanged.
    Quantity = value(f.Edit1);
    Price = value(f.Edit2);
    Amount = value(f.Edit3);
    ProduceDate = f.Edit4->text().trimmed();
    OverdueDate = f.edtOverdueDate->text().trimmed();
    GermNumber = f.edtGermNumber->text();
    InspectNO = f.edtInspectNO->text();
    BlockNumber = f.edtJobNumber->text();
    SerialNos = f.SerialNos;
    ClientID = f.ClientID;
    return true;
}
