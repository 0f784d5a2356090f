/*
 * Adds, copies, edits or shows one record of the simple master-data kinds in a single form that
 * adapts to the kind. OpenSimpleBasicInfoEditor has the server select the record, loads it and
 * passes kinds 1 and 2 to the group editor, the others to TfrmBasicInfoSimpleEdit. There SetupKind
 * must run before Prepare, which reads Kind to fill the extra fields; SaveRecord then sends the
 * edits to the kind's own server method. The free functions after the form supply buttons, number
 * edits, the Escape question and the judging of save results, and take the form or texts they need
 * as arguments.
 */
#include "uBasicInfoSimpleEdit.h"
#include "uFieldText.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoRules.h"
#include "uBasicInfoSimpleGroup.h"
#include "uCodeString.h"
#include "uDataModule.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uPinyin.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QCheckBox>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace simpleedit {

// The same nine letters have a case in TextsOf and in saveMethodOf; a new kind needs all three.
// The match is case-sensitive, so 'd' is refused.
bool IsSimpleKind(QChar Kind)
{
    return !Kind.isNull() && QStringLiteral("34DLRSTUZ").contains(Kind);
}

// An unlisted kind gets the general window title with the area captions, the same texts the
// constructor starts with.
TKindTexts TextsOf(QChar Kind)
{
    switch (Kind.unicode()) {
    case '3': return {QStringLiteral("基本信息-单位录入框"), QStringLiteral("单位编码"), QStringLiteral("单位名称")};
    case '4': return {QStringLiteral("基本信息-车间录入框"), QStringLiteral("车间编号"), QStringLiteral("车间全名")};
    case 'D': return {QStringLiteral("基本信息-部门录入框"), QStringLiteral("部门编号"), QStringLiteral("部门全名")};
    case 'L': return {QStringLiteral("基本信息-颜色录入框"), QStringLiteral("颜色条码"), QStringLiteral("颜色全名")};
    case 'R': return {QStringLiteral("基本信息-服务区域录入框"), QStringLiteral("区域编号"), QStringLiteral("区域全名")};
    case 'S': return {QStringLiteral("基本信息-尺码录入框"), QStringLiteral("尺码条码"), QStringLiteral("尺码全名")};
    case 'T': return {QStringLiteral("基本信息-代收代付录入框"), QStringLiteral("代收代付编号"), QStringLiteral("代收代付全名")};
    case 'U': return {QStringLiteral("基本信息-摘要录入框"), QStringLiteral("摘要编号"), QStringLiteral("摘要全名")};
    case 'Z': return {QStringLiteral("基本信息-地区录入框"), QStringLiteral("地区编号"), QStringLiteral("地区全名")};
    }
    return {QStringLiteral("基本信息-通用简单录入框"), QStringLiteral("地区编号"), QStringLiteral("地区全名")};
}

// The id a save is sent with: the fixed root for a first record, the parent for an added one, the
// record's own id otherwise. With SelfID 00012 and ParentID 00003, mode 'A' gives 00003 and mode
// 'M' gives 00012.
QString SaveTarget(QChar Mode, const QString& SelfID, const QString& ParentID)
{
    if (Mode == QLatin1Char('F'))
        return QStringLiteral("00000");
    return Mode == QLatin1Char('A') ? ParentID : SelfID;
}

// Puts two codes of its own before the shared texts. -5 yields an empty text, so SaveWasStored
// shows no message for it, yet still reports the save as failed.
QString SaveResultText(int Code)
{
    if (Code == -2)
        return QStringLiteral("此记录还有库存数量！");
    return Code == -5 ? QString() : basicinfo::SaveResultText(Code);
}

} // namespace simpleedit

namespace {

// 0 means the kind has no save method; SaveRecord then makes no call and takes its failure path.
int saveMethodOf(QChar kind)
{
    switch (kind.unicode()) {
    case '3': return disp::AddUnitName;
    case '4': return disp::SaveWorkshop;
    case 'D': return disp::SaveDepartment;
    case 'L': return disp::SaveSimpleRecord;
    case 'S': return disp::UpdateSimpleRecord;
    case 'U': return disp::SaveSummary;
    case 'Z': return disp::SaveArea;
    case 'R': return disp::SaveServiceArea;
    case 'T': return disp::SaveCollectPayType;
    }
    return 0;
}

} // namespace

TfrmBasicInfoSimpleEdit::TfrmBasicInfoSimpleEdit(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoSimpleEdit"));
    setWindowTitle(QStringLiteral("基本信息-通用简单录入框"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    // The label and edit pointers come in by reference, so each call also sets the form's members.
    // SetupKind and Prepare rely on them.
    auto row = [&](QLabel*& label, const char* labelName, const QString& caption, QLineEdit*& edit, const char* name, int limit, int r) {
        label = new QLabel(caption, group);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(limit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
    };
    row(Label_Name, "Label_Name", QStringLiteral("地区全名"), EditName, "EditName", 66, 0);
    row(Label_Code, "Label_Code", QStringLiteral("地区编号"), EditCode, "EditCode", 26, 1);
    row(Bopomofo_Label, "Bopomofo_Label", QStringLiteral("拼音编码"), EditBopomofo, "EditBopomofo", 30, 2);
    row(Label_Memo, "Label_Memo", QStringLiteral("备　　注"), EditMemo, "EditMemo", 256, 3);
    // This box and the charge panel below start hidden; SetupKind shows the box for kind T and the
    // panel for kind R.
    CheckBox = new QCheckBox(QStringLiteral("允许代收代付为负库存"), group);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    CheckBox->setVisible(false);
    grid->addWidget(CheckBox, 4, 1);
    pnlServiceCharge = new QWidget(group);
    pnlServiceCharge->setObjectName(QStringLiteral("pnlServiceCharge"));
    auto* charge = new QHBoxLayout(pnlServiceCharge);
    charge->setContentsMargins(0, 0, 0, 0);
    charge->addWidget(new QLabel(QStringLiteral("收费标准"), pnlServiceCharge));
    edtSvrCharge = new QLineEdit(QStringLiteral("0"), pnlServiceCharge);
    edtSvrCharge->setObjectName(QStringLiteral("edtSvrCharge"));
    charge->addWidget(edtSvrCharge, 1);
    charge->addWidget(new QLabel(QStringLiteral("元"), pnlServiceCharge));
    pnlServiceCharge->setVisible(false);
    grid->addWidget(pnlServiceCharge, 5, 0, 1, 2);
    root->addWidget(group);
    AddEditorButtons(this, root, QStringLiteral("保存(&S)"), Ok_Button, Cancel_Button);

    // editingFinished does not fire on setText, so the pinyin code that Prepare loads is not
    // recomputed while the form is being filled.
    connect(EditName, &QLineEdit::editingFinished, this, [this] { EditBopomofo->setText(GetPinYinCode(EditName->text())); });
    // The form closes after a successful save alone; a failed one leaves it open with the input
    // intact.
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (SaveRecord()) {
            Saved = true;
            accept();
        }
    });
    resize(360, 240);
    FormCreate();
}

void TfrmBasicInfoSimpleEdit::SetupKind(QChar AKind)
{
    Kind = AKind;
    const simpleedit::TKindTexts t = simpleedit::TextsOf(Kind);
    setWindowTitle(t.Window);
    Label_Code->setText(t.Code);
    Label_Name->setText(t.Name);
    if (Kind == QLatin1Char('3'))
        Label_Memo->setText(QStringLiteral("备    注"));
    pnlServiceCharge->setVisible(Kind == QLatin1Char('R'));
    CheckBox->setVisible(Kind == QLatin1Char('T'));
}

// Returns false when there is nothing to edit, and the caller then never shows the form. SetupKind
// must have set Kind before.
bool TfrmBasicInfoSimpleEdit::Prepare(bool Loaded, int CopyFlag, QChar AMode, TClientDataSet* Record, int AIndexID)
{
    Mode = AMode;
    IndexID = AIndexID;
    // Tells the server method whether to change a record (1) or add one (0); copies and first
    // records count as adding.
    SaveMode = Mode == QLatin1Char('M') ? 1 : 0;
    // A first record has no neighbour to read from, so this mode returns before Record is touched,
    // which may be null or empty here.
    if (Mode == QLatin1Char('F')) {
        ID = QStringLiteral("00000");
        return true;
    }
    // Without the record only a first record may be added.
    if (!Loaded || !Record || Record->IsEmpty())
        return false;
    // An empty parent is taken as the root, so adding beside a top-level record sends 00000 rather
    // than an empty id.
    const QString self = FieldText(Record, "SelfID"), parent = FieldText(Record, "ParentID");
    ID = simpleedit::SaveTarget(Mode, self, parent.isEmpty() ? QStringLiteral("00000") : parent);
    // A plain addition (mode 'A', CopyFlag 0) leaves the fields blank and uses the record just for
    // its parent. A copy, a change and a view all fill them.
    if (!(Mode == QLatin1Char('A') && CopyFlag == 0)) {
        EditName->setText(FieldText(Record, "LongName"));
        QString code = FieldText(Record, "CodeName");
        if (Mode == QLatin1Char('A')) {
            // next starts out as the old code, so the code is kept if IncTrailingNumber writes
            // nothing to it.
            QString next = code;
            IncTrailingNumber(code, next);
            code = next;
        }
        EditCode->setText(code);
        // A copy starts without a pinyin code; it is computed when editing of the name finishes.
        if (Mode != QLatin1Char('A'))
            EditBopomofo->setText(FieldText(Record, "Bopomofo"));
        EditMemo->setText(FieldText(Record, "Memo"));
        if (Kind == QLatin1Char('R'))
            edtSvrCharge->setText(RoundToKindStr(3, StrToFloatDef0(FieldText(Record, "SvrCharge"))));
        if (Kind == QLatin1Char('T'))
            CheckBox->setChecked(FieldText(Record, "NEGATIVE").toInt() == 1);
    }
    if (Mode == QLatin1Char('R')) {
        for (QLineEdit* e : {EditName, EditCode, EditMemo})
            e->setReadOnly(true);
        Ok_Button->setEnabled(false);
    }
    return true;
}

// Returns true once the server has stored the record, and sets NewID then. On every other path
// NewID keeps its value and the form stays open.
bool TfrmBasicInfoSimpleEdit::SaveRecord()
{
    if (EditName->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("全名不能为空!"), QStringLiteral("myok"));
        EditName->setFocus();
        return false;
    }
    const int method = saveMethodOf(Kind);
    // Stays negative unless the server writes a result, so an answer that never came cannot pass
    // for success.
    int result = -1;
    QString newId;
    bool called = false;
    if (DataModule1 && method) {
        const QString op = GetOperatorID(), co = GetCompanyID();
        // The argument lists differ by kind and their order matters: R puts the charge between
        // code and memo, T puts the check box as 1 or 0 after the pinyin code, and the rest send
        // neither.
        if (Kind == QLatin1Char('R'))
            called = DataModule1->TryCall(method, op, co, SaveMode, ID, EditName->text(), EditCode->text(),
                                          StrToFloatDef0(edtSvrCharge->text()), EditMemo->text(), EditBopomofo->text(), IndexID,
                                          Var(newId), Var(result));
        else if (Kind == QLatin1Char('T'))
            called = DataModule1->TryCall(method, op, co, SaveMode, ID, EditName->text(), EditCode->text(), EditMemo->text(),
                                          EditBopomofo->text(), CheckBox->isChecked() ? 1 : 0, IndexID, Var(newId), Var(result));
        else
            called = DataModule1->TryCall(method, op, co, SaveMode, ID, EditName->text(), EditCode->text(), EditMemo->text(),
                                          EditBopomofo->text(), IndexID, Var(newId), Var(result));
    }
    if (!SaveWasStored(called, result, simpleedit::SaveResultText))
        return false;
    NewID = newId;
    return true;
}

// Escape asks about saving when the name or code edit has the focus; from any other widget it goes
// to the base form like other keys.
void TfrmBasicInfoSimpleEdit::keyPressEvent(QKeyEvent* e)
{
    QWidget* w = focusWidget();
    if (e->key() == Qt::Key_Escape && (w == EditName || w == EditCode)) {
        e->accept();
        EscapeInEditor(this, Mode, Ok_Button);
        return;
    }
    TfrmBaseEditForm::keyPressEvent(e);
}

// Yes goes through the Ok button's click, so it runs the same checks and closing as a press by
// hand, and the form stays open if the save fails. A view has nothing to save and closes without
// the question.
void EscapeInEditor(QDialog* Form, QChar Mode, QPushButton* Ok)
{
    if (Mode == QLatin1Char('R')) {
        Form->reject();
        return;
    }
    if (AskYes(QStringLiteral("是否保存才编辑的基本信息？"), QStringLiteral("是：保存基本信息，继续录入。\r否：不保存基本信息，并退出。"), QStringLiteral("Question"))) {
        Ok->click();   // saves, and closes the dialog when the save succeeds
        return;
    }
    Form->reject();
}

// Result counts only when the call went through: 0 and above is success, a negative value is
// looked up through TextOf. A failed call is looked up as -1 whatever Result holds, so Called
// false with Result 5 still gives the text for -1.
bool SaveWasStored(bool Called, int Result, const std::function<QString(int)>& TextOf)
{
    if (Called && Result >= 0)
        return true;
    const QString text = TextOf(Called ? Result : -1);
    if (!text.isEmpty())
        ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
    return false;
}

// Hands both buttons back through the references. Cancel is already wired to reject; connecting Ok
// is left to the caller, since each form saves in its own way.
void AddEditorButtons(QDialog* Form, QBoxLayout* Root, const QString& OkText, QPushButton*& Ok, QPushButton*& Cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Ok = new QPushButton(OkText, Form);
    Ok->setObjectName(QStringLiteral("Ok_Button"));
    Cancel = new QPushButton(QStringLiteral("取消"), Form);
    Cancel->setObjectName(QStringLiteral("Cancel_Button"));
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    Root->addLayout(buttons);
    QObject::connect(Cancel, &QPushButton::clicked, Form, &QDialog::reject);
}

// A Kind above 0 makes a decimal edit with that kind's decimals held between 1 and 4, so 0 becomes
// 1 and 6 becomes 4. Kind 0 or below makes an integer edit, and a MaxLength of 0 sets no limit.
TExEdit* NewNumberEdit(QWidget* Parent, const QString& Name, int Kind, const QString& Text, int MaxLength)
{
    auto* e = new TExEdit(Parent);
    e->setObjectName(Name);
    if (Kind > 0)
        e->SetDigits(std::clamp(KindDecimals(Kind), 1, 4));
    e->setText(Text);
    e->SetEditType(Kind > 0 ? etFloat : etInteger);
    e->setText(Text);
    if (MaxLength > 0)
        e->setMaxLength(MaxLength);
    return e;
}

// A line edit shows its actions as icons, so the dots are painted into a pixmap. They take the
// edit's text colour at this moment. The caller connects the returned action's triggered signal.
QAction* AddPickerButton(QLineEdit* Edit)
{
    QPixmap dots(16, 16);
    dots.fill(Qt::transparent);
    QPainter p(&dots);
    p.setPen(Edit->palette().color(QPalette::Text));
    p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("..."));
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    QAction* a = Edit->addAction(QIcon(dots), QLineEdit::TrailingPosition);
    a->setText(QStringLiteral("..."));
    return a;
}

// NewID is written after a successful save and otherwise left as the caller had it, so the return
// value decides whether it may be used.
bool OpenSimpleRecordEditor(QChar Kind, bool Loaded, int CopyFlag, QChar Mode, TClientDataSet* Record, int IndexID, QString& NewID)
{
    TfrmBasicInfoSimpleEdit f;
    f.SetupKind(Kind);
    if (!f.Prepare(Loaded, CopyFlag, Mode, Record, IndexID))
        return false;
    f.exec();
    if (f.Saved)
        NewID = f.NewID;
    return f.Saved;
}

bool OpenSimpleBasicInfoEditor(const QString& ID, int CopyFlag, QChar Kind, QChar Mode, int IndexID, QString& NewID)
{
    const bool group = Kind == QLatin1Char('1') || Kind == QLatin1Char('2');
    if (!simpleedit::IsSimpleKind(Kind) && !group)
        return false;
    TClientDataSet record(nullptr, QStringLiteral("BasicDataSet"));
    record.ProviderName = QStringLiteral("BasicProvider");
    bool loaded = false;
    int result = -1;
    // The server first has to select the record and answer 0; the dataset then fetches it through
    // BasicProvider over the same connection.
    if (DataModule1 && DataModule1->TryCall(disp::OpenRecordPicture, GetOperatorID(), GetCompanyID(), QString(Kind), ID, Var(result))
        && result == 0) {
        record.RemoteServer = DataModule1->ComConnect;
        loaded = DataModule1->TryOpen(&record);
    }
    // A failed load is passed on rather than ending here, because a first record can be added
    // without one. For the simple kinds Prepare turns down the other modes.
    if (group)
        return OpenGroupRecordEditor(Kind, loaded, CopyFlag, Mode, &record, IndexID, NewID);
    return OpenSimpleRecordEditor(Kind, loaded, CopyFlag, Mode, &record, IndexID, NewID);
}

// Unpacks the call for the list. ListPos travels on as IndexID and reaches the server with the
// save; the new id lands directly in Call.NewID.
bool EditSimpleBasicInfo(TBasicEditorCall& Call)
{
    return OpenSimpleBasicInfoEditor(Call.RecordID, Call.CopyFlag, Call.Kind, Call.Mode, Call.ListPos, Call.NewID);
}
