#pragma once
// Finding a row in a grid: the dialog `TfrmGridFind` (column, text, direction) and F3's
// quiet search downward from the current row.
#include <QDialog>

class TStringExGridCore;
class QComboBox;
class QLineEdit;
class QRadioButton;

class TfrmGridFind : public QDialog
{
    Q_OBJECT
public:
    TfrmGridFind(TStringExGridCore* Grid, QWidget* Parent);
    void LoadColumns();
    QComboBox* cbxColName() const { return m_col; }
    QLineEdit* edtValue() const { return m_value; }
    int Direction() const; // 0 全局, 1 向上, 2 向下
    void SetDirection(int Value);
    // The next matching row from FromRow (exclusive) up or down; 0 when none (after the message).
    int FindRow(int FromRow, bool Up);
    void bbFindClick();

private:
    TStringExGridCore* m_grid;
    QComboBox* m_col;
    QLineEdit* m_value;
    QRadioButton* m_dir[3];
};

void ShowGridFindDialog(TStringExGridCore* Grid, bool Quiet);
