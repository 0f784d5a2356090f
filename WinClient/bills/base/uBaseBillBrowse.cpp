// Opening, browsing and the posting checks of a bill: the journal's open and copy commands, the
// steps to the previous or next posted bill or draft, and the date and number checks that every
// bill form runs before it sends a posting.
#include "uBaseBillForm.h"
#include "DateFormat.h"
#include "Dispatch.h"
#include "uBillSummary.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QDate>
#include <QLineEdit>

// Both hooks may be empty. The commands that use them test this first and answer through
// notAvailable, and a false return from the picker ends the command without a message.
std::function<bool(int RightModule, QChar Mode, int BillType, int& ChosenType, int& ChosenID)> SelectPostedBillProc;
std::function<void(QChar Mode, QChar SubMode, int OtherID, int OtherType, int ID, int Type)> ShowBillWareContrastProc;

namespace {

bool isOrderType(int Type)
{
    switch (Type) {
    case 105: case 106: case 107: case 111: case 114: case 220:
        return true;
    default:
        return false;
    }
}

} // namespace

// Works out the SubMode that LoadBill gets for a bill found by stepping. Order types win over the
// draft flag, so a draft of type 105 still gives 'O', while a draft of type 221 gives 'D' unless
// RunMode is 'j' or 'm'.
QChar TfrmBaseBillForm::FoundSubMode(int Type, bool Draft)
{
    if (isOrderType(Type))
        return QLatin1Char('O');
    if (Type == 221 && RunMode != QLatin1Char('j') && RunMode != QLatin1Char('m'))
        return QLatin1Char('D');
    return Draft ? QLatin1Char('B') : QLatin1Char('D');
}

// Asks the server for a neighbouring bill of the current BillType. The answer is 0 when there is
// no data module, when the call fails or when nothing is found, so callers cannot tell these cases
// apart.
int TfrmBaseBillForm::FindBill(int Direction, int ReferenceID, int State)
{
    if (!DataModule1)
        return 0;
    // With right 558 the search takes the filter "00000"; without it the filter is the operator's
    // own ID.
    const QString filter = CheckRight(558, 1, false) ? QStringLiteral("00000") : GetOperatorID();
    QVariant found = 0;
    int result = -1;
    if (!DataModule1->TryCall(disp::FindBill, GetOperatorID(), GetCompanyID(), BillType, Direction, ReferenceID, filter,
                              State, Var(found), Var(result)))
        return 0;
    return found.toInt();
}

void TfrmBaseBillForm::tbOpenClick(bool Copy)
{
    int type = BillType, id = 0;
    if (!SelectPostedBillProc) {
        notAvailable(QStringLiteral("打开单据"));
        return;
    }
    if (!SelectPostedBillProc(405, QLatin1Char('O'), BillType, type, id))
        return;
    // The picked ID is looked up again with direction 2 and state 2, and nothing in the form
    // changes until that lookup has found the bill.
    const int found = FindBill(2, id, 2);
    if (found == 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张凭证不存在！"), QStringLiteral("myok"));
        return;
    }
    const QChar sub = isOrderType(BillType) ? QLatin1Char('O') : QLatin1Char('D');
    bbExit->setFocus();
    EditMode = QLatin1Char('I');
    LoadBill(BillType, found, sub);
    if (Copy) {
        // A copy keeps the header and rows; saving it makes a new bill.
        EditMode = QLatin1Char('E');
        // These lines must follow LoadBill, which sets BillID and SubMode from its arguments.
        // BillID 0 is what marks the copy as unsaved.
        SubMode = QLatin1Char('B');
        SetEditState(false);
        BillID = 0;
        shpAuditingPic->setVisible(false);
    } else {
        // Only a bill loaded as 'D' becomes read-only; one of the order types was loaded as 'O'
        // and keeps its edit state.
        SetEditState(SubMode == QLatin1Char('D'));
    }
}

// The Tag carries both the kind of bill and the direction: 0 and 1 step through posted bills, 2
// and 3 through drafts. Tag 3, for example, gives direction 1 and state 1, and Tag 0 gives
// direction 0 and state 2.
void TfrmBaseBillForm::tbLastClick(int Tag)
{
    bbExit->setFocus();
    const bool drafts = Tag == 2 || Tag == 3;
    const int direction = drafts ? Tag - 2 : Tag;
    // An unsaved bill has no ID to step from, so 99999999 stands in as a reference above the
    // stored ones.
    const int found = FindBill(direction, BillID > 0 ? BillID : 99999999, drafts ? 1 : 2);
    if (found > 0) {
        EditMode = QLatin1Char('I');
        LoadBill(BillType, found, FoundSubMode(BillType, drafts));
        SetEditState(SubMode == QLatin1Char('D'));
        return;
    }
    // Past the newest bill: an empty new one, when the user may enter this type.
    if (direction != 0 || BillID <= 0)
        return;
    if (!CanCreateBillType(BillType)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("此单据为上传单据只能查看不能新建！"), QStringLiteral("myok"));
        return;
    }
    if (!CheckRight(BillType, 2, false)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("你没有录入单据的权限，请与管理员联系！"), QStringLiteral("myok"));
        return;
    }
    EditMode = QLatin1Char('E');
    LoadBill(BillType, 0, QLatin1Char('B'));
    SetEditState(false);
}

void TfrmBaseBillForm::tbBillContrastClick()
{
    if (!SelectPostedBillProc || !ShowBillWareContrastProc) {
        notAvailable(QStringLiteral("单据对比"));
        return;
    }
    int type = 0, id = 0;
    if (!SelectPostedBillProc(405, QLatin1Char('O'), 0, type, id))
        return;
    if (BillID <= 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请先保存草稿或过账单据再进行比对！"), QStringLiteral("myok"));
        return;
    }
    ShowBillWareContrastProc(QLatin1Char('D'), SubMode, id, type, BillID, BillType);
}

// True lets the posting go on. Order types skip both checks, and so does a form without a data
// module.
bool TfrmBaseBillForm::CheckPostDate()
{
    if (isOrderType(BillType) || !DataModule1)
        return true;
    // Asks the number service in the given mode. A failed call gives an empty text, which is
    // neither a valid date nor "yes", so it does not block the posting.
    auto numberCall = [this](int Mode, int Type, const QString& Number) {
        QVariant answer;
        if (!DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), BillNumberPrefix, Mode, Type,
                                  QString(), Number, Var(answer)))
            return QString();
        return answer.toString().trimmed();
    };
    if (GetSysConfig(32)) {
        const QDate last = QDate::fromString(numberCall(3, 0, QString()).left(10), Qt::ISODate);
        const QDate day = QDate::fromString(edtBillDate->text().trimmed().left(10), Qt::ISODate);
        // A gap of 6 days passes without a question and 7 days asks. When either date cannot be
        // read the comparison is skipped.
        if (last.isValid() && day.isValid() && last.daysTo(day) > 6
            && ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据的日期比上次的过账日期超过7天，是否还要继续过账？"),
                       QStringLiteral("myokcancel"), QStringLiteral("initiatcancel"))
                   != QLatin1String("myok"))
            return false;
    }
    const QString number = edtBillNumber->text().trimmed();
    if (number.isEmpty() || numberCall(1, BillType, number).toLower() != QLatin1String("yes"))
        return true;
    const TAnswer answer = AskYesNoCancel(QStringLiteral("系统提示"), QStringLiteral("在已过账的单据中已经有此单据编号，是否重新产生新编号？"));
    // No posts under the number that is already used. Yes and Cancel both end in false, and after
    // Yes the user posts again with the new number in the box.
    if (answer == TAnswer::No)
        return true;
    if (answer == TAnswer::Yes) {
        auto next = [&] {
            QString text;
            FormatBillNo(numberCall(2, BillType, QString()).toInt(), BillNumberFormat, text, GetLoginDate());
            return text;
        };
        QString fresh = next();
        // The new number can be taken as well. The mode 4 call then comes before the counter is
        // read a second time, and that second number is not checked again.
        if (numberCall(1, BillType, fresh).toLower() == QLatin1String("yes")) {
            numberCall(4, BillType, QString());
            fresh = next();
        }
        edtBillNumber->setText(fresh);
    }
    return false;
}
