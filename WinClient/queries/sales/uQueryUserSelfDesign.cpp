/*
 * Runs a report whose SQL and conditions come from an ini file, and shows the result in a grid
 * whose columns follow the returned fields. LoadReportFile reads the template, RunReport asks for
 * period and filters and puts them into it, ExecuteReport has the server run it, and FillGrid
 * builds and fills the grid. ReportSQL is shared state with two stages: it holds placeholders
 * after LoadReportFile and the finished statement after RunReport. A new query therefore has to
 * start at LoadReportFile, while a refresh starts at ExecuteReport and keeps the earlier answers.
 */
#include "uQueryUserSelfDesign.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uSalesReportParts.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uIniFile.h"
#include "uInputDialogs.h"
#include "uQueryAreaSaleStat.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace userreport {

// Collects the statement from up to 31 numbered entries, SQL0 to SQL30, and turns the condition
// switches into a bit mask. An absent entry counts as empty text or as a switch that is off.
Report ReadReport(const QString& IniPath)
{
    Report r;
    const TIniFile ini(IniPath);
    // The space after each piece keeps words of neighbouring entries apart: "select a" and "from
    // b" must not become "select afrom b". It also means that a file without SQL yields 31 spaces,
    // not an empty string.
    for (int i = 0; i <= 30; ++i)
        r.sql += ini.ReadString(QStringLiteral("算法"), QStringLiteral("SQL%1").arg(i), QString()) + QLatin1Char(' ');
    const std::pair<const char*, int> keys[] = {{"单位过滤", fClient},     {"职员过滤", fStaff},      {"部门过滤", fDepartment},
                                                {"仓库过滤", fStock},      {"商品过滤", fWare},       {"单据编号过滤", fBillNumber}};
    // Only the exact text "1" switches a condition on.
    for (const auto& [key, flag] : keys)
        if (ini.ReadString(QStringLiteral("条件"), QString::fromUtf8(key), QStringLiteral("0")) == QLatin1String("1"))
            r.flags |= flag;
    r.dates = ini.ReadString(QStringLiteral("条件"), QStringLiteral("日期过滤"), QStringLiteral("0")) == QLatin1String("1");
    return r;
}

// Trims first, because the joined text of an empty report still consists of spaces.
bool IsEmptySql(const QString& Sql)
{
    return Sql.trimmed().isEmpty();
}

// Replaces the placeholders of the active conditions by quoted SQL literals. With @WareID active
// and the value 00012, "id=@WareID" becomes "id='00012'". An active condition left blank becomes
// '', so the report's SQL has to cope with an empty value.
QString Substitute(const QString& Sql, int Flags, bool Dates, const Values& V)
{
    QList<std::pair<QString, QString>> on;
    const std::tuple<int, const char*, const QString*> all[] = {{fClient, "@ClientID", &V.client},       {fStaff, "@PersonID", &V.staff},
                                                                {fDepartment, "@BranchID", &V.department}, {fStock, "@StockID", &V.stock},
                                                                {fWare, "@WareID", &V.ware},             {fBillNumber, "@BillNumber", &V.billNumber}};
    // A placeholder whose condition is off stays in the statement as it is. Names are matched with
    // their exact upper and lower case.
    for (const auto& [flag, name, value] : all)
        if (Flags & flag)
            on << std::pair{QLatin1String(name), *value};
    if (Dates)
        on << std::pair{QStringLiteral("@StartDate"), V.from} << std::pair{QStringLiteral("@EndDate"), V.to};
    if (on.isEmpty())
        return Sql;
    // The longest names first, so that no name is taken for the start of a longer one.
    std::sort(on.begin(), on.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    QStringList names;
    for (const auto& p : on)
        names << QRegularExpression::escape(p.first);
    const QRegularExpression re(names.join(QLatin1Char('|')));
    QString out;
    qsizetype at = 0;
    // The text is walked once and inserted values are not searched again, so a bill number that
    // happens to contain "@WareID" stays as typed.
    for (auto it = re.globalMatch(Sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += Sql.mid(at, m.capturedStart() - at);
        for (const auto& p : on)
            if (p.first == m.captured()) {
                QString v = p.second;
                // Single quotes inside the value are doubled so that they do not end the literal:
                // A'B becomes 'A''B'. The copy in v keeps the stored value unchanged for later
                // matches of the same name.
                out += QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
                break;
            }
        at = m.capturedEnd();
    }
    return out + Sql.mid(at);
}

// Chooses the display type from words in the caption. The tests run in order and a later match
// wins, so a caption with both 数量 and 金额 is treated as currency; one without these words stays
// text.
TDataTypePro ColumnType(const QString& Caption)
{
    TDataTypePro t = dpString;
    if (Caption.contains(QStringLiteral("数量")))
        t = dpQuantity;
    if (Caption.contains(QStringLiteral("单价")))
        t = dpPrice;
    if (Caption.contains(QStringLiteral("金额")) || Caption.contains(QStringLiteral("应收")) || Caption.contains(QStringLiteral("应付")))
        t = dpCurrency;
    return t;
}

} // namespace userreport

// ---------------------------------------------------------------- the filter dialog

TfrmFilterUserDesign::TfrmFilterUserDesign(int Flags, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmFilterUserDesign"));
    setWindowTitle(QStringLiteral("报表过滤条件"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("请选择查询条件"), this);
    auto* grid = new QGridLayout(group);
    // One table row describes each filter line: where to store the edit pointer, its flag, the
    // kind of record to pick and the member that receives the ID. The bill number has no ID
    // member, since its text is the value itself.
    struct Edit
    {
        QLineEdit** edit;
        const char* name;
        const char* caption;
        int flag;
        QChar kind;
        QString* id;
    };
    const Edit edits[] = {{&EditB, "EditB", "往来单位：", userreport::fClient, QLatin1Char('B'), &ClientID},
                          {&EditP, "EditP", "库存商品：", userreport::fWare, QLatin1Char('P'), &WareID},
                          {&EditE, "EditE", "公司职员：", userreport::fStaff, QLatin1Char('E'), &StaffID},
                          {&EditK, "EditK", "存货仓库：", userreport::fStock, QLatin1Char('K'), &StockID},
                          {&EditN, "EditN", "单据编号：", userreport::fBillNumber, QChar(), nullptr},
                          {&EditD, "EditD", "部　　门：", userreport::fDepartment, QLatin1Char('D'), &DepartmentID}};
    int row = 0;
    for (const Edit& e : edits) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(e.name));
        *e.edit = edit;
        auto* caption = new QLabel(QString::fromUtf8(e.caption), group);
        // Lines for inactive conditions stay visible but greyed, so the dialog keeps the same
        // layout for every report.
        const bool on = Flags & e.flag;
        edit->setEnabled(on);
        caption->setEnabled(on);
        if (!on)
            edit->setStyleSheet(QStringLiteral("background: palette(button);"));
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        if (on && e.id) {
            auto* pick = new QPushButton(QStringLiteral("…"), group);
            // Without this the Enter key could press a picker button instead of the default
            // button.
            pick->setAutoDefault(false);
            pick->setFixedWidth(28);
            grid->addWidget(pick, row, 2);
            const QChar kind = e.kind;
            QString* id = e.id;
            // The lambda copies kind and the two pointers, because the table and the loop variable
            // are gone when the button is clicked. The pointers stay valid: they lead to a child
            // widget and to a member of the dialog.
            connect(pick, &QPushButton::clicked, this, [kind, edit, id] { PickBasicRecord(kind, edit, *id); });
        }
        ++row;
    }
    root->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    // The dialog closes as accepted only if Confirm agrees; otherwise it stays open with the
    // entries kept.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A user without the right to see all departments must fill in the department before the dialog
// can be accepted.
bool TfrmFilterUserDesign::Confirm()
{
    if (!CheckRight(591, 1, false) && EditD->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("该用户不允许查看所有部门数据，请在查询条件中录入部门！"));
        return false;
    }
    // The IDs are set by the picker, not by typing. If the user empties a field after picking, the
    // old ID must go too, or the report would still filter by it.
    for (auto [edit, id] : {std::pair{EditB, &ClientID}, {EditP, &WareID}, {EditE, &StaffID}, {EditK, &StockID}, {EditD, &DepartmentID}})
        if (edit->text().trimmed().isEmpty())
            id->clear();
    return true;
}

// Returns true at once when the report has no such conditions, leaving the arguments as the caller
// passed them. On cancel it returns false and also leaves them alone.
bool SelectUserReportFilter(int Flags, QString& ClientID, QString& StaffID, QString& DepartmentID, QString& StockID, QString& WareID,
                            QString& BillNumber)
{
    if (Flags == 0)
        return true;
    // A script answers {"ok", "ClientID", "StaffID", "DeptID", "StockID", "WareID", "BillNumber"}.
    seam::ModalRequest req{QStringLiteral("SelectUserReportFilter"), QStringLiteral("报表过滤条件"), QString(), QString(), QString(),
                           {{QStringLiteral("flags"), Flags}}};
    const QVariantMap a = seam::askModal(req, [Flags] {
                              TfrmFilterUserDesign d(Flags, QApplication::activeWindow());
                              if (d.exec() != QDialog::Accepted)
                                  return QVariant(QVariantMap{{QStringLiteral("ok"), false}});
                              // The keys match those of a scripted answer, so the code below reads
                              // both in the same way. Note that the department is stored under
                              // DeptID.
                              return QVariant(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("ClientID"), d.ClientID},
                                                          {QStringLiteral("StaffID"), d.StaffID}, {QStringLiteral("DeptID"), d.DepartmentID},
                                                          {QStringLiteral("StockID"), d.StockID}, {QStringLiteral("WareID"), d.WareID},
                                                          {QStringLiteral("BillNumber"), d.EditN->text()}});
                          }).toMap();
    if (!a.value(QStringLiteral("ok")).toBool())
        return false;
    ClientID = a.value(QStringLiteral("ClientID")).toString();
    StaffID = a.value(QStringLiteral("StaffID")).toString();
    DepartmentID = a.value(QStringLiteral("DeptID")).toString();
    StockID = a.value(QStringLiteral("StockID")).toString();
    WareID = a.value(QStringLiteral("WareID")).toString();
    BillNumber = a.value(QStringLiteral("BillNumber")).toString();
    return true;
}

// ---------------------------------------------------------------- the report

TfrmQueryUserSelfDesign::TfrmQueryUserSelfDesign(int AModule, const QString& AName, const QString& IniPath)
    : Module(AModule), ReportName(AName), ReportFolder(IniPath)
{
    setObjectName(QStringLiteral("frmQueryUserSelfDesign"));
    FormTitle = QStringLiteral("用户自定义报表");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    TreeMode = false;
    TreeView->setVisible(false);
    // The inherited grid form works on this data set, the one that ExecuteReport opens.
    ShowDataSet = SQLDataSet;
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    // Each condition has a caption and a value label. They start hidden, and RunReport shows the
    // pairs the report uses.
    Label_dw = salesparts::TitleLabel(this, "Label_dw", QStringLiteral("单位"), false);
    lab_dw = salesparts::TitleLabel(this, "lab_dw", QString(), false);
    Label_zy = salesparts::TitleLabel(this, "Label_zy", QStringLiteral("职员"), false);
    lab_zy = salesparts::TitleLabel(this, "lab_zy", QString(), false);
    Label_bm = salesparts::TitleLabel(this, "Label_bm", QStringLiteral("部门"), false);
    lab_bm = salesparts::TitleLabel(this, "lab_bm", QString(), false);
    Label_ck = salesparts::TitleLabel(this, "Label_ck", QStringLiteral("仓库"), false);
    lab_ck = salesparts::TitleLabel(this, "lab_ck", QString(), false);
    Label_sp = salesparts::TitleLabel(this, "Label_sp", QStringLiteral("商品"), false);
    lab_sp = salesparts::TitleLabel(this, "lab_sp", QString(), false);
    Label_bn = salesparts::TitleLabel(this, "Label_bn", QStringLiteral("单据编号"), false);
    lab_bn = salesparts::TitleLabel(this, "lab_bn", QString(), false);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        int at = 2;
        for (QLabel* l : {Label_dw, lab_dw, Label_zy, lab_zy, Label_bm, lab_bm, Label_ck, lab_ck, Label_sp, lab_sp, Label_bn, lab_bn})
            tl->insertWidget(at++, l);
    }
    lblCompany->setVisible(false);
    cbxCompany->setVisible(false);
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    // The refresh runs the statement as already substituted.
    disconnect(tbRefresh, &QAction::triggered, nullptr, nullptr);
    connect(tbRefresh, &QAction::triggered, this, [this] { tbRefreshClick(); });
    resize(1000, 600);
}

// Puts the unsubstituted statement back into ReportSQL and reads flags and dates again, so edits
// to the ini file take effect at the next query.
void TfrmQueryUserSelfDesign::LoadReportFile()
{
    const userreport::Report r = userreport::ReadReport(ReportFolder);
    FormTitle = ReportName;
    setWindowTitle(ReportName);
    lblCaption->setText(ReportName);
    ReportSQL = r.sql;
    FilterFlags = r.flags;
    DateFilter = r.dates;
}

// Returns -99 if there is no SQL or the user cancels a question, otherwise the result of
// ExecuteReport. Callers use -99 to tell "nothing was run" from a statement that failed.
int TfrmQueryUserSelfDesign::RunReport()
{
    if (userreport::IsEmptySql(ReportSQL))
        return -99;
    QString from = FromDate, to = ToDate;
    if (DateFilter) {
        if (!SelectDateRange(QStringLiteral("请选择报表日期段"), from, to, false))
            return -99;
        FromDate = from.left(10);
        ToDate = to.left(10);
        PrintStartDate = FromDate;
        PrintEndDate = ToDate;
    }
    // The answers go into fresh local strings and reach the members only after the filter dialog
    // was accepted, so a cancel keeps the earlier filter values.
    QString client, staff, dept, stock, ware, number;
    if (!SelectUserReportFilter(FilterFlags, client, staff, dept, stock, ware, number))
        return -99;
    ClientID = client;
    StaffID = staff;
    DepartmentID = dept;
    StockID = stock;
    WareID = ware;
    BillNumber = number;
    // From here on ReportSQL holds the finished statement. Its placeholders are gone, and a
    // refresh can send it again without asking.
    ReportSQL = userreport::Substitute(ReportSQL, FilterFlags, DateFilter,
                                       {ClientID, StaffID, DepartmentID, StockID, WareID, BillNumber, FromDate, ToDate});
    const struct
    {
        int flag;
        QLabel *caption, *name;
        const char* table;
        const QString& id;
    } labels[] = {{userreport::fClient, Label_dw, lab_dw, "AAAAABY", ClientID},     {userreport::fStaff, Label_zy, lab_zy, "AAAAADG", StaffID},
                  {userreport::fDepartment, Label_bm, lab_bm, "AAAAABS", DepartmentID}, {userreport::fStock, Label_ck, lab_ck, "AAAAAEO", StockID},
                  {userreport::fWare, Label_sp, lab_sp, "AAAAAFT", WareID}};
    for (const auto& l : labels) {
        if (!(FilterFlags & l.flag))
            continue;
        QString name;
        // The dialog yields only an ID, so the name is looked up for display. Without an ID the
        // label is set to empty text, which also removes the name from an earlier query.
        if (!l.id.isEmpty())
            GetLongName(QLatin1String(l.table), l.id, name);
        l.name->setText(name);
        l.caption->setVisible(true);
        l.name->setVisible(true);
    }
    if (FilterFlags & userreport::fBillNumber) {
        lab_bn->setText(BillNumber);
        Label_bn->setVisible(true);
        lab_bn->setVisible(true);
    }
    if (DateFilter)
        setWindowTitle(ReportName + QStringLiteral("【日期:") + FromDate + QStringLiteral("至") + ToDate + QStringLiteral("】"));
    return ExecuteReport();
}

// Sends ReportSQL as it stands and opens the result. The code is also kept in LastResult; -2
// stands for a call that did not go through, and values below -1 end the method with a message and
// a closed data set.
int TfrmQueryUserSelfDesign::ExecuteReport()
{
    SQLDataSet->Close();
    SQLDataSet->Params.Clear();
    // The local filter is cleared because the next result may have other fields and must not be
    // hidden by an old condition.
    SQLDataSet->SetFilter(QString());
    SQLDataSet->SetFiltered(false);
    int result = -2;
    if (!DataModule1 || !DataModule1->TryCall(disp::ExecReportSQL, GetOperatorID(), ::GetCompanyID(), Module, ReportSQL, Var(result)))
        return LastResult = -2;
    LastResult = result;
    // A statement the server refused is shown, never fetched.
    if (result < -1) {
        ShowMsg(QStringLiteral("提示"),
                result == -3 ? QStringLiteral("报表语句只能查询数据，不能修改数据，未执行：\r\n") + ReportSQL.trimmed()
                             : QStringLiteral("报表语句执行失败：\r\n") + ReportSQL.trimmed(),
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return result;
    }
    SQLDataSet->RemoteServer = DataModule1->ComConnect;
    // The outcome is not tested here; FillGrid checks whether the data set is active.
    DataModule1->TryOpen(SQLDataSet);
    return result;
}

// Derives the columns from the fields of the open data set, rebuilds the grid and copies the rows.
// Without an open data set it leaves 28 empty rows and returns false.
bool TfrmQueryUserSelfDesign::FillGrid()
{
    MainGrid->ClearData();
    if (!SQLDataSet->Active()) {
        MainGrid->SetRowCount(28);
        return false;
    }
    const int fields = SQLDataSet->FieldCount();
    // One column is added for the row number, up to 100 in total: 5 fields give 6 columns, while
    // 120 fields give 100 columns and show the first 99 fields.
    ColumnCount = std::min(100, fields + 1);
    ColCaptions[0] = QStringLiteral("行号");
    // Field i belongs to column i + 1, because column 0 is the row number. The copy loop below
    // relies on the same shift.
    for (int i = 0; i + 1 < ColumnCount; ++i) {
        const QString name = SQLDataSet->Fields(i)->FieldName();
        ColCaptions[size_t(i + 1)] = name;
        ColFieldNames[size_t(i + 1)] = name;
        ColDataTypes[size_t(i + 1)] = userreport::ColumnType(name);
        ColControlTypes[size_t(i + 1)] = ColDataTypes[size_t(i + 1)] == dpCurrency ? ctCurrency : ctDefault;
    }
    // The grid's rebuild captions the form with its title: the period stays in it.
    const QString caption = windowTitle();
    ResetGrid();
    setWindowTitle(caption);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, GetCaptionKey());
    // Two more than the records: row 0 is left to the header and one blank row follows the data.
    // 40 records give 42 rows, 3 give the minimum of 28.
    MainGrid->SetRowCount(std::max(28, SQLDataSet->RecordCount() + 2));
    int row = 1;
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next(), ++row) {
        MainGrid->SetCellByColID(0, row, QString::number(row));
        // Fields are read by position, so two result columns with the same name still show their
        // own values.
        for (int i = 0; i + 1 < ColumnCount; ++i) {
            TField* f = SQLDataSet->Fields(i);
            QString text;
            // Binary content is not printed, the cell just says that there is a picture. A NULL
            // leaves the cell empty.
            if (f->DataType() == TFieldType::Blob)
                text = QStringLiteral("图片");
            else if (!f->IsNull())
                text = f->AsString();
            MainGrid->SetCellByColID(i + 1, row, text);
        }
    }
    WidenColumnsToText(MainGrid);
    return true;
}

// The file is read again first, since the last run replaced the placeholders in ReportSQL and new
// answers would find nothing to fill.
void TfrmQueryUserSelfDesign::tbQueryClick()
{
    LoadReportFile();
    if (RunReport() == -99) {
        // Cancelled: the grid keeps its last content.
        return;
    }
    FillGrid();
}

// If the statement fails this time, the data set stays closed and FillGrid empties the grid, so
// old rows are not taken for current ones.
void TfrmQueryUserSelfDesign::tbRefreshClick()
{
    ExecuteReport();
    FillGrid();
}

void ShowQueryUserSelfDesign(int Module, const QString& ReportName, const QString& IniPath)
{
    auto* f = new TfrmQueryUserSelfDesign(Module, ReportName, IniPath);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->LoadReportFile();
    // Only -99 closes the form, which also deletes it. After a failed statement the window still
    // opens with an empty grid, and the user can query or refresh from there.
    if (f->RunReport() == -99) {
        f->close();
        return;
    }
    f->ModuleID = Module;
    f->Opened = true;
    f->FillGrid();
    ShowMdiChild(f);
}
