#pragma once
// `TfrmQuerySalsDistrbutStat` ("销售分布统计"): the quantities sold in a period per ware class and
// ware, spread over the stores beside the lent goods turned into sales and the consignments
// settled. The whole class tree with its sums lies in a hidden pool grid (`GridTemp`), the visible
// grid shows one level of it; each window keeps its own way back up. `ShowSalesDistributionList`
// opens a second window of the same form with every ware of one class; `TfrmFilterRadioListType`
// ("列表方式") asks which.
#include "uBaseQueryForm.h"
#include <QDialog>
#include <array>
#include <memory>
#include <vector>

class QRadioButton;
class TStringExGridCore;

// The rows a level or a list shows, worked out from the pool grid without widgets.
namespace salesdist {

constexpr int kPoolFirstSum = 18;   // the pool grid's first summed quantity
constexpr int kFirstQuantity = 5;   // the main grid's first quantity column
constexpr int kMaxLevels = 5;       // earlier levels a window remembers

struct Row
{
    int pool = 0;          // the pool-grid row
    QString self;          // its ware or class id
    QString number;        // row number, " ↓" after it for a class
    QString code, name;
    QString total, referTotal;   // the sums of the even and the odd quantity columns
    QStringList quantities;      // from main column 5 on
};

// The children of ParentID ("00000" the top) in pool order.
std::vector<Row> LevelRows(const TStringExGridCore& Pool, const QString& ParentID, int QuantityCount);
// Every ware (no class) below ClassID at any depth, or every ware for "00000"; nothing for an id of
// four characters or less.
std::vector<Row> ListRows(const TStringExGridCore& Pool, const QString& ClassID, int QuantityCount);

// The level stack of one window: a push is kept only while fewer than kMaxLevels are stacked.
class LevelStack
{
public:
    void clear() { m_levels.clear(); }
    void push(int Level)
    {
        if (int(m_levels.size()) < kMaxLevels)
            m_levels.push_back(Level);
    }
    bool empty() const { return m_levels.empty(); }
    int size() const { return int(m_levels.size()); }
    int pop()
    {
        const int l = m_levels.back();
        m_levels.pop_back();
        return l;
    }

private:
    std::vector<int> m_levels;
};

} // namespace salesdist

// "列表方式": every ware (Tag 1) or the wares of the current row (Tag 2).
class TfrmFilterRadioListType : public QDialog
{
    Q_OBJECT
public:
    TfrmFilterRadioListType(const QString& CurrentName, int Tag, QWidget* Parent = nullptr);
    int Tag = 1;
    QRadioButton *rbAll, *rbCurrent;

protected:
    void showEvent(QShowEvent* e) override;
};
// The Tag chosen (1 or 2), 0 when cancelled.
int SelectRadioListType(const QString& CurrentName, int Tag);

class TfrmQuerySalsDistrbutStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQuerySalsDistrbutStat();
    ~TfrmQuerySalsDistrbutStat() override;

    QString FromDate, ToDate;
    std::array<QString, 8> SearchTexts;
    TClientDataSet* BasicDataSet;
    std::unique_ptr<TStringExGridCore> GridTemp;
    int QuantityFieldCount = 0;
    // 0 the top, else the pool-grid row of the class shown.
    int CurrentLevel = 0;
    salesdist::LevelStack Levels;
    bool IsList = false;   // a list window: no tree to walk
    QStringList Captions;  // of the grid's columns, as loaded

    void InitGrid() override;
    bool LoadData() override;
    // After a load: the top level, nothing stacked (a list window keeps its rows).
    bool FillGrid() override;
    void ShowLevel();
    void TreeDown() override;
    void TreeUp() override;
    // The opening steps; false when a dialog was cancelled or nothing could be loaded.
    bool Open(int Module, const QString& FilterValue);
    bool AskRange();
    void ResetAndShow();
    // The pool row of a grid row (0 when none).
    int PoolRow(int Row) const;
    void tbDateClick();
    void tbQueryClick();
    void tbListClick2();
    void tbDetailClick();

    // Lays rows into the grid (n from 1); link column 1 the pool row, 2 the id.
    void fillRows(const std::vector<salesdist::Row>& Rows);
};

void ShowQuerySalsDistrbutStat(int Module, const QString& FilterValue);
// The ware list of ClassID ("00000": every ware), laid out like Grid; the new window.
TfrmQuerySalsDistrbutStat* ShowSalesDistributionList(const TStringExGridCore& Pool, const QString& ClassID, const TfrmQuerySalsDistrbutStat& From);
