#pragma once
// Serial numbers of bill rows: the serial text a row keeps (pairs of CR-ended lines, number then
// memo; stocktaking adds a state line), ranges of numbers, the stocktaking merge, a row's stock
// batch found by serial or batch number, and the two dialogs through which serial numbers are
// picked from stock (`TfrmQuerySerialNoSelect`) and entered for one row (`TfrmQuerySerialNoInput`).
// The entry dialog's rules live in TSerialEntry, apart from its widgets.
#include "uBillGrid.h"
#include "uBaseForm.h"
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class TStringExGridCore;
struct TSheet;

// A row's serial text holds at most this many characters.
constexpr int MaxSerialTextLength = 10000;
// A range expands to at most this many numbers at once.
constexpr int MaxSerialRangeCount = 10000;

// Number of lines divided by 2.
int CountSerialNos(const QString& SerialText);
// Serial equals one of the number lines (0, 2, 4 ...), exactly.
bool IsSerialInText(const QString& SerialText, const QString& Serial);

// One serial number with its memo (and its stocktaking state "0" normal, "1" loss, "2" surplus).
struct TSerialLine
{
    QString Serial, Memo, State;
};
// Splits CR-ended lines in groups of Width (2: pairs, 3: stocktaking triples); a missing last
// line counts as empty.
QList<TSerialLine> SplitSerialText(const QString& Text, int Width);
QString JoinSerialText(const QList<TSerialLine>& Lines, int Width);

// The numbers from From to To (both trimmed by the caller): the common prefix, then the tails
// counted up with the width of To's tail. False with the message in Error when a tail is not a
// number, or when the range holds more than MaxSerialRangeCount numbers.
bool ExpandSerialRange(const QString& From, const QString& To, QStringList& Numbers, QString& Error);

// The stocktaking merge of the entered triples with the stock list.
QString MergeCheckSerials(const QString& Entered, const QString& StockList);

// The message when a row's serial text would grow past MaxSerialTextLength.
QString SerialTextTooLongMessage();

// ---- the stock batch of a serial or batch number ------------------------------------------------
// The query that finds the batch: Kind 'S' by serial number, 'B' by batch number; empty for
// another kind. Every value goes in as a quoted literal.
QString SerialStockSQL(QChar Kind, const QString& Store, const QString& WareID, const QString& Value);
// For row Row of a ware costed by batch (CostingMode 3): copies the batch's data into the row;
// with item 164 and Kind 'B' also the batch quantity (into Quantity). True when a batch was found.
bool FindSerialNoStock(QChar Kind, const QString& DefaultStockID, const QString& WareID, const QString& Value,
                       TStringExGridCore* Grid, TBillRows& Rows, int Row, double& Quantity);

// ---- picking serial numbers in stock ------------------------------------------------------------
// The query of the select dialog (Kind "StockWare", "StockEntrust" or "StockBorrow").
QString SerialSelectSQL(const QString& Kind, int Direction, const QString& WareID, const QString& StockID,
                        const QString& ClientID, int WareOrder, int StockType, const QString& CompanyID);

class TfrmQuerySerialNoSelect : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmQuerySerialNoSelect(QWidget* Parent = nullptr);
    // Runs the query and fills the list; false (with the message) when it failed.
    bool LoadList(const QString& SQL);
    void ToggleRow(int Row);
    void SelectAll();
    // The picked pairs in list order: ticked rows and rows of the selection.
    QString PickedText() const;

    QLabel* lblCaption;
    QToolButton *tbAll, *tbSelect, *tbExit;
    QTableWidget* MainGrid;
    int RecordCount = 0;
    QString Result;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Enter or Space on a numbered row of the list ticks it.
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// Shows the select dialog; Result gets the picked pairs (empty when none or cancelled); 1.
int SelectSerialNo(const QString& Kind, int Direction, const QString& WareID, const QString& StockID,
                   const QString& ClientID, int WareOrder, int StockType, QString& Result, const QString& CompanyID);

// ---- entering serial numbers for one row -----------------------------------------------------------
// The entry dialog's rows and what its tools do to them.
class TSerialEntry
{
public:
    QList<TSerialLine> Lines;   // one per grid row, blank ones included
    bool Stocktaking = false;
    int BillID = 0;             // -1: not a bill row, no length limit

    void Load(const QString& Text);
    // The row of a number (trimmed, upper-cased comparison), -1 when absent; Skip is left out.
    int IndexOf(const QString& Serial, int Skip = -1) const;
    // edtStartNo + Enter: false with Message when the number is there already.
    bool AddNumber(const QString& Serial, QString& Message);
    // Appends numbers not yet there after the last filled row; false with Message (nothing
    // appended) when the text would grow past the row's limit.
    bool AppendNumbers(const QList<TSerialLine>& New, QString& Message);
    bool AppendRange(const QString& From, const QString& To, QString& Message);
    // Text file lines, one number each.
    bool AppendTextLines(const QStringList& TextLines, QString& Message);
    // Sheet rows: the columns SerialNoWord and SerialNoWord + "说明", overwriting from the first row.
    void ImportSheet(const TSheet& Sheet);
    void DeleteRow(int Row);
    // The result text; false with Message when a number is doubled or the text is too long.
    bool BuildResult(QString& Text, QString& Message) const;
    int FilledCount() const;
    int CountedCount() const;   // filled rows whose state is not "1"
    QString Text() const;       // the filled rows as text
private:
    int lastFilled() const;
};

class TfrmQuerySerialNoInput : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmQuerySerialNoInput(bool Stocktaking, QWidget* Parent = nullptr);
    void Setup(const QString& Kind, int BillType, int BillID, const QString& SerialText, const QString& WareID,
               const QString& StockID, const QString& ClientID, int WareOrder, int StockType, bool CanPick,
               int EditMode);
    // The stocktaking list the merge compares with.
    QString StockList;
    TSerialEntry Entry;
    QString ResultText;
    int EditModeValue = 0;

    void edtStartNoEnter();
    void edtEndNoEnter();
    void tbOpenClick();
    void tbConversionClick();
    void tbSelectClick();
    // Stocktaking: a loss row turns normal.
    void ToggleLossRow(int Row);
    void ShowLines();
    void ReadLines();

    QLabel* lblCaption;
    QLineEdit *edtStartNo, *edtEndNo;
    QToolButton *tbOpen, *tbConversion, *tbAdd, *tbDel, *tbClear, *tbSelect, *tbExit;
    QTableWidget* MainGrid;

protected:
    // Down or Enter on the last grid row adds a row; Enter moves to the next row.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QString m_kind, m_wareID, m_stockID, m_clientID;
    int m_wareOrder = 0, m_stockType = 0;
};

bool InputSerialNos(const QString& Kind, int BillType, int BillID, QString& SerialText, double& Count,
                    const QString& WareID, const QString& StockID, const QString& ClientID, int WareOrder,
                    int StockType, bool CanPick, int EditMode);
bool InputCheckSerialNos(QString& SerialText, int& CountedCount);
