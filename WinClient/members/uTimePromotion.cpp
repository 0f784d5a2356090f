/*
 * Lists, edits and saves promotion plans and their templates, which share one data structure and
 * differ by a flag. Reading takes two steps: a server call prepares the rows, then a data set
 * opens them, so nothing else may prepare rows in between. The list window loads a full plan by
 * its number, hands it to the dialog, and the dialog gathers its fields into a new plan that is
 * sent as a head followed by its lines in one save group. Plan number 0 marks a plan still to be
 * created, which is how copying and making a plan from a template work. After a successful change
 * the list is read again from the server.
 */
#include "uTimePromotion.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uAsk.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uSelectDialogs.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The kinds of plan in the order of the dialog's list.
const struct
{
    // The code is what a plan stores and what the dialog's list looks up. That lookup is made with
    // the plan's kind in upper case, so codes added here must be upper case too.
    const char* code;
    const char* caption;
} kKinds[] = {{"P", "特价"}, {"D", "折扣"}, {"G", "买赠"}, {"S", "满额返还"}};

// Case and outer blanks are ignored, so "p " gives the caption of "P". An unknown code comes back
// as it is and stays visible in the list.
QString kindCaption(const QString& Code)
{
    for (const auto& k : kKinds)
        if (Code.trimmed().compare(QLatin1String(k.code), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(k.caption);
    return Code;
}

// Zero shows as an empty cell, which Plan() reads back as 0. Twelve digits hide binary rounding:
// 0.1 + 0.2 shows as 0.3.
QString number(double v) { return v == 0 ? QString() : QString::number(v, 'g', 12); }

// The rows the last list call prepared on the server.
bool openPrepared(TClientDataSet& Rows)
{
    Rows.RemoteServer = DataModule1->ComConnect;
    Rows.ProviderName = QStringLiteral("QueryProvider");
    return DataModule1->TryOpen(&Rows);
}

// Gives the SelfID of the first picked record. The result is empty, and Name untouched, when no
// picker is installed, the user cancels or nothing was picked; callers test the returned text
// only.
QString pickOne(QChar Kind, QString* Name)
{
    if (!SelectBasicProc)
        return {};
    TPickRequest r;
    r.Kind = Kind;
    r.Mode = QLatin1Char('0');
    r.RootID = QStringLiteral("00000");
    r.Options = 1;
    QList<TPickedRecord> picked;
    if (!SelectBasicProc(r, picked) || picked.isEmpty())
        return {};
    if (Name)
        *Name = picked.first().LongName;
    return picked.first().SelfID;
}

} // namespace

// Fetches the whole list and searches it for PlanID, then fetches the lines with a second call.
// Template selects which of the two lists is asked for, so it must match the plan. The head is
// already written into Plan when the line call fails, so Plan may be used only after a true
// result.
bool LoadPromotionPlan(int PlanID, bool Template, TPromotionPlan& Plan)
{
    if (!DataModule1 || PlanID <= 0)
        return false;
    // Starts at -1 so that a call which leaves the result unset does not count as success.
    QVariant result = -1;
    TClientDataSet rows;
    if (!DataModule1->TryCall(disp::ListPromotionPlans, GetOperatorID(), GetCompanyID(), Template ? 1 : 0, Var(result))
        || result.toInt() != 0 || !openPrepared(rows))
        return false;
    bool found = false;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (rows.FieldByName(QStringLiteral("PlanID"))->AsInteger() != PlanID)
            continue;
        auto text = [&rows](const char* f) { return rows.FieldByName(QLatin1String(f))->AsString(); };
        Plan.PlanID = PlanID;
        Plan.Name = text("PlanName");
        Plan.Kind = text("Kind");
        Plan.StoreIDs = text("StoreIDs");
        Plan.ClientID = text("ClientID");
        Plan.ClientName = text("ClientName");
        Plan.BeginDate = text("BeginDate");
        Plan.EndDate = text("EndDate");
        Plan.BeginTime = text("BeginTime");
        Plan.EndTime = text("EndTime");
        Plan.Memo = text("Memo");
        Plan.Stop = rows.FieldByName(QStringLiteral("IsStop"))->AsInteger() != 0;
        Plan.IsTemplate = Template;
        found = true;
        break;
    }
    rows.Close();
    if (!found)
        return false;
    TClientDataSet lines;
    // Set back to -1, otherwise the 0 left by the head call could pass for the success of this
    // one.
    result = -1;
    if (!DataModule1->TryCall(disp::ListPromotionLines, GetOperatorID(), GetCompanyID(), PlanID, Var(result)) || result.toInt() != 0
        || !openPrepared(lines))
        return false;
    // Lines are appended below, so a Plan that already held some would end up with both sets.
    Plan.Lines.clear();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        auto real = [&lines](const char* f) { return lines.FieldByName(QLatin1String(f))->AsFloat(); };
        TPromotionLine l;
        l.WareID = lines.FieldByName(QStringLiteral("WareID"))->AsString();
        l.WareName = lines.FieldByName(QStringLiteral("LongName"))->AsString();
        l.IsClass = lines.FieldByName(QStringLiteral("IsClass"))->AsInteger() != 0;
        l.RetailPrice = real("RetailPrice");
        l.Discount = real("Discount");
        l.BuyQuantity = real("BuyQuantity");
        l.GiftQuantity = real("GiftQuantity");
        l.SpendSumTo = real("SpendSumTo");
        l.BackSumTo = real("BackSumTo");
        Plan.Lines << l;
    }
    return true;
}

// Returns the number of the saved plan, or 0 with the reason in Message, which may be null. The
// first refused call makes the lambda return false, and the lines after it are not sent.
int SavePromotionPlan(const TPromotionPlan& Plan, QString* Message)
{
    int planId = 0;
    QString message;
    const bool kept = RunInSaveGroup([&] {
        namespace P = args::SavePromotionPlan;
        // Every slot starts as an empty text, so a parameter not filled below, such as Message,
        // still has its place in the list.
        QVariantList a(P::Count, QString());
        a[P::OperatorID] = GetOperatorID();
        a[P::CompanyID] = GetCompanyID();
        a[P::PlanID] = Plan.PlanID;
        a[P::PlanName] = Plan.Name;
        a[P::Kind] = Plan.Kind;
        a[P::StoreIDs] = Plan.StoreIDs;
        a[P::ClientID] = Plan.ClientID;
        a[P::BeginDate] = Plan.BeginDate;
        a[P::EndDate] = Plan.EndDate;
        a[P::BeginTime] = Plan.BeginTime;
        a[P::EndTime] = Plan.EndTime;
        a[P::IsStop] = Plan.Stop ? 1 : 0;
        a[P::IsTemplate] = Plan.IsTemplate ? 1 : 0;
        a[P::Memo] = Plan.Memo;
        a[P::NewPlanID] = 0;
        a[P::Result] = -9;
        QVariantList out;
        const int r = CallBillSaveMethod(disp::SavePromotionPlan, a, &out);
        message = out.value(P::Message).toString();
        // -10 means the operator lacks the right; the fixed text replaces whatever message came
        // back.
        if (r == -10)
            message = QStringLiteral("您没有促销方案的操作权限！");
        if (r != 0)
            return false;
        // The lines must use the number the head call returned, because Plan.PlanID is 0 for a new
        // plan.
        planId = out.value(P::NewPlanID).toInt();
        for (int i = 0; i < Plan.Lines.size(); ++i) {
            namespace L = args::SavePromotionLine;
            const TPromotionLine& l = Plan.Lines[i];
            // These values go by position, so their order must stay that of the method's
            // arguments. Lines are numbered from 1: three lines are sent as 1, 2 and 3.
            const QVariantList la{GetOperatorID(), GetCompanyID(), planId, i + 1, l.WareID, l.IsClass ? 1 : 0, 0.0, l.RetailPrice,
                                  l.Discount, l.BuyQuantity, l.GiftQuantity, l.SpendSumTo, l.BackSumTo, QString(), -9};
            QVariantList lo;
            if (CallBillSaveMethod(disp::SavePromotionLine, la, &lo) != 0) {
                message = lo.value(L::Message).toString();
                return false;
            }
        }
        return true;
    });
    if (!kept) {
        // A failure that brought no text of its own gets the general message, so the caller has
        // something to show.
        if (Message)
            *Message = message.isEmpty() ? QStringLiteral("促销方案保存失败！") : message;
        return 0;
    }
    return planId;
}

// ---- the plan dialog ----------------------------------------------------------------------------

TfrmEditTimePromotion::TfrmEditTimePromotion(const TPromotionPlan& Plan, QWidget* Parent) : TfrmBaseForm(Parent), m_plan(Plan)
{
    // Plan here is the constructor's parameter and hides the method of the same name. m_plan keeps
    // a copy for values that no field holds, such as the plan number, the template flag and the
    // client's ID.
    setWindowTitle(Plan.IsTemplate ? QStringLiteral("促销方案模板") : QStringLiteral("商品促销方案"));
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    top->addLayout(g);
    auto label = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    edtName = new QLineEdit(Plan.Name, this);
    cbxKind = new QComboBox(this);
    for (const auto& k : kKinds)
        cbxKind->addItem(QString::fromUtf8(k.caption), QLatin1String(k.code));
    // findData gives -1 for an empty or unknown kind; max turns that into 0, so the first kind is
    // selected.
    cbxKind->setCurrentIndex(std::max(0, cbxKind->findData(Plan.Kind.trimmed().toUpper())));
    edtStores = new QLineEdit(Plan.StoreIDs, this);
    edtStores->setPlaceholderText(QStringLiteral("空为全部门店，多个用逗号分隔"));
    // This field only opens the picker. The stores themselves stand in edtStores, where they can
    // also be typed.
    edtStorePick = new TPickEdit(this);
    edtStorePick->setReadOnly(true);
    edtStorePick->setPlaceholderText(QStringLiteral("双击选择门店"));
    edtClient = new TPickEdit(this);
    edtClient->setReadOnly(true);
    edtClient->setText(Plan.ClientName);
    edtClient->setPlaceholderText(QStringLiteral("空为全部客户，双击选择"));
    edtBeginDate = new QLineEdit(Plan.BeginDate, this);
    edtEndDate = new QLineEdit(Plan.EndDate, this);
    edtBeginTime = new QLineEdit(Plan.BeginTime, this);
    edtEndTime = new QLineEdit(Plan.EndTime, this);
    for (QLineEdit* e : {edtBeginDate, edtEndDate})
        e->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    for (QLineEdit* e : {edtBeginTime, edtEndTime})
        e->setPlaceholderText(QStringLiteral("hh:mm"));
    edtMemo = new QLineEdit(Plan.Memo, this);
    chkStop = new QCheckBox(QStringLiteral("停用"), this);
    chkStop->setChecked(Plan.Stop);
    // A template hides the box, yet Plan() still reads it, so the loaded stop flag passes through
    // unchanged.
    chkStop->setVisible(!Plan.IsTemplate);
    g->addWidget(label("方案名称"), 0, 0);
    g->addWidget(edtName, 0, 1);
    g->addWidget(label("促销方式"), 0, 2);
    g->addWidget(cbxKind, 0, 3);
    g->addWidget(label("适用门店"), 1, 0);
    g->addWidget(edtStores, 1, 1);
    g->addWidget(edtStorePick, 1, 2, 1, 2);
    g->addWidget(label("适用客户"), 2, 0);
    g->addWidget(edtClient, 2, 1);
    g->addWidget(chkStop, 2, 3);
    g->addWidget(label("开始日期"), 3, 0);
    g->addWidget(edtBeginDate, 3, 1);
    g->addWidget(label("结束日期"), 3, 2);
    g->addWidget(edtEndDate, 3, 3);
    g->addWidget(label("开始时间"), 4, 0);
    g->addWidget(edtBeginTime, 4, 1);
    g->addWidget(label("结束时间"), 4, 2);
    g->addWidget(edtEndTime, 4, 3);
    g->addWidget(label("备注"), 5, 0);
    g->addWidget(edtMemo, 5, 1, 1, 3);

    Lines = new QTableWidget(0, lcCount, this);
    Lines->setHorizontalHeaderLabels({QStringLiteral("商品/类别"), QStringLiteral("类别"), QStringLiteral("促销价"),
                                      QStringLiteral("折扣"), QStringLiteral("购买数量"), QStringLiteral("赠送数量"),
                                      QStringLiteral("消费金额"), QStringLiteral("返还金额")});
    Lines->horizontalHeader()->setSectionResizeMode(lcWare, QHeaderView::Stretch);
    top->addWidget(Lines, 1);
    auto* buttons = new QHBoxLayout;
    btnAddWare = new QPushButton(QStringLiteral("增加商品"), this);
    btnAddClass = new QPushButton(QStringLiteral("增加类别"), this);
    btnDelLine = new QPushButton(QStringLiteral("删除行"), this);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton* b : {btnAddWare, btnAddClass, btnDelLine})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    for (const TPromotionLine& l : Plan.Lines)
        AddLine(l);
    // Enter in a field saves; it never adds a line or drops one.
    for (QPushButton* b : {btnAddWare, btnAddClass, btnDelLine, btnCancel})
        b->setAutoDefault(false);
    btnSave->setDefault(true);

    connect(btnAddWare, &QPushButton::clicked, this, [this] { PickWare(false); });
    connect(btnAddClass, &QPushButton::clicked, this, [this] { PickWare(true); });
    connect(btnDelLine, &QPushButton::clicked, this, [this] {
        // currentRow is -1 while no cell is current, and then nothing is removed.
        if (Lines->currentRow() >= 0)
            Lines->removeRow(Lines->currentRow());
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    // The list takes only a result of 1 as saved, so 2 counts as cancelled.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(cbxKind, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    edtStorePick->OnPick = [this] { PickStore(); };
    edtClient->OnPick = [this] { PickClient(); };
    // The kind was selected before the signal was connected, so the columns must be set once by
    // hand.
    KindChanged();
    resize(720, 480);
}

// The first two cells show a name and a mark, while the ware's ID and the class flag sit behind
// them as user data. Plan() reads that data back, so both cells are locked against editing.
void TfrmEditTimePromotion::AddLine(const TPromotionLine& l)
{
    const int r = Lines->rowCount();
    Lines->insertRow(r);
    auto* ware = new QTableWidgetItem(l.WareName.isEmpty() ? l.WareID : l.WareName);
    ware->setData(Qt::UserRole, l.WareID);
    ware->setFlags(ware->flags() & ~Qt::ItemIsEditable);
    Lines->setItem(r, lcWare, ware);
    auto* cls = new QTableWidgetItem(l.IsClass ? QStringLiteral("是") : QString());
    cls->setData(Qt::UserRole, l.IsClass);
    cls->setFlags(cls->flags() & ~Qt::ItemIsEditable);
    Lines->setItem(r, lcClass, cls);
    // The order must match the grid columns from lcRetail on: lcRetail takes values[0], the column
    // after it values[1]. A new number column needs its value at the same place here.
    const double values[] = {l.RetailPrice, l.Discount, l.BuyQuantity, l.GiftQuantity, l.SpendSumTo, l.BackSumTo};
    for (int c = lcRetail; c < lcCount; ++c)
        Lines->setItem(r, c, new QTableWidgetItem(number(values[c - lcRetail])));
}

// Shows the columns the kind uses: price and discount for P, discount for D, the two quantities
// for G, the two sums for S. This also decides what is saved, since Plan() writes 0 for a hidden
// number column. Numbers typed before a switch stay in the grid and return when the user switches
// back.
void TfrmEditTimePromotion::KindChanged()
{
    const QString k = cbxKind->currentData().toString();
    const bool spend = k == QLatin1String("S");
    Lines->setColumnHidden(lcWare, spend);
    Lines->setColumnHidden(lcClass, spend);
    Lines->setColumnHidden(lcRetail, k != QLatin1String("P"));
    Lines->setColumnHidden(lcDiscount, k != QLatin1String("P") && k != QLatin1String("D"));
    Lines->setColumnHidden(lcBuy, k != QLatin1String("G"));
    Lines->setColumnHidden(lcGift, k != QLatin1String("G"));
    Lines->setColumnHidden(lcSpend, !spend);
    Lines->setColumnHidden(lcBack, !spend);
    btnAddWare->setText(spend ? QStringLiteral("增加档次") : QStringLiteral("增加商品"));
    btnAddClass->setVisible(!spend);
}

// Kind S has no wares, so the button adds an empty tier to be filled in. Otherwise wares and
// classes go through the same picker and Class only sets the flag on the line. The 'P' given to
// pickOne is a picker kind, unrelated to the plan kind P.
void TfrmEditTimePromotion::PickWare(bool Class)
{
    if (cbxKind->currentData().toString() == QLatin1String("S")) {
        AddLine(TPromotionLine{});
        return;
    }
    QString name;
    const QString id = pickOne(QLatin1Char('P'), &name);
    if (id.isEmpty())
        return;
    TPromotionLine l;
    l.WareID = id;
    l.WareName = name;
    l.IsClass = Class;
    AddLine(l);
}

void TfrmEditTimePromotion::PickStore()
{
    const QString id = pickOne(QLatin1Char('K'), nullptr);
    if (id.isEmpty())
        return;
    // Typed text is tidied before the new store is added: "00001, 00002," with 00003 picked
    // becomes "00001,00002,00003". Trimming comes before the contains test, otherwise " 00002"
    // would not be recognised and the store would be entered twice.
    QStringList ids = edtStores->text().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& s : ids)
        s = s.trimmed();
    if (!ids.contains(id))
        ids << id;
    edtStores->setText(ids.join(QLatin1Char(',')));
}

void TfrmEditTimePromotion::PickClient()
{
    QString name;
    const QString id = pickOne(QLatin1Char('B'), &name);
    if (id.isEmpty())
        return;
    // The field shows only the name, so the ID has to be kept in m_plan, from where Plan() takes
    // it.
    m_plan.ClientID = id;
    m_plan.ClientName = name;
    edtClient->setText(name);
}

// Starts from m_plan so that the plan number and the template flag survive, then overwrites what
// the fields hold. The lines are rebuilt from the grid, in its row order.
TPromotionPlan TfrmEditTimePromotion::Plan() const
{
    TPromotionPlan p = m_plan;
    p.Name = edtName->text().trimmed();
    p.Kind = cbxKind->currentData().toString();
    p.StoreIDs = edtStores->text().trimmed();
    // An empty field means all clients, so an ID left from before must go or the plan would still
    // be tied to that client.
    if (edtClient->text().trimmed().isEmpty())
        p.ClientID.clear();
    p.BeginDate = edtBeginDate->text().trimmed();
    p.EndDate = edtEndDate->text().trimmed();
    p.BeginTime = edtBeginTime->text().trimmed();
    p.EndTime = edtEndTime->text().trimmed();
    p.Memo = edtMemo->text().trimmed();
    p.Stop = chkStop->isChecked();
    p.Lines.clear();
    const bool spend = p.Kind == QLatin1String("S");
    for (int r = 0; r < Lines->rowCount(); ++r) {
        // A missing cell, an empty one or text that is not a number gives 0. The decimal sign must
        // be a point: "12.5" gives 12.5 but "12,5" gives 0.
        auto value = [&](int c) { return Lines->item(r, c) ? Lines->item(r, c)->text().trimmed().toDouble() : 0.0; };
        TPromotionLine l;
        // The ware and class cells are read without a null test because rows enter the grid
        // through AddLine, which sets both. For kind S the ID stays empty and the class flag
        // false, even on rows picked under another kind.
        l.WareID = spend ? QString() : Lines->item(r, lcWare)->data(Qt::UserRole).toString();
        l.WareName = Lines->item(r, lcWare)->text();
        l.IsClass = !spend && Lines->item(r, lcClass)->data(Qt::UserRole).toBool();
        // A column the kind hides adds nothing to the line.
        l.RetailPrice = Lines->isColumnHidden(lcRetail) ? 0 : value(lcRetail);
        l.Discount = Lines->isColumnHidden(lcDiscount) ? 0 : value(lcDiscount);
        l.BuyQuantity = Lines->isColumnHidden(lcBuy) ? 0 : value(lcBuy);
        l.GiftQuantity = Lines->isColumnHidden(lcGift) ? 0 : value(lcGift);
        l.SpendSumTo = Lines->isColumnHidden(lcSpend) ? 0 : value(lcSpend);
        l.BackSumTo = Lines->isColumnHidden(lcBack) ? 0 : value(lcBack);
        p.Lines << l;
    }
    return p;
}

void TfrmEditTimePromotion::SaveClick()
{
    const TPromotionPlan p = Plan();
    // The dialog itself asks only for at least one line. Other refusals come from the save and are
    // shown with its message.
    if (p.Lines.isEmpty()) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("请至少输入一行促销内容！"), QStringLiteral("myok"));
        return;
    }
    QString message;
    m_saved = SavePromotionPlan(p, &message);
    if (m_saved <= 0) {
        // The plan stays in the dialog to be put right.
        ShowMsg(QStringLiteral("提示！"), message, QStringLiteral("myok"));
        return;
    }
    // Reached only with a positive plan number in m_saved, so a result of 1 means that the plan
    // was stored.
    done(1);
}

// ---- the list --------------------------------------------------------------------------------

TfrmQueryTimePromotion::TfrmQueryTimePromotion(int M, QWidget* Parent) : TfrmBaseQueryForm(Parent), Mode(M)
{
    FormTitle = Mode == 1 ? QStringLiteral("促销方案模板管理") : QStringLiteral("商品促销方案管理");
    // Loading starts with the show and a failed load closes the window, which is why
    // ShowTimePromotionList checks the form afterwards.
    QueryOptions = qoLoadOnShow | qoCloseOnFail;
    ColumnCount = cCount;
    const struct
    {
        int col;
        const char *caption, *field;
    } cols[] = {{cName, "方案名称", "PlanName"},   {cKind, "促销方式", "Kind"},         {cStores, "适用门店", "StoreIDs"},
                {cClient, "适用客户", "ClientName"}, {cBeginDate, "开始日期", "BeginDate"}, {cEndDate, "结束日期", "EndDate"},
                {cBeginTime, "开始时间", "BeginTime"}, {cEndTime, "结束时间", "EndTime"},   {cState, "状态", "IsStop"},
                {cLines, "明细行数", "LineCount"},   {cMemo, "备注", "Memo"}};
    // Each entry ties a grid column to its caption and server field, so the table may be reordered
    // freely as long as the column constant stays with its field.
    for (const auto& c : cols) {
        ColCaptions[size_t(c.col)] = QString::fromUtf8(c.caption);
        ColFieldNames[size_t(c.col)] = QLatin1String(c.field);
        ColDataTypes[size_t(c.col)] = dpString;
    }
    ColHidden[cState] = Mode == 1;
    LinkColumnCount = 1;
    // The plan number is kept in the link grid's column 0, where RowPlanID reads it; no visible
    // column shows it.
    LinkFieldNames[0] = QStringLiteral("PlanID");
    tbAdd->setVisible(true);
    tbEdit->setVisible(true);
    tbDel->setVisible(true);
    tbCopy->setVisible(true);
    tbRefresh->setVisible(true);
    tbStop = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbStopPlan"), QStringLiteral("停用"), QKeySequence()));
    tbStart = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbStartPlan"), QStringLiteral("启用"), QKeySequence()));
    tbMake = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbMakePlan"), QStringLiteral("生成单据"), QKeySequence()));
    // Stopping and starting apply to plans only, and making a plan applies to templates only.
    tbStop->setVisible(Mode == 0);
    tbStart->setVisible(Mode == 0);
    tbMake->setVisible(Mode == 1);
    connect(tbAdd, &QAction::triggered, this, [this] { AddPlan(); });
    connect(tbEdit, &QAction::triggered, this, [this] { EditPlan(); });
    connect(tbDel, &QAction::triggered, this, [this] { DeletePlan(); });
    connect(tbCopy, &QAction::triggered, this, [this] { CopyPlan(); });
    connect(tbStop, &QAction::triggered, this, [this] { SetStopped(true); });
    connect(tbStart, &QAction::triggered, this, [this] { SetStopped(false); });
    connect(tbMake, &QAction::triggered, this, [this] { MakeFromTemplate(); });
}

// The server call prepares the rows and TryOpen then fetches them into the base form's data set. A
// refused or failed call is told to the user here, with its own text for -10, the missing right.
bool TfrmQueryTimePromotion::LoadData()
{
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::ListPromotionPlans, GetOperatorID(), ::GetCompanyID(), Mode == 1 ? 1 : 0, Var(result))
        || result.toInt() != 0) {
        ShowMsg(QStringLiteral("提示！"), result.toInt() == -10 ? QStringLiteral("您没有促销方案的操作权限！")
                                                                  : QStringLiteral("读取促销方案失败！"),
                QStringLiteral("myok"));
        return false;
    }
    // Closed first so that a reload opens the set anew with the freshly prepared rows.
    QueryDataSet->Close();
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Turns stored codes into words: a kind code into its caption, a non-zero IsStop into 停用, an empty
// store list into 全部. An empty IsStop reads as 0 and shows 启用. Handled is set for the cells
// written here; the others go to the base class.
void TfrmQueryTimePromotion::GetCellText(int Col, int Row, const QString& UnitName, double UnitRate, const QString& Value,
                                         bool& Handled)
{
    if (Col == cKind) {
        MainGrid->SetCellByColID(Col, Row, kindCaption(Value));
        Handled = true;
    } else if (Col == cState) {
        MainGrid->SetCellByColID(Col, Row, Value.trimmed().toInt() != 0 ? QStringLiteral("停用") : QStringLiteral("启用"));
        Handled = true;
    } else if (Col == cStores && Value.trimmed().isEmpty()) {
        MainGrid->SetCellByColID(Col, Row, QStringLiteral("全部"));
        Handled = true;
    } else {
        TfrmBaseQueryForm::GetCellText(Col, Row, UnitName, UnitRate, Value, Handled);
    }
}

// Row 0 is never a plan. That row, a missing link grid and a text that is not a number all give 0,
// which the callers treat as no plan selected.
int TfrmQueryTimePromotion::RowPlanID(int Row) const
{
    return MainGrid->LinkGrid() && Row > 0 ? MainGrid->LinkGrid()->Cells(0, Row).trimmed().toInt() : 0;
}

int TfrmQueryTimePromotion::CurrentPlanID() const { return RowPlanID(MainGrid->Row()); }

bool TfrmQueryTimePromotion::Reload()
{
    // The grid is filled only after a successful load.
    return LoadData() && FillGrid();
}

// Runs the dialog on a copy of the plan and brings back the saved number, or 0 when it ended with
// anything but 1. True means the plan was saved; whether the reload after it worked is not part of
// the result.
bool TfrmQueryTimePromotion::Edit(TPromotionPlan Plan)
{
    seam::ModalRequest req{QStringLiteral("EditTimePromotion"), FormTitle, Plan.Name, QString(), QString(), {}};
    const int saved = seam::askModal(req, [&] {
                          TfrmEditTimePromotion f(Plan, this);
                          return QVariant(f.exec() == 1 ? f.SavedPlanID() : 0);
                      }).toInt();
    if (saved <= 0)
        return false;
    Reload();
    return true;
}

bool TfrmQueryTimePromotion::AddPlan()
{
    TPromotionPlan p;
    p.IsTemplate = Mode == 1;
    // A new plan starts as a one-day plan for today. A template keeps its dates empty, and
    // MakeFromTemplate fills in the begin date later.
    if (Mode == 0) {
        p.BeginDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        p.EndDate = p.BeginDate;
    }
    return Edit(p);
}

// The plan is read from the server again, since the grid holds no lines. With no row selected the
// number is 0 and the load returns false at once.
bool TfrmQueryTimePromotion::EditPlan()
{
    TPromotionPlan p;
    if (!LoadPromotionPlan(CurrentPlanID(), Mode == 1, p))
        return false;
    return Edit(p);
}

bool TfrmQueryTimePromotion::CopyPlan()
{
    TPromotionPlan p;
    if (!LoadPromotionPlan(CurrentPlanID(), Mode == 1, p))
        return false;
    // Number 0 makes the save create a plan instead of changing the one copied. Everything else is
    // taken over, the stop flag included; a plan named "A" is offered as "A(复制)".
    p.PlanID = 0;
    p.Name += QStringLiteral("(复制)");
    return Edit(p);
}

// Works in the template list only. The template is loaded in full, then number, template flag and
// stop flag are reset, so saving creates an active plan and leaves the template as it was. The
// list reloaded afterwards still asks for templates, so the new plan is not looked up there.
bool TfrmQueryTimePromotion::MakeFromTemplate()
{
    TPromotionPlan p;
    if (Mode != 1 || !LoadPromotionPlan(CurrentPlanID(), true, p))
        return false;
    p.PlanID = 0;
    p.IsTemplate = false;
    p.Stop = false;
    // Only an empty begin date is set to today; a date in the template is kept, and the end date
    // is taken over either way.
    if (p.BeginDate.isEmpty())
        p.BeginDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return Edit(p);
}

bool TfrmQueryTimePromotion::DeletePlan()
{
    const int id = CurrentPlanID();
    // The number is tested first, so without a selected plan no question appears.
    if (id <= 0 || !AskYes(QStringLiteral("提示！"), QStringLiteral("确定要删除促销方案“%1”吗？").arg(MainGrid->GetCellByColID(cName, MainGrid->Row()))))
        return false;
    QVariant result = -1;
    // Success needs both a completed call and a result of 0; the preset -1 covers a result that
    // was never filled in.
    const bool ok = DataModule1->TryCall(disp::DeletePromotionPlan, GetOperatorID(), ::GetCompanyID(), id, Var(result)) && result.toInt() == 0;
    ShowMsg(QStringLiteral("提示！"), ok ? QStringLiteral("数据删除成功！") : QStringLiteral("数据删除失败！"), QStringLiteral("myok"));
    if (ok)
        Reload();
    return ok;
}

// Asks nothing beforehand and reports only a failure; on success the reloaded state column shows
// the change.
bool TfrmQueryTimePromotion::SetStopped(bool Stop)
{
    const int id = CurrentPlanID();
    if (id <= 0)
        return false;
    QVariant result = -1;
    const bool ok =
        DataModule1->TryCall(disp::SetPromotionPlanStop, GetOperatorID(), ::GetCompanyID(), id, Stop ? 1 : 0, Var(result)) && result.toInt() == 0;
    if (!ok) {
        ShowMsg(QStringLiteral("提示！"), Stop ? QStringLiteral("停用促销方案失败！") : QStringLiteral("启用促销方案失败！"), QStringLiteral("myok"));
        return false;
    }
    Reload();
    return true;
}

// The window deletes itself on closing, and ShowQuery may already have closed it. The QPointer
// turns null once it is gone, and the visibility test covers a closed window whose deletion is
// still pending. A Mode other than 1 opens the plan list.
TfrmQueryTimePromotion* ShowTimePromotionList(int RightID, int Mode)
{
    QPointer<TfrmQueryTimePromotion> f = new TfrmQueryTimePromotion(Mode == 1 ? 1 : 0);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightID, QString(), QString(), QString());
    // A list that could not load has closed itself.
    return f && f->isVisible() ? f.data() : nullptr;
}
