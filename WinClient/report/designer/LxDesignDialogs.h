#pragma once
// The designer's small dialogs: new table, split count, row height, new page, page rename, the
// about box and the cell-range selection the style editors point with. Each runs modally through
// the modal seam with the dialog in "form".
#include <QDialog>
#include <memory>
#include <vector>

class TLxFloatEdit;
class TLxUpDown;
class TLxReport;
class TLxReportCell;
class TLxReportCtrl;
class QLabel;
class QLineEdit;
class QListWidget;
class QStatusBar;

// A cell's index in its line (0 for a cell without a line).
int LxCellIndex(const TLxReportCell* cell);

class TfrmLxNewTable : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLxNewTable(QWidget* parent = nullptr);
    // Rows and columns after OK; false after a cancel.
    bool Execute(int* rows, int* columns);
    TLxFloatEdit *Edit1, *Edit2;
    TLxUpDown *UpDown1, *UpDown2;
};

class TLxVSplitForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLxVSplitForm(QWidget* parent = nullptr);
    bool Execute(int* count);   // 1 to 20
    QLineEdit* Edit1;
    TLxUpDown* SlitCount;
};

class TLxSetLinesHForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLxSetLinesHForm(QWidget* parent = nullptr);
    bool Execute(int* tenthsMm);   // in: the current height; out: 10 to 10000
    TLxFloatEdit* LineHEd;
    TLxUpDown* LineHUD;
};

class TDlgPgNew : public QDialog
{
    Q_OBJECT
public:
    explicit TDlgPgNew(QWidget* parent = nullptr);
    // Offers the pages' names with `selected` chosen and a proposed name; after OK the parent's
    // index and the new name.
    bool Execute(const std::vector<TLxReport*>& pages, int selected, int* parent, QString* name);
    // The OK button's check (with its message); true when the page may be created.
    bool CheckOk();
    QLineEdit* Ed;
    QListWidget* LBPgs;
};

class TDlgPgRename : public QDialog
{
    Q_OBJECT
public:
    explicit TDlgPgRename(QWidget* parent = nullptr);
    bool Execute(QString* name);
    bool CheckOk();
    QLineEdit* Ed;
};

class TLxEdSelectForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLxEdSelectForm(QWidget* parent = nullptr);
    ~TLxEdSelectForm() override;
    // The cell or area the user points at in a copy of `report`: mode above 1 gives
    // "top:left,bottom:right", otherwise "row:cell" (1-based); empty after a cancel.
    QString Execute(const TLxReport& report, int mode, const QString& objectName);
    void Load(const TLxReport& report, int mode, const QString& objectName);
    TLxReportCtrl* FReportCtrl;
    QLineEdit* Ed1;
    QLabel* LabHint;
    QStatusBar* stBar;
    QLabel* Panels[4];

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void selectionChanged();
    int m_mode = 0;
    std::unique_ptr<TLxReport> m_copy;
};

class Tfrm_About : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_About(QWidget* parent = nullptr);
    void Execute();
};
