#pragma once
// `TfrmQueryCallService`: the list of one kind of after-sale record (complaints "C", product
// problems "B", repairs "S"), narrowed to a client (C) or sending unit (S) when opened with an
// id, with the solved filter of C and B; it adds, changes and deletes through the kind's editor.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryCallService : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryCallService(const QString& Kind, QWidget* Parent = nullptr);

    QString Kind;
    QLabel* lblFinish;
    QComboBox* cbxFinish;

    void AddIndustryColumns() override;
    bool LoadData() override;
    void ApplyFilter() override;
    void GetCellText(int Col, int Row, const QString& UnitName, double UnitRate, const QString& Value, bool& Handled) override;

    void AddRecord();
    void EditRecord();
    void DeleteRecord();
    // The fetched-row number of a grid row (hidden key column 21); 0 for an empty row.
    int RowRecNo(int Row) const;
    // Opens the kind's editor on the list's dataset; true when it saved.
    bool RunEditor(int Mode);
};

void ShowQueryCallService(int Module, const QString& Kind, const QString& ID);

// The three editors, one entry each: Mode 1 adds, 2 changes the record the dataset stands on;
// true when the record was saved.
class TClientDataSet;
bool ShowEditCallService(int Mode, TClientDataSet* DataSet);
bool ShowEditTestBug(int Mode, TClientDataSet* DataSet);
bool ShowEditAfterSaleService(int Mode, TClientDataSet* DataSet);
