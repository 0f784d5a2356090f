#pragma once
// The cell format dialog ("单元格格式设置"): the kind of the selected cells and its display
// format, the money grid's settings, alignment and text control, font, borders and fill. It
// reads the first selected cell and writes to every selected cell through the sheet's
// commands; it runs modally through the modal seam ("CellFormat", the form in "form").
#include <QDialog>
#include <array>
#include <functional>
#include "LxTypes.h"

class TLxSheetController;
class TLxReportCell;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QStackedWidget;
class QToolButton;

class TLxFormatForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLxFormatForm(QWidget* parent = nullptr);
    // Returns the cell that stands where `cell` stood (a new one when the kind changed).
    // `recordUndo` runs before anything changes on OK.
    TLxReportCell* Execute(TLxSheetController& sheet, TLxReportCell* cell,
                           const std::function<void(const QString&)>& recordUndo = {});
    void LoadFromCell();
    void ChooseKind(int row);
    void Apply();

    QListWidget* CellClasses;
    QComboBox* Formats;
    QLabel* FormatSample;
    QStackedWidget* Notebook1;
    QLineEdit *SymbolEd;
    QSpinBox *DigitalEd, *DecimalEd;
    QCheckBox* cbTitle;
    QLabel *GridColorEd, *GridLineWidthEd;
    QComboBox *HAlign, *VAlign, *WrapMode;
    QSpinBox* Indent;
    QFontComboBox* Fonts;
    QComboBox *Sizes, *Outlines;
    QCheckBox *Strikeout, *Underline;
    QToolButton* BorderButtons[6];   // left, top, inner horizontal, inner vertical, right, bottom
    QComboBox* Colors;

private:
    void markBorders();
    TLxSheetController* m_sheet = nullptr;
    TLxReportCell* m_cell = nullptr;
    std::array<TLxBorder, 6> m_set{};
    bool m_layout = false, m_font = false, m_borders = false, m_fill = false, m_loading = false;
};

bool LxCellFormat(TLxSheetController& sheet, const std::function<void(const QString&)>& recordUndo,
                  QWidget* parent = nullptr);
