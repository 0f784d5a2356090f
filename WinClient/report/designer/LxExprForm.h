#pragma once
// The expression editor ("表达式生成器") and the pickers it opens: data fields ("选取数据字段"),
// variables ("选取变量"), data lists ("选取数据表") and functions ("函数"), plus the argument
// dialog ("函数参数").
// Each runs modally through the modal seam with the form in "form".
#include <QDialog>

class TLxReport;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class TLxExprForm : public QDialog
{
    Q_OBJECT
public:
    TLxExprForm(TLxReport* report, QWidget* parent = nullptr);
    // The memo's text after OK; empty after a cancel or with an empty memo.
    QString Execute(const QString& text);
    // Inserts at the caret (replacing a selection), a blank in front unless at the start.
    void InsertPicked(const QString& text);
    void InsertOperator(const QString& op);

    QPlainTextEdit* ExprMemo;

private:
    TLxReport* m_report;
};

class TLxPickerForm : public QDialog
{
    Q_OBJECT
public:
    enum TKind { pkFields, pkVariables, pkTables };
    TLxPickerForm(TKind kind, TLxReport* report, QWidget* parent = nullptr);
    QString Execute();
    void ShowCategory(int row);   // fields: list the fields of data list `row`
    void ShowGlobal(bool global); // variables: the report's own or the common ones

    QListWidget* CategoryLB = nullptr;
    QListWidget* FieldLB = nullptr;
    QRadioButton *R1 = nullptr, *R2 = nullptr;

private:
    bool chosen() const;
    TKind m_kind;
    TLxReport* m_report;
};

class TLxFuncArgForm : public QDialog
{
    Q_OBJECT
public:
    // `label` is Name(arg1,arg2,...); up to three arguments get an edit.
    TLxFuncArgForm(const QString& name, const QString& label, const QString& description, TLxReport* report,
                   QWidget* parent = nullptr);
    QString Execute();
    QString Call() const;

    QLineEdit* ArgEdit[3];
    QLabel* ArgLabel[3];

private:
    QString m_name;
    TLxReport* m_report;
};

// The function picker ("函数"): categories in a tree, their functions in a list; after OK a call
// of the chosen function, its arguments asked in the argument dialog.
class TLxGetFuncForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLxGetFuncForm(TLxReport* report, QWidget* parent = nullptr);
    QString Execute();
    void ShowCategory(QTreeWidgetItem* item);   // the root lists all functions
    void ShowFunction(int row);
    bool SelectFunction(const QString& name);

    QTreeWidget* Tree1;
    QListWidget* FuncLB;
    QLabel* FuncLabel;
    QLabel* DescrLabel;

private:
    TLxReport* m_report;
    QStringList m_names, m_details;
};

// The data-list names of a report as the pickers show them.
QStringList LxDataListNames(const TLxReport& report);
// The data list shown under `name` (its display name, or its data set's name), or nullptr.
const class TLxDataItem* LxFindDataList(const TLxReport& report, const QString& name);
// The display labels of that data list's fields.
QStringList LxDataListFields(const TLxReport& report, const QString& name);
// Name(a, b, c): an empty argument before a filled one keeps its place ("Name(a, , c)"); empty
// trailing arguments are left out.
QString LxBuildCall(const QString& name, const QStringList& args);

QString LxPickField(TLxReport* report, QWidget* parent = nullptr);
QString LxPickVariable(TLxReport* report, QWidget* parent = nullptr);
QString LxPickTable(TLxReport* report, QWidget* parent = nullptr);
QString LxPickFunction(TLxReport* report, QWidget* parent = nullptr);
QString LxEditExpression(const QString& text, TLxReport* report, QWidget* parent = nullptr);
