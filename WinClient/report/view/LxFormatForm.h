#pragma once
// The cell format dialog ("单元格格式设置"): the kind of the selected cells with the page of
// that kind's own settings (display formats, picture, barcode, money grid, sub-report, OLE),
// alignment and text control, font and text colour, borders and diagonals drawn in a preview
// box, and the fill colour. It reads the first selected cell and writes to every selected cell
// through the sheet's commands; it runs modally through the modal seam ("CellFormat", the form
// in "form"). The money grid's line width and colour have no place in the template stream: the
// money page shows them as they are drawn, fixed.
#include <QDialog>
#include <array>
#include <functional>
#include "LxTypes.h"

class TLxSheetController;
class TLxReportCell;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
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
    // The kind list's choice: its formats, and the page that shows its own settings.
    void ChooseKind(int row);
    void Apply();

    // The notebook page named after a kind's class (case ignored); null when there is none.
    QWidget* FindPage(const QString& className) const;
    // Writes the page of the cell's kind to the cell.
    void ApplyKind(TLxReportCell* cell) const;

    // Colour panels: the colour a panel shows, and a colour chosen for it in the pop-up.
    qint32 PanelColor(const QToolButton* panel) const;
    void SetPanelColor(QToolButton* panel, qint32 color);
    // Opens the colour pop-up for a panel at the button that asked.
    void PopupFor(QToolButton* panel, QWidget* at);

    // Borders: a border button's click (tag 0..5), a click in the preview box, a diagonal
    // button's click; the border set and diagonal pen they build.
    void BorderButtonClick(int tag);
    void BordersBoxClick(QPoint pos);
    void DiagonalClick(int index);
    const std::array<TLxBorder, 6>& BorderSet() const { return m_set; }
    const TLxDiagonal& DiagonalPen() const { return m_diagonal; }
    // The line the line style box and the line colour give.
    TLxBorder CurrentLine() const;
    // Paints the preview box (W x H) with the border set and diagonals.
    void PaintBorders(QPainter& p, QSize size) const;

    QTabWidget* Pages;
    // "单元格类型"
    QListWidget* CellClasses;
    QStackedWidget* Notebook1;
    QPlainTextEdit *ExplaMemo, *ClassExplaMemo;
    QWidget* PanelFormat;
    QLabel* FormatSample;
    QComboBox* Formats;
    QListWidget* FormatList;                      // picture formats
    QCheckBox *StretchCBX, *ProporationCBX;
    QComboBox* cbType;                            // barcode
    QCheckBox *ckCheckSum, *ckViewText, *cbxBarLockWidth;
    QButtonGroup* rgBarCodeFx;                    // 左 右 上 下
    QLabel *GridColorEd, *GridLineWidthEd;        // money: fixed
    QLineEdit* SymbolEd;
    QSpinBox *DigitalEd, *DecimalEd;
    QToolButton *DecimalColorEd, *KilobitColorEd;
    QCheckBox* cbTitle;
    QComboBox* CBSubReport;
    QComboBox *cbSizeMode, *cbPrintType;          // OLE
    // "对齐"
    QComboBox *HAlign, *VAlign, *WrapMode;
    QSpinBox* Indent;
    QCheckBox* CBMerged;
    // "字体"
    QFontComboBox* Fonts;
    QComboBox *Sizes, *Outlines;
    QCheckBox *Strikeout, *Underline;
    QToolButton* PanelTColor;
    QLabel* PanelPreview;
    // "边框"
    QToolButton* BorderButtons[6];   // SBLeft, SBTop, SBHInternal, SBVInternal, SBRight, SBBottom
    QToolButton *SBAll, *SBInside, *SBBorder, *SBGrid;
    QToolButton* Diagonals[6];       // SBLeft1..3 (bits 1, 2, 4), SBRight1..3 (256, 512, 1024)
    QComboBox* LineStyleBox;
    QToolButton* PanelGColor;
    QWidget* BordersBox;
    QRect TopRang, HMidRang, BottomRang, LeftRang, VMidRang, RightRang;
    // "图案"
    QComboBox* Colors;
    // The colour pop-up and the panel it is open for.
    QMenu* PopupColors;

private:
    void markBorders();
    void readFont();
    void showKindPage(QWidget* page);
    void showBorderButtons();
    TLxSheetController* m_sheet = nullptr;
    TLxReportCell* m_cell = nullptr;
    std::array<TLxBorder, 6> m_set{};
    TLxDiagonal m_diagonal;
    QToolButton* m_popupFor = nullptr;
    bool m_layout = false, m_font = false, m_borders = false, m_fill = false, m_loading = false;
};

bool LxCellFormat(TLxSheetController& sheet, const std::function<void(const QString&)>& recordUndo,
                  QWidget* parent = nullptr);
