#pragma once
// "工具库维护": the tool store's rows (off-book stock of the tools stock type) with adding, deleting,
// scrapping and losing a part of a row. Every change reaches the server with its journal entry in
// one save group, so a change is never left without its journal nor a journal without its change.
// The add dialog `TfrmInsertToolStockMaintain` and the scrap/lose dialog
// `TfrmToolStockUselessAndLose` are here too.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// What the add dialog answers on OK.
struct TNewTool
{
    QString WareID, ClientID, StaffID, BuyDate, ProduceDate, BlockNumber, Memo;
    double Quantity = 0, ReferQuantity = 0;
};

// What the scrap/lose dialog answers on OK.
struct TToolTaken
{
    QString StaffID, Date, Memo;
    double Quantity = 0;
};

// "新添加工具".
class TfrmInsertToolStockMaintain : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmInsertToolStockMaintain(const QString& NegativeFlag, QWidget* Parent = nullptr);

    QString NegativeFlag;
    TNewTool Tool;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit9, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
    QLabel *Label7, *Label8;
    QToolButton *object_button, *goods_button, *Edit3Button;
    QPushButton *btnOK, *btnCancel;

    // The pickers: the client leads to the ware, the ware to the staff member, who leads to the
    // production date.
    void PickClient();
    void PickWare();
    void PickStaff();
    void btnOKClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// "工具报废" / "工具丢失".
class TfrmToolStockUselessAndLose : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmToolStockUselessAndLose(const QString& ClientName, const QString& WareName, int Operation, double RowQuantity,
                                QWidget* Parent = nullptr);

    int Operation = 3;
    double RowQuantity = 0;
    TToolTaken Taken;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit9, *Edit6, *Edit8;
    QLabel *Label6, *Label8;
    QToolButton* Edit3Button;
    QPushButton *btnOK, *btnCancel;

    void PickStaff();
    void btnOKClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The dialogs run modally (scripted: a QVariantMap of the answer's fields, or nothing for cancel).
bool ShowNewToolDialog(const QString& NegativeFlag, TNewTool& Tool);
bool ShowToolScrapLoseDialog(const QString& ClientName, const QString& WareName, int Operation, double RowQuantity, TToolTaken& Taken);

class TfrmQueryToolStockMaintain : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    // The list's columns; GridTemp's columns 1-8 are the same fields, then the keys.
    enum { cNo, cClient, cWare, cCode, cProduceDate, cBlock, cStockType, cRefer, cQuantity, cColumns };
    enum { tBID = 9, tPID, tRID, tB_ID, tP_ID, tR_ID, tNegative, tColumns };
    using TToolRow = std::array<QString, tColumns>;

    TfrmQueryToolStockMaintain();

    int RightModule = 581;
    // Every row of the last load (row 0 the captions) and, per list row, its GridTemp row.
    std::vector<TToolRow> GridTemp;
    std::vector<int> RowMap;
    int ToolRowCount = 0;
    TTBItem *tbUseless, *tbLose;

    bool LoadToolList();
    bool CopyToolRows();
    void FillToolGrid();
    void ReloadToolList();
    QString ReadToolNegativeFlag();
    // The company guard of the first step; false (after its message) stops the action.
    bool CompanyGuard();
    void tbAddToolClick();
    void tbDelToolClick();
    void ScrapOrLoseTool(int Operation);
    // The GridTemp row of the list's current row, -1 when it shows none.
    int CurrentToolRow() const;
    QString CompanyFilter() const;

    bool LoadData() override;
    bool FillGrid() override;
    void ResetGrid() override;

private:
    // The server call of a change and its journal entry in one save group; the message of a
    // refusal (empty when kept), shown by the caller once the group is over.
    QString changeWithJournal(const std::function<int()>& Change, const std::function<QString(int)>& Refusal, int Operation,
                              const QString& Date, const QString& Ware, const QString& Staff, double Quantity, double Refer,
                              const QString& Block, const QString& Produce, const QString& Memo, const QString& Company);
};

// Opens the form (the menus check the view right of module 581 first).
void ShowToolStockMaintain(int RightModule);
