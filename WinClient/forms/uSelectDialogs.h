#pragma once
// The choice dialog (two to four ways of listing or reading something) and the filter-condition
// dialog of sales, stock, order and cost queries.
#include "uBaseForm.h"
#include <QLineEdit>
#include <functional>

class QGroupBox;
class QRadioButton;
class QPushButton;
class QLabel;
class QSpinBox;
class QCheckBox;
class QTabWidget;

// ---- choice dialog -----------------------------------------------------------------------
class TfrmSelectAccountType : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmSelectAccountType(QWidget* Parent = nullptr);
    int OptionChoice = 1;   // the clicked option; 0 when cancelled
    QGroupBox* RadioGroup1;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton7, *RadioButton8;
    QPushButton *BitBtn1, *BitBtn2;
    QLabel *StaticText1, *StaticText2;
    QSpinBox* SpinEdit1;
    QCheckBox* CheckBox1;

    void SetupText(int Count, const QString& GroupCaption, const QString& C1, const QString& C2, const QString& C3);
    void SetupKind(int Kind, const QString& Text);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

int SelectListOptionText(int Count, const QString& GroupCaption, const QString& Caption1, const QString& Caption2,
                         const QString& Caption3);
int SelectListOption(int Kind, const QString& Text);

// ---- the master-data picker, as far as the filter dialog uses it -----------------------------
struct TPickedRecord
{
    QString SelfID;
    QString LongName;
};
struct TPickRequest
{
    QChar Kind;
    QChar Mode;
    QString Filter;
    QString RootID;
    QString ContextID;
    int BillType = 0;
    int Options = 8;
    int SubMode = 0;
};
// The picker service (set at start-up by the picker's library). Answers whether records were
// chosen. Empty: picking is not available and the dialog says so.
extern std::function<bool(const TPickRequest&, QList<TPickedRecord>&)> SelectBasicProc;

// An editor that opens the picker from its button or on a double click.
class TPickEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TPickEdit(QWidget* Parent = nullptr);
    std::function<void()> OnPick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TfrmFilterSelectType : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmFilterSelectType(QWidget* Parent = nullptr);
    void Setup(QChar Kind, QChar ClientKind, int Page);

    QTabWidget* PageControl;
    QWidget* Pages[4];
    TPickEdit *EditB, *EditP, *EditE, *EditK, *EditD;
    TPickEdit *OutStock_Edit, *InStock_Edit, *PersonInfo_Edit, *BranchInfo_Edit;
    TPickEdit *OutPosition_Edit, *InPosition_Edit, *PersonInfo1_Edit, *BranchInfo1_Edit;
    TPickEdit *EditP1, *EditE1, *EditK1, *EditG, *EditD1;
    QPushButton *Ok_Button, *Cancel_Button;

    QString WareID, ClientID, StaffID, DeptID, StockID, Stock2ID;
    QChar ModeChar = QLatin1Char('0');
    bool Answer = false;
    QChar QueryKind = QLatin1Char('0');
    QChar ClientKind = QLatin1Char('B');
    int PageSelector = 0;

    void Pick(TPickEdit* Edit);
    void OkClick();
    int ActivePage() const;   // 1..4

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* labelOf(TPickEdit* e) const;
    QString* idOf(TPickEdit* e);
    bool pickOne(const TPickRequest& r, TPickedRecord& out);
    QList<TPickEdit*> m_edits;
};

bool SelectFilterType(QChar Kind, QChar ClientKind, QString& WareID, QString& ClientID, QString& StaffID,
                      QString& DeptID, QString& StockID, QString& Stock2ID, int Page);
