#pragma once
// The formula builder: the user writes an arithmetic formula over named items (salary items,
// for example), checks it on the server and confirms it; and the evaluation of a formula whose
// items were replaced by numbers. The server's SQL engine is the calculator, so a formula must
// be one scalar arithmetic expression: statement separators, comments, quotes, sub-queries and
// words other than a few arithmetic functions are refused before anything reaches the server.
#include "uBaseForm.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// True when Expr is one arithmetic expression: numbers, + - * / %, brackets, commas and the
// functions ROUND, ABS, FLOOR, CEILING.
bool IsSafeScalarExpression(const QString& Expr);
// The formula with every item (in list order) replaced by a blank and its position ("0", "1"…).
QString SubstituteFormulaItems(const QString& Formula, const QStringList& Items);

class TfrmEditCommExpression : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditCommExpression(QWidget* Parent = nullptr);
    QPlainTextEdit* Memo1;
    QListWidget* ListBox;
    QToolButton *sbAdd, *sbEec, *sbMul, *sbDiv, *sbLeft, *sbRight;
    QPushButton *sbCheck, *bbYes, *bbClear, *bbExit;
    QString ConfirmedFormula;

    void InsertItem(const QString& Item);
    void InsertOperator(const QString& Op);
    bool CheckFormula();
    void CheckClick();
    void YesClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void insertAtCaret(const QString& t);
};

void EditFormula(const QString& Items, QString& Formula, QString& Confirmed);
double EvalFormula(const QString& Expr);
