#pragma once
// The user rights editor: four pages of group lists and rights grids over one rights string. In
// the plain mode the administrator edits a user's string and the caller stores it; in the
// application mode a user applies for rights, changes an application, or an auditor approves it,
// and the editor stores the application on the server.
#include "uBaseForm.h"
#include "uUserRightsRules.h"
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TStringExGrid;

class TfrmUserMightLimit : public TfrmBaseForm
{
    Q_OBJECT
public:
    // Mode -1 plain, 1 new application, 2 changed application, 3 audit.
    TfrmUserMightLimit(int Mode, QWidget* Parent = nullptr);
    ~TfrmUserMightLimit() override;

    // Everything the form shows, once the mode's fields are set: menu lists, padded rights, the
    // "权限管理" box, the catalogue and the group lists.
    void Prepare(const QString& Rights, bool ApplyMenus);

    virtual void AddRightItems();
    virtual void AddRightGroups();
    virtual void AddRightPages();
    void FillGroupLists();
    // The rights of the group on row GroupRow of the page's group list (-1: its current row).
    void FillRightGrid(int Page, int GroupRow = -1);
    void PlaceHeaderBoxes(int Page);
    void SetRight(int Page, int Column, bool Value, int Row);
    // Read-only: whole-row selection, double clicks and header boxes inert.
    void SetGridsReadOnly(bool Value);

    // ---- handlers
    void MainGridDblClick(int Page, int Col, int Row);
    void CheckBoxClick(int Page, int Col);
    void bbAllSelectClick() { setAll(true); }
    void bbAllCancelClick() { setAll(false); }
    void cbAdminClick();
    void OK_ButtonClick();
    void edtAuditSignDblClick();
    void StringExGridSelect(int Page, int Row);

    QString Rights() const { return m_rights; }
    TRightCatalogue& Catalogue() { return m_cat; }

    // ---- components (page index 0 … 3 holds page 1 … 4)
    QTabWidget* PageControl1;
    std::array<TStringExGrid*, 4> StringExGrid{};
    std::array<TStringExGrid*, 4> MainGrid{};
    std::array<std::array<QCheckBox*, 9>, 4> CheckBox{};   // [page][column 1 … 8]
    QWidget* Panel1;
    QLabel* lblRedHint;
    QPushButton *OK_Button, *Close_Button, *bbAllSelect, *bbAllCancel;
    QCheckBox* cbAdmin;
    QWidget* pnlApplyBottom;
    QLineEdit *edtApplyMemo, *edtAuditMemo, *edtAuditSign;
    QToolButton* btnAuditSign;
    QCheckBox* cbxAuditState;
    std::array<QLabel*, 3> lblAudit{};

    // Application fields.
    int Mode;
    int ApplyID = 0;
    QString ApplicantID, AuditorID, ApplyDate;

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildPage(int Page, QWidget* Tab);
    void buildBottom();
    void buildApplyPanel();
    void setAll(bool Value);
    void saveSelection();
    int groupOfRow(int Page, int Row) const;
    TRightCatalogue m_cat;
    QString m_rights;
    std::array<bool, 4> m_readOnly{};
    bool m_saved = false;
};

// The car-repair variant: 201 items, groups 100 to 103 on the four pages.
class TfrmUserMightLimit_KT : public TfrmUserMightLimit
{
    Q_OBJECT
public:
    using TfrmUserMightLimit::TfrmUserMightLimit;
    void AddRightItems() override;
    void AddRightGroups() override;
    void AddRightPages() override;
};

// The editor as the user list and the main menu run it. Plain mode: NewRights is the edited
// string on "确定", else empty.
void EditUserRights(const QString& UserName, const QString& Rights, QString& NewRights);
bool EditRightApplication(int ApplyID, int Mode, const QString& ApplyDate, const QString& Rights, const QString& AuditState,
                          const QString& AuditMemo, const QString& AuditorName, const QString& AuditorID,
                          const QString& ApplyMemo, const QString& ApplicantName, const QString& ApplicantID);

// Creates and sets up the editor without showing it (the entries above, and tests).
TfrmUserMightLimit* CreatePlainRightsEditor(const QString& UserName, const QString& Rights);
TfrmUserMightLimit* CreateApplicationEditor(int ApplyID, int Mode, const QString& ApplyDate, const QString& Rights,
                                            const QString& AuditState, const QString& AuditMemo, const QString& AuditorName,
                                            const QString& AuditorID, const QString& ApplyMemo, const QString& ApplicantName,
                                            const QString& ApplicantID);
