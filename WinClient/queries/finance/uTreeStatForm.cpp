/*
 * Drives a statistics window that shows one level of a class tree at a time. Reload runs LoadData
 * and then FillFrom at the root "00000"; WalkDown and WalkUp call FillFrom again with a child or
 * parent node, without running LoadData. Double click, Enter, Escape and right click are mapped to
 * these steps, and a QueryRefreshEvent leads back to Reload.
 */
#include "uTreeStatForm.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBusinessStatsRules.h"
#include "uDataModule.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QTreeWidget>

TfrmTreeStatForm::TfrmTreeStatForm()
{
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    GridTemp = std::make_unique<TStringExGridCore>();
    LoadCompanyList(QString());
    MainGrid->OnDblClick = [this] {
        if (!WalkDown())
            OpenRowDetail();
    };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        // Key is a reference, so the zero goes back to the grid in place of the key.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            if (!WalkDown())
                OpenRowDetail();
        } else if (Key == Qt::Key_Escape) {
            Key = 0;
            WalkUp();
        }
    };
    MainGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        // Clicks on the heading rows are left out; only a right click on a data row walks up.
        if (Button == Qt::RightButton && MainGrid->MouseCoord(X, Y).Y >= MainGrid->FixedRows())
            WalkUp();
    };
    // Changes to the box before the form counts as opened ask for no refresh.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
}

TfrmTreeStatForm::~TfrmTreeStatForm() = default;

QString SelectedCompanyOf(const TfrmBaseQueryForm* Form)
{
    QString id;
    Form->GetCompanyID(id);
    return id;
}

void AddToTitleBar(TfrmBaseQueryForm* Form, const QList<QWidget*>& Widgets)
{
    // Inserting before the last item each time keeps the order of the list: a bar of a, z given x,
    // y becomes a, x, y, z.
    if (auto* tl = qobject_cast<QHBoxLayout*>(Form->pnlTitle->layout()))
        for (QWidget* w : Widgets)
            tl->insertWidget(tl->count() - 1, w);
}

QString TfrmTreeStatForm::Company() const { return SelectedCompanyOf(this); }

bool TfrmTreeStatForm::LoadStatTree(const QString& Table)
{
    BaseBasicDataSet->Close();
    BaseBasicDataSet->SetFilter(QString());
    int result = -1;
    const QString e;
    // The tests run in order and stop at the first failure. The comma expression sets the
    // connection just before the open that needs it.
    if (!DataModule1
        || !DataModule1->TryCall(disp::QueryClassStat, GetOperatorID(), Company(), QStringLiteral("00000"), Table, 0, e, e, e, e, e, e, e, e,
                                 FilterID, Var(result))
        || result != 0 || !(BaseBasicDataSet->RemoteServer = DataModule1->ComConnect, DataModule1->TryOpen(BaseBasicDataSet))) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("系统提取数据失败，可能是服务器连接上的问题！"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return false;
    }
    return true;
}

bool TfrmTreeStatForm::OpenFigures()
{
    if (!DataModule1)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

void TfrmTreeStatForm::LayOutTree(const QStringList& SumFields)
{
    // Stands in for figures that are not open, so the tree can still be laid out; it has to live
    // until FillTreeSumGrid returns.
    TClientDataSet empty;
    FillTreeSumGrid(Kind == QLatin1Char('B') ? QLatin1Char('B') : QLatin1Char('E'), BaseBasicDataSet,
                    QueryDataSet->Active() ? QueryDataSet : &empty, GridTemp.get(), int(SumFields.size()), SumFields, 0, false);
}

QString TfrmTreeStatForm::Temp(int Col, int Row) const { return GridTemp->Cells(Col, Row); }

int TfrmTreeStatForm::TempRows() const { return GridTemp->RowCount(); }

QString TfrmTreeStatForm::RowSelf(int Row) const
{
    return MainGrid->LinkGrid() && Row >= 1 ? MainGrid->LinkGrid()->GetCells(1, Row).trimmed() : QString();
}

bool TfrmTreeStatForm::RowIsClass(int Row) const { return MainGrid->GetCells(0, Row).contains(QStringLiteral("↓")); }

bool TfrmTreeStatForm::WalkDown()
{
    const int row = MainGrid->Row();
    // RowSelf is empty for the heading row or without a link grid, so neither can be walked into.
    if (RowSelf(row).isEmpty() || !RowIsClass(row))
        return false;
    FillFrom(RowSelf(row));
    MainGrid->SetRow(1);
    return true;
}

void TfrmTreeStatForm::WalkUp()
{
    // At the root there is no parent to fill from, so the step ends here, closing the form only
    // where EscClosesAtTop is set.
    if (!bizrules::CanWalkUp(CurrentParent)) {
        if (EscClosesAtTop)
            close();
        return;
    }
    FillFrom(bizrules::ParentNode(CurrentParent));
}

void TfrmTreeStatForm::Reload()
{
    if (LoadData())
        FillFrom(QStringLiteral("00000"));
}

bool TfrmTreeStatForm::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}
