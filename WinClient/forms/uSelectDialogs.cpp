/*
 * Asks the user two kinds of question in modal dialogs: which of a few options to take, and which
 * records to filter a query by. The free functions are the entry points; each describes its
 * question in a ModalRequest and hands askModal a callback that builds the dialog, runs it and
 * returns the answer as a QVariant. The choice dialog answers with an option number, 0 meaning
 * given up. The filter dialog shows names in its edits but answers with record ids, which it gets
 * through SelectBasicProc. Its tabs share one set of id fields, so what OK clears depends on the
 * active tab.
 */
#include "uSelectDialogs.h"
#include "uBaseQueryForm.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

// Empty until it is assigned. pickOne tests it before each call, because calling an empty
// std::function throws.
std::function<bool(const TPickRequest&, QList<TPickedRecord>&)> SelectBasicProc;

// ---- choice dialog -----------------------------------------------------------------------

TfrmSelectAccountType::TfrmSelectAccountType(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmSelectAccountType"));
    setWindowTitle(QStringLiteral("选  择"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(266, 133);
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 4, 250, 79);
    // All radio buttons get RadioGroup1 as parent, which makes them mutually exclusive and their
    // positions relative to the box. Those created hidden stay hidden when the dialog is shown,
    // until a Setup method reveals them.
    auto radio = [this](const char* name, int x, int y, bool shown) {
        auto* r = new QRadioButton(RadioGroup1);
        r->setObjectName(QString::fromLatin1(name));
        r->setGeometry(x, y, 116, 20);
        r->setVisible(shown);
        return r;
    };
    RadioButton1 = radio("RadioButton1", 14, 22, true);
    RadioButton2 = radio("RadioButton2", 14, 48, true);
    RadioButton7 = radio("RadioButton7", 130, 22, false);
    RadioButton8 = radio("RadioButton8", 130, 48, false);
    RadioButton3 = radio("RadioButton3", 14, 74, false);
    // Option numbers: the right-hand column holds options 3 and 4 of the ledger choice.
    const std::pair<QRadioButton*, int> numbers[] = {
        {RadioButton1, 1}, {RadioButton2, 2}, {RadioButton3, 3}, {RadioButton7, 3}, {RadioButton8, 4}};
    // The number is copied with an init-capture because a structured binding cannot be captured by
    // its own name before C++20. Numbers 3 for RadioButton3 and RadioButton7 do not clash:
    // SetupText reveals the first, SetupKind the second.
    for (const auto& [rb, n] : numbers)
        connect(rb, &QRadioButton::clicked, this, [this, n = n] { OptionChoice = n; });
    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText2 = new QLabel(this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    for (QWidget* w : std::initializer_list<QWidget*>{StaticText1, StaticText2, SpinEdit1, CheckBox1})
        w->setVisible(false);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(50, 96, 75, 25);
    BitBtn2 = new QPushButton(QStringLiteral("放弃"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(140, 96, 75, 25);
    BitBtn1->setAutoDefault(true);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { accept(); });
    // The callers read OptionChoice and ignore the result of exec, so giving up has to zero it
    // here.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        OptionChoice = 0;
        reject();
    });
    // setChecked does not emit clicked, so the number for the preselected button is set by hand;
    // without it, OK without a click would not report option 1.
    OptionChoice = 1;
    RadioButton1->setChecked(true);
    FormCreate();
}

// Captions two or three options. For three, the form and the group box grow, and the third button
// goes one row step below the second: 2 * 48 - 22 = 74. The new sizes are scaled from the current
// ones, so a second call with Count 3 would enlarge the dialog again.
void TfrmSelectAccountType::SetupText(int Count, const QString& GroupCaption, const QString& C1, const QString& C2,
                                      const QString& C3)
{
    RadioGroup1->setTitle(GroupCaption);
    RadioButton1->setText(C1);
    RadioButton2->setText(C2);
    if (Count == 3) {
        RadioButton3->setText(C3);
        RadioButton3->setVisible(true);
        // Multiplying before dividing matters in integer arithmetic: 133 * 183 / 153 is 159, while
        // 183 / 153 alone would be 1. In the same way the box below goes from 79 to 108.
        setFixedHeight(height() * 183 / 153);
        RadioGroup1->resize(RadioGroup1->width(), RadioGroup1->height() * 108 / 79);
        RadioButton3->move(RadioButton3->x(), 2 * RadioButton2->y() - RadioButton1->y());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1; the 10 is the gap.
        // With the box at 4 and 108 high, the buttons land at 122.
        const int top = RadioGroup1->geometry().bottom() + 1 + 10;
        BitBtn1->move(BitBtn1->x(), top);
        BitBtn2->move(BitBtn2->x(), top);
    }
}

// Captions the dialog for a fixed kind: 1 reveals the right-hand column for four ledgers, 5 offers
// two ways of listing and puts Text into the second caption. Text is not used for kind 1.
void TfrmSelectAccountType::SetupKind(int Kind, const QString& Text)
{
    if (Kind == 1 || Kind == 5) {
        setFixedHeight(161 - 28);   // the compact layout: 161 with the window frame
        BitBtn1->move(BitBtn1->x(), 96);
        BitBtn2->move(BitBtn2->x(), 96);
    }
    if (Kind == 1) {
        RadioGroup1->setTitle(QStringLiteral("请选择明细账本: "));
        RadioButton1->setText(QStringLiteral("应收款明细账"));
        RadioButton2->setText(QStringLiteral("应付款明细账"));
        RadioButton7->setText(QStringLiteral("预收款明细账"));
        RadioButton8->setText(QStringLiteral("预付款明细账"));
        RadioButton7->setVisible(true);
        RadioButton8->setVisible(true);
    } else if (Kind == 5) {
        RadioGroup1->setTitle(QStringLiteral("请选择列表方式: "));
        RadioButton1->setText(QStringLiteral("全部列表"));
        RadioButton2->setText(QStringLiteral("部分列表（") + Text + QStringLiteral("）"));
        // Room for the inserted text, beyond the 116 pixels of the constructor. The wider button
        // covers the right-hand column, which stays hidden for this kind.
        RadioButton2->resize(230, RadioButton2->height());
    }
}

// Escape must do what the second button does. A plain reject would leave the last clicked number
// in OptionChoice, and the caller would take it for a choice.
void TfrmSelectAccountType::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        OptionChoice = 0;
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

// The focus goes to the OK button after the base class has handled the event, so that Enter
// confirms the preselected option at once.
void TfrmSelectAccountType::showEvent(QShowEvent* e)
{
    TfrmBaseForm::showEvent(e);
    BitBtn1->setFocus();
}

// Returns 1 to 3, or 0 when the user gave up. The request carries the captions joined with '|',
// the third only when Count is 3, matching what the dialog shows. An answer that is no number also
// becomes 0 through toInt.
int SelectListOptionText(int Count, const QString& GroupCaption, const QString& Caption1, const QString& Caption2,
                         const QString& Caption3)
{
    seam::ModalRequest req{QStringLiteral("SelectListOption"), GroupCaption, Caption1 + QLatin1Char('|') + Caption2 +
                           (Count == 3 ? QLatin1Char('|') + Caption3 : QString()), QString(), QString(), {{QStringLiteral("count"), Count}}};
    return seam::askModal(req, [&] {
               TfrmSelectAccountType f(QApplication::activeWindow());
               f.SetupText(Count, GroupCaption, Caption1, Caption2, Caption3);
               f.exec();
               return QVariant(f.OptionChoice);
           })
        .toInt();
}

// The same dialog and the same numbering as SelectListOptionText, but the captions come from
// SetupKind, so the request carries just the kind and the text.
int SelectListOption(int Kind, const QString& Text)
{
    seam::ModalRequest req{QStringLiteral("SelectListOption"), QString(), Text, QString(), QString(), {{QStringLiteral("kind"), Kind}}};
    return seam::askModal(req, [&] {
               TfrmSelectAccountType f(QApplication::activeWindow());
               f.SetupKind(Kind, Text);
               f.exec();
               return QVariant(f.OptionChoice);
           })
        .toInt();
}

// ---- filter dialog -----------------------------------------------------------------------

TPickEdit::TPickEdit(QWidget* Parent) : QLineEdit(Parent)
{
    // The icon inside the edit and a double click both end in OnPick; while no handler is set they
    // do nothing.
    QAction* a = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(a, &QAction::triggered, this, [this] {
        if (OnPick)
            OnPick();
    });
}

// The base class handles the click first, so its own selection is finished before a handler opens
// another window.
void TPickEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    if (OnPick)
        OnPick();
}

TfrmFilterSelectType::TfrmFilterSelectType(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmFilterSelectType"));
    setWindowTitle(QStringLiteral("过滤条件"));
    setFixedSize(281, 221);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    PageControl->setGeometry(4, 4, 273, 176);
    struct Def { TPickEdit** field; const char* name; const char* label; };
    // One row per edit: where to store the pointer, the object name and the label. The loop below
    // creates the controls from it, so a new edit needs a row here and, unless it is a plain
    // store, a case in idOf. Rows with a null field fill up the shorter pages.
    const Def pages[4][5] = {
        {{&EditB, "EditB", "往来单位："}, {&EditP, "EditP", "库存商品："}, {&EditE, "EditE", "公司职员："},
         {&EditK, "EditK", "存货仓库："}, {&EditD, "EditD", "部　　门："}},
        {{&OutStock_Edit, "OutStock_Edit", "出库仓库："}, {&InStock_Edit, "InStock_Edit", "入库仓库："},
         {&PersonInfo_Edit, "PersonInfo_Edit", "公司职员："}, {&BranchInfo_Edit, "BranchInfo_Edit", "部　　门："},
         {nullptr, nullptr, nullptr}},
        {{&OutPosition_Edit, "OutPosition_Edit", "出货货位："}, {&InPosition_Edit, "InPosition_Edit", "收货货位："},
         {&PersonInfo1_Edit, "PersonInfo1_Edit", "公司职员："}, {&BranchInfo1_Edit, "BranchInfo1_Edit", "部　　门："},
         {nullptr, nullptr, nullptr}},
        {{&EditP1, "EditP1", "库存商品："}, {&EditE1, "EditE1", "公司职员："}, {&EditK1, "EditK1", "存货仓库："},
         {&EditG, "EditG", "供 应 商："}, {&EditD1, "EditD1", "部　　门："}},
    };
    for (int p = 0; p < 4; ++p) {
        // Created without a parent; addTab below hands the page to the tab widget, which then owns
        // it.
        Pages[p] = new QWidget;
        Pages[p]->setObjectName(QStringLiteral("TabSheet%1").arg(p + 1));
        auto* box = new QGroupBox(QStringLiteral("请选择查询条件"), Pages[p]);
        box->setGeometry(4, 2, 258, 140);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(8, 6, 8, 6);
        grid->setVerticalSpacing(3);
        for (int i = 0; i < 5; ++i) {
            const Def& d = pages[p][i];
            if (!d.field)
                continue;
            auto* lb = new QLabel(QString::fromUtf8(d.label), box);
            auto* ed = new TPickEdit(box);
            ed->setObjectName(QString::fromLatin1(d.name));
            // labelOf finds the label by this name, so prefix and edit name must stay as they are.
            lb->setObjectName(QStringLiteral("lbl") + ed->objectName());
            ed->setProperty("page", p + 1);
            grid->addWidget(lb, i, 0);
            grid->addWidget(ed, i, 1);
            *d.field = ed;
            ed->OnPick = [this, ed] { Pick(ed); };
            // The form watches each edit for Enter, other keys, mouse presses and loss of focus;
            // see eventFilter.
            ed->installEventFilter(this);
            m_edits.append(ed);
        }
        PageControl->addTab(Pages[p], QStringLiteral("过滤方式"));
    }
    Ok_Button = new QPushButton(QStringLiteral("确定"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Ok_Button->setGeometry(110, 188, 75, 25);
    Cancel_Button = new QPushButton(QStringLiteral("取消"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    Cancel_Button->setGeometry(195, 188, 75, 25);
    // Push buttons in a dialog are auto-default, which would let Enter press one of them. Here
    // Enter belongs to the edits, where it starts a pick.
    Ok_Button->setAutoDefault(false);
    Cancel_Button->setAutoDefault(false);
    connect(Ok_Button, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        Answer = false;
        reject();
    });
    FormCreate();
}

QLabel* TfrmFilterSelectType::labelOf(TPickEdit* e) const
{
    return findChild<QLabel*>(QStringLiteral("lbl") + e->objectName());
}

// Maps an edit to the id field it fills. Edits for the same kind of record on different tabs share
// a field, so a pick on one tab replaces the id from another. Edits not named here fall through to
// StockID, and for OutPosition_Edit that field holds the id of a position. The result is never
// null.
QString* TfrmFilterSelectType::idOf(TPickEdit* e)
{
    if (e == EditP || e == EditP1)
        return &WareID;
    if (e == EditB || e == EditG)
        return &ClientID;
    if (e == EditE || e == PersonInfo_Edit || e == PersonInfo1_Edit || e == EditE1)
        return &StaffID;
    if (e == EditD || e == BranchInfo_Edit || e == BranchInfo1_Edit || e == EditD1)
        return &DeptID;
    if (e == InStock_Edit || e == InPosition_Edit)
        return &Stock2ID;
    return &StockID;
}

// Fits the dialog to the query. Page is a selector, not a tab number: 1 and 3 show the first tab,
// 2 the second, 4 the third and 5 the fourth, while other values leave all four visible. Selector
// 3 also hides the store, and Kind hides one further edit with its label.
void TfrmFilterSelectType::Setup(QChar Kind, QChar AClientKind, int Page)
{
    QueryKind = Kind;
    ClientKind = AClientKind;
    PageSelector = Page;
    int only = 0;
    switch (Page) {
    case 1: case 3: only = 1; break;
    case 2: only = 2; break;
    case 4: only = 3; break;
    case 5: only = 4; break;
    default: break;
    }
    if (only)
        for (int p = 0; p < 4; ++p)
            PageControl->setTabVisible(p, p + 1 == only);
    PageControl->setCurrentIndex(only ? only - 1 : 0);
    auto hide = [this](TPickEdit* e) {
        e->setVisible(false);
        if (QLabel* l = labelOf(e))
            l->setVisible(false);
    };
    if (Page == 3)
        hide(EditK);
    // A character outside Latin-1 becomes 0 here, matches no letter and hides nothing.
    const char k = Kind.toLatin1();
    if (k == 'B')
        hide(EditB);
    else if (k == 'E')
        hide(EditE);
    else if (k == 'K')
        hide(EditK);
    else if (k == 'P')
        hide(EditP);
    else if (k == 'G')
        hide(EditG);
}

// The tab number counted from 1, which differs from Setup's selector: selector 4 gives 3 here.
int TfrmFilterSelectType::ActivePage() const
{
    return PageControl->currentIndex() + 1;
}

// Runs the picker for one record. It returns true only with a record in out; when the picker is
// absent, is cancelled or yields an empty list, out is left alone. Of several records the first is
// taken.
bool TfrmFilterSelectType::pickOne(const TPickRequest& r, TPickedRecord& out)
{
    if (!SelectBasicProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("基本信息选择功能尚未安装，暂时不能使用。"), QStringLiteral("myok"));
        return false;
    }
    QList<TPickedRecord> recs;
    if (!SelectBasicProc(r, recs) || recs.isEmpty())
        return false;
    out = recs.first();
    return true;
}

// Turns an edit into a picker request, with its text as the filter and the current ModeChar as the
// mode, then stores the chosen id in the field given by idOf and shows the name. If a picker
// yields nothing, text and id stay as they were.
void TfrmFilterSelectType::Pick(TPickEdit* e)
{
    TPickRequest r;
    r.Mode = ModeChar;
    r.Filter = e->text();
    TPickedRecord rec;
    if (e == OutPosition_Edit || e == InPosition_Edit) {
        // First the store, then a position of that store.
        TPickRequest store = r;
        store.Kind = QLatin1Char('K');
        // The typed text describes the position, so it must not filter the stores; it stays in r
        // for the second picker.
        store.Filter.clear();
        TPickedRecord st;
        if (!pickOne(store, st))
            return;
        r.Kind = QLatin1Char('O');
        r.ContextID = st.SelfID;
    } else if (e == EditP || e == EditP1) {
        r.Kind = QLatin1Char('P');
    } else if (e == EditB) {
        r.Kind = ClientKind;
    } else if (e == EditG) {
        r.Kind = QLatin1Char('B');
        r.RootID = QStringLiteral("00000");
        r.SubMode = 2;
        // Overrides the ModeChar copied above, so this edit asks with mode 0 even after Enter.
        r.Mode = QLatin1Char('0');
    } else if (idOf(e) == &StaffID) {
        // Comparing field addresses covers the edits of this kind on all tabs without naming them
        // again.
        r.Kind = QLatin1Char('E');
    } else if (idOf(e) == &DeptID) {
        r.Kind = QLatin1Char('D');
    } else {
        r.Kind = QLatin1Char('K');
    }
    if (!pickOne(r, rec))
        return;
    *idOf(e) = rec.SelfID;
    e->setText(rec.LongName);
}

// Decides the mode of the next pick and drops ids of emptied edits. Enter sets mode 2; another key
// or a mouse press in the edit sets it back to 0, so a double click picks with 0. Apart from
// Enter, events go on to the base class and the edit still receives them.
bool TfrmFilterSelectType::eventFilter(QObject* o, QEvent* ev)
{
    auto* e = qobject_cast<TPickEdit*>(o);
    if (!e)
        return TfrmBaseForm::eventFilter(o, ev);
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Set before the pick is queued, since Pick reads ModeChar only when the timer fires.
            // The edit is the timer's context object, so the call is dropped if the edit is
            // destroyed first.
            ModeChar = QLatin1Char('2');
            // The picker opens after the key, as a double click would.
            QTimer::singleShot(0, e, [this, e] { Pick(e); });
            // Moving on sends FocusOut to this edit at once, which clears its id if it is empty;
            // the queued pick comes after that and can fill it again.
            focusNextChild();
            // Consumes the key, so neither the edit nor the dialog acts on Enter as well.
            return true;
        }
        ModeChar = QLatin1Char('0');
    } else if (ev->type() == QEvent::MouseButtonPress) {
        ModeChar = QLatin1Char('0');
    } else if (ev->type() == QEvent::FocusOut) {
        if (e->text().isEmpty())
            idOf(e)->clear();
    }
    return TfrmBaseForm::eventFilter(o, ev);
}

// Drops ids whose edits are blank on the active tab, then closes the dialog if the department rule
// allows it. As the tabs share the id fields, an employee picked on the first tab is dropped when
// OK is pressed on the second with its employee edit blank.
void TfrmFilterSelectType::OkClick()
{
    const int page = ActivePage();
    auto clearBlank = [this](TPickEdit* e) {
        // Trimmed, unlike the test on losing focus, so an edit holding just spaces counts as blank
        // here.
        if (e->text().trimmed().isEmpty())
            idOf(e)->clear();
    };
    TPickEdit* dept = EditD;
    if (page == 1) {
        for (TPickEdit* e : {EditP, EditB, EditE, EditK})
            clearBlank(e);
    } else if (page == 2) {
        for (TPickEdit* e : {OutStock_Edit, InStock_Edit, PersonInfo_Edit})
            clearBlank(e);
        dept = BranchInfo_Edit;
    } else if (page == 3) {
        for (TPickEdit* e : {OutPosition_Edit, InPosition_Edit, PersonInfo1_Edit})
            clearBlank(e);
        dept = BranchInfo1_Edit;
    } else {
        dept = EditD1;
    }
    if (dept->text().trimmed().isEmpty())
        DeptID.clear();
    // A user without this right has to enter a department. Otherwise the message appears and the
    // dialog stays open for another try, as neither accept nor reject runs.
    if (CheckRight(591, 1, false) || !dept->text().trimmed().isEmpty()) {
        Answer = true;
        accept();
        return;
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("该用户不允许查看所有部门数据，请在查询条件中录入部门！"), QStringLiteral("myok"));
}

// Shows the filter dialog and returns true when it was confirmed. The id parameters are output
// only: their incoming values do not prefill the dialog, and they are overwritten even after a
// cancel, so a caller that wants to keep its old ids must pass copies.
bool SelectFilterType(QChar Kind, QChar ClientKind, QString& WareID, QString& ClientID, QString& StaffID,
                      QString& DeptID, QString& StockID, QString& Stock2ID, int Page)
{
    seam::ModalRequest req{QStringLiteral("SelectFilterType"), QStringLiteral("过滤条件"), QString(), QString(), QString(),
                           {{QStringLiteral("kind"), QString(Kind)}, {QStringLiteral("clientKind"), QString(ClientKind)},
                            {QStringLiteral("page"), Page}}};
    // The answer travels as a map because there are seven values. Its keys must match those read
    // below; a missing one reads as an empty id, or as false for ok.
    const QVariantMap a = seam::askModal(req, [&] {
                              TfrmFilterSelectType f(QApplication::activeWindow());
                              f.Setup(Kind, ClientKind, Page);
                              f.exec();
                              return QVariant(QVariantMap{{QStringLiteral("ok"), f.Answer},
                                                          {QStringLiteral("WareID"), f.WareID},
                                                          {QStringLiteral("ClientID"), f.ClientID},
                                                          {QStringLiteral("StaffID"), f.StaffID},
                                                          {QStringLiteral("DeptID"), f.DeptID},
                                                          {QStringLiteral("StockID"), f.StockID},
                                                          {QStringLiteral("Stock2ID"), f.Stock2ID}});
                          })
                              .toMap();
    WareID = a.value(QStringLiteral("WareID")).toString();
    ClientID = a.value(QStringLiteral("ClientID")).toString();
    StaffID = a.value(QStringLiteral("StaffID")).toString();
    DeptID = a.value(QStringLiteral("DeptID")).toString();
    StockID = a.value(QStringLiteral("StockID")).toString();
    Stock2ID = a.value(QStringLiteral("Stock2ID")).toString();
    return a.value(QStringLiteral("ok")).toBool();
}
