#pragma once
// The report designer window: the sheet of the page shown with menus, toolbars, the formula
// bar, page tabs and a status bar over TLxDesignerCore. It runs modally through the modal seam
// ("Designer", the window in "form").
#include "LxDesignerCore.h"
#include <QDialog>
#include <memory>

class TLxReportCtrl;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QStatusBar;
class QTabBar;
class QToolButton;
class TLxFontBox;
class TLxFontSizeBox;
class TLxDesigRuler;
class TLxColorToolButton;
class TLxColorBox;
class TLxPopupPanel;
class TLxReportCell;

class TfrmDesignel : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDesignel(QWidget* parent = nullptr);
    ~TfrmDesignel() override;

    void OpenReport(TLxReport* doc);
    void RecordUndo(const QString& description) { m_core.RecordUndo(description); }
    TLxDesignerCore& Core() { return m_core; }
    TLxReportCtrl* Sheet() const { return m_view; }
    // Runs the window; true when it ran.
    bool Execute();

    // Commands by their menu name ("InsertLine", "CombineCells", ...), for the menus, the
    // toolbars and tests.
    QAction* Command(const QString& name) const;
    void Run(const QString& name);
    // The arrow keys of the keyboard sink: the selection moves to a neighbour of its first cell
    // (or is left empty at the ends). False when the key is not an arrow or nothing moves.
    bool MoveByArrow(int key);

    QLineEdit* TextEd;
    QLabel* PanelPos;
    QComboBox* ScaleSelector;
    TLxFontBox* FontSelector;
    TLxFontSizeBox* SizeSelector;
    TLxDesigRuler *HRuler, *VRuler;
    QTabBar* TabPages;
    QStatusBar* SBar;
    QLabel* SBarPanels[4];
    TLxColorToolButton *BTextColor = nullptr, *BCellColor = nullptr;
    TLxPopupPanel* PopupColors = nullptr;
    TLxColorBox* Colors = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QAction* add(QMenu* menu, const char* name, const QString& caption, const QString& undo,
                 std::function<void()> fn, const QKeySequence& key = {});
    void buildMenus();
    void selectionChanged();
    void refreshTabs();
    void refreshUndo();
    void refreshCaption();
    void writeFormula(bool final);
    void applyFont(const std::function<void(TLxLogFont&)>& change, const QString& undo);
    void borders(int which);
    void borderLine(int which);
    void repeatArea(bool forward);
    void splitAcross();
    TLxReportCell* replaceKind(TLxReportCell* cell, const QString& className);
    void insertPicture();
    void printDesign();
    void colorClick(TLxColorToolButton* button);
    void colorDropDown(TLxColorToolButton* button);
    void fontNameChanged();
    void fontSizeChanged();
    void placeRulers();
    void pointerAt(QPoint p);
    void mouseDrag(QPoint p);
    void setPageFromTab(int index);

    std::unique_ptr<TLxReport> m_ownDoc;
    TLxReportCtrl* m_view;
    TLxDesignerCore m_core;
    QScrollArea* m_scroll;
    QMenu* m_popup = nullptr;
    QHash<QString, QAction*> m_commands;
    bool m_updating = false;
    bool m_pendingFormula = false;
    TLxReportCell* m_current = nullptr;
    bool m_closing = false;
    TLxColorToolButton* m_colorButton = nullptr;
    int m_dpiX = 96, m_dpiY = 96;
    QPoint m_lastDrag;
};

// The designer on a template: fileName is loaded into data (so its data lists stay bound) or,
// without data, into a document of the designer's own. True when the designer ran.
bool LxDesignReport(const QString& fileName, TLxReport* data, QWidget* parent);
