/*
 * Asks what to do with a bill and turns the answer into a number from 0 to 3. The constructor
 * builds the dialog with the wording for ordinary bills and Setup switches it to orders; both end
 * in placeControls, since the layout is measured from the current captions. A choosing button
 * leaves its number in Choice, while cancelling leaves the 0 set by Setup. ShowBillMessageBox runs
 * the whole exchange and filters the answer before the caller sees it.
 */
#include "uBillMessageBox.h"
#include "uSeams.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TfrmBillMessageBox::TfrmBillMessageBox(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmBillMessageBox"));
    setWindowTitle(QStringLiteral("过账提示"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("请选择对本单据的处理, 按[ESC]键放弃本次处理！"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto button = [this](QPushButton*& b, const char* name, const QString& caption, int value) {
        b = new QPushButton(caption, Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        // A negative value leaves the button unconnected here. The cancel button uses that and
        // gets its own reject handler, so it never writes Choice.
        if (value >= 0)
            connect(b, &QPushButton::clicked, this, [this, value] { choose(value); });
    };
    button(bbSaveBill, "bbSaveBill", QStringLiteral("保存单据(&S)"), 1);
    button(bbSaveDraft, "bbSaveDraft", QStringLiteral("存为草稿(&D)"), 2);
    button(bbExit, "bbExit", QStringLiteral("放弃退出(&X)"), 3);
    button(bbCancel, "bbCancel", QStringLiteral("取消(&C)"), -1);
    connect(bbCancel, &QPushButton::clicked, this, [this] { reject(); });
    FormCreate();
    placeControls();
}

void TfrmBillMessageBox::Setup(QChar Mode)
{
    Choice = 0;
    if (Mode != QLatin1Char('O'))
        return;
    setWindowTitle(QStringLiteral("订单处理"));
    Label1->setText(QStringLiteral("请选择对本订单的处理, 按[ESC]键放弃本次处理！"));
    bbSaveBill->setText(QStringLiteral("保存数据(&S)"));
    bbSaveDraft->hide();
    // With the draft button hidden, the outer two of the first three slots move inwards to narrow
    // the gap. At the smallest size the buttons then stand at 48, 168 and 268 instead of 28, 188
    // and 268.
    m_shift[0] = 20;
    m_shift[2] = -20;
    placeControls();
}

void TfrmBillMessageBox::placeControls()
{
    // Design: client 362 x 92, the label at 64, 24, buttons of 71 x 22 at top 60 from left 28 in
    // steps of 80. A font whose captions need more room widens the dialog and its buttons alike.
    const QFontMetrics fm(Label1->font());
    int buttonW = 71;
    // The ampersand only marks the shortcut letter and is not drawn as such, so it is left out of
    // the measured width.
    for (QPushButton* b : {bbSaveBill, bbSaveDraft, bbExit, bbCancel})
        buttonW = std::max(buttonW, fm.horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 12);
    const int step = buttonW + 9;
    const int labelW = fm.horizontalAdvance(Label1->text());
    const int height = std::max(22, fm.height() + 6);
    // The widest of three needs wins. With 71 wide buttons the step is 80 and the last term is 56
    // + 311 = 367, which puts left at 56 / 2 = 28.
    const int width = std::max({362, 64 + labelW + 12, 28 * 2 + 4 * step - 9});
    const int left = (width - (4 * step - 9)) / 2;
    const int top = std::max(60, 24 + fm.height() + 14);
    setFixedSize(width, top + height + 10);
    Panel1->setGeometry(0, 0, width, top + height + 10);
    Image1->setGeometry(11, 9, 32, 32);
    Label1->setGeometry(64, 24, labelW + 8, fm.height() + 2);
    QPushButton* const buttons[] = {bbSaveBill, bbSaveDraft, bbExit, bbCancel};
    for (int i = 0; i < 4; ++i)
        buttons[i]->setGeometry(left + i * step + m_shift[i], top, buttonW, height);
}

void TfrmBillMessageBox::choose(int Value)
{
    // Set before accept, because the caller reads Choice as soon as exec returns.
    Choice = Value;
    accept();
}

void TfrmBillMessageBox::showEvent(QShowEvent* e)
{
    TfrmBaseForm::showEvent(e);
    bbSaveBill->setFocus();
}

void TfrmBillMessageBox::keyPressEvent(QKeyEvent* e)
{
    // Handled ahead of the base form's own key handling, so Escape is a cancel here whatever the
    // base does with it.
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

int ShowBillMessageBox(QChar Mode)
{
    const QChar mode = Mode == QLatin1Char('O') ? Mode : QLatin1Char('A');
    seam::ModalRequest req{QStringLiteral("ShowBillMessageBox"),
                           mode == QLatin1Char('O') ? QStringLiteral("订单处理") : QStringLiteral("过账提示"),
                           QString(), QString(), QString(), {{QStringLiteral("mode"), QString(mode)}}};
    const QVariant a = seam::askModal(req, [&] {
        TfrmBillMessageBox f(QApplication::activeWindow());
        f.Setup(mode);
        f.exec();
        return QVariant(f.Choice);
    });
    // An answer that is not a number converts to 0 and so means keep editing.
    const int choice = a.toInt();
    // The order form has no draft button: a draft answer cannot come from it.
    if (choice < 0 || choice > 3 || (mode == QLatin1Char('O') && choice == 2))
        return 0;
    return choice;
}
