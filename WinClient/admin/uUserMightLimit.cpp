/*
 * Shows and edits one user's rights string on four tab pages, each with a list of groups beside a
 * grid of modules and operations. Prepare loads the string and the catalogue. FillRightGrid then
 * shows the chosen group from m_rights, and clicks go through SetRight, which updates the cell and
 * m_rights together, so switching groups loses nothing. In mode -1 the caller reads Rights() after
 * the dialog is accepted; in the other modes OK_ButtonClick checks the entries and sends the
 * string to the server.
 */
#include "uUserMightLimit.h"
#include "Dispatch.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
#include "uEditCheckLoginUser.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uPluginMenus.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int kApplyOnlyItem = 163;   // rights change only through audited applications

// Operation k + 1 stands in grid column k + 2. An empty caption means the page does not offer that
// operation, and buildPage then gives the column no width: the fourth page shows just 执行 in column
// 2 and 打印 in column 6.
const char* const kOpCaptions[4][7] = {
    {"查看", "录入", "过账", "存草稿", "打印", "导出", "配置"},
    {"查看", "", "", "", "打印", "导出", "配置"},
    {"查看", "新增复制", "修改删除", "", "打印", "导出", "配置"},
    {"执行", "", "", "", "打印", "", ""},
};
const int kWidths12[9] = {31, 240, 50, 50, 50, 60, 50, 50, 50};
const int kWidths34[9] = {31, 190, 50, 75, 75, 60, 50, 50, 50};

QString loginDBCaption() { return RunOptionalEntryProc(QStringLiteral("GetLoginDBCaption"), {}).toString(); }

// The bar items the editor offers, from the main window's model (plain: what the menus show;
// application: everything not hidden for good).
TRightMenuList menuList(bool Apply)
{
    const QVariantList l = RunOptionalEntryProc(QStringLiteral("RightMenuList"), {Apply ? 1 : 0}).toList();
    TRightMenuList m;
    m.Names = l.value(0).toStringList();
    m.Captions = l.value(1).toStringList();
    return m;
}

QStringList pluginCaptions()
{
    // Line k of the text belongs to entry k of PluginRightModules. Only trailing blank lines are
    // dropped; removing one in the middle would shift the captions after it onto the wrong
    // modules.
    QString t = PluginRightList;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList l = t.split(QLatin1Char('\n'));
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

TfrmUserMightLimit::TfrmUserMightLimit(int Mode, QWidget* Parent) : TfrmBaseForm(Parent), Mode(Mode)
{
    setObjectName(QStringLiteral("frmUserMightLimit"));
    auto* root = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    const char* tabs[4] = {"单据权限", "报表权限", "基本信息权限", "其它权限"};
    for (int p = 0; p < 4; ++p) {
        auto* tab = new QWidget(PageControl1);
        buildPage(p, tab);
        PageControl1->addTab(tab, QString::fromUtf8(tabs[p]));
    }
    root->addWidget(PageControl1, 1);
    buildApplyPanel();
    root->addWidget(pnlApplyBottom);
    buildBottom();
    root->addWidget(Panel1);
    resize(900, 600);
    FormCreate();
    for (TStringExGrid* g : StringExGrid)
        g->SetDrawZebra(false);
}

TfrmUserMightLimit::~TfrmUserMightLimit() = default;

// Both grids keep values the user does not see in a link grid: the group ID behind a group row,
// the module number behind a rights row. The header boxes are children of the tab, not of the
// grid, so PlaceHeaderBoxes has to position them.
void TfrmUserMightLimit::buildPage(int p, QWidget* Tab)
{
    auto* h = new QHBoxLayout(Tab);
    StringExGrid[p] = new TStringExGrid(Tab);
    StringExGrid[p]->setObjectName(QStringLiteral("StringExGrid%1").arg(p + 1));
    StringExGrid[p]->SetColCount(1);
    StringExGrid[p]->SetFixedCols(0);
    StringExGrid[p]->SetColWidths(0, 150);
    StringExGrid[p]->SetCells(0, 0, QStringLiteral("权限分组"));
    StringExGrid[p]->SetCreateLinkGrid(true);
    StringExGrid[p]->SetReadOnly(true);
    StringExGrid[p]->SetOptions(StringExGrid[p]->Options() | goRowSelect);
    StringExGrid[p]->setFixedWidth(170);
    h->addWidget(StringExGrid[p]);
    TStringExGrid* g = new TStringExGrid(Tab);
    MainGrid[p] = g;
    g->setObjectName(QStringLiteral("MainGrid%1").arg(p + 1));
    g->SetColCount(9);
    g->SetCreateLinkGrid(true);
    g->SetReadOnly(true);
    g->SetRowCount(2);
    const int* w = p < 2 ? kWidths12 : kWidths34;
    g->SetCells(0, 0, QStringLiteral("行号"));
    for (int c = 0; c < 9; ++c)
        g->SetColWidths(c, w[c]);
    for (int k = 0; k < 7; ++k) {
        const QString cap = QString::fromUtf8(kOpCaptions[p][k]);
        g->SetCells(k + 2, 0, cap);
        if (cap.isEmpty())
            g->SetColWidths(k + 2, 0);   // a hidden column
    }
    h->addWidget(g, 1);
    for (int c = 1; c <= 8; ++c) {
        auto* b = new QCheckBox(c == 1 ? QStringLiteral("全选") : g->Cells(c, 0), Tab);
        b->setObjectName(QStringLiteral("CheckBox%1%2").arg(p + 1).arg(c));
        b->setAutoFillBackground(true);
        CheckBox[p][c] = b;
        // clicked fires for user clicks and not for setChecked, so changing a box in code does not
        // rewrite rights.
        connect(b, &QCheckBox::clicked, this, [this, p, c] { CheckBoxClick(p, c); });
    }
    g->OnDrawHeader = [this, p] { PlaceHeaderBoxes(p); };
    // Paints over the digit in the operation columns: "1" becomes a dot, while "0" and blank both
    // look empty. drawText takes a baseline, hence the added ascent; a cell at left 100 and 50
    // wide puts the dot at x 121.
    g->OnDrawCell = [g](int c, int r, const QRect& rect, TGridDrawState) {
        if (c < 2 || r < 1 || !g->Canvas())
            return;
        QPainter* pa = g->Canvas();
        pa->fillRect(rect.adjusted(1, 1, -1, -1), g->palette().base());
        if (g->Cells(c, r) == QLatin1String("1")) {
            pa->setPen(Qt::black);
            pa->drawText(QPoint(qRound(rect.left() + rect.width() / 2.0) - 4, rect.top() + 2 + pa->fontMetrics().ascent()),
                         QStringLiteral("●"));
        }
    };
    g->OnDblClick = [this, p, g] { MainGridDblClick(p, g->Col(), g->Row()); };
    StringExGrid[p]->OnSelectCell = [this, p](int, int ARow, bool&) { StringExGridSelect(p, ARow); };
}

void TfrmUserMightLimit::buildApplyPanel()
{
    pnlApplyBottom = new QWidget(this);
    pnlApplyBottom->setObjectName(QStringLiteral("pnlApplyBottom"));
    auto* grid = new QGridLayout(pnlApplyBottom);
    grid->setContentsMargins(4, 2, 4, 2);
    edtApplyMemo = new QLineEdit(pnlApplyBottom);
    edtAuditMemo = new QLineEdit(pnlApplyBottom);
    edtAuditSign = new QLineEdit(pnlApplyBottom);
    edtAuditSign->setReadOnly(true);
    btnAuditSign = new QToolButton(pnlApplyBottom);
    btnAuditSign->setText(QStringLiteral("…"));
    cbxAuditState = new QCheckBox(QStringLiteral("通过审核"), pnlApplyBottom);
    grid->addWidget(new QLabel(QStringLiteral("申请原因"), pnlApplyBottom), 0, 0);
    grid->addWidget(edtApplyMemo, 0, 1, 1, 4);
    lblAudit[0] = new QLabel(QStringLiteral("审核结论"), pnlApplyBottom);
    lblAudit[1] = new QLabel(QStringLiteral("审核员签字"), pnlApplyBottom);
    grid->addWidget(lblAudit[0], 1, 0);
    grid->addWidget(edtAuditMemo, 1, 1);
    grid->addWidget(lblAudit[1], 1, 2);
    auto* sign = new QHBoxLayout;
    sign->setSpacing(0);
    sign->addWidget(edtAuditSign);
    sign->addWidget(btnAuditSign);
    grid->addLayout(sign, 1, 3);
    grid->addWidget(cbxAuditState, 1, 4);
    lblAudit[2] = nullptr;
    connect(btnAuditSign, &QToolButton::clicked, this, [this] { edtAuditSignDblClick(); });
    edtAuditSign->installEventFilter(this);
}

void TfrmUserMightLimit::buildBottom()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* h = new QHBoxLayout(Panel1);
    h->setContentsMargins(4, 2, 4, 2);
    lblRedHint = new QLabel(QStringLiteral("系统配置为审核权限模式，不能在此直接修改权限。"), Panel1);
    lblRedHint->setStyleSheet(QStringLiteral("color: red"));
    lblRedHint->hide();
    cbAdmin = new QCheckBox(QStringLiteral("权限管理"), Panel1);
    bbAllSelect = new QPushButton(QStringLiteral("全部选择"), Panel1);
    bbAllCancel = new QPushButton(QStringLiteral("全部取消"), Panel1);
    OK_Button = new QPushButton(QStringLiteral("确定"), Panel1);
    Close_Button = new QPushButton(QStringLiteral("取消"), Panel1);
    h->addWidget(cbAdmin);
    h->addWidget(lblRedHint);
    h->addStretch();
    for (QPushButton* b : {bbAllSelect, bbAllCancel, OK_Button, Close_Button})
        h->addWidget(b);
    // Other operators do not see the box, yet it still holds the flag read in Prepare, and
    // OK_ButtonClick sends that state with an application.
    cbAdmin->setVisible(GetOperatorID() == QLatin1String("00000"));
    connect(bbAllSelect, &QPushButton::clicked, this, [this] { bbAllSelectClick(); });
    connect(bbAllCancel, &QPushButton::clicked, this, [this] { bbAllCancelClick(); });
    connect(cbAdmin, &QCheckBox::clicked, this, [this] { cbAdminClick(); });
    connect(OK_Button, &QPushButton::clicked, this, [this] { OK_ButtonClick(); });
    connect(Close_Button, &QPushButton::clicked, this, &QDialog::reject);
}

// The order matters: the menus must be there before the items, whose captions are looked up in
// them, and the catalogue must be complete before FillGroupLists reads it. Call it once per
// editor, because the Add steps append to m_cat and a second run would list modules twice.
void TfrmUserMightLimit::Prepare(const QString& Rights, bool ApplyMenus)
{
    m_cat.Menus = menuList(ApplyMenus);
    m_rights = PadRights(Rights);
    cbAdmin->setChecked(HasRightsAdmin(m_rights));
    AddRightItems();
    AddRightGroups();
    AddRightPages();
    FillGroupLists();
}

void TfrmUserMightLimit::AddRightItems()
{
    // Only the items: the groups and pages follow in their own steps.
    TRightCatalogue c;
    c.Menus = m_cat.Menus;
    c.AddStandard(SerialNoWord);
    m_cat.Items += c.Items;
}

void TfrmUserMightLimit::AddRightGroups()
{
    TRightCatalogue c;
    c.AddStandard(SerialNoWord);
    for (const TGroup& g : c.Groups)
        m_cat.AddGroup(g.GroupID, g.Caption, g.Modules);
}

void TfrmUserMightLimit::AddRightPages()
{
    TRightCatalogue c;
    c.AddStandard(SerialNoWord);
    for (const TPage& p : c.Pages)
        m_cat.AddPage(p.PageNo, p.GroupIDs);
}

// The standard items go in first. FindItem returns the first resolved entry for a module, so a
// standard item wins over a car-repair one with the same module number.
void TfrmUserMightLimit_KT::AddRightItems()
{
    TfrmUserMightLimit::AddRightItems();
    TRightCatalogue c;
    c.Menus = Catalogue().Menus;
    c.AddCarRepair();
    Catalogue().Items += c.Items;
}

void TfrmUserMightLimit_KT::AddRightGroups()
{
    TfrmUserMightLimit::AddRightGroups();
    TRightCatalogue c;
    c.AddCarRepair();
    for (const TGroup& g : c.Groups)
        Catalogue().AddGroup(g.GroupID, g.Caption, g.Modules);
}

void TfrmUserMightLimit_KT::AddRightPages()
{
    TfrmUserMightLimit::AddRightPages();
    for (int p = 1; p <= 4; ++p)
        Catalogue().AddPage(p, {99 + p});
}

// Fills the four group lists and restores the saved selection. What is saved is the caption, not
// the ID, so a group that was renamed or is gone falls back to row 1.
void TfrmUserMightLimit::FillGroupLists()
{
    const QStringList saved =
        SplitSavedSelection(ReadClientIni(loginDBCaption() + QStringLiteral("_SELECT"), QString(), QStringLiteral("LIMITSET")));
    for (int p = 0; p < 4; ++p) {
        TStringExGrid* g = StringExGrid[p];
        const TPage* page = m_cat.FindPage(p + 1);
        const QList<int> ids = page ? page->GroupIDs : QList<int>();
        QStringList caps, links;
        if (ids.size() > 1) {
            caps << QStringLiteral("全部权限");
            links << QString();
        }
        for (int id : ids) {
            const TGroup* gr = m_cat.FindGroup(id);
            caps << (gr ? gr->Caption : QString());
            links << QString::number(id);
        }
        // One header row plus at least one data row: three groups give four captions and five
        // rows, while no group at all leaves one blank row.
        g->SetRowCount(qMax(2, caps.size() + 1));
        for (int r = 1; r < g->RowCount(); ++r) {
            g->SetCells(0, r, caps.value(r - 1));
            g->LinkGrid()->SetCells(0, r, links.value(r - 1));
        }
        int sel = 1;
        // Caption index i sits on row i + 1. The test for an empty saved value keeps it from
        // matching a group whose caption is blank.
        const int at = caps.indexOf(saved.value(p));
        if (at >= 0 && !saved.value(p).isEmpty())
            sel = at + 1;
        g->SetRow(sel);
        FillRightGrid(p);
    }
    PageControl1->setCurrentIndex(0);
}

// Gives -1, which Rows takes as all groups of the page, for the 全部权限 row with its empty link and
// also for a blank filler row.
int TfrmUserMightLimit::groupOfRow(int p, int Row) const
{
    const QString link = StringExGrid[p]->LinkGrid()->Cells(0, Row).trimmed();
    return link.isEmpty() ? -1 : link.toInt();
}

// Rebuilds the grid from m_rights, so edits made under another group show up here. The link grid
// carries the module number in column 0, which SetRight needs to find the position in the string.
void TfrmUserMightLimit::FillRightGrid(int p, int GroupRow)
{
    TStringExGrid* g = MainGrid[p];
    const int groupRow = GroupRow < 0 ? StringExGrid[p]->Row() : GroupRow;
    const QList<TRightRow> rows = m_cat.Rows(p + 1, groupOfRow(p, groupRow), m_rights, pluginCaptions(),
                                             QList<int>(PluginRightModules.begin(), PluginRightModules.end()));
    g->SetRowCount(qMax(2, int(rows.size()) + 1));
    // With no rights to list the grid still has row 1, so its old text and link must go; the empty
    // link makes SetRight ignore that row.
    for (int c = 0; c < 9; ++c)
        g->SetCells(c, 1, QString());
    g->LinkGrid()->SetCells(0, 1, QString());
    for (int i = 0; i < rows.size(); ++i) {
        const int r = i + 1;
        g->SetCells(0, r, QString::number(r));
        g->SetCells(1, r, rows[i].Caption);
        for (int k = 0; k < 7; ++k)
            g->SetCells(k + 2, r, rows[i].Ops.mid(k, 1));
        g->LinkGrid()->SetCells(0, r, QString::number(rows[i].Module));
        g->LinkGrid()->SetCells(1, r, QString::number(rows[i].Reserved));
    }
    g->SetRow(1);
    g->update();
}

void TfrmUserMightLimit::StringExGridSelect(int p, int Row)
{
    if (Row < 1 || Row >= StringExGrid[p]->RowCount())
        return;
    // The list's own row moves after this handler returns; moving it here would select the
    // cell again and come back into this handler. The rights are filled from the chosen row.
    FillRightGrid(p, Row);
}

void TfrmUserMightLimit::PlaceHeaderBoxes(int p)
{
    TStringExGrid* g = MainGrid[p];
    int placed = 0;
    for (int c = 1; c <= 8; ++c) {
        QCheckBox* b = CheckBox[p][c];
        // Width 0 marks an operation the page lacks. isHidden is used rather than isVisible, which
        // is also false for a box on a tab that is not in front.
        if (g->ColWidths(c) <= 0) {
            if (!b->isHidden())
                b->hide();
            continue;
        }
        const QRect cell = g->CellRect(c, 0);
        // The cell is relative to the grid and the box to the tab, so the grid's position is
        // added. placed shifts each further box by one more pixel. The height is the cell's less
        // 6, held between 14 and 18: a 22 pixel header gives 16, a 30 pixel one 18.
        const QRect want(cell.left() + g->x() + 5 + placed, g->y() + 5, g->ColWidths(c) - 4, qMin(18, qMax(14, cell.height() - 6)));
        // This also runs while the header is drawn. Moving a box asks for a repaint, which can
        // lead back here, so an unchanged position is left alone.
        if (b->geometry() != want)
            b->setGeometry(want);
        if (cell.width() > 0 && b->isHidden())
            b->show();
        b->raise();
        ++placed;
    }
}

// Writes an edit to the cell and to m_rights in one go, so the two agree. Columns 2 to 8 are
// operations 1 to 7, hence Column - 1. Rows without a link are skipped. It does not look at
// m_readOnly; the click handlers and setAll do that first.
void TfrmUserMightLimit::SetRight(int p, int Column, bool Value, int Row)
{
    TStringExGrid* g = MainGrid[p];
    const QString link = g->LinkGrid()->Cells(0, Row).trimmed();
    if (link.isEmpty() || Column < 2 || Column > 8)
        return;
    const QString v = Value ? QStringLiteral("1") : QStringLiteral("0");
    g->SetCells(Column, Row, v);
    SetRightBit(m_rights, link.toInt(), Column - 1, Value);
}

void TfrmUserMightLimit::MainGridDblClick(int p, int Col, int Row)
{
    if (m_readOnly[size_t(p)] || Row < 1)
        return;
    TStringExGrid* g = MainGrid[p];
    // A double click on the caption flips the seven operations one by one instead of setting them
    // alike: 1010000 becomes 0101111. A blank counts as off, so it turns to 1.
    if (Col == 1) {
        for (int c = 2; c <= 8; ++c)
            SetRight(p, c, g->Cells(c, Row) != QLatin1String("1"), Row);
    } else if (Col >= 2 && Col <= 8) {
        SetRight(p, Col, g->Cells(Col, Row) != QLatin1String("1"), Row);
    }
    g->update();
}

// Applies the box's new state to the rows now listed, so the chosen group limits what changes. Box
// 1 covers all seven operations.
void TfrmUserMightLimit::CheckBoxClick(int p, int Col)
{
    if (m_readOnly[size_t(p)])
        return;
    const bool v = CheckBox[p][Col]->isChecked();
    TStringExGrid* g = MainGrid[p];
    for (int r = 1; r < g->RowCount(); ++r) {
        if (Col == 1)
            for (int c = 2; c <= 8; ++c)
                SetRight(p, c, v, r);
        else
            SetRight(p, Col, v, r);
    }
    g->update();
}

// SetRight reaches just the rows in the grid, so row 1 of the group list is selected first: 全部权限
// when the page has several groups, or else the sole group. SetGridsReadOnly sets the four flags
// alike, so stopping at the first locked page skips no editable one.
void TfrmUserMightLimit::setAll(bool Value)
{
    for (int p = 0; p < 4; ++p) {
        if (m_readOnly[size_t(p)])
            break;
        StringExGrid[p]->SetRow(1);
        FillRightGrid(p);
        for (int r = 1; r < MainGrid[p]->RowCount(); ++r)
            for (int c = 2; c <= 8; ++c)
                SetRight(p, c, Value, r);
        MainGrid[p]->update();
    }
}

void TfrmUserMightLimit::cbAdminClick()
{
    if (m_rights.size() < kRightsAdminPosition)
        m_rights = PadRights(m_rights);
    m_rights[kRightsAdminPosition - 1] = cbAdmin->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
}

// m_readOnly is what stops the handlers, since edits come in through clicks and not through cell
// editing. OK_Button is left alone; callers that lock the editor disable it themselves.
void TfrmUserMightLimit::SetGridsReadOnly(bool Value)
{
    for (int p = 0; p < 4; ++p) {
        m_readOnly[size_t(p)] = Value;
        MainGrid[p]->SetOptions(Value ? (MainGrid[p]->Options() | goRowSelect) : (MainGrid[p]->Options() & ~TGridOptions(goRowSelect)));
        for (int c = 1; c <= 8; ++c)
            CheckBox[p][c]->setEnabled(!Value);
    }
    bbAllSelect->setEnabled(!Value);
    bbAllCancel->setEnabled(!Value);
    cbAdmin->setEnabled(!Value);
}

// Signs when the password is accepted and the person verified is the logged-in operator, compared
// without regard to case; otherwise the field keeps its text. The name shown serves the non-empty
// test in CheckApplication, while OK_ButtonClick sends the operator ID as the signature.
void TfrmUserMightLimit::edtAuditSignDblClick()
{
    QString person;
    if (VerifyUserPassword(person, true) && person.compare(GetOperatorID(), Qt::CaseInsensitive) == 0) {
        QString name;
        GetOperatorName(name);
        edtAuditSign->setText(name);
    }
}

void TfrmUserMightLimit::OK_ButtonClick()
{
    if (Mode == -1) {
        accept();
        return;
    }
    const TApplyCheck chk = CheckApplication(Mode, edtApplyMemo->text(), cbxAuditState->isChecked(), edtAuditSign->text(), edtAuditMemo->text());
    if (!chk.Message.isEmpty()) {
        // CheckApplication returns an index into this array, so the order must match its numbers 0
        // to 3.
        QWidget* focus[4] = {edtApplyMemo, cbxAuditState, edtAuditSign, edtAuditMemo};
        focus[chk.Focus]->setFocus();
        ShowMsg(QStringLiteral("提示信息"), chk.Message, QStringLiteral("myok"));
        return;
    }
    // Until an audit the date is a fixed filler and auditor and signature are empty. A new
    // application is stamped with server time and the current operator; a changed one keeps the
    // date and applicant it was opened with.
    QString kind, auditDate = QStringLiteral("1990-01-01"), auditor, sign;
    if (Mode == 1) {
        kind = QStringLiteral("I");
        ApplyDate = GetServerDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        ApplicantID = GetOperatorID();
    } else if (Mode == 3) {
        kind = QStringLiteral("A");
        auditor = sign = GetOperatorID();
        auditDate = GetServerDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    } else {
        kind = QStringLiteral("U");
    }
    // Not 0, so a call that leaves it untouched is reported as a failure.
    int result = -9;
    const bool reached = DataModule1
                         && DataModule1->TryCall(disp::SaveRightApplication, GetOperatorID(), GetCompanyID(), kind, ApplyID, ApplyDate,
                                                 ApplicantID, edtApplyMemo->text(), auditDate, auditor, sign, edtAuditMemo->text(),
                                                 cbxAuditState->isChecked() ? 1 : 0, cbAdmin->isChecked() ? 1 : 0, m_rights, Var(result));
    ShowMsg(QStringLiteral("提示信息"), ApplicationOutcome(Mode, reached, result), QStringLiteral("myok"));
    accept();
}

void TfrmUserMightLimit::saveSelection()
{
    if (m_saved)
        return;
    m_saved = true;
    QStringList caps;
    for (int p = 0; p < 4; ++p)
        caps << StringExGrid[p]->Cells(0, StringExGrid[p]->Row());
    WriteClientIni(loginDBCaption() + QStringLiteral("_SELECT"), JoinSavedSelection(caps), QStringLiteral("LIMITSET"));
}

// accept and reject both end in done, so the selected groups are remembered on cancel too.
void TfrmUserMightLimit::done(int r)
{
    saveSelection();
    TfrmBaseForm::done(r);
}

bool TfrmUserMightLimit::eventFilter(QObject* o, QEvent* e)
{
    // isEnabled is also false when the whole panel is disabled, as for an audited application.
    // Returning true consumes the event, so the line edit does not select a word.
    if (o == edtAuditSign && e->type() == QEvent::MouseButtonDblClick && edtAuditSign->isEnabled()) {
        edtAuditSignDblClick();
        return true;
    }
    return TfrmBaseForm::eventFilter(o, e);
}

void TfrmUserMightLimit::resizeEvent(QResizeEvent* e)
{
    TfrmBaseForm::resizeEvent(e);
    for (int p = 0; p < 4; ++p)
        PlaceHeaderBoxes(p);
}

void TfrmUserMightLimit::showEvent(QShowEvent* e)
{
    TfrmBaseForm::showEvent(e);
    for (int p = 0; p < 4; ++p)
        PlaceHeaderBoxes(p);
}

void TfrmUserMightLimit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

// Returns a dialog without a parent, which the caller owns. With kApplyOnlyItem on, the rights can
// still be looked at, but the grids and OK are locked and the red hint says why.
TfrmUserMightLimit* CreatePlainRightsEditor(const QString& UserName, const QString& Rights)
{
    auto* f = new TfrmUserMightLimit_KT(-1);
    f->setWindowTitle(RightsEditorCaption(UserName, false));
    f->pnlApplyBottom->hide();
    f->Prepare(Rights, false);
    if (GetSysConfig(kApplyOnlyItem)) {
        f->SetGridsReadOnly(true);
        f->OK_Button->setEnabled(false);
        f->lblRedHint->show();
    }
    return f;
}

TfrmUserMightLimit* CreateApplicationEditor(int ApplyID, int Mode, const QString& ApplyDate, const QString& Rights,
                                            const QString& AuditState, const QString& AuditMemo, const QString& AuditorName,
                                            const QString& AuditorID, const QString& ApplyMemo, const QString& ApplicantName,
                                            const QString& ApplicantID)
{
    auto* f = new TfrmUserMightLimit_KT(Mode);
    f->setWindowTitle(RightsEditorCaption(ApplicantName, true));
    f->ApplyID = ApplyID;
    f->ApplicantID = ApplicantID;
    f->AuditorID = AuditorID;
    f->ApplyDate = ApplyDate;
    f->edtApplyMemo->setText(ApplyMemo);
    f->edtAuditSign->setText(AuditorName);
    f->edtAuditMemo->setText(AuditMemo);
    const bool audited = AuditState == QStringLiteral("已审核");
    f->cbxAuditState->setChecked(audited);
    f->pnlApplyBottom->show();
    f->Prepare(Rights, true);
    if (audited) {
        f->SetGridsReadOnly(true);
        f->pnlApplyBottom->setEnabled(false);
        f->OK_Button->setEnabled(false);
    }
    if (Mode == 3 || audited) {
        f->OK_Button->setText(QStringLiteral("审核"));
    } else {
        // An applicant sees just the reason field. The casts are needed because a braced list in a
        // range-for must hold a single type.
        for (QWidget* w : {static_cast<QWidget*>(f->cbxAuditState), static_cast<QWidget*>(f->edtAuditSign),
                           static_cast<QWidget*>(f->btnAuditSign), static_cast<QWidget*>(f->edtAuditMemo),
                           static_cast<QWidget*>(f->lblAudit[0]), static_cast<QWidget*>(f->lblAudit[1])})
            w->hide();
    }
    return f;
}

// NewRights is cleared before Rights is read, so the two must not be the same string object.
void EditUserRights(const QString& UserName, const QString& Rights, QString& NewRights)
{
    NewRights.clear();
    std::unique_ptr<TfrmUserMightLimit> f(CreatePlainRightsEditor(UserName, Rights));
    if (f->exec() == QDialog::Accepted)
        NewRights = f->Rights();
}

// True means that OK passed the checks and the dialog closed; the server's answer is shown to the
// user and not returned.
bool EditRightApplication(int ApplyID, int Mode, const QString& ApplyDate, const QString& Rights, const QString& AuditState,
                          const QString& AuditMemo, const QString& AuditorName, const QString& AuditorID, const QString& ApplyMemo,
                          const QString& ApplicantName, const QString& ApplicantID)
{
    std::unique_ptr<TfrmUserMightLimit> f(CreateApplicationEditor(ApplyID, Mode, ApplyDate, Rights, AuditState, AuditMemo, AuditorName,
                                                                  AuditorID, ApplyMemo, ApplicantName, ApplicantID));
    return f->exec() == QDialog::Accepted;
}
