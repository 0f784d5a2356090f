/*
 * Runs a stock count for one store and one member of staff, from the opening options to the saved
 * count and the loss and overflow drafts made from its differences. ShowStockCheckBill asks for
 * the options, builds the sheet and loads it. The rows live in GridTemp, whose slot 0 is unused;
 * MainGrid shows a gapless numbered copy, and WorkRow leads from a shown row back to its slot.
 * After rows are added or removed, RefreshMainGrid must rebuild the copy and the map. Typed
 * figures return through commitRow, SaveCheckedRows sends GridTemp to the server, and the drafts
 * take their differences from the grid cells.
 */
#include "uQueryStockCheckedBill.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBaseRecord.h"
#include "uBillGrid.h"
#include "uBillSave.h"
#include "uBillSaveArgs.h"
#include "args/MethodArgs.h"
#include "uBillSerials.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uGridRights.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uQueryLogic.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStockBlockRecord.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>
#include <optional>

namespace {

const QString kNetError = QStringLiteral("连接服务器失败，请检查网络是否正确连接。");
const QString kSaveError = QStringLiteral("保存数据失败，请检查网络是否正确连接。");

void errorBox(const QString& text)
{
    ShowMsg(QStringLiteral("错误"), text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

// Empty text and the id "00000" both mean that no single position was chosen. The loaders then
// send an empty position to the server, and showHead prints the word for all positions instead of
// a name.
bool allPositions(const QString& id)
{
    return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("00000");
}

// A column the result does not carry reads as empty text instead of failing, so one reader can
// serve results with different columns.
QString field(TClientDataSet* ds, const QString& name)
{
    TField* f = ds->FindField(name);
    return f ? f->AsString() : QString();
}

// Opens ds on the rows the last call prepared.
bool fetchRows(TClientDataSet* ds)
{
    // The callers close the dataset, make the preparing call, check its result and then come here.
    // A call in between that prepares other rows would change what is opened.
    ds->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(ds);
}

} // namespace

// ---- the options dialog ---------------------------------------------------------------------------

TfrmEditCheckOptions::TfrmEditCheckOptions(int AMode, QWidget* Parent) : TfrmBaseForm(Parent), Mode(AMode)
{
    setObjectName(QStringLiteral("frmEditCheckOptions"));
    SetCaption(QStringLiteral("盘点选项"));
    auto* grid = new QGridLayout;
    // The pick fields are read-only: their text comes from the operator default or a picker, so
    // the name shown and the id kept in Options change together.
    auto pickEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    PersonLabel = new QLabel(QStringLiteral("职员："), this);
    PersonEdit = pickEdit("PersonEdit");
    StoreLabel = new QLabel(QStringLiteral("仓库名称："), this);
    LcbPickEdit1 = pickEdit("LcbPickEdit1");
    PositionLabel = new QLabel(PosName, this);
    PositionEdit = pickEdit("PositionEdit");
    DateLabel = new QLabel(QStringLiteral("结束日期："), this);
    DateEdit = new QLineEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    cbAll = new QCheckBox(QStringLiteral("全部商品"), this);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    grid->addWidget(PersonLabel, 0, 0);
    grid->addWidget(PersonEdit, 0, 1);
    grid->addWidget(StoreLabel, 1, 0);
    grid->addWidget(LcbPickEdit1, 1, 1);
    grid->addWidget(PositionLabel, 2, 0);
    grid->addWidget(PositionEdit, 2, 1);
    grid->addWidget(DateLabel, 3, 0);
    grid->addWidget(DateEdit, 3, 1);
    grid->addWidget(cbAll, 4, 1);
    btnClear = new QPushButton(QStringLiteral("清空盘点数据"), this);
    btnClear->setToolTip(QStringLiteral("清空当前仓库的盘点数据"));
    // Enabled by LookUpDateState, that is, after a store or a person has been picked. ClearCounts
    // still checks the store itself, because picking a person alone enables the button too.
    btnClear->setEnabled(false);
    auto* menu = new QMenu(btnClear);
    mClearPersonStore = menu->addAction(QStringLiteral("清空指定职员和仓库的盘点"));
    mClearStore = menu->addAction(QStringLiteral("清空指定仓库下的所有盘点"));
    mClearAll = menu->addAction(QStringLiteral("清空所有仓库职员盘点数据"));
    btnClear->setMenu(menu);
    bbYes = new QPushButton(QStringLiteral("确定"), this);
    bbYes->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnClear);
    buttons->addStretch();
    buttons->addWidget(bbYes);
    buttons->addWidget(CancelBtn);
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(buttons);

    // The count belongs to the logged-in operator until another person is picked.
    Options.PersonID = GetOperatorID();
    QString name;
    GetOperatorName(name);
    Options.PersonName = name;
    PersonEdit->setText(name);
    DateEdit->setText(seam::now().date().toString(Qt::ISODate));
    const bool usePos = services::ServerConfig(QStringLiteral("UsePos")).toString() == QLatin1String("True");
    PositionLabel->setVisible(usePos);
    PositionEdit->setVisible(usePos);
    // The choice of all wares exists in mode 0. Hiding it is enough to switch it off, because
    // Confirm takes the tick from a visible box only.
    cbAll->setVisible(Mode == 0);

    for (QLineEdit* e : {PersonEdit, LcbPickEdit1, PositionEdit})
        e->installEventFilter(this);
    connect(mClearPersonStore, &QAction::triggered, this, [this] { ClearCounts(0); });
    connect(mClearStore, &QAction::triggered, this, [this] { ClearCounts(1); });
    connect(mClearAll, &QAction::triggered, this, [this] { ClearCounts(2); });
    connect(bbYes, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(DateEdit, &QLineEdit::editingFinished, this, [this] {
        const QString t = DateEdit->text().trimmed();
        if (t.isEmpty())
            return;
        // Only real ISO dates survive: "2024-02-30" names no existing day, so the field is
        // emptied. With an empty field ShowStockCheckBill falls back to today.
        const QDate d = QDate::fromString(t, Qt::ISODate);
        DateEdit->setText(d.isValid() ? d.toString(Qt::ISODate) : QString());
        Options.DateTyped = true;
    });
    resize(360, 220);
    FormCreate();
}

// Opens the matching picker on a double click or on either Enter key. Returning true consumes the
// event; passed on, Enter in a pick field would reach the dialog and press its default button
// bbYes.
bool TfrmEditCheckOptions::eventFilter(QObject* o, QEvent* e)
{
    const bool dbl = e->type() == QEvent::MouseButtonDblClick;
    const bool enter = e->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return || static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter);
    if (dbl || enter) {
        if (o == PersonEdit)
            PickPerson();
        else if (o == LcbPickEdit1)
            PickStore();
        else if (o == PositionEdit)
            PickPosition();
        else
            return TfrmBaseForm::eventFilter(o, e);
        return true;
    }
    return TfrmBaseForm::eventFilter(o, e);
}

namespace {

// One record picked of a kind; false when cancelled (nothing changes then).
bool pickOne(QChar Kind, const QString& Root, const QString& Context, quint16 Options, QString& ID, QString& Name, QLineEdit* Edit)
{
    TBaseArray chosen;
    if (!SelectBasic(Kind, QLatin1Char('0'), QString(), Root, Context, 0, Options, chosen) || chosen.empty())
        return false;
    // Only the first chosen record is used. The id is trimmed because it goes into SQL text and
    // server arguments as it stands.
    ID = chosen.front().SelfID.trimmed();
    Name = chosen.front().LongName;
    Edit->setText(Name);
    return true;
}

} // namespace

// A running count is found by store, company and person, so a change of store or person has to
// look up the date state again. A cancelled picker changes nothing and skips the lookup.
void TfrmEditCheckOptions::PickStore()
{
    if (pickOne(QLatin1Char('K'), QStringLiteral("00000"), QString(), 0, Options.StockID, Options.StockName, LcbPickEdit1))
        LookUpDateState();
}

void TfrmEditCheckOptions::PickPerson()
{
    if (pickOne(QLatin1Char('E'), QStringLiteral("00000"), QString(), 0, Options.PersonID, Options.PersonName, PersonEdit))
        LookUpDateState();
}

// No date lookup follows here, because LookUpDateState does not ask by position. The store picked
// so far is handed to the picker as its context.
void TfrmEditCheckOptions::PickPosition()
{
    pickOne(QLatin1Char('O'), QString(), Options.StockID, 272, Options.PositionID, Options.PositionName, PositionEdit);
}

// Finds out whether this store and person already have a saved count for the company. If so, its
// date is shown and locked; otherwise the field gets today's date and stays open for typing. Where
// the query gives several dates, the first row decides.
void TfrmEditCheckOptions::LookUpDateState()
{
    using services::Lit;
    TClientDataSet& ds = *DataModule1->QueryDataSet2;
    const int r = services::ExecSQLInto(&ds, QStringLiteral("Select Distinct [Date] from AAAAAEH where StockID =%1 AND CompanyID = %2 AND PersonID = %3")
                                                 .arg(Lit(Options.StockID), Lit(::GetCompanyID()), Lit(Options.PersonID)));
    DateEdit->clear();
    bool open = true;
    if (r >= 0 && ds.Active() && !ds.IsEmpty()) {
        ds.First();
        const QString d = ds.Fields(0)->AsString().trimmed();
        if (!d.isEmpty()) {
            open = false;
            // The first ten characters are the day: "2024-03-05 00:00:00" becomes "2024-03-05".
            DateEdit->setText(d.left(10));
        }
    }
    if (open)
        DateEdit->setText(seam::now().date().toString(Qt::ISODate));
    // A count that has begun keeps its date, since its book figures belong to that day. The box
    // for all wares is locked with it, so such a count opens with its saved rows.
    DateEdit->setEnabled(open);
    cbAll->setEnabled(open);
    btnClear->setEnabled(true);
}

// Clears saved counts by scope: 0 is the chosen person in the chosen store, 1 everyone in that
// store, 2 everyone in every store. Scopes 0 and 1 need a store and do nothing without one.
void TfrmEditCheckOptions::ClearCounts(int Which)
{
    if (Which < 2 && Options.StockID.isEmpty())
        return;
    // "%" stands for everyone or every store in the clear call. Scope 1 with store "00002" sends
    // "%" and "00002"; scope 2 sends "%" twice.
    const QString person = Which == 0 ? Options.PersonID : QStringLiteral("%");
    const QString store = Which == 2 ? QStringLiteral("%") : Options.StockID;
    if (!ConfirmClearStockCheck(person, store))
        return;
    // The count is gone: its date no longer binds.
    DateEdit->setEnabled(true);
    cbAll->setEnabled(true);
    // The date is left blank, not set to today. Confirmed like that, the sheet opens with today's
    // date.
    DateEdit->clear();
}

void TfrmEditCheckOptions::Confirm()
{
    if (Options.StockID.isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("必需输入仓库名称！"), QStringLiteral("myok"));
        return;
    }
    Options.DateText = DateEdit->text().trimmed();
    // A tick alone is not enough. If the box is ticked first and a store with a running count is
    // picked afterwards, the box is disabled but still ticked, and the answer must be false.
    Options.AllWares = cbAll->isVisible() && cbAll->isEnabled() && cbAll->isChecked();
    Options.Confirmed = true;
    accept();
}

// The answer travels as a QVariantMap and is checked again on this side: an empty map means
// cancelled, a missing person becomes the operator, and the flag for all wares is dropped outside
// mode 0. The result is usable only when Confirmed is set.
TCheckOptions RunCheckOptions(int Mode)
{
    seam::ModalRequest req{QStringLiteral("EditCheckOptions"), QStringLiteral("盘点选项"), QString(), QString(), QString(), {}};
    const QVariant a = seam::askModal(req, [Mode]() -> QVariant {
        TfrmEditCheckOptions f(Mode, QApplication::activeWindow());
        if (f.exec() != QDialog::Accepted || !f.Options.Confirmed)
            return QVariant();
        const TCheckOptions& o = f.Options;
        return QVariantMap{{QStringLiteral("StockID"), o.StockID},       {QStringLiteral("StockName"), o.StockName},
                           {QStringLiteral("PersonID"), o.PersonID},     {QStringLiteral("PersonName"), o.PersonName},
                           {QStringLiteral("PositionID"), o.PositionID}, {QStringLiteral("PositionName"), o.PositionName},
                           {QStringLiteral("Date"), o.DateText},         {QStringLiteral("All"), o.AllWares},
                           {QStringLiteral("DateTyped"), o.DateTyped}};
    });
    TCheckOptions o;
    const QVariantMap m = a.toMap();
    if (m.isEmpty())
        return o;
    o.StockID = m.value(QStringLiteral("StockID")).toString();
    o.StockName = m.value(QStringLiteral("StockName")).toString();
    o.PersonID = m.value(QStringLiteral("PersonID"), GetOperatorID()).toString();
    o.PersonName = m.value(QStringLiteral("PersonName")).toString();
    o.PositionID = m.value(QStringLiteral("PositionID")).toString();
    o.PositionName = m.value(QStringLiteral("PositionName")).toString();
    o.DateText = m.value(QStringLiteral("Date")).toString();
    o.AllWares = m.value(QStringLiteral("All")).toBool() && Mode == 0;
    o.DateTyped = m.value(QStringLiteral("DateTyped")).toBool();
    o.Confirmed = true;
    return o;
}

// Returns the index of the chosen entry: 0 all wares, 1 stock not zero, 2 stock zero.
// ShowStockCheckBill puts this number straight into cbxStockNumber, so both lists must keep the
// same entries in the same order. The dialog has no close button, and leaving it with Escape gives
// 0.
int ShowStockCheckNumberFilter()
{
    seam::ModalRequest req{QStringLiteral("StockCheckNumberFilter"), QStringLiteral("盘点数量过滤"), QString(), QString(), QString(), {}};
    const QVariant a = seam::askModal(req, []() -> QVariant {
        TfrmBaseForm f(QApplication::activeWindow());
        f.SetCaption(QStringLiteral("盘点数量过滤"));
        f.setWindowFlags(f.windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
        auto* box = new QComboBox(&f);
        box->addItems({QStringLiteral("全部的库存商品"), QStringLiteral("库存数量不为零"), QStringLiteral("库存数量等于零")});
        auto* ok = new QPushButton(QStringLiteral("确定"), &f);
        ok->setDefault(true);
        auto* l = new QVBoxLayout(&f);
        l->addWidget(new QLabel(QStringLiteral("库存数量过滤"), &f));
        l->addWidget(box);
        l->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &f, &QDialog::accept);
        return f.exec() == QDialog::Accepted ? QVariant(box->currentIndex()) : QVariant(0);
    });
    return a.toInt();
}

// Asks first and then clears the saved counts that match both patterns, with 0 as the tag
// argument. Returns true only when the server answered with 0 or more; callers empty or unlock
// their own display on true alone.
bool ConfirmClearStockCheck(const QString& PersonPattern, const QString& StockPattern)
{
    if (!AskYes(QStringLiteral("警告"), QStringLiteral("确定清空当前仓库的全部盘点数据吗？删除后不能恢复！"), QString(), QStringLiteral("warning")))
        return false;
    QVariant result = -2;
    // A call that did not get through is set back to -2, so it takes the path of a failed clear
    // below, whatever the variable held meanwhile.
    if (!DataModule1
        || !DataModule1->TryCall(disp::ClearStockCheck, GetOperatorID(), ::GetCompanyID(), PersonPattern, StockPattern, 0, Var(result)))
        result = -2;
    // A refused clear removed nothing: the caller keeps what it shows.
    if (result.toInt() == disp::kNoRight)
        errorBox(QStringLiteral("您没有使用此项功能的权限！"));
    else if (result.toInt() < 0)
        errorBox(QStringLiteral("清空盘点数据失败，错误代码:") + QString::number(result.toInt()));
    return result.toInt() >= 0;
}

// ---- the sheet ------------------------------------------------------------------------------------

TfrmQueryStockCheckedBill::TfrmQueryStockCheckedBill(int AMode) : Mode(AMode)
{
    setObjectName(QStringLiteral("frmQueryStockCheckedBill"));
    FormTitle = QStringLiteral("库存商品盘点单");
    SetCaption(FormTitle);
    QueryOptions = 0;
    lblStore = new QLabel(this);
    lblPosition = new QLabel(this);
    lblPerson = new QLabel(this);
    lblDate = new QLabel(this);
    cbxStockNumber = new QComboBox(this);
    cbxStockNumber->setObjectName(QStringLiteral("cbxStockNumber"));
    cbxShowSecquantity = new QCheckBox(QStringLiteral("计算辅助数量"), this);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        for (QWidget* w : std::initializer_list<QWidget*>{lblStore, lblPosition, lblPerson, lblDate, cbxStockNumber, cbxShowSecquantity})
            tl->addWidget(w);
    }
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbDel->ShowAs(QStringLiteral("删除"));
    tbSerialNo->ShowAs(SerialNoWord.isEmpty() ? QStringLiteral("序列号") : SerialNoWord);
    tbAll->ShowAs(QStringLiteral("全部商品"));
    tbClear->ShowAs(QStringLiteral("清空"));
    tbCheck->ShowAs(QStringLiteral("已盘商品"));
    tbNoCheck->ShowAs(QStringLiteral("未盘商品"));
    tbConversion->ShowAs(QStringLiteral("转换"));
    tbDraft->ShowAs(QStringLiteral("生成草稿"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbSave->ShowAs(QStringLiteral("保存"));
    // Stays off until MainGridSelectCell lands on the row of a serial ware.
    tbSerialNo->setEnabled(false);
    setupColumns();
    // A sheet for counting takes typed counts from the start, not only once the counted list was
    // shown again; the profit-and-loss view stays a list.
    if (Mode == 0)
        MainGrid->SetOptions((MainGrid->Options() & ~TGridOptions(goRowSelect)) | goAlwaysShowEditor);
    const bool usePos = services::ServerConfig(QStringLiteral("UsePos")).toString() == QLatin1String("True");
    lblPosition->setVisible(usePos);
    cbxShowSecquantity->setChecked(ReadClientIni(QStringLiteral("库存商品盘点单"), QStringLiteral("False"), QStringLiteral("ShowSecquantity"))
                                   == QLatin1String("True"));
    // A disabled tbCheck marks the counted list as the one on show. Wares are added there only,
    // because the list of uncounted wares is built by the server.
    connect(tbAdd, &QAction::triggered, this, [this] {
        if (!tbCheck->isEnabled())
            AddCheckWare();
    });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteRowClick(); });
    connect(tbSerialNo, &QAction::triggered, this, [this] { EnterSerials(MainGrid->Row()); });
    connect(tbAll, &QAction::triggered, this, [this] { AllWaresClick(); });
    connect(tbClear, &QAction::triggered, this, [this] { ClearClick(); });
    connect(tbCheck, &QAction::triggered, this, [this] { CheckedClick(); });
    connect(tbNoCheck, &QAction::triggered, this, [this] { UncheckedClick(); });
    connect(tbConversion, &QAction::triggered, this, [this] { ConversionClick(); });
    connect(tbDraft, &QAction::triggered, this, [this] { MakeDrafts(); });
    connect(tbSave, &QAction::triggered, this, [this] { SaveClick(); });
    // Choosing another date locks "全部商品"; ClearClick unlocks it again. The rows already on the
    // sheet are not recalculated here.
    connect(tbDate, &QAction::triggered, this, [this] {
        QString d = CheckDate;
        if (!SelectOneDate(d))
            return;
        CheckDate = d;
        showHead();
        tbAll->setEnabled(false);
    });
    MainGrid->OnSelectCell = [this](int c, int r, bool& can) { MainGridSelectCell(c, r, can); };
    MainGrid->OnDblClick = [this] {
        if (Mode == 1)
            return;
        const int id = MainGrid->GetCurColID();
        const int w = WorkRow(MainGrid->Row());
        if (id == vcCounted && w > 0)
            EnterSerials(MainGrid->Row());
        else if (id == vcCode || id == vcName)
            AddCheckWare();   // an empty row gets a ware, a filled one another
    };
    resize(1100, 640);
}

// Column ids are the enum values, given in order when the columns are created. Everything after
// that finds a column through IndexOfColID and skips it when the answer is negative, so the code
// does not depend on a column's place.
void TfrmQueryStockCheckedBill::setupColumns()
{
    const QStringList captions = CheckViewCaptions(ExpiryDateWord.isEmpty() ? QStringLiteral("保质期") : ExpiryDateWord, PosName);
    QStringList names;
    for (int i = 0; i < vcCount; ++i)
        names << QStringLiteral("C%1").arg(i);
    std::vector<int> ids, readOnly, widths;
    for (int i = 0; i < vcCount; ++i) {
        ids.push_back(i);
        // 0 leaves a column editable, 1 makes it read-only. Code and name are open for picking a
        // ware, the two counted columns for typing; MainGridSelectCell narrows the counted columns
        // further for each row.
        readOnly.push_back(i == vcCode || i == vcName || i == vcCounted || i == vcCountedRefer ? 0 : 1);
        widths.push_back(i == vcNo ? 40 : i == vcName ? 160 : 80);
    }
    MainGrid->InitColumns(vcCount, names, captions, widths, {}, ids, readOnly);
    for (int id : {vcBook, vcBookRefer, vcCounted, vcCountedRefer, vcDiff, vcDiffRefer})
        if (const int pos = MainGrid->IndexOfColID(id); pos >= 0)
            MainGrid->GridCols()->Items(pos)->SetDataTypePro(dpQuantity);
    for (int id : {vcPrice, vcRetail})
        if (const int pos = MainGrid->IndexOfColID(id); pos >= 0)
            MainGrid->GridCols()->Items(pos)->SetDataTypePro(dpPrice);
    // The two-level captions ("库存信息|库存量") need two header lines.
    MainGrid->SetHeaderHeight(qMax(MainGrid->HeaderHeight(), 40));
    for (int id : {vcBookSum, vcDiffSum})
        if (const int pos = MainGrid->IndexOfColID(id); pos >= 0)
            MainGrid->GridCols()->Items(pos)->SetDataTypePro(dpCurrency);
    for (int id : {vcCode, vcName})
        if (const int pos = MainGrid->IndexOfColID(id); pos >= 0)
            MainGrid->GridCols()->Items(pos)->SetControlType(ctButton);
    auto hide = [this](int id) {
        if (const int pos = MainGrid->IndexOfColID(id); pos >= 0)
            MainGrid->HideColumn(pos);
    };
    if (services::ServerConfig(QStringLiteral("UsePos")).toString() != QLatin1String("True"))
        hide(vcPosName);
    // With this setting off, the reference quantities are hidden but still loaded, calculated and
    // saved.
    if (!GetSysConfig(24))
        for (int id : {vcDiffRefer, vcCountedRefer, vcBookRefer})
            hide(id);
    MainGrid->SetRowCount(28);
}

// Turns a shown row into its index in GridTemp, or -1 for a blank line or one out of range, so
// callers test for a result above 0. With slots 1 and 3 filled and slot 2 empty the map is {0, 1,
// 3}, and the row numbered 2 leads to slot 3.
int TfrmQueryStockCheckedBill::WorkRow(int ViewRow) const
{
    // A shown row is known by its number, which moves with it when the view is sorted.
    bool numbered = false;
    const int number = ViewRow >= 1 && ViewRow < MainGrid->RowCount() ? MainGrid->GetCellByColID(vcNo, ViewRow).trimmed().toInt(&numbered) : 0;
    const int n = numbered && number > 0 ? number : ViewRow;
    // The map of the last refresh, while the working rows keep their number.
    if (m_viewMapSize == GridTemp.size()) {
        if (n < 1 || n >= int(m_viewMap.size()))
            return -1;
        const int w = m_viewMap[size_t(n)];
        if (w > 0 && size_t(w) < GridTemp.size() && !GridTemp[size_t(w)].empty())
            return w;
    }
    // GridTemp has changed its size since the last refresh, so the map no longer fits. The filled
    // slots are counted instead: the n-th filled one is the answer.
    int k = 0;
    for (size_t i = 1; i < GridTemp.size(); ++i)
        if (!GridTemp[i].empty() && ++k == n)
            return int(i);
    return -1;
}

// Splits a quantity over the ware's up to four units. Their names and rates sit in pairs in the
// link slots 8 to 15: unit k has its name in 8 + 2k and its rate in 9 + 2k, so unit 2 uses 12 and
// 13. With the box unticked the result is empty text.
QString TfrmQueryStockCheckedBill::FormatAuxQuantity(const TCheckRow& r, double Quantity) const
{
    if (!cbxShowSecquantity->isChecked())
        return QString();
    TRowUnits units;
    for (int k = 0; k < 4; ++k)
        units[size_t(k)] = MakeRowUnit(r.link[size_t(8 + 2 * k)], r.link[size_t(9 + 2 * k)]);
    return SplitUnitQuantity(Quantity, units, 0);
}

// Rebuilds the whole view from GridTemp: map, numbers, linked cells, calculated columns and masks.
// Anything that stands only in a grid cell is lost here, so typed figures must have gone through
// commitRow before.
void TfrmQueryStockCheckedBill::RefreshMainGrid()
{
    // Slot 0 must exist even on an empty sheet, because every loop starts at 1 and new rows are
    // placed from index 1 on.
    if (GridTemp.empty())
        GridTemp.resize(1);
    // At least 28 lines stay visible. Beyond that there is one header line and one spare: 40 rows
    // make GridTemp 41 long and the grid 42.
    MainGrid->SetRowCount(qMax<int>(28, int(GridTemp.size()) + 1));
    MainGrid->ClearData();
    m_viewMap.assign(1, 0);
    // The map has to be complete before the rows are filled, because CalcCheckRow at the end of
    // each row asks WorkRow for the slot.
    for (size_t i = 1; i < GridTemp.size(); ++i)
        if (!GridTemp[i].empty())
            m_viewMap.push_back(int(i));
    m_viewMapSize = GridTemp.size();
    int n = 0;
    for (size_t i = 1; i < GridTemp.size(); ++i) {
        const TCheckRow& r = GridTemp[i];
        if (r.empty())
            continue;
        ++n;
        // The number comes first: CalcCheckRow skips a row without one, and WorkRow finds the slot
        // by it.
        MainGrid->SetCellByColID(vcNo, n, QString::number(n));
        // Columns without a source in the working row, for which CheckViewSource gives no positive
        // index, are left to CalcCheckRow.
        for (int v = 1; v < vcCount; ++v)
            if (const int src = CheckViewSource(v); src > 0)
                MainGrid->SetCellByColID(v, n, r[src]);
        if (TStringExGridCore* link = MainGrid->LinkGrid()) {
            if (link->ColCount() < lcCount)
                link->SetColCount(lcCount);
            if (link->RowCount() < MainGrid->RowCount())
                link->SetRowCount(MainGrid->RowCount());
            for (int k : {1, 8, 9, 10, 11, 12, 13, 14, 15})
                link->SetCells(k, n, r.link[size_t(k)]);
        }
        CalcCheckRow(n);
    }
    // Masking comes last. CalcCheckRow reads the price from its cell, so masked earlier, the
    // difference sums would be worked out from the mask text.
    if (!CheckRight(529, 1, false))
        for (int id : {vcPrice, vcBookSum, vcDiffSum})
            MaskGridColumn(*MainGrid, id, 1);
    MainGrid->update();
}

// Works out one shown row from its own cells, not from GridTemp, so a figure just typed is taken
// into account. It writes to the grid only; commitRow carries the counted figures back.
void TfrmQueryStockCheckedBill::CalcCheckRow(int Row)
{
    if (MainGrid->GetCellByColID(vcNo, Row).trimmed().isEmpty())
        return;
    auto num = [&](int id) { return StrToFloatDef0(MainGrid->GetCellByColID(id, Row)); };
    const TCheckFigures f = CalcCheckFigures(num(vcBook), num(vcBookRefer), num(vcPrice), num(vcCounted), num(vcCountedRefer));
    const int w = WorkRow(Row);
    MainGrid->SetCellByColID(vcCounted, Row, f.counted);
    MainGrid->SetCellByColID(vcCountedRefer, Row, f.countedRefer);
    MainGrid->SetCellByColID(vcDiff, Row, f.diff);
    MainGrid->SetCellByColID(vcDiffRefer, Row, f.diffRefer);
    // A masked price shows "...". The sum is then left alone, since a new one would be wrong and
    // would also uncover the masked column.
    if (MainGrid->GetCellByColID(vcPrice, Row) != QLatin1String("..."))
        MainGrid->SetCellByColID(vcDiffSum, Row, f.diffSum);
    if (w > 0) {
        MainGrid->SetCellByColID(vcCountedAux, Row, FormatAuxQuantity(GridTemp[size_t(w)], num(vcCounted)));
        // Counted minus book, the same direction as a shortage being negative: 15 counted against
        // a book of 20 gives -5. The counted cell was rewritten above, so the calculated text is
        // what is read here.
        MainGrid->SetCellByColID(vcDiffAux, Row, FormatAuxQuantity(GridTemp[size_t(w)], num(vcCounted) - num(vcBook)));
    }
}

// Enters a counted figure into a shown row under the rules that MainGridSelectCell sets for the
// cell editor. In mode 1, on a blank line or for a ware that may not be typed, nothing changes.
void TfrmQueryStockCheckedBill::TypeCounted(int Row, const QString& Text, int ColID)
{
    const int w = WorkRow(Row);
    if (w <= 0 || Mode == 1)
        return;
    const TCheckRow& r = GridTemp[size_t(w)];
    // A serial ware is counted by its serials; a reference figure only for a plain average ware.
    if (r.serialWare() || (ColID == vcCountedRefer && StrToIntDef0(r[wcCosting]) != 0))
        return;
    MainGrid->SetCellByColID(ColID, Row, Text);
    commitRow(Row);
}

// Recalculates first, so that GridTemp receives the figures as CalcCheckRow wrote them. Only the
// two counted figures are kept; the differences are worked out again at each refresh.
// SaveCheckedRows reads GridTemp, so a typed figure counts once it has passed through here.
void TfrmQueryStockCheckedBill::commitRow(int Row)
{
    CalcCheckRow(Row);
    if (const int w = WorkRow(Row); w > 0) {
        GridTemp[size_t(w)][wcCounted] = MainGrid->GetCellByColID(vcCounted, Row);
        GridTemp[size_t(w)][wcCountedRefer] = MainGrid->GetCellByColID(vcCountedRefer, Row);
    }
}

// Runs while the grid still stands on the cell being left, so the current column and row are the
// old ones and ACol and ARow the new ones. The old cell is settled first, then the new row decides
// which cells may be edited.
void TfrmQueryStockCheckedBill::MainGridSelectCell(int ACol, int ARow, bool& CanSelect)
{
    CanSelect = true;
    const int leaving = MainGrid->GetCurColID();
    const int cur = MainGrid->Row();
    if ((leaving == vcCounted || leaving == vcCountedRefer) && cur > 0 && !MainGrid->GetCellByColID(vcNo, cur).isEmpty())
        commitRow(cur);
    // Emptying the name of a numbered row and leaving the cell takes that row off the sheet, and
    // the rows below are renumbered.
    if (leaving == vcName && cur > 0 && !MainGrid->GetCellByColID(vcNo, cur).isEmpty()
        && MainGrid->GetCellByColID(vcName, cur).trimmed().isEmpty()) {
        if (const int w = WorkRow(cur); w > 0)
            GridTemp.erase(GridTemp.begin() + w);
        RefreshMainGrid();
    }
    // Looked up after a possible removal above: the rows below have moved up, and a slot found
    // earlier could belong to the next ware.
    const int target = WorkRow(ARow);
    const int colId = ACol >= 0 && ACol < MainGrid->ColCount() ? MainGrid->GridCols()->Items(ACol)->ColIndex : -1;
    tbSerialNo->setEnabled(target > 0 && GridTemp[size_t(target)].serialWare());
    if (Mode == 1)
        return;
    // Read-only belongs to the column, not to the cell, so it has to be set anew for each row
    // entered. A serial ware's count comes from its serial numbers and may not be typed.
    if (colId == vcCounted) {
        const bool ro = target > 0 && GridTemp[size_t(target)].serialWare();
        MainGrid->GridCols()->Items(ACol)->SetReadOnly(ro);
    } else if (colId == vcCountedRefer) {
        // Reference figures may be typed for a ware that is not serial-managed and has costing
        // mode 0. A blank line leaves the column open.
        const bool editable = target <= 0
            || (!GridTemp[size_t(target)].serialWare() && StrToIntDef0(GridTemp[size_t(target)][wcCosting]) == 0);
        MainGrid->GridCols()->Items(ACol)->SetReadOnly(!editable);
    }
}

void TfrmQueryStockCheckedBill::showHead()
{
    lblStore->setText(QStringLiteral("仓库：") + StockName);
    lblPosition->setText(allPositions(PositionID) ? QStringLiteral("全部") + PosName : PositionName);
    lblPerson->setText(QStringLiteral("职员名称：") + PersonName);
    lblDate->setText(QStringLiteral("盘点日期：") + CheckDate);
}

// Fills the part of a row that the different queries name alike. The callers add book, batch and
// position under their own column names, and must do so after this, because the serial lookup
// needs the ware id and the split quantities need the unit slots.
void TfrmQueryStockCheckedBill::fillRowFromDataSet(TCheckRow& r, TClientDataSet* ds, bool SavedRow)
{
    r[wcWare] = field(ds, QStringLiteral("SelfID"));
    r[wcCode] = field(ds, QStringLiteral("CodeName"));
    r[wcName] = field(ds, QStringLiteral("LongName"));
    r[wcBarcode] = field(ds, QStringLiteral("BarCode"));
    r[wcArea] = field(ds, QStringLiteral("ProducingArea"));
    r[wcUnit] = field(ds, QStringLiteral("UnitName0"));
    r[wcStrict] = field(ds, QStringLiteral("StrictSerial"));
    r[wcRetail] = field(ds, SavedRow ? QStringLiteral("PriceRetail") : QStringLiteral("PriceRetail"));
    r.link[lcWare] = r[wcWare];
    for (int k = 0; k < 4; ++k) {
        r.link[size_t(8 + 2 * k)] = field(ds, QStringLiteral("UnitName%1").arg(k));
        r.link[size_t(9 + 2 * k)] = field(ds, QStringLiteral("UnitRate%1").arg(k));
    }
    // The part fields fill consecutive cells from wcParts on, in the order of CheckPartFields.
    for (int k = 0; k < CheckPartFields().size(); ++k)
        r[wcParts + k] = field(ds, CheckPartFields()[k]);
}

// Reads the saved count of a person and store into Grid, which may be GridTemp or the staging list
// WareJobGrid. It also moves the sheet's date, header and list buttons to match. Grid is emptied
// before the call, so after a failure it holds no rows.
bool TfrmQueryStockCheckedBill::LoadCheckedRows(std::vector<TCheckRow>& Grid, const QString& Person, const QString& Store,
                                                const QString& Position)
{
    Grid.assign(1, TCheckRow());
    QueryDataSet->Close();
    QVariant result = -2;
    if (!DataModule1->TryCall(disp::OpenStockCheckRows, GetOperatorID(), ::GetCompanyID(), GridMode, Person, Store,
                              allPositions(Position) ? QString() : Position, Var(result))) {
        errorBox(kNetError);
        return false;
    }
    // -100 is let through as a count without rows: Grid stays empty, the header is shown and the
    // result is true. Other negative answers end the load.
    if (result.toInt() < 0 && result.toInt() != -100)
        return false;
    QString lastDate;
    if (result.toInt() >= 0 && fetchRows(QueryDataSet)) {
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            TCheckRow r;
            fillRowFromDataSet(r, QueryDataSet, true);
            r[wcStore] = field(QueryDataSet, QStringLiteral("仓库编号"));
            r[wcPrice] = field(QueryDataSet, QStringLiteral("单价"));
            r[wcBook] = field(QueryDataSet, QStringLiteral("库存量"));
            r[wcBookRefer] = field(QueryDataSet, QStringLiteral("参考库存量"));
            r[wcBookSum] = field(QueryDataSet, QStringLiteral("金额"));
            r[wcCounted] = field(QueryDataSet, QStringLiteral("盘点数量"));
            r[wcCountedRefer] = field(QueryDataSet, QStringLiteral("参考盘点数量"));
            r[wcStandard] = field(QueryDataSet, QStringLiteral("standard"));
            r[wcType] = field(QueryDataSet, QStringLiteral("WareType"));
            r[wcOrder] = field(QueryDataSet, QStringLiteral("批次"));
            r[wcRowID] = field(QueryDataSet, QStringLiteral("GoodIndexID"));
            r[wcCosting] = field(QueryDataSet, QStringLiteral("成本算法"));
            r[wcBlock] = field(QueryDataSet, QStringLiteral("批号"));
            r[wcProduce] = field(QueryDataSet, QStringLiteral("出厂日期"));
            r[wcOverdue] = field(QueryDataSet, QStringLiteral("保质日期"));
            r[wcPosID] = field(QueryDataSet, QStringLiteral("货位编号"));
            r[wcPosName] = field(QueryDataSet, QStringLiteral("货位名称"));
            r[wcBookAux] = FormatAuxQuantity(r, StrToFloatDef0(r[wcBook]));
            r[wcCountedAux] = FormatAuxQuantity(r, StrToFloatDef0(r[wcCounted]));
            // Taken before the filter below, so the date is known even when every row is filtered
            // out. If the rows differ, the last one decides.
            lastDate = field(QueryDataSet, QStringLiteral("日期")).left(10);
            // The profit-and-loss view filters by the difference of counted and book: entry 1
            // drops rows without a difference, entry 2 keeps only those.
            if (Mode == 1 && !KeepByDifference(cbxStockNumber->currentIndex(), StrToFloatDef0(r[wcBook]), StrToFloatDef0(r[wcCounted])))
                continue;
            // The serials are read through SQLDataSet, so the loop over QueryDataSet keeps its
            // place. wcSerialsSet is not set here, and EnterSerials therefore reads them again by
            // the row id.
            if (r.serialWare()) {
                QString text;
                LoadCountRowSerials(r[wcRowID].toInt(), text);
                r[wcSerials] = text;
            }
            Grid.push_back(r);
        }
        QueryDataSet->Close();
        if (Mode == 0) {
            tbNoCheck->setEnabled(true);
            tbCheck->setEnabled(false);
        }
        // The date of the saved count replaces the one chosen in the options, since the saved book
        // figures belong to it.
        if (!lastDate.isEmpty())
            CheckDate = lastDate;
    }
    showHead();
    tbDate->setEnabled(CheckDate.isEmpty());
    return true;
}

// The view is rebuilt even when the load fails. LoadCheckedRows has emptied GridTemp by then, so
// the grid does not go on showing rows that are no longer behind it.
void TfrmQueryStockCheckedBill::ReloadCheckedRows(const QString& Person, const QString& Store, const QString& Position)
{
    MainGrid->ClearData();
    LoadCheckedRows(GridTemp, Person, Store, Position);
    RefreshMainGrid();
}

// Brings the rows From up to but not including To from today's book to the book of the count date.
// KeepCounted is indexed from From and marks rows whose counted figures must stay; a shorter or
// empty list means false for the rest. Gone, if given, receives the movements for which no row was
// found.
bool TfrmQueryStockCheckedBill::adjustRows(int From, int To, const std::vector<bool>& KeepCounted, std::vector<TMovedLot>* Gone)
{
    using services::Lit;
    // One call answers every ware of the store; the rows take theirs by ware and batch order.
    const QString sql = QStringLiteral("AAAAAWF %1,%2,%3,%4,%5,%6")
                            .arg(Lit(GetOperatorID()), Lit(::GetCompanyID()), Lit(StockID),
                                 Lit(To - From == 1 ? GridTemp[size_t(From)][wcWare] : QString()),
                                 QString::number(To - From == 1 ? StrToIntDef0(GridTemp[size_t(From)][wcOrder]) : 0), Lit(CheckDate));
    SQLDataSet->Close();
    const int r = services::ExecSQLInto(SQLDataSet, sql);
    // -1 is not taken as a failure: no movements are read and the rows are adjusted by zero. Lower
    // codes are reported and end the step.
    if (r < -1) {
        errorBox(kNetError);
        return false;
    }
    // The book moved per ware, position and batch: each position's row takes its own.
    std::map<TMovedKey, std::array<double, 3>> moved;
    if (r >= 0 && SQLDataSet->Active()) {
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
            // For a single row the query was already limited to its ware and batch order, so the
            // key takes both from the row. For several rows they come from the result's columns 3
            // and 4.
            const int order = To - From == 1 ? StrToIntDef0(GridTemp[size_t(From)][wcOrder]) : SQLDataSet->Fields(4)->AsInteger();
            const QString ware = To - From == 1 ? GridTemp[size_t(From)][wcWare] : SQLDataSet->Fields(3)->AsString();
            const QString position = SQLDataSet->FieldCount() > 5 ? SQLDataSet->Fields(5)->AsString().trimmed() : QString();
            // Movements with the same key are added up. Ware and position are trimmed here and in
            // the lookup below, as padded ids would otherwise miss each other.
            auto& f = moved[{ware.trimmed(), order, position}];
            f[0] += SQLDataSet->Fields(0)->AsFloat();
            f[1] += SQLDataSet->Fields(1)->AsFloat();
            f[2] += SQLDataSet->Fields(2)->AsFloat();
        }
        SQLDataSet->Close();
    }
    for (int i = From; i < To; ++i) {
        TCheckRow& row = GridTemp[size_t(i)];
        const auto it = moved.find({row[wcWare].trimmed(), StrToIntDef0(row[wcOrder]), row[wcPosID].trimmed()});
        const std::array<double, 3> f = it == moved.end() ? std::array<double, 3>{0, 0, 0} : it->second;
        // A movement is used up by the row that takes it. What is left in the map afterwards
        // belongs to no row, and that remainder is what Gone reports.
        if (it != moved.end())
            moved.erase(it);
        AdjustToCountDate(row, f[0], f[1], f[2], size_t(i - From) < KeepCounted.size() && KeepCounted[size_t(i - From)]);
        row[wcBookAux] = FormatAuxQuantity(row, StrToFloatDef0(row[wcBook]));
    }
    if (Gone) {
        Gone->clear();
        // Sums that cancel out, such as +5 and -5, can leave a tiny remainder in floating point.
        // Below 1e-9 the lot counts as not moved.
        for (const auto& [key, f] : moved)
            if (std::abs(f[0]) > 1e-9 || std::abs(f[1]) > 1e-9 || std::abs(f[2]) > 1e-9)
                Gone->push_back({key, f});
    }
    return true;
}

bool TfrmQueryStockCheckedBill::addGoneLots(const std::vector<TMovedLot>& Gone)
{
    // A lot that was in the store at the count date and is gone since: listed with its book of
    // that day, so it can be counted.
    for (const TMovedLot& g : Gone) {
        // With one position chosen, lots from other positions stay off the sheet.
        if (!allPositions(PositionID) && g.Key.Position != PositionID.trimmed())
            continue;
        QueryDataSet->Close();
        QVariant result = -2;
        const QString e;
        if (!DataModule1->TryCall(disp::OpenStockCheckWareRows, GetOperatorID(), ::GetCompanyID(), GridMode, StockID, g.Key.Position,
                                  g.Key.Ware, g.Key.Order, e, e, e, e, e, Var(result))) {
            errorBox(kNetError);
            return false;
        }
        // A lot that cannot be read is passed over and the others go on, while a call that did not
        // get through ends the whole step.
        if (result.toInt() < 0 || !fetchRows(QueryDataSet))
            continue;
        QueryDataSet->First();
        // Gone also holds lots that still have stock but were left off the sheet by the stock
        // filter. A book quantity other than zero shows such a lot, and it must not come back in
        // here.
        if (QueryDataSet->Eof() || std::abs(StrToFloatDef0(field(QueryDataSet, QStringLiteral("库存量")))) > 1e-9) {
            QueryDataSet->Close();
            continue;
        }
        TCheckRow r;
        fillRowFromDataSet(r, QueryDataSet, false);
        r[wcStore] = StockID;
        r[wcRetail] = field(QueryDataSet, QStringLiteral("零售价"));
        r[wcStandard] = field(QueryDataSet, QStringLiteral("规格"));
        r[wcType] = field(QueryDataSet, QStringLiteral("型号"));
        r[wcCosting] = field(QueryDataSet, QStringLiteral("CostingMode"));
        r[wcOrder] = QString::number(g.Key.Order);
        r[wcPosID] = g.Key.Position;
        r[wcPosName] = field(QueryDataSet, QStringLiteral("PositionName"));
        QueryDataSet->Close();
        // Nothing is left of the lot today, so the book starts at zero and AdjustToCountDate alone
        // makes it the book of the count date.
        r[wcBook] = r[wcBookRefer] = r[wcBookSum] = QStringLiteral("0");
        AdjustToCountDate(r, g.Moved[0], g.Moved[1], g.Moved[2], false);
        // The filter looks at the adjusted quantity, the one this row will show, not at today's
        // zero.
        if (!KeepByStock(cbxStockNumber->currentIndex(), StrToFloatDef0(r[wcBook])))
            continue;
        r[wcBookAux] = FormatAuxQuantity(r, StrToFloatDef0(r[wcBook]));
        if (r.serialWare()) {
            QString text;
            if (LoadStockSerials(r[wcWare], StockID, g.Key.Order, CheckDate, text)) {
                r[wcSerials] = text;
                r[wcSerialsSet] = QStringLiteral("1");
            }
        }
        GridTemp.push_back(r);
    }
    return true;
}

// Adds the stock columns shared by the full list and the list of uncounted wares.
// fillRowFromDataSet must have run on the row, because the serial lookup takes the ware id from
// it.
void TfrmQueryStockCheckedBill::readStockListRow(TCheckRow& r)
{
    r[wcStore] = StockID;
    r[wcBook] = field(QueryDataSet, QStringLiteral("Quantity"));
    r[wcBookRefer] = field(QueryDataSet, QStringLiteral("ReferQuantity"));
    r[wcBookSum] = field(QueryDataSet, QStringLiteral("SumTo"));
    r[wcStandard] = field(QueryDataSet, QStringLiteral("Standard"));
    r[wcType] = field(QueryDataSet, QStringLiteral("WareType"));
    r[wcOrder] = field(QueryDataSet, QStringLiteral("WareOrder"));
    r[wcBlock] = field(QueryDataSet, QStringLiteral("BlockNumber"));
    r[wcCosting] = field(QueryDataSet, QStringLiteral("CostingMode"));
    r[wcProduce] = field(QueryDataSet, QStringLiteral("ProduceDate"));
    r[wcOverdue] = field(QueryDataSet, QStringLiteral("OverdueDate"));
    r[wcPosID] = field(QueryDataSet, QStringLiteral("PositionID"));
    r[wcPosName] = field(QueryDataSet, QStringLiteral("PositionName"));
    // A serial ware begins with its serials in the store on the count date.
    if (r.serialWare()) {
        QString text;
        if (LoadStockSerials(r[wcWare], StockID, StrToIntDef0(r[wcOrder]), CheckDate, text)) {
            // The flag tells EnterSerials to start from this text, even if it is empty, and not to
            // query again.
            r[wcSerials] = text;
            r[wcSerialsSet] = QStringLiteral("1");
        }
    }
}

// Replaces GridTemp with the store's stock list and lays the saved counts over it. WareJobGrid
// must hold those counts already, which AllWaresClick sees to. Until the list has arrived GridTemp
// is untouched, so an early failure leaves the sheet as it was.
bool TfrmQueryStockCheckedBill::LoadAllStockWares()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out, the early returns included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    QueryDataSet->Close();
    QVariant result = -2;
    if (!DataModule1->TryCall(disp::OpenStockCheckWares, GetOperatorID(), ::GetCompanyID(), StockID,
                              allPositions(PositionID) ? QString() : PositionID, 0, Var(result))
        || !fetchRows(QueryDataSet) || QueryDataSet->IsEmpty())
        return false;
    GridTemp.assign(1, TCheckRow());
    std::vector<bool> keep;
    // The staged saved rows by ware, batch order and position.
    auto countKey = [](const TCheckRow& r) {
        // The separator keeps the parts apart: ware "12" with order 3 and ware "1" with order 23
        // would otherwise give the same key. The order goes through a number, so differently
        // written equal orders match.
        return r[wcWare] + QLatin1Char('\x1f') + QString::number(StrToIntDef0(r[wcOrder])) + QLatin1Char('\x1f') + r[wcPosID];
    };
    std::multimap<QString, int> saved;
    for (size_t i = 0; i < WareJobGrid.size(); ++i)
        if (!WareJobGrid[i].empty())
            saved.emplace(countKey(WareJobGrid[i]), int(i));
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        TCheckRow r;
        fillRowFromDataSet(r, QueryDataSet, false);
        if (!KeepByStock(cbxStockNumber->currentIndex(), StrToFloatDef0(field(QueryDataSet, QStringLiteral("Quantity")))))
            continue;
        readStockListRow(r);
        r[wcPrice] = field(QueryDataSet, QStringLiteral("Price"));
        r[wcCounted] = field(QueryDataSet, QStringLiteral("CheckedNumber"));
        r[wcCountedRefer] = field(QueryDataSet, QStringLiteral("CheckedReferNumber"));
        // A count saved before is taken over: its figures and serials stay as counted.
        bool taken = false;
        const auto range = saved.equal_range(countKey(r));
        // If several saved rows share the key, the last one in the range wins.
        for (auto it = range.first; it != range.second; ++it) {
            const TCheckRow& s = WareJobGrid[size_t(it->second)];
            r[wcCounted] = s[wcCounted];
            r[wcCountedRefer] = s[wcCountedRefer];
            if (r.serialWare() && !s[wcSerials].isEmpty())
                r[wcSerials] = s[wcSerials];
            taken = true;
        }
        GridTemp.push_back(r);
        // Pushed together with the row, so keep[0] belongs to GridTemp[1]. adjustRows starts at 1
        // and relies on this shift.
        keep.push_back(taken);
    }
    QueryDataSet->Close();
    std::vector<TMovedLot> gone;
    // The lots gone since the count date are added after the adjustment. They bring their own
    // movements and are adjusted one by one, so running them through adjustRows as well would
    // apply the movement twice.
    return adjustRows(1, int(GridTemp.size()), keep, &gone) && addGoneLots(gone);
}

// Replaces GridTemp with the wares of the store that have no saved count; the 1 in the call asks
// for these, where LoadAllStockWares sends 0. GridTemp is emptied even when there are none, and
// the user is told.
void TfrmQueryStockCheckedBill::LoadUncheckedWares()
{
    QueryDataSet->Close();
    QVariant result = -2;
    const bool ok = DataModule1->TryCall(disp::OpenStockCheckWares, GetOperatorID(), ::GetCompanyID(), StockID,
                                         allPositions(PositionID) ? QString() : PositionID, 1, Var(result))
        && fetchRows(QueryDataSet);
    GridTemp.assign(1, TCheckRow());
    if (!ok || QueryDataSet->IsEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("无未盘点商品"), QStringLiteral("myok"));
        return;
    }
    WareJobGrid.clear();
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        if (!KeepByStock(cbxStockNumber->currentIndex(), StrToFloatDef0(field(QueryDataSet, QStringLiteral("Quantity")))))
            continue;
        TCheckRow r;
        fillRowFromDataSet(r, QueryDataSet, false);
        readStockListRow(r);
        // An uncounted ware starts with the book as its count. The adjustment below gets an empty
        // keep list, because none of these figures was really counted.
        r[wcCounted] = r[wcBook];
        r[wcCountedRefer] = r[wcBookRefer];
        GridTemp.push_back(r);
    }
    QueryDataSet->Close();
    adjustRows(1, int(GridTemp.size()), {});
}

// Tells a ware class from a single ware by its having sub-nodes. The answer rests on ExecSQLInto
// giving a negative code when no row matches. AddCheckWare asks for no batch when a class was
// chosen.
bool TfrmQueryStockCheckedBill::IsWareClassNode(const QString& WareID)
{
    TClientDataSet& ds = *SQLDataSet;
    return services::ExecSQLInto(&ds, QStringLiteral("SELECT LongName FROM AAAAAFT  WHERE (SelfID=") + services::Lit(WareID.trimmed())
                                          + QStringLiteral(")and (NodeSum>0)"))
        >= 0;
}

// Picks a ware, then its position and batch where they apply, and adds its stock rows. Each
// cancelled step returns before GridTemp is touched. A ware already on the sheet is not added
// twice: its row becomes the current one.
void TfrmQueryStockCheckedBill::AddCheckWare()
{
    const int colId = MainGrid->GetCurColID();
    // Text standing in the code or name cell becomes the search text of the picker; from any other
    // column the picker opens without one.
    const QString filter = colId == vcCode || colId == vcName ? MainGrid->GetCellByColID(colId, MainGrid->Row()).trimmed() : QString();
    // Picked from a filled row's code or name: the chosen ware takes that row's place.
    const int replace = colId == vcCode || colId == vcName ? WorkRow(MainGrid->Row()) : 0;
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('P'), colId == vcCode ? QLatin1Char('1') : QLatin1Char('2'), filter, QStringLiteral("00000"), StockID, 0, 8,
                     chosen)
        || chosen.empty())
        return;
    const TBaseRecord ware = chosen.front();
    QString position;
    if (services::ServerConfig(QStringLiteral("UsePos")).toString() == QLatin1String("True")
        && services::ServerConfig(QStringLiteral("PosSimpleMode")).toString() != QLatin1String("True")) {
        TBaseArray pos;
        if (!SelectBasic(QLatin1Char('O'), QLatin1Char('0'), QString(), QString(), StockID, 0, 272, pos, 0, PositionID, ware.SelfID)
            || pos.empty())
            return;
        position = pos.front().SelfID.left(25);
    }
    TStockBlockRecord batch;
    batch.WareOrder = 0;
    // Costing mode 0 has no batches to choose from, so order 0 stays. Other modes need the batch
    // picker, and without one installed the ware cannot be added.
    if (ware.CostingMode != 0 && !IsWareClassNode(ware.SelfID)) {
        if (!SelectWareStockBlockProc) {
            ShowNotAvailable(QStringLiteral("批次"));
            return;
        }
        SelectWareStockBlockProc(ware.SelfID, StockID, position, QString(), ware.CostingMode, QLatin1Char('S'), QLatin1Char('G'),
                                 ::GetCompanyID(), batch);
        // Order -1 means that the batch choice was cancelled.
        if (batch.WareOrder == -1)
            return;
        // The batch lies in a position of its own, and that one replaces the position picked
        // before. The search for an existing row below has to use the final position.
        if (services::ServerConfig(QStringLiteral("UsePos")).toString() == QLatin1String("True"))
            position = batch.PositionID;
    }
    // The ware already in the sheet: its row becomes the current one.
    int free = int(GridTemp.size());
    for (size_t i = 1; i < GridTemp.size(); ++i) {
        const TCheckRow& r = GridTemp[i];
        if (r.empty()) {
            free = int(i);
            break;
        }
        if (r[wcWare] == ware.SelfID && r[wcPosID] == position
            && (ware.CostingMode == 0
                || (StrToIntDef0(r[wcOrder]) == batch.WareOrder && r[wcBlock] == batch.BlockNumber && r[wcProduce] == batch.ProduceDate))) {
            // The grid counts filled rows, not slots, so the filled slots up to this one give the
            // line to go to.
            int view = 0;
            for (size_t k = 1; k <= i; ++k)
                view += !GridTemp[k].empty();
            MainGrid->SetRow(view);
            return;
        }
    }
    std::optional<TCheckRow> replaced;
    if (replace > 0 && size_t(replace) < GridTemp.size()) {
        // The old row is taken out only now, after the last step that can be cancelled. Its copy
        // goes back to the same place if the new stock cannot be read, and the new rows start
        // where it stood.
        replaced = GridTemp[size_t(replace)];
        GridTemp.erase(GridTemp.begin() + replace);
        free = replace;
    }
    if (!AddWareStockRows(ware.SelfID, position, free, batch.WareOrder, batch.BlockNumber, batch.ProduceDate)) {
        // The row stays what it was when the new ware's stock could not be read.
        if (replaced)
            GridTemp.insert(GridTemp.begin() + replace, *replaced);
        RefreshMainGrid();
        return;
    }
    RefreshMainGrid();
    MainGrid->SetColByID(vcCounted);
}

// Reads the ware's stock rows and places them from slot Row on, each adjusted to the count date as
// it goes in. Rows outside the stock filter or already on the sheet are left out. A false result
// can come after some rows were placed, so the caller must refresh the view either way.
bool TfrmQueryStockCheckedBill::AddWareStockRows(const QString& WareID, const QString& WarePosition, int Row, int WareOrder,
                                                 const QString& BlockNumber, const QString& ProduceDate)
{
    QueryDataSet->Close();
    QVariant result = -2;
    const QString e;
    if (!DataModule1->TryCall(disp::OpenStockCheckWareRows, GetOperatorID(), ::GetCompanyID(), GridMode, StockID, WarePosition, WareID,
                              WareOrder, BlockNumber, ProduceDate, e, e, e, Var(result))) {
        errorBox(kNetError);
        return false;
    }
    if (result.toInt() < 0 || !fetchRows(QueryDataSet))
        return false;
    int at = Row;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        if (!KeepByStock(cbxStockNumber->currentIndex(), StrToFloatDef0(field(QueryDataSet, QStringLiteral("库存量")))))
            continue;
        TCheckRow r;
        fillRowFromDataSet(r, QueryDataSet, false);
        r[wcStore] = StockID;
        r[wcRetail] = field(QueryDataSet, QStringLiteral("零售价"));
        r[wcBook] = field(QueryDataSet, QStringLiteral("库存量"));
        r[wcBookRefer] = field(QueryDataSet, QStringLiteral("参考库存量"));
        r[wcBookSum] = field(QueryDataSet, QStringLiteral("金额"));
        r[wcStandard] = field(QueryDataSet, QStringLiteral("规格"));
        r[wcType] = field(QueryDataSet, QStringLiteral("型号"));
        r[wcCosting] = field(QueryDataSet, QStringLiteral("CostingMode"));
        r[wcBlock] = field(QueryDataSet, QStringLiteral("BlockNumber"));
        r[wcOrder] = field(QueryDataSet, QStringLiteral("WareOrder"));
        r[wcProduce] = field(QueryDataSet, QStringLiteral("ProduceDate"));
        r[wcOverdue] = field(QueryDataSet, QStringLiteral("OverdueDate"));
        r[wcPosID] = field(QueryDataSet, QStringLiteral("PositionID"));
        r[wcPosName] = field(QueryDataSet, QStringLiteral("PositionName"));
        // A row counts as present when ware, batch order, batch number, position and production
        // date all agree. The same ware in another position or batch is a row of its own.
        bool dup = false;
        for (size_t i = 1; i < GridTemp.size() && !dup; ++i) {
            const TCheckRow& g = GridTemp[i];
            dup = !g.empty() && g[wcWare] == r[wcWare] && StrToIntDef0(g[wcOrder]) == StrToIntDef0(r[wcOrder]) && g[wcBlock] == r[wcBlock]
                && g[wcPosID] == r[wcPosID] && g[wcProduce] == r[wcProduce];
        }
        if (dup)
            continue;
        if (r.serialWare()) {
            QString text;
            if (LoadStockSerials(r[wcWare], StockID, StrToIntDef0(r[wcOrder]), CheckDate, text)) {
                r[wcSerials] = text;
                r[wcSerialsSet] = QStringLiteral("1");
            }
        }
        // Further stock rows of the ware are inserted below it; no other ware's row is written over.
        if (at < int(GridTemp.size()) && GridTemp[size_t(at)].empty() && at == Row)
            GridTemp[size_t(at)] = r;
        else if (at >= int(GridTemp.size()))
            GridTemp.push_back(r);
        else
            GridTemp.insert(GridTemp.begin() + at, r);
        // A range of one row makes the query ask for this ware and batch only, so the rest of the
        // sheet is not adjusted a second time.
        if (!adjustRows(at, at + 1, {}))
            return false;
        GridTemp[size_t(at)][wcCountedAux].clear();
        ++at;
    }
    QueryDataSet->Close();
    return true;
}

// Reads the serials saved with a counted row. Each serial adds three parts, each closed by a
// carriage return: number, memo and status, such as "A1\rnote\r0\r". A failed query leaves the
// text empty.
bool TfrmQueryStockCheckedBill::LoadCountRowSerials(int CountRowID, QString& Text)
{
    Text.clear();
    TClientDataSet& ds = *SQLDataSet;
    if (services::ExecSQLInto(&ds, QStringLiteral("Select * from AAAAAEJ where CheckedID = %1 AND CompanyID = %2")
                                       .arg(CountRowID)
                                       .arg(services::Lit(::GetCompanyID())))
        < 0)
        return false;
    for (ds.First(); !ds.Eof(); ds.Next())
        Text += field(&ds, QStringLiteral("SerialNo")) + QLatin1Char('\r') + field(&ds, QStringLiteral("Memo")) + QLatin1Char('\r')
            + field(&ds, QStringLiteral("Status")) + QLatin1Char('\r');
    return true;
}

// Lists the serials of a ware that were in the store at the end of Date, or those there now when
// Date is empty. The text has the layout of LoadCountRowSerials, with status 0 for each. A
// WareOrder above 0 narrows the present stock to that batch.
bool TfrmQueryStockCheckedBill::LoadStockSerials(const QString& WareID, const QString& StoreID, int WareOrder, const QString& Date,
                                                 QString& Text)
{
    using services::Lit;
    Text.clear();
    const QString source = WareOrder > 0 ? QStringLiteral("(SELECT b.* FROM AAAAAEY a INNER JOIN AAAAAEW b ON a.IndexID = b.IndexID AND "
                                                          "a.WareOrder =%1) SSTab")
                                               .arg(WareOrder)
                                         : QStringLiteral("AAAAAEW");
    const QString own = QStringLiteral(" WHERE WareID = %1 AND StockID = %2 AND CompanyID = %3").arg(Lit(WareID), Lit(StoreID), Lit(::GetCompanyID()));
    QString sql;
    if (Date.trimmed().isEmpty())
        sql = QStringLiteral("SELECT SerialNo, Memo, 0 AS Status FROM ") + source + own;
    else {
        // A serial was in the store at the date when its first movement after the date took it out,
        // or, moved not at all since, when it is there now; what happened later does not count.
        const QString day = Lit(Date.trimmed().left(10));
        // Days are compared as text, which orders ISO dates correctly. Movements on the count day
        // itself do not count as later: for 2024-03-05 the first one looked at is dated
        // 2024-03-06.
        const QString logged = QStringLiteral(" WHERE P.WareID = %1 AND P.StockID = %2 AND P.CompanyID = %3 AND substring(P.BillDate, 1, 10) > %4")
                                   .arg(Lit(WareID), Lit(StoreID), Lit(::GetCompanyID()), day);
        // Matches an earlier movement of the same serial that is still after the date, with the
        // bill id deciding between equal bill dates. Where none exists, the movement P is the
        // first one after the date.
        const QString earlier = QStringLiteral(" AND Q.WareID = P.WareID AND Q.StockID = P.StockID AND Q.CompanyID = P.CompanyID AND Q.SerialNo = "
                                               "P.SerialNo AND substring(Q.BillDate, 1, 10) > %1 AND (Q.BillDate < P.BillDate OR (Q.BillDate = "
                                               "P.BillDate AND Q.BillID < P.BillID))")
                                    .arg(day);
        const QString inStock = WareOrder > 0 ? QStringLiteral("(SELECT b.* FROM AAAAAEY a INNER JOIN AAAAAEW b ON a.IndexID = b.IndexID AND "
                                                               "a.WareOrder = %1)")
                                                    .arg(WareOrder)
                                              : QStringLiteral("AAAAAEW");
        // For 2024-03-05, a serial taken out on 03-07 and back on 03-09 is found by the second
        // half, since its first later movement took it out. One first received on 03-06 is in
        // neither half: it has a later movement, and that one brought it in. UNION drops repeated
        // rows.
        sql = QStringLiteral("SELECT SerialNo, Memo, 0 AS Status FROM (SELECT S.SerialNo, S.Memo FROM ") + inStock
            + QStringLiteral(" S WHERE S.WareID = %1 AND S.StockID = %2 AND S.CompanyID = %3").arg(Lit(WareID), Lit(StoreID), Lit(::GetCompanyID()))
            + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM AAAAABP P") + logged + QStringLiteral(" AND P.SerialNo = S.SerialNo)")
            + QStringLiteral(" UNION SELECT P.SerialNo, P.Memo FROM AAAAABP P") + logged
            + QStringLiteral(" AND P.TAG = 3 AND NOT EXISTS (SELECT 1 FROM AAAAABP Q WHERE 1 = 1") + earlier + QStringLiteral(")) TempTable");
    }
    TClientDataSet& ds = *SQLDataSet;
    if (services::ExecSQLInto(&ds, sql) < 0)
        return false;
    for (ds.First(); !ds.Eof(); ds.Next())
        Text += field(&ds, QStringLiteral("SerialNo")) + QLatin1Char('\r') + field(&ds, QStringLiteral("Memo")) + QStringLiteral("\r0\r");
    return true;
}

// Lets the user tick or enter a row's serials and makes their number the counted quantity. The
// starting text is the one already held, else the one saved under the row id, else the serials in
// stock on the count date.
void TfrmQueryStockCheckedBill::EnterSerials(int Row)
{
    const int w = WorkRow(Row);
    if (w <= 0 || !tbSerialNo->isVisible() || !GridTemp[size_t(w)].serialWare())
        return;
    TCheckRow& r = GridTemp[size_t(w)];
    QString text;
    if (r[wcSerialsSet] == QLatin1String("1"))
        text = r[wcSerials];
    else if (!r[wcRowID].isEmpty())
        LoadCountRowSerials(r[wcRowID].toInt(), text);
    else
        LoadStockSerials(r[wcWare], r[wcStore], StrToIntDef0(r[wcOrder]), CheckDate, text);
    int count = 0;
    // A cancelled dialog leaves both the count and the serials as they were.
    if (!InputCheckSerialNos(text, count))
        return;
    MainGrid->SetCellByColID(vcCounted, Row, QString::number(count));
    CalcCheckRow(Row);
    // Count and serials are stored together, so the quantity saved later agrees with the list sent
    // beside it.
    r[wcCounted] = MainGrid->GetCellByColID(vcCounted, Row);
    r[wcSerials] = text;
    r[wcSerialsSet] = QStringLiteral("1");
}

// Saves the sheet in one group: the rows are sent under a new tag, then ClearStockCheck is called
// with that tag to remove what the save did not renew. A false result at any step fails the group,
// and the user gets a single message afterwards.
bool TfrmQueryStockCheckedBill::SaveCheckedRows()
{
    // Keeps 31 bits of the clock, so the tag is positive, and sets the lowest bit, so it cannot be
    // 0, the value that ConfirmClearStockCheck sends to clear everything. Low bits of 1000 give
    // 1001, and 0 gives 1.
    const qint64 tag = qint64(quint32(QDateTime::currentMSecsSinceEpoch()) & 0x7fffffff) | 1;
    QString refused;
    int refusedCode = 0;
    bool lost = false;
    const bool ok = RunInSaveGroup([&] {
        // When uncounted wares are converted, the sheet holds just the new rows. The rows saved
        // earlier are given the new tag first, or the closing ClearStockCheck would take them for
        // outdated ones and remove them.
        if (!WholeSheet) {
            using services::Lit;
            if (services::ExecSQLOnly(QStringLiteral("update AAAAAEH set UpdateTag= %1 where StockID=%2 AND CompanyID =%3 AND PersonID =%4")
                                          .arg(tag)
                                          .arg(Lit(StockID), Lit(::GetCompanyID()), Lit(PersonID)))
                < -1) {
                lost = true;
                return false;
            }
        }
        // Every row in one call: the server saves them all or refuses one and keeps none.
        namespace A = args::SaveStockCheckRows;
        QList<QStringList> rows;
        // Remembers the slot behind each packed row, because empty slots are not sent. With slots
        // 1 and 3 filled, the server's refused row 1 (counted from 0) is slot 3.
        std::vector<size_t> sent;
        rows.reserve(int(GridTemp.size()));
        for (size_t i = 1; i < GridTemp.size(); ++i) {
            const TCheckRow& r = GridTemp[i];
            if (r.empty())
                continue;
            QStringList f(A::FieldCount);
            f[A::PositionID] = r[wcPosID];
            f[A::WareID] = r[wcWare];
            // 17 significant digits carry a double through text and back without loss: 0.1 is sent
            // as 0.10000000000000001.
            f[A::Counted] = QString::number(StrToFloatDef0(r[wcCounted]), 'g', 17);
            f[A::CountedRefer] = QString::number(StrToFloatDef0(r[wcCountedRefer]), 'g', 17);
            f[A::WareOrder] = QString::number(StrToIntDef0(r[wcOrder]));
            f[A::CostingMode] = QString::number(StrToIntDef0(r[wcCosting]));
            f[A::Book] = QString::number(StrToFloatDef0(r[wcBook]), 'g', 17);
            f[A::BookRefer] = QString::number(StrToFloatDef0(r[wcBookRefer]), 'g', 17);
            f[A::BlockNumber] = r[wcBlock];
            f[A::ProduceDate] = r[wcProduce];
            f[A::OverdueDate] = r[wcOverdue];
            f[A::BookSum] = QString::number(StrToFloatDef0(r[wcBookSum]), 'g', 17);
            f[A::Serials] = r[wcSerials];
            rows.append(f);
            sent.push_back(i);
        }
        const QString packed = args::packRows(rows);
        if (packed.isEmpty() && !rows.isEmpty()) {
            // A text holding a separator character: the row is named like a refused one.
            for (size_t k = 0; k < sent.size() && refused.isEmpty(); ++k)
                if (args::packRows({rows[int(k)]}).isEmpty()) {
                    const TCheckRow& r = GridTemp[sent[k]];
                    refused = r[wcName].isEmpty() ? r[wcCode] : r[wcName];
                    refusedCode = -1;
                }
            return false;
        }
        // An empty sheet sends no rows, but the clearing below still runs, so saving it removes
        // the saved count.
        if (!rows.isEmpty()) {
            QVariant result = -2, refusedRow = -1;
            if (!DataModule1->TryCall(disp::SaveStockCheckRows, GetOperatorID(), ::GetCompanyID(), PersonID, StockID, CheckDate, tag, packed,
                                      Var(refusedRow), Var(result))) {
                lost = true;
                return false;
            }
            if (result.toInt() < 0) {
                // The server names the refused row by its place among the packed rows. An index
                // outside the list, such as the initial -1, names no ware and leads to the general
                // message.
                const int k = refusedRow.toInt();
                if (k >= 0 && size_t(k) < sent.size()) {
                    const TCheckRow& r = GridTemp[sent[size_t(k)]];
                    refused = r[wcName].isEmpty() ? r[wcCode] : r[wcName];
                }
                refusedCode = result.toInt();
                lost = refused.isEmpty() && refusedCode == -2;
                return false;
            }
        }
        // Comes after the rows are stored, because those just saved are recognised by their tag.
        QVariant cleared = -2;
        if (!DataModule1->TryCall(disp::ClearStockCheck, GetOperatorID(), ::GetCompanyID(), PersonID, StockID, tag, Var(cleared))
            || cleared.toInt() < 0) {
            refusedCode = cleared.toInt();
            lost = refusedCode == -2;
            return false;
        }
        return true;
    });
    if (!ok) {
        // A missing right comes first, as it concerns the whole save; then the refused ware by
        // name; everything else is told as a general failure.
        if (refusedCode == disp::kNoRight)
            errorBox(QStringLiteral("您没有使用此项功能的权限！"));
        else if (!refused.isEmpty())
            errorBox(QStringLiteral("商品“%1”的盘点数据不能保存（错误代码%2），本次盘点未保存。").arg(refused).arg(refusedCode));
        else
            errorBox(kSaveError);
        return false;
    }
    // closeEvent and UncheckedClick offer to save while CountedListShown is set, so a sheet that
    // was just saved is not asked about. WholeSheet goes back to its normal state after a
    // conversion.
    CountedListShown = false;
    WholeSheet = true;
    return true;
}

// The reload gives the rows the ids under which they were saved, which EnterSerials needs to find
// their serials. After a failed save the sheet stays as typed.
void TfrmQueryStockCheckedBill::SaveClick()
{
    if (SaveCheckedRows())
        ReloadCheckedRows(PersonID, StockID, PositionID);
}

// Removes the saved count of this person and store, and the sheet with it. Without a saved count
// the date binds nothing any more, so both the date and the full list may be chosen again.
void TfrmQueryStockCheckedBill::ClearClick()
{
    if (!ConfirmClearStockCheck(PersonID, StockID))
        return;
    GridTemp.assign(1, TCheckRow());
    RefreshMainGrid();
    tbDate->setEnabled(true);
    tbAll->setEnabled(true);
}

void TfrmQueryStockCheckedBill::DeleteRowClick()
{
    tbDelClick();
    const int w = WorkRow(MainGrid->Row());
    if (w <= 0)
        return;
    // Only the sheet loses the row here. The saved count keeps it until the next SaveCheckedRows
    // clears what was not sent again.
    GridTemp.erase(GridTemp.begin() + w);
    RefreshMainGrid();
}

// Switches between the saved count and the full stock list. The flag changes only after a
// successful load, so a failed switch can be tried again with the same button.
void TfrmQueryStockCheckedBill::AllWaresClick()
{
    if (AllWaresShown) {
        if (LoadCheckedRows(GridTemp, PersonID, StockID, PositionID)) {
            RefreshMainGrid();
            AllWaresShown = false;
        }
        return;
    }
    // The saved counts are staged first, for all positions, because LoadAllStockWares takes the
    // counted figures from them.
    if (LoadCheckedRows(WareJobGrid, PersonID, StockID, QString()) && LoadAllStockWares()) {
        RefreshMainGrid();
        AllWaresShown = true;
    }
}

void TfrmQueryStockCheckedBill::UncheckedClick()
{
    bool hasData = false;
    for (size_t i = 1; i < GridTemp.size() && !hasData; ++i)
        hasData = !GridTemp[i].empty();
    // The question concerns a counted list with rows on it. An empty sheet, or one saved before,
    // leads straight to the uncounted wares.
    if (hasData && CountedListShown) {
        if (Ask(QStringLiteral("提示"), QStringLiteral("点击\"确定\"保存并进入未盘点商品表，反之点\"取消\"！"), QStringLiteral("myokcancel"))
            != TAnswer::Yes)
            return;
        // Only a count that was saved may be left for the uncounted list.
        if (!SaveCheckedRows())
            return;
    }
    SetCaption(QStringLiteral("库存商品盘点【未盘点商品】"));
    LoadUncheckedWares();
    RefreshMainGrid();
    // From here an enabled tbCheck marks the uncounted list. Adding wares and making drafts are
    // off, since these rows are no count until ConversionClick has saved them.
    tbCheck->setEnabled(true);
    tbConversion->setEnabled(true);
    tbNoCheck->setEnabled(false);
    tbAdd->setEnabled(false);
    tbDraft->setEnabled(false);
    CountedListShown = false;
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
}

void TfrmQueryStockCheckedBill::CheckedClick()
{
    SetCaption(QStringLiteral("库存商品盘点【已盘点商品】"));
    CountedListShown = true;
    // Set on purpose before the call: AllWaresClick then takes its first branch and loads the
    // saved count, whichever list was on show.
    AllWaresShown = true;
    AllWaresClick();
    tbCheck->setEnabled(false);
    tbConversion->setEnabled(false);
    tbNoCheck->setEnabled(true);
    tbAdd->setEnabled(true);
    tbDraft->setEnabled(true);
    MainGrid->SetOptions((MainGrid->Options() & ~TGridOptions(goRowSelect)) | goAlwaysShowEditor);
}

// Saves the uncounted wares with the figures on the sheet as part of the count, then shows the
// counted list. If the save fails, the uncounted rows stay on show and the button is enabled
// again.
void TfrmQueryStockCheckedBill::ConversionClick()
{
    bool hasData = false;
    for (size_t i = 1; i < GridTemp.size() && !hasData; ++i)
        hasData = !GridTemp[i].empty();
    if (!hasData) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("没有未盘点数据需要转换成盘点数据。"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return;
    }
    if (Ask(QStringLiteral("盘点"), QStringLiteral("确信把未盘点数据转换成盘点数据"), QStringLiteral("myokcancel")) != TAnswer::Yes)
        return;
    // Tells SaveCheckedRows to spare the rows saved earlier. It must be true again after either
    // outcome: a success resets it there, a failure resets it here.
    WholeSheet = false;
    CountedListShown = true;
    tbConversion->setEnabled(false);
    if (!SaveCheckedRows()) {
        WholeSheet = true;
        tbConversion->setEnabled(true);
        return;
    }
    CheckedClick();
}

bool TfrmQueryStockCheckedBill::LoadData()
{
    // The refresh request reloads the saved count in the profit-and-loss view only.
    if (Mode == 1)
        ReloadCheckedRows(PersonID, StockID, PositionID);
    return false;
}

void TfrmQueryStockCheckedBill::closeEvent(QCloseEvent* e)
{
    if (!LeaveDecided && Mode == 0 && CountedListShown) {
        const TAnswer a = AskYesNoCancel(QStringLiteral("盘点"), QStringLiteral("是否保存当前仓库的盘点数据？"), QString(), QStringLiteral("info"));
        // Cancelling keeps the sheet open, and so does a failed save after a yes, so typed counts
        // are not lost. A no closes without saving.
        if (a == TAnswer::Cancel || (a == TAnswer::Yes && !SaveCheckedRows())) {
            e->ignore();
            return;
        }
        // Decided once: the window around the sheet closing after it asks nothing again.
        LeaveDecided = true;
    }
    // Reached only when the sheet really closes; the next sheet reads this setting in its
    // constructor.
    WriteClientIni(QStringLiteral("库存商品盘点单"), cbxShowSecquantity->isChecked() ? QStringLiteral("True") : QStringLiteral("False"),
                   QStringLiteral("ShowSecquantity"));
    TfrmBaseQueryForm::closeEvent(e);
}

// ---- drafts ---------------------------------------------------------------------------------------

void TfrmQueryStockCheckedBill::MakeDrafts()
{
    // No number in the first line means that the sheet is empty.
    if (MainGrid->GetCellByColID(vcNo, 1).trimmed().isEmpty())
        return;
    DraftRowLimit = ::DraftRowLimit(services::ServerConfig(QStringLiteral("BillRowCount")).toString());
    if (Ask(QStringLiteral("提示"), QStringLiteral("是否将当前盘点数据生成草稿？"), QStringLiteral("myokcancel"), QString(), QStringLiteral("question"))
        != TAnswer::Yes)
        return;
    DraftCount = 0;
    // Type 133 takes the losses and type 134 the overflows. Both calls are made before the results
    // are joined; written as one condition, a first success would skip the second type.
    const bool loss = GenerateProfitLossDrafts(133);
    const bool overflow = GenerateProfitLossDrafts(134);
    if (loss || overflow)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("当前仓库的盘点数据成功生成草稿！共") + QString::number(DraftCount) + QStringLiteral("张。"),
                QStringLiteral("myok"), QString(), QStringLiteral("info"));
    else if (DraftCount == 0 && !m_leaving)
        ShowMsg(QStringLiteral("警告"), QStringLiteral("盈亏数量为0，不能生成草稿"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
}

// Stores the drafts of one bill type from the differences on show. False means either that there
// are no lines of this type or that the save failed; a failure has then been reported already.
bool TfrmQueryStockCheckedBill::GenerateProfitLossDrafts(int BillType)
{
    // The sheet as shown: every visible row with its differences.
    std::vector<TCheckRow> rows;
    std::vector<std::pair<double, double>> diffs;
    // rows and diffs grow side by side, and the row of a draft line is an index into both. The
    // loop ends at the first shown line without a working row.
    for (int v = 1;; ++v) {
        const int w = WorkRow(v);
        if (w <= 0)
            break;
        rows.push_back(GridTemp[size_t(w)]);
        diffs.emplace_back(StrToFloatDef0(MainGrid->GetCellByColID(vcDiff, v)), StrToFloatDef0(MainGrid->GetCellByColID(vcDiffRefer, v)));
    }
    const std::vector<TDraftLine> lines = DraftLines(rows, diffs, BillType);
    if (lines.empty())
        return false;
    const auto drafts = SplitIntoDrafts(lines, DraftRowLimit);
    // The drafts carry the count date. The login date stands in when there is none.
    QString date = CheckDate;
    if (date.isEmpty())
        GetLoginDateText(date);
    const QString person = PersonID == QLatin1String("00000") ? QString() : PersonID;
    QString shop, prefix, pattern;
    GetShopID(shop);
    GetBillNumberPrefix(prefix);
    GetBillSNFormat(BillType, pattern);
    // Numbered by the counter under item 13, unless the number is only given when a bill is posted.
    const bool numbered = GetSysConfig(13)
                          && !(services::ServerConfig(QStringLiteral("BillNumberNewBill"), 0).toInt() == 1
                               && services::ServerConfig(QStringLiteral("BillNumberEffect"), 0).toInt() == 2);
    QString failure;
    // Each type's drafts are stored whole or not at all.
    const bool ok = RunInSaveGroup([&] {
        // Each draft is stored as a master first, whose id its detail rows then need. Returning
        // false anywhere fails the whole group, including the drafts stored before it.
        for (const auto& draft : drafts) {
            QString number;
            if (numbered) {
                QVariant counter;
                if (!DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), ::GetCompanyID(), prefix, 2, BillType, QString(), QString(),
                                          Var(counter))) {
                    failure = kNetError;
                    return false;
                }
                FormatBillNo(counter.toString().trimmed().toInt(), pattern, number, GetLoginDate());
            }
            QVariantList m = BillMasterArgs();
            // Positions are counted from 1 like the arguments of the save method: set(4, date)
            // writes m[3]. The values not set keep what BillMasterArgs put there.
            auto set = [&m](int pos, const QVariant& v) { m[pos - 1] = v; };
            set(1, GetOperatorID());
            set(2, ::GetCompanyID());
            set(4, date);
            set(5, number);
            set(7, BillType);
            set(11, person);
            set(12, StockID);
            set(14, QStringLiteral("1"));
            set(15, QStringLiteral("checke"));
            set(17, QStringLiteral("accounte"));
            set(18, GetOperatorID());
            set(19, 1);
            set(20, QStringLiteral("F"));
            set(51, shop);
            const int billId = CallBillSaveMethod(disp::SaveBillMaster, m);
            if (billId <= 0) {
                failure = kSaveError;
                return false;
            }
            for (const TDraftLine& l : draft) {
                const TCheckRow& r = rows[size_t(l.row)];
                const double price = StrToFloatDef0(r[wcPrice]);
                // The amount is positive for both bill types, since the type carries the
                // direction: a price of 2.5 and a quantity of -4 give 10.
                const double amount = qAbs(price * l.qty);
                const int costing = StrToIntDef0(r[wcCosting]);
                int unitRow = 0;
                QString unitId, unitName;
                // Preset to 1 in case the lookup leaves it alone; a rate of 0 or less is replaced
                // by 1 further down, so the row does not carry an unusable rate.
                double unitRate = 1;
                GetWareBaseUnit(r[wcWare], unitRow, unitId, unitRate, unitName);
                bool orderOk = false;
                // Text that is no number, empty text included, is sent as -9999 instead of 0,
                // because 0 is a batch order of its own.
                const int order = r[wcOrder].trimmed().toInt(&orderOk);
                const auto batchCost = DraftBatchCost(costing, amount, price);
                QVariantList d = BillRowArgs();
                auto put = [&d](int pos, const QVariant& v) { d[pos - 1] = v; };
                put(1, GetOperatorID());
                put(2, ::GetCompanyID());
                put(3, billId);
                put(4, ACCOUNT_STOCK_GOODS_ID);
                put(7, StockID);
                put(9, r[wcWare]);
                put(10, r[wcPosID]);
                put(12, l.qty);
                put(13, l.referRate);
                put(14, l.referQty);
                put(15, 1.0);
                put(16, price);
                put(17, batchCost.first);
                put(18, batchCost.second);
                put(19, r[wcBlock]);
                put(20, orderOk ? order : -9999);
                put(21, price);
                put(22, amount);
                put(23, r[wcProduce]);
                put(24, r[wcOverdue]);
                put(27, price);
                put(28, amount);
                put(30, date);
                put(31, 1001);
                put(36, l.serials);
                put(37, 1);
                put(38, BillType);
                put(39, costing);
                put(40, unitRow);
                put(41, unitId);
                put(42, unitRate > 0 ? unitRate : 1.0);
                put(60, StrToFloatDef0(r[wcRetail]));
                // A detail row fails below 0 only, while a master must give an id above 0 for its
                // rows to refer to.
                if (CallBillSaveMethod(disp::SaveBillDetail, d) < 0) {
                    failure = QStringLiteral("商品“%1”不能写入%2草稿，本类草稿未生成。")
                                  .arg(r[wcName], BillType == 133 ? QStringLiteral("报损") : QStringLiteral("报溢"));
                    return false;
                }
            }
        }
        return true;
    });
    if (!ok) {
        errorBox(failure.isEmpty() ? kNetError : failure);
        m_leaving = true;   // the failure was told: not also "no difference"
        return false;
    }
    // Counted after the group has succeeded, so the total that MakeDrafts shows holds stored
    // drafts only.
    DraftCount += int(drafts.size());
    return true;
}

// ---- the opener -----------------------------------------------------------------------------------

void ShowStockCheckBill(int RightID, int Mode, const QString& Preset)
{
    // The options come first; without a confirmed store no sheet is created.
    const TCheckOptions o = RunCheckOptions(Mode);
    if (!o.Confirmed || o.StockID.trimmed().isEmpty())
        return;
    auto* f = new TfrmQueryStockCheckedBill(Mode);
    // The sheet deletes itself when it is closed, so nothing here keeps or frees the pointer.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ModuleID = RightID;
    f->FilterValue = Preset;
    f->cbxStockNumber->clear();
    // The same box filters differently by mode: here its entries go to KeepByDifference, in the
    // counting sheet to KeepByStock. Both read the index, so the order of the entries must not
    // change.
    if (Mode == 1) {
        f->cbxStockNumber->addItems({QStringLiteral("显示全部商品"), QStringLiteral("不显示盈亏为零"), QStringLiteral("只显示盈亏为零")});
        for (TTBItem* i : {f->tbAdd, f->tbDel, f->tbSerialNo, f->tbAll, f->tbClear, f->tbCheck, f->tbNoCheck, f->tbSave})
            i->setVisible(false);
        f->tbRefresh->ShowAs(QStringLiteral("刷新"));
        f->tbFiltrate->ShowAs(QStringLiteral("过滤"));
        // Sorting is safe for the row lookup because WorkRow goes by the number in the row, not by
        // its place.
        f->MainGrid->SortOptions.CanSort = true;
        for (int id : {vcCode, vcName, vcBarcode, vcCounted, vcCountedAux, vcCountedRefer})
            if (const int pos = f->MainGrid->IndexOfColID(id); pos >= 0)
                f->MainGrid->GridCols()->Items(pos)->SetReadOnly(true);
    } else {
        f->cbxStockNumber->addItems({QStringLiteral("全部的库存商品"), QStringLiteral("库存数量不为零"), QStringLiteral("库存数量等于零")});
        f->tbFiltrate->setVisible(false);
        f->lblSpeedFind->setVisible(false);
        f->edtSpeedFind->setVisible(false);
        f->tbConversion->setEnabled(false);
        f->MainGrid->SortOptions.CanSort = false;
    }
    f->cbxStockNumber->setCurrentIndex(0);
    f->CountedListShown = true;
    f->WholeSheet = true;
    // A starting value: if the store has a saved count, LoadCheckedRows puts that count's date in
    // its place.
    f->CheckDate = o.DateText.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : o.DateText;
    f->StockID = o.StockID;
    f->StockName = o.StockName;
    f->PositionID = o.PositionID;
    f->PositionName = o.PositionName;
    f->PersonID = o.PersonID;
    f->PersonName = o.PersonName;
    // Marks the counted list as shown, which the add button tests. tbNoCheck waits until
    // LoadCheckedRows has read the count in mode 0.
    f->tbCheck->setEnabled(false);
    f->tbNoCheck->setEnabled(false);
    if (!o.AllWares)
        f->ReloadCheckedRows(f->PersonID, f->StockID, f->PositionID);
    // activated is sent for a choice by the user only, so the setCurrentIndex calls in this
    // function start no reload and show no message.
    QObject::connect(f->cbxStockNumber, &QComboBox::activated, f, [f] {
        if (f->Mode == 1)
            f->ReloadCheckedRows(f->PersonID, f->StockID, f->PositionID);
        else
            ShowMsg(QStringLiteral("提示"), QStringLiteral("该过滤条件不影响已盘商品，新增盘点商品时按此规则过滤。"), QStringLiteral("myok"), QString(),
                    QStringLiteral("warning"));
    });
    ShowMdiChild(f);
    if (o.AllWares && o.DateTyped)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("您选择了结束日期并选择全部商品，若商品数量太多时速度较慢."), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
    if (o.AllWares && Mode == 0) {
        // The filter must be set before the list is loaded, because LoadAllStockWares reads it
        // from the box for each row. AllWaresShown is still false, so AllWaresClick loads the full
        // list here.
        f->cbxStockNumber->setCurrentIndex(ShowStockCheckNumberFilter());
        f->AllWaresClick();
    }
}
