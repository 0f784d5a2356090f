#pragma once
// The rules of the detailed account book, without widgets: which layout a kind gets (captions,
// columns, the balance it steps back from), how one record becomes a row (the increase and
// decrease split, the "显示全部" netting of the receivable books), the running balance and the
// client-side row filter.
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

enum class TBookVariant { A1, B1, B2, B3, B4, B5, E1, E2, C1, W1, P, Moves, L, X, Z, D, G, N, Disc, K, Empty };

enum TBookColKind { bcText, bcMoney, bcQuantity, bcPrice };

struct TBookLayout
{
    TBookVariant Variant = TBookVariant::Empty;
    QChar Kind;
    // The window caption's opening words (followed by the range and "】"); empty keeps the caption.
    QString WindowCaption;
    // The title label: "明细账本" unless the kind has one of its own.
    QString Title = QStringLiteral("明细账本");
    QStringList Columns;
    QList<int> ColKinds;      // TBookColKind per column
    int BalanceCol = -1;      // the running balance's column, -1 for none
    QString BalanceKind;      // GetClientAccountBalance's kind
    int BalanceValue = 1;     // which of V1..V3 is the closing balance
    bool NegateBalance = false;
    bool WithDiscount = false; // the receivable books subtract the signed discount
    bool ClassMessage = false; // "本明细显示的是合计账本, 请注意!" before the form shows
};

// The layout of a kind. The node sums are those of the partner, ware and staff (0: a leaf).
TBookLayout BookLayout(QChar Kind, int Mode, const QString& AccountID, int PartnerNodeSum, int WareNodeSum, int StaffNodeSum);

// An amount split into increase and decrease: above 0.00001 an increase, else a decrease of -X.
void SplitSigned(double X, double& Increase, double& Decrease);

using TBookField = std::function<QVariant(const QString& Name)>;

struct TBookRow
{
    QStringList Cells;       // one per layout column
    bool Skip = false;       // "显示全部" unticked left it out
    double Increase = 0, Decrease = 0;
    double Discount = 0;     // signed, the receivable books only
    int BillType = 0;
    bool Red = false;        // a reversed bill
    double SumTo = 0;        // the row's amount ('P': the value it moved)
};

// One record as a row of the layout. `ShowAll` is "显示全部"; `WareName` looks a ware's name up
// (books 'W' and 'R').
TBookRow BookRow(const TBookLayout& L, int RowNo, const TBookField& Field, bool ShowAll,
                 const std::function<QString(const QString&)>& WareName = {});

// The running balance, stepped back from the closing balance over the rows (last to first): each
// row's balance text is what stands after it. Returns the balance before the first row (0 when
// there are none).
// The quantity books ('L', 'X') step the reference quantity from ClosingRefer beside it.
double StepBalanceBack(const TBookLayout& L, QList<TBookRow>& Rows, double Closing, double ClosingRefer = 0);

// The stock ware book's balances: quantity, reference quantity and value stepped back from the
// end figures; each row's 库存余量, 库存金额 and 成本均价. Returns the quantity before the first row.
double StepStockBalanceBack(const TBookLayout& L, QList<TBookRow>& Rows, double Quantity, double ReferQuantity, double Value);

// The filter over the loaded records: 预收类型 (0 全部, 1 储值预收, 2 预收账款) and 红冲过滤
// (0 全部单据, 1 过滤红冲).
QString BuildRowFilter(int Filtrate, int RedFilter);
