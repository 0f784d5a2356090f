#pragma once
// "查询调试器": the administrator's SQL editor. A text, or its selected part, runs on the account
// set through the server; a query's rows show in a read-only grid sorted by a click on a column
// title. A text that writes runs only after the user confirms it.
#include "uBaseForm.h"

class QAction;
class QLineEdit;
class QSplitter;
class QStatusBar;
class QLabel;
class QTableWidget;
class QTextEdit;
class QToolBar;
class TClientDataSet;

class TfrmQueryExeSQLDebug : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmQueryExeSQLDebug(QWidget* Parent = nullptr);
    QTextEdit* Memo1;
    QTableWidget* DBGrid1;
    QSplitter* Splitter1;
    QToolBar* ToolBar1;
    QLineEdit* Edit1;
    QLabel *StatusPos, *StatusDone;
    TClientDataSet* cdsQuery;
    QAction *acRun, *acNew, *acOpen, *acSave, *acSaveAs, *acClose, *acFind, *acReFind, *acReplace, *acAbout, *Action1;
    QString FileName;

    void acRunExecute();
    void acNewExecute();
    void OpenFile(const QString& Path);
    bool SaveFile(const QString& Path);
    // Finds Text forward from the end of the selection; false when there is none.
    bool FindNext(const QString& Text);
    // Replaces the next match (one per call); false and the message when there is none.
    bool ReplaceNext(const QString& Text, const QString& With);
    void SortByColumn(int Column);

private:
    void fillGrid();
    void showGrid(bool On);
    void caretMoved();
    QString m_findText;
};

void CreateQueryExeSQLDebug();
