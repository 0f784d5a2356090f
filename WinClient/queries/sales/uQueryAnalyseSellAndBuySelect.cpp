/*
 * Asks the user for the filter conditions of a sales or purchase analysis, and for the settings of
 * the restocking plan or the overstock statistics, in two modal dialogs. A free function stands in
 * front of each dialog: it packs the caller's values into a map, hands askModal that map and a
 * lambda that runs the dialog, lays the answer over the map and writes the result back through its
 * reference parameters. Within a dialog the id and name members are the real state and a pick edit
 * only displays the name. Typed text serves as a filter for the picker on Enter, and is replaced
 * by the stored name when the focus leaves. ArrangeForKind has to run before exec, because it fits
 * the rows to the kind.
 */
#include "uQueryAnalyseSellAndBuySelect.h"
#include "uQueryAnalyseSellAndBuyRules.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The dialogs' 确定 and 取消 under their group box. Enter in an edit picks or is refused: only the
// OK button is the dialog's default.
void addButtons(QWidget* dialog, QVBoxLayout* root, QPushButton*& ok, QPushButton*& cancel)
{
    // Both buttons come back through the reference parameters, so each dialog can keep them as
    // members and connect its own click handlers.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok = new QPushButton(QStringLiteral("确定(&A)"), dialog);
    ok->setObjectName(QStringLiteral("Bit_OK"));
    cancel = new QPushButton(QStringLiteral("取消(&E)"), dialog);
    cancel->setObjectName(QStringLiteral("Bit_Cancel"));
    for (QPushButton* b : {ok, cancel}) {
        // A push button in a dialog is auto-default unless told otherwise, and would then take
        // over Enter whenever it has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    ok->setDefault(true);
    root->addLayout(buttons);
}

// One record of the kind from the picker; false when none was chosen.
bool pickOne(QChar Kind, const QString& Filter, int Options, TPickedRecord& Out)
{
    // The picker is a hook that may not be installed. The user is told so, and the caller sees the
    // same false as for a cancelled pick.
    if (!SelectBasicProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("基本信息选择功能尚未安装，暂时不能使用。"), QStringLiteral("myok"));
        return false;
    }
    TPickRequest r;
    r.Kind = Kind;
    r.Mode = QLatin1Char('0');
    r.Filter = Filter;
    r.Options = Options;
    QList<TPickedRecord> recs;
    // Out is written only after this test, so a caller's record is untouched when the result is
    // false.
    if (!SelectBasicProc(r, recs) || recs.isEmpty())
        return false;
    Out = recs.first();
    return true;
}

QString today()
{
    // The same pattern is used to parse PlanDate when the plan settings dialog is loaded, so the
    // two have to change together.
    return GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// ---------------------------------------------------------------- the condition dialog

TfrmQueryAnalyseSellAndBuySelect::TfrmQueryAnalyseSellAndBuySelect(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmQueryAnalyseSellAndBuySelect"));
    setWindowTitle(QStringLiteral("过滤条件"));
    auto* root = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("请选择查询条件"), this);
    auto* grid = new QGridLayout(GroupBox1);
    grid->setVerticalSpacing(4);
    // Places a caption and its edit on one grid row and returns the label, which ArrangeForKind
    // needs in order to hide both together.
    auto addRow = [&](int r, const char* name, const QString& caption, QWidget* edit) {
        auto* l = new QLabel(caption, GroupBox1);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, r, 0, Qt::AlignRight);
        grid->addWidget(edit, r, 1);
        edit->setMinimumWidth(220);
        return l;
    };
    // Installs the dialog as event filter on the edit; without it neither Enter nor the loss of
    // focus would reach Pick and EditLeft.
    auto pickEdit = [&](const char* name) {
        auto* e = new TPickEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        return e;
    };
    edtWare = pickEdit("edtWare");
    edtClient = pickEdit("edtClient");
    edtPerson = pickEdit("edtPerson");
    edtStock = pickEdit("edtStock");
    edtCardNo = new QLineEdit(GroupBox1);
    edtCardNo->setObjectName(QStringLiteral("edtCardNo"));
    lblWare = addRow(0, "lblWare", QStringLiteral("商品："), edtWare);
    lblClient = addRow(1, "lblClient", QStringLiteral("往来单位："), edtClient);
    lblPerson = addRow(2, "lblPerson", QStringLiteral("职员："), edtPerson);
    lblStock = addRow(3, "lblStock", QStringLiteral("仓库："), edtStock);
    lblCardNo = addRow(4, "lblCardNo", QStringLiteral("会员卡号："), edtCardNo);
    root->addWidget(GroupBox1);
    addButtons(this, root, Bit_OK, Bit_Cancel);
    // The row number is captured by value because the callback outlives the loop. This way of
    // picking passes an empty filter, whereas Enter passes the typed text.
    for (int r = 0; r < 4; ++r) {
        TPickEdit* e = row(r).edit;
        e->OnPick = [this, r] { Pick(r, QString()); };
    }
    connect(Bit_OK, &QPushButton::clicked, this, [this] { Bit_OKClick(); });
    connect(Bit_Cancel, &QPushButton::clicked, this, [this] { Bit_CancelClick(); });
    // The card number row starts hidden, matching the default of DialogRows; ArrangeForKind shows
    // it for the kinds that ask for it.
    lblCardNo->setVisible(false);
    edtCardNo->setVisible(false);
    FormCreate();
}

// Ties a row number to its edit, its id and name members, the picker's kind letter and the text
// that stands for "all". The id and name are pointers into the dialog, so Pick and EditLeft change
// its state directly. Rows 0 to 2 are ware, client and staff; any other number gives the store, so
// a new row needs its own case here as well as wider loops in the constructor and in eventFilter.
TfrmQueryAnalyseSellAndBuySelect::RowRef TfrmQueryAnalyseSellAndBuySelect::row(int Row)
{
    switch (Row) {
    case 0: return {edtWare, &WareID, &WareName, QLatin1Char('P'), QStringLiteral("全部商品")};
    case 1: return {edtClient, &ClientID, &ClientName, QLatin1Char('B'), QStringLiteral("全部单位")};
    case 2: return {edtPerson, &PersonID, &PersonName, QLatin1Char('E'), QStringLiteral("全部职员")};
    default: return {edtStock, &StockID, &StockName, QLatin1Char('K'), QStringLiteral("全部仓库")};
    }
}

// Shows or hides each label with its edit, then shrinks the window to what is left. Hiding a row
// does not clear it: the id and name it was loaded with are still part of the answer.
void TfrmQueryAnalyseSellAndBuySelect::ArrangeForKind(QChar Kind)
{
    const sellbuy::DialogRows r = sellbuy::ConditionRows(Kind);
    const struct
    {
        QLabel* l;
        QWidget* e;
        bool shown;
    } rows[] = {{lblWare, edtWare, r.ware}, {lblClient, edtClient, r.client}, {lblPerson, edtPerson, r.staff}, {lblStock, edtStock, r.store},
                {lblCardNo, edtCardNo, r.card}};
    for (const auto& x : rows) {
        x.l->setVisible(x.shown);
        x.e->setVisible(x.shown);
    }
    adjustSize();
}

// Runs the picker for one row and stores the chosen id and name before showing the name. A
// cancelled pick leaves the row as it was. The root record "00000" is stored under the row's
// all-text, for example 全部商品 for the ware, which WriteBackCondition later turns into an empty id
// and name.
void TfrmQueryAnalyseSellAndBuySelect::Pick(int Row, const QString& Filter)
{
    RowRef r = row(Row);
    TPickedRecord rec;
    if (!pickOne(r.kind, Filter, 25, rec))
        return;
    *r.id = rec.SelfID;
    *r.name = rec.SelfID == QLatin1String("00000") ? r.all : rec.LongName;
    r.edit->setText(*r.name);
}

// Brings the edit back in line with the stored pick when the focus leaves. Blank text clears id
// and name, which is how a user removes a condition. Other text is dropped: typing "abc" over a
// picked name without pressing Enter brings the picked name back, so the edit never shows a name
// that its id does not belong to.
void TfrmQueryAnalyseSellAndBuySelect::EditLeft(int Row)
{
    RowRef r = row(Row);
    if (r.edit->text().trimmed().isEmpty()) {
        r.id->clear();
        r.name->clear();
    }
    r.edit->setText(*r.name);
}

bool TfrmQueryAnalyseSellAndBuySelect::eventFilter(QObject* Watched, QEvent* Event)
{
    for (int r = 0; r < 4; ++r) {
        if (Watched != row(r).edit)
            continue;
        if (Event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(Event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // The text is read before the picker opens. Should the picker's window take the
                // focus, EditLeft resets the edit, but the filter is already a separate string.
                Pick(r, row(r).edit->text());
                // Enter is consumed here; passed on, it could reach the dialog's default button
                // and confirm the conditions.
                return true;
            }
        } else if (Event->type() == QEvent::FocusOut) {
            // The event still goes on to the base class afterwards, so the edit handles its own
            // loss of focus.
            EditLeft(r);
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

void TfrmQueryAnalyseSellAndBuySelect::Bit_OKClick()
{
    // The card number has no picker and no stored pick, so its text is taken over only on OK;
    // after a cancel the member keeps the value it was loaded with.
    CardNo = edtCardNo->text();
    Confirmed = true;
    accept();
}

void TfrmQueryAnalyseSellAndBuySelect::Bit_CancelClick()
{
    Confirmed = false;
    reject();
}

// Asks for the conditions and answers whether they were confirmed. The references are written for
// a cancelled dialog too, so the result is what tells the two apart; only when askModal throws do
// they stay untouched.
bool SelectSellBuyConditions(QChar Kind, QString& StockID, QString& WareID, QString& PersonID, QString& ClientID, QString& ClientName,
                             QString& PersonName, QString& StockName, QString& WareName, QString& CardNo)
{
    // This map has two uses: it is the request's data, and it supplies the value for each key that
    // the answer leaves out.
    const QVariantMap in{{QStringLiteral("kind"), QString(Kind)},          {QStringLiteral("wareId"), WareID},
                         {QStringLiteral("wareName"), WareName},           {QStringLiteral("clientId"), ClientID},
                         {QStringLiteral("clientName"), ClientName},       {QStringLiteral("personId"), PersonID},
                         {QStringLiteral("personName"), PersonName},       {QStringLiteral("stockId"), StockID},
                         {QStringLiteral("stockName"), StockName},         {QStringLiteral("cardNo"), CardNo}};
    seam::ModalRequest req{QStringLiteral("SelectSellBuyConditions"), QStringLiteral("过滤条件"), QString(Kind), QString(), QString(), in};
    QVariant a;
    try {
        a = seam::askModal(req, [&] {
            // The dialog lives only inside this lambda, so its values are copied into a map before
            // it is destroyed.
            TfrmQueryAnalyseSellAndBuySelect f(QApplication::activeWindow());
            f.ArrangeForKind(Kind);
            // The members are loaded as well as the edits. With the texts alone, the first loss of
            // focus would overwrite a shown name with an empty member.
            f.StockID = StockID, f.StockName = StockName, f.WareID = WareID, f.PersonID = PersonID, f.ClientID = ClientID;
            f.ClientName = ClientName, f.PersonName = PersonName, f.WareName = WareName, f.CardNo = CardNo;
            f.edtClient->setText(ClientName);
            f.edtPerson->setText(PersonName);
            f.edtStock->setText(StockName);
            f.edtWare->setText(WareName);
            f.edtCardNo->setText(CardNo);
            f.exec();
            return QVariant(QVariantMap{{QStringLiteral("ok"), f.Confirmed}, {QStringLiteral("wareId"), f.WareID},
                                        {QStringLiteral("wareName"), f.WareName}, {QStringLiteral("clientId"), f.ClientID},
                                        {QStringLiteral("clientName"), f.ClientName}, {QStringLiteral("personId"), f.PersonID},
                                        {QStringLiteral("personName"), f.PersonName}, {QStringLiteral("stockId"), f.StockID},
                                        {QStringLiteral("stockName"), f.StockName}, {QStringLiteral("cardNo"), f.CardNo}});
        });
    } catch (const std::exception&) {
        return false;
    }
    // A scripted answer gives the values it changes; the others stay as the dialog was loaded.
    QVariantMap m = in;
    const QVariantMap got = a.toMap();
    for (auto it = got.begin(); it != got.end(); ++it)
        m[it.key()] = it.value();
    // Applies the write-back rule to one id and name pair. A ware answered as "00000" with 全部商品
    // leaves both empty, while a real id with its own name is kept.
    auto back = [&](const char* all, const char* id, const char* name, QString& ID, QString& Name) {
        sellbuy::WriteBackCondition(QString::fromUtf8(all), m.value(QLatin1String(id)).toString(), m.value(QLatin1String(name)).toString(), ID, Name);
    };
    back("全部仓库", "stockId", "stockName", StockID, StockName);
    back("全部职员", "personId", "personName", PersonID, PersonName);
    back("全部商品", "wareId", "wareName", WareID, WareName);
    back("全部单位", "clientId", "clientName", ClientID, ClientName);
    // The card number is handed back as typed; the rule for ids and names does not apply to it.
    CardNo = m.value(QStringLiteral("cardNo")).toString();
    // The loaded map has no "ok" entry, so an answer without one reads as false and counts as not
    // confirmed.
    return m.value(QStringLiteral("ok")).toBool();
}

// ---------------------------------------------------------------- the plan settings dialog

TfrmEditWareSupplyPlanSetup::TfrmEditWareSupplyPlanSetup(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditWareSupplyPlanSetup"));
    setWindowTitle(QStringLiteral("商品智能补货设置"));
    auto* root = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("商品智能补货设置"), this);
    auto* grid = new QGridLayout(GroupBox1);
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("补货仓库："));
    edtStock = new TPickEdit(GroupBox1);
    edtStock->setObjectName(QStringLiteral("edtStock"));
    edtStock->installEventFilter(this);
    edtStock->OnPick = [this] { PickStock(QString()); };
    Label2 = label("Label2", QStringLiteral("需求量 ="));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Label3 = label("Label3", QStringLiteral("×"));
    edtSupplyWarePlan = new QLineEdit(GroupBox1);
    edtSupplyWarePlan->setObjectName(QStringLiteral("edtSupplyWarePlan"));
    edtSupplyWarePlan->setMaximumWidth(60);
    Label4 = label("Label4", QStringLiteral("天"));
    Label5 = label("Label5", QStringLiteral("截至日期："));
    DateTimePicker1 = new QDateEdit(GroupBox1);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    Label6 = label("Label6", QStringLiteral("基数值："));
    edtBaseValue = new QLineEdit(GroupBox1);
    edtBaseValue->setObjectName(QStringLiteral("edtBaseValue"));
    // Two guards work together on the number edits: the event filter explains a refused key or
    // keyboard paste with a message, and the validator silently covers input that does not arrive
    // as a key press.
    for (QLineEdit* e : {edtSupplyWarePlan, edtBaseValue}) {
        e->installEventFilter(this);
        // The menu's paste too: no text but up to nine digits.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
    }
    // The second row is split into list, ×, number and 天, so the single edits of the other rows
    // span those four columns.
    grid->addWidget(Label1, 0, 0, Qt::AlignRight);
    grid->addWidget(edtStock, 0, 1, 1, 4);
    grid->addWidget(Label2, 1, 0, Qt::AlignRight);
    grid->addWidget(ComboBox1, 1, 1);
    grid->addWidget(Label3, 1, 2);
    grid->addWidget(edtSupplyWarePlan, 1, 3);
    grid->addWidget(Label4, 1, 4);
    grid->addWidget(Label5, 2, 0, Qt::AlignRight);
    grid->addWidget(DateTimePicker1, 2, 1, 1, 4);
    grid->addWidget(Label6, 3, 0, Qt::AlignRight);
    grid->addWidget(edtBaseValue, 3, 1, 1, 4);
    root->addWidget(GroupBox1);
    addButtons(this, root, Bit_OK, Bit_Cancel);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(Bit_OK, &QPushButton::clicked, this, [this] { Bit_OKClick(); });
    connect(Bit_Cancel, &QPushButton::clicked, this, [this] { Bit_CancelClick(); });
    FormCreate();
}

// Turns the one form into either of two layouts: kind 'E' gets the overstock statistics, any other
// kind the restocking plan. It expects a fresh dialog, because the date row hidden for a plan is
// not shown again for 'E', and the titles set for 'E' are not reset for a plan.
void TfrmEditWareSupplyPlanSetup::ArrangeForKind(QChar Kind, const QString& Basis, int Value)
{
    const bool plan = Kind != QLatin1Char('E');
    // Clearing and filling the list changes its current index, which would run ComboBox1Change on
    // a half-built list. The signals stay blocked to the end of the method, hence the direct call
    // below.
    QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    if (plan) {
        ComboBox1->addItems({QStringLiteral("当日销量"), QStringLiteral("库存上限"), QStringLiteral("库存下限"), QStringLiteral("每日销量")});
        // A plan value of 0 means that none is set yet and is shown as 1 day; 30 is shown as "30".
        // The overstock base value below shows 0 as it is.
        edtSupplyWarePlan->setText(Value == 0 ? QStringLiteral("1") : QString::number(Value));
        for (QWidget* w : std::initializer_list<QWidget*>{Label5, DateTimePicker1, Label6, edtBaseValue})
            w->setVisible(false);
    } else {
        setWindowTitle(QStringLiteral("库存积压统计条件设置"));
        GroupBox1->setTitle(QStringLiteral("统计条件设置"));
        Label2->setText(QStringLiteral("积压基数："));
        ComboBox1->addItems({QStringLiteral("库存上限"), QStringLiteral("库存下限"), QStringLiteral("月平均销量"), QStringLiteral("上月销量"),
                             QStringLiteral("自定义")});
        for (QWidget* w : std::initializer_list<QWidget*>{Label3, edtSupplyWarePlan, Label4})
            w->setVisible(false);
        edtBaseValue->setText(QString::number(Value));
    }
    const QString first = plan ? QStringLiteral("当日销量") : QStringLiteral("库存上限");
    // An empty basis selects the kind's first choice. A basis that is not in the list gives index
    // -1, so nothing is selected and the number fields stay hidden.
    ComboBox1->setCurrentIndex(ComboBox1->findText(Basis.isEmpty() ? first : Basis));
    ComboBox1Change();
    adjustSize();
}

// Shows the number fields only for the choices that use them. The layout is recognised by the
// length of the list, four entries for the plan and five for overstock, so adding an entry to the
// plan list would send it into the wrong branch. Hidden edits keep their text, and that text is
// still returned.
void TfrmEditWareSupplyPlanSetup::ComboBox1Change()
{
    const QString t = ComboBox1->currentText().trimmed();
    if (ComboBox1->count() < 5) {
        const bool days = t == QStringLiteral("当日销量") || t == QStringLiteral("每日销量");
        for (QWidget* w : std::initializer_list<QWidget*>{Label3, edtSupplyWarePlan, Label4})
            w->setVisible(days);
    } else {
        const bool custom = t == QStringLiteral("自定义");
        Label6->setVisible(custom);
        edtBaseValue->setVisible(custom);
    }
}

// Stores the picked store's id and name, then shows the name. A cancelled pick changes nothing.
void TfrmEditWareSupplyPlanSetup::PickStock(const QString& Filter)
{
    TPickedRecord rec;
    if (!pickOne(QLatin1Char('K'), Filter, 17, rec))
        return;
    StockID = rec.SelfID;
    StockName = rec.LongName;
    edtStock->setText(StockName);
}

// Works like EditLeft of the condition dialog, for the one store: blank text clears the stored
// store, and other text gives way to its name.
void TfrmEditWareSupplyPlanSetup::StockLeft()
{
    if (edtStock->text().trimmed().isEmpty()) {
        StockID.clear();
        StockName.clear();
    }
    edtStock->setText(StockName);
}

// Gives the store edit its Enter and focus handling, and checks a key press in the two number
// edits before the edit acts on it.
bool TfrmEditWareSupplyPlanSetup::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtStock) {
        if (Event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(Event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                PickStock(edtStock->text());
                return true;
            }
        } else if (Event->type() == QEvent::FocusOut) {
            StockLeft();
        }
    } else if (Watched == edtSupplyWarePlan || Watched == edtBaseValue) {
        auto* edit = static_cast<QLineEdit*>(Watched);
        // Digits only, at most nine (a whole number always fits), typed or pasted.
        QString added;
        if (Event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(Event);
            // Paste is tested first because its key carries no printable text. Backspace, arrows
            // and other control keys leave `added` empty and pass through unchecked.
            if (k->matches(QKeySequence::Paste))
                added = QApplication::clipboard()->text();
            else if (!k->text().isEmpty() && k->text().at(0).isPrint())
                added = k->text();
        }
        if (!added.isEmpty()) {
            QString after = edit->text();
            // Builds the text the edit would hold after the key. With "120" and its "2" selected,
            // typing 5 removes one character at position 1 and inserts there, giving "150".
            const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            if (edit->hasSelectedText())
                after.remove(at, edit->selectedText().size());
            after.insert(at, added);
            if (!sellbuy::IsPlanNumber(after)) {
                ShowMsg(QStringLiteral("提示"), QStringLiteral("此处只能输入数字"), QStringLiteral("myok"));
                // Consuming the key keeps the old text: "12" stays when "a" is typed, and nine
                // digits stay when a tenth is added.
                return true;
            }
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

void TfrmEditWareSupplyPlanSetup::Bit_OKClick()
{
    Confirmed = true;
    accept();
}

void TfrmEditWareSupplyPlanSetup::Bit_CancelClick()
{
    Confirmed = false;
    reject();
}

// Asks for the plan or overstock settings and answers whether they were confirmed. As with the
// conditions, the references are written back after a cancel too.
bool EditWareSupplyPlanSetup(QChar Kind, QString& StockID, QString& StockName, int& PlanValue, QString& PlanBasis, QString& PlanDate)
{
    // An empty date is filled before the map is built, so both the request and the date edit start
    // from a usable day.
    if (PlanDate.isEmpty())
        PlanDate = today();
    const bool plan = Kind != QLatin1Char('E');
    // "days" and "baseValue" both start from PlanValue, since one number serves both layouts; the
    // kind decides which of them is read back.
    const QVariantMap in{{QStringLiteral("kind"), QString(Kind)},
                         {QStringLiteral("stockId"), StockID},
                         {QStringLiteral("stockName"), StockName},
                         {QStringLiteral("basis"), PlanBasis.isEmpty() ? (plan ? QStringLiteral("当日销量") : QStringLiteral("库存上限")) : PlanBasis},
                         {QStringLiteral("days"), PlanValue == 0 ? QStringLiteral("1") : QString::number(PlanValue)},
                         {QStringLiteral("baseValue"), QString::number(PlanValue)},
                         {QStringLiteral("date"), PlanDate}};
    seam::ModalRequest req{QStringLiteral("EditWareSupplyPlanSetup"), plan ? QStringLiteral("商品智能补货设置") : QStringLiteral("库存积压统计条件设置"),
                           QString(Kind), QString(), QString(), in};
    const QVariant a = seam::askModal(req, [&] {
        TfrmEditWareSupplyPlanSetup f(QApplication::activeWindow());
        f.ArrangeForKind(Kind, PlanBasis, PlanValue);
        f.StockID = StockID;
        f.StockName = StockName;
        f.edtStock->setText(StockName);
        // Only the first ten characters are parsed, so a time after the date does no harm:
        // "2024-03-05 00:00:00" gives 2024-03-05.
        f.DateTimePicker1->setDate(QDate::fromString(PlanDate.left(10), QStringLiteral("yyyy-MM-dd")));
        f.exec();
        return QVariant(QVariantMap{{QStringLiteral("ok"), f.Confirmed},
                                    {QStringLiteral("stockId"), f.StockID},
                                    {QStringLiteral("stockName"), f.StockName},
                                    {QStringLiteral("basis"), f.ComboBox1->currentIndex() < 0 ? QString() : f.ComboBox1->currentText()},
                                    {QStringLiteral("days"), f.edtSupplyWarePlan->text()},
                                    {QStringLiteral("baseValue"), f.edtBaseValue->text()},
                                    {QStringLiteral("date"), f.DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"))}});
    });
    QVariantMap m = in;
    const QVariantMap got = a.toMap();
    for (auto it = got.begin(); it != got.end(); ++it)
        m[it.key()] = it.value();
    // The basis is empty when nothing was selected; the next opening then falls back to the kind's
    // first choice.
    PlanBasis = m.value(QStringLiteral("basis")).toString();
    if (plan) {
        // A blank day count becomes 1, a blank base value 0. The plan layout has no date to
        // choose, so its date is always set anew from today().
        PlanValue = sellbuy::PlanNumber(m.value(QStringLiteral("days")).toString(), 1);
        PlanDate = today();
    } else {
        PlanValue = sellbuy::PlanNumber(m.value(QStringLiteral("baseValue")).toString(), 0);
        PlanDate = m.value(QStringLiteral("date")).toString();
    }
    // The all-stores text is not kept as a name: it empties both fields, so the caller gets no
    // store id.
    if (m.value(QStringLiteral("stockName")).toString() == QStringLiteral("全部仓库")) {
        StockID.clear();
        StockName.clear();
    } else {
        StockID = m.value(QStringLiteral("stockId")).toString();
        StockName = m.value(QStringLiteral("stockName")).toString();
    }
    return m.value(QStringLiteral("ok")).toBool();
}
