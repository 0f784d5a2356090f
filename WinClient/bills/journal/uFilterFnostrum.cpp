/*
 * Runs two modal dialogs: the conditions a bill list is filtered by, and the correction of a saved
 * bill's header. InputFareCourseFilter loads the record into the form, shows it and stores the
 * form back on confirmation. In that form the edits show names while the ids live in the Ids map,
 * keyed by edit, and Pick and PickGuard keep the two in step. EditBillMasterFields works the same
 * way on a header, with fields locked by right or bill type. Both go through askModal, so a script
 * can answer in place of a user.
 */
#include "uFilterFnostrum.h"
#include "uListHelpers.h"
#include "ClientDataSet.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("ClientConfig");
const QString kDay = QStringLiteral("yyyy-MM-dd");

// A blank or non-numeric setting converts to 0, which means invoice mode. The answer switches item
// lists and captions in both dialogs.
bool shippingMode() { return services::ServerConfig(QStringLiteral("BillMasterInvoice"), 0).toString().trimmed().toInt() == 1; }

QDate loginDay()
{
    const QDateTime d = GetLoginDate();
    return d.isValid() ? d.date() : seam::now().date();
}

// The first chosen record of a picker (id, name), or false.
bool pickOne(QChar Kind, QChar Mode, const QString& Filter, const QString& Root, quint16 Options, QString& Id, QString& Name)
{
    TBaseArray chosen;
    // Id and Name are written only after a choice, so a cancelled picker leaves the caller's
    // values as they were.
    if (!SelectBasic(Kind, Mode, Filter, Root, QString(), 0, Options, chosen) || chosen.empty())
        return false;
    Id = chosen.front().SelfID;
    Name = chosen.front().LongName;
    return true;
}

// Picker edits keep only what a pick set: a blank edit clears its id, anything typed is undone.
class PickGuard : public QObject
{
public:
    // The form is the guard's parent and deletes it, so m_form stays valid for the guard's whole
    // life.
    PickGuard(TfrmFilterFnostrum* Form) : QObject(Form), m_form(Form) {}
    // Returns false for focus events so that the edit still handles them itself; only the double
    // click is consumed, since it opens the picker.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* edit = qobject_cast<QLineEdit*>(o);
        if (!edit)
            return false;
        if (e->type() == QEvent::FocusIn) {
            m_form->Remembered[edit] = edit->text();
        } else if (e->type() == QEvent::FocusOut) {
            // Clearing the text is how a user drops a condition, so the id goes with it. The bill
            // type is kept as a number outside Ids and needs its own reset.
            if (edit->text().trimmed().isEmpty()) {
                m_form->Ids[edit].clear();
                if (edit == m_form->Editdj)
                    m_form->BillType = 0;
            } else {
                // Without this an edit could show a name that does not belong to its id: with "A"
                // shown, typing "Ab" and leaving brings "A" back. A pick made meanwhile survives,
                // because Pick updates Remembered too.
                edit->setText(m_form->Remembered.value(edit));
            }
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            // Reads the first character of the "kind" property, so the guard may only be installed
            // on edits that have one; the constructor sets both together.
            m_form->Pick(edit, QChar(edit->property("kind").toString().at(0)), QString());
            return true;
        }
        return false;
    }

private:
    TfrmFilterFnostrum* m_form;
};
} // namespace

QStringList InvoiceTypeItems(bool Shipping)
{
    // In shipping mode the first entry is blank, so no state is preselected.
    if (Shipping)
        return {QString(), QStringLiteral("未发货"), QStringLiteral("已发货"), QStringLiteral("在途"), QStringLiteral("缺货")};
    return {QStringLiteral("无"), QStringLiteral("收据"), QStringLiteral("普通发票"), QStringLiteral("增值税票"), QStringLiteral("其它")};
}

// Counts back fixed numbers of days and includes both ends: on the 20th, 一周 gives the 13th to the
// 20th, and 一月 is 30 days whatever the month. For an unknown name it returns false with Begin
// untouched but End already set, so the dates count only on true.
bool PresetPeriod(const QString& Preset, const QDate& Today, QDate& Begin, QDate& End)
{
    static const QList<QPair<QString, int>> back = {{QStringLiteral("一周"), 7},  {QStringLiteral("一月"), 30},
                                                    {QStringLiteral("三月"), 90}, {QStringLiteral("半年"), 180},
                                                    {QStringLiteral("一年"), 365}};
    End = Today;
    if (Preset == QStringLiteral("今天")) {
        Begin = Today;
        return true;
    }
    if (Preset == QStringLiteral("昨天")) {
        Begin = End = Today.addDays(-1);
        return true;
    }
    for (const auto& [name, days] : back)
        if (Preset == name) {
            Begin = Today.addDays(-days);
            return true;
        }
    return false;
}

TfrmFilterFnostrum::TfrmFilterFnostrum()
{
    setObjectName(QStringLiteral("frmFilterFnostrum"));
    setWindowTitle(QStringLiteral("请输入查询条件："));
    auto* root = new QVBoxLayout(this);
    auto* guard = new PickGuard(this);
    // Builds one labelled edit. A kind makes it a picker field with guard, icon and Enter key; a
    // null kind leaves plain text that is stored as typed.
    auto edit = [this, guard](QFormLayout* form, const char* name, const QString& caption, QChar kind) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, e);
        if (!kind.isNull()) {
            e->setProperty("kind", QString(kind));
            e->installEventFilter(guard);
            auto* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
            connect(pick, &QAction::triggered, this, [this, e, kind] { Pick(e, kind, QString()); });
            // Enter hands the typed text to the picker as a search filter. The bill type picker
            // gets none, matching its branch in Pick, which ignores the text.
            connect(e, &QLineEdit::returnPressed, this, [this, e, kind] { Pick(e, kind, kind == QLatin1Char('I') ? QString() : e->text()); });
        }
        return e;
    };
    auto* basic = new QGroupBox(QStringLiteral("[基础信息]"), this);
    auto* bf = new QFormLayout(basic);
    Editdw = edit(bf, "Editdw", QStringLiteral("往来单位："), QLatin1Char('B'));
    Edityg = edit(bf, "Edityg", QStringLiteral("经手人："), QLatin1Char('E'));
    Editsp = edit(bf, "Editsp", QStringLiteral("商品："), QLatin1Char('P'));
    Editck = edit(bf, "Editck", QStringLiteral("仓库："), QLatin1Char('K'));
    edtDept = edit(bf, "edtDept", QStringLiteral("部门："), QLatin1Char('D'));
    edtAccountinfo = edit(bf, "edtAccountinfo", QStringLiteral("账户："), QLatin1Char('A'));
    auto* bill = new QGroupBox(QStringLiteral("[单据信息]"), this);
    auto* df = new QFormLayout(bill);
    Editdj = edit(df, "Editdj", QStringLiteral("单据类型："), QLatin1Char('I'));
    edtVchNumber = edit(df, "edtVchNumber", QStringLiteral("单据编号："), QChar());
    Editfjsm = edit(df, "Editfjsm", QStringLiteral("附加说明："), QChar());
    Editzy = edit(df, "Editzy", QStringLiteral("摘要："), QChar());
    {
        // The summary gets a picker icon but no guard: a pick is merely a way to fill in the text,
        // and typing over it must be kept.
        auto* pick = Editzy->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(pick, &QAction::triggered, this, [this] { Pick(Editzy, QLatin1Char('U'), QString()); });
    }
    edtMemoOne = edit(df, "edtMemoOne", QStringLiteral("备注："), QChar());
    edtDetailMemo = edit(df, "edtDetailMemo", QStringLiteral("明细备注："), QChar());
    cbxInvoiceType = new QComboBox(this);
    cbxInvoiceType->setObjectName(QStringLiteral("cbxInvoiceType"));
    // Being editable, the box can show and return a value that is not in the list, such as one
    // from the other mode.
    cbxInvoiceType->setEditable(true);
    const bool ship = shippingMode();
    cbxInvoiceType->addItems(InvoiceTypeItems(ship));
    lblInvoiceType = new QLabel(ship ? QStringLiteral("出库状态：") : QStringLiteral("发票类型："), this);
    df->addRow(lblInvoiceType, cbxInvoiceType);
    auto* dates = new QGroupBox(QStringLiteral("[日期范围]"), this);
    auto* dl = new QHBoxLayout(dates);
    dtpStartDate = new QDateEdit(this);
    dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    dtpEndDate = new QDateEdit(this);
    dtpEndDate->setObjectName(QStringLiteral("dtpEndDate"));
    for (QDateEdit* d : {dtpStartDate, dtpEndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(kDay);
    }
    cbxPresetDate = new QComboBox(this);
    cbxPresetDate->setObjectName(QStringLiteral("cbxPresetDate"));
    cbxPresetDate->addItems({QString(), QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("一周"), QStringLiteral("一月"),
                             QStringLiteral("三月"), QStringLiteral("半年"), QStringLiteral("一年")});
    // The blank first entry matches no preset, so choosing it leaves the dates as they are. The
    // presets count from the current day, not from the login day.
    connect(cbxPresetDate, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        QDate b, e;
        if (PresetPeriod(t, seam::now().date(), b, e)) {
            dtpStartDate->setDate(b);
            dtpEndDate->setDate(e);
        }
    });
    cbxSaveDate = new QCheckBox(QStringLiteral("保存时间条件"), this);
    cbxSaveDate->setObjectName(QStringLiteral("cbxSaveDate"));
    dl->addWidget(new QLabel(QStringLiteral("从"), this));
    dl->addWidget(dtpStartDate);
    dl->addWidget(new QLabel(QStringLiteral("到"), this));
    dl->addWidget(dtpEndDate);
    dl->addWidget(cbxPresetDate);
    dl->addWidget(cbxSaveDate);
    auto* top = new QHBoxLayout;
    top->addWidget(basic);
    top->addWidget(bill);
    root->addLayout(top);
    root->addWidget(dates);
    // The buttons come back in the order they are listed here, which the two assignments below
    // rely on.
    const auto buttons = AddButtonRow(this, root, {{QStringLiteral("btnOk"), QStringLiteral("确认")}, {QStringLiteral("btnCancel"), QStringLiteral("取消")}});
    btnOk = buttons[0];
    btnCancel = buttons[1];
    // OK goes through CanConfirm instead of straight to accept, so a refused filter keeps the
    // dialog open with its input.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (CanConfirm())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // QDialog emits finished for OK and Cancel alike, so the date choice is saved even when the
    // filter is cancelled.
    connect(this, &QDialog::finished, this, [this] { SaveDates(); });
    resize(sizeHint().expandedTo(QSize(640, 420)));
}

// Opens the picker for the kind and puts the choice into the edit. Only the last branch passes
// Typed on; accounts and bill types start from their own root instead.
void TfrmFilterFnostrum::Pick(QLineEdit* Edit, QChar Kind, const QString& Typed)
{
    QString id, name;
    bool ok;
    if (Kind == QLatin1Char('A'))
        ok = pickOne(Kind, QLatin1Char('1'), QString(), QStringLiteral("00001"), 1, id, name);
    else if (Kind == QLatin1Char('I'))
        ok = pickOne(Kind, QLatin1Char('0'), QString(), QStringLiteral("Cour"), 0, id, name);
    else
        ok = pickOne(Kind, QLatin1Char('2'), Typed, QStringLiteral("00000"), 1, id, name);
    if (!ok)
        return;
    Edit->setText(name);
    // Must be updated along with the text, otherwise the guard would put the old name back as soon
    // as the edit loses focus.
    Remembered[Edit] = name;
    // A picked summary is only text, so no id is kept for it.
    if (Kind == QLatin1Char('U'))
        return;
    // The picker returns a record id, but the filter works with the numeric bill type, so the
    // number is read from that record.
    if (Kind == QLatin1Char('I')) {
        QString type;
        GetFieldBySelfID(QStringLiteral("AAAAABQ"), id, QStringLiteral("BillType"), type);
        BillType = type.toInt();
    }
    Ids[Edit] = id;
}

// Fills the form from the record, except for the dates: these come from the saved setting or the
// login day, and the record's own dates are not used.
void TfrmFilterFnostrum::LoadRecord(TFilterRecord& r)
{
    cbxSaveDate->setChecked(ReadClientIni(QStringLiteral("FareCourseSaveDate"), QStringLiteral("False"), kSection) == QLatin1String("True"));
    const QDate login = loginDay();
    // The default period is the 30 days up to the login day; it also serves as fallback for a date
    // missing from the settings.
    QDate begin = login.addDays(-30), end = login;
    if (cbxSaveDate->isChecked()) {
        // Only the first ten characters are read, which drops a time behind the date. Text that is
        // no date becomes the current day.
        auto day = [](const QString& t) {
            const QDate d = QDate::fromString(t.left(10), kDay);
            return d.isValid() ? d : seam::now().date();
        };
        begin = day(ReadClientIni(QStringLiteral("FareCourseBeginDate"), begin.toString(kDay), kSection));
        end = day(ReadClientIni(QStringLiteral("FareCourseEndDate"), end.toString(kDay), kSection));
    }
    dtpStartDate->setDate(begin);
    dtpEndDate->setDate(end);
    const QList<std::tuple<QLineEdit*, QString, QString>> picks = {
        {Editdw, r.ClientID, QStringLiteral("AAAAABY")}, {Edityg, r.PersonID, QStringLiteral("AAAAADG")},
        {Editsp, r.WareID, QStringLiteral("AAAAAFT")},   {Editck, r.StockID, QStringLiteral("AAAAAEO")},
        {edtDept, r.BranchID, QStringLiteral("AAAAABS")}, {edtAccountinfo, r.AccountID, QStringLiteral("AAAAAAC")}};
    // Names are looked up again from the ids, so the edits show the present name and not the one
    // stored in the record. A blank id gives a blank edit.
    for (const auto& [e, id, table] : picks) {
        Ids[e] = id;
        QString name;
        if (!id.trimmed().isEmpty())
            GetLongName(table, id, name);
        e->setText(name);
    }
    BillType = r.BillType;
    // Cleared first, so without a bill type, or when the lookup finds no row, no earlier name
    // stays in the edit.
    Editdj->clear();
    if (BillType != 0) {
        TClientDataSet ds(this, QStringLiteral("FilterDataSet"));
        ds.ProviderName = QStringLiteral("QueryProvider2");
        if (DataModule1)
            ds.RemoteServer = DataModule1->ComConnect;
        // BillType is an int, so nothing but digits is added to the query text.
        if (services::ExecSQLInto(&ds, QStringLiteral("Select LongName FROM AAAAABQ WHERE BillType = ") + QString::number(BillType)) == 0
            && !ds.IsEmpty()) {
            ds.First();
            Editdj->setText(ds.FieldByName(QStringLiteral("LongName"))->AsString());
        }
    }
    edtVchNumber->setText(r.BillNumber);
    Editfjsm->setText(r.AddExplain);
    Editzy->setText(r.Summary);
    edtMemoOne->setText(r.MemoOne);
    edtDetailMemo->setText(r.DetailMemo);
    cbxInvoiceType->setCurrentText(r.InvoiceType);
    // Puts the freshly looked-up names into the record at once, which is why this method takes it
    // by writable reference.
    StoreNames(r);
}

// Used by both LoadRecord and StoreRecord, so the names in the record follow the edits in either
// direction.
void TfrmFilterFnostrum::StoreNames(TFilterRecord& r) const
{
    r.ClientName = Editdw->text();
    r.PersonName = Edityg->text();
    r.WareName = Editsp->text();
    r.StockName = Editck->text();
    r.BranchName = edtDept->text();
    r.AccountName = edtAccountinfo->text();
    r.BillTypeName = Editdj->text();
}

// Ids.value returns an empty id for an edit without an entry and, unlike the index operator, adds
// none, which lets this method stay const. The bill type comes from its own member, not from Ids.
void TfrmFilterFnostrum::StoreRecord(TFilterRecord& r) const
{
    r.ClientID = Ids.value(Editdw);
    r.PersonID = Ids.value(Edityg);
    r.WareID = Ids.value(Editsp);
    r.StockID = Ids.value(Editck);
    r.BranchID = Ids.value(edtDept);
    r.AccountID = Ids.value(edtAccountinfo);
    r.BillType = BillType;
    r.BillNumber = edtVchNumber->text();
    r.AddExplain = Editfjsm->text();
    r.Summary = Editzy->text();
    r.MemoOne = edtMemoOne->text();
    r.DetailMemo = edtDetailMemo->text();
    r.InvoiceType = cbxInvoiceType->currentText();
    r.BeginDate = dtpStartDate->date();
    r.EndDate = dtpEndDate->date();
    StoreNames(r);
}

// Without right 591 a user must name a department. The test looks at the picked id, so typed text
// alone does not satisfy it.
bool TfrmFilterFnostrum::CanConfirm()
{
    if (CheckRight(591, 1, false) || !Ids.value(edtDept).trimmed().isEmpty())
        return true;
    ShowMsg(QStringLiteral("提示"), QStringLiteral("该用户不允许查看所有部门数据，请在查询条件中录入部门！"), QStringLiteral("myok"));
    return false;
}

void TfrmFilterFnostrum::SaveDates()
{
    WriteClientIni(QStringLiteral("FareCourseSaveDate"), cbxSaveDate->isChecked() ? QStringLiteral("True") : QStringLiteral("False"), kSection);
    // With the box unticked the older dates stay in the settings, but LoadRecord does not read
    // them until it is ticked again.
    if (cbxSaveDate->isChecked()) {
        WriteClientIni(QStringLiteral("FareCourseBeginDate"), dtpStartDate->date().toString(kDay), kSection);
        WriteClientIni(QStringLiteral("FareCourseEndDate"), dtpEndDate->date().toString(kDay), kSection);
    }
}

// Returns true when the conditions were confirmed; on false the ids and dates in Record are
// unchanged, though LoadRecord has already refreshed its names.
bool InputFareCourseFilter(TFilterRecord& Record)
{
    TfrmFilterFnostrum f;
    f.LoadRecord(Record);
    seam::ModalRequest req{QStringLiteral("InputFareCourseFilter"), f.windowTitle(), QString(), QString(), QString(), {}};
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (seam::modalScripted()) {
        // A script answers false (cancelled) or the conditions as a map, applied over the dialog's.
        if (answer.typeId() != QMetaType::QVariantMap)
            return false;
        // The form's values go in first, so a condition the script does not mention keeps what the
        // dialog would have returned.
        f.StoreRecord(Record);
        const TFilterRecord given = TFilterRecord::FromVariant(answer);
        const QVariantMap m = answer.toMap();
        // Each key is tested in the map because a field of the converted record does not tell
        // whether the script gave it; without the test a missing key would overwrite the form's
        // value.
        if (m.contains(QStringLiteral("ClientID")))
            Record.ClientID = given.ClientID;
        if (m.contains(QStringLiteral("BillType")))
            Record.BillType = given.BillType;
        if (m.contains(QStringLiteral("BranchID")))
            Record.BranchID = given.BranchID;
        if (m.contains(QStringLiteral("BeginDate")))
            Record.BeginDate = given.BeginDate;
        if (m.contains(QStringLiteral("EndDate")))
            Record.EndDate = given.EndDate;
        return true;
    }
    if (!answer.toBool())
        return false;
    f.StoreRecord(Record);
    return true;
}

// ---------------------------------------------------------------- header dialog

TfrmQueryBillMasterEdit::TfrmQueryBillMasterEdit()
{
    setObjectName(QStringLiteral("frmQueryBillMasterEdit"));
    setWindowTitle(QStringLiteral("修改单据"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("请修改以下内容："), this);
    auto* form = new QFormLayout(group);
    // Simpler than its namesake in the filter form: no guard is needed, since the two picker
    // fields are made read-only further down.
    auto edit = [this, form](const char* name, const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, e);
        return e;
    };
    // Read once and used for all captions, so the item list and the labels belong to the same
    // mode.
    const bool ship = shippingMode();
    meSN = edit("meSN", QStringLiteral("单据编号："));
    meMemo = edit("meMemo", QStringLiteral("摘要："));
    edtEType = edit("edtEType", QStringLiteral("经手人："));
    edtDType = edit("edtDType", QStringLiteral("部门："));
    cbxInvoiceType = new QComboBox(this);
    cbxInvoiceType->setObjectName(QStringLiteral("cbxInvoiceType"));
    cbxInvoiceType->setEditable(true);
    cbxInvoiceType->addItems(InvoiceTypeItems(ship));
    form->addRow(ship ? QStringLiteral("出库状态：") : QStringLiteral("发票类型："), cbxInvoiceType);
    edtInvoiceNo = edit("edtInvoiceNo", ship ? QStringLiteral("货运单号：") : QStringLiteral("发票编号："));
    edtInvoiceSumTo = edit("edtInvoiceSumTo", ship ? QStringLiteral("货运费用：") : QStringLiteral("发票金额："));
    // Starts at the current day, which remains when the bill has no readable date.
    dtpInvoiceDate = new QDateEdit(seam::now().date(), this);
    dtpInvoiceDate->setObjectName(QStringLiteral("dtpInvoiceDate"));
    dtpInvoiceDate->setDisplayFormat(kDay);
    dtpInvoiceDate->setCalendarPopup(true);
    form->addRow(ship ? QStringLiteral("发货日期：") : QStringLiteral("发票日期："), dtpInvoiceDate);
    root->addWidget(group);
    const auto buttons = AddButtonRow(this, root, {{QStringLiteral("btnOK"), QStringLiteral("确认")}, {QStringLiteral("btnCancel"), QStringLiteral("放弃")}});
    btnOK = buttons[0];
    btnCancel = buttons[1];
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Turns an edit into a picker field. The id pointer aims at a member of this form, so the
    // lambda may use it for as long as the form exists.
    auto picker = [this](QLineEdit* e, QChar kind, QString* id) {
        auto* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        auto run = [this, e, kind, id] {
            QString newId, name;
            // Name and id change together and only after a choice; then the focus moves on to the
            // next field.
            if (pickOne(kind, QLatin1Char('0'), QString(), QStringLiteral("00000"), 0, newId, name)) {
                e->setText(name);
                *id = newId;
                focusNextChild();
            }
        };
        connect(pick, &QAction::triggered, this, run);
        connect(e, &QLineEdit::returnPressed, this, run);
        // Typing is shut off so that the shown name cannot drift away from the id behind it.
        e->setReadOnly(true);
    };
    picker(edtEType, QLatin1Char('E'), &PersonID);
    picker(edtDType, QLatin1Char('D'), &BranchID);
    resize(sizeHint().expandedTo(QSize(380, 320)));
}

// Copies the header into the dialog, locks what this user or bill type may not change, and reads
// all fields back after the dialog ends.
bool EditBillMasterFields(int BillType, TBillHeaderFields& v)
{
    TfrmQueryBillMasterEdit f;
    f.meSN->setText(v.Number);
    f.meMemo->setText(v.Summary);
    f.edtEType->setText(v.PersonName);
    f.edtDType->setText(v.BranchName);
    f.cbxInvoiceType->setCurrentText(v.InvoiceType);
    f.edtInvoiceNo->setText(v.InvoiceNo);
    f.edtInvoiceSumTo->setText(v.InvoiceSumTo);
    // The ids have no widget of their own, so they must be copied in here; otherwise a confirmed
    // dialog without a new pick would return blank ids beside the old names.
    f.PersonID = v.PersonID;
    f.BranchID = v.BranchID;
    // Cuts the text to its first ten characters, so a time part behind the date does no harm; an
    // unreadable date leaves the constructor's current day.
    if (!v.InvoiceDate.trimmed().isEmpty()) {
        const QDate d = QDate::fromString(v.InvoiceDate.trimmed().left(10), kDay);
        if (d.isValid())
            f.dtpInvoiceDate->setDate(d);
    }
    // Operator 00000 or right 552 may change the bill number. For others the field is disabled and
    // given the window's background colour, so it looks locked.
    if (!(GetOperatorID() == QLatin1String("00000") || CheckRight(552, 1, false))) {
        f.meSN->setEnabled(false);
        QPalette p = f.meSN->palette();
        p.setColor(QPalette::Base, f.palette().color(QPalette::Window));
        f.meSN->setPalette(p);
    }
    // For type 181 the department is shown but stays fixed.
    if (BillType == 181)
        f.edtDType->setEnabled(false);
    seam::ModalRequest req{QStringLiteral("EditBillMasterFields"), f.windowTitle(), QString(), QString(), QString(), {}};
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (seam::modalScripted() && answer.typeId() == QMetaType::QVariantMap) {
        // A script answers the changed fields as a map.
        const QVariantMap m = answer.toMap();
        // Setting text from code works on a disabled edit as well, so the lock has to be asked for
        // here to bind a script by the same right.
        if (m.contains(QStringLiteral("Number")) && f.meSN->isEnabled())
            f.meSN->setText(m.value(QStringLiteral("Number")).toString());
        if (m.contains(QStringLiteral("Summary")))
            f.meMemo->setText(m.value(QStringLiteral("Summary")).toString());
        if (m.contains(QStringLiteral("InvoiceNo")))
            f.edtInvoiceNo->setText(m.value(QStringLiteral("InvoiceNo")).toString());
    }
    // Values are taken from the widgets for user and script alike, so changes made by a script
    // pass through the same fields.
    v.Number = f.meSN->text();
    v.Summary = f.meMemo->text();
    v.PersonName = f.edtEType->text();
    v.PersonID = f.PersonID;
    v.BranchName = f.edtDType->text();
    v.BranchID = f.BranchID;
    v.InvoiceType = f.cbxInvoiceType->currentText();
    v.InvoiceNo = f.edtInvoiceNo->text();
    v.InvoiceSumTo = f.edtInvoiceSumTo->text();
    v.InvoiceDate = f.dtpInvoiceDate->date().toString(kDay);
    // True for OK or for a script's map. A caller has to go by this result, since v alone does not
    // tell whether the edit was confirmed.
    return answer.typeId() == QMetaType::QVariantMap || answer.toBool();
}
