#pragma once
// `TfrmBatchPosition` ("生成货位"): creates the positions of one store for every combination of
// areas and shelves (letters), floors and cells (numbers with a chosen number of digits), saved
// in name order; names that exist already are passed over. The count is shown before anything is
// saved, more than 10,000 at once is refused, and the creation can be cancelled between saves.
#include "uBaseEditForm.h"
#include "uShelfCellRules.h"
#include <functional>

class QComboBox;
class TPickEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfrmBatchPosition : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBatchPosition(QWidget* Parent = nullptr);
    shelf::TBatchRanges Ranges() const;
    // Saves the positions; true when every combination was handled (also when there were none).
    bool CreatePositions();
    void btnCreateClick();
    void ChooseStore(const QString& Filter);

    QString ParentID = QStringLiteral("00000");
    QString StockID;
    int Created = 0;   // positions saved by this dialog
    // Asked between saves; by default the progress window's cancel button.
    std::function<bool()> CancelRequested;
    TPickEdit* edtWareStock;
    QComboBox *cboAreaStartNo, *cboAreaEndNo, *cboShelfStartNo, *cboShelfEndNo;
    QComboBox *cboFloorStartNo, *cboFloorEndNo, *cboCellStartNo, *cboCellEndNo;
    QSpinBox *edtFloorNoBit, *edtCellNoBit;
    QPushButton *btnCreate, *btnCancle;
};

// Runs the dialog for positions under class ParentID; true when positions were created (the
// list then reloads), also when a failure or a cancel stopped the creation part way.
bool ShowBatchPosition(const QString& ParentID);
