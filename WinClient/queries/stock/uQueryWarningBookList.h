#pragma once
// `TfrmQueryWarningBookList` ("报警簿"): everything that needs the user's attention in one
// window, a tree of warning kinds on the left and the warnings of the chosen kind on the right,
// where the user opens the bill behind a warning, postpones or cancels it, or opens the silenced
// ones to restore them.
#include "uBaseQueryForm.h"

class QCheckBox;
class QComboBox;
class QLabel;

class TfrmQueryWarningBookList : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWarningBookList();

    enum { lRecord = 1, lBillTypeOrMemo = 2, lMark = 3, lMemoWare = 4 };
    int CurrentKind = 0;
    // False until the book is built; a tree selection does not reload before.
    bool BookReady = false;
    QCheckBox* cbxConfigOption;
    QLabel* lblBalanceMode;
    QComboBox* cbxBalanceMode;

    // Asks the server for one kind's rows (they wait there for a fetch); true when it has some.
    bool QueryWarningKind(int Kind, int SettleMode);
    // Marks the kinds with data and loads the first; true when one has data.
    bool LoadWarningTree();
    void FillWarningGrid();
    void UpdateWarningButtons();
    void TreeViewChanged();
    void MainGridDblClick();
    void tbEditClick();    // 延期报警
    void tbDelClick();     // 取消报警
    void tbRefreshClick(); // 恢复报警
    void cbxConfigOptionClick();
    int KindOfNode(int Index) const;
    // The company the book's lists and silencing entries are of: the chosen one, else the user's.
    QString BookCompany() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool fetchRows();
    void removeRow(int Row);
    QList<int> rowsToTreat(bool CurrentCounts) const;
};

// Whether any kind the user sees has warnings (only the kinds of his nodes are asked).
bool HasAnyWarning();
// Opens the book; false without creating it when no kind has data (with the message when asked).
bool ShowWarningBook(int Module, bool ShowNoDataMessage, const QString& FilterValue);
