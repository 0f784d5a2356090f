#pragma once
// `TfrmBaseForm`: the base of nearly every form and dialog. At creation it restyles the
// grids it owns from the user's look settings and places itself on the screen; MDI children
// open maximised; it can mirror a toolbar's items as a row of bottom buttons.
#include "uToolbarItems.h"
#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QString>

class TStringExGrid;

// ---- look settings (read by the main window from "ClientConfig" at start-up) -----------
extern bool GridUseZebra;        // "GridUseZebra", default True
extern bool GridUseCurrency;     // "GridUseCurrency", default False
extern bool GridUseFixDecimal;   // "GridUseFixDecimal", default False
extern QColor GridBodyColor;     // "GridBodyColor", clWindow
extern QColor GridFooterColor;   // "GridFooterColor", $F5EFF0
extern QColor GridZebraColor;    // "GridZebraColor", $FFFBFB
extern int EditFlatStyle;        // "EditFlatStyle": 0 flat, 1 underline, 2 3-D
extern bool AutoMaxWindows;      // "AutoMaxWindows", default True
extern bool QuickBarVisible;     // the main window's quick toolbar is shown
extern int ToolShowMode;         // "ToolShowMode": 0 as designed, 1 text only, 2 images only
extern bool NoBaseTree;          // "NoBaseTree": class trees switched off

// A colour text of the settings file: a colour name ("clWindow", "clWhite" …) or "$" and eight
// hexadecimal digits of blue, green and red; anything else gives Default.
QColor ColorFromText(const QString& Text, const QColor& Default);
// Reads the look settings above (and "ShowModuleTool", "CustomMenu" stay the main window's)
// from the "ClientConfig" section; booleans are true only for the exact text "True".
void ReadLookSettings();

// The form font: 宋体 12 pixels, falling back to the installed CJK fonts.
QFont BaseFormFont();
// Width of a text in the program's byte count (GBK: a Chinese character takes two bytes).
int AnsiByteLength(const QString& Text);

// Where a form of size w × h goes on a screen of W × H (integer division toward zero).
QPoint BaseFormPlacement(int ScreenW, int ScreenH, int w, int h, bool MdiChild, bool QuickBar);

// The shortcut as a bottom button shows it: "Alt+" becomes "&", a Ctrl shortcut is dropped.
QString MirrorShortcut(const QString& ShortcutText);

// The text a mirror's width is measured by: its caption, or "　　(&A)" when that is shorter
// than 7 bytes.
QString MirrorMeasureText(const QString& Caption);

class TfrmBaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBaseForm(QWidget* Parent = nullptr);

    // Restyles the owned grids, then places the form. Descendants call it once their
    // components exist (at the end of their constructor).
    void FormCreate();
    // An MDI child maximises itself when AutoMaxWindows is set or the screen is narrow.
    virtual void FormActivate();

    void BuildBottomButtons(QWidget* Panel, TTBToolbar* Toolbar);
    // Once the toolbar is hidden behind its bottom buttons its items' keys stop working: the form
    // takes them over. A button's mnemonic already gives an item's Alt key, and a key the form
    // serves itself stays with the form, as two holders of one key cancel each other out.
    void KeepToolbarKeys(TTBToolbar* Toolbar);
    void LayoutBottomButtons(QWidget* Panel);
    void SyncBottomButton(QWidget* Panel, TTBItem* Item);
    void GetItemCaption(QObject* Component, QString& Caption) const;
    TTBItem* FindToolbarItem(QObject* Component) const;

    bool IsMdiChild() const;
    // The window that is placed and maximised: the MDI sub-window for an MDI child.
    QWidget* FormWindow() const;
    // The form's caption (the window title).
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& c) { setWindowTitle(c); }

    static void RestyleGrid(TStringExGrid* Grid);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int mirrorWidth(const QString& Caption, bool Sync) const;
    bool m_activatedOnce = false;
};
