/*
 * Reconciles the receivables of one partner, or of all partners, over a period. Bill lines come
 * from the server into a client dataset, are turned into grid rows with hidden link data beside
 * them, and get running balances stepped back from the balance at the end date. The user then
 * ticks lines, enters invoiced amounts and memos, and sets group numbers. Edits only raise a flag
 * on their row and on the form; saving sends the flagged rows as one group, and actions that
 * reload the lines mostly ask about unsaved edits first. The first load must finish before cell
 * selection is allowed to change anything.
 */
#include "uQueryComeAndGoClientCollate.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uEditSetGroupIDDlg.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryComeAndGoClientCollateRules.h"
#include "uQueryNoMakeInvoice.h"
#include "uQueryStockShared.h"
#include "uResultCode.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QTreeWidget>
#include <QLineEdit>
#include <cmath>

namespace {

const QColor kBlue(0, 0, 0xFF);
// The answers of ShowMsg that the callers compare with. A cancelled question equals neither, and
// askToSave relies on that to tell Cancel from No.
const QString kYes = QStringLiteral("myok"), kNo = QStringLiteral("myignore");

// Rounding kind 3 is used for the money cells and for the balances, so a figure read back from a
// cell equals the one that was calculated.
QString amount(double v) { return RoundToKindStr(3, v); }

// The captions stand in column ID order, because LoadCollateRows fills its first cells by
// position. A caption added or moved here needs the same change there and in the column IDs.
QStringList captions()
{
    QVariant mode;
    GetServerConfig(QStringLiteral("BillFigureMode"), QString(), mode);
    QStringList figures;
    // The server setting picks the headings of the six figure columns: "2" gives scale weights,
    // "3" material figures, anything else length, width and height. Each list must keep six
    // entries, or the columns after them would slide under the wrong headings.
    if (mode.toString() == QLatin1String("2"))
        figures = {QStringLiteral("电子称|毛重"), QStringLiteral("电子称|皮重"), QStringLiteral("电子称|扣率％"), QStringLiteral("电子称|扣重　"),
                   QStringLiteral("电子称|自定义一"), QStringLiteral("电子称|自定义二")};
    else if (mode.toString() == QLatin1String("3"))
        figures = {QStringLiteral("材料|材料数量"), QStringLiteral("材料|损耗I"), QStringLiteral("材料|损耗II"), QStringLiteral("材料|颜色　"),
                   QStringLiteral("材料|自定义一"), QStringLiteral("材料|自定义二")};
    else
        figures = {QStringLiteral("长宽高|长度"), QStringLiteral("长宽高|宽度"), QStringLiteral("长宽高|高度"), QStringLiteral("长宽高|颜色　"),
                   QStringLiteral("长宽高|自定义一"), QStringLiteral("长宽高|自定义二")};
    return QStringList{QStringLiteral("行号"), QStringLiteral("单据日期"), QStringLiteral("单据编号"), QStringLiteral("单据类型"),
                       QStringLiteral("经手人"), QStringLiteral("往来单位"), QStringLiteral("运输单位"), QStringLiteral("发票类型"),
                       QStringLiteral("发票编号"), QStringLiteral("单据摘要"), QStringLiteral("商品明细|商品编号"), QStringLiteral("商品明细|商品名称"),
                       QStringLiteral("商品明细|规格"), QStringLiteral("商品明细|型号"), QStringLiteral("商品明细|数量"), QStringLiteral("商品明细|单位"),
                       QStringLiteral("商品明细|含税单价"), QStringLiteral("商品明细|含税金额")}
        + figures
        + QStringList{QStringLiteral("会计科目"), QStringLiteral("应收金额|应收增加"), QStringLiteral("应收金额|应收减少"),
                      QStringLiteral("应收金额|应收余额"), QStringLiteral("对账信息|组号"), QStringLiteral("对账信息|组内余额"),
                      QStringLiteral("对账信息|对账标记"), QStringLiteral("开票金额|开票金额"), QStringLiteral("开票金额|未开票金额"),
                      QStringLiteral("备注"), QStringLiteral("整单金额")};
}

void errorBox(const QString& Text)
{
    ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

} // namespace

// Builds the toolbar, the filter row and the grid, and connects the handlers. No lines are loaded
// here; Open does that once partner and dates are known.
TfrmQueryComeAndGoClientCollate::TfrmQueryComeAndGoClientCollate()
{
    setObjectName(QStringLiteral("frmQueryComeAndGoClientCollate"));
    FormTitle = QStringLiteral("往来单位对账");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    TreeView->setVisible(false);
    cbxFiltrateRed = new QComboBox(this);
    cbxFiltrateRed->setObjectName(QStringLiteral("cbxFiltrateRed"));
    cbxFiltrateRed->addItems({QStringLiteral("全部单据"), QStringLiteral("过滤红冲")});
    tbAdd->ShowAs(QStringLiteral("修改组号"));
    tbEdit->ShowAs(QStringLiteral("查看凭证"));
    tbList->ShowAs(QStringLiteral("未开票单据"));
    tbAll->ShowAs(QStringLiteral("全开"));
    tbConversion->ShowAs(QStringLiteral("整单全开"));
    tbConversion->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Z));
    tbAnalyse->ShowAs(QStringLiteral("计算"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbSave->ShowAs(QStringLiteral("保存"));
    SubDataSet = new TClientDataSet(this, QStringLiteral("SubDataSet"));
    SubDataSet->ProviderName = QStringLiteral("SubProvider");
    // The data module may not exist yet at this point, so LoadCollateRows assigns the connection
    // again before it opens the dataset.
    if (DataModule1)
        SubDataSet->RemoteServer = DataModule1->ComConnect;
    auto label = [this](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("往来单位:"));
    edtClientName = new QLineEdit(this);
    edtClientName->setObjectName(QStringLiteral("edtClientName"));
    edtClientName->setReadOnly(true);
    edtClientName->setMaximumWidth(200);
    // The edit is read-only and reports no double click through a signal, so eventFilter watches
    // it to open the partner picker.
    edtClientName->installEventFilter(this);
    Label2 = label("Label2", QStringLiteral("此前余额:"));
    lblPreSumTo = label("lblPreSumTo");
    Label3 = label("Label3", QStringLiteral("过滤选项"));
    cmbCompareLimit = new QComboBox(this);
    cmbCompareLimit->setObjectName(QStringLiteral("cmbCompareLimit"));
    cmbCompareLimit->addItems({QStringLiteral("全部显示"), QStringLiteral("显示无对账标志单据"), QStringLiteral("显示有对账标志单据")});
    Label4 = label("Label4", QStringLiteral("红冲过滤"));
    // Each widget goes in just before the layout's last item, which keeps the listed order from
    // left to right and leaves that last item at the end.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : std::initializer_list<QWidget*>{Label1, edtClientName, Label2, lblPreSumTo, Label3, cmbCompareLimit, Label4,
                                                          cbxFiltrateRed})
            tl->insertWidget(tl->count() - 1, w);

    const QStringList heads = captions();
    MainGrid->InitColumns(cColumns, {}, heads);
    // Single cells must be reachable for editing and ticking, so whole-row selection is switched
    // off and editing on.
    MainGrid->SetOptions((MainGrid->Options() & ~TGridOptions(goRowSelect)) | goEditing);
    // Only the invoiced amount and the memo can ever be typed into. These two are opened or closed
    // again for each row by UpdateCellReadOnly.
    for (int c = 1; c < cColumns; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetReadOnly(c != cInvoiced && c != cMemo);
    for (int c : {int(cIncrease), int(cDecrease), int(cBalance), int(cInvoiced), int(cNotInvoiced)})
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    // The sum of a running balance means nothing, so this column gets no footer total.
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cBalance))->ColSumFooter = false;
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(lColumns);
    MainGrid->SetRowCount(28);

    // The grid passes a display position, while the handlers work with column IDs, hence the
    // translation. m_inMove keeps selection events raised during a load from being taken for user
    // edits.
    MainGrid->OnSelectCell = [this](int ACol, int ARow, bool&) {
        if (!m_inMove)
            MainGridSelectCell(MainGrid->GridCols()->Items(ACol)->ColIndex, ARow);
    };
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    // A click in the mark column toggles the tick; in other columns ToggleMark returns at once.
    // The repaint with -1 covers every row.
    MainGrid->OnClick = [this] {
        MainGridClick();
        ToggleMark(MainGrid->GetCurColID(), MainGrid->Row());
        PaintRows(kBlue, -1);
    };
    // Setting Key to 0 tells the grid that the key has been dealt with. After Enter the read-only
    // state is worked out again, since the cursor may have reached a row with other rights. Escape
    // goes through closeEvent, so unsaved changes are still asked about.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            MoveToNextCell(MainGrid);
            UpdateCellReadOnly(MainGrid->GetCurColID(), MainGrid->Row());
            Key = 0;
        } else if (Key == Qt::Key_Escape) {
            close();
            Key = 0;
        } else if (Key == Qt::Key_Space) {
            ToggleMark(MainGrid->GetCurColID(), MainGrid->Row());
            Key = 0;
        }
    };
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbAll, &QAction::triggered, this, [this] { tbAllClick(); });
    connect(tbConversion, &QAction::triggered, this, [this] { tbConversionClick(); });
    connect(tbAnalyse, &QAction::triggered, this, [this] { tbAnalyseClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    // The activated signal comes only from a choice by the user, so the index resets in Open do
    // not start a load of their own.
    connect(cmbCompareLimit, &QComboBox::activated, this, [this] { cmbCompareLimitChange(); });
    connect(cbxFiltrateRed, &QComboBox::activated, this, [this] { cbxFiltrateRedChange(); });
    connect(cbxCompany, &QComboBox::activated, this, [this] { cbxCompanyChange(); });
    resize(1200, 640);
}

// The link grid runs parallel to the main grid and keeps, per row, the IDs, state and change flags
// that the user does not see. Without a link grid reads give an empty text and SetLink does
// nothing.
QString TfrmQueryComeAndGoClientCollate::Link(int Col, int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(Col, Row) : QString();
}

void TfrmQueryComeAndGoClientCollate::SetLink(int Col, int Row, const QString& Value)
{
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetCellByColID(Col, Row, Value);
}

QString TfrmQueryComeAndGoClientCollate::Cell(int Col, int Row) const { return MainGrid->GetCellByColID(Col, Row); }

void TfrmQueryComeAndGoClientCollate::SetCell(int Col, int Row, const QString& Value) { MainGrid->SetCellByColID(Col, Row, Value); }

// The account decides whether a row is a goods line. Only such rows carry an uninvoiced amount and
// take part in spreading an invoice total.
bool TfrmQueryComeAndGoClientCollate::IsWareLine(int Row) const { return Link(lAccountID, Row).trimmed() == ACCOUNT_STOCK_GOODS_ID; }

// Turns the combo position into the mark filter of the server query: 1 asks for lines without a
// mark, 2 for lines with one. The order of the entries added in the constructor must stay in step
// with these cases.
QString TfrmQueryComeAndGoClientCollate::markFilter() const
{
    switch (cmbCompareLimit->currentIndex()) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("1");
    default: return QStringLiteral("DoNotCare");
    }
}

// Fills the grids for a partner and returns the number of lines shown. With Reload false the
// dataset already open is walked again without asking the server. AllBills goes to
// CollateLineShown, which decides line by line what is shown. Grid contents are replaced without a
// question, so callers that may hold unsaved edits call askToSave first.
int TfrmQueryComeAndGoClientCollate::LoadCollateRows(const QString& AClientID, bool Reload, bool AllBills)
{
    ClientID = AClientID.trimmed();
    setWindowTitle(QStringLiteral("往来对账【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
    // "00000" and "%" both stand for all partners. Then there is no single name or opening balance
    // to show, and those widgets are hidden.
    const bool one = ClientID != QLatin1String("00000") && ClientID != QLatin1String("%");
    if (one) {
        // The arguments are IDs on the way in and names on the way out. Only b, the partner, is of
        // interest; the others get the placeholder "00000".
        QString a = QStringLiteral("00000"), p = a, b = ClientID, e = a, d = a, k = a;
        GetBasicLongNames(a, p, b, e, d, k, QLatin1Char('N'));
        edtClientName->setText(b);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edtClientName, Label1, Label2, lblPreSumTo})
        w->setVisible(one);
    // Must be set before the grid is cleared. Otherwise selection events during the fill would
    // reach MainGridSelectCell, which flags rows as changed and sets Modified.
    m_inMove = true;
    MainGrid->ClearData();
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->ClearData();
    LineCount = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int refused = 0;
    if (Reload) {
        SubDataSet->Close();
        QString company;
        GetCompanyID(company);
        QVariant result = 0;
        if (DataModule1
            && DataModule1->TryCall(disp::QueryUninvoicedBills, GetOperatorID(), company, ClientID, DateFrom, DateTo, markFilter(), Var(result))) {
            // Only a negative result counts as a refusal: -3 stays -3, while 0 or 5 becomes 0 and
            // the dataset is opened.
            refused = std::min(result.toInt(), 0);
            SubDataSet->RemoteServer = DataModule1->ComConnect;
            if (refused == 0)
                DataModule1->TryOpen(SubDataSet);
        }
    }
    // When the dataset is not open, every field pointer below is null and the loop is skipped, so
    // the load ends with empty grids instead of failing.
    const bool active = SubDataSet->Active();
    // Each field is looked up by name once, not on every line; a null reads as empty and as 0,
    // and each value is decoded once.
    auto field = [&](const char* n) { return active ? SubDataSet->FindField(QString::fromLatin1(n)) : nullptr; };
    TField *fAccount = field("AccountID"), *fType = field("BILLTYPE"), *fReversed = field("OldAbolish"), *fGroup = field("CurrentAccount"),
           *fDate = field("DATE"), *fNumber = field("NUMBER"), *fTypeName = field("BillTypeName"), *fStaff = field("eLongName"),
           *fPartner = field("bLongName"), *fCarrier = field("FreightName"), *fInvoiceType = field("InvoiceType"),
           *fInvoiceNo = field("InvoiceNo"), *fSummary = field("Summary"), *fWareCode = field("PCodeName"), *fWare = field("PLongName"),
           *fStandard = field("Standard"), *fWareType = field("WareType"), *fQuantity = field("Quantity"), *fUnit = field("UnitName"),
           *fPrice = field("TaxPrice"), *fSum = field("TaxSumTo"), *fLength = field("FigureLength"), *fWidth = field("FigureWidth"),
           *fHeight = field("FigureHeight"), *fColor = field("FigureColor"), *fCustom1 = field("FigureCustom1"),
           *fCustom2 = field("FigureCustom2"), *fAccountName = field("ALongName"), *fMark = field("dInvoiceTag"),
           *fInvoiced = field("InvoiceSumTo"), *fMemo = field("Memo"), *fBillSum = field("BillSumTo"), *fBillID = field("BillID"),
           *fTable = field("table"), *fDetailID = field("BillDetailID"), *fCanCheck = field("CanCheck"), *fClientID = field("ClientID"),
           *fOrientation = field("Orientation");
    auto text = [](TField* f) { return f ? f->AsString().trimmed() : QString(); };
    auto number = [](TField* f) { return f ? f->AsFloat() : 0.0; };
    // The lines are gathered first, with what their balances and colours are worked out from, and
    // then written whole into the emptied grids, their cells at their columns' places.
    struct Line
    {
        std::vector<QString> cells, link;
        double increase = 0, decrease = 0, notInvoiced = 0;
        int group = 0;
        bool marked = false, reversed = false, grouped = false;
    };
    std::vector<Line> lines;
    // A text the line before had in the same column is kept as that one (Qt shares it): dates,
    // numbers, names and types repeat down the lines, and a hundred thousand lines would
    // otherwise hold millions of separate copies to allocate and free again on the next load.
    std::vector<QString> before(cColumns), linkBefore(lColumns);
    auto share = [](std::vector<QString>& cells, std::vector<QString>& previous) {
        for (size_t k = 0; k < cells.size() && k < previous.size(); ++k) {
            // Empty texts do not replace the remembered one, so a value that returns after a gap,
            // such as "A", "", "A", is still shared.
            if (cells[k].isEmpty())
                continue;
            if (cells[k] == previous[k])
                cells[k] = previous[k];
            else
                previous[k] = cells[k];
        }
    };
    if (active)
        lines.reserve(size_t(SubDataSet->RecordCount()));
    for (active ? SubDataSet->First() : void(); active && !SubDataSet->Eof(); SubDataSet->Next()) {
        const QString account = text(fAccount);
        const int type = fType ? int(fType->AsLargeInt()) : 0;
        const bool reversed = text(fReversed) == QLatin1String("T");
        // Skipped before the row number is taken, so the numbers on screen run without gaps
        // whatever is filtered out.
        if (!CollateLineShown(account, type, reversed, AllBills))
            continue;
        const int n = int(lines.size()) + 1;
        const double quantity = number(fQuantity), sum = number(fSum);
        const QString storedGroup = text(fGroup);
        // A stored "0" means no group. Turned into an empty text it is left out of the group sums
        // and keeps a white background.
        const QString group = storedGroup == QLatin1String("0") ? QString() : storedGroup;
        Line line;
        std::vector<QString>& c = line.cells;
        // These values fill column IDs 0 to 24 by position, in the order of captions(); the later
        // columns are set by name after the resize. Quantity and sum are shown without sign,
        // because the direction appears in the increase and decrease columns.
        c = {QString::number(n), text(fDate).left(10), text(fNumber), text(fTypeName), text(fStaff), text(fPartner), text(fCarrier),
             text(fInvoiceType), text(fInvoiceNo), text(fSummary), text(fWareCode), text(fWare), text(fStandard), text(fWareType),
             RoundToKindStr(1, std::fabs(quantity)), text(fUnit), text(fPrice), amount(std::fabs(sum)), text(fLength),
             text(fWidth), text(fHeight), text(fColor), text(fCustom1), text(fCustom2), text(fAccountName)};
        c.resize(cColumns);
        c[cGroup] = group;
        line.marked = number(fMark) == 1;
        c[cMark] = line.marked ? QStringLiteral("√") : QString();
        c[cInvoiced] = amount(number(fInvoiced));
        c[cMemo] = text(fMemo);
        c[cBillSum] = text(fBillSum);
        // The sign decides the column. An amount of 120 goes into increase and leaves decrease
        // empty; -120 goes into decrease as 120; zero also counts as a decrease.
        const double a = CollateSignedAmount(!c[11].isEmpty(), quantity, type, account, sum);
        c[cIncrease] = a > 0 ? amount(a) : QString();
        c[cDecrease] = a > 0 ? QString() : amount(std::fabs(a));
        // The figures as the cells show them, as the balances have always been read back.
        line.increase = StrToFloatDef0(c[cIncrease]);
        line.decrease = StrToFloatDef0(c[cDecrease]);
        // The state drives both colour and editing: "6" is a reversed line, "1" an invoiceable
        // line that is not reversed, and empty any other. ToggleMark accepts only "1".
        QString state = reversed ? QStringLiteral("6") : QString();
        if (IsCollateInvoiceable(type)) {
            if (!reversed)
                state = QStringLiteral("1");
            if (account == ACCOUNT_STOCK_GOODS_ID) {
                // Of increase and decrease one is empty and reads as 0, so their sum is the line's
                // amount. With an increase of 500 and 200 invoiced, 300 is left. leaveRow repeats
                // this formula after an edit, and the two must agree.
                c[cNotInvoiced] = amount(std::fabs(line.increase) + std::fabs(line.decrease) - std::fabs(StrToFloatDef0(c[cInvoiced])));
                line.notInvoiced = StrToFloatDef0(c[cNotInvoiced]);
            }
        }
        line.group = group.toInt();
        line.grouped = !group.isEmpty();
        // Has to be read here, since state is moved into the link cells below and is not usable
        // afterwards.
        line.reversed = state == QLatin1String("6");
        std::vector<QString>& l = line.link;
        l.resize(lColumns);
        l[lBillID] = text(fBillID);
        l[lBillType] = QString::number(type);
        l[lTable] = text(fTable).toLower();
        // The same text as in the visible group cell, so that SaveGroupNos finds a difference only
        // on lines whose group was set since.
        l[lStoredGroup] = group;
        l[lDetailID] = text(fDetailID);
        l[lMark] = line.marked ? QStringLiteral("1") : QString();
        l[lChanged] = QStringLiteral("0");
        l[lCanCheck] = text(fCanCheck);
        l[lClientID] = text(fClientID);
        l[lOrientation] = text(fOrientation);
        l[lAccountID] = account;
        l[lState] = std::move(state);
        share(line.cells, before);
        share(line.link, linkBefore);
        lines.push_back(std::move(line));
    }
    LineCount = int(lines.size());
    // The running balance, stepped back from the partner's at the end date.
    {
        QList<double> i, d;
        QStringList clients;
        for (const Line& line : lines) {
            i << line.increase;
            d << line.decrease;
            clients << line.link[lClientID];
        }
        // The balances depend on the order of the lines, later ones further down. The result may
        // be empty, in which case the balance cells stay blank.
        const QStringList balances = runningBalances(ClientID, i, d, clients);
        for (int r = 0; r < balances.size() && r < LineCount; ++r)
            lines[size_t(r)].cells[cBalance] = balances[r];
    }
    // Each group's balance over its lines, added in their order.
    QHash<int, double> groupSums;
    // Rounding happens only when the sum is written, so errors do not pile up. A group with an
    // increase of 500 and a decrease of 200 shows 300 on both of its lines.
    for (const Line& line : lines)
        if (line.group > 0)
            groupSums[line.group] += line.increase - line.decrease;
    for (Line& line : lines)
        if (line.group > 0)
            line.cells[cGroupBalance] = amount(RoundToKind(3, groupSums.value(line.group)));
    // The opening balance is the first line's balance with that line undone. A balance of 800
    // after an increase of 300 gives 500 before the period.
    lblPreSumTo->setText(LineCount > 0 ? amount(StrToFloatDef0(lines[0].cells[cBalance]) - lines[0].increase + lines[0].decrease)
                                       : amount(0));

    TStringExGridCore* link = MainGrid->LinkGrid();
    MainGrid->BeginUpdate();
    // One row more than there are lines, for the heading, and never fewer than 28, so a short list
    // still fills the window.
    MainGrid->SetRowCount(std::max(28, LineCount + 1));
    const int width = std::max(MainGrid->ColCount(), 0), linkWidth = link ? std::max(link->ColCount(), 0) : 0;
    // Column IDs are not display positions, so both grids' positions are looked up once before the
    // rows are written. A column that is not in the grid keeps -1 and is passed over.
    std::vector<int> at(cColumns, -1), linkAt(lColumns, -1);
    for (int c = 0; c < cColumns; ++c)
        at[size_t(c)] = MainGrid->IndexOfColID(c);
    for (int c = 0; link && c < lColumns; ++c)
        linkAt[size_t(c)] = link->IndexOfColID(c);
    for (int n = 1; n <= LineCount; ++n) {
        Line& line = lines[size_t(n - 1)];
        std::vector<QString> cells(static_cast<size_t>(width));
        // The texts are moved out of the lines here. From this loop on only the plain members of a
        // line (amounts, group and flags) may be used, which is why the colouring below relies on
        // those.
        for (int k = 0; k < cColumns; ++k)
            if (const int pos = at[size_t(k)]; pos >= 0 && pos < width)
                cells[size_t(pos)] = std::move(line.cells[size_t(k)]);
        MainGrid->SetRowTexts(n, std::move(cells));
        if (link) {
            std::vector<QString> linkCells(static_cast<size_t>(linkWidth));
            for (int k = 0; k < lColumns; ++k)
                if (const int pos = linkAt[size_t(k)]; pos >= 0 && pos < linkWidth)
                    linkCells[size_t(pos)] = std::move(line.link[size_t(k)]);
            link->SetRowTexts(n, std::move(linkCells));
        }
    }
    if (LineCount > 0) {
        // The colours PaintRows gives, from the lines kept here rather than read back from the
        // grid: marked lines not fully invoiced blue, reversed ones red; the backgrounds alternate
        // with each change of stored group number.
        const TGridFont black(MainGrid->Font(), Qt::black), blue(MainGrid->Font(), kBlue), red(MainGrid->Font(), Qt::red);
        const QColor white(Qt::white), yellow(0xFF, 0xFF, 0xE1), cyan(0xD6, 0xF3, 0xFC);
        int changes = 0, last = 0;
        for (int r = 1; r < MainGrid->RowCount(); ++r) {
            // Rows below the last line have no entry and get black on white, which also wipes
            // colours left by a longer list. PaintRows follows the same colour rules from the
            // cells, so a change to one has to be made in the other.
            const Line* line = link && r <= LineCount ? &lines[size_t(r - 1)] : nullptr;
            MainGrid->SetRowFont(r, !line ? black : line->reversed ? red : line->marked && line->notInvoiced > 0 ? blue : black);
            if (!line || !line->grouped) {
                MainGrid->SetRowColor(r, white);
                continue;
            }
            // Ungrouped lines do not reset the comparison. Groups 3, 3, none, 3, 5 give cyan,
            // cyan, white, cyan, yellow.
            if (line->group != last) {
                ++changes;
                last = line->group;
            }
            MainGrid->SetRowColor(r, changes % 2 == 0 ? yellow : cyan);
        }
    }
    MainGrid->EndUpdate();
    // Selection handling and the normal cursor come back before any message box below can open, so
    // the user is not left with a waiting cursor on a dialog.
    m_inMove = false;
    QApplication::restoreOverrideCursor();
    if (LineCount > 0) {
        Modified = false;
    } else if (refused < 0) {
        // A refusal (no right, bad dates) is said as such, not as a period without dealings.
        CheckResultCode(refused);
    } else {
        QApplication::beep();
        ShowMsg(QStringLiteral("提示"), QStringLiteral("这段时间无任何往来!"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    }
    return LineCount;
}

// Does the balance step of a load again from the figures now in the grid. Row r of the grid
// belongs to entry r - 1 of the lists.
void TfrmQueryComeAndGoClientCollate::CalcRunningBalance(const QString& AClientID, int Count)
{
    QList<double> i, d;
    QStringList clients;
    for (int r = 1; r <= Count; ++r) {
        i << StrToFloatDef0(Cell(cIncrease, r));
        d << StrToFloatDef0(Cell(cDecrease, r));
        clients << Link(lClientID, r);
    }
    const QStringList b = runningBalances(AClientID, i, d, clients);
    for (int r = 1; r <= b.size(); ++r)
        SetCell(cBalance, r, b[r - 1]);
}

// Returns one formatted balance per line, or an empty list when there are no lines or no
// connection. The closing figure is fetched from the server as of DateTo, so a change of that date
// makes all the balances invalid.
QStringList TfrmQueryComeAndGoClientCollate::runningBalances(const QString& AClientID, const QList<double>& Increase,
                                                             const QList<double>& Decrease, const QStringList& Clients)
{
    const int count = int(Increase.size());
    if (count <= 0 || !DataModule1)
        return {};
    QString company;
    GetCompanyID(company);
    // One call delivers three figures, and which selects the first or the second. They start at
    // 0.0, so a figure that is not delivered counts as zero.
    auto balance = [&](const QString& client, const QString& account, int which) {
        QVariant v1 = 0.0, v2 = 0.0, v3 = 0.0;
        DataModule1->TryCall(disp::GetClientAccountBalance, GetOperatorID(), company, QStringLiteral("Client"), account, QString(), client,
                             QString(), QString(), QString(), DateTo, Var(v1), Var(v2), Var(v3));
        return which == 1 ? v1.toDouble() : v2.toDouble();
    };
    QStringList out;
    const QString id = AClientID.trimmed();
    // For one partner a single closing balance is fetched and the whole list steps back from it.
    // The Clients list is not needed on this path.
    if (id != QLatin1String("00000") && id != QLatin1String("%")) {
        // The partner's balance at the end date: the receivable less the advance.
        const double closing = balance(id, ACCOUNT_SHOULD_RECEIVE_ID, 1) - balance(id, ACCOUNT_PREPARE_RECEIVE_ID, 2);
        for (const double b : CollateBalancesBack(closing, Increase, Decrease))
            out << amount(b);
        return out;
    }
    // Every partner: each one's latest line takes its receivable at the end date, its earlier
    // lines step back from the one after them.
    out.resize(count);
    QHash<QString, int> later; // the partner's line stepped back from last
    // Runs from the bottom up, so the first line met for a partner is its latest one, and the
    // server is asked just once per partner. If A's last line shows 800 with an increase of 300,
    // A's line before it gets 500, no matter how many lines of other partners lie between.
    for (int g = count - 1; g >= 0; --g) {
        const QString client = Clients.value(g);
        const auto it = later.find(client);
        double c = 0;
        if (it == later.end())
            c = RoundToKind(3, balance(client, ACCOUNT_SHOULD_RECEIVE_ID, 1));
        else
            c = RoundToKind(3, StrToFloatDef0(out[it.value()]) - Increase[it.value()] + Decrease[it.value()]);
        out[g] = amount(c);
        later[client] = g;
    }
    return out;
}

// Reads all grid rows, blank filler rows included; these have group 0 and no amounts.
double TfrmQueryComeAndGoClientCollate::GroupBalance(int GroupNo)
{
    QList<int> groups;
    QList<double> i, d;
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        groups << Cell(cGroup, r).toInt();
        i << StrToFloatDef0(Cell(cIncrease, r));
        d << StrToFloatDef0(Cell(cDecrease, r));
    }
    return CollateGroupBalance(groups, i, d, GroupNo);
}

// Fonts are set for one row, or for all when Row is negative. The backgrounds are always done for
// the whole grid, because one changed group shifts the alternation of the rows below it.
void TfrmQueryComeAndGoClientCollate::PaintRows(const QColor& Color, int Row)
{
    const int from = Row < 0 ? 1 : Row, to = Row < 0 ? MainGrid->RowCount() - 1 : Row;
    for (int r = from; r <= to; ++r) {
        QColor font = Qt::black;
        if (Link(lMark, r) == QLatin1String("1"))
            font = StrToFloatDef0(Cell(cNotInvoiced, r)) > 0 ? Color : QColor(Qt::black);
        // Tested after the mark so that red wins: a reversed line is red even when it is ticked
        // and not fully invoiced.
        if (Link(lState, r) == QLatin1String("6"))
            font = Qt::red;
        MainGrid->SetRowFont(r, TGridFont(MainGrid->Font(), font));
    }
    // Backgrounds alternate with each change of group number among the grouped lines.
    int changes = 0, last = 0;
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        const QString stored = Link(lStoredGroup, r).trimmed();
        if (stored.isEmpty()) {
            MainGrid->SetRowColor(r, QColor(Qt::white));
            continue;
        }
        if (stored.toInt() != last) {
            ++changes;
            last = stored.toInt();
        }
        MainGrid->SetRowColor(r, changes % 2 == 0 ? QColor(0xFF, 0xFF, 0xE1) : QColor(0xD6, 0xF3, 0xFC));
    }
}

// Read-only is a property of the column, not of the cell. It therefore has to be set again for the
// current row on each move, or the rights of the previous row would still apply.
void TfrmQueryComeAndGoClientCollate::UpdateCellReadOnly(int Col, int Row)
{
    const bool marked = Cell(cMark, Row) == QStringLiteral("√");
    for (int c : {int(cInvoiced), int(cMemo)})
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetReadOnly(!CollateCellEditable(c, IsWareLine(Row), Link(lState, Row), marked));
    Q_UNUSED(Col);
}

// Finishes a row after editing: the invoiced text is brought into money format and the uninvoiced
// rest recalculated, so 200 typed on a line of 500 leaves 300. Each invoiceable line is flagged as
// changed even if nothing was typed, and is then sent by SaveMarks. On other bill types a typed
// amount is removed.
void TfrmQueryComeAndGoClientCollate::leaveRow(int Row)
{
    if (Row < 1 || Row > LineCount)
        return;
    if (IsCollateInvoiceable(Link(lBillType, Row).toInt())) {
        SetCell(cInvoiced, Row, amount(StrToFloatDef0(Cell(cInvoiced, Row))));
        if (IsWareLine(Row))
            SetCell(cNotInvoiced, Row,
                    amount(std::fabs(StrToFloatDef0(Cell(cIncrease, Row))) + std::fabs(StrToFloatDef0(Cell(cDecrease, Row)))
                           - std::fabs(StrToFloatDef0(Cell(cInvoiced, Row)))));
        SetLink(lChanged, Row, QStringLiteral("1"));
    } else {
        SetCell(cInvoiced, Row, QString());
    }
}

// Prepares the editing rights of the row being entered, then finishes the grid's current row,
// which during a selection is the one being left. Code that calls this directly after SetRow gets
// the new row itself finished. Before the first load is complete it does nothing.
void TfrmQueryComeAndGoClientCollate::MainGridSelectCell(int Col, int Row)
{
    if (!Loaded)
        return;
    UpdateCellReadOnly(Col, Row);
    Modified = true;
    const int left = MainGrid->Row();
    leaveRow(left);
    PaintRows(kBlue, left);
}

void TfrmQueryComeAndGoClientCollate::ToggleMark(int Col, int Row)
{
    // A tick can change only in the mark column of a real line in state "1", and not where the
    // server sent "0" as its check right.
    if (Row < 1 || Row > LineCount || Link(lCanCheck, Row) == QLatin1String("0") || Col != cMark || Link(lState, Row) != QLatin1String("1"))
        return;
    const bool mark = Cell(cMark, Row) != QStringLiteral("√");
    // Removing the tick also gives up the invoiced amount, so the user is asked first. A line
    // without an invoiced amount is unticked without a question.
    if (!mark && StrToFloatDef0(Cell(cInvoiced, Row)) != 0) {
        if (ShowMsg(QStringLiteral("提示"), QStringLiteral("如果取消标志，开票金额将被清零！是否继续？"), QStringLiteral("myyesno"), QString(),
                    QStringLiteral("question"))
            != kYes)
            return;
        // The invoiced amount is added back before it is cleared below: 200 invoiced and 300 open
        // become 0 and 500. In the other order the 200 would be lost.
        SetCell(cNotInvoiced, Row, amount(StrToFloatDef0(Cell(cInvoiced, Row)) + StrToFloatDef0(Cell(cNotInvoiced, Row))));
        SetCell(cInvoiced, Row, QStringLiteral("0"));
        SetCell(cMemo, Row, QString());
    }
    SetCell(cMark, Row, mark ? QStringLiteral("√") : QString());
    Modified = true;
    SetLink(lChanged, Row, QStringLiteral("1"));
    // PaintRows takes the mark from the link grid, not from the visible tick, so this must be set
    // before the repaint.
    SetLink(lMark, Row, mark ? QStringLiteral("1") : QString());
    PaintRows(kBlue, Row);
}

// Sends the flagged lines and returns true when all were kept or none was flagged. It does not
// touch Modified; the callers clear that after a success.
bool TfrmQueryComeAndGoClientCollate::SaveMarks()
{
    // Text still in the open cell editor is not yet in the cell, so it is taken over first;
    // otherwise the last entry would be missing from the save.
    if (MainGrid->EditorMode())
        MainGrid->UpdateText();
    QList<int> changed;
    for (int r = 1; r <= LineCount; ++r)
        if (Link(lChanged, r) == QLatin1String("1"))
            changed << r;
    if (changed.isEmpty())
        return true;
    QString company;
    GetCompanyID(company);
    int failed = 0;
    const bool kept = RunInSaveGroup([&] {
        for (int r : changed) {
            // Starts at -1 so that a call which returns without setting a result counts as failed.
            QVariant result = -1;
            if (!DataModule1->TryCall(disp::SaveCollateRow, GetOperatorID(), company, Link(lBillType, r).toInt(), Link(lBillID, r).toLongLong(),
                                      Link(lDetailID, r).toLongLong(), StrToFloatDef0(Cell(cInvoiced, r)), Cell(cMemo, r),
                                      Cell(cMark, r) == QStringLiteral("√") ? 1 : 0, Var(result))
                || result.toInt() < 0) {
                // Rows start at 1, so 0 can mean that no row failed. Returning false ends the
                // group, and the message below tells the user that none of the changes were
                // stored.
                failed = r;
                return false;
            }
        }
        return true;
    });
    // The group can fail as a whole without a failed row call. The first changed row is then
    // named, so the message still has a line to show.
    if (!kept && !failed)
        failed = changed.first();
    // The group has ended: only now may a message show.
    if (failed) {
        errorBox(QStringLiteral("存盘错误，请检查！第 %1 行（%2）没有保存，本次的修改都未保存。").arg(failed).arg(Cell(2, failed)));
        return false;
    }
    // The flags are cleared only after the whole group was kept. After a failure they all stay,
    // and the next save sends the same rows again.
    for (int r : changed)
        SetLink(lChanged, r, QStringLiteral("0"));
    return true;
}

// Stores the group numbers separately from the marks, with its own flag GroupsChanged. A row is
// sent when its visible group differs from the stored one, and the memo goes along with it.
bool TfrmQueryComeAndGoClientCollate::SaveGroupNos()
{
    if (!GroupsChanged)
        return true;
    QString company;
    GetCompanyID(company);
    QList<int> rows;
    for (int r = 1; r <= LineCount; ++r)
        if (Link(lStoredGroup, r) != Cell(cGroup, r))
            rows << r;
    int failed = 0;
    // With no differing rows nothing is sent and the result counts as kept, so the flag is still
    // cleared.
    const bool kept = rows.isEmpty() || RunInSaveGroup([&] {
        for (int r : rows) {
            QVariant result = -1;
            if (!DataModule1->TryCall(disp::SaveCollateGroupNo, GetOperatorID(), company, Link(lDetailID, r).toLongLong(), Cell(cGroup, r).toInt(),
                                      Cell(cMemo, r), Link(lTable, r), Var(result))
                || result.toInt() < 0) {
                failed = r;
                return false;
            }
        }
        return true;
    });
    if (!kept && !failed)
        failed = rows.first();
    if (failed) {
        errorBox(QStringLiteral("组号保存失败：第 %1 行（%2）没有保存，本次的组号都未保存。").arg(failed).arg(Cell(2, failed)));
        return false;
    }
    // Brings the stored number level with the visible one, which also replaces the "*" set by
    // tbAddClick; a second save would then find nothing to send.
    for (int r : rows)
        SetLink(lStoredGroup, r, Cell(cGroup, r));
    GroupsChanged = false;
    return true;
}

// True means the caller may go on: nothing was changed, the save succeeded, or the user chose not
// to save. Cancel and a failed save both give false, and the caller must then leave the lines as
// they are.
bool TfrmQueryComeAndGoClientCollate::askToSave()
{
    if (!Modified)
        return true;
    const QString a = ShowMsg(QString(), QStringLiteral("数据已经改变，保存数据否？"), QStringLiteral("myyesnocancel"), QString(),
                              QStringLiteral("question"));
    if (a == kYes) {
        if (!SaveMarks())
            return false;
        Modified = false;
        return true;
    }
    return a == kNo;
}

// Serves the toolbar button and a double click alike, and acts by the current column: the first
// columns open the bill, the group column opens the group dialog, and the two invoice columns fill
// or clear the invoiced amount.
void TfrmQueryComeAndGoClientCollate::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    const int row = MainGrid->Row();
    // A row without a bill date is a blank filler row.
    if (Cell(1, row).trimmed().isEmpty())
        return;
    const int col = MainGrid->GetCurColID();
    if (col <= 5) {
        if (!OpenBillProc) {
            ShowNotAvailable(QStringLiteral("查看凭证"));
            return;
        }
        OpenBillProc(nullptr, Link(lBillType, row).toInt(), Link(lBillID, row).toInt(), QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
    } else if (col == cGroup) {
        tbAddClick();
    } else if ((col == cInvoiced || col == cNotInvoiced)
               && CollateCellEditable(cInvoiced, IsWareLine(row), Link(lState, row), Cell(cMark, row) == QStringLiteral("√"))) {
        // On the invoiced column the open amount is taken over, on the uninvoiced column the
        // invoiced amount becomes 0. For a line of 500 with nothing invoiced, a double click on
        // the first gives 500 and 0; the call below recalculates the rest.
        SetCell(cInvoiced, row, col == cInvoiced ? Cell(cNotInvoiced, row) : QStringLiteral("0"));
        MainGridSelectCell(col, row);
    }
}

void TfrmQueryComeAndGoClientCollate::tbAddClick()
{
    TfrmBaseQueryForm::tbAddClick();
    const int row = MainGrid->Row();
    if (row < 1 || row > LineCount)
        return;
    TCollateGroupChoice choice;
    if (!EditSetGroupID(Cell(cGroup, row).toInt(), Cell(cMemo, row), choice))
        return;
    bool ok = false;
    // Text that is not a whole number is refused here, before any row is touched.
    const int group = choice.GroupText.trimmed().toInt(&ok);
    if (!ok) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("组号设置错误！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    // Group 0 takes the line out of its group and is written as an empty text, just as a load
    // shows it.
    const QString groupText = group == 0 ? QString() : QString::number(group);
    const QString bill = Link(lBillID, row);
    // Choice 1 applies the group and memo to every line of the same bill; any other choice changes
    // the current row only.
    for (int r = 1; r <= LineCount; ++r) {
        if (r != row && (choice.Choice != 1 || Link(lBillID, r) != bill))
            continue;
        SetCell(cGroup, r, groupText);
        SetCell(cMemo, r, choice.Memo);
        // The memo goes with the group: a line the dialog wrote is stored even when only its
        // memo changed.
        SetLink(lStoredGroup, r, QStringLiteral("*"));
    }
    GroupsChanged = true;
    SaveGroupNos();
    // Fetches the lines again, so group balances, colours and numbers come from what the server
    // now holds.
    LoadCollateRows(ClientID, true, true);
}

// Asks for one invoice total and spreads it over the goods lines of the whole list.
void TfrmQueryComeAndGoClientCollate::tbAllClick()
{
    const int current = MainGrid->Row();
    if (current < 1 || current > LineCount)
        return;
    QList<TInvoiceLine> lines;
    // All lines go into the list, other accounts too, so that entry r - 1 of the result still
    // belongs to row r.
    for (int r = 1; r <= LineCount; ++r)
        lines << TInvoiceLine{IsWareLine(r), StrToFloatDef0(Cell(cInvoiced, r)), StrToFloatDef0(Cell(cNotInvoiced, r))};
    QString value = amount(SuggestedInvoiceTotal(lines));
    if (InputFloatBox(2, QStringLiteral("开票金额"), QStringLiteral("请输入开票金额："), value) != 1)
        return;
    const QList<double> spread = SpreadInvoiceTotal(StrToFloatDef0(value), lines);
    MainGrid->SetCol(MainGrid->IndexOfColID(cInvoiced));
    for (int r = 1; r <= LineCount; ++r) {
        // The row has to be current before MainGridSelectCell runs, because that finishes the
        // grid's current row and so recalculates the open amount of row r.
        MainGrid->SetRow(r);
        if (IsWareLine(r))
            SetCell(cInvoiced, r, amount(spread[r - 1]));
        MainGridSelectCell(cInvoiced, r);
    }
    leaveRow(MainGrid->Row());
}

// Switches the goods lines of the current bill between fully invoiced and not invoiced, each line
// judged by itself.
void TfrmQueryComeAndGoClientCollate::tbConversionClick()
{
    const int current = MainGrid->Row();
    if (current < 1 || current > LineCount)
        return;
    const QString bill = Link(lBillID, current);
    MainGrid->SetCol(MainGrid->IndexOfColID(cInvoiced));
    for (int r = 1; r <= LineCount; ++r) {
        if (!IsWareLine(r) || Link(lBillID, r) != bill)
            continue;
        // The larger side decides the direction. With 500 open and 0 invoiced, the first click
        // makes it 500 invoiced; the next finds 0 against 500 and turns it back. The open amount
        // is then worked out again by leaveRow.
        if (StrToFloatDef0(Cell(cNotInvoiced, r)) > StrToFloatDef0(Cell(cInvoiced, r))) {
            SetCell(cInvoiced, r, Cell(cNotInvoiced, r));
            SetCell(cNotInvoiced, r, QString());
        } else {
            SetCell(cNotInvoiced, r, Cell(cInvoiced, r));
            SetCell(cInvoiced, r, QString());
        }
        MainGrid->SetRow(r);
        MainGridSelectCell(cInvoiced, r);
    }
    leaveRow(MainGrid->Row());
}

void TfrmQueryComeAndGoClientCollate::tbAnalyseClick()
{
    // Cleared first, so that when no balances come back the cells are blank rather than showing
    // old figures.
    for (int r = 1; r <= LineCount; ++r)
        SetCell(cBalance, r, QString());
    CalcRunningBalance(ClientID, LineCount);
}

void TfrmQueryComeAndGoClientCollate::tbDateClick()
{
    // Works on copies: if the date dialog or the save question is cancelled, the form keeps its
    // period and its lines.
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("往来对账"), from, to, false) || !askToSave())
        return;
    // Only the first ten characters, the date part, are kept; the query, the balances and the
    // window title all use these texts.
    DateFrom = from.left(10);
    DateTo = to.left(10);
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    LoadCollateRows(ClientID, true, true);
}

void TfrmQueryComeAndGoClientCollate::tbRefreshClick()
{
    if (askToSave())
        LoadCollateRows(ClientID, true, true);
}

void TfrmQueryComeAndGoClientCollate::tbSaveClick()
{
    // Modified stays set after a failed save, so closing or reloading will ask again.
    if (Modified && SaveMarks())
        Modified = false;
}

void TfrmQueryComeAndGoClientCollate::cbxCompanyChange()
{
    // The load reads the company anew. The reversal filter is passed along so that the choice in
    // its combo still holds.
    if (askToSave())
        LoadCollateRows(ClientID, true, cbxFiltrateRed->currentIndex() != 1);
}

void TfrmQueryComeAndGoClientCollate::cmbCompareLimitChange()
{
    // The server applies the mark filter, so the lines have to be fetched again rather than hidden
    // in the grid.
    if (askToSave())
        LoadCollateRows(ClientID, true, true);
}

void TfrmQueryComeAndGoClientCollate::cbxFiltrateRedChange()
{
    if (askToSave())
        LoadCollateRows(ClientID, true, cbxFiltrateRed->currentIndex() != 1);
}

void TfrmQueryComeAndGoClientCollate::tbListClick()
{
    // Unsaved edits are settled before the list of uninvoiced bills opens for the same partner and
    // company.
    if (!askToSave())
        return;
    QString company;
    GetCompanyID(company);
    ShowQueryNoMakeInvoice(ClientID, company);
}

void TfrmQueryComeAndGoClientCollate::edtClientNameDblClick()
{
    QString company;
    GetCompanyID(company);
    TPickedRecord r;
    // The partner is picked first and the save question comes after, so cancelling the picker
    // costs no question. Either refusal leaves the current lines in place.
    if (!PickOneRecord(QLatin1Char('B'), 17, company, r) || !askToSave())
        return;
    // A picked record without an ID means all partners.
    LoadCollateRows(r.SelfID.trimmed().isEmpty() ? QStringLiteral("00000") : r.SelfID.trimmed(), true, true);
}

// A refresh request posted as an event takes the same path as the toolbar button, including the
// question about unsaved edits.
bool TfrmQueryComeAndGoClientCollate::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        tbRefreshClick();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

bool TfrmQueryComeAndGoClientCollate::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtClientName && e->type() == QEvent::MouseButtonDblClick) {
        edtClientNameDblClick();
        // The event ends here, so the edit does not select a word on the double click.
        return true;
    }
    return TfrmBaseQueryForm::eventFilter(o, e);
}

void TfrmQueryComeAndGoClientCollate::closeEvent(QCloseEvent* e)
{
    // Unsaved reconciliation is stored first; a failed save keeps the form open with its changes.
    if (!askToSave()) {
        e->ignore();
        return;
    }
    TfrmBaseQueryForm::closeEvent(e);
}

// Takes the partner and the dates, asking for whichever it needs, and does the first load. It
// returns false when a dialog is cancelled; a period without lines still returns true, with an
// empty grid.
bool TfrmQueryComeAndGoClientCollate::Open(int AModule, const QString& AClientID, const QString& CompanyID, const QString& AFilterValue)
{
    Module = AModule;
    ModuleID = AModule;
    FilterValue = AFilterValue;
    LoadCompanyList(CompanyID);
    cmbCompareLimit->setCurrentIndex(0);
    cbxFiltrateRed->setCurrentIndex(0);
    // The saved column layout is applied before the load, which looks up the columns' positions
    // when it writes the rows.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, FormTitle);
    QString client = AClientID.trimmed();
    if (client.isEmpty()) {
        QString company;
        GetCompanyID(company);
        TPickedRecord r;
        if (!PickOneRecord(QLatin1Char('B'), 17, company, r))
            return false;
        client = r.SelfID.trimmed().isEmpty() ? QStringLiteral("00000") : r.SelfID.trimmed();
    }
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("往来对账"), from, to, false))
        return false;
    DateFrom = from.left(10);
    DateTo = to.left(10);
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    Opened = true;
    LoadCollateRows(client, true, true);
    // Set only after the first load, so selection events up to this point cannot mark the fresh
    // lines as modified.
    Loaded = true;
    return true;
}

void ShowQueryComeAndGoClientCollate(int Module, const QString& ClientID, const QString& CompanyID, const QString& FilterValue)
{
    auto* f = new TfrmQueryComeAndGoClientCollate;
    // The lambda holds copies of the arguments, so they stay valid whenever it is run.
    ShowOpenedQueryForm(f, [=] { return f->Open(Module, ClientID, CompanyID, FilterValue); });
}
