#pragma once
// `TfrmQueryClientReceivePay` ("应收应付查询"): the trading partners level by level with their
// receivables, payables and advances, accumulated (kind 'B'; 'R' the receivable side, 'P' the
// payable side) or as opened (kind 'I', "期初应收应付"). While the books are being opened, kind 'I'
// also edits one partner's four openings (netted pair by pair) and imports them from a sheet.
#include "uPartnerLevelQuery.h"
#include "uPartnerBalanceRules.h"

class TfrmQueryClientReceivePay : public TfrmPartnerLevelQuery
{
    Q_OBJECT
public:
    TfrmQueryClientReceivePay();
    QChar Kind = QLatin1Char('B');
    bool OpeningFields() const override { return Kind == QLatin1Char('I'); }
    void PrepareGrid() override;
    bool FetchRows() override;
    void WriteRow(int Row) override;
    int GridRows(int Rows) const override { return partnerbalance::ReceivePayGridRows(Rows); }
    // The opening edit of the current row's partner and the sheet import.
    void tbEditClick();
    void tbAddClick();
    // The import of one workbook: its Sheet1 read whole first; each partner's four openings stored
    // as one save group; what was skipped or refused told once every group has ended.
    bool ImportSheetFile(const QString& FileName);
    // The four openings of a partner as one save group; 0 when all were stored, else the refusal.
    int SaveOpenings(const QString& ClientID, const double Amounts[4]);
    // The fields of columns 7 … 10 (fewer for 'R' and 'P').
    QStringList MoneyFields() const;

private:
    bool editAllowed(bool Tell);
};

void ShowQueryClientReceivePay(int Module, QChar Kind, const QString& PartnerID);
