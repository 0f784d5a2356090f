/*
 * Asks for a group number and a memo, and whether they apply to one line or to the whole bill.
 * EditSetGroupID packs the starting values into a modal request, and the callback it passes builds
 * the dialog, runs it and returns the input as a map. That map is then unpacked into the caller's
 * structure, so a confirmed dialog and any other answer of the same shape take the same path. The
 * line-or-bill choice is kept in the client settings between uses, while the group and memo come
 * from the caller each time.
 */
#include "uEditSetGroupIDDlg.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmEditSetGroupIDDlg::TfrmEditSetGroupIDDlg(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditSetGroupIDDlg"));
    setWindowTitle(QStringLiteral("设置组号"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtGroupNo = new QLineEdit(QStringLiteral("0"), this);
    edtGroupNo->setObjectName(QStringLiteral("edtGroupNo"));
    edtGroupNo->setMaxLength(10);
    edtMemo = new QLineEdit(this);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    form->addRow(QStringLiteral("往来对账的组号："), edtGroupNo);
    form->addRow(QStringLiteral("修改行备注："), edtMemo);
    root->addLayout(form);
    auto* box = new QGroupBox(QStringLiteral("选项"), this);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto* boxLayout = new QHBoxLayout(box);
    rbThisRow = new QRadioButton(QStringLiteral("只设置本行组号"), box);
    rbThisRow->setObjectName(QStringLiteral("rbThisRow"));
    rbWholeBill = new QRadioButton(QStringLiteral("统一设置本单据组号"), box);
    rbWholeBill->setObjectName(QStringLiteral("rbWholeBill"));
    boxLayout->addWidget(rbThisRow);
    boxLayout->addWidget(rbWholeBill);
    root->addWidget(box);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("确定"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // With auto-default off, Cancel doesn't take over as the default button when it gets the
    // focus, so OK keeps that role.
    CancelBtn->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // QDialog emits finished after accept and after reject, so the choice is stored even when the
    // user cancels.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
    // The choice made last time (blank or bad: the line alone).
    const int saved = ReadClientIni(QStringLiteral("ClientCollateGroupIDMode"), QStringLiteral("0"), QStringLiteral("ClientConfig")).toInt();
    (saved == 1 ? rbWholeBill : rbThisRow)->setChecked(true);
    edtGroupNo->setFocus();
}

// Bill-wide is 1 and anything else 0; these numbers are both the stored setting and the returned
// choice, so changing them would misread settings already saved.
int TfrmEditSetGroupIDDlg::ItemIndex() const { return rbWholeBill->isChecked() ? 1 : 0; }

void TfrmEditSetGroupIDDlg::FormClose()
{
    WriteClientIni(QStringLiteral("ClientCollateGroupIDMode"), QString::number(ItemIndex()), QStringLiteral("ClientConfig"));
}

bool EditSetGroupID(int GroupNo, const QString& Memo, TCollateGroupChoice& Out)
{
    seam::ModalRequest req{QStringLiteral("EditSetGroupID"), QStringLiteral("设置组号"), QString::number(GroupNo), QString(), QString(),
                           {{QStringLiteral("memo"), Memo}}};
    // A cancelled dialog yields an invalid QVariant, which keeps it apart from a confirmed one
    // whose fields were left blank.
    const QVariant v = seam::askModal(req, [&] {
        TfrmEditSetGroupIDDlg f(QApplication::activeWindow());
        f.edtGroupNo->setText(QString::number(GroupNo));
        f.edtMemo->setText(Memo);
        if (f.exec() != QDialog::Accepted)
            return QVariant();
        return QVariant(QVariantMap{{QStringLiteral("group"), f.edtGroupNo->text()},
                                    {QStringLiteral("memo"), f.edtMemo->text()},
                                    {QStringLiteral("choice"), f.ItemIndex()}});
    });
    // An answer that isn't a map counts as cancelled, and Out keeps what the caller had in it.
    if (!v.isValid() || v.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap m = v.toMap();
    // The group travels as the text typed, not as a number, so converting and checking it falls to
    // the caller.
    Out.GroupText = m.value(QStringLiteral("group")).toString();
    Out.Memo = m.value(QStringLiteral("memo")).toString();
    Out.Choice = m.value(QStringLiteral("choice")).toInt();
    return true;
}
