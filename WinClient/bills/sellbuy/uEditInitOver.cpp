/*
 * Runs the modal dialog that opens an account set's books or takes them back to the opening state.
 * `ShowInitOver` builds the form and calls `Prepare`, which reads the state of the account set and
 * enables the one button that fits it. Both button handlers check the year and go through
 * `openBooks` to the same server call, told apart only by its last flag. The result code comes
 * back to the handler, which turns it into a message and decides whether the dialog closes.
 */
#include "uEditInitOver.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

void tell(const QString& Text)
{
    ShowMsg(QStringLiteral("提示信息"), Text, QStringLiteral("myok"));
}

// `Open` is 1 to open the books and 0 to take them back. -9 means that no answer came: there is no
// data module, the call failed, or the result was left unwritten.
int openBooks(int Year, const QString& Date, int Open)
{
    int result = -9;
    if (!DataModule1
        || !DataModule1->TryCall(disp::OpenBooks, GetOperatorID(), GetCompanyID(), Year, Date, Open, Var(result)))
        return -9;
    return result;
}

} // namespace

TfrmEditInitOver::TfrmEditInitOver(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditInitOver"));
    SetCaption(QStringLiteral("期初建账..开账"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("请录入开账年度："), this), 0, 0);
    edtFiscalYear = new QLineEdit(this);
    edtFiscalYear->setObjectName(QStringLiteral("edtFiscalYear"));
    edtFiscalYear->setMaxLength(4);
    // The pattern also accepts an empty or shorter text while the user types, so the range is
    // tested only when a button is pressed, in `checkedYear`.
    edtFiscalYear->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edtFiscalYear));
    grid->addWidget(edtFiscalYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("年"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("开账日期："), this), 1, 0);
    dtpOpenDate = new QDateEdit(this);
    dtpOpenDate->setObjectName(QStringLiteral("dtpOpenDate"));
    dtpOpenDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpOpenDate->setCalendarPopup(true);
    grid->addWidget(dtpOpenDate, 1, 1, 1, 2);
    root->addLayout(grid);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setPlainText(QStringLiteral("　　在您完成了期初建账以后，必须要先进行“开账”\n处理，然后才能进行业务录入，\n\n"
                                       "开账之后还可以进行“反开账”回到期初状态，但是已\n经有过账单据之后就不能再“反开账”。"));
    Memo1->setMinimumSize(360, 100);
    root->addWidget(Memo1);
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(bbOpen, "bbOpen", QStringLiteral("开账"));
    button(bbUnOpen, "bbUnOpen", QStringLiteral("反开账"));
    button(BitBtn2, "BitBtn2", QStringLiteral("退出"));
    root->addLayout(buttons);
    // Neither action is offered until `Prepare` knows the state of the account set, so it must run
    // before the dialog is shown.
    bbOpen->setEnabled(false);
    bbUnOpen->setEnabled(false);
    connect(bbOpen, &QPushButton::clicked, this, [this] { bbOpenClick(); });
    connect(bbUnOpen, &QPushButton::clicked, this, [this] { bbUnOpenClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    FormCreate();
}

void TfrmEditInitOver::Prepare()
{
    const QDate login = GetLoginDate().date();
    edtFiscalYear->setText(QString::number(login.year()));
    const bool opening = IsBeforeOpening();
    bbOpen->setEnabled(opening);
    bbUnOpen->setEnabled(!opening);
    // Once the books are open both fields are locked, but `bbUnOpenClick` still reads the year,
    // which is then the log-in year set above.
    edtFiscalYear->setEnabled(opening);
    dtpOpenDate->setEnabled(opening);
    if (opening) {
        dtpOpenDate->setDate(login);
        return;
    }
    QVariant start = QString();
    GetServerConfig(QStringLiteral("StartDate"), QString(), start);
    // Ten characters hold an ISO date, so "2024-01-01 00:00:00" is read as 2024-01-01. An empty or
    // unreadable value falls back to the log-in date.
    const QDate d = QDate::fromString(start.toString().trimmed().left(10), Qt::ISODate);
    dtpOpenDate->setDate(d.isValid() ? d : login);
}

int TfrmEditInitOver::checkedYear()
{
    // An empty field converts to 0 and so gets the message as well; 1900 and 2100 themselves pass.
    const int year = edtFiscalYear->text().trimmed().toInt();
    if (year < 1900 || year > 2100) {
        tell(QStringLiteral("请输入正确的年度！"));
        return 0;
    }
    return year;
}

void TfrmEditInitOver::bbOpenClick()
{
    const int year = checkedYear();
    // The data module is tested here because the capital check below uses it directly, before
    // `openBooks` makes its own test.
    if (year == 0 || !DataModule1)
        return;
    int capital = 0;
    DataModule1->TryCall(disp::CheckOpeningCapital, GetOperatorID(), GetCompanyID(), Var(capital));
    // Only a negative answer raises the question. Cancelling leaves before anything is settled or
    // opened, and consent settles the capital first, so that the opening follows it.
    if (capital < 0) {
        if (ShowMsg(QStringLiteral("提示"), QStringLiteral("您的期初资本不平，是否把它作为实收资本处理！"),
                    QStringLiteral("myokcancel"))
            != QLatin1String("myok"))
            return;
        int settled = 0;
        DataModule1->TryCall(disp::SettleOpeningCapital, GetOperatorID(), GetCompanyID(), Var(settled));
    }
    // Only 0 closes the dialog. The refusals keep it open, so the user can correct the data or try
    // again.
    switch (openBooks(year, dtpOpenDate->date().toString(Qt::ISODate), 1)) {
    case 0:
        tell(QStringLiteral("系统期初建账已经结束，可以开始过账了！"));
        accept();
        return;
    case -1: tell(QStringLiteral("操作数据库失败，请稍后重试！")); return;
    case -2: tell(QStringLiteral("系统已经开账，可以作账了，不能再开账！")); return;
    case -10: tell(QStringLiteral("期初库存商品中存在[数量*单价<>金额]的情况，请在期初库存中检查修复！")); return;
    case -11: tell(QStringLiteral("期初库存商品中存在[无仓库ID]的数据，请在期初库存中检查修复！")); return;
    default: return;
    }
}

void TfrmEditInitOver::bbUnOpenClick()
{
    const int year = checkedYear();
    if (year == 0)
        return;
    // Taking the books back sends the log-in date, not the opening date shown in the dialog.
    const int r = openBooks(year, GetLoginDate().date().toString(Qt::ISODate), 0);
    if (r == -1) {
        tell(QStringLiteral("操作数据库失败，请稍后重试！"));
        return;
    }
    tell(r == -3 ? QStringLiteral("已经有过账单据，不能回到期初！") : QStringLiteral("系统回复到期初状态，可以继续修改期初！"));
    accept();
}

void ShowInitOver()
{
    TfrmEditInitOver f;
    f.Prepare();
    // The form travels with the request, so whoever answers it in place of `exec` can reach its
    // fields. It lives on this stack frame, so the pointer is valid only until `askModal` returns.
    const QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(&f)}};
    seam::askModal({QStringLiteral("TfrmEditInitOver"), f.Caption(), QString(), QString(), QString(), extra},
                   [&f] { return QVariant(f.exec()); });
}
