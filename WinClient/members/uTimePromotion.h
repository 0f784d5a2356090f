#pragma once
// The promotion plans of the shop: the list of plans (or of templates) and the plan dialog with
// its lines. A plan is saved as one save group (master and lines) and only through the server's
// plan methods, which check the plans' right.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TPickEdit;

// What the dialog edits: a plan's master and its lines.
struct TPromotionLine
{
    QString WareID, WareName;
    bool IsClass = false;
    double RetailPrice = 0, Discount = 0, BuyQuantity = 0, GiftQuantity = 0, SpendSumTo = 0, BackSumTo = 0;
};
struct TPromotionPlan
{
    int PlanID = 0;
    QString Name, Kind = QStringLiteral("P"), StoreIDs, ClientID, ClientName, BeginDate, EndDate, BeginTime, EndTime, Memo;
    bool Stop = false, IsTemplate = false;
    QList<TPromotionLine> Lines;
};

// Reads a stored plan and its lines; false when the server gave nothing.
bool LoadPromotionPlan(int PlanID, bool Template, TPromotionPlan& Plan);
// Saves master and lines in one save group; 0 with *Message saying why when nothing was kept.
int SavePromotionPlan(const TPromotionPlan& Plan, QString* Message);

class TfrmEditTimePromotion : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditTimePromotion(const TPromotionPlan& Plan, QWidget* Parent = nullptr);
    enum { lcWare, lcClass, lcRetail, lcDiscount, lcBuy, lcGift, lcSpend, lcBack, lcCount };

    QLineEdit *edtName, *edtStores, *edtBeginDate, *edtEndDate, *edtBeginTime, *edtEndTime, *edtMemo;
    TPickEdit *edtStorePick, *edtClient;
    QComboBox* cbxKind;
    QCheckBox* chkStop;
    QTableWidget* Lines;
    QPushButton *btnAddWare, *btnAddClass, *btnDelLine, *btnSave, *btnCancel;

    void AddLine(const TPromotionLine& Line);
    // The plan as the dialog holds it now.
    TPromotionPlan Plan() const;
    void SaveClick();
    int SavedPlanID() const { return m_saved; }

private:
    void PickWare(bool Class);
    void PickStore();
    void PickClient();
    void KindChanged();
    TPromotionPlan m_plan;
    int m_saved = 0;
};

class TfrmQueryTimePromotion : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { cName = 1, cKind, cStores, cClient, cBeginDate, cEndDate, cBeginTime, cEndTime, cState, cLines, cMemo, cCount };
    // Mode 0 the plans, 1 the templates.
    TfrmQueryTimePromotion(int Mode, QWidget* Parent = nullptr);
    bool LoadData() override;
    void GetCellText(int Col, int Row, const QString& UnitName, double UnitRate, const QString& Value, bool& Handled) override;

    int Mode;
    QAction *tbStop, *tbStart, *tbMake;
    int RowPlanID(int Row) const;
    int CurrentPlanID() const;
    // The plan dialog for a new plan, the current one, a copy of it, or a plan made from the
    // current template; true when one was saved.
    bool AddPlan();
    bool EditPlan();
    bool CopyPlan();
    bool MakeFromTemplate();
    bool DeletePlan();
    bool SetStopped(bool Stop);

private:
    bool Edit(TPromotionPlan Plan);
    bool Reload();
};

// The list as an MDI child: mode 0 "商品促销方案管理", 1 "促销方案模板管理".
TfrmQueryTimePromotion* ShowTimePromotionList(int RightID, int Mode);
