/*
 * Lists auxiliary data tables by page, shows the chosen table's records in a grid and edits one
 * record at a time in a dialog whose editors are built at run time from the table's field
 * definitions. Open fetches the table list, rgClassClick lists the tables of a page, and LoadTable
 * fetches first the definitions and then the records. Operate hands a record and the definitions
 * to OpenAuxRecordEditor and reloads the grid when something was saved or deleted. Definitions,
 * editors, values and grid columns are matched by index alone, so their order must stay the same
 * from load to save.
 */
#include "uSimpleBasicInfo.h"
#include "uFieldText.h"
#include "BasicTables.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoRules.h"
#include "uBasicInfoSimpleEdit.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIcon>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace auxdata {

// Built once, with 21 names: CodeName and LongName at 0 and 1, CharFieldA to CharFieldL at 2 to
// 13, DoubleFieldA to DoubleFieldF at 14 to 19, Memo at 20. SaveRecord passes the values by these
// positions, so a change of order or number here needs the same change in its argument list.
const QStringList& SaveColumns()
{
    static const QStringList cols = [] {
        QStringList l{QStringLiteral("CodeName"), QStringLiteral("LongName")};
        for (char c = 'A'; c <= 'L'; ++c)
            l << QStringLiteral("CharField") + QLatin1Char(c);
        for (char c = 'A'; c <= 'F'; ++c)
            l << QStringLiteral("DoubleField") + QLatin1Char(c);
        l << QStringLiteral("Memo");
        return l;
    }();
    return cols;
}

// Walks the columns, not the fields, so the result has one entry per SaveColumns name whatever the
// table defines; a field whose name is not among them is left out. For example, fields LongName
// and DoubleFieldB with the values "Red" and "2.5" give "Red" at index 1, 2.5 at 15, 0.0 in the
// other Double columns and empty text elsewhere.
QVariantList SaveValues(const std::vector<TAuxField>& Fields, const QStringList& Values)
{
    QVariantList out;
    for (const QString& col : SaveColumns()) {
        const bool number = col.startsWith(QLatin1String("DoubleField"));
        QVariant v = number ? QVariant(0.0) : QVariant(QString());
        // The search goes on after a match, so the later of two definitions for one column wins. A
        // missing entry in Values reads as empty text.
        for (size_t i = 0; i < Fields.size(); ++i)
            if (Fields[i].FieldName.compare(col, Qt::CaseInsensitive) == 0) {
                const QString t = Values.value(int(i));
                v = number ? QVariant(StrToFloatDef0(t)) : QVariant(t);
            }
        out << v;
    }
    return out;
}

// Both runs of digits may be empty, so an empty text and a lone "." pass as well. "12.5" passes;
// "1.2.3" and "-1" do not.
bool NumberTextAccepted(const QString& Text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    return re.match(Text).hasMatch();
}

// An empty list counts as blank, so SaveRecord also refuses a record of a table that has no field
// definitions.
bool AllBlank(const QStringList& Values)
{
    for (const QString& v : Values)
        if (!v.trimmed().isEmpty())
            return false;
    return true;
}

// A code without a text of its own gives an empty string, and Operate then fails without showing a
// message.
QString DeleteResultText(int Code)
{
    switch (Code) {
    case -5: return QStringLiteral("此记录已经过账，不能删除！");
    case -4: return QStringLiteral("此记录为一个结点，不能删除！");
    case -3: return QStringLiteral("此记录为系统记录，不能删除！");
    case -2: return QStringLiteral("此记录还有相关数据存在，不能删除！");
    case -1: return QStringLiteral("数据库删除失败！");
    }
    return QString();
}

bool ViewOnlyRunMode(QChar RunMode)
{
    return RunMode == QLatin1Char('c') || RunMode == QLatin1Char('m');
}

} // namespace auxdata

namespace {

// A call that prepares rows, fetched into `ds`; false (with the result's message) when refused.
template<class... A>
bool openRows(TClientDataSet* ds, int disp, const A&... a)
{
    if (!DataModule1)
        return false;
    // Closed before the call, so that a refused call leaves the set closed instead of still
    // holding the rows of an earlier load.
    ds->Close();
    int result = -1;
    if (!DataModule1->TryCall(disp, a..., Var(result)) || !CheckResultCode(result))
        return false;
    // The rows are fetched through the ProviderName of the data set, so the caller has to set that
    // before calling openRows.
    ds->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(ds);
}

} // namespace

// ================================================================== typed-field editor

TfrmBasicInfoSimple::TfrmBasicInfoSimple(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoSimple"));
    setWindowTitle(QStringLiteral("基本信息--综合资料"));
    auto* root = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    MainGrid = new QWidget(scroll);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    m_form = new QFormLayout(MainGrid);
    scroll->setWidget(MainGrid);
    root->addWidget(scroll, 1);
    AddEditorButtons(this, root, QStringLiteral("确定"), Ok_Button, Cancel_Button);
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        // A refused save leaves the dialog open with what was entered. OpenAuxRecordEditor returns
        // Saved and not the dialog's own result, so it has to be set before the dialog closes.
        if (SaveRecord()) {
            Saved = true;
            accept();
        }
    });
    resize(420, 460);
    FormCreate();
}

// Fields, Editors and HiddenValues get one entry each per definition and stay parallel. Clearing
// Editors does not take the old rows out of the form layout, so this is meant to run once per
// dialog, as OpenAuxRecordEditor does with a new form each time.
void TfrmBasicInfoSimple::BuildFieldGrid(const std::vector<auxdata::TAuxField>& AFields)
{
    Fields = AFields;
    Editors.clear();
    HiddenValues = QStringList();
    for (size_t i = 0; i < Fields.size(); ++i) {
        const auxdata::TAuxField& f = Fields[i];
        HiddenValues << QString();
        QWidget* w = nullptr;
        switch (f.Type) {
        case 2: {
            auto* b = new QCheckBox(MainGrid);
            w = b;
            break;
        }
        case 3:
        case 6: {
            auto* b = new QComboBox(MainGrid);
            b->setEditable(f.Type == 6);
            // The blank first entry lets the field be left without a value. Type 3 adds the
            // comma-separated choices held in LinkTable, so "a,,b" offers a and b; type 6 lets the
            // user type instead.
            b->addItem(QString());
            if (f.Type == 3)
                b->addItems(f.LinkTable.split(QLatin1Char(','), Qt::SkipEmptyParts));
            w = b;
            break;
        }
        default: {
            auto* e = new QLineEdit(MainGrid);
            // The validator matches against the whole text by itself, so the pattern needs no
            // anchors. It lets neither a sign nor a second point be typed.
            if (f.Type == 1)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
            // The text of a link field only displays the linked record, while the value to save
            // sits in HiddenValues. Typing is therefore blocked, since it would change the one
            // without the other.
            if (f.Type == 4 || f.Type == 5) {
                e->setReadOnly(true);
                auto* pick = e->addAction(QIcon(), QLineEdit::TrailingPosition);
                pick->setText(QStringLiteral("..."));
                const int row = int(i);
                connect(pick, &QAction::triggered, this, [this, row] { SelectLinkValue(row); });
            }
            w = e;
        }
        }
        w->setObjectName(QStringLiteral("Field_%1").arg(f.FieldName));
        Editors.push_back(w);
        m_form->addRow(f.Caption, w);
    }
}

// Needs BuildFieldGrid first, because it writes into the editors and HiddenValues entries made
// there. Lists shorter than the fields are allowed: the missing entries load as empty.
void TfrmBasicInfoSimple::LoadValues(const QStringList& Shown, const QStringList& Hidden)
{
    for (size_t i = 0; i < Editors.size(); ++i) {
        const QString v = Shown.value(int(i));
        if (auto* e = qobject_cast<QLineEdit*>(Editors[i]))
            e->setText(v);
        else if (auto* b = qobject_cast<QCheckBox*>(Editors[i]))
            b->setChecked(v == QLatin1String("1") || v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QStringLiteral("是"));
        else if (auto* c = qobject_cast<QComboBox*>(Editors[i])) {
            // A combo box that is not editable can only select an entry it has. A stored value
            // that is no longer among the choices is added first; otherwise it would not be shown,
            // and the next save would replace it.
            if (c->findText(v) < 0)
                c->addItem(v);
            c->setCurrentText(v);
        }
        HiddenValues[int(i)] = Hidden.value(int(i));
    }
}

// Sets the shown text and the hidden value together and returns true only when a record was
// picked. The check for mode 'R' is needed because the "..." action stays on the editor even when
// the record is only viewed.
bool TfrmBasicInfoSimple::SelectLinkValue(int Row)
{
    if (Row < 0 || Row >= int(Fields.size()) || Mode == QLatin1Char('R'))
        return false;
    const auxdata::TAuxField& f = Fields[size_t(Row)];
    if (f.Type != 4 || f.LinkTable.isEmpty())
        return false;   // car-repair links wait for the car-repair picker
    TBaseArray picked;
    if (!SelectBasic(f.LinkTable.at(0).toUpper(), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, picked)
        || picked.empty())
        return false;
    // The shown and the stored column of the picked record, read by the server with the picked id
    // bound; the column names come from the definition and are quoted.
    const QString table = billtypes::BasicTableOfKind(f.LinkTable.at(0).toUpper());
    // Brackets a column name and doubles any closing bracket inside it, so a]b becomes [a]]b] and
    // remains one identifier.
    auto quoted = [](QString n) { return QLatin1Char('[') + n.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']'); };
    TClientDataSet ds(nullptr, QStringLiteral("QueryDataSet"));
    ds.ProviderName = QStringLiteral("QueryProvider2");
    // The id goes in as a text literal with its single quotes doubled. All four parts are filled
    // in by one arg call, so a percent sign inside one of them is not taken for a placeholder.
    const QString sql = QStringLiteral("SELECT %1 AS ShowValue, %2 AS LinkValue FROM %3 WHERE SelfID = '%4'")
                            .arg(quoted(f.LinkShow), quoted(f.LinkField), table, QString(picked.front().SelfID).replace(QLatin1Char('\''), QStringLiteral("''")));
    // The picked record's own name and id are the fallback, kept when the kind has no table, the
    // query fails or it returns no row.
    QString shown = picked.front().LongName, value = picked.front().SelfID;
    if (!table.isEmpty() && openRows(&ds, disp::ExecSQL, sql) && !ds.IsEmpty()) {
        shown = FieldText(&ds, QStringLiteral("ShowValue"));
        value = FieldText(&ds, QStringLiteral("LinkValue"));
    }
    if (auto* e = qobject_cast<QLineEdit*>(Editors[size_t(Row)]))
        e->setText(shown);
    HiddenValues[Row] = value;
    return true;
}

// Returns one value per editor, in field order. A ticked box gives "1" and an unticked one "0".
QStringList TfrmBasicInfoSimple::Values() const
{
    QStringList out;
    for (size_t i = 0; i < Editors.size(); ++i) {
        const int type = Fields[i].Type;
        // For a link the editor holds only display text, so the value comes from HiddenValues, as
        // loaded or as set by SelectLinkValue.
        if (type == 4 || type == 5 || type > 6)
            out << HiddenValues.value(int(i));
        else if (auto* e = qobject_cast<QLineEdit*>(Editors[i]))
            out << e->text();
        else if (auto* b = qobject_cast<QCheckBox*>(Editors[i]))
            out << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (auto* c = qobject_cast<QComboBox*>(Editors[i]))
            out << c->currentText();
        else
            out << QString();
    }
    return out;
}

// Checks for a blank record, sends the values in SaveColumns order and treats a negative result as
// failure. Returning false keeps the dialog open, because the OK handler accepts only on true.
bool TfrmBasicInfoSimple::SaveRecord()
{
    // This copy serves the blank check only. With one empty text and one unticked box it goes from
    // "", "0" to "", "" and the record is refused.
    QStringList values = Values();
    // An unticked box is no value of its own.
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].Type == 2 && values[int(i)] == QLatin1String("0"))
            values[int(i)].clear();
    if (auxdata::AllBlank(values)) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("不能插入空基本信息！"), QStringLiteral("myok"));
        // A table without fields also ends up here, and then there is no editor to focus.
        if (!Editors.empty())
            Editors.front()->setFocus();
        return false;
    }
    // Values is read afresh, because the copy above has lost its "0" entries; an unticked box in a
    // record that is not blank is thus saved as "0".
    const QVariantList v = auxdata::SaveValues(Fields, Values());
    int result = -1;
    bool called = false;
    if (DataModule1)
        called = DataModule1->TryCall(disp::SaveAuxRecord, ::GetOperatorID(), ::GetCompanyID(), IndexID, TableName, v[0], v[1], v[2], v[3],
                                      v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17],
                                      v[18], v[19], v[20], Var(result));
    // A call that did not go through is reported like the server's own -1, whatever it may have
    // left in result.
    if (!called)
        result = -1;
    if (result < 0) {
        const QString text = basicinfo::SaveResultText(result);
        if (!text.isEmpty())
            ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
        return false;
    }
    return true;
}

void TfrmBasicInfoSimple::keyPressEvent(QKeyEvent* e)
{
    // Goes through the button, so the shortcut follows the same path as a click. Clicking a
    // disabled button does nothing, so Ctrl+S saves nothing in mode 'R'.
    if (e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier)) {
        Ok_Button->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        EscapeInEditor(this, Mode, Ok_Button);
        return;
    }
    TfrmBaseEditForm::keyPressEvent(e);
}

// The editors must exist before LoadValues fills them, hence the order of the calls. Row is used
// only in modes 'M' and 'R'; without it the form stays empty and IndexID stays 0, as for a new
// record.
bool OpenAuxRecordEditor(const TfrmSimpleBasicInfo::TRow* Row, QChar Mode, const QString& TableName,
                         const std::vector<auxdata::TAuxField>& Fields)
{
    TfrmBasicInfoSimple_RZ f;
    f.Mode = Mode;
    f.TableName = TableName;
    f.BuildFieldGrid(Fields);
    f.IndexID = 0;
    if ((Mode == QLatin1Char('M') || Mode == QLatin1Char('R')) && Row) {
        f.IndexID = Row->IndexID;
        f.LoadValues(Row->Shown, Row->Hidden);
    }
    if (Mode == QLatin1Char('R')) {
        // Line edits are made read-only rather than disabled, so their text can still be selected
        // and copied. The other editors have no such state and are disabled.
        for (QWidget* w : f.Editors)
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setReadOnly(true);
            else
                w->setEnabled(false);
        f.Ok_Button->setEnabled(false);
    }
    f.exec();
    return f.Saved;
}

// ================================================================== window

TfrmSimpleBasicInfo::TfrmSimpleBasicInfo(QWidget* Parent) : TfrmBaseQueryForm(Parent)
{
    setObjectName(QStringLiteral("frmSimpleBasicInfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    QueryOptions = 0;
    FormTitle = QStringLiteral("辅助资料");
    setWindowTitle(FormTitle);
    FieldDataSet = new TClientDataSet(this, QStringLiteral("FieldDataSet"));
    FieldDataSet->ProviderName = QStringLiteral("QueryProvider");
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    auto* left = new QWidget(this);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    rgClass = new QGroupBox(left);
    rgClass->setObjectName(QStringLiteral("rgClass"));
    new QVBoxLayout(rgClass);
    rgButtons = new QButtonGroup(this);
    ll->addWidget(rgClass);
    ClassGrid = new QListWidget(left);
    ClassGrid->setObjectName(QStringLiteral("ClassGrid"));
    ll->addWidget(ClassGrid, 1);
    SplitterTree->insertWidget(0, left);
    TreeView->setVisible(false);
    pnlTitle->setVisible(false);
    // Of the inherited toolbar only these six items stay visible.
    for (QAction* a : TBToolbar1->Items())
        if (auto* item = qobject_cast<TTBItem*>(a)) {
            const QString n = item->objectName();
            item->setVisible(n == QLatin1String("tbAdd") || n == QLatin1String("tbEdit") || n == QLatin1String("tbDel")
                             || n == QLatin1String("tbExit") || n == QLatin1String("tbPrint") || n == QLatin1String("tbExport"));
        }
    tbAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    tbDel->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(tbAdd, &QAction::triggered, this, [this] { Operate(QLatin1Char('A')); });
    connect(tbEdit, &QAction::triggered, this, [this] { Operate(QLatin1Char('M')); });
    connect(tbDel, &QAction::triggered, this, [this] { Operate(QLatin1Char('D')); });
    connect(rgButtons, &QButtonGroup::idClicked, this, [this](int id) { rgClassClick(id); });
    // The load is queued, so it runs after the list has finished changing its current row.
    // LoadTable then asks for the current item itself, which is why the row number is ignored.
    connect(ClassGrid, &QListWidget::currentRowChanged, this, [this](int) {
        QMetaObject::invokeMethod(this, [this] { LoadTable(); }, Qt::QueuedConnection);
    });
}

// Meant to be called once per window, since each call adds a new set of page buttons. The table
// list has to be read before rgClassClick, which only filters m_tables. If a query fails, the
// window still opens, with an empty list or the default page.
bool TfrmSimpleBasicInfo::Open(int AModule)
{
    Module = AModule;
    ModuleID = AModule;
    const bool viewOnly = auxdata::ViewOnlyRunMode(RunMode) || !OnlineMode();
    tbAdd->setEnabled(!viewOnly && CheckRight(Module, 2, false));
    tbEdit->setEnabled(!viewOnly && CheckRight(Module, 3, false));
    tbDel->setEnabled(!viewOnly && CheckRight(Module, 3, false));
    tbPrint->setEnabled(CheckRight(Module, 5, false));
    TClientDataSet tables(nullptr, QStringLiteral("QueryDataSet"));
    tables.ProviderName = QStringLiteral("QueryProvider");
    m_tables.clear();
    if (openRows(&tables, disp::OpenAuxTables, ::GetOperatorID(), ::GetCompanyID()))
        for (tables.First(); !tables.Eof(); tables.Next())
            m_tables.push_back({FieldText(&tables, QStringLiteral("PageID")).toInt(), FieldText(&tables, QStringLiteral("TableName")),
                                FieldText(&tables, QStringLiteral("cnTableName")), FieldText(&tables, QStringLiteral("IsPrimary")).toInt() != 0});
    TClientDataSet pages(nullptr, QStringLiteral("SQLDataSet"));
    pages.ProviderName = QStringLiteral("QueryProvider2");
    QStringList names;
    if (openRows(&pages, disp::ExecSQL, QStringLiteral("SELECT PageID, PageName FROM AAAAADY ORDER BY PageID")))
        for (pages.First(); !pages.Eof(); pages.Next())
            names << FieldText(&pages, QStringLiteral("PageName"));
    // At least one page must exist, because button 0 is checked below without a test.
    if (names.isEmpty())
        names << QStringLiteral("公共资料");
    for (int i = 0; i < names.size(); ++i) {
        auto* b = new QRadioButton(names.at(i), rgClass);
        // The button's id is its position in PageID order, and rgClassClick compares that id with
        // each table's PageID. The two agree only while pages are numbered from 0 without gaps.
        rgButtons->addButton(b, i);
        rgClass->layout()->addWidget(b);
    }
    rgButtons->button(0)->setChecked(true);
    // Checking a button from code does not emit idClicked, so the first page is filled by an
    // explicit call.
    rgClassClick(0);
    return true;
}

void TfrmSimpleBasicInfo::rgClassClick(int Page)
{
    // Clearing and refilling the list would otherwise emit currentRowChanged and queue further
    // loads; with the signals blocked, the one direct LoadTable call below does the work.
    QSignalBlocker block(ClassGrid);
    ClassGrid->clear();
    for (const TTable& t : m_tables)
        if (t.PageID == Page) {
            auto* item = new QListWidgetItem(t.Caption, ClassGrid);
            // The item shows the caption, while the name the server calls need travels in the user
            // role, where CurrentTable reads it.
            item->setData(Qt::UserRole, t.Name);
            if (t.Primary)
                item->setForeground(Qt::red);
        }
    ClassGrid->setCurrentRow(0);
    LoadTable();
}

QString TfrmSimpleBasicInfo::CurrentTable() const
{
    const QListWidgetItem* item = ClassGrid->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Everything is emptied before the first call, so a failure never leaves the records of the
// previous table on screen. If only the record query fails, the definitions and column headings
// stay and Rows is empty. Grid row 0 holds the headings and column 0 the row numbers, so record r
// and field t sit at row r + 1 and column t + 1.
bool TfrmSimpleBasicInfo::LoadTable()
{
    TableName = CurrentTable();
    Fields.clear();
    Rows.clear();
    MainGrid->SetColCount(1);
    MainGrid->SetRowCount(28);
    for (int r = 0; r < 28; ++r)
        MainGrid->SetCells(0, r, r == 0 ? QStringLiteral("行号") : QString());
    if (TableName.isEmpty())
        return false;
    if (!openRows(FieldDataSet, disp::OpenAuxFields, ::GetOperatorID(), ::GetCompanyID(), TableName))
        return false;
    for (FieldDataSet->First(); !FieldDataSet->Eof(); FieldDataSet->Next())
        Fields.push_back({FieldText(FieldDataSet, QStringLiteral("cnFieldName")), FieldText(FieldDataSet, QStringLiteral("FieldName")),
                          FieldText(FieldDataSet, QStringLiteral("FieldType")).toInt(), FieldText(FieldDataSet, QStringLiteral("LinkTableName")),
                          FieldText(FieldDataSet, QStringLiteral("LinkFieldName")), FieldText(FieldDataSet, QStringLiteral("LinkShowFieldName"))});
    MainGrid->SetColCount(int(Fields.size()) + 1);
    for (size_t t = 0; t < Fields.size(); ++t)
        MainGrid->SetCells(int(t) + 1, 0, Fields[t].Caption);
    if (!openRows(BasicDataSet, disp::OpenCustomFields, ::GetOperatorID(), ::GetCompanyID(), QStringLiteral("C"), TableName))
        return false;
    for (BasicDataSet->First(); !BasicDataSet->Eof(); BasicDataSet->Next()) {
        TRow row;
        row.IndexID = FieldText(BasicDataSet, QStringLiteral("IndexID")).toLongLong();
        const QString sys = FieldText(BasicDataSet, QStringLiteral("SysRow"));
        row.SysRow = sys == QLatin1String("1") || sys.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        // The record set names its columns by caption, not by FieldName. A link field has a second
        // column, caption plus "_Value", with the value to save. Types above 6 get empty entries,
        // which keeps both lists as long as Fields.
        for (const auxdata::TAuxField& f : Fields) {
            const bool shown = f.Type <= 6;
            row.Shown << (shown ? FieldText(BasicDataSet, f.Caption) : QString());
            row.Hidden << (f.Type == 4 || f.Type == 5 ? FieldText(BasicDataSet, f.Caption + QStringLiteral("_Value")) : QString());
        }
        Rows.push_back(row);
    }
    // One row more than the records for the heading, and never fewer than 28: 3 records give 28
    // rows, 40 records give 41.
    MainGrid->SetRowCount(std::max(28, int(Rows.size()) + 1));
    // A reload leaves no cell of the rows it had before.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        for (int c = 0; c < MainGrid->ColCount(); ++c)
            MainGrid->SetCells(c, r, QString());
    for (size_t r = 0; r < Rows.size(); ++r) {
        MainGrid->SetCells(0, int(r) + 1, QString::number(r + 1));
        for (int t = 0; t < Rows[r].Shown.size(); ++t)
            MainGrid->SetCells(t + 1, int(r) + 1, Rows[r].Shown.at(t));
    }
    return true;
}

// Returns true when something was saved or deleted, after reloading the grid. The row pointer
// refers into Rows, which LoadTable clears, so it must not be used after the reload.
bool TfrmSimpleBasicInfo::Operate(QChar Op)
{
    const int gridRow = MainGrid->Row();
    // Row is null on the heading and on the blank filler rows below the last record; adding works
    // without it, the other operations stop.
    const TRow* row = gridRow >= 1 && gridRow <= int(Rows.size()) ? &Rows[size_t(gridRow - 1)] : nullptr;
    if (auxdata::ViewOnlyRunMode(RunMode)) {
        if (Op != QLatin1Char('M')) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("门店版、查询版中不能新增或修改基础信信息！"), QStringLiteral("myok"), QStringLiteral("info"));
            return false;
        }
        // In a view-only run mode, editing turns into viewing and every other operation has been
        // refused above.
        Op = QLatin1Char('R');
    }
    if (TableName.isEmpty())
        return false;
    bool refresh = false;
    if (Op == QLatin1Char('A')) {
        // After each saved record a fresh empty editor opens, so several can be entered in a row.
        // The loop ends when one is closed without saving, and the grid is reloaded once for all
        // of them.
        while (OpenAuxRecordEditor(nullptr, QLatin1Char('A'), TableName, Fields))
            refresh = true;
    } else if (Op == QLatin1Char('M') || Op == QLatin1Char('R')) {
        if (!row)
            return false;
        // A system record opens for viewing only, even when editing was asked for. A viewed record
        // cannot be saved, so no reload follows.
        refresh = OpenAuxRecordEditor(row, row->SysRow ? QLatin1Char('R') : Op, TableName, Fields);
    } else if (Op == QLatin1Char('D')) {
        if (!row)
            return false;
        if (row->SysRow) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("系统默认数据，不能删除！"), QStringLiteral("myok"));
            return false;
        }
        if (ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据删除后不能恢复，请确认删除！"), QStringLiteral("myokcancel")) != QLatin1String("myok"))
            return false;
        // Starts as a failure, and a missing data module or a failed call sets it again, so both
        // show the text for -1.
        int result = -1;
        if (!DataModule1 || !DataModule1->TryCall(disp::DeleteAuxRecord, ::GetOperatorID(), ::GetCompanyID(), TableName, row->IndexID, Var(result)))
            result = -1;
        if (result < 0) {
            const QString text = auxdata::DeleteResultText(result);
            if (!text.isEmpty())
                ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
            return false;
        }
        refresh = true;
    }
    if (refresh) {
        LoadTable();
        // The reload may have shortened the grid, so the former row is limited to what exists.
        // Deleting the last of 30 records at row 30 leaves 30 grid rows, 0 to 29, and selects row
        // 29. A former row 0 becomes 1.
        MainGrid->SetRow(std::min(std::max(1, gridRow), MainGrid->RowCount() - 1));
    }
    return refresh;
}

// The window deletes itself when closed, so the returned pointer must not be used after that.
TfrmSimpleBasicInfo* ShowAuxiliaryData(int Module)
{
    auto* f = new TfrmSimpleBasicInfo();
    // With a main window hook, the form is handed over before its data is loaded; without one, it
    // is loaded first and then shown as a window of its own.
    if (ShowMdiChildProc)
        ShowMdiChildProc(f);
    f->Open(Module);
    if (!ShowMdiChildProc)
        f->show();
    return f;
}
