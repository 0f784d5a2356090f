#pragma once
// `TfrmQueryComeAndGoClientCollate` ("往来单位对账"): every line that moved a partner's account in
// a range, each with its change of the receivable and the running balance, on which the user
// reconciles: marks lines, records what of each ware line is invoiced, groups lines and writes a
// memo per line, all kept per bill row on the server.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TfrmQueryComeAndGoClientCollate : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryComeAndGoClientCollate();

    enum { cGroup = 28, cGroupBalance = 29, cMark = 30, cInvoiced = 31, cNotInvoiced = 32, cMemo = 33, cBillSum = 34, cColumns = 35 };
    enum { cIncrease = 25, cDecrease = 26, cBalance = 27 };
    enum { lBillID = 0, lBillType, lTable, lStoredGroup, lDetailID, lState, lMark, lChanged, lCanCheck, lClientID, lOrientation,
           lAccountID, lColumns };

    int Module = 437;
    QString ClientID;
    QString DateFrom, DateTo;
    int LineCount = 0;
    bool Loaded = false, Modified = false, GroupsChanged = false;

    QLineEdit* edtClientName;
    QLabel *Label1, *Label2, *lblPreSumTo, *Label3, *Label4;
    QComboBox *cmbCompareLimit, *cbxFiltrateRed;
    TClientDataSet* SubDataSet;

    bool Open(int Module, const QString& ClientID, const QString& CompanyID, const QString& FilterValue);
    int LoadCollateRows(const QString& ClientID, bool Reload, bool AllBills);
    void CalcRunningBalance(const QString& ClientID, int Count);
    double GroupBalance(int GroupNo);
    void PaintRows(const QColor& Color, int Row);
    void UpdateCellReadOnly(int Col, int Row);
    void ToggleMark(int Col, int Row);
    // Stores every changed line in one save group; false (with the failing line named) when a
    // line was refused, which then keeps its flag.
    bool SaveMarks();
    // Stores the changed group numbers; false (told) when the server refused one.
    bool SaveGroupNos();
    void MainGridSelectCell(int Col, int Row);

    void tbEditClick();
    void tbAddClick();
    void tbAllClick();
    void tbConversionClick();
    void tbAnalyseClick();
    void tbDateClick();
    void tbListClick();
    void tbRefreshClick();
    void tbSaveClick();
    void cbxCompanyChange();
    void cmbCompareLimitChange();
    void cbxFiltrateRedChange();
    void edtClientNameDblClick();

    bool IsWareLine(int Row) const;
    QString Link(int Col, int Row) const;
    void SetLink(int Col, int Row, const QString& Value);
    QString Cell(int Col, int Row) const;
    void SetCell(int Col, int Row, const QString& Value);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Asks whether to store unsaved changes first: false when the user cancels (or saving failed).
    bool askToSave();
    QString markFilter() const;
    // The running balance of each line (texts as the cells show them), stepped back from the
    // partner's at the end date; every partner's own when all are listed.
    QStringList runningBalances(const QString& ClientID, const QList<double>& Increase, const QList<double>& Decrease,
                                const QStringList& Clients);
    void leaveRow(int Row);
    bool m_inMove = false;
};

void ShowQueryComeAndGoClientCollate(int Module, const QString& ClientID, const QString& CompanyID, const QString& FilterValue);
