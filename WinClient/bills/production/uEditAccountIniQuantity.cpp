/*
 * Asks for a single opening amount in a modal box and hands it back rounded. The text in the edit
 * is the only copy of the value: Load writes it, CheckInput rewrites it rounded before testing it,
 * and Amount reads it back. InputOpeningAmount runs the steps in that order and writes to the
 * caller's variable only after a confirmed answer that passed the check.
 */
#include "uEditAccountIniQuantity.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An amount is shown and kept with the amount's decimals, never a quantity's.
constexpr int kAmount = 3;

} // namespace

// Mode 'B' (the only one) asks for an account's opening amount.
TfrmEditAccountIniQuantity::TfrmEditAccountIniQuantity(QChar)
{
    setObjectName(QStringLiteral("frmEditAccountIniQuantity"));
    setWindowTitle(QStringLiteral("输  入"));
    auto* root = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("请输入期初金额："), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QVBoxLayout(GroupBox1);
    SumTo_Edit = new TExEdit(GroupBox1);
    SumTo_Edit->setObjectName(QStringLiteral("SumTo_Edit"));
    SumTo_Edit->setMaxLength(50);
    SumTo_Edit->SetAlignment(taRightJustify);
    SumTo_Edit->installEventFilter(this);
    g->addWidget(SumTo_Edit);
    root->addWidget(GroupBox1);
    Ok_Button = new QPushButton(QStringLiteral("确定"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("退出"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    // Keeps Enter from pressing 退出 as the dialog's default button.
    Cancel_Button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    root->addLayout(buttons);
    // accept() closes the box, so a refused amount must not reach it; the text stays in the edit
    // for correction.
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (CheckInput())
            accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    // A small box: as large as its fields need.
    adjustSize();
}

void TfrmEditAccountIniQuantity::Load(double Value)
{
    SumTo_Edit->setText(RoundToKindStr(kAmount, Value));
    SumTo_Edit->setFocus();
}

bool TfrmEditAccountIniQuantity::CheckInput()
{
    // Rounding goes first so that the range test sees the figure Amount later returns: with two
    // amount decimals, 7.128 is tested as 7.13.
    SumTo_Edit->setText(RoundToKindStr(kAmount, StrToFloatDef0(SumTo_Edit->text())));
    if (IsInputTooLarge(StrToFloatDef0(SumTo_Edit->text()), 0)) {
        Ok_Button->setFocus();
        return false;
    }
    return true;
}

double TfrmEditAccountIniQuantity::Amount() const
{
    // Parses the edit again, so the form must still exist when this is called; it may already be
    // closed.
    return RoundToKind(kAmount, StrToFloatDef0(SumTo_Edit->text()));
}

bool TfrmEditAccountIniQuantity::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter in the amount moves on to 确定, as in every opening box.
    if (Watched == SumTo_Edit && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Ok_Button->setFocus();
            // Swallowing the key stops the dialog from also taking this Enter as a press of its
            // default button, which would confirm without the stop on 确定.
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

bool InputOpeningAmount(QChar Mode, double& Amount)
{
    TfrmEditAccountIniQuantity f(Mode);
    f.Load(Amount);
    const QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(&f)}};
    // The box opens only if askModal runs the lambda; the form travels along in extra under the
    // key "form".
    const QVariant answer = seam::askModal({QStringLiteral("InputOpeningAmount"), f.windowTitle(), QString(), QString(), QString(), extra},
                                           [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    // A scripted answer confirms through the box's own checks, as its button does.
    if (!answer.toBool() || (seam::modalScripted() && !f.CheckInput()))
        return false;
    Amount = f.Amount();
    return true;
}
