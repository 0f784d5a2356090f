#pragma once
// The rules of the account-subject statements, without widgets: the kind's caption, buttons and
// columns, and how the server's subject rows are laid out: as a tree table, the opening balance
// sheet, the profit statement with its 【利润】 row, or the balance sheet with the assets on the
// left and liabilities and equity on the right, each side with its total.
#include <QList>
#include <QString>
#include <QStringList>

struct TSubjectRow
{
    QString SelfID, CodeName, LongName;
    int NodeIndex = 1;
    double SumTo00 = 0, NowSumTo = 0, EndSumTo = 0;
};

// The statement's grid: its rows (each row's cells; row 0 is the first data row) and, per row,
// the subject id behind it (empty for a row without subject, the profit account for 【利润】).
struct TSubjectGrid
{
    QList<QStringList> Rows;
    QStringList IDs;
    int RowCount = 28; // the grid's rows with the header: at least 28
};

struct TSubjectRoots
{
    QString Capital, Debt, Power, Income, Outlay, GainMargin;
};

// The form caption of a kind ("资产负债表（树型表）" …); empty for an unknown kind.
QString AccountSubjectCaption(QChar Kind);
// The column captions of a kind's grid.
QStringList AccountSubjectColumns(QChar Kind);
// What the kind shows of the tool buttons.
struct TSubjectButtons
{
    bool Compare = true, Detail = true, SelectMonth = true, Distribution = false, Date = true;
};
TSubjectButtons AccountSubjectButtons(QChar Kind);
// The period label: "3月", or "3-5月".
QString AccountSubjectPeriodLabel(int StartPeriod, int EndPeriod);
// The form caption with its range: key + "【" + start + "】至【" + end + "】".
QString AccountSubjectRangeCaption(const QString& Key, const QString& StartText, const QString& EndText);
// The subject name indented by two blanks per level below the first.
QString IndentedSubjectName(const QString& Name, int Level);
// Lays the rows out for the kind; amounts as RoundToKindStr kind 3.
TSubjectGrid FillAccountSubjectGrid(QChar Kind, const QList<TSubjectRow>& Rows, const TSubjectRoots& Roots);
// A chosen period 13 stands for the current period.
int ChosenAccountPeriod(int Chosen, int Current);
