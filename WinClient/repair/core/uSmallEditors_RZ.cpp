/*
 * Edits one account type, fault or additional item in a caption-and-value grid, with the rows
 * taken from the table of its kind. InitForm builds the rows, LoadRecord fills them from the data
 * set, and SaveRecord checks the values and sends them to the server, keeping the returned number
 * as IndexID. Cells are addressed by row number throughout, so the form depends on the order of
 * those tables. For the additional item, row 3 shows the account's name while its id sits in the
 * same cell of the link grid, and the two are changed together.
 */
#include "uSmallEditors_RZ.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uGridHelper.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_RZ.h"
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

TfrmBasicInfoSmall_RZ::TfrmBasicInfoSmall_RZ(TSmallEditorKind K, QWidget* Parent) : TfrmBaseEditForm_RZ(Parent), Kind(K)
{
    setObjectName(Kind == TSmallEditorKind::AccountType ? QStringLiteral("frmBasicInfoAccountType_RZ")
                  : Kind == TSmallEditorKind::Trouble   ? QStringLiteral("frmBasicInfoTrouble_RZ")
                                                        : QStringLiteral("frmBasicInfoPlusInfo_RZ"));
    setWindowTitle(SmallEditorCaption(Kind));
    auto* root = new QVBoxLayout(this);
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->Name = objectName() + QStringLiteral("Grid");
    MainGrid->SetCreateLinkGrid(true);
    root->addWidget(MainGrid, 1);
    root->addWidget(BottomPanel);
    // The captions of the rows a save needs, in red (set before the helper, which chains it).
    MainGrid->OnDrawCell = [this](int c, int r, const QRect& rect, TGridDrawState) {
        const QList<TSmallEditorRow>& rows = SmallEditorRows(Kind);
        // The heading row and captions that are not required keep their normal drawing.
        if (c != 0 || r < 1 || r > rows.size() || !rows[r - 1].Required || !MainGrid->Canvas())
            return;
        QPainter* p = MainGrid->Canvas();
        // Covers the caption already drawn, one pixel inside the cell so that the grid lines stay.
        p->fillRect(rect.adjusted(1, 1, -1, -1), MainGrid->palette().button());
        p->setPen(Qt::red);
        // drawText with a point expects the baseline, hence the added ascent. With the cell's top
        // at 20 and an ascent of 12, the baseline is 20 + 4 + 12 − 2 = 34.
        p->drawText(QPoint(rect.left() + 2, rect.top() + 4 + p->fontMetrics().ascent() - 2), MainGrid->Cells(0, r));
    };
    MainHelper->SetGrid(MainGrid);
    MainGrid->installEventFilter(this);
    // Indexed by the enum's value, so the order must stay account type, fault, additional item; a
    // fault editor opens at 342 × 396.
    const QSize sizes[] = {{368, 388}, {342, 396}, {341, 394}};
    resize(sizes[int(Kind)]);
    FormCreate();
}

// Must run before LoadRecord and SetAccount, which write into rows created here.
void TfrmBasicInfoSmall_RZ::InitForm()
{
    const QList<TSmallEditorRow>& rows = SmallEditorRows(Kind);
    MainGrid->InitColumns(2, {QStringLiteral("Caption"), QStringLiteral("Value")}, {QString(), QString()}, {100, 200});
    MainGrid->SetFixedCols(1);
    MainGrid->SetRowCount(int(rows.size()) + 1);
    // The link grid gets the same size so that the account id can lie under row 3.
    MainGrid->LinkGrid()->SetColCount(2);
    MainGrid->LinkGrid()->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const TSmallEditorRow& r = rows[i];
        MainGrid->SetCells(0, i + 1, r.Caption);
        // Editor 0 is plain typing and needs no helper column.
        if (r.Editor != 0)
            MainHelper->AddGridHelperColumn(1, i + 1, r.Editor, r.KeepTyped);
    }
    // The list rows' entries and the fault's look-up lists.
    MainHelper->OnLoadData = [this](TGridHelper*, TStringExGrid*, TExComboBox* Box) {
        const int row = MainGrid->Row();
        // Grid rows count from 1 because of the heading, table entries from 0.
        const TSmallEditorRow& r = SmallEditorRows(Kind).at(row - 1);
        if (!r.Items.isEmpty()) {
            Box->SetItems(r.Items);
            return;
        }
        // The fault's two class rows take their lists from look-ups, each with a name column to
        // show and a code column as the value. If no data set comes back, the box is left as it
        // is.
        if (Kind == TSmallEditorKind::Trouble && (row == 3 || row == 4)) {
            const QString list = row == 3 ? QStringLiteral("ParentClassInfo") : QStringLiteral("SonClassInfo");
            if (TClientDataSet* ds = OpenRepairLookupList(list, QLatin1Char('C'))) {
                Box->SetColText(row == 3 ? QStringLiteral("大类名称") : QStringLiteral("小类名称"));
                Box->SetColValue(row == 3 ? QStringLiteral("大类代码") : QStringLiteral("小类代码"));
                Box->SetDataSet(ds);
            }
        }
    };
    MainGrid->OnButtonClick = [this](QObject*) {
        // Only the additional item's account row opens the picker. The button and a double click
        // pass mode '0', Enter passes '2'.
        if (Kind == TSmallEditorKind::PlusItem && MainGrid->Row() == 3)
            PickAccount(QLatin1Char('0'));
    };
    MainGrid->OnDblClick = [this] {
        if (Kind == TSmallEditorKind::PlusItem && MainGrid->Row() == 3)
            PickAccount(QLatin1Char('0'));
    };
}

bool TfrmBasicInfoSmall_RZ::LoadRecord()
{
    // Having no open data set is not an error: the cells stay as they are and loading counts as
    // done.
    if (!DataSet || !DataSet->Active())
        return true;
    // A RecNo of 0 or less means the data set's current record.
    if (RecNo > 0)
        DataSet->SetRecNo(RecNo);
    const QList<TSmallEditorRow>& rows = SmallEditorRows(Kind);
    for (int i = 0; i < rows.size(); ++i) {
        // Index 2 is the account row, filled below so that name and id are set together.
        if (Kind == TSmallEditorKind::PlusItem && i == 2)
            continue;
        MainGrid->SetCells(1, i + 1, FieldText(DataSet, rows[i].Field));
    }
    if (Kind == TSmallEditorKind::PlusItem) {
        const QString account = FieldText(DataSet, "AccountId");
        // A record without an account id leaves the row alone, so no name appears without its id.
        if (!account.trimmed().isEmpty())
            SetAccount(account, FieldText(DataSet, "AccountName"));
    }
    return true;
}

// Returns the shown texts, row n at index n − 1, as the checks and save arguments expect them.
QStringList TfrmBasicInfoSmall_RZ::Values() const
{
    QStringList out;
    for (int row = 1; row < MainGrid->RowCount(); ++row)
        out << MainGrid->GetCells(1, row);
    return out;
}

void TfrmBasicInfoSmall_RZ::SetValue(int Row, const QString& Text) { MainGrid->SetCells(1, Row, Text); }

// Read for every kind, but the checks and save arguments use it only for the additional item.
QString TfrmBasicInfoSmall_RZ::AccountId() const { return MainGrid->LinkGrid()->GetCells(1, 3); }

// The one place that writes the account, so that id and name cannot drift apart here.
void TfrmBasicInfoSmall_RZ::SetAccount(const QString& Id, const QString& Name)
{
    MainGrid->LinkGrid()->SetCells(1, 3, Id);
    MainGrid->SetCells(1, 3, Name);
}

// The row's present text goes to the picker as the search text. A cancelled or empty choice keeps
// the former account.
void TfrmBasicInfoSmall_RZ::PickAccount(QChar Mode)
{
    const QString text = MainGrid->GetCells(1, 3).trimmed();
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('A'), Mode, text, ACCOUNT_ROOT_INCOME_ID, QString(), 0, 1, chosen) || chosen.empty())
        return;
    SetAccount(chosen.front().SelfID, chosen.front().LongName);
}

// Shows the message, then puts the cursor on the refused row. Only a wrong account letter asks for
// the row to be emptied.
void TfrmBasicInfoSmall_RZ::failCheck(const TSmallEditorCheck& c)
{
    ShowMsg(QStringLiteral("警告！"), c.Message, QStringLiteral("myok"));
    if (c.ClearRow)
        MainGrid->SetCells(1, c.Row, QString());
    MainGrid->SetCol(1);
    MainGrid->SetRow(c.Row);
    // The grid takes the focus only when it is visible.
    if (MainGrid->isVisible())
        MainGrid->setFocus();
}

// Returns true only when the server call went through and answered 0 or more. Every other way out
// leaves the entered values in the grid, apart from a row the check empties.
bool TfrmBasicInfoSmall_RZ::SaveRecord()
{
    const QStringList values = Values();
    const TSmallEditorCheck check = CheckSmallEditor(Kind, values, AccountId());
    if (check.Row > 0) {
        failCheck(check);
        return false;
    }
    if (!DataModule1)
        return false;
    const int disp = Kind == TSmallEditorKind::AccountType ? disp::SaveAccountType
                     : Kind == TSmallEditorKind::Trouble   ? disp::SaveTroubleCode
                                                           : disp::SavePlusItem;
    QVariantList args{GetOperatorID(), GetCompanyID(), IndexID};
    // Operator, company and record number come first, so the editor's own arguments start at index
    // 3.
    args << SmallEditorSaveArgs(Kind, values, AccountId());
    int result = -1;
    bool called = false;
    // TryCall takes its arguments singly, so each kind spells out its count: 10, 9 and 17,
    // followed by the result. They must match what SmallEditorSaveArgs returns plus three.
    switch (Kind) {
    case TSmallEditorKind::AccountType:
        called = DataModule1->TryCall(disp, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], args[9], Var(result));
        break;
    case TSmallEditorKind::Trouble:
        called = DataModule1->TryCall(disp, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], Var(result));
        break;
    default:
        called = DataModule1->TryCall(disp, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], args[9], args[10],
                                      args[11], args[12], args[13], args[14], args[15], args[16], Var(result));
        break;
    }
    if (!called)
        return false;
    // A negative result is a refusal code, not a record number.
    if (result < 0) {
        // Every refusal says why, the additional item's too.
        ShowSaveError(result);
        return false;
    }
    // Saving again from the same form then sends this number as the record's own.
    IndexID = result;
    return true;
}

// Also keeps showEvent from opening the cell editor.
void TfrmBasicInfoSmall_RZ::SetViewOnly() { MainGrid->SetReadOnly(true); }

bool TfrmBasicInfoSmall_RZ::eventFilter(QObject* o, QEvent* e)
{
    if (o == MainGrid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int row = MainGrid->Row();
        if (Kind == TSmallEditorKind::PlusItem && row == 3 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Consumed, so the grid does not act on Enter as well.
            PickAccount(QLatin1Char('2'));
            return true;
        }
        const QList<TSmallEditorRow>& rows = SmallEditorRows(Kind);
        // Returning true swallows a refused character before the grid sees it. Keys without text,
        // such as the arrows, pass through.
        if (row >= 1 && row <= rows.size() && rows[row - 1].Numeric && !k->text().isEmpty() && !NumericRowKeeps(k->text().front()))
            return true;
    }
    return TfrmBaseEditForm_RZ::eventFilter(o, e);
}

void TfrmBasicInfoSmall_RZ::showEvent(QShowEvent* e)
{
    TfrmBaseEditForm_RZ::showEvent(e);
    // The captions at their width, the values across the rest of the grid.
    MainGrid->SetColWidths(0, 100);
    // 104 is the caption column's 100 plus 4 to spare, with a floor of 120. A viewport of 340
    // gives 236; one of 200 would give 96 and so gets 120.
    MainGrid->SetColWidths(1, qMax(120, MainGrid->viewport()->width() - 104));
    // A view-only form opens without a cell editor or focus in the grid.
    if (!MainGrid->ReadOnly()) {
        MainGrid->SetCol(1);
        MainGrid->setFocus();
        MainGrid->ShowEditor();
    }
}

// The form lives only for this call; RunRepairEditor drives it, and its answer is returned
// unchanged. The two functions below do the same for their kinds.
bool EditAccountType_RZ(int RecNo, int CopyFlag, QChar Mode, TClientDataSet* DataSet)
{
    TfrmBasicInfoAccountType_RZ f;
    return RunRepairEditor(f, RecNo, CopyFlag, Mode, DataSet);
}

bool EditTroubleCode_RZ(int RecNo, int CopyFlag, QChar Mode, TClientDataSet* DataSet)
{
    TfrmBasicInfoTrouble_RZ f;
    return RunRepairEditor(f, RecNo, CopyFlag, Mode, DataSet);
}

bool EditPlusItem_RZ(int RecNo, int CopyFlag, QChar Mode, TClientDataSet* DataSet)
{
    TfrmBasicInfoPlusInfo_RZ f;
    return RunRepairEditor(f, RecNo, CopyFlag, Mode, DataSet);
}
