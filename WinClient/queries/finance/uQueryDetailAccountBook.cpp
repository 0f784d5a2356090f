/*
 * Shows a detail account book for an account, client, staff member or ware, one line per booking
 * with a running balance where the book has one. OpenBook asks for the range, LoadBookRows has the
 * server prepare the rows and opens MemoDataSet on them, and FillBook turns them into grid rows by
 * the Layout that BookLayout chooses from kind, mode and ids. Balances are worked out backwards
 * from the closing balance the server gives for DateTo. The check box and the two lists refill the
 * grid from the rows already loaded, while a refresh loads them again. LinkGrid remembers the
 * record number behind a grid row, which is how the bill of a line is found.
 */
#include "uQueryDetailAccountBook.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uResultCode.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPointer>

namespace {

// Tells the user that the book totals a whole class; OpenBook shows it when the chosen layout asks
// for it.
void classMessage()
{
    ShowMsg(QStringLiteral("提示"), QStringLiteral("本明细显示的是合计账本, 请注意!"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

// A blank id and the root "00000" both mean that the book is not narrowed by this id.
bool isAll(const QString& id) { return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("00000"); }

} // namespace

TfrmQueryDetailAccountBook::TfrmQueryDetailAccountBook()
{
    setObjectName(QStringLiteral("frmQueryDetailAccountBook"));
    FormTitle = QStringLiteral("明细账本");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    TreeView->setVisible(false);
    tbEdit->ShowAs(QStringLiteral("查看单据"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    // Holds the booked rows for as long as the form lives, so that filters can be changed and
    // bills opened without loading again.
    MemoDataSet = new TClientDataSet(this, QStringLiteral("MemoDataSet"));
    MemoDataSet->ProviderName = QStringLiteral("MemoProvider");
    if (DataModule1)
        MemoDataSet->RemoteServer = DataModule1->ComConnect;
    ShowDataSet = MemoDataSet;
    auto label = [this](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    ClientInfo_Label = label("ClientInfo_Label", QStringLiteral("往来单位："));
    Bname_Label = label("Bname_Label");
    Ktype_Label = label("Ktype_Label", QStringLiteral("仓库名称："));
    Kname_Label = label("Kname_Label");
    Otype_Label = label("Otype_Label", PosName + QStringLiteral("名称："));
    Oname_Label = label("Oname_Label", PosName + QStringLiteral("名称"));
    SumTo_Label = label("SumTo_Label", QStringLiteral("此前余额："));
    Tname_Label = label("Tname_Label");
    WareCode_Label = label("WareCode_Label", QStringLiteral("商品编号："));
    WareCode_Edit = new QLineEdit(this);
    WareCode_Edit->setObjectName(QStringLiteral("WareCode_Edit"));
    WareCode_Edit->setReadOnly(true);
    WareCode_Edit->setMaximumWidth(140);
    // The ware code is shown for books of a ware alone; showLabels turns it on when needed.
    WareCode_Label->setVisible(false);
    WareCode_Edit->setVisible(false);
    Label1 = label("Label1", QStringLiteral("红冲过滤"));
    ComboBoxSet = new QComboBox(this);
    ComboBoxSet->setObjectName(QStringLiteral("ComboBoxSet"));
    ComboBoxSet->addItems({QStringLiteral("全部单据"), QStringLiteral("过滤红冲")});
    chkAll = new QCheckBox(QStringLiteral("显示全部"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkAll->setChecked(true);
    lblFiltrate = label("lblFiltrate", QStringLiteral("预收类型"));
    cbxFiltrate = new QComboBox(this);
    cbxFiltrate->setObjectName(QStringLiteral("cbxFiltrate"));
    cbxFiltrate->addItems({QStringLiteral("全部"), QStringLiteral("储值预收"), QStringLiteral("预收账款")});
    // Inserting before the last item of the title row keeps the widgets in the order listed and
    // the last item at the end.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : std::initializer_list<QWidget*>{ClientInfo_Label, Bname_Label, Ktype_Label, Kname_Label, Otype_Label, Oname_Label,
                                                          WareCode_Label, WareCode_Edit, SumTo_Label, Tname_Label, Label1, ComboBoxSet,
                                                          lblFiltrate, cbxFiltrate, chkAll})
            tl->insertWidget(tl->count() - 1, w);
    // Positions are shown only where the account set uses them.
    QVariant usePos;
    GetServerConfig(QStringLiteral("UsePos"), QString(), usePos);
    // Anything but the exact text "True" hides the position widgets, and so does a setting that
    // could not be read.
    if (usePos.toString() != QLatin1String("True")) {
        Otype_Label->setVisible(false);
        Oname_Label->setVisible(false);
        tbClient->setVisible(false);
    }
    MainGrid->SetHeaderHeight(30);
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    // Return opens the bill and Escape closes the form, with Key set to 0 to mark it as used.
    // Other keys go on to the handler of the base form.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            tbEditClick();
            Key = 0;
            return;
        }
        if (Key == Qt::Key_Escape) {
            close();
            Key = 0;
            return;
        }
        MainGridKeyDown(Key, Shift);
    };
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    // The signals clicked and activated come from the user's actions, not from setChecked or
    // setCurrentIndex. OpenBook can therefore reset the lists without starting a refill before the
    // data is there.
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAllClick(); });
    connect(ComboBoxSet, &QComboBox::activated, this, [this] { ComboBoxSetChange(); });
    connect(cbxFiltrate, &QComboBox::activated, this, [this] { ComboBoxSetChange(); });
    resize(1100, 600);
}

// Looks up the names for the labels and the node counts that BookLayout needs to tell a class from
// a single member. It has to run before the layout is chosen.
void TfrmQueryDetailAccountBook::ResolveBookNames()
{
    // GetBasicLongNames replaces the ids passed in by its results, so copies are handed over and
    // the form keeps its ids. With 'N' the results are names, with 'S' the node counts.
    QString a = AccountID, p = WareID, b = ClientID, e = StaffID, d = DeptID, k = StoreID;
    GetBasicLongNames(a, p, b, e, d, k, QLatin1Char('N'));
    AccountName = a;
    WareName = p;
    PartnerName = b;
    StaffName = e;
    DeptName = d;
    StoreName = k;
    GetCodeName(QStringLiteral("AAAAAFT"), WareID, WareCode);
    QString sa = AccountID, sp = WareID, sb = ClientID, se = StaffID, sd = DeptID, sk = StoreID;
    GetBasicLongNames(sa, sp, sb, se, sd, sk, QLatin1Char('S'));
    // An id that stands for all counts as 0, so that the unrestricted book is not taken for the
    // book of a class. Text that is not a number also becomes 0 through toInt.
    PartnerNodeSum = isAll(ClientID) ? 0 : sb.toInt();
    WareNodeSum = isAll(WareID) ? 0 : sp.toInt();
    StaffNodeSum = isAll(StaffID) ? 0 : se.toInt();
    // The position is not among the ids of GetBasicLongNames and is looked up separately; without
    // one the text says that all positions are meant.
    if (!PositionID.trimmed().isEmpty() && PositionID.trimmed() != QLatin1String("00000"))
        GetLongName(QStringLiteral("AAAAADI"), PositionID, PositionName);
    else
        PositionName = QStringLiteral("全部") + PosName;
}

// The old rows are closed first, so after any failure MemoDataSet stays closed. The callers run
// FillBook just on true.
bool TfrmQueryDetailAccountBook::LoadBookRows()
{
    MemoDataSet->Close();
    if (!DataModule1)
        return false;
    QVariant result = 0;
    if (!DataModule1->TryCall(disp::QueryDetailAccountBook, GetOperatorID(), CompanyID, QString(Kind), QString::number(Mode), AccountID,
                              WareID, ClientID, StaffID, StoreID, PositionID, DeptID, ExtraID, PeriodText, DateFrom, DateTo, Var(result)))
        return false;
    // The call going through is not enough: the server's own result code must pass too before the
    // rows are opened.
    if (!CheckResultCode(result.toInt()))
        return false;
    MemoDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(MemoDataSet);
}

// Asks for up to three closing figures as of DateTo. What they stand for depends on the balance
// kind of the layout, and the ids that play no part in that kind are left empty. Without a data
// module the three zeros are returned.
QList<double> TfrmQueryDetailAccountBook::closingBalance()
{
    QVariant v1 = 0.0, v2 = 0.0, v3 = 0.0;
    const QString kind = Layout.BalanceKind;
    QString account, ware, client, staff, store;
    if (kind == QLatin1String("Account"))
        account = AccountID;
    else if (kind == QLatin1String("Client")) {
        // Of the books with a client balance, B1 is measured on the receivables account and the
        // others on the advance receipts account.
        account = Layout.Variant == TBookVariant::B1 ? ACCOUNT_SHOULD_RECEIVE_ID : ACCOUNT_PREPARE_RECEIVE_ID;
        client = ClientID;
    } else if (kind == QLatin1String("Person")) {
        account = ACCOUNT_SHOULD_RECEIVE_ID;
        client = ClientID;
        staff = StaffID;
    } else if (kind == QLatin1String("Ware")) {
        account = ACCOUNT_STOCK_GOODS_ID;
        ware = WareID;
        store = StoreID;
    } else if (kind == QLatin1String("BorrowLend") || kind == QLatin1String("Maintain")) {
        // Both kinds are counted on the stock account by ware and store; lending adds the client,
        // since the goods are out with one.
        account = ACCOUNT_STOCK_GOODS_ID;
        ware = WareID;
        store = StoreID;
        if (kind == QLatin1String("BorrowLend"))
            client = ClientID;
    } else {
        client = ClientID;
    }
    if (DataModule1)
        DataModule1->TryCall(disp::GetClientAccountBalance, GetOperatorID(), CompanyID, kind, account, ware, client, staff, store, PositionID,
                             DateTo, Var(v1), Var(v2), Var(v3));
    return {v1.toDouble(), v2.toDouble(), v3.toDouble()};
}

// Rebuilds the whole grid from MemoDataSet. The order is fixed by what depends on what: names and
// node counts, layout, columns, rows, balances, cell texts, masking, and last the labels, which
// show the balance found on the way.
void TfrmQueryDetailAccountBook::FillBook()
{
    ResolveBookNames();
    MainGrid->ClearData();
    MainGrid->SetColCount(1);
    Layout = BookLayout(Kind, Mode, AccountID, PartnerNodeSum, WareNodeSum, StaffNodeSum);
    // Just the closing bracket is added here, so WindowCaption has to end with the opening one.
    // The saved column layout is looked up by the text before that bracket.
    if (!Layout.WindowCaption.isEmpty())
        setWindowTitle(Layout.WindowCaption + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
    lblCaption->setText(Layout.Title);
    PreviousBalance = 0;
    // Without columns there is nothing to show for this kind and mode; the labels are still
    // updated so that none remain from an earlier book.
    if (Layout.Columns.isEmpty()) {
        MainGrid->SetRowCount(28);
        showLabels();
        return;
    }
    MainGrid->InitColumns(int(Layout.Columns.size()), {}, Layout.Columns);
    for (int c = 0; c < Layout.Columns.size(); ++c) {
        TGridCol* col = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c));
        switch (Layout.ColKinds.value(c)) {
        case bcMoney: col->SetControlType(ctCurrency); break;
        case bcQuantity: col->SetDataTypePro(dpQuantity); break;
        case bcPrice: col->SetDataTypePro(dpPrice); break;
        default: break;
        }
        col->SetReadOnly(true);
    }
    // A running balance already contains the lines above it, so adding the column up in the footer
    // would give a meaningless sum.
    if (Layout.BalanceCol >= 0)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(Layout.BalanceCol))->ColSumFooter = false;
    // Link column 1 takes the record number, 2 the discount and 3 the bill type; the last two are
    // filled for B1.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(4);

    // The rows, in the server's order; the filter of the two lists applies.
    MemoDataSet->SetFilter(BuildRowFilter(cbxFiltrate->isVisible() ? cbxFiltrate->currentIndex() : 0, ComboBoxSet->currentIndex()));
    MemoDataSet->SetFiltered(true);
    QList<TBookRow> rows;
    QList<int> recNos;
    if (MemoDataSet->Active()) {
        rows.reserve(MemoDataSet->RecordCount());
        recNos.reserve(MemoDataSet->RecordCount());
    }
    // The check box concerns client books alone; for other kinds its state is ignored and nothing
    // is held back because of it.
    const bool showAll = chkAll->isChecked() || Kind != QLatin1Char('B');
    // Each field is looked up by name once, not on every row.
    QHash<QString, TField*> fields;
    // A name that is not in the data set is cached as well and reads as no value, so a layout may
    // ask for fields that this book lacks.
    auto field = [&](const QString& name) {
        auto it = fields.find(name);
        if (it == fields.end())
            it = fields.insert(name, MemoDataSet->FindField(name));
        // Decoded once; a null reads as no value.
        const QVariant v = it.value() ? it.value()->Value() : QVariant();
        return v.isNull() ? QVariant() : v;
    };
    auto wareName = [](const QString& id) {
        QString n;
        GetLongName(QStringLiteral("AAAAAFT"), id, n);
        return n;
    };
    for (MemoDataSet->First(); MemoDataSet->Active() && !MemoDataSet->Eof(); MemoDataSet->Next()) {
        // The line number comes from the rows kept so far, so a skipped record leaves no gap:
        // after 2 kept rows the next one is still tried as number 3.
        TBookRow r = BookRow(Layout, int(rows.size()) + 1, field, showAll, wareName);
        if (r.Skip)
            continue;
        rows << r;
        // The recNos list runs parallel to rows. With records 1, 2 and 3 of which 2 is skipped,
        // grid row 2 must lead to record 3, so the grid row cannot serve as the record number.
        recNos << MemoDataSet->RecNo();
    }
    // The server gives the balance at the end of the period. Stepping back from it through the
    // rows fills in the running balances and leaves the one before the first row: a closing 100
    // after movements of 30 and 20 means 50 before. Stock books use all three closing figures.
    if (Layout.Variant == TBookVariant::P) {
        const QList<double> v = closingBalance();
        PreviousBalance = StepStockBalanceBack(Layout, rows, v.value(0), v.value(1), v.value(2));
    } else if (Layout.BalanceCol >= 0 || Layout.Variant == TBookVariant::G) {
        // A G book without a balance column starts from 0 and does not ask the server for a
        // closing figure.
        double closing = 0, refer = 0;
        if (Layout.BalanceCol >= 0) {
            const QList<double> v = closingBalance();
            // BalanceValue counts from 1, so 2 picks the second of the three figures. A number
            // outside the list gives 0 instead of an access past its end.
            closing = v.value(Layout.BalanceValue - 1);
            // Just the closing figure changes its sign; the reference figure is passed on as it
            // came.
            if (Layout.NegateBalance)
                closing = -closing;
            refer = v.value(1);
        }
        PreviousBalance = StepBalanceBack(Layout, rows, closing, refer);
    }
    MainGrid->BeginUpdate();
    // One row is added for the heading: 60 bookings need 61 rows.
    MainGrid->SetRowCount(std::max(28, int(rows.size()) + 1));
    // Each row is written whole into the emptied grid, its cells at their columns' places.
    const int width = std::max(MainGrid->ColCount(), 0);
    // Translates a column id into its place in the grid, as the two need not be equal. A place of
    // -1 marks a column that is not found, and its text is left out.
    std::vector<int> at(size_t(Layout.Columns.size()), -1);
    for (int c = 0; c < Layout.Columns.size(); ++c)
        at[size_t(c)] = MainGrid->IndexOfColID(c);
    for (int i = 0; i < rows.size(); ++i) {
        const int row = i + 1;
        std::vector<QString> cells(static_cast<size_t>(width));
        for (int c = 0; c < rows[i].Cells.size() && c < int(at.size()); ++c)
            if (const int pos = at[size_t(c)]; pos >= 0 && pos < width)
                cells[size_t(pos)] = rows[i].Cells[c];
        MainGrid->SetRowTexts(row, std::move(cells));
        // The font is set for black rows as well, so a row that was red in the previous fill does
        // not keep its colour.
        MainGrid->SetRowFont(row, TGridFont(MainGrid->Font(), rows[i].Red ? QColor(Qt::red) : QColor(Qt::black)));
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            // Stores the record behind this line for tbEditClick. It stays valid as long as the
            // data set keeps the same rows and filter, which is why each fill writes it anew.
            l->SetCellByColID(1, row, QString::number(recNos[i]));
            if (Layout.Variant == TBookVariant::B1) {
                l->SetCellByColID(2, row, QString::number(rows[i].Discount));
                l->SetCellByColID(3, row, QString::number(rows[i].BillType));
            }
        }
        // The two tints belong to the legend that showLabels prints for this book: green for
        // settlement bills and yellow for return bills.
        if (Layout.Variant == TBookVariant::N) {
            if (rows[i].BillType == 156)
                MainGrid->SetRowColor(row, QColor(232, 255, 236));
            else if (rows[i].BillType == 157)
                MainGrid->SetRowColor(row, QColor(0xFF, 0xFF, 0xE1));
        }
    }
    if (Layout.Variant == TBookVariant::N) {
        MainGrid->SetDrawZebra(true);
        MainGrid->SetZebraColor(QColor(249, 249, 249));
    }
    // Costs are masked for those who may not see them, on the book's rows (the empty rows below
    // stay empty).
    if (!CheckRight(529, 1, false)) {
        // These are column ids of the respective layouts, so a column added or moved in BookLayout
        // must be followed up here. For the remaining variants the list stays empty and nothing is
        // masked.
        QList<int> masked;
        if (Layout.Variant == TBookVariant::P)
            masked = {19, 20, 21};
        else if (Layout.Variant == TBookVariant::Moves && Kind == QLatin1Char('I'))
            masked = {17};
        else if (Layout.Variant == TBookVariant::Z)
            masked = {10};
        for (int c : masked) {
            // Masking starts at row 1 and may reach into the padding, which is why the rows after
            // the last booking are cleared afterwards. With 5 bookings the clearing starts at row
            // 6. The reverse order would leave masks on the empty rows.
            MaskGridColumn(*MainGrid, c, 1);
            ClearGridColumn(*MainGrid, c, int(rows.size()) + 1);
        }
    }
    // Reference quantities are hidden for good where the account set keeps none.
    if (FirstFill && !GetSysConfig(24)) {
        // OpenBook and refill both set FirstFill again, because each fill creates the columns anew
        // and the reference columns would otherwise come back.
        FirstFill = false;
        // The loop stops at 1, so the first column is not considered whatever its caption says.
        for (int c = MainGrid->ColCount() - 1; c >= 1; --c) {
            TGridCol* col = MainGrid->GridCols()->Items(c);
            if (col->GetCaptionText(QStringLiteral("|")).contains(QStringLiteral("参考"))) {
                col->IsSystemID = true;
                MainGrid->HideColumn(c);
            }
        }
    }
    MainGrid->EndUpdate();
    showLabels();
}

// Labels that change with the book are hidden first, and the variant then turns on those it needs,
// so nothing remains from an earlier layout. The position labels are not in the hidden set: their
// visibility was decided in the constructor.
void TfrmQueryDetailAccountBook::showLabels()
{
    for (QWidget* w : std::initializer_list<QWidget*>{ClientInfo_Label, Bname_Label, Ktype_Label, Kname_Label, SumTo_Label, Tname_Label,
                                                      WareCode_Label, WareCode_Edit})
        w->setVisible(false);
    auto show = [](QLabel* l, QLabel* v, const QString& caption, const QString& value) {
        l->setText(caption);
        v->setText(value);
        l->setVisible(true);
        v->setVisible(true);
    };
    const QString previous = RoundToKindStr(3, PreviousBalance);
    switch (Layout.Variant) {
    case TBookVariant::A1:
        show(ClientInfo_Label, Bname_Label, QStringLiteral("账户名称："), AccountName);
        show(SumTo_Label, Tname_Label, QStringLiteral("此前余额："), previous);
        break;
    case TBookVariant::B1:
    case TBookVariant::B3:
        show(ClientInfo_Label, Bname_Label, QStringLiteral("往来单位："), PartnerName);
        show(SumTo_Label, Tname_Label, QStringLiteral("此前余额："), previous);
        break;
    case TBookVariant::B5:
        show(ClientInfo_Label, Bname_Label, QStringLiteral("往来单位:"), PartnerName);
        // The staff member is named just when one was found; the client alone is enough for this
        // book.
        if (!StaffName.isEmpty())
            show(Ktype_Label, Kname_Label, QStringLiteral("经手人:"), StaffName);
        break;
    case TBookVariant::E1:
        show(ClientInfo_Label, Bname_Label, QStringLiteral("往来单位:"), PartnerName);
        show(Ktype_Label, Kname_Label, QStringLiteral("经手人:"), StaffName);
        show(SumTo_Label, Tname_Label, QStringLiteral("此前余额:"), previous);
        break;
    case TBookVariant::E2:
        show(ClientInfo_Label, Bname_Label, QStringLiteral("往来单位:"), PartnerName);
        show(Ktype_Label, Kname_Label, QStringLiteral("经手人:"), StaffName);
        break;
    case TBookVariant::C1:
    case TBookVariant::W1:
        show(ClientInfo_Label, Bname_Label, QStringLiteral("单位名称："), PartnerName);
        show(SumTo_Label, Tname_Label, QStringLiteral("此前余额："), previous);
        break;
    case TBookVariant::P:
        show(ClientInfo_Label, Bname_Label, QStringLiteral("商品名称："), WareName);
        WareCode_Label->setVisible(true);
        WareCode_Edit->setVisible(true);
        WareCode_Edit->setText(WareCode);
        // The store the book is of; all of them when none is named.
        show(Ktype_Label, Kname_Label, QStringLiteral("仓库名称："), isAll(StoreID) ? QStringLiteral("全部仓库") : StoreName);
        // Just the text is set here, so the label stays hidden where positions are not in use.
        Oname_Label->setText(PositionName);
        show(SumTo_Label, Tname_Label, QStringLiteral("此前余额："), previous);
        break;
    case TBookVariant::Moves:
    case TBookVariant::Z:
        // These books run either by client or by ware: a particular client takes the title,
        // otherwise the ware with its code does.
        if (!isAll(ClientID))
            show(ClientInfo_Label, Bname_Label, QStringLiteral("单位名称："), PartnerName);
        else {
            show(ClientInfo_Label, Bname_Label, QStringLiteral("商品名称："), WareName);
            WareCode_Label->setVisible(true);
            WareCode_Edit->setVisible(true);
            WareCode_Edit->setText(WareCode);
        }
        break;
    case TBookVariant::L:
    case TBookVariant::X:
        show(SumTo_Label, Tname_Label, QStringLiteral("此前库存："), previous);
        break;
    case TBookVariant::N:
        show(ClientInfo_Label, Bname_Label, QStringLiteral("单位名称："), PartnerName);
        // The position label is reused for the colour legend of this book and is shown even where
        // positions are not in use.
        Otype_Label->setVisible(true);
        Otype_Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Otype_Label->setText(QStringLiteral("浅绿色：代表结算单据  浅黄色：代表退货单据  白色：代表原单据"));
        break;
    default: break;
    }
}

// Returns false when the range is cancelled or the rows cannot be loaded, which tells
// ShowOpenedQueryForm to give up the form.
bool TfrmQueryDetailAccountBook::OpenBook()
{
    ComboBoxSet->setCurrentIndex(0);
    chkAll->setVisible(Kind == QLatin1Char('B'));
    // The choice by type of advance makes sense for a client book on the advance receipts account
    // alone; elsewhere both widgets are hidden and the list is set to show everything.
    const bool advance = Kind == QLatin1Char('B') && AccountID.trimmed() == ACCOUNT_PREPARE_RECEIVE_ID;
    lblFiltrate->setVisible(advance);
    cbxFiltrate->setVisible(advance);
    cbxFiltrate->setCurrentIndex(0);
    FirstFill = true;
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, false))
        return false;
    // Keeps the ten characters of yyyy-MM-dd and drops a time that may follow, so titles, printing
    // and server calls all use the plain date.
    DateFrom = from.left(10);
    DateTo = to.left(10);
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    // Override cursors are stacked, so this one needs exactly one restore; there must be no return
    // between the two calls.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = LoadBookRows();
    if (loaded) {
        FillBook();
        // The layout is looked up by the title without its dates, so that "X【a至b】" and other
        // ranges share the entry "X". FillBook must have run before, as it sets both the title and
        // the columns.
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(MainGrid, windowTitle().section(QStringLiteral("【"), 0, 0));
    }
    QApplication::restoreOverrideCursor();
    // The message waits until the normal cursor is back, because it stops for the user's answer.
    if (loaded && Layout.ClassMessage)
        classMessage();
    return loaded;
}

// Rebuilds the grid from the rows already loaded, under the filters now chosen. The bookings are
// not fetched again, though closingBalance may still ask the server.
void TfrmQueryDetailAccountBook::refill()
{
    FirstFill = true;
    FillBook();
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, windowTitle().section(QStringLiteral("【"), 0, 0));
}

// Loads the same range again without asking. If that fails, the old lines stay on screen while
// MemoDataSet is closed, and tbEditClick then does nothing because it checks for an active data
// set.
void TfrmQueryDetailAccountBook::RefreshMessage()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (LoadBookRows())
        refill();
    QApplication::restoreOverrideCursor();
}

bool TfrmQueryDetailAccountBook::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        RefreshMessage();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// The check box changes which rows BookRow marks as skipped, so numbers, record links and balances
// all have to be worked out again.
void TfrmQueryDetailAccountBook::chkAllClick() { refill(); }

void TfrmQueryDetailAccountBook::ComboBoxSetChange() { refill(); }

void TfrmQueryDetailAccountBook::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    const int row = MainGrid->Row();
    // Rows below the last booking have no number and lead to no bill.
    if (MainGrid->GetCells(0, row).trimmed().isEmpty() || !MainGrid->LinkGrid())
        return;
    const int recNo = MainGrid->LinkGrid()->GetCellByColID(1, row).toInt();
    // Record numbers start at 1, so 0 also covers a link cell that is empty or not a number.
    if (recNo <= 0 || !MemoDataSet->Active())
        return;
    // The data set is moved to the remembered record first, since both bill fields are read from
    // its current row.
    MemoDataSet->SetRecNo(recNo);
    const int bill = MemoDataSet->FieldByName(QStringLiteral("BillID"))->AsInteger();
    const int type = MemoDataSet->FieldByName(QStringLiteral("BILLTYPE"))->AsInteger();
    // The bill form is reached through a procedure pointer that may be unset; the user is then
    // told instead.
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    OpenBillProc(this, type, bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

void ShowQueryDetailAccountBook(int Module, QChar Kind, int Mode, const QString& AccountID, const QString& WareID,
                                const QString& ClientID, const QString& StaffID, const QString& StoreID, const QString& DeptID,
                                const QString& ExtraID, const QString& PeriodText, const QString& PositionID, const QString& CompanyID)
{
    // The right is checked before the form is created, so a refusal leaves nothing to clean up.
    if (!CheckRight(496, 1, true))
        return;
    auto* f = new TfrmQueryDetailAccountBook;
    f->Module = Module;
    f->ModuleID = Module;
    f->Kind = Kind;
    f->Mode = Mode;
    // The ids are trimmed once here, so that they reach the server and BookLayout without padding.
    // No dates are taken from the caller; OpenBook asks for them.
    f->AccountID = AccountID.trimmed();
    f->WareID = WareID.trimmed();
    f->ClientID = ClientID.trimmed();
    f->StaffID = StaffID.trimmed();
    f->StoreID = StoreID.trimmed();
    f->DeptID = DeptID.trimmed();
    f->ExtraID = ExtraID.trimmed();
    f->PeriodText = PeriodText.trimmed();
    f->PositionID = PositionID.trimmed();
    f->CompanyID = CompanyID.trimmed();
    f->Opened = true;
    ShowOpenedQueryForm(f, [f] { return f->OpenBook(); });
}
