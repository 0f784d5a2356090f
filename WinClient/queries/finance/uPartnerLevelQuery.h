#pragma once
// `TfrmPartnerLevelQuery`: what the two partner balance lists (应收应付查询 and 单位往来查询) share.
// Their rows are the whole partner tree in one dataset; the grid shows one level of it at a time
// through the dataset's filter: walking down into a class (选择, Enter, a double-click) and back up
// (Esc, the right mouse button) with the grid position kept, a class chosen in the tree, the
// partner and area chosen in the condition dialog, and the balance filter. From a row: its account
// books (明细账), its statement (往来对账), the flat list of the partners under it (列表) and its
// memos. Each list writes its own columns and loads its own rows.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmPartnerLevelQuery : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmPartnerLevelQuery();
    int Module = 438;
    QString ClientFilter, AreaFilter; // the condition dialog's ids (empty: none)
    int Level = 1;
    QLabel* Label1;
    QComboBox* ComboBox1;

    // ---- what each list adds
    // Whether the balance filter compares the opening fields.
    virtual bool OpeningFields() const { return false; }
    // The grid's columns and buttons (the column step).
    virtual void PrepareGrid() = 0;
    // Calls the server and fetches its rows into QueryDataSet; false ends the load (no message).
    virtual bool FetchRows() = 0;
    // Writes grid row `Row` from the dataset's current record (column 0 and the link columns are
    // written by the fill).
    virtual void WriteRow(int Row) = 0;
    virtual int GridRows(int Rows) const = 0;

    // What both lists do before their first load: the companies, the columns and their saved
    // layout, the partner tree, the grid position stack emptied.
    void PrepareOpening();

    // ---- the steps
    // The load step: the rows fetched again, the level back at the top of the partner condition.
    bool LoadData() override;
    // The fill step: the rows the condition keeps, in dataset order; whether there was one.
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    // A new condition for the shown level, filled, the grid on row 1.
    void ShowCondition(const QString& Condition);
    // The same for a level walked to: kept as the level's own condition.
    void ShowLevel(const QString& Condition);
    void TreeDown() override; // Select
    void TreeUp() override;   // Up
    void TreeChosen();
    void BalanceFilterChanged();
    void tbClientClick();
    void tbDetailClick();
    void tbBalanceClick();
    void tbCheckClick();
    void tbMemoClick();

    // ---- the rows
    QString RowID(int Row) const;
    int RowNodeSum(int Row) const;
    bool RowHasNumber(int Row) const;
    QString RowName(int Row) const;
    QString CompanyFilter() const;
    // The dataset's current record moved to the one of grid row Row; false when there is none.
    bool LocateRow(int Row);

protected:
    bool event(QEvent* e) override;
    void gridKeyDown(int& Key);
    // Resets the balance filter to 全部 without refilling.
    void resetBalanceFilter();
    bool m_settingCombo = false;
    QString m_levelCondition; // the shown level's condition without the balance filter
};
