/*
 * Shows a flat list of partners taken from another list's dataset and opens a partner's account
 * book from a row. ShowQueryClientReceivePayCheck hands over the dataset, the class prefix and the
 * company and then runs Fill; each change of the filter box runs Fill again. Fill puts the
 * partner's id into column 0 of the linked grid, where tbDetailClick finds it and passes it to
 * ShowPartnerBookChoice.
 */
#include "uQueryClientReceivePayCheck.h"
#include "ClientDataSet.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uPartnerBalanceRules.h"
#include "uQueryStockShared.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

TfrmQueryClientReceivePayCheck::TfrmQueryClientReceivePayCheck()
{
    setObjectName(QStringLiteral("frmQueryClientReceivePayCheck"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    setWindowTitle(QStringLiteral("应收应付查询列表"));
    lblCaption->setText(windowTitle());
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbExit->setVisible(true);
    Label1 = new QLabel(QStringLiteral("过滤："), this);
    cbOption = new QComboBox(this);
    cbOption->setObjectName(QStringLiteral("cbOption"));
    cbOption->addItems({QStringLiteral("全部显示"), QStringLiteral("不显示为零"), QStringLiteral("只显示为零")});
    // Both widgets go in before the last item of the title's layout. The count grows with each
    // insertion, so the label stays left of its box.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{Label1, cbOption})
            tl->insertWidget(tl->count() - 1, w);
    const QStringList captions{QStringLiteral("行号"),     QStringLiteral("单位编号"), QStringLiteral("单位全名"), QStringLiteral("应收金额"),
                               QStringLiteral("应付金额"), QStringLiteral("预收金额"), QStringLiteral("预付金额")};
    MainGrid->InitColumns(7, {}, captions);
    for (int c = 3; c <= 6; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    MainGrid->OnDblClick = [this] { tbDetailClick(); };
    // Connected after the items were added, so filling the box does not run Fill before there is a
    // source.
    connect(cbOption, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
    resize(900, 560);
}

// Rebuilds the whole grid and tells whether a partner was written. If the source is gone or
// closed, the grid is left blank and the result is false.
bool TfrmQueryClientReceivePayCheck::Fill()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    int row = 0;
    if (Source && Source->Active()) {
        // Indexed by the option. Only receivable and payable count: a partner with nothing but an
        // advance of 50 is left out by option 1 and listed by option 2.
        static const char* const filters[3] = {"", "((ReceiveSumTo<>0) or (payableSumTo<>0))", "(ReceiveSumTo=0) and (payableSumTo=0)"};
        // A box without a selection has index -1, which becomes 0 and shows everything.
        const int option = std::clamp(cbOption->currentIndex(), 0, 2);
        Source->SetFilter(QString::fromLatin1(filters[option]));
        Source->SetFiltered(option != 0);
        for (Source->First(); !Source->Eof(); Source->Next()) {
            const QString id = FieldText(Source, "SelfID");
            // Classes are passed over because the list is flat. A partner belongs to the class if
            // its id begins with the prefix: with 00001, 0000100002 is kept and 0000200001 is not.
            if (FieldFloat(Source, "NodeSum") != 0 || (IDPrefix != QLatin1String("00000") && !id.startsWith(IDPrefix)))
                continue;
            ++row;
            // Keeps a spare row under the one being written: row 5 needs a grid of at least 7
            // rows, the header included.
            if (MainGrid->RowCount() <= row + 1)
                MainGrid->SetRowCount(row + 2);
            MainGrid->SetCellByColID(0, row, QString::number(row));
            MainGrid->SetCellByColID(1, row, FieldText(Source, "CodeName"));
            MainGrid->SetCellByColID(2, row, FieldText(Source, "LongName"));
            const char* amounts[4] = {"ReceiveSumTo", "PayableSumTo", "PreReceiveSumTo", "PrePayableSumTo"};
            for (int i = 0; i < 4; ++i)
                MainGrid->SetCellByColID(3 + i, row, RoundToKindStr(3, FieldFloat(Source, amounts[i])));
            if (TStringExGridCore* l = MainGrid->LinkGrid()) {
                l->SetCells(0, row, id);
                l->SetCells(1, row, QStringLiteral("0"));
            }
        }
    }
    MainGrid->SetRowCount(partnerbalance::CheckGridRows(row));
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return row > 0;
}

// A row without a partner gives an empty id, for which ShowPartnerBookChoice does nothing.
void TfrmQueryClientReceivePayCheck::tbDetailClick()
{
    const int row = MainGrid->Row();
    const QString id = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(0, row).trimmed() : QString();
    ShowPartnerBookChoice(Module, MainGrid->GetCellByColID(2, row), id, CompanyID, tbDetail->text());
}

void ShowPartnerBookChoice(int Module, const QString& Name, const QString& ClientID, const QString& CompanyID, const QString& Caption)
{
    if (ClientID.isEmpty())
        return;
    const int choice = SelectListOption(1, Name);
    // Choices 1 to 4 pick entries 0 to 3, so this array has to follow the order in which the
    // dialog offers the books. A choice outside that range opens nothing.
    const QString* accounts[4] = {&ACCOUNT_SHOULD_RECEIVE_ID, &ACCOUNT_PAYOUT_ARREAR_ID, &ACCOUNT_PREPARE_RECEIVE_ID, &ACCOUNT_PREPARE_PAYOUT_ID};
    if (choice < 1 || choice > 4)
        return;
    // The account book is reached through a procedure pointer; while that is unset, the user gets
    // a notice with the caption instead.
    if (!ShowQueryDetailAccountBookProc) {
        ShowNotAvailable(Caption);
        return;
    }
    ShowQueryDetailAccountBookProc(Module, QLatin1Char('B'), 0, *accounts[choice - 1], QString(), ClientID, QString(), QString(), QString(),
                                   QString(), QString(), QString(), CompanyID);
}

void ShowQueryClientReceivePayCheck(int Module, const QString& IDPrefix, TClientDataSet* DataSet, const QString& CompanyID)
{
    auto* f = new TfrmQueryClientReceivePayCheck;
    ShowOpenedQueryForm(f, [f, Module, IDPrefix, DataSet, CompanyID] {
        f->Module = Module;
        f->ModuleID = Module;
        f->IDPrefix = IDPrefix;
        f->Source = DataSet;
        f->CompanyID = CompanyID;
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        {
            // With the signal held back, setting the option cannot start a Fill of its own; the
            // list is filled once, by the return below.
            const QSignalBlocker quiet(f->cbOption);
            f->cbOption->setCurrentIndex(0);
        }
        f->Opened = true;
        return f->Fill();
    });
}
