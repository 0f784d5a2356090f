#pragma once
// `TfrmQueryConsultBillStat`: the price-inquiry comparison ("询价单比价"). For every ware of the
// inquiries of a condition it shows the quotes of all suppliers side by side with the ware's most
// recent purchase, chooses the cheapest supplier (the user may choose another and untick wares),
// and generates purchase plans (106) or purchase orders (111): one bill per chosen supplier with
// its ticked wares at the chosen price and quantity, each bill stored whole or not at all.
#include "uBaseQueryForm.h"
#include "uExGridCore.h"

class QLabel;

class TfrmQueryConsultBillStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryConsultBillStat();

    // The condition and the number of supplier columns.
    QString FirstDate, LastDate, ClientID, WareID, Number;
    int SupplierCount = 0;

    // The linked grid's columns (supplier k's four start at 4k + 14; the chosen index at 4N + 18).
    enum { lMark = 0, lWareID = 1, lChosenID = 2, lChosenPrice = 3, lChosenQty = 4, lRecentID = 5, lChecked = 7, lQuantity = 14,
           lRecentPrice = 16, lSelfID = 17 };
    // The visible grid's fixed columns; supplier k's name and price are 2k + 9 and 2k + 10.
    enum { cNo = 0, cChecked = 1, cCode = 2, cName = 3, cQuantity = 8, cRecent = 9, cRecentPrice = 10 };

    QLabel *BName_Label, *Pname_Label;

    bool OpenQuery();
    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }

    void FindCheapestSupplier(int Row);
    void ApplySupplierChoice(int Index, int Row, bool Automatic);
    int ChosenIndex(int Row) const;
    // The visible columns drawn red for a data row: the chosen supplier's name and price.
    QPair<int, int> RedColumns(int Row) const;

    // The double click (also Enter or space): a supplier's column chooses it, the tick column
    // flips the tick.
    void MainGridDblClick();
    void tbQueryClick();
    // tbJob: plans (106); anything else: orders (111).
    void tbJobClick(QObject* Sender);

protected:
    bool event(QEvent* e) override;

private:
    QString link(int Col, int Row) const;
    void setLink(int Col, int Row, const QString& Text);
    // Load, then lay out and fill when it succeeded.
    bool reload();
    void drawCell(int Col, int Row, const QRect& Rect, TGridDrawState State);
};

// ShowConsultBillStat (right module, text): 0.
int ShowConsultBillStat(int Module, const QString& Text);
