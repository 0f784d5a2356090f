/*
 * Builds the prompt that takes a payment code and ends accepted with the code in PayCode,
 * rejected, or rejected with bSetup raised. The caller sets the three text lines through
 * setLabels, while the date line is filled in at show time. After a rejection the caller must look
 * at bSetup, because a plain cancel gives the same result code.
 */
#include "frmInputPayIDUnit.h"
#include "TbSeam.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmInputPayID::TfrmInputPayID(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInputPayID"));
    setWindowTitle(QStringLiteral("请输入付款码"));
    auto* g = new QGridLayout(this);
    auto mk = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Image1 = mk("Image1", QStringLiteral("▦"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(100, 100);
    Image1->setStyleSheet(QStringLiteral("font-size: 64px; color: #2a7ab0;"));
    // QLabel has no double-click signal, so the dialog watches the label's events itself in
    // eventFilter.
    Image1->installEventFilter(this);
    Label1 = mk("Label1", QStringLiteral("付款金额："));
    auto* yuan = mk("Label4", QStringLiteral("元"));
    Label2 = mk("Label2", QStringLiteral("商品标题："));
    Label3 = mk("Label3", QStringLiteral("支付方式："));
    Label5 = mk("Label5", QStringLiteral("支付日期："));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* Button1 = new QPushButton(QStringLiteral(">>"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    g->addWidget(Image1, 0, 0, 5, 1);
    auto* amountLine = new QHBoxLayout;
    amountLine->addWidget(Label1);
    amountLine->addWidget(yuan);
    amountLine->addStretch();
    g->addLayout(amountLine, 0, 1, 1, 2);
    g->addWidget(Label2, 1, 1, 1, 2);
    g->addWidget(Label3, 2, 1, 1, 2);
    g->addWidget(Label5, 3, 1, 1, 2);
    auto* codeLine = new QHBoxLayout;
    codeLine->addWidget(mk("Label6", QStringLiteral("付款码：")));
    codeLine->addWidget(Edit1, 1);
    codeLine->addWidget(Button1);
    g->addLayout(codeLine, 4, 1, 1, 2);
    g->setColumnStretch(1, 1);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // PayCode is set before accept() so that it is ready when the dialog reports its result;
        // the text is taken as typed, with no check for empty.
        PayCode = Edit1->text();
        accept();
    });
    connect(Edit1, &QLineEdit::returnPressed, Button1, &QPushButton::click);
    resize(455, 188);
}

void TfrmInputPayID::setLabels(const QString& amountLine, const QString& titleLine, const QString& wayLine)
{
    Label1->setText(amountLine);
    Label2->setText(titleLine);
    Label3->setText(wayLine);
}

void TfrmInputPayID::showEvent(QShowEvent* e)
{
    // Set on each show, so a dialog kept over midnight does not show an old date.
    Label5->setText(QStringLiteral("支付日期：") + tb::now().toString(QStringLiteral("yyyy-MM-dd")));
    Edit1->setFocus();
    QDialog::showEvent(e);
}

bool TfrmInputPayID::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Image1 && e->type() == QEvent::MouseButtonDblClick) {
        // reject() alone would look like a cancel; this flag marks the difference, and the class
        // never lowers it again.
        bSetup = true;
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
