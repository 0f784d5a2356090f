/*
 * Finds a grid row whose cell in a chosen column contains a text and makes it the current row.
 * ShowGridFindDialog fills the dialog from the find state kept on the grid, then either searches
 * at once in quiet mode or shows the dialog, whose button runs bbFindClick. Both ways go through
 * FindRow, which also shows the messages. LoadColumns has to run before a column is selected,
 * because it refills the list.
 */
#include "uGridFind.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGridCore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TfrmGridFind::TfrmGridFind(TStringExGridCore* Grid, QWidget* Parent)
    : QDialog(Parent, Qt::Tool), m_grid(Grid)
{
    setObjectName(QStringLiteral("frmGridFind"));
    setWindowTitle(QStringLiteral("查找表格"));
    m_col = new QComboBox(this);
    m_col->setObjectName(QStringLiteral("cbxColName"));
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("edtValue"));
    auto* group = new QGroupBox(QStringLiteral("方向"), this);
    group->setObjectName(QStringLiteral("RadioGroup"));
    auto* dirs = new QHBoxLayout(group);
    // The position in this list is the direction number that Direction and SetDirection use.
    const QString names[] = {QStringLiteral("全局"), QStringLiteral("向上"), QStringLiteral("向下")};
    for (int i = 0; i < 3; ++i) {
        m_dir[i] = new QRadioButton(names[i], group);
        dirs->addWidget(m_dir[i]);
    }
    m_dir[0]->setChecked(true);
    auto* find = new QPushButton(QStringLiteral("查   找"), this);
    find->setObjectName(QStringLiteral("bbFind"));
    find->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QStringLiteral("bbCancel"));
    cancel->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, &TfrmGridFind::bbFindClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QGridLayout(this);
    form->addWidget(new QLabel(QStringLiteral("指定列名"), this), 0, 0);
    form->addWidget(m_col, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("查找内容"), this), 1, 0);
    form->addWidget(m_value, 1, 1);
    form->addWidget(group, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    form->addLayout(buttons, 3, 0, 1, 2);
    setMinimumWidth(320);
}

void TfrmGridFind::LoadColumns()
{
    m_col->clear();
    for (int p = 0; p < m_grid->ColCount() && p < m_grid->GridCols()->Count(); ++p)
        if (m_grid->ColWidths(p) >= 0)
            m_col->addItem(m_grid->GridCols()->Items(p)->Caption2());
    // Starts on the grid's current column, limited to the last entry; an empty list gives -1, no
    // selection.
    m_col->setCurrentIndex(qMin(m_grid->Col(), m_col->count() - 1));
}

int TfrmGridFind::Direction() const { return m_dir[1]->isChecked() ? 1 : m_dir[2]->isChecked() ? 2 : 0; }

// Out-of-range values are clamped, so 7 selects 向下 and -1 selects 全局.
void TfrmGridFind::SetDirection(int Value) { m_dir[qBound(0, Value, 2)]->setChecked(true); }

// Scans one way from the row next to FromRow and does not wrap round. The match is case-sensitive
// and uses the text as typed: surrounding spaces count, though a text of spaces alone is refused.
int TfrmGridFind::FindRow(int FromRow, bool Up)
{
    const QString text = m_value->text();
    if (text.trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请输入正确的查找内容！"), QStringLiteral("myok"), QString(),
                QStringLiteral("question"));
        return 0;
    }
    const int col = m_col->currentIndex();
    if (Up) {
        for (int r = FromRow - 1; r >= m_grid->FixedRows(); --r)
            if (m_grid->GetCells(col, r).contains(text, Qt::CaseSensitive))
                return r;
    } else {
        for (int r = FromRow + 1; r < m_grid->RowCount(); ++r)
            if (m_grid->GetCells(col, r).contains(text, Qt::CaseSensitive))
                return r;
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("没有找到符合条件的数据！"), QStringLiteral("myok"), QString(),
            QStringLiteral("question"));
    return 0;
}

void TfrmGridFind::bbFindClick()
{
    const int dir = Direction();
    // FindRow skips its starting row, so a global search starts one above the first data row: with
    // one fixed row it passes 0 and row 1 is tested first.
    const int from = dir == 0 ? m_grid->FixedRows() - 1 : m_grid->Row();
    const int row = FindRow(from, dir == 1);
    // 0 means nothing was found, and the current row then stays where it is.
    if (row > 0)
        m_grid->SetRow(row);
}

void ShowGridFindDialog(TStringExGridCore* Grid, bool Quiet)
{
    TfrmGridFind dlg(Grid, dynamic_cast<QWidget*>(Grid));
    dlg.LoadColumns();
    // Without an earlier search text the column chosen by LoadColumns stands.
    if (Quiet || !Grid->FindText.isEmpty()) {
        // The grid may have fewer columns than when the index was stored.
        if (Grid->FindColumn >= 0 && Grid->FindColumn < dlg.cbxColName()->count())
            dlg.cbxColName()->setCurrentIndex(Grid->FindColumn);
        dlg.SetDirection(Grid->FindDirection);
        dlg.edtValue()->setText(Grid->FindText);
    }
    if (Quiet) {
        // F3: always downward from the current row; the find state stays.
        const int row = dlg.FindRow(Grid->Row(), false);
        if (row > 0)
            Grid->SetRow(row);
        return;
    }
    seam::askModal({QStringLiteral("TfrmGridFind"), dlg.windowTitle(), QString(), QString(), QString(), {}},
                   [&]() -> QVariant { return dlg.exec(); });
    // Stored however the dialog was closed, cancelling included, so the next quiet search uses
    // these values.
    Grid->FindColumn = dlg.cbxColName()->currentIndex();
    Grid->FindDirection = dlg.Direction();
    Grid->FindText = dlg.edtValue()->text();
}
