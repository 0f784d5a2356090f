#pragma once
// Saved grid layouts ("WinGrid.Dat" beside the program): per grid key and layout number
// (0..4) the column order, captions, visibility and widths, and the column dialog
// `TfrmGridCustom` in which the user picks a layout, renames, shows and hides columns.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class TIniFile;
class TStringExGrid;
class TStringExGridCore;
class QComboBox;
class QPushButton;

// Full name of the layouts file in the program folder.
QString GridLayoutFileName();
// Key of a grid: the form caption (trimmed, cut before the first "【"), "_", the grid's name, "_", Suffix.
QString MakeGridLayoutKey(const QString& FormCaption, const QString& GridName, const QString& Suffix);

// Layout lists: items joined by ","; an item holding "," or starting with a double quote is
// written between double quotes (inner quotes doubled) so it reads back whole.
QString JoinLayoutItem(const QString& Item);
QStringList SplitLayoutList(const QString& List);

enum TLayoutListKind { lkIndex, lkCaption, lkWidth, lkOrder, lkVisible };

// Applies one saved list to a grid; Table holds the column IDs by slot (filled by the index list).
void ReadLayoutList(TStringExGridCore& Grid, TLayoutListKind Kind, const QString& List, std::vector<int>& Table);
QString WriteLayoutList(const TStringExGridCore& Grid, TLayoutListKind Kind);

// Reads and applies the layout saved under the grid's LayoutKey/LayoutNo. True when one was applied.
bool ApplySavedLayout(TStringExGridCore& Grid, TIniFile& Ini);
// Writes the layout under LayoutKey and LayoutNo (nothing without a key or with NoLayoutSave).
void SaveColLayout(TStringExGridCore& Grid);

// The grid's set-up call: key, saved layout, system columns hidden, fitted widths, the "自定义" menu item.
void LoadColLayout(TStringExGrid* Grid, const QString& Suffix = QString());
void ShowColCustomDialog(TStringExGrid* Grid);

class TfrmGridCustom : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGridCustom(TStringExGrid* Grid, QWidget* Parent = nullptr);

    TStringExGrid* CustomGrid() const { return m_custom; }
    QComboBox* cbxColSetup() const { return m_setup; }
    bool Restored = false;

    void LoadColumns();
    int CountColumns() const;
    void CustomGridSelectCell(int ACol, int ARow, bool& CanSelect);
    void sbAllNameClick();
    void sbAllVisibleClick();
    void sbAllNoVisibleClick();
    void cbxColSetupChange();
    void ApplyLayoutList(TLayoutListKind Kind, const QString& List, std::vector<int>& Table);
    // False when the dialog stays open (no column shown).
    bool sbSaveClick();
    void sbRevertClick();
    void sbUpClick();
    void sbDownClick();

private:
    int rowOfId(int ID) const;
    TStringExGrid* m_grid;
    TStringExGrid* m_custom;
    QComboBox* m_setup;
};
