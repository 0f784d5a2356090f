/*
 * Edits the look of the client and shows its effect on a demo grid and a demo edit box before
 * anything is stored. The widgets and three colour members hold the working state: LoadSettings
 * fills them from the program's global settings and the client file, applyDemo draws them, and
 * SaveSettings writes them back to both. Leaving by the exit button therefore drops the edits,
 * while Preview acts on the whole application at once. FillSkinList must run before LoadSettings,
 * which looks for the stored skin among the listed rows.
 */
#include "uEditSkinSetup.h"
#include "uFileDialogs.h"
#include "uLocalSettings.h"
#include "uLookSetupRules.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("ClientConfig");
// Ends in a slash because Preview appends the file name directly.
QString skinDir() { return GetExeDir() + QStringLiteral("Skin/"); }
// Labels and patterns alternate between bars, which is not the form QFileDialog takes, so
// PickPicture converts it with QtFileFilter.
const QString kPictureFilter = QStringLiteral(
    "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg");
// LoadSettings compares with exactly "True", so the spelling and the case matter.
QString tf(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Each button's id is its position in Items, so an index can be stored as a number and turned back
// into a button with button(index). The order of the items is therefore part of the stored format.
// The box owns the group and its buttons.
QButtonGroup* radioGroup(QWidget* Parent, QVBoxLayout* Into, const QString& Title, const QStringList& Items)
{
    auto* box = new QGroupBox(Title, Parent);
    auto* l = new QVBoxLayout(box);
    auto* g = new QButtonGroup(box);
    for (int i = 0; i < Items.size(); ++i) {
        auto* r = new QRadioButton(Items[i], box);
        g->addButton(r, i);
        l->addWidget(r);
    }
    Into->addWidget(box);
    return g;
}

} // namespace

// Builds and connects the widgets only; the skin list and the stored values come later, through
// FillSkinList and LoadSettings.
TfrmEditSkinSetup::TfrmEditSkinSetup(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditSkinSetup"));
    setWindowTitle(QStringLiteral("界面设置"));
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->SetColCount(1);
    MainGrid->SetFixedCols(0);
    MainGrid->SetColWidths(0, 200);
    MainGrid->SetReadOnly(true);
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    MainGrid->setFixedWidth(220);
    left->addWidget(MainGrid, 1);
    bbView = new QPushButton(QStringLiteral("界面预览"), this);
    left->addWidget(bbView);
    root->addLayout(left);

    auto* right = new QVBoxLayout;
    GridDemo = new TStringExGrid(this);
    GridDemo->setObjectName(QStringLiteral("GridDemo"));
    GridDemo->SetColCount(5);
    GridDemo->SetRowCount(6);
    GridDemo->SetDrawFooter(true);
    GridDemo->setFixedHeight(150);
    // The same digits with none to three decimals, so that switching the fixed decimals has
    // something to act on.
    for (int r = 1; r <= 4; ++r)
        GridDemo->SetCells(2, r, QStringList{QStringLiteral("8"), QStringLiteral("8.8"), QStringLiteral("8.88"), QStringLiteral("8.888")}[r - 1]);
    right->addWidget(GridDemo);
    auto* colours = new QHBoxLayout;
    btnBody = new QPushButton(QStringLiteral("表格颜色"), this);
    btnFooter = new QPushButton(QStringLiteral("总计行颜色"), this);
    btnZebra = new QPushButton(QStringLiteral("斑马线颜色"), this);
    for (QPushButton* b : {btnBody, btnFooter, btnZebra})
        colours->addWidget(b);
    right->addLayout(colours);
    auto* boxes = new QGridLayout;
    cbxUseZebra = new QCheckBox(QStringLiteral("显示彩色斑马线"), this);
    cbxUseCurrency = new QCheckBox(QStringLiteral("显示财务金额线"), this);
    cbxUseFixDecimal = new QCheckBox(QStringLiteral("显示固定小数位"), this);
    cbxMaxWindows = new QCheckBox(QStringLiteral("自动最大化窗口"), this);
    cbxModule = new QCheckBox(QStringLiteral("显示窗口标题栏"), this);
    cbxBaseTree = new QCheckBox(QStringLiteral("不显示树型分类"), this);
    cbxReadMenu = new QCheckBox(QStringLiteral("使用自定义菜单"), this);
    int i = 0;
    for (QCheckBox* b : {cbxUseZebra, cbxUseCurrency, cbxUseFixDecimal, cbxMaxWindows, cbxModule, cbxBaseTree, cbxReadMenu}) {
        // Two boxes to a row: the seventh, with i = 6, lands in row 3, column 0.
        boxes->addWidget(b, i / 2, i % 2);
        ++i;
    }
    right->addLayout(boxes);
    auto* groups = new QHBoxLayout;
    auto* g1 = new QVBoxLayout;
    rgpEditFlat3D = radioGroup(this, g1, QStringLiteral("编辑框样式"),
                               {QStringLiteral("平坦样式编辑框"), QStringLiteral("下划线式编辑框"), QStringLiteral("立体样式编辑框")});
    edtEditDemo = new QLineEdit(QStringLiteral("样式演示"), this);
    g1->addWidget(edtEditDemo);
    groups->addLayout(g1);
    auto* g2 = new QVBoxLayout;
    rgpToolsMode = radioGroup(this, g2, QStringLiteral("工具栏样式"), {QStringLiteral("图标和文字"), QStringLiteral("只显示文字"), QStringLiteral("只显示图标")});
    groups->addLayout(g2);
    auto* g3 = new QVBoxLayout;
    rgpNavigate = radioGroup(this, g3, QStringLiteral("主界面背景"), {QStringLiteral("使用导航背景"), QStringLiteral("使用图片背景")});
    groups->addLayout(g3);
    right->addLayout(groups);
    auto* pic = new QHBoxLayout;
    edtBackPicture = new QLineEdit(this);
    btnPicture = new QPushButton(QStringLiteral("…"), this);
    pic->addWidget(new QLabel(QStringLiteral("背景图片："), this));
    pic->addWidget(edtBackPicture, 1);
    pic->addWidget(btnPicture);
    right->addLayout(pic);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("恢复默认"), this);
    bbYes = new QPushButton(QStringLiteral("确定(&S)"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(bbYes);
    buttons->addWidget(BitBtn2);
    right->addStretch();
    right->addLayout(buttons);
    root->addLayout(right, 1);

    // Without a primary screen the size stays at QSize's default of -1 by -1, which
    // MaxWindowsClicked takes as a small screen.
    if (QScreen* s = QGuiApplication::primaryScreen())
        ScreenSize = s->size();
    // toggled also fires when code changes a box, so loading and restoring redraw the demo along
    // the way. idClicked below answers to the user's clicks only, which is one reason why
    // LoadSettings and RestoreDefaults finish with their own applyDemo call.
    connect(cbxUseZebra, &QCheckBox::toggled, this, [this] { applyDemo(); });
    connect(cbxUseCurrency, &QCheckBox::toggled, this, [this] { applyDemo(); });
    connect(cbxUseFixDecimal, &QCheckBox::toggled, this, [this] { applyDemo(); });
    connect(rgpEditFlat3D, &QButtonGroup::idClicked, this, [this] { applyDemo(); });
    connect(btnBody, &QPushButton::clicked, this, [this] { PickColour(0); });
    connect(btnFooter, &QPushButton::clicked, this, [this] { PickColour(1); });
    connect(btnZebra, &QPushButton::clicked, this, [this] { PickColour(2); });
    connect(btnPicture, &QPushButton::clicked, this, [this] { PickPicture(); });
    // clicked and not toggled: the box is also set by LoadSettings and unset inside the handler,
    // and neither must raise the message again.
    connect(cbxMaxWindows, &QCheckBox::clicked, this, [this] { MaxWindowsClicked(); });
    connect(bbView, &QPushButton::clicked, this, [this] { Preview(); });
    MainGrid->OnDblClick = [this] { Preview(); };
    connect(BitBtn1, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    connect(bbYes, &QPushButton::clicked, this, [this] {
        SaveSettings();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    edtBackPicture->installEventFilter(this);
    resize(760, 520);
    FormCreate();
}

void TfrmEditSkinSetup::FillSkinList()
{
    const QStringList rows = SkinListRows(skinDir());
    // At least 13 rows below the heading, so a short list still fills the grid: 3 skins give 14
    // rows in total, 20 skins give 21.
    MainGrid->SetRowCount(qMax(13, int(rows.size())) + 1);
    MainGrid->SetCells(0, 0, QStringLiteral("界面样式名称"));
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        MainGrid->SetCells(0, r, rows.value(r - 1));
}

// Gives the text to store, not the text on screen: the default row is swapped for its stored
// wording, and LoadSettings makes the opposite swap. A filler row gives an empty string.
QString TfrmEditSkinSetup::SelectedSkin() const
{
    const QString t = MainGrid->Cells(0, MainGrid->Row());
    return t == kNoSkinShown ? kNoSkinStored : t;
}

// checkedId is -1 when nothing is checked; that counts as the first choice.
int TfrmEditSkinSetup::IndexOf(QButtonGroup* Group) { return qMax(0, Group->checkedId()); }

// Values that have a global variable are taken from it, so they show what the running program
// uses; the others are read from the client file. Nothing is written here.
void TfrmEditSkinSetup::LoadSettings()
{
    QString skin = ReadClientIni(QStringLiteral("SkinFile"), QString(), kSection);
    if (skin == kNoSkinStored)
        skin = kNoSkinShown;
    // Row 0 is the heading and is left out. A stored skin that matches no row leaves the grid's
    // current row as it is.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (MainGrid->Cells(0, r) == skin) {
            MainGrid->SetRow(r);
            break;
        }
    const bool web = ReadClientIni(QStringLiteral("UseWebNavigate"), QStringLiteral("True"), kSection) == QLatin1String("True");
    rgpNavigate->button(web ? 0 : 1)->setChecked(true);
    edtBackPicture->setText(ReadClientIni(QStringLiteral("BackPicture"), QString(), kSection));
    cbxUseZebra->setChecked(GridUseZebra);
    cbxUseCurrency->setChecked(GridUseCurrency);
    cbxUseFixDecimal->setChecked(GridUseFixDecimal);
    cbxMaxWindows->setChecked(AutoMaxWindows);
    cbxModule->setChecked(ReadClientIni(QStringLiteral("ShowModuleTool"), QStringLiteral("True"), kSection) == QLatin1String("True"));
    cbxBaseTree->setChecked(NoBaseTree);
    cbxReadMenu->setChecked(ReadClientIni(QStringLiteral("CustomMenu"), QStringLiteral("False"), kSection) == QLatin1String("True"));
    // The bound keeps an out-of-range setting from asking for a button that does not exist, which
    // would give a null pointer: 7 selects button 2, and -1 selects button 0.
    rgpEditFlat3D->button(qBound(0, EditFlatStyle, 2))->setChecked(true);
    rgpToolsMode->button(qBound(0, ToolShowMode, 2))->setChecked(true);
    // Working copies: PickColour changes these, and the globals follow only in SaveSettings.
    BodyColour = GridBodyColor;
    FooterColour = GridFooterColor;
    ZebraColour = GridZebraColor;
    // Needed even after the setChecked calls, since a box that already had its value sends no
    // toggled signal, and the colours have none at all.
    applyDemo();
}

// Brings the two demo widgets in line with the boxes, the chosen edit style and the working
// colours. It touches neither the globals nor the file, so it can be called at any time once the
// widgets exist.
void TfrmEditSkinSetup::applyDemo()
{
    GridDemo->SetDrawZebra(cbxUseZebra->isChecked());
    GridDemo->CurrencyStyle()->SetDrawCurrency(cbxUseCurrency->isChecked());
    GridDemo->SetFixedRadixPoint(cbxUseFixDecimal->isChecked());
    GridDemo->SetColor(BodyColour);
    GridDemo->SetFooterColor(FooterColour);
    GridDemo->SetZebraColor(ZebraColour);
    const int style = IndexOf(rgpEditFlat3D);
    // Style 1 draws only an underline, so the frame goes off; style 0 has a thin grey border;
    // style 2 clears the sheet and falls back to the normal look.
    edtEditDemo->setFrame(style != 1);
    edtEditDemo->setStyleSheet(style == 1 ? QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid gray; }")
                                          : style == 0 ? QStringLiteral("QLineEdit { border: 1px solid gray; }")
                                                       : QString());
    GridDemo->update();
}

void TfrmEditSkinSetup::PickColour(int Which)
{
    // Points at the member itself, so the dialog opens on the present colour and the choice is
    // written back in place. Any value other than 0 or 1 means the zebra colour.
    QColor* c = Which == 0 ? &BodyColour : Which == 1 ? &FooterColour : &ZebraColour;
    const QColor chosen = QColorDialog::getColor(*c, this);
    // A cancelled colour dialog returns an invalid colour; the old one is kept.
    if (!chosen.isValid())
        return;
    *c = chosen;
    applyDemo();
}

void TfrmEditSkinSetup::PickPicture()
{
    const QString f = QFileDialog::getOpenFileName(this, QString(), edtBackPicture->text(), QtFileFilter(kPictureFilter));
    // Cancelling gives an empty name, which must not wipe the picture already entered.
    if (!f.isEmpty())
        edtBackPicture->setText(f);
}

// Only switching the box on is checked. Either dimension is enough to refuse it: 1280 by 720 fails
// on its height, while 1024 by 768 passes.
void TfrmEditSkinSetup::MaxWindowsClicked()
{
    if (cbxMaxWindows->isChecked() && (ScreenSize.width() < 1024 || ScreenSize.height() < 768)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("分辩率设为1024X768以下时只能最大化窗口，不能修改该选项！"), QStringLiteral("myok"));
        cbxMaxWindows->setChecked(false);
    }
}

void TfrmEditSkinSetup::Preview()
{
    // The preview acts on the running program, as applying the skin does.
    const QString row = MainGrid->Cells(0, MainGrid->Row());
    // Stays empty for the default row, a filler row or a file that cannot be opened, and setting
    // an empty sheet takes the present skin off.
    QString sheet;
    if (!row.isEmpty() && row != kNoSkinShown) {
        QFile f(skinDir() + row);
        if (f.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(f.readAll());
    }
    // Style sheets belong to QApplication; with another kind of application object the cast gives
    // null and nothing is applied.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(sheet);
}

// Changes the widgets and working colours only, so the defaults take effect once SaveSettings
// runs. The window, title bar, tree, menu and toolbar choices are left as the user has them.
void TfrmEditSkinSetup::RestoreDefaults()
{
    // Row 1 is the default skin, which SkinListRows puts first.
    MainGrid->SetRow(1);
    cbxUseZebra->setChecked(true);
    cbxUseCurrency->setChecked(true);
    cbxUseFixDecimal->setChecked(false);
    rgpEditFlat3D->button(0)->setChecked(true);
    rgpNavigate->button(0)->setChecked(true);
    edtBackPicture->clear();
    BodyColour = QColor(Qt::white);
    // The digits run blue, green, red, as ColorToText writes them: EE, EE, D9 is red D9, green EE,
    // blue EE.
    FooterColour = ColorFromText(QStringLiteral("$00EEEED9"), QColor());
    ZebraColour = ColorFromText(QStringLiteral("$00ECFFE8"), QColor());
    applyDemo();
}

// The globals are set first, so the running program has the new values without reading the file
// again, and the lines below write the same values out. Keys and spellings must stay those that
// LoadSettings reads. The title bar, custom menu, navigation and picture choices have no global
// here and go to the file alone.
void TfrmEditSkinSetup::SaveSettings()
{
    WriteClientIni(QStringLiteral("SkinFile"), SelectedSkin(), kSection);
    GridUseZebra = cbxUseZebra->isChecked();
    GridUseCurrency = cbxUseCurrency->isChecked();
    GridUseFixDecimal = cbxUseFixDecimal->isChecked();
    AutoMaxWindows = cbxMaxWindows->isChecked();
    NoBaseTree = cbxBaseTree->isChecked();
    GridBodyColor = BodyColour;
    GridFooterColor = FooterColour;
    GridZebraColor = ZebraColour;
    EditFlatStyle = IndexOf(rgpEditFlat3D);
    ToolShowMode = IndexOf(rgpToolsMode);
    WriteClientIni(QStringLiteral("GridUseZebra"), tf(GridUseZebra), kSection);
    WriteClientIni(QStringLiteral("GridUseCurrency"), tf(GridUseCurrency), kSection);
    WriteClientIni(QStringLiteral("GridUseFixDecimal"), tf(GridUseFixDecimal), kSection);
    WriteClientIni(QStringLiteral("AutoMaxWindows"), tf(AutoMaxWindows), kSection);
    WriteClientIni(QStringLiteral("ShowModuleTool"), tf(cbxModule->isChecked()), kSection);
    WriteClientIni(QStringLiteral("NoBaseTree"), tf(NoBaseTree), kSection);
    WriteClientIni(QStringLiteral("CustomMenu"), tf(cbxReadMenu->isChecked()), kSection);
    WriteClientIni(QStringLiteral("GridBodyColor"), ColorToText(BodyColour), kSection);
    WriteClientIni(QStringLiteral("GridFooterColor"), ColorToText(FooterColour), kSection);
    WriteClientIni(QStringLiteral("GridZebraColor"), ColorToText(ZebraColour), kSection);
    WriteClientIni(QStringLiteral("EditFlatStyle"), QString::number(EditFlatStyle), kSection);
    WriteClientIni(QStringLiteral("ToolShowMode"), QString::number(ToolShowMode), kSection);
    // The first button, index 0, is stored as "True", the reverse of the choice made in
    // LoadSettings.
    WriteClientIni(QStringLiteral("UseWebNavigate"), tf(IndexOf(rgpNavigate) == 0), kSection);
    WriteClientIni(QStringLiteral("BackPicture"), edtBackPicture->text(), kSection);
}

void ShowSkinSetup()
{
    TfrmEditSkinSetup f;
    f.FillSkinList();
    f.LoadSettings();
    f.exec();
}
