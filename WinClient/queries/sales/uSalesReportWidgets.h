#pragma once
// The small helpers the sales report forms share: named labels and combos, a column's type, the
// fields of a row by their Chinese names.
#include "uBaseQueryForm.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QLabel>

namespace salesreport {

inline QLabel* NamedLabel(QWidget* Parent, const char* Name, const QString& Text = QString())
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(QString::fromLatin1(Name));
    return l;
}

inline QComboBox* NamedCombo(QWidget* Parent, const char* Name, const QStringList& Items)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QString::fromLatin1(Name));
    c->addItems(Items);
    return c;
}

inline void SetColumnType(TStringExGrid* Grid, int Col, TDataTypePro Type, TControlType Control)
{
    TGridCol* c = Grid->GridCols()->Items(Grid->IndexOfColID(Col));
    c->SetDataTypePro(Type);
    c->SetControlType(Control);
}

// A list of rows without a class tree: the title as caption, the query dataset shown.
inline void PlainQueryForm(TfrmBaseQueryForm* Form, const QString& Title)
{
    Form->FormTitle = Title;
    Form->setWindowTitle(Title);
    Form->lblCaption->setText(Title);
    Form->QueryOptions = 0;
    Form->TreeMode = false;
    Form->TreeView->setVisible(false);
    Form->ShowDataSet = Form->QueryDataSet;
}

// A dialog's row of its two buttons, on the right.
inline QHBoxLayout* ButtonRow(QWidget* Dialog, QPushButton*& Ok, const QString& OkText, QPushButton*& Cancel, const QString& CancelText)
{
    auto* row = new QHBoxLayout;
    Ok = new QPushButton(OkText, Dialog);
    Cancel = new QPushButton(CancelText, Dialog);
    row->addStretch();
    row->addWidget(Ok);
    row->addWidget(Cancel);
    return row;
}

// A header of "group|column" captions takes both lines in full.
inline void TwoLineHeader(TStringExGrid* Grid)
{
    const QFontMetrics fm(Grid->font());
    Grid->SetHeaderHeight(std::max(Grid->HeaderHeight(), 2 * fm.height() + 6));
}

// A field of the current row by a name that need not be Latin-1 (the server's Chinese column
// names): its text, and its value as a number.
inline QString FieldNamed(const TClientDataSet* DataSet, const QString& Name)
{
    return FieldText(DataSet, Name);
}
inline double FieldValue(const TClientDataSet* DataSet, const QString& Name)
{
    return StrToFloatDef0(FieldText(DataSet, Name));
}

} // namespace salesreport
