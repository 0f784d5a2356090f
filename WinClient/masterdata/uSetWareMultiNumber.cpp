/*
 * Edits a list of code and barcode pairs in a visible grid that works on a copy of the caller's
 * hidden grid. LoadFrom fills the copy, the cell and button handlers change it, and StoreTo writes
 * it back only after the dialog is accepted. In both grids row 0 is the header and column 0 holds
 * the row number, so data starts at row 1. The visible grid may contain blank rows; the hidden one
 * receives none.
 */
#include "uSetWareMultiNumber.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kMinRows = 7;   // data rows shown at least
}

TfrmSetWareMultiNumber::TfrmSetWareMultiNumber(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmSetWareMultiNumber"));
    setWindowTitle(QStringLiteral("请设置商品编码"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("提示：不使用多单位条码，单位可以为空！"), this));
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->Name = QStringLiteral("SetWareMultiNumberGrid");
    MainGrid->InitColumns(3, {}, {QStringLiteral("行号"), QStringLiteral("编号"), QStringLiteral("条码")}, {40, 160, 180});
    MainGrid->SetRowCount(kMinRows + 1);
    root->addWidget(MainGrid, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* Name, const QString& Text) {
        auto* b = new QPushButton(Text, this);
        b->setObjectName(QString::fromLatin1(Name));
        buttons->addWidget(b);
        return b;
    };
    btnDeleteRow = button("btnDeleteRow", QStringLiteral("删除行"));
    btnClear = button("btnClear", QStringLiteral("清空"));
    buttons->addStretch(1);
    btnOk = button("btnOk", QStringLiteral("确定"));
    btnCancel = button("btnCancel", QStringLiteral("取消"));
    root->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDeleteRow, &QPushButton::clicked, this, [this] { DeleteRow(MainGrid->Row()); });
    connect(btnClear, &QPushButton::clicked, this, &TfrmSetWareMultiNumber::ClearAll);
    // Remembers the text a cell held before editing, so that IsBarcodeUsed does not report a
    // ware's own unchanged barcode as taken.
    MainGrid->OnGetEditText = [this](int ACol, int ARow, QString& Value) {
        Q_UNUSED(ACol);
        Q_UNUSED(ARow);
        EditStartText = Value;
    };
    MainGrid->OnSetEditText = [this](int ACol, int ARow, const QString&) { CellEdited(ACol, ARow); };
    resize(440, 320);
    FormCreate();
}

void TfrmSetWareMultiNumber::LoadFrom(const TStringExGridCore& Hidden)
{
    // Leaves at least one blank row at the end for typing. A hidden grid of 3 rows (header and two
    // codes) gives 8 rows, with 3 to 7 blank; one of 10 rows gives 11, with row 10 blank.
    MainGrid->SetRowCount(std::max(kMinRows, Hidden.RowCount()) + 1);
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        MainGrid->SetCells(0, r, QString::number(r));
        MainGrid->SetCells(1, r, r < Hidden.RowCount() ? Hidden.Cells(1, r) : QString());
        MainGrid->SetCells(2, r, r < Hidden.RowCount() ? Hidden.Cells(2, r) : QString());
    }
}

// A row is kept if either its code or its barcode has text. Kept rows are closed up and
// renumbered: entries in rows 1 and 4 arrive in rows 1 and 2. With nothing filled in, only the
// header row remains.
void TfrmSetWareMultiNumber::StoreTo(TStringExGridCore& Hidden) const
{
    QList<QPair<QString, QString>> rows;
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        const QString code = MainGrid->Cells(1, r).trimmed(), bar = MainGrid->Cells(2, r).trimmed();
        if (!code.isEmpty() || !bar.isEmpty())
            rows.append({code, bar});
    }
    Hidden.SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        Hidden.SetCells(0, i + 1, QString::number(i + 1));
        Hidden.SetCells(1, i + 1, rows.at(i).first);
        Hidden.SetCells(2, i + 1, rows.at(i).second);
    }
}

bool TfrmSetWareMultiNumber::IsBarcodeUsed(int Col, const QString& Text) const
{
    if (Text.isEmpty() || Text == EditStartText || Col == 1 || !GetSysConfig(80) || !DataModule1)
        return false;
    const QString lit = QLatin1Char('\'') + QuotedSqlText(Text) + QLatin1Char('\'');
    // Starts at a value other than -1, so if the call fails without setting it the barcode counts
    // as used and is refused.
    int result = -2;
    // A single arg call replaces both %1 markers. The first half looks among the extra barcodes,
    // the second among the barcodes of wares not marked as deleted.
    DataModule1->TryCall(disp::ExecSQL,
                         QStringLiteral("SELECT WareID FROM AAAAAFV WHERE MultiMode = 2 AND BarCode = %1 UNION "
                                        "SELECT SelfID FROM AAAAAFT WHERE Deleted = 0 AND BarCode = %1")
                             .arg(lit),
                         Var(result));
    return result != -1;   // only "no row" leaves the barcode free
}

void TfrmSetWareMultiNumber::CellEdited(int Col, int Row)
{
    QString t = MainGrid->Cells(Col, Row);
    // Apostrophes are removed before the lookup, so the text tested is the text that stays in the
    // cell.
    if (t.contains(QLatin1Char('\''))) {
        t.remove(QLatin1Char('\''));
        MainGrid->SetCells(Col, Row, t);
    }
    if (IsBarcodeUsed(Col, t)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库中已经有相同的") + MainGrid->GridCols()->Items(Col)->Caption() + QStringLiteral("！"),
                QStringLiteral("myok"));
        MainGrid->SetCells(Col, Row, QString());
    }
    // Keeps a row free below the one just edited. In a grid of 8 rows, editing row 7 adds row 8
    // and numbers it.
    if (Row == MainGrid->RowCount() - 1) {
        MainGrid->SetRowCount(MainGrid->RowCount() + 1);
        MainGrid->SetCells(0, Row + 1, QString::number(Row + 1));
    }
}

// Moves the rows below up by one and drops the last. Column 0 is not moved, so the numbering stays
// unbroken. The header and out-of-range rows are ignored, and a sole data row is emptied instead
// of removed so that there is still a place to type.
void TfrmSetWareMultiNumber::DeleteRow(int Row)
{
    if (Row < 1 || Row >= MainGrid->RowCount())
        return;
    for (int r = Row; r < MainGrid->RowCount() - 1; ++r)
        for (int c = 1; c < 3; ++c)
            MainGrid->SetCells(c, r, MainGrid->Cells(c, r + 1));
    if (MainGrid->RowCount() > 2)
        MainGrid->SetRowCount(MainGrid->RowCount() - 1);
    else
        for (int c = 1; c < 3; ++c)
            MainGrid->SetCells(c, 1, QString());
}

void TfrmSetWareMultiNumber::ClearAll()
{
    // Also restores the starting size, whether the grid had grown or lost rows. Row numbers are
    // written again because added rows come without them.
    MainGrid->SetRowCount(kMinRows + 1);
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        MainGrid->SetCells(0, r, QString::number(r));
        MainGrid->SetCells(1, r, QString());
        MainGrid->SetCells(2, r, QString());
    }
}

bool EditWareExtraCodes(TStringExGridCore& Hidden)
{
    TfrmSetWareMultiNumber f;
    // Loading comes before exec, and Hidden is not written until the dialog is accepted, so
    // cancelling needs no undo.
    f.LoadFrom(Hidden);
    f.MainGrid->setFocus();
    if (f.exec() != QDialog::Accepted)
        return false;
    f.StoreTo(Hidden);
    return true;
}
