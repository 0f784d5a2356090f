#pragma once
// `TfrmSimpleBasicInfo` ("辅助资料"): the auxiliary data tables, page by page, and the records of
// the chosen table in columns that follow its field definitions; `TfrmBasicInfoSimple`
// ("基本信息--综合资料"), the typed-field editor of one record (its descendant
// `TfrmBasicInfoSimple_RZ` is the one created). Their rules without widgets are in namespace
// auxdata.
#include "uBaseEditForm.h"
#include "uBaseQueryForm.h"
#include <QVariant>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace auxdata {
// One field definition.
struct TAuxField
{
    QString Caption, FieldName;
    int Type = 0;
    QString LinkTable, LinkField, LinkShow;
};
// The columns SaveAuxRecord takes after the table name, in order.
const QStringList& SaveColumns();
// The 20 values of a save: each defined field's value in its column (the Double columns as
// numbers read leniently, 0 for a number that is none), the rest empty.
QVariantList SaveValues(const std::vector<TAuxField>& Fields, const QStringList& Values);
// A type-1 field takes digits and one '.' only.
bool NumberTextAccepted(const QString& Text);
// Whether every value is blank (such a record is refused before anything is sent).
bool AllBlank(const QStringList& Values);
QString DeleteResultText(int Code);
// Run modes that only view: 'c' and 'm'.
bool ViewOnlyRunMode(QChar RunMode);
} // namespace auxdata

class TfrmBasicInfoSimple : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoSimple(QWidget* Parent = nullptr);
    // One editor per field definition; values of the record in modes 'M' and 'R'.
    virtual void BuildFieldGrid(const std::vector<auxdata::TAuxField>& Fields);
    void LoadValues(const QStringList& Shown, const QStringList& Hidden);
    // Picks a link field's record (types 4 and 5).
    virtual bool SelectLinkValue(int Row);
    // The value each field saves: the shown text, a link's hidden value.
    QStringList Values() const;
    bool SaveRecord();

    QChar Mode;
    QString TableName;
    qint64 IndexID = 0;
    bool Saved = false;
    std::vector<auxdata::TAuxField> Fields;
    std::vector<QWidget*> Editors;
    QStringList HiddenValues;
    QWidget* MainGrid;
    QPushButton *Ok_Button, *Cancel_Button;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QFormLayout* m_form;
};

class TfrmBasicInfoSimple_RZ : public TfrmBasicInfoSimple
{
    Q_OBJECT
public:
    using TfrmBasicInfoSimple::TfrmBasicInfoSimple;
};

class TfrmSimpleBasicInfo : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmSimpleBasicInfo(QWidget* Parent = nullptr);
    bool Open(int AModule);
    void rgClassClick(int Page);
    // Loads the current table's field definitions and records (WM_USER+1 in the original).
    bool LoadTable();
    // 'A', 'M' or 'D' on the current row.
    bool Operate(QChar Op);
    QString CurrentTable() const;

    int Module = 0;
    QString TableName;
    QGroupBox* rgClass;
    QButtonGroup* rgButtons;
    QListWidget* ClassGrid;
    TClientDataSet *FieldDataSet, *BasicDataSet;
    std::vector<auxdata::TAuxField> Fields;
    // Per grid row (1-based): IndexID, SysRow, shown values, hidden values.
    struct TRow
    {
        qint64 IndexID = 0;
        bool SysRow = false;
        QStringList Shown, Hidden;
    };
    std::vector<TRow> Rows;

private:
    struct TTable
    {
        int PageID;
        QString Name, Caption;
        bool Primary;
    };
    std::vector<TTable> m_tables;
};

// The menu entry: opens the window (non-modal, freed when closed).
TfrmSimpleBasicInfo* ShowAuxiliaryData(int Module);
// The editor of one record; true when it saved.
bool OpenAuxRecordEditor(const TfrmSimpleBasicInfo::TRow* Row, QChar Mode, const QString& TableName,
                         const std::vector<auxdata::TAuxField>& Fields);
