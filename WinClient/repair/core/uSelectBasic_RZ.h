#pragma once
// The car-repair master-data picker: one page of a kind's rows from the server, searched by the
// kind's quick-search filter, paged forward and back, one or several rows marked, a record added
// or viewed through the kind's editor; the chosen rows come back as TBaseRecord_RZ. Parts (kind
// W) go to the standard ware picker.
#include "uBaseQueryForm.h"
#include "uBaseRecord.h"
#include <QRect>
#include <memory>

class QComboBox;
class QLineEdit;
class QToolButton;
class TClientDataSet;
class TTBItem;

class TfrmSelectBasic_RZ : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmSelectBasic_RZ(QWidget* Parent = nullptr);
    ~TfrmSelectBasic_RZ() override;

    QChar FKind;
    int FOptions = 0;
    TBasicFilter* FFilter = nullptr;
    QString FExtraSQL;
    int FirstIndexID = 0, LastIndexID = 0;
    bool FOK = false;
    TBaseArray_RZ FResult;
    bool SearchWhileTyping = false;
    QString TypeAheadBuffer;

    QComboBox* cbxFiltr;
    QLineEdit* edtFiltrValue;
    QToolButton* sbFind;
    TTBItem *tbPrior, *tbNext;
    TClientDataSet* BasicDataSet;

    // A kept window made ready for the next run of its kind: nothing of the last run (filter,
    // search text, condition, marks, current row, page, geometry, result) reaches the next.
    void ResetRun();
    // Sets the kind's caption, rights, columns and hints (the run's step 2).
    void SetupKind();
    // Mode 0 the page before, 1 the first page (from FirstIndexID), 2 the page after.
    bool LoadPage(int Mode);
    bool FillGrid() override;
    // A new search: from the start.
    void Search();
    int SelectedRows();
    void ToggleMark(int Row, bool CtrlClick = false);
    void Choose();
    void CollectSelection();
    bool TryCreateCar();
    void AddRecord();
    void ViewRecord();
    void TypeAhead(QChar Ch);
    // The rows of the grid with an id.
    int DataRows() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QRect m_designedGeometry;
};

// The kept picker windows (one per kind) are freed; the next run of a kind makes its window anew.
void ResetRepairPickers();
int KeptRepairPickers();

// The routine every car-repair form picks master data through.
bool SelectBasic_RZ_Impl(QChar Kind, TBasicFilter* Filter, int Options, TBaseArray_RZ& Selected, const QString& ExtraSQL);
// W: Warranty-claim bills offer only the warranty payer, insurance claims only the insurer payer.
void GetAccountTypeFilter(int BillType, QChar Kind, QString& Condition);
// A new car of that plate for that owner; true when stored.
bool CreateCarByPlate(const QString& Plate, const QString& OwnerID);
