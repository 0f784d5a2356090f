#pragma once
// `TfrmSelectBasic`: the picker form. A query form with the kind's list of one class level (or of
// a search), the class tree beside it, the filter controls on the title panel, and the actions
// that choose, drill down, go up, add and view. Server failures of its list calls raise
// (EServerError / EDatabaseError); SelectBasic catches them. The handlers called from the user
// interface catch them too: the run then ends and SelectBasic reports the failure.
#include "uBaseQueryForm.h"
#include "uBaseRecord.h"
#include "uSelectBasic.h"
#include "uSelectBasicRules.h"
#include "uStringExGridCore.h"
#include <QPointer>
#include <QVariant>
#include <array>
#include <stdexcept>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QToolButton;
class TClientDataSet;
class TExEdit;
class TField;

// Ends a load without a message (a class the rows do not contain).
struct EPickerAbort : std::runtime_error
{
    EPickerAbort() : std::runtime_error("picker aborted") {}
};

// What a direct look-up depends on: the caller's kind, class and context and the run's settings.
struct TDirectLookup
{
    QChar Kind;
    QString ClassID;
    QString ContextID;
    QString CompanyID;
    int SubMode = 0;
    int BillType = 0;
    QString OperatorKey;
};
// The one record a typed text names (code, barcode, serial or batch number), asked of the server
// and read through DataSet, filled into Records as the kind reads it; no form is involved. Never
// raises: a failed call is no match.
bool FindDirectRecord(const TDirectLookup& Lookup, TClientDataSet* DataSet, const QString& Table, const QString& Text, QChar Mode,
                      TBaseArray& Records);
// The operator key of every call of a picker run: "00000" for the store list with option 0x4000.
QString PickerOperatorKey(QChar Kind, quint16 Options);

class TfrmSelectBasic : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmSelectBasic(QWidget* Parent = nullptr);
    ~TfrmSelectBasic() override;

    // ---- state (declaration order of the design)
    QString FCompanyID;
    double FComboQty = 1.0;
    bool FChosen = false;
    quint16 FOptions = 0;
    int FDepth = 0;
    QString FCurrentID;
    QString FClassID;
    QChar FKind;
    std::array<QString, 10> FPath;
    bool FAllChosen = false;
    QString FContextID;
    bool FShowStock = false;
    bool FUsePos = false;
    bool FCompactList = false;
    bool FShowBalances = false;
    std::array<int, 5> FRowByLevel{};
    std::array<int, 5> FTopRowByLevel{};
    QString FTableName;
    bool FFilterGiven = false;
    QChar FMode;
    QString FFilterText;
    TBaseArray FSelected;
    int FCacheSlot = 0;
    bool FRestored = false;
    QString FContext2;
    int FSubMode = 0;
    QString FContext1;
    QString FContext3;
    int FBillType = 0;
    bool FFindAsYouType = false;
    QString FKeyBuffer;
    // A failure inside a user action: the run ended and SelectBasic reports it.
    QString FFailure;
    bool FAborted = false;
    // A typed text (sbTyped) that nothing matched: the form was not shown.
    bool FNoMatch = false;
    // The add editor path found nothing: the caller's array is emptied.
    bool FClearSelected = false;
    QString FPosName;

    // ---- set-up and run
    // A form kept for its kind starts each run as a new form would: the run's fields at their
    // first values, every widget as construction left it, and an empty grid without columns.
    void ResetRun();
    // SelectBasic has tried the direct look-up of the filter text already.
    bool FDirectTried = false;
    bool Inidata(QChar Kind, QChar Mode, const QString& Filter, const QString& RootID, const QString& ContextID,
                 quint16 Options);
    void SetKindCaption(QChar Kind);
    bool Execute();
    void CollectChosen();
    void FormShow();
    void FormClose();

    // ---- grid
    void InitPickerGrid();
    void FillPickerGrid();
    // Writes the rows the fill has not written yet (a long list is completed while idle).
    void CompleteFill() const;
    // After a search for Text: the highlight on the row TypedMatchIndex names.
    void HighlightTyped(const QString& Text);
    bool FillComplete() const;
    static constexpr int kFillAtOnce = 400;
    static constexpr int kFillSlice = 5000;
    void SetFilterHints();

    // ---- loading
    bool FindDirect(const QString& Table, const QString& Text, TBaseArray& Records, QChar Mode);
    void LoadPickerData();
    void GoUpLevel();
    void BuildClassPath(const QString& ID);
    void RestorePosition();
    void ReloadLevel(const QString& ClassID);
    // The stock list applies: P with FShowStock, K with a context ware, O with positions and a ware.
    bool StockListApplies() const;
    void LevelCall(const QString& ClassID, int SearchFlag);
    void FilterCall(const QString& ClassID, const QStringList& Texts, bool TrimForStock);

    // ---- actions
    int SelectedRows() const;
    QString GetOperatorKey() const;
    void FindOwningClass(const QString& Table, const QString& ID, QString& ClassID);
    bool CheckRecordRight(const QString& Table, const QString& SelfID, int Operation, const QString& CompanyID);
    void tbSelectClick();
    void tbChooesClick();
    void tbAllClick();
    void tbExitClick();
    void tbEditClick();
    void tbAddClick();
    void TimerTreeTimer();
    void tbJobClick();
    void tbDistributionClick();

    // ---- search and keys
    void edtFiltrValueButtonClick();
    void edtFiltrValueKeyUp(QObject* Sender, int Key);
    void sbMoreFiltrClick();
    void sbClearClick();
    void MainGridKeyPress(QChar& Key);
    void RefreshMessage();
    bool FormKeyDown(int Key);
    void MainGridKeyDown(int& Key);
    void MainGridMouseDown(Qt::MouseButton Button, int X, int Y);
    void cbxFiltrKeyDown(int Key);

    // True when the row holds a record (its linked column 1 is not empty).
    bool RowHoldsRecord(int Row) const;
    bool IsClassRow(int Row) const;
    // Accounts opened on the cash and bank class: the flat list of the offered accounts.
    bool IsCashBankList() const;
    QString LinkCell(int Col, int Row) const;

    // ---- components
    TClientDataSet* BasicDataSet;
    QWidget* pnlFilter;
    QComboBox* cbxFiltr;
    TExEdit* edtFiltrValue;
    TExEdit *edtFiltrValue1, *edtFiltrValue2, *edtFiltrValue3, *edtFiltrValue4;
    QLabel *Label_Filtr1, *Label_Filtr2, *Label_Filtr3, *Label_Filtr4, *Label_Filtr5;
    QToolButton *sbMoreFiltr, *sbFind, *sbClear;
    TTBItem* tbChooes;
    QFrame* Panel1;
    QLabel* lblHint;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The widgets, one builder per panel (uSelectBasicDesign.cpp), called in this order.
    void buildPickerDesign();
    void buildFilterPanel();
    void buildPickerToolbar();
    void buildHintPanel();
    void wirePickerGrid();
    void fetch();
    void loadCashBankList();
    // Runs a user action; a failure ends the run (FFailure / FAborted) instead of leaving the handler.
    template<class F>
    void guarded(F&& f);
    void closeRun();
    void applyFilterPanel();
    int topDataRow() const;
    int moduleOf() const;

    // What the list depends on, from the run's fields (uSelectBasicRules).
    TPickerListState listState() const;
    // A column right the operator lacks.
    bool maskedFor(const TColumnRight& Right) const;
    std::vector<TPickerColumn> m_cols;
    bool m_rightCheckFailed = false;
    // The widgets' state as construction left it, restored by ResetRun.
    struct WidgetState
    {
        QPointer<QObject> o;
        bool enabled = true, hidden = false, checked = false;
        QString text;
        QVariant tag;
    };
    std::vector<WidgetState> m_pristine;
    QString m_pristineTitle;
    int m_pristineHeaderHeight = 0;
    TSortOptions m_pristineSort;
    void takePristine();
    struct FillSource
    {
        TField* f = nullptr;
        TField* f2 = nullptr;
        int fmt = 0;
    };
    struct FillState
    {
        int total = 0;   // records of the dataset
        int next = 1;    // next record to write (1-based)
        int row = 0;     // last grid row written
        QString lastSelf;
        std::vector<FillSource> src;
        std::vector<bool> masked;
        std::vector<int> pos;   // grid position of each column id
        TField *fSelf = nullptr, *fParent = nullptr, *fNodeIndex = nullptr, *fNodeSum = nullptr, *fIndexID = nullptr,
               *fBarcode = nullptr, *fService = nullptr, *fCombo = nullptr, *fBillType = nullptr, *fQty = nullptr,
               *fSizeOrder = nullptr, *fColorOrder = nullptr;
    };
    FillState m_fill;
    int m_fillGeneration = 0;
    bool m_canSort = true;
    void fillRows(int Count);
    void fillSlice(int Generation);
    void finishMasks();
    void dropFill();
};
