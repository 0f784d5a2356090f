#pragma once
// "界面设置": this computer's look (skin, grid drawing and colours, edit and toolbar styles,
// window behaviour, navigation background), kept in section "ClientConfig" of the client file.
#include "uBaseForm.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TStringExGrid;

class TfrmEditSkinSetup : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditSkinSetup(QWidget* Parent = nullptr);
    void FillSkinList();
    void LoadSettings();
    void SaveSettings();
    void RestoreDefaults();
    void Preview();
    void PickColour(int Which);   // 0 body, 1 footer, 2 zebra
    void PickPicture();
    void MaxWindowsClicked();
    QString SelectedSkin() const;
    // The radio index of a group.
    static int IndexOf(QButtonGroup* Group);

    TStringExGrid *MainGrid, *GridDemo;
    QLineEdit *edtEditDemo, *edtBackPicture;
    QCheckBox *cbxUseZebra, *cbxUseCurrency, *cbxUseFixDecimal, *cbxMaxWindows, *cbxModule, *cbxBaseTree, *cbxReadMenu;
    QButtonGroup *rgpEditFlat3D, *rgpToolsMode, *rgpNavigate;
    QPushButton *bbYes, *BitBtn2, *bbView, *BitBtn1, *btnBody, *btnFooter, *btnZebra, *btnPicture;
    QColor BodyColour, FooterColour, ZebraColour;
    // The screen size the auto-maximise rule looks at (the primary screen unless set).
    QSize ScreenSize;

private:
    void applyDemo();
};

void ShowSkinSetup();
