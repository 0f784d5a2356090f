#pragma once
// The formula builder: the user writes an arithmetic formula over named items (salary items,
// for example), checks it and confirms it; and the evaluation of a formula. Formulas are worked
// out here in doubles, never by the server: numbers, + - * /, brackets and the named items are
// all a formula may hold, so nothing a user types reaches an SQL text.
#include "uBaseForm.h"
#include <vector>

// An arithmetic formula over named items, parsed once and evaluated for many sets of values:
// numbers, the operators + - * / (and a leading sign), brackets and the items' names (the longest
// name that matches is taken).
class TFormula
{
public:
    // False (and the formula empty) when Text is no such formula.
    bool Parse(const QString& Text, const QStringList& Names = {});
    bool IsValid() const { return !m_code.empty(); }
    // The value with Values[i] for Names[i] (0 for a missing one); a division by zero gives 0
    // and sets *DividedByZero.
    double Eval(const std::vector<double>& Values = {}, bool* DividedByZero = nullptr) const;

private:
    enum Op : int { Push, Var, Add, Sub, Mul, Div, Neg };
    struct Step
    {
        Op op;
        double value;
    };
    std::vector<Step> m_code;
};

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
// The value of an arithmetic expression of numbers, + - * / and brackets; 0 when Expr is none.
double EvalFormula(const QString& Expr);
