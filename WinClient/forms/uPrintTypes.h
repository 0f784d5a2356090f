#pragma once
// What a form hands to printing, and the print menu every form carries. The menu itself is made
// by the print subsystem (CreatePrintMenuProc, set by its installer); while that is empty a form
// has no print menu and its print commands say printing is not available.
#include <QList>
#include <QMenu>
#include <QString>
#include <functional>

class QAction;
class TClientDataSet;
class TSocketConnection;

// The kind of form that prints, in this order.
enum TFormMode { fmBill, fmQuery, fmInfo, fmBarCode };

// Print actions.
enum : unsigned char { paPrint = 0, paPreview = 1, paDesign = 2, paRestore = 3 };

// The identity of the form and bill being printed.
struct TPrintIDInfo
{
    QString ClientID;        // at most 25 characters
    QString PersonID;        // at most 25 characters
    int BillType = 0;
    int BillID = 0;
    double BillTotal = 0;
    QString OperatorName;    // at most 25 characters
    unsigned char DesignAllowed = 1;
    QString WareIDList;      // 'id1','id2',... without blanks
};

// A named data set the caller hands to printing. The caller owns the data set.
struct TPrintDataSet
{
    TClientDataSet* DataSet = nullptr;
    QString TableName;
};

// The print menu of a form. OnBeforePrint decides whether the action goes ahead (and fills
// PrintIDInfo and PrintDataSets); OnAfterPrint is told whether a print job finished.
class TPrintPopupMenu : public QMenu
{
public:
    using QMenu::QMenu;
    TSocketConnection* SotcketConnet = nullptr;
    TPrintIDInfo PrintIDInfo;
    TFormMode FormMode = fmQuery;
    QList<TPrintDataSet> PrintDataSets;
    std::function<bool(TPrintPopupMenu* sender)> OnBeforePrint;
    std::function<void(TPrintPopupMenu* sender, bool jobFinished)> OnAfterPrint;

    // The click of every item; without a sender it prints at once with the current style.
    virtual void MenuClick(QAction* sender = nullptr) = 0;
    // The current style number (1 and up).
    virtual int StyleNo() const = 0;
};

// Makes the print menu owned by owner (the form or a control on it).
extern std::function<TPrintPopupMenu*(QWidget* owner, TFormMode mode)> CreatePrintMenuProc;

class QPushButton;
// The print button of an information form: a click prints the form's fields at once with the
// menu's current style, its arrow drops the menu (preview, design, styles). Menu receives the
// form's print menu, null while printing is not installed (the click then says so).
QPushButton* NewInfoPrintButton(QWidget* Form, const QString& Caption, TPrintPopupMenu*& Menu);
