/*
 * Puts up the modal dialogs for closing a month, closing a year, recalculating average costs and
 * rebuilding the books. Each dialog asks its questions through ShowMsg and then makes one server
 * call through callResult, which turns a call that could not be made into an ordinary result code.
 * On success the user is told and the dialog accepts; on failure it normally stays open for
 * another try. The destructive runs offer a safety backup between the last question and the call.
 * The month dialog needs Prepare before it is shown, because that fills the start date its end
 * date is checked against.
 */
#include "uPeriodEnd.h"
#include "Dispatch.h"
#include "uAdminCommon.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include "uAccountPeriodCache.h"
#include "uSysPublic_Business.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kOk = QStringLiteral("myok");
const QString kCancel = QStringLiteral("mycancel");
// Year first with fixed widths, so comparing two such texts gives the same order as comparing the
// dates. MonthCloseAllFile relies on that, and the server calls receive their dates in this form.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QPlainTextEdit* memo(QWidget* parent, const QStringList& lines)
{
    auto* m = new QPlainTextEdit(lines.join(u'\n'), parent);
    m->setReadOnly(true);
    m->setMinimumHeight(110);
    return m;
}

QDateEdit* datePicker(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(kDateFormat);
    return d;
}

// Buttons disabled and the wait cursor shown while a long server call runs; both come back
// whatever happens.
class TBusy
{
public:
    // Used as a local in its own block around a server call. The wait cursor is a member, so it
    // lives exactly as long as the buttons are held.
    TBusy(QPushButton* a, QPushButton* b) : m_a(a), m_b(b)
    {
        m_a->setEnabled(false);
        m_b->setEnabled(false);
    }
    ~TBusy()
    {
        m_a->setEnabled(true);
        m_b->setEnabled(true);
    }

private:
    QPushButton *m_a, *m_b;
    TWaitCursor m_wait;
};

// The server's result of a call; Failure when the call itself failed (the failure was told).
template<class... A>
int callResult(int Failure, int disp, const A&... a)
{
    // r travels as the last argument through Var and brings the server's code back. Each caller
    // picks a Failure that its own test of the result treats as an error, such as 0 in the month
    // undo, where only 1 means success.
    QVariant r = Failure;
    // Without a data module the test stops here and the call is not tried.
    if (!DataModule1 || !DataModule1->TryCall(disp, a..., Var(r)))
        return Failure;
    return r.toInt();
}

// An unticked box is sent as -1, not 0; the server calls here take their options as 1 or -1.
int flag(const QCheckBox* b)
{
    return b->isChecked() ? 1 : -1;
}

} // namespace

// ---- month close ---------------------------------------------------------------------------------

TfrmEditmonth_close::TfrmEditmonth_close(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditmonth_close"));
    setWindowTitle(QStringLiteral("月结存"));
    auto* g1 = new QGroupBox(QStringLiteral("本月相关日期"), this);
    auto* l1 = new QGridLayout(g1);
    Label6 = new QLabel(g1);
    DateTimePicker1 = datePicker(g1);
    l1->addWidget(Label6, 0, 0, 1, 2);
    l1->addWidget(new QLabel(QStringLiteral("本月结束："), g1), 1, 0);
    l1->addWidget(DateTimePicker1, 1, 1);
    auto* g2 = new QGroupBox(QStringLiteral("请录入本月名称"), this);
    auto* l2 = new QHBoxLayout(g2);
    Edit1 = new QLineEdit(g2);
    // Four bytes of the code page: two digits and "月".
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited fires for typing but not for setText, so writing the cut text back does not
        // enter this handler again. The text is set only when something was cut, because setText
        // moves the caret to the end.
        const QString cut = FirstBytes(t, 4);
        if (cut != t)
            Edit1->setText(cut);
    });
    l2->addWidget(Edit1);
    auto* g3 = new QGroupBox(QStringLiteral("提示"), this);
    auto* l3 = new QVBoxLayout(g3);
    l3->addWidget(new QLabel(QStringLiteral("注: 系统每年只允许做12次月结存!"), g3));
    Memo1 = memo(g3, {QStringLiteral("    月结存将在当前账本处做一个标记，建议用户每个"), QStringLiteral("月月底做一次月结存，这样可以准确划分每月的账本，"),
                      QStringLiteral("以便快速准确的查询准确划分每月的账本，以便快速准"), QStringLiteral("确的查询统计每月的资产、销售、费用和利润等。月结"),
                      QStringLiteral("存不会对账本有任何影响。")});
    l3->addWidget(Memo1);
    PassFocusOn(Memo1, Edit1);
    start_button = new QPushButton(QStringLiteral("月结存"), this);
    bbUnStart = new QPushButton(QStringLiteral("反结存"), this);
    close_button = new QPushButton(QStringLiteral("退　出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_button);
    buttons->addWidget(bbUnStart);
    buttons->addWidget(close_button);
    auto* v = new QVBoxLayout(this);
    v->addWidget(g1);
    v->addWidget(g2);
    v->addWidget(g3);
    v->addLayout(buttons);
    connect(start_button, &QPushButton::clicked, this, [this] { start_buttonClick(); });
    connect(bbUnStart, &QPushButton::clicked, this, [this] { bbUnStartClick(); });
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    // The name is proposed from the login date: a login in March gives "3月". The user can
    // overwrite it, and MonthClose receives whatever stands here.
    Edit1->setText(QString::number(GetLoginDate().date().month()) + QStringLiteral("月"));
    FormCreate();
    Edit1->setFocus();
}

// Must succeed before the dialog is shown. It fills m_start, and with that text empty the
// comparison in MonthCloseAllFile would accept whatever end date is chosen.
bool TfrmEditmonth_close::Prepare()
{
    if (IsBeforeOpening()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("尚在期初，不能做月结存！"), kOk);
        return false;
    }
    const int period = ServerConfigInt(QStringLiteral("period"), 1);
    QVariant date = QString();
    // Only the date matters here, so the result code is dropped. The first ten characters are the
    // day: "2024-03-01 00:00:00" becomes "2024-03-01". MonthCloseStartDate then settles the start
    // from the period number and this text.
    callResult(-1, disp::GetMonthStart, GetOperatorID(), GetCompanyID(), Var(date));
    m_start = MonthCloseStartDate(period, date.toString().trimmed().left(10));
    Label6->setText(QStringLiteral("本月开始: ") + m_start);
    DateTimePicker1->setDate(GetLoginDate().date());
    return true;
}

// On a refusal, a cancelled question or a server error the dialog stays open, so the date or the
// name can be changed and the close tried again.
void TfrmEditmonth_close::start_buttonClick()
{
    if (MonthCloseAllFile())
        accept();
}

// Checks and questions come first and the server call last, so each early return leaves the books
// untouched.
bool TfrmEditmonth_close::MonthCloseAllFile()
{
    // A day typed but not yet left counts: the edit reads its text before the date is taken.
    DateTimePicker1->interpretText();
    const QDate end = DateTimePicker1->date();
    // In period 1 an end date outside January needs a confirmation, since accounting months would
    // then differ from calendar months. With period 1, 2024-02-29 asks and 2024-01-31 does not. A
    // missing setting counts as 1 here and so asks as well.
    if (ServerConfigInt(QStringLiteral("PERIOD"), 1) == 1 && end.month() != 1
        && ShowMsg(QStringLiteral("提示"), QStringLiteral("你这是第一次做月结存，但是本月结束日期不是一月底。\r这样将造成实际月与会计月不相同，请确定是否强制结存！"),
                   QStringLiteral("myokcancel"))
               == kCancel)
        return false;
    const QString endText = end.toString(kDateFormat);
    // Compared as text, which works because of kDateFormat: "2024-02-28" is below "2024-03-01" and
    // is refused. An end equal to the start passes, so a period of a single day is allowed.
    if (endText < m_start) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("月结存时结束时间小于开始时间"), kOk);
        return false;
    }
    if (ShowMsg(QStringLiteral("确认"),
                QStringLiteral("月结存后，为适应您的查询效率和习惯，本系统将所有查询的起始\r日期自动设置为新的月份的起始日。当然，如果您将时间段放宽，\r您依然可以查询到以前所有的账本。请确认!"),
                QStringLiteral("myokcancel"), QString(), QStringLiteral("info"))
        == kCancel)
        return false;
    // Period 12 is the last that can be closed, so the user is reminded that the year end has to
    // follow or can be done instead. The default is 0 here, so a missing setting does not bring up
    // the question.
    if (ServerConfigInt(QStringLiteral("PERIOD"), 0) == 12
        && ShowMsg(QStringLiteral("提示"),
                   QStringLiteral("系统最多只能做12次月结存，这是最后一次月结存。\r做完这次结存后代表本年已完结，请立刻做年结存。\r你也可以不做该月的月结存，直接做本年的年结存。\r请确定是否继续做最后一月的月结存？"),
                   QStringLiteral("myokcancel"), QString(), QStringLiteral("info"))
               == kCancel)
        return false;
    // The server gets the last day of the closed month and the first day of the next: an end of
    // 2024-01-31 also sends 2024-02-01. The failure code -20 is negative, so a failed call ends in
    // the same error branch as a refusal by the server.
    const int result = callResult(-20, disp::MonthClose, GetOperatorID(), GetCompanyID(), Edit1->text(), endText,
                                  end.addDays(1).toString(kDateFormat));
    if (result < 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("月结存时发现错误，不能继续进行。\r原因：") + MonthCloseReason(result), kOk);
        return false;
    }
    // The close has moved the period boundaries, so cached periods no longer hold. A failed close
    // returns earlier and keeps them.
    ClearAccountPeriodCache();
    // The period is read again because the close may have changed it. At 13 no month is left to
    // close, so the year end dialog takes the place of the closing message, provided right 525 is
    // held. It runs modally inside this call, and the month dialog closes only after it returns.
    if (ServerConfigInt(QStringLiteral("PERIOD"), 0) != 13)
        ShowMsg(QStringLiteral("完成"), QStringLiteral("月结存已正确完成, 请确认退出!"), kOk, QString(), QStringLiteral("info"));
    else if (CheckRight(525, 1, true))
        ShowSystemYearRebuild();
    return true;
}

// Takes back one accounting month per run; going back further means running it again. The dialog
// closes after a success, so Prepare reads the new start date when it is next opened.
void TfrmEditmonth_close::bbUnStartClick()
{
    if (ShowMsg(QStringLiteral("提示"),
                QStringLiteral("反月结存是月结存的反向工程，该操作将从会计本月的上月开始，取消有关月结存标记。\r一次反月结存操作只能处理一个会计月标记，你可以做多次反月结存来回到第一会计月。\r请确定是否要做反月结存操作？"),
                QStringLiteral("myokcancel"), QString(), QStringLiteral("info"))
        == kCancel)
        return;
    // Only 1 is a success. A failed call is given 0 and so falls into the same branch as a refusal
    // by the server.
    if (callResult(0, disp::UndoMonthClose) == 1) {
        ClearAccountPeriodCache();
        ShowMsg(QStringLiteral("完成"), QStringLiteral("反结存成功, 请确认退出!"), kOk, QString(), QStringLiteral("info"));
        accept();
    } else {
        ShowMsg(QStringLiteral("失败"), QStringLiteral("反结存失败, 未开账或者没有做过月结过！"), kOk, QString(), QStringLiteral("info"));
    }
}

// ---- year end ------------------------------------------------------------------------------------

TfrmEditSystemYearRebuild::TfrmEditSystemYearRebuild(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditSystemYearRebuild"));
    setWindowTitle(QStringLiteral("年结存"));
    RadioGroup1 = new QGroupBox(QStringLiteral("请先选择年结存类型"), this);
    auto* rl = new QVBoxLayout(RadioGroup1);
    // Plain byte strings that are decoded with fromUtf8 below, so the source has to be compiled
    // with UTF-8 literals. Their order fixes the type numbers: the text at index 0 belongs to type
    // 1.
    const char* items[] = {"1.将去年数据转入今年的期初中，并删除去年所有单据(单据量大时推荐)。",
                           "2.保留去年所有单据，使用多年度账套管理(会经常查询往年业务时推荐)。",
                           "3.将指定日期前的数据转入期初，并删除指定日期前的单据(加权平均法适用)。"};
    for (int i = 0; i < 3; ++i) {
        Types[i] = new QRadioButton(QString::fromUtf8(items[i]), RadioGroup1);
        rl->addWidget(Types[i]);
        // A change of type fires toggled twice, for the button going off and for the one going on.
        // typeChanged only derives the visibility from the current choice, so the second run does
        // no harm.
        connect(Types[i], &QRadioButton::toggled, this, [this] { typeChanged(); });
    }
    GroupBox1 = new QGroupBox(QStringLiteral("提示：使用年结存类型1时请注意"), this);
    auto* l1 = new QVBoxLayout(GroupBox1);
    auto* memo1 = memo(GroupBox1, {QStringLiteral("年结存是非常重要的操作，请用户根据需要选择年结存选项："), QString(), QStringLiteral("  1 所有明细账和单据将不再存在！"),
                                   QStringLiteral("  2 将本年的结存值做为期初值写入账套！"), QStringLiteral("  3 年结存不能查询年结存以前的明细账和往来！"),
                                   QStringLiteral("  4 在做年结存前，请先做数据备份！"), QStringLiteral("  5 在年结存期请不要使用机器和账套，不要按动键盘！")});
    Draft_Box1 = new QCheckBox(QStringLiteral("清除草稿和已完成订单"), GroupBox1);
    l1->addWidget(memo1);
    l1->addWidget(Draft_Box1);
    GroupBox3 = new QGroupBox(QStringLiteral("提示：使用年结存类型3时请注意"), this);
    auto* l3 = new QGridLayout(GroupBox3);
    dtpDate = datePicker(GroupBox3);
    l3->addWidget(new QLabel(QStringLiteral("日期："), GroupBox3), 0, 0);
    l3->addWidget(dtpDate, 0, 1);
    auto* memo3 = memo(GroupBox3, {QStringLiteral("年结存是非常重要的操作，请用户根据需要选择年结存选项："), QString(), QStringLiteral("  1 指定日期前的明细账和单据将不再存在！"),
                                   QStringLiteral("  2 将指定日期前的结存值做为期初值写入账套！"), QStringLiteral("  3 不能查询以前的明细账和往来！"),
                                   QStringLiteral("  4 在做年结存前，请先做数据备份！"), QStringLiteral("  5 在年结存期请不要使用机器和账套，不要按动键盘！")});
    Draft_Box3 = new QCheckBox(QStringLiteral("清除草稿和已完成订单"), GroupBox3);
    l3->addWidget(memo3, 1, 0, 1, 2);
    l3->addWidget(Draft_Box3, 2, 0, 1, 2);
    Ok_Button = new QPushButton(QStringLiteral("开始年结存"), this);
    Cancel_Button = new QPushButton(QStringLiteral("退出(&X)"), this);
    PassFocusOn(memo1, Ok_Button);
    PassFocusOn(memo3, Ok_Button);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RadioGroup1);
    v->addWidget(GroupBox1);
    v->addWidget(GroupBox3);
    v->addLayout(buttons);
    connect(Ok_Button, &QPushButton::clicked, this, [this] { Ok_ButtonClick(); });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    dtpDate->setDate(GetLoginDate().date());
    // Has to come after both group boxes and all radio buttons are built, because typeChanged
    // reads the buttons and shows or hides the boxes.
    SelectType(1);
    FormCreate();
}

// Turns the button index into the type number, 1 to 3. With no button checked the answer is 1, the
// same type the constructor selects.
int TfrmEditSystemYearRebuild::SelectedType() const
{
    for (int i = 0; i < 3; ++i)
        if (Types[i]->isChecked())
            return i + 1;
    return 1;
}

void TfrmEditSystemYearRebuild::SelectType(int Type)
{
    // Values out of range are pulled to the nearest type: 0 selects 1 and 7 selects 3.
    Types[qBound(1, Type, 3) - 1]->setChecked(true);
    // Checking a button that is already checked emits no toggled signal, so the boxes are brought
    // in line explicitly.
    typeChanged();
}

// Types 1 and 2 share the first box; the box with the cut-off date appears only for type 3.
void TfrmEditSystemYearRebuild::typeChanged()
{
    const bool third = SelectedType() == 3;
    GroupBox1->setVisible(!third);
    GroupBox3->setVisible(third);
}

namespace {

// Offers the safety backup before What; false when it was taken and failed.
bool OfferBackup(const QString& What, TSafetyCaller Caller)
{
    // Cancel only skips the backup, and the caller goes on. RunSafetyBackup runs after an OK
    // alone, and its failure is the one case that stops the operation.
    if (ShowMsg(QStringLiteral("提示"),
                QStringLiteral("    在做%1之前，系统提醒你做好数据备份工作!\r选择“确定”系统将自动备份数据，“取消”将忽略此步。").arg(What),
                QStringLiteral("myokcancel"))
            == kOk
        && !RunSafetyBackup(Caller)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("自动备份不成功，请确定退出自动备份！"), kOk);
        return false;
    }
    return true;
}

// Asks once more and offers the safety backup; false when the user stopped or the backup failed.
bool ConfirmWithBackup(const QString& What, TSafetyCaller Caller)
{
    // Cancel at this question ends the whole operation, unlike Cancel at the backup question that
    // follows, which merely goes on without a backup.
    if (ShowMsg(QStringLiteral("提示"), QStringLiteral("请再次确认<<%1>>!").arg(What), QStringLiteral("myokcancel")) == kCancel)
        return false;
    return OfferBackup(What, Caller);
}

// Runs YearEndToDate (ClearDrafts 1/-1; an empty Date recalculates the average costs alone) with
// the dialog's buttons held, and says Done when it succeeded. -139 has its own message.
bool RunYearEndToDate(QPushButton* OkButton, QPushButton* CancelButton, int ClearDrafts, const QString& Date, const QString& Done)
{
    // Declared outside the block so that the block can end before the result is looked at. The
    // buttons and the cursor are then back to normal when a message opens.
    int result;
    {
        TBusy busy(OkButton, CancelButton);
        result = callResult(QueryFailedCode, disp::YearEndToDate, GetOperatorID(), GetCompanyID(), ClearDrafts, 1, Date);
    }
    // The codes with their own texts must be tested before CheckResultCode, which would otherwise
    // handle them from the general code table.
    if (result == -139) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("系统中有成本算法不是加权平均法的商品，不能执行此操作！"), kOk);
        return false;
    }
    // The code table's texts for these two belong to other calls.
    if (result == -140 || result == -141) {
        ShowMsg(QStringLiteral("提示信息"),
                result == -140 ? QStringLiteral("账套中有不能重新记账的单据（带库存的其他类型单据，或不成对的红冲单据），不能执行此操作！")
                               : QStringLiteral("年结存日期必须在开账日期之后！"),
                kOk);
        return false;
    }
    // Covers the remaining error codes, including QueryFailedCode from a call that failed. Done is
    // shown only past this point.
    if (!CheckResultCode(result))
        return false;
    ShowMsg(QStringLiteral("确认"), Done, kOk);
    return true;
}

} // namespace

// The confirmation and the backup offer are common to the three types and come before the branch,
// so the RunYearEndType methods themselves ask nothing.
void TfrmEditSystemYearRebuild::Ok_ButtonClick()
{
    const int type = SelectedType();
    if (!ConfirmWithBackup(QStringLiteral("年结存"), TSafetyCaller::YearEnd))
        return;
    // Types 1 and 3 leave the dialog open after a failure so that the user can try again; type 2
    // ignores the result of its run.
    switch (type) {
    case 1:
        if (RunYearEndType1())
            accept();
        break;
    case 2:
        RunYearEndType2();
        accept();
        break;
    default:
        if (RunYearEndType3())
            accept();
        break;
    }
}

bool TfrmEditSystemYearRebuild::RunYearEndType1()
{
    int result;
    {
        TBusy busy(Ok_Button, Cancel_Button);
        // Sends the draft box of the first group. Type 3 has a box of its own with the same
        // caption, so the two must not be mixed up.
        result = callResult(QueryFailedCode, disp::YearEndClose, GetOperatorID(), GetCompanyID(), flag(Draft_Box1), 1);
    }
    if (!CheckResultCode(result))
        return false;
    // The year end changes the accounting periods, so the cached ones are dropped, but only once
    // the server has reported success.
    ClearAccountPeriodCache();
    ShowMsg(QStringLiteral("确认"), QStringLiteral("年结存已正确完成, 确认退出!"), kOk);
    return true;
}

// Takes no options, since the bills stay. A negative result brings one fixed message pointing to
// unfinished month closes instead of a text from the code table.
bool TfrmEditSystemYearRebuild::RunYearEndType2()
{
    const int result = callResult(QueryFailedCode, disp::YearEndKeepBills, GetOperatorID(), GetCompanyID());
    if (result < 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("年结存出错，请检查是否正确做完月结存, 确认退出!"), kOk);
        return false;
    }
    ClearAccountPeriodCache();
    ShowMsg(QStringLiteral("确认"), QStringLiteral("年结存已正确完成, 确认退出!"), kOk);
    return true;
}

// Shares its server call with the recalculation. The date, never empty here, is what makes the
// server cut the books at a day rather than only recalculate the costs.
bool TfrmEditSystemYearRebuild::RunYearEndType3()
{
    return RunYearEndToDate(Ok_Button, Cancel_Button, flag(Draft_Box3), dtpDate->date().toString(kDateFormat),
                            QStringLiteral("年结存已正确完成, 确认退出!"));
}

// ---- average-cost recalculation ------------------------------------------------------------------

TfrmEditSystemAverageRebuild::TfrmEditSystemAverageRebuild(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditSystemAverageRebuild"));
    setWindowTitle(QStringLiteral("系统重算"));
    auto* g1 = new QGroupBox(QStringLiteral("提示：使用系统重算时请注意"), this);
    auto* l1 = new QVBoxLayout(g1);
    auto* m = memo(g1, {QStringLiteral("系统重算是非常重要的操作，请用户根据需要选择结算选项："), QString(), QStringLiteral("  1 所有会计科目将重新计算！"),
                        QStringLiteral("  2 所有单位的往来账将重新计算！"), QStringLiteral("  3 所有库存信息将重新计算！"),
                        QStringLiteral("  4 在做系统重算前，请先做数据备份！"), QStringLiteral("  5 在系统重算期请不要使用机器和账套，不要按动键盘！")});
    l1->addWidget(m);
    Ok_Button = new QPushButton(QStringLiteral("开始重算"), this);
    Cancel_Button = new QPushButton(QStringLiteral("退出(&X)"), this);
    PassFocusOn(m, Ok_Button);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    auto* v = new QVBoxLayout(this);
    v->addWidget(g1);
    v->addLayout(buttons);
    // The dialog closes only after a completed recalculation; a cancelled question, a failed
    // backup or an error code leaves it open.
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (RunRecalculation())
            accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// Asks its own questions, unlike the year end runs. The -1 keeps the drafts, and the empty date
// selects the recalculation alone in RunYearEndToDate.
bool TfrmEditSystemAverageRebuild::RunRecalculation()
{
    if (!ConfirmWithBackup(QStringLiteral("系统重算"), TSafetyCaller::Recalculation))
        return false;
    return RunYearEndToDate(Ok_Button, Cancel_Button, -1, QString(), QStringLiteral("系统重算已正确完成, 确认退出!"));
}

// ---- system rebuild ------------------------------------------------------------------------------

TfrmEditSystemReBuild::TfrmEditSystemReBuild(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditSystemReBuild"));
    setWindowTitle(QStringLiteral("系统重建"));
    auto* g2 = new QGroupBox(QStringLiteral("重建选项："), this);
    auto* l2 = new QVBoxLayout(g2);
    Begin_Box = new QCheckBox(QStringLiteral("清除期初库存、会计科目"), g2);
    Draft_Box = new QCheckBox(QStringLiteral("清除所有草稿单据"), g2);
    Basic_Box = new QCheckBox(QStringLiteral("清除已删除的基本信息"), g2);
    // The box is built and laid out but stays hidden, so the user cannot tick it. RunRebuild sends
    // a fixed -1 in its place.
    Basic_Box->hide();
    OrderBill_Box = new QCheckBox(QStringLiteral("清除进货、销售订单"), g2);
    VipCard_Box = new QCheckBox(QStringLiteral("清除会员卡基本资料"), g2);
    for (QCheckBox* b : {Begin_Box, Draft_Box, Basic_Box, OrderBill_Box, VipCard_Box})
        l2->addWidget(b);
    auto* g1 = new QGroupBox(QStringLiteral("重建提示："), this);
    auto* l1 = new QVBoxLayout(g1);
    auto* m = memo(g1, {QStringLiteral("系统重建是非常重要的操作，请用户根据需要选择重建选项："), QStringLiteral("  1 所有明细账和单据将不再存在！"),
                        QStringLiteral("  2 重建后不能查询重建以前的明细账和往来账！"), QStringLiteral("  3 在做系统重建前, 请先做数据备份！"),
                        QStringLiteral("  4 在重建期请不要使用机器和账套，不要按动键盘！")});
    l1->addWidget(m);
    Ok_Button = new QPushButton(QStringLiteral("确定(&S)"), this);
    Cancel_Button = new QPushButton(QStringLiteral("退出"), this);
    PassFocusOn(m, Ok_Button);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    auto* v = new QVBoxLayout(this);
    v->addWidget(g2);
    v->addWidget(g1);
    v->addLayout(buttons);
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (RunRebuild())
            accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

bool TfrmEditSystemReBuild::RunRebuild()
{
    // This question has its own wording, so OfferBackup is called directly afterwards; going
    // through ConfirmWithBackup would ask twice.
    if (ShowMsg(QStringLiteral("提示"), QStringLiteral("请再次确认做系统重建！"), QStringLiteral("myokcancel")) == kCancel)
        return false;
    // The rebuild clears every bill: a backup is offered first, as before a year end.
    if (!OfferBackup(QStringLiteral("系统重建"), TSafetyCaller::YearEnd))
        return false;
    int result;
    {
        TBusy busy(Ok_Button, Cancel_Button);
        // The options are told apart by position alone: opening stock and accounts, drafts,
        // deleted basic data, orders, member cards. The third is the constant -1 that stands for
        // the hidden Basic_Box. A new option has to keep this order in step with the server.
        result = callResult(QueryFailedCode, disp::SystemRebuild, GetOperatorID(), GetCompanyID(), flag(Begin_Box), flag(Draft_Box), -1,
                            flag(OrderBill_Box), flag(VipCard_Box));
    }
    if (!CheckResultCode(result))
        return false;
    ShowMsg(QStringLiteral("确认"), QStringLiteral("系统重建已正确完成, 确认退出!"), kOk);
    return true;
}

// ---- entries -------------------------------------------------------------------------------------

namespace {

// A dialog shown modally through the modal seam, so a test answers it.
void showModal(TfrmBaseForm& f)
{
    // The class name and the window title identify the dialog to whoever answers the request.
    seam::ModalRequest req{QString::fromLatin1(f.metaObject()->className()), f.windowTitle(), QString(), QString(), QString(), {}};
    // The lambda holds the dialog by reference, and the dialog is a local of the Show function, so
    // the request has to be answered before this call returns.
    seam::askModal(req, [&f] { return QVariant(f.exec()); });
}

} // namespace

// The dialog is built before the opening phase is checked, because Prepare does that check while
// filling the widgets. On false it is destroyed without having been shown.
void ShowMonthClose()
{
    TfrmEditmonth_close f;
    if (f.Prepare())
        showModal(f);
}

// Reached from its own entry and also from the month close once the twelfth month is done, so the
// opening phase is checked here and not left to the caller.
void ShowSystemYearRebuild()
{
    if (IsBeforeOpening()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("尚在期初，不能做年结存！"), kOk);
        return;
    }
    TfrmEditSystemYearRebuild f;
    showModal(f);
}

// Has no check of the opening phase, unlike the other three entries; the rebuild can be started
// before the books are opened.
void ShowSystemReBuild()
{
    TfrmEditSystemReBuild f;
    showModal(f);
}

// Recalculation works from posted bills, so it is refused while the books are still in their
// opening phase.
void ShowSystemAverageRebuild()
{
    if (IsBeforeOpening()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("尚在期初，不能做此操作！"), kOk);
        return;
    }
    TfrmEditSystemAverageRebuild f;
    showModal(f);
}
