#pragma once
// The page options dialog ("报表页面设置"): printer, paper, orientation, paper source, margins,
// print columns and the preview options of a document. Printer and paper choices apply to the
// document and the printer at once; the rest waits for OK.
#include <QDialog>

class TLxReport;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QLabel;

class TLxPgOptForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLxPgOptForm(QWidget* parent = nullptr);

    // Mode 0 from the designer, 1 from the preview (its options page disabled). Runs the dialog
    // through the modal seam ("PageOptions", the form in "form"); true on OK, after the
    // settings were written back.
    bool Execute(TLxReport& report, int mode);
    void LoadOptions();
    void SaveOptions();

    QTabWidget* Pages;
    QRadioButton *RB1, *RB2;
    QLabel *imgPortrait, *imgLandScape;
    QComboBox* ComB1;
    QLineEdit *E1, *E2, *E3, *E4, *E5, *E6;
    QCheckBox *AutoPgHeightCBX, *PrnCB1, *CBModi, *CBGridReset, *CBTwice;
    QListWidget* LB1;
    QComboBox* BinList;
    QSpinBox* ColsUD;

private:
    void printerChosen(int row);
    void paperChosen();
    void fillPapers();
    TLxReport* m_report = nullptr;
    bool m_loading = false;
    int m_printer = 0;
};

// The page options dialog on a document (the installer sets LxPageOptionsProc to this).
bool LxExecutePageOptions(TLxReport& report, bool previewMode);
// Page setup from the designer or the preview: the dialog on `page`; a cancel after the printer
// was changed in it gives the page its paper and the printer back (a paper chosen on the same
// printer stays). True on OK.
bool LxPageSetup(TLxReport& page, bool previewMode);
