/*
 * Lets the user edit one partner's receivable and payable limits and hands them back to the
 * caller, without storing them itself. `ShowPayReceiveUpperSetup` creates the form, has
 * `LoadPartnerLimits` fill it from the server and runs it through the modal seam. An event filter
 * steers the keys in the two fields, and `BitBtn1Click` checks the values before the dialog may
 * close as confirmed. The result travels as a map of texts, which is converted to numbers only at
 * the end.
 */
#include "uEditPayReceiveUpperSetup.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Makes an SQL text literal by doubling each inner quote: O'Neil becomes 'O''Neil'. The
// replacement works on a copy, so the argument stays as it is.
QString quoted(const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }
} // namespace

TfrmEditPayReceiveUpperSetup::TfrmEditPayReceiveUpperSetup(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditPayReceiveUpperSetup"));
    setWindowTitle(QStringLiteral("应收应付上限设置"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    auto* grid = new QGridLayout(Panel1);
    Label3 = new QLabel(QStringLiteral("单位："), Panel1);
    Label4 = new QLabel(QStringLiteral("往来单位全名"), Panel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label1 = new QLabel(QStringLiteral("应收款上限："), Panel1);
    Label2 = new QLabel(QStringLiteral("应付款上限："), Panel1);
    Label5 = new QLabel(QStringLiteral("默认0表示不设上下限"), Panel1);
    Edit1 = new TExEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new TExEdit(Panel1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(Label4, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(Label5, 3, 1);
    top->addWidget(Panel1, 1);
    auto* buttons = new QVBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Without this the button would take over the default role from `BitBtn1` whenever it has the
    // focus, and Enter would cancel.
    BitBtn2->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    top->addLayout(buttons);
    root->addLayout(top);
    CheckBox1 = new QCheckBox(QStringLiteral("统一设置当前列表所有单位应收应付上限"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    root->addWidget(CheckBox1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        Confirmed = false;
        reject();
    });
    for (TExEdit* e : {Edit1, Edit2})
        e->installEventFilter(this);
    resize(342, 154);
}

// Returning true swallows a key before the field sees it; whatever is not handled here goes on to
// the base class.
bool TfrmEditPayReceiveUpperSetup::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* edit = qobject_cast<TExEdit*>(Watched);
    if (edit && Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        // Enter walks from the first field to the second and then to the confirm button.
        // Swallowing it keeps the dialog's default button from being pressed while a limit is
        // still being typed.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            (edit == Edit1 ? static_cast<QWidget*>(Edit2) : static_cast<QWidget*>(BitBtn1))->setFocus();
            return true;
        }
        // Escape empties the field; swallowed here, it does not reach the dialog, which would
        // close on it.
        if (k->key() == Qt::Key_Escape) {
            edit->clear();
            return true;
        }
        // Keys without text, such as the arrows, and chords whose text is a control character,
        // such as Ctrl+C, pass on to the field.
        const QString t = k->text();
        // Only digits, '-', '.' and Backspace reach the limits.
        if (!t.isEmpty() && k->key() != Qt::Key_Backspace && t.at(0).isPrint()
            && !(t.at(0).isDigit() || t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('.'))) {
            QApplication::beep();
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

// Works in two steps: `ExecSQL` hands the statement to the server, then a data set opened on
// `QueryProvider2` fetches the rows. `CompanyID` must be set beforehand, as it is part of the
// join. One `arg` call fills in all three values, so a "%2" inside an ID is not replaced a second
// time.
void TfrmEditPayReceiveUpperSetup::LoadPartnerLimits(const QString& Client)
{
    ClientID = Client;
    // The company in the join: a partner without limits of the company keeps its name.
    const QString sql = QStringLiteral("Select A.LongName, B.ReceiveLimit, B.PayableLimit From AAAAAMR('%1') A LEFT JOIN AAAAABW B ON "
                                       "A.SelfID = B.ClientID AND B.CompanyID = %2 Where A.SelfID = %3")
                            .arg(GetOperatorID(), quoted(CompanyID), quoted(Client));
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) || result == -2)
        return;
    TClientDataSet ds;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    ds.RemoteServer = DataModule1->ComConnect;
    // No row means the partner was not found; the label then keeps its placeholder and the fields
    // stay empty.
    if (!DataModule1->TryOpen(&ds) || ds.Eof())
        return;
    ds.First();
    // When the join finds no limits for the company both limit columns are null, and the fields
    // are left empty.
    auto text = [&](const char* name) {
        TField* f = ds.FindField(QString::fromLatin1(name));
        return f && !f->IsNull() ? f->AsString() : QString();
    };
    Label4->setText(text("LongName"));
    Edit1->setText(text("ReceiveLimit"));
    Edit2->setText(text("PayableLimit"));
}

void TfrmEditPayReceiveUpperSetup::BitBtn1Click()
{
    const double r = StrToFloatDef0(Edit1->text()), p = StrToFloatDef0(Edit2->text());
    // The key filter lets '-' through, so a negative limit can be typed and has to be refused
    // here; 0 passes, as it means no limit.
    if (r < 0 || p < 0) {
        QApplication::beep();
        ShowMsg(QStringLiteral("错误!"), QStringLiteral("应收应付款上限必须为大于或等于零的数字！"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return;
    }
    // A value rejected by this test leaves the dialog open, with `Confirmed` still false.
    if (IsInputTooLarge(r, 0) || IsInputTooLarge(p, 0))
        return;
    Confirmed = true;
    accept();
}

// The three output parameters are written only when the result is true; after a cancel the
// caller's values are unchanged.
bool ShowPayReceiveUpperSetup(const QString& ClientID, double& ReceiveLimit, double& PayableLimit, bool& ApplyToAll,
                              const QString& CompanyID)
{
    const seam::ModalRequest req{QStringLiteral("ShowPayReceiveUpperSetup"), QStringLiteral("应收应付上限设置"), ClientID, QString(), QString(),
                                 {{QStringLiteral("company"), CompanyID}}};
    const QVariant v = seam::askModal(req, [&] {
        TfrmEditPayReceiveUpperSetup f(QApplication::activeWindow());
        // The company goes in before the load, because the query is built from it.
        f.CompanyID = CompanyID;
        f.LoadPartnerLimits(ClientID);
        f.Edit1->setFocus();
        if (f.exec() != QDialog::Accepted || !f.Confirmed)
            return QVariant();
        return QVariant(QVariantMap{{QStringLiteral("receive"), f.Edit1->text()},
                                    {QStringLiteral("payable"), f.Edit2->text()},
                                    {QStringLiteral("all"), f.CheckBox1->isChecked()}});
    });
    // A cancelled dialog yields an invalid variant, not a map, and so ends here.
    if (v.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap m = v.toMap();
    // The limits arrive as text from the real dialog and from a scripted answer alike, so both
    // take the same conversion.
    ReceiveLimit = StrToFloatDef0(m.value(QStringLiteral("receive")).toString());
    PayableLimit = StrToFloatDef0(m.value(QStringLiteral("payable")).toString());
    ApplyToAll = m.value(QStringLiteral("all")).toBool();
    return true;
}
