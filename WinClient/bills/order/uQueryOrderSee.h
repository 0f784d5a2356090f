#pragma once
// `TfrmQueryOrderSee`: the order tracking window ("询价订货查询"). In its list mode ('Q') it lists
// the inquiries, plans, quotes, orders, shop requests and distribution plans with whether each is
// finished, and opens, deletes, finishes and un-finishes them; in its statistics mode ('S') it
// sums one order type's rows by ware, client or handler. Every refresh first has the server bring
// the orders' delivered quantities and finished states up to date.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryOrderSee : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryOrderSee();

    // The list's columns and the link grid's cells.
    enum { cNo = 0, cDate, cNumber, cClient, cHandler, cToDate, cDone, cMemo, cType, cColumns };
    enum { lBillID = 0, lBillType = 1, lShopID = 2 };

    // ---- window parameters
    QChar Mode = QLatin1Char('Q');
    int BillType = 0;
    QString DrillID;
    int StatKind = 0;
    QString PeriodBegin, PeriodEnd;
    QString DeliveryFrom, DeliveryTo;
    QString ClientFilterText;

    QComboBox *cbxFiltrate, *cbxBillType, *cbxIsTemplate;
    QLabel *lblFiltrate, *lblBillType, *lblIsTemplate;

    // The body of ShowOrderSee once the parameters are set; false when the window should close.
    bool OpenQuery();
    void InitGrid() override;
    void SetStatColumns(int Kind);
    bool LoadData() override { return true; }
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    void RefreshOrderStates(int Type, const QString& CompanyFilter);
    // -2 when the query failed.
    int RunOrderQuery();
    bool IsOrderExecuted(int Row);
    bool CompanyGuard();
    void UpdateButtons(int Row);
    void BillSaved(QObject* Sender, int BillType, int SaveKind, int BillID);

    void tbEditClick();
    void tbAddClick();
    void tbDelClick();
    void tbCommitClick();
    void tbRedClick();
    void tbDateClick();
    void tbQueryClick();
    void tbListClick();
    // The double click: the drill-down of a statistics window, else the edit.
    void MainGridDblClick();
    void cbxFiltrateChange();

    // The rows the user marked that carry a row number (else the current row when it does).
    QList<int> MarkedRows() const;

protected:
    bool event(QEvent* e) override;

private:
    QString linkCell(int Col, int Row) const;
    void openRow(QChar OpenMode);
    void setFinished(bool Finished);
    void fillListRow(int Row);
    void fillStatRow(int Row);
    double FieldFloatOf(const char* Name) const;
};

// ShowOrderSee (module, mode letter, bill type, text, 0, drill id, statistics kind): 0.
int ShowOrderSee(int Module, QChar Mode, int BillType, const QString& DrillID, int Kind);
// The same with the statistics period (OpenOrderSeeList).
int OpenOrderSeeList(int Module, QChar Mode, int BillType, const QString& PeriodEnd, const QString& PeriodBegin, const QString& DrillID,
                     int Kind);
