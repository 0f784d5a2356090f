#pragma once
// `TfrmSelectLeastPriceList` ("最低进价列表" / "最低售价列表"): the lowest purchase or sale prices of
// one ware in the statistics period, at most five successive different prices, and the bill that
// carried a price.
#include <QDialog>

class TClientDataSet;
class TStringExGrid;
class TTBItem;
class TTBToolbar;

class TfrmSelectLeastPriceList : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectLeastPriceList(QChar Kind, QWidget* Parent = nullptr);
    QChar Kind;
    TTBToolbar* TBToolbar1;
    TTBItem *tbEdit, *tbExit;
    TStringExGrid* MainGrid;

    void Fill(TClientDataSet* DataSet);
    void tbEditClick();
};

// Fills the list from the prepared rows and shows it modally.
void ShowLeastPriceList(QChar Kind, TClientDataSet* DataSet);
// The statistics list's price button: the ware's lowest prices of [from, to] asked of the server
// (kind 'B'/'J' purchases, 'S'/'M' sales), then the list; a refusal shows its message and no list.
bool QueryAndShowLeastPrices(QChar Kind, const QString& WareID, const QString& DateFrom, const QString& DateTo, const QString& CompanyID);
