/*
 * Builds the cell format dialog and carries its settings between one cell and the sheet's
 * selection. Execute loads the cell, runs the dialog and, once confirmed, records the undo step
 * and calls Apply. While m_loading is set, changes to the widgets do not count as edits;
 * afterwards m_layout, m_font, m_borders and m_fill remember what was touched, so that Apply
 * leaves other formatting alone. Pages for the cell kinds sit in Notebook1 and are found by object
 * name, which has to be the kind's class name.
 */
#include "LxFormatForm.h"
#include "LxBarcode.h"
#include "LxCells.h"
#include "LxModal.h"
#include "LxReport.h"
#include "LxSheetController.h"
#include "uSeams.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Colours hold blue in the high byte and red in the low one: 0x0000FF is red and 0xFF0000 is blue.
// The value 0x1FFFFFFF is the entry for no fill.
const std::pair<const char*, qint32> kFills[] = {{"白色", 0xFFFFFF}, {"无", 0x1FFFFFFF}, {"浅灰", 0xC0C0C0},
                                                 {"灰色", 0x808080}, {"黄色", 0x00FFFF}, {"浅黄", 0xC0FFFF},
                                                 {"浅绿", 0xC0FFC0}, {"绿色", 0x00FF00}, {"浅蓝", 0xFFE0C0},
                                                 {"蓝色", 0xFF0000}, {"粉红", 0xC0C0FF}, {"红色", 0x0000FF},
                                                 {"黑色", 0}};
// The pop-up's colours (no automatic entry): the sixteen basic ones.
const qint32 kPopupColors[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                               0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// Line styles of the line style box: style, width.
const struct { const char16_t* name; quint8 style, width; } kLines[] = {
    {u"细实线", psSolid, 1}, {u"中实线", psSolid, 2}, {u"粗实线", psSolid, 3}, {u"虚线", psDash, 1},
    {u"点线", psDot, 1},     {u"点划线", psDashDot, 1}, {u"双点划线", psDashDotDot, 1}, {u"双线", psDouble, 1}};
// The index runs over three lines from the top left corner, then three from the top right, each
// group to the far corner, the middle of the far side and the middle of the bottom. kDiagonalNames
// and sidePicture follow the same order.
const int kDiagonalBits[6] = {1, 2, 4, 256, 512, 1024};
// This order is the side tag used by the buttons, m_set and PaintBorders: 0 left, 1 top, 2 inner
// horizontal, 3 inner vertical, 4 right, 5 bottom. Changing it here means changing all of them.
const char* const kBorderNames[6] = {"SBLeft", "SBTop", "SBHInternal", "SBVInternal", "SBRight", "SBBottom"};
const char16_t* const kBorderTips[6] = {u"左框线", u"上框线", u"内部横线", u"内部竖线", u"右框线", u"下框线"};
const char* const kDiagonalNames[6] = {"SBLeft1", "SBLeft2", "SBLeft3", "SBRight1", "SBRight2", "SBRight3"};

QIcon swatch(qint32 color, QSize size = QSize(16, 12))
{
    QPixmap pm(size);
    pm.fill(LxColor(color));
    QPainter p(&pm);
    p.setPen(Qt::gray);
    // drawRect's outline reaches one pixel past the given width and height, so a 16 by 12 swatch
    // is framed with 15 and 11 to stay inside the pixmap.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pm);
}

// A border button's picture: the square with the one side (or the diagonal) drawn black.
QIcon sidePicture(int side, bool diagonal)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
    p.drawRect(2, 2, 15, 15);
    p.drawLine(10, 2, 10, 17);
    p.drawLine(2, 10, 17, 10);
    p.setPen(QPen(Qt::black, 2));
    if (diagonal) {
        const QPoint to[3] = {{17, 17}, {17, 10}, {10, 17}};
        if (side < 3)
            p.drawLine(QPoint(2, 2), to[side]);
        else
            p.drawLine(QPoint(17, 2), side == 3 ? QPoint(2, 17) : side == 4 ? QPoint(2, 10) : QPoint(10, 17));
        return QIcon(pm);
    }
    switch (side) {
    case 0: p.drawLine(2, 2, 2, 17); break;
    case 1: p.drawLine(2, 2, 17, 2); break;
    case 2: p.drawLine(2, 10, 17, 10); break;
    case 3: p.drawLine(10, 2, 10, 17); break;
    case 4: p.drawLine(17, 2, 17, 17); break;
    default: p.drawLine(2, 17, 17, 17); break;
    }
    return QIcon(pm);
}

// LxDrawStyledLine also paints the preview box, so a style looks the same in the list as on the
// border it is given to.
QIcon linePicture(quint8 style, quint8 width)
{
    QPixmap pm(60, 12);
    pm.fill(Qt::white);
    QPainter p(&pm);
    LxDrawStyledLine(p, 2, 6, 58, 6, style, width, 0);
    return QIcon(pm);
}

// The preview box: paints through the dialog and hands it the clicks.
class TBordersBox : public QWidget
{
public:
    explicit TBordersBox(TLxFormatForm* form) : m_form(form)
    {
        setObjectName(QStringLiteral("BordersBox"));
        setToolTip(QStringLiteral("选取线型后在边框位置单击设定边框"));
        setCursor(Qt::CrossCursor);
        // The size has to be fixed: the dialog's constructor works out the click zones from it
        // before any layout has run.
        setFixedSize(160, 110);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(160, 160, 160));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        m_form->PaintBorders(p, size());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_form->BordersBoxClick(e->position().toPoint());
    }

private:
    TLxFormatForm* m_form;
};

// The chosen colour lives in the "lxColor" property, from which PanelColor reads it. Change it
// through SetPanelColor, which keeps the icon in step.
QToolButton* colourPanel(const char* name)
{
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setIconSize(QSize(40, 14));
    b->setPopupMode(QToolButton::InstantPopup);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setProperty("lxColor", 0);
    b->setIcon(swatch(0, QSize(40, 14)));
    return b;
}

QPlainTextEdit* memo(const char* name)
{
    auto* m = new QPlainTextEdit;
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setStyleSheet(QStringLiteral("background: transparent"));
    return m;
}

// A page for a kind without settings, just two lines of explanation. The name must be the kind's
// class name, or FindPage won't find it.
QWidget* textPage(const char* name, const char16_t* l1, const char16_t* l2)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(w);
    v->addWidget(new QLabel(QString::fromUtf16(l1) + QLatin1Char('\n') + QString::fromUtf16(l2)));
    v->addStretch();
    return w;
}

} // namespace

// The handlers that record edits are connected after the pages are filled, so adding the items
// here does not set off any of them.
TLxFormatForm::TLxFormatForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LxFormatForm"));
    setWindowTitle(QStringLiteral("单元格格式设置"));
    Pages = new QTabWidget(this);

    // ---- the kind and its own page ----
    auto* kindPage = new QWidget;
    auto* kl = new QHBoxLayout(kindPage);
    auto* kindCol = new QVBoxLayout;
    kindCol->addWidget(new QLabel(QStringLiteral("值类型")));
    CellClasses = new QListWidget;
    CellClasses->setObjectName(QStringLiteral("CellClasses"));
    CellClasses->setMaximumWidth(120);
    // Rows run parallel to LxCellKinds(): ChooseKind and Apply use the row as an index into it, so
    // the list must not be sorted or filtered.
    for (const TLxCellKind& k : LxCellKinds())
        CellClasses->addItem(k.Caption);
    kindCol->addWidget(CellClasses);
    kl->addLayout(kindCol);
    Notebook1 = new QStackedWidget;
    Notebook1->setObjectName(QStringLiteral("Notebook1"));

    auto* def = new QWidget;
    // "Default" is the one page not named after a class; ChooseKind uses it for kinds with several
    // formats and for kinds that have no page.
    def->setObjectName(QStringLiteral("Default"));
    auto* dl = new QVBoxLayout(def);
    dl->setContentsMargins(0, 0, 0, 0);
    PanelFormat = new QWidget;
    PanelFormat->setObjectName(QStringLiteral("PanelFormat"));
    auto* pf = new QFormLayout(PanelFormat);
    pf->setContentsMargins(0, 0, 0, 0);
    FormatSample = new QLabel;
    FormatSample->setObjectName(QStringLiteral("FormatSample"));
    FormatSample->setFrameShape(QFrame::StyledPanel);
    FormatSample->setMinimumHeight(22);
    Formats = new QComboBox;
    Formats->setObjectName(QStringLiteral("Formats"));
    pf->addRow(QStringLiteral("例子"), FormatSample);
    pf->addRow(QStringLiteral("格式"), Formats);
    dl->addWidget(PanelFormat);
    ClassExplaMemo = memo("ClassExplaMemo");
    ClassExplaMemo->setMaximumHeight(60);
    dl->addWidget(ClassExplaMemo);
    auto* explain = new QGroupBox(QStringLiteral("说明"));
    auto* el = new QVBoxLayout(explain);
    ExplaMemo = memo("ExplaMemo");
    el->addWidget(ExplaMemo);
    dl->addWidget(explain, 1);
    Notebook1->addWidget(def);

    auto* pic = new QWidget;
    pic->setObjectName(QStringLiteral("TLxPicture"));
    auto* pl = new QVBoxLayout(pic);
    pl->addWidget(new QLabel(QStringLiteral("图像格式：")));
    FormatList = new QListWidget;
    FormatList->setObjectName(QStringLiteral("FormatList"));
    // The entry's text is itself what gets stored as PictureKind, so these are values and not just
    // captions.
    FormatList->addItems({QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("png"),
                          QStringLiteral("gif"), QStringLiteral("ico"), QStringLiteral("wmf"), QStringLiteral("emf")});
    pl->addWidget(FormatList, 1);
    StretchCBX = new QCheckBox(QStringLiteral("是否自动伸缩"));
    StretchCBX->setObjectName(QStringLiteral("StretchCBX"));
    ProporationCBX = new QCheckBox(QStringLiteral("按实际比例缩放"));
    ProporationCBX->setObjectName(QStringLiteral("ProporationCBX"));
    pl->addWidget(StretchCBX);
    pl->addWidget(ProporationCBX);
    // Keeping proportions has a meaning only while stretching is on.
    connect(StretchCBX, &QCheckBox::toggled, ProporationCBX, &QCheckBox::setEnabled);
    Notebook1->addWidget(pic);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("TLxBarC"));
    auto* bl = new QGridLayout(bar);
    bl->addWidget(new QLabel(QStringLiteral("条码类型")), 0, 0);
    cbType = new QComboBox;
    cbType->setObjectName(QStringLiteral("cbType"));
    bl->addWidget(cbType, 0, 1);
    auto* opts = new QGroupBox(QStringLiteral("选项"));
    auto* ol = new QVBoxLayout(opts);
    ckCheckSum = new QCheckBox(QStringLiteral("校验和"));
    ckCheckSum->setObjectName(QStringLiteral("ckCheckSum"));
    ckViewText = new QCheckBox(QStringLiteral("显示文本"));
    ckViewText->setObjectName(QStringLiteral("ckViewText"));
    cbxBarLockWidth = new QCheckBox(QStringLiteral("锁定宽度"));
    cbxBarLockWidth->setObjectName(QStringLiteral("cbxBarLockWidth"));
    ol->addWidget(ckCheckSum);
    ol->addWidget(ckViewText);
    ol->addWidget(cbxBarLockWidth);
    bl->addWidget(opts, 1, 0);
    auto* dir = new QGroupBox(QStringLiteral("方向"));
    dir->setObjectName(QStringLiteral("rgBarCodeFx"));
    auto* dgl = new QVBoxLayout(dir);
    rgBarCodeFx = new QButtonGroup(this);
    const char16_t* dirs[] = {u"左", u"右", u"上", u"下"};
    for (int i = 0; i < 4; ++i) {
        auto* rb = new QRadioButton(QString::fromUtf16(dirs[i]));
        // The button id stands for the direction: 0 left, 1 right, 2 up, 3 down. showKindPage and
        // ApplyKind translate it to the angles 0, 180, 90 and 270.
        rgBarCodeFx->addButton(rb, i);
        dgl->addWidget(rb);
    }
    bl->addWidget(dir, 1, 1);
    bl->setRowStretch(2, 1);
    Notebook1->addWidget(bar);

    Notebook1->addWidget(textPage("TLxRichText", u"该类型可以在一个单元格中设置", u"丰富的字体。"));
    Notebook1->addWidget(textPage("TLxReportCell", u"该类型自动对文本、数字及日期等", u"数据格式做默认的处理。"));
    Notebook1->addWidget(textPage("TLxChart", u"单元格可以显示直方图，折线图、", u"饼图等图表对象。"));

    auto* money = new QWidget;
    money->setObjectName(QStringLiteral("TLxMoney"));
    auto* ml = new QGridLayout(money);
    // The template stream keeps neither the grid's colour nor its line width: they are shown as
    // they are drawn and cannot be changed.
    GridColorEd = new QLabel(QStringLiteral("银灰 (固定)"));
    GridColorEd->setObjectName(QStringLiteral("GridColorEd"));
    GridColorEd->setToolTip(QStringLiteral("栅格颜色不随报表保存，固定为银灰色"));
    GridLineWidthEd = new QLabel(QStringLiteral("1 (固定)"));
    GridLineWidthEd->setObjectName(QStringLiteral("GridLineWidthEd"));
    GridLineWidthEd->setToolTip(QStringLiteral("线条宽度不随报表保存，固定为1"));
    SymbolEd = new QLineEdit;
    SymbolEd->setObjectName(QStringLiteral("SymbolEd"));
    DigitalEd = new QSpinBox;
    DigitalEd->setObjectName(QStringLiteral("DigitalEd"));
    // The spin box clamps what setValue gives it, so a cell with 0 digits would be shown with 1.
    DigitalEd->setRange(1, 30);
    DecimalEd = new QSpinBox;
    DecimalEd->setObjectName(QStringLiteral("DecimalEd"));
    DecimalEd->setRange(0, 10);
    DecimalColorEd = colourPanel("DecimalColorEd");
    KilobitColorEd = colourPanel("KilobitColorEd");
    cbTitle = new QCheckBox(QStringLiteral("显示标头"));
    cbTitle->setObjectName(QStringLiteral("cbTitle"));
    const std::pair<const char16_t*, QWidget*> moneyRows[] = {
        {u"栅格颜色", GridColorEd}, {u"线条宽度", GridLineWidthEd}, {u"币制符号", SymbolEd}, {u"数字位数", DigitalEd},
        {u"小数位数", DecimalEd},   {u"小数分隔", DecimalColorEd},  {u"千位分隔", KilobitColorEd}};
    int mr = 0;
    // The caption uses row mr and its editor the same row before the increment. After the seven
    // rows mr is 7, which places the check box in row 7 and the stretch in row 8.
    for (const auto& [caption, w] : moneyRows) {
        ml->addWidget(new QLabel(QString::fromUtf16(caption)), mr, 0);
        ml->addWidget(w, mr++, 1);
    }
    ml->addWidget(cbTitle, mr, 0, 1, 2);
    ml->setRowStretch(mr + 1, 1);
    Notebook1->addWidget(money);

    auto* sub = new QWidget;
    sub->setObjectName(QStringLiteral("TLxSubReport"));
    auto* sl = new QVBoxLayout(sub);
    sl->addWidget(new QLabel(QStringLiteral("子表:")));
    CBSubReport = new QComboBox;
    CBSubReport->setObjectName(QStringLiteral("CBSubReport"));
    sl->addWidget(CBSubReport);
    sl->addWidget(new QLabel(QStringLiteral("如果设定此单元格为\"子报表\",则此行\n将以指定的子报表代替。")));
    sl->addStretch();
    Notebook1->addWidget(sub);

    auto* ole = new QWidget;
    ole->setObjectName(QStringLiteral("TLxOLE"));
    auto* oll = new QFormLayout(ole);
    cbSizeMode = new QComboBox;
    cbSizeMode->setObjectName(QStringLiteral("cbSizeMode"));
    // The position of an item is the number stored in SizeMode, and likewise for PrintType below;
    // new entries belong at the end.
    cbSizeMode->addItems({QStringLiteral("原始大小"), QStringLiteral("居中"), QStringLiteral("按比例缩放"), QStringLiteral("伸缩"),
                          QStringLiteral("自动")});
    cbPrintType = new QComboBox;
    cbPrintType->setObjectName(QStringLiteral("cbPrintType"));
    cbPrintType->addItems({QStringLiteral("图元文件"), QStringLiteral("位图")});
    oll->addRow(QStringLiteral("缩放方式"), cbSizeMode);
    oll->addRow(QStringLiteral("打印方式"), cbPrintType);
    Notebook1->addWidget(ole);

    kl->addWidget(Notebook1, 1);
    Pages->addTab(kindPage, QStringLiteral("单元格类型"));

    // ---- alignment ----
    auto* alignPage = new QWidget;
    auto* al = new QFormLayout(alignPage);
    HAlign = new QComboBox;
    HAlign->setObjectName(QStringLiteral("HAlign"));
    // As with VAlign and WrapMode, the item's index is the value stored in the cell, so the order
    // is part of the data.
    HAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    Indent = new QSpinBox;
    Indent->setObjectName(QStringLiteral("Indent"));
    Indent->setRange(0, 30);
    Indent->setValue(7);
    VAlign = new QComboBox;
    VAlign->setObjectName(QStringLiteral("VAlign"));
    VAlign->addItems({QStringLiteral("居上"), QStringLiteral("居中"), QStringLiteral("居下")});
    WrapMode = new QComboBox;
    WrapMode->setObjectName(QStringLiteral("WrapMode"));
    WrapMode->addItems({QStringLiteral("自动换行"), QStringLiteral("自动压缩字体"), QStringLiteral("自动截断字符"),
                        QStringLiteral("无控制")});
    auto* feature = new QGroupBox(QStringLiteral("特征"));
    auto* fgl = new QVBoxLayout(feature);
    CBMerged = new QCheckBox(QStringLiteral("合并单元格"));
    CBMerged->setObjectName(QStringLiteral("CBMerged"));
    CBMerged->setEnabled(false);   // shown; merging is the sheet's own command
    fgl->addWidget(CBMerged);
    al->addRow(QStringLiteral("水平对齐&H"), HAlign);
    al->addRow(QStringLiteral("缩进&I"), Indent);
    al->addRow(QStringLiteral("垂直对齐&V"), VAlign);
    al->addRow(QStringLiteral("文本控制&W"), WrapMode);
    al->addRow(feature);
    Pages->addTab(alignPage, QStringLiteral("对齐"));

    // ---- font ----
    auto* fontPage = new QWidget;
    auto* fl = new QGridLayout(fontPage);
    Fonts = new QFontComboBox;
    Fonts->setObjectName(QStringLiteral("Fonts"));
    Sizes = new QComboBox;
    Sizes->setObjectName(QStringLiteral("Sizes"));
    // Editable, so that a size outside the list can be typed in, and so that LoadFromCell can show
    // a cell's odd size.
    Sizes->setEditable(true);
    for (int s : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        Sizes->addItem(QString::number(s));
    Outlines = new QComboBox;
    Outlines->setObjectName(QStringLiteral("Outlines"));
    // Index 1 is bold, 2 italic and 3 both; readFont, LoadFromCell and Apply each rely on these
    // numbers.
    Outlines->addItems({QStringLiteral("常规"), QStringLiteral("粗体"), QStringLiteral("斜体"), QStringLiteral("粗斜体")});
    const std::pair<const char16_t*, QWidget*> fontLabels[] = {{u"字体&F", Fonts}, {u"字形", Outlines}, {u"大小", Sizes}};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf16(fontLabels[i].first));
        l->setBuddy(fontLabels[i].second);
        fl->addWidget(l, 0, i);
    }
    fl->addWidget(Fonts, 1, 0);
    fl->addWidget(Outlines, 1, 1);
    fl->addWidget(Sizes, 1, 2);
    auto* effects = new QGroupBox(QStringLiteral("特殊效果"));
    auto* efl = new QVBoxLayout(effects);
    Strikeout = new QCheckBox(QStringLiteral("删除线&S"));
    Strikeout->setObjectName(QStringLiteral("Strikeout"));
    Underline = new QCheckBox(QStringLiteral("下画线&U"));
    Underline->setObjectName(QStringLiteral("Underline"));
    efl->addWidget(Strikeout);
    efl->addWidget(Underline);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("文字颜色")));
    PanelTColor = colourPanel("PanelTColor");
    colourRow->addWidget(PanelTColor);
    colourRow->addStretch();
    efl->addLayout(colourRow);
    fl->addWidget(effects, 2, 0);
    PanelPreview = new QLabel(QStringLiteral("AaBb汉字"));
    PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
    PanelPreview->setAlignment(Qt::AlignCenter);
    PanelPreview->setFrameShape(QFrame::StyledPanel);
    PanelPreview->setMinimumSize(150, 70);
    // Without this the white Window colour that readFont puts in the palette would not be painted.
    PanelPreview->setAutoFillBackground(true);
    fl->addWidget(PanelPreview, 2, 1, 1, 2);
    fl->setRowStretch(3, 1);
    fl->setColumnStretch(0, 2);
    Pages->addTab(fontPage, QStringLiteral("字体"));

    // ---- borders ----
    auto* borderPage = new QWidget;
    auto* bg = new QGridLayout(borderPage);
    auto* presets = new QHBoxLayout;
    const std::pair<const char*, const char16_t*> presetNames[] = {
        {"SBGrid", u"无"}, {"SBBorder", u"外边框"}, {"SBInside", u"内部"}, {"SBAll", u"全部"}};
    // The presets are not checkable: they act once through press, and the six side buttons show
    // the result.
    QToolButton* presetButtons[4];
    for (int i = 0; i < 4; ++i) {
        presetButtons[i] = new QToolButton;
        presetButtons[i]->setObjectName(QString::fromLatin1(presetNames[i].first));
        presetButtons[i]->setText(QString::fromUtf16(presetNames[i].second));
        presetButtons[i]->setMinimumWidth(56);
        presets->addWidget(presetButtons[i]);
    }
    SBGrid = presetButtons[0];
    SBBorder = presetButtons[1];
    SBInside = presetButtons[2];
    SBAll = presetButtons[3];
    SBGrid->setToolTip(QStringLiteral("No Border"));
    SBBorder->setToolTip(QStringLiteral("External"));
    presets->addStretch();
    bg->addLayout(presets, 0, 0, 1, 3);
    // The side buttons around the preview box, each in a group of its own.
    auto* sides = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        BorderButtons[i] = new QToolButton;
        BorderButtons[i]->setObjectName(QString::fromLatin1(kBorderNames[i]));
        BorderButtons[i]->setCheckable(true);
        BorderButtons[i]->setIcon(sidePicture(i, false));
        BorderButtons[i]->setToolTip(QString::fromUtf16(kBorderTips[i]));
        BorderButtons[i]->setProperty("Tag", i);
    }
    // Buttons for horizontal lines stand to the left of the preview box and those for vertical
    // lines beneath it, each near the line it sets.
    sides->addWidget(BorderButtons[1], 0, 0);
    sides->addWidget(BorderButtons[2], 1, 0);
    sides->addWidget(BorderButtons[5], 2, 0);
    BordersBox = new TBordersBox(this);
    sides->addWidget(BordersBox, 0, 1, 3, 3);
    sides->addWidget(BorderButtons[0], 3, 1);
    sides->addWidget(BorderButtons[3], 3, 2);
    sides->addWidget(BorderButtons[4], 3, 3);
    for (int i = 0; i < 6; ++i) {
        Diagonals[i] = new QToolButton;
        Diagonals[i]->setObjectName(QString::fromLatin1(kDiagonalNames[i]));
        Diagonals[i]->setCheckable(true);
        Diagonals[i]->setIcon(sidePicture(i, true));
        // The first three diagonals go in column 4 and the others in column 5; index 4, for
        // example, lands in row 1 of column 5.
        sides->addWidget(Diagonals[i], i < 3 ? i : i - 3, i < 3 ? 4 : 5);
    }
    auto* sideBox = new QGroupBox(QStringLiteral("边框"));
    sideBox->setLayout(sides);
    bg->addWidget(sideBox, 1, 0, 2, 1);
    auto* lineBox = new QGroupBox(QStringLiteral("线型"));
    auto* lbl = new QVBoxLayout(lineBox);
    LineStyleBox = new QComboBox;
    LineStyleBox->setObjectName(QStringLiteral("LineStyleBox"));
    LineStyleBox->setIconSize(QSize(60, 12));
    // Style and width share one number: the style in the low byte, the width in the bits above. A
    // width of 3 adds 0x300, and CurrentLine takes the two apart again.
    for (const auto& l : kLines)
        LineStyleBox->addItem(linePicture(l.style, l.width), QString::fromUtf16(l.name), int(l.style) | (int(l.width) << 8));
    lbl->addWidget(LineStyleBox);
    lbl->addWidget(new QLabel(QStringLiteral("边框线颜色")));
    PanelGColor = colourPanel("PanelGColor");
    lbl->addWidget(PanelGColor);
    lbl->addStretch();
    bg->addWidget(lineBox, 1, 1, 2, 1);
    bg->setRowStretch(3, 1);
    Pages->addTab(borderPage, QStringLiteral("边框"));

    // Click zones of the preview box (its marks), in box pixels.
    const int W = BordersBox->width(), H = BordersBox->height();
    TopRang = QRect(0, 0, W, 12);
    BottomRang = QRect(0, H - 12, W, 12);
    HMidRang = QRect(0, H / 2 - 6, W, 12);
    LeftRang = QRect(0, 0, 12, H);
    RightRang = QRect(W - 12, 0, 12, H);
    VMidRang = QRect(W / 2 - 6, 0, 12, H);

    // ---- fill ----
    auto* fillPage = new QWidget;
    auto* fpl = new QFormLayout(fillPage);
    Colors = new QComboBox;
    Colors->setObjectName(QStringLiteral("Colors"));
    // The no-fill value is not a colour that can be painted, so its swatch is drawn white; the
    // item still carries the real value.
    for (const auto& [name, value] : kFills)
        Colors->addItem(swatch(value == 0x1FFFFFFF ? 0xFFFFFF : value), QString::fromUtf8(name), value);
    fpl->addRow(QStringLiteral("填充颜色"), Colors);
    Pages->addTab(fillPage, QStringLiteral("图案"));

    // ---- the colour pop-up ----
    PopupColors = new QMenu(this);
    PopupColors->setObjectName(QStringLiteral("PopupColors"));
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("Colors2"));
    auto* gl = new QGridLayout(grid);
    gl->setSpacing(2);
    gl->setContentsMargins(4, 4, 4, 4);
    int n = 0;
    for (qint32 c : kPopupColors) {
        auto* b = new QToolButton;
        // The name has six hexadecimal digits in lower case, so 0xC0C0C0 is found as
        // "Colorc0c0c0".
        b->setObjectName(QStringLiteral("Color%1").arg(c, 6, 16, QLatin1Char('0')));
        b->setIcon(swatch(c));
        b->setAutoRaise(true);
        // The colour is captured by value because the loop variable is gone by the time of the
        // click; the panel to change is looked up then, in m_popupFor.
        connect(b, &QToolButton::clicked, this, [this, c] {
            if (m_popupFor)
                SetPanelColor(m_popupFor, c);
            PopupColors->close();
        });
        // Eight colours to a row: n = 9 goes to row 1, column 1. The sixteen fill rows 0 and 1,
        // which is why the button for other colours is in row 2.
        gl->addWidget(b, n / 8, n % 8);
        ++n;
    }
    auto* more = new QPushButton(QStringLiteral("其它颜色..."));
    more->setObjectName(QStringLiteral("MoreColors"));
    gl->addWidget(more, 2, 0, 1, 8);
    connect(more, &QPushButton::clicked, this, [this] {
        PopupColors->close();
        // Keeps the target panel fixed while the colour dialog runs.
        QToolButton* panel = m_popupFor;
        if (!panel)
            return;
        seam::ModalRequest req{QStringLiteral("ColorDialog"), QStringLiteral("颜色"), QString(), QString(), QString(),
                               {{QStringLiteral("color"), PanelColor(panel)}}};
        const QVariant a = seam::askModal(req, [&] {
            const QColor c = QColorDialog::getColor(LxColor(PanelColor(panel)), this);
            // A cancelled dialog returns an invalid colour, passed on as a null variant so that
            // the panel keeps the colour it had.
            return c.isValid() ? QVariant(LxRgb(c.red(), c.green(), c.blue())) : QVariant();
        });
        if (a.isValid() && !a.isNull())
            SetPanelColor(panel, a.toInt());
    });
    auto* wa = new QWidgetAction(PopupColors);
    // The action takes ownership of the grid, which therefore has no parent of its own above.
    wa->setDefaultWidget(grid);
    PopupColors->addAction(wa);
    // All four panels share the one pop-up, so a click has to tell it which of them the choice is
    // for.
    for (QToolButton* panel : {PanelTColor, PanelGColor, DecimalColorEd, KilobitColorEd})
        connect(panel, &QToolButton::clicked, this, [this, panel] { PopupFor(panel, panel); });

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BitBtn2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Pages);
    v->addWidget(buttons);

    // ---- reactions ----
    connect(CellClasses, &QListWidget::currentRowChanged, this, &TLxFormatForm::ChooseKind);
    // The item's data is a sample, optionally followed by a slash and an explanation: "1.50/two
    // decimals" shows "1.50" as the sample and "two decimals" below. The first slash splits, and
    // the explanation is cut at 1000 characters.
    connect(Formats, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QString sample = Formats->itemData(i).toString();
        const int slash = int(sample.indexOf(QLatin1Char('/')));
        FormatSample->setText(slash < 0 ? sample : sample.left(slash));
        ExplaMemo->setPlainText(slash < 0 ? QString() : sample.mid(slash + 1).left(1000));
    });
    // The flag is sticky: a change by the user sets it, while a change made during loading leaves
    // it as it was.
    for (QComboBox* c : {HAlign, VAlign, WrapMode})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { m_layout = m_layout || !m_loading; });
    connect(Indent, &QSpinBox::valueChanged, this, [this] { m_layout = m_layout || !m_loading; });
    // readFont sets m_font itself, so keeping it from running during a load also keeps the font
    // from counting as edited.
    const auto font = [this] {
        if (!m_loading)
            readFont();
    };
    connect(Fonts, &QFontComboBox::currentFontChanged, this, font);
    connect(Sizes, &QComboBox::currentTextChanged, this, font);
    connect(Outlines, &QComboBox::currentIndexChanged, this, font);
    connect(Strikeout, &QCheckBox::toggled, this, font);
    connect(Underline, &QCheckBox::toggled, this, font);
    connect(Colors, &QComboBox::currentIndexChanged, this, [this] { m_fill = m_fill || !m_loading; });
    for (int i = 0; i < 6; ++i) {
        // toggled also fires when code presses a button, unlike the clicked signal used for the
        // diagonals. Code that sets a side button therefore blocks its signals and calls
        // BorderButtonClick itself.
        connect(BorderButtons[i], &QToolButton::toggled, this, [this, i] {
            if (!m_loading)
                BorderButtonClick(i);
        });
        connect(Diagonals[i], &QToolButton::clicked, this, [this, i] { DiagonalClick(i); });
    }
    // BorderButtonClick is called even if the button was already in that state, so a side that is
    // already down takes on the line style and colour chosen now. The blocker prevents a second
    // call through toggled.
    auto press = [this](std::initializer_list<int> tags, bool down) {
        for (int t : tags) {
            const QSignalBlocker block(BorderButtons[t]);
            BorderButtons[t]->setChecked(down);
            BorderButtonClick(t);
        }
    };
    connect(SBInside, &QToolButton::clicked, this, [press] { press({3, 2}, true); });
    connect(SBBorder, &QToolButton::clicked, this, [press] { press({1, 0, 5, 4}, true); });
    connect(SBAll, &QToolButton::clicked, this, [press] {
        press({1, 0, 5, 4}, true);
        press({3, 2}, true);
    });
    // Releases the six sides only; the diagonals keep their lines.
    connect(SBGrid, &QToolButton::clicked, this, [press] { press({0, 1, 2, 3, 4, 5}, false); });
    resize(520, 400);
}

// ---- colours ----

qint32 TLxFormatForm::PanelColor(const QToolButton* panel) const
{
    return panel->property("lxColor").toInt();
}

// The property is written first because readFont below reads the text colour from it. A new line
// colour does not touch sides already set: they keep the colour stored in m_set until pressed
// again.
void TLxFormatForm::SetPanelColor(QToolButton* panel, qint32 color)
{
    panel->setProperty("lxColor", color);
    panel->setIcon(swatch(color, QSize(40, 14)));
    // The panel's exit: the text colour re-reads the font, the line colour becomes the line
    // style box's colour.
    if (panel == PanelTColor && !m_loading)
        readFont();
    if (panel == PanelGColor)
        BordersBox->update();
}

// The target is recorded even when the dialog is not on screen; only the menu, placed just under
// the button, is left out then.
void TLxFormatForm::PopupFor(QToolButton* panel, QWidget* at)
{
    m_popupFor = panel;
    if (isVisible())
        PopupColors->popup(at->mapToGlobal(QPoint(0, at->height())));
}

// ---- kinds ----

QWidget* TLxFormatForm::FindPage(const QString& className) const
{
    for (int i = 0; i < Notebook1->count(); ++i)
        if (Notebook1->widget(i)->objectName().compare(className, Qt::CaseInsensitive) == 0)
            return Notebook1->widget(i);
    return nullptr;
}

// Refills the format list for the kind, then picks one of three views: the default page with its
// formats when there are several, the kind's own page, or the default page with only the
// description. The list is filled in all three cases because Apply reads it.
void TLxFormatForm::ChooseKind(int row)
{
    const auto& kinds = LxCellKinds();
    if (row < 0 || row >= int(kinds.size()))
        return;
    const TLxCellKind& k = kinds[size_t(row)];
    // The cell's own format may only be preselected if the chosen row is the kind the cell already
    // has.
    const bool sameKind = m_cell && k.ClassName == QLatin1String(m_cell->ClassName());
    Formats->clear();
    // This first entry stands for no format; Apply turns its caption into an empty string.
    Formats->addItem(QStringLiteral("无"), QString());
    for (const QString& line : k.Formats) {
        // A line such as "0.00|1.50/two decimals" gives the entry "0.00" with "1.50/two decimals"
        // as its data. Without a bar the whole line serves as both.
        const int bar = int(line.indexOf(QLatin1Char('|')));
        Formats->addItem(bar < 0 ? line : line.left(bar), bar < 0 ? line : line.mid(bar + 1));
    }
    if (sameKind && !m_cell->FormatText.isEmpty())
        Formats->setCurrentIndex(Formats->findText(m_cell->FormatText));   // none when not listed
    else
        Formats->setCurrentIndex(0);
    ClassExplaMemo->setPlainText(k.Expla);
    // Having more than one format wins over a page of the kind's own; exactly one format is not
    // enough to show the list.
    if (k.Formats.size() > 1) {
        Notebook1->setCurrentWidget(FindPage(QStringLiteral("Default")));
        PanelFormat->setVisible(true);
        ClassExplaMemo->setVisible(!k.Expla.isEmpty());
        return;
    }
    if (QWidget* page = FindPage(k.ClassName)) {
        showKindPage(page);
        return;
    }
    Notebook1->setCurrentWidget(FindPage(QStringLiteral("Default")));
    PanelFormat->setVisible(false);
    ClassExplaMemo->setVisible(true);
}

// A kind page shows the current cell's settings when the cell is of that kind, else the kind's
// defaults.
void TLxFormatForm::showKindPage(QWidget* page)
{
    Notebook1->setCurrentWidget(page);
    const QString name = page->objectName();
    if (name == QLatin1String("TLxPicture")) {
        // The cast gives null both for a cell of another kind and for no cell at all, and the
        // defaults after each test then apply. The other branches work the same way.
        const auto* p = dynamic_cast<const TLxPicture*>(m_cell);
        StretchCBX->setChecked(p ? p->Stretch : true);
        ProporationCBX->setChecked(p && p->Proportional);
        // Set directly because toggled is not emitted when the check box already had this state.
        ProporationCBX->setEnabled(StretchCBX->isChecked());
        // MatchFixedString ignores case, so "JPG" finds "jpg"; a kind that is not listed falls
        // back to the first row.
        const auto found = p ? FormatList->findItems(p->PictureKind, Qt::MatchFixedString) : QList<QListWidgetItem*>();
        FormatList->setCurrentRow(found.isEmpty() ? 0 : FormatList->row(found.front()));
    } else if (name == QLatin1String("TLxBarC")) {
        // This page can be shown many times in one run of the dialog, and without clearing the
        // types would be listed again each time.
        cbType->clear();
        cbType->addItems(TLxBarcode::TypeNames());
        const auto* b = dynamic_cast<const TLxBarC*>(m_cell);
        // A stored type past the end of the list is shown as the last one.
        cbType->setCurrentIndex(b ? std::min<int>(b->BarcodeType, cbType->count() - 1) : 0);
        const int angle = b ? int(b->Angle) : 0;
        // 180 checks button 1, 90 button 2 and 270 button 3; 0 and any other angle check button 0.
        rgBarCodeFx->button(angle == 180 ? 1 : angle == 90 ? 2 : angle == 270 ? 3 : 0)->setChecked(true);
        ckCheckSum->setChecked(b && b->CheckSum);
        ckViewText->setChecked(b ? b->ShowText : true);
        cbxBarLockWidth->setChecked(b ? b->LockWidth : true);
    } else if (name == QLatin1String("TLxSubReport")) {
        // Filled once, when first shown, so the names do not pile up on later visits to the page.
        if (CBSubReport->count() == 0 && m_cell && m_cell->Report())
            for (const TLxReport* s : m_cell->Report()->SubReports)
                CBSubReport->addItem(s->PageName);
        const auto* s = dynamic_cast<const TLxSubReport*>(m_cell);
        CBSubReport->setCurrentIndex(s ? CBSubReport->findText(s->SubReportName) : 0);
    } else if (name == QLatin1String("TLxMoney")) {
        const auto* m = dynamic_cast<const TLxMoney*>(m_cell);
        SymbolEd->setText(m ? m->CurrencySymbol : QStringLiteral("￥"));
        cbTitle->setChecked(m && m->ShowHeader);
        DigitalEd->setValue(m ? m->Columns : 12);
        DecimalEd->setValue(m ? m->Decimals : 2);
        SetPanelColor(DecimalColorEd, m ? m->DecimalColor : 0x0000FF);
        SetPanelColor(KilobitColorEd, m ? m->KilobitColor : 0);
    } else if (name == QLatin1String("TLxOLE")) {
        const auto* o = dynamic_cast<const TLxOLE*>(m_cell);
        cbSizeMode->setCurrentIndex(o ? std::min<int>(o->SizeMode, cbSizeMode->count() - 1) : 0);
        cbPrintType->setCurrentIndex(o ? std::min<int>(o->PrintType, cbPrintType->count() - 1) : 0);
    }
}

// The class of the cell decides which controls are read, not the page on view. Cells of other
// kinds pass through unchanged, so Apply can call this for any cell.
void TLxFormatForm::ApplyKind(TLxReportCell* cell) const
{
    if (auto* p = dynamic_cast<TLxPicture*>(cell)) {
        p->Stretch = StretchCBX->isChecked();
        p->Proportional = ProporationCBX->isChecked();
        if (FormatList->currentItem())
            p->PictureKind = FormatList->currentItem()->text();
    } else if (auto* b = dynamic_cast<TLxBarC*>(cell)) {
        b->ShowText = ckViewText->isChecked();
        b->CheckSum = ckCheckSum->isChecked();
        b->LockWidth = cbxBarLockWidth->isChecked();
        // Same order as the button ids. checkedId() is -1 when nothing is checked, which max turns
        // into 0.
        const int angles[4] = {0, 180, 90, 270};
        b->Angle = angles[std::max(0, rgBarCodeFx->checkedId())];
        // An empty type list has index -1; skipping it keeps the cell's type instead of storing -1
        // wrapped round to 255.
        if (cbType->currentIndex() >= 0)
            b->BarcodeType = quint8(cbType->currentIndex());
    } else if (auto* s = dynamic_cast<TLxSubReport*>(cell)) {
        s->SubReportName = CBSubReport->currentText();
    } else if (auto* m = dynamic_cast<TLxMoney*>(cell)) {
        m->CurrencySymbol = SymbolEd->text();
        m->ShowHeader = cbTitle->isChecked() ? 1 : 0;
        m->Columns = DigitalEd->value();
        m->Decimals = DecimalEd->value();
        m->DecimalColor = PanelColor(DecimalColorEd);
        m->KilobitColor = PanelColor(KilobitColorEd);
    } else if (auto* o = dynamic_cast<TLxOLE*>(cell)) {
        o->SizeMode = quint8(cbSizeMode->currentIndex());
        o->PrintType = quint8(cbPrintType->currentIndex());
    }
}

// ---- font ----

void TLxFormatForm::readFont()
{
    QFont f = Fonts->currentFont();
    bool ok = false;
    const int size = Sizes->currentText().toInt(&ok);
    // A half-typed or non-numeric size is ignored and the preview keeps the size the font box
    // supplies.
    if (ok && size > 0)
        f.setPointSize(size);
    const int o = Outlines->currentIndex();
    f.setBold(o == 1 || o == 3);
    f.setItalic(o == 2 || o == 3);
    f.setUnderline(Underline->isChecked());
    f.setStrikeOut(Strikeout->isChecked());
    PanelPreview->setFont(f);
    QPalette pal = PanelPreview->palette();
    pal.setColor(QPalette::WindowText, LxColor(PanelColor(PanelTColor)));
    pal.setColor(QPalette::Window, Qt::white);
    PanelPreview->setPalette(pal);
    m_font = true;
}

// ---- borders ----

TLxBorder TLxFormatForm::CurrentLine() const
{
    const int d = LineStyleBox->currentData().toInt();
    TLxBorder b;
    b.Style = quint8(d & 0xFF);
    b.Width = quint8(std::max(1, d >> 8));
    b.Color = PanelColor(PanelGColor);
    return b;
}

// Shows m_set and m_diagonal on the buttons. The signals are blocked because BorderButtonClick
// would otherwise overwrite the loaded borders with the current line.
void TLxFormatForm::showBorderButtons()
{
    for (int i = 0; i < 6; ++i) {
        const QSignalBlocker block(BorderButtons[i]);
        BorderButtons[i]->setChecked(m_set[size_t(i)].Style != psClear);
        const QSignalBlocker block2(Diagonals[i]);
        Diagonals[i]->setChecked(m_diagonal.Lines & kDiagonalBits[i]);
    }
}

// Expects the button to have its new state already and copies the current line into m_set for that
// side. A released side keeps width and colour, but its style psClear is what makes it count as
// having no line.
void TLxFormatForm::BorderButtonClick(int tag)
{
    if (tag < 0 || tag > 5)
        return;
    const TLxBorder line = CurrentLine();
    TLxBorder& b = m_set[size_t(tag)];
    b.Width = line.Width;
    b.Color = line.Color;
    b.Style = BorderButtons[tag]->isChecked() ? line.Style : psClear;
    if (b.Style == psClear) {
        const QSignalBlocker block(BorderButtons[tag]);
        BorderButtons[tag]->setChecked(false);
    }
    BordersBox->update();
    markBorders();
}

// Turns a click into side tags, then presses those buttons. Zones may overlap: in the 160 by 110
// box a click at (80, 55) hits both inner lines, tags 2 and 3, while one at (5, 5) hits only the
// top.
void TLxFormatForm::BordersBoxClick(QPoint pos)
{
    const int x = pos.x(), y = pos.y();
    const bool midY = y > TopRang.height() && y < BottomRang.top();
    const bool inner = x > LeftRang.width() && x < RightRang.left();
    std::vector<int> hit;
    if (y < TopRang.height() && x > LeftRang.left() && x < RightRang.left())
        hit.push_back(1);
    if (y > HMidRang.top() && y < HMidRang.top() + HMidRang.height() && inner)
        hit.push_back(2);
    if (y > BottomRang.top() && inner)
        hit.push_back(5);
    if (midY && x < LeftRang.width())
        hit.push_back(0);
    if (midY && x > VMidRang.left() && x < VMidRang.left() + VMidRang.width())
        hit.push_back(3);
    if (midY && x > RightRang.left())
        hit.push_back(4);
    const TLxBorder line = CurrentLine();
    for (int t : hit) {
        const TLxBorder& b = m_set[size_t(t)];
        // Clicking a side that already has the current line releases it; a side with another
        // style, width or colour is given the current line instead.
        const bool same = b.Color == line.Color && b.Width == line.Width && b.Style == line.Style;
        // Without the blocker toggled would call BorderButtonClick as well, in addition to the
        // call below.
        const QSignalBlocker block(BorderButtons[t]);
        BorderButtons[t]->setChecked(same ? !BorderButtons[t]->isChecked() : true);
        BorderButtonClick(t);
    }
}

// All diagonals share one style, width and colour, so each click restyles those already drawn.
// Lines holds one bit for each: with buttons 0 and 4 down it is 1 + 512 = 513.
void TLxFormatForm::DiagonalClick(int index)
{
    if (index < 0 || index > 5)
        return;
    const TLxBorder line = CurrentLine();
    m_diagonal.Width = line.Width;
    m_diagonal.Color = line.Color;
    m_diagonal.Style = line.Style;
    if (Diagonals[index]->isChecked())
        m_diagonal.Lines |= kDiagonalBits[index];
    else
        m_diagonal.Lines &= ~kDiagonalBits[index];
    BordersBox->update();
    markBorders();
}

// Called from the preview box's paint event. Lines keep 5 pixels from the edge, so at 160 by 110
// the inner vertical one runs at x = 80 from y = 5 to 105.
void TLxFormatForm::PaintBorders(QPainter& p, QSize size) const
{
    const int W = size.width(), H = size.height();
    // The array is indexed by side tag, like m_set.
    const QLine lines[6] = {{5, 5, 5, H - 5},          {5, 5, W - 5, 5},          {5, H / 2, W - 5, H / 2},
                            {W / 2, 5, W / 2, H - 5},  {W - 5, 5, W - 5, H - 5},  {5, H - 5, W - 5, H - 5}};
    for (int i = 0; i < 6; ++i) {
        const TLxBorder& b = m_set[size_t(i)];
        if (b.Style != psClear)
            LxDrawStyledLine(p, lines[i].x1(), lines[i].y1(), lines[i].x2(), lines[i].y2(), b.Style, b.Width, b.Color);
    }
    // Each line is tied to its bit here, so the order may differ from kDiagonalBits, but the
    // pairing of bit and direction must agree with it.
    const struct { int bit; QLine line; } diagonals[] = {
        {256, {W - 5, 5, 5, H - 5}}, {512, {W - 5, 5, 5, H / 2}}, {1024, {W - 5, 5, W / 2, H - 5}},
        {1, {5, 5, W - 5, H - 5}},   {2, {5, 5, W - 5, H / 2}},   {4, {5, 5, W / 2, H - 5}}};
    for (const auto& d : diagonals)
        if (m_diagonal.Lines & d.bit)
            LxDrawStyledLine(p, d.line.x1(), d.line.y1(), d.line.x2(), d.line.y2(), m_diagonal.Style, m_diagonal.Width,
                             m_diagonal.Color);
}

void TLxFormatForm::markBorders()
{
    m_borders = m_borders || !m_loading;
}

// ---- load and apply ----

void TLxFormatForm::LoadFromCell()
{
    m_loading = true;
    const TLxReportCell* c = m_cell;
    HAlign->setCurrentIndex(c->HAlign);
    VAlign->setCurrentIndex(c->VAlign);
    Indent->setValue(c->Indent);
    WrapMode->setCurrentIndex(std::min<int>(c->WrapMode, 3));
    CBMerged->setChecked(c->MergedCount() > 0);
    const TLxLogFont& f = c->LogFont;
    Fonts->setCurrentFont(QFont(f.FaceName()));
    // Font heights are stored in pixels and usually negative, so the sign is dropped and the value
    // turned into points: if kLxDpi were 96, a Height of -16 would show as 12.
    Sizes->setCurrentText(QString::number(int(std::abs(f.Height) * 72.0 / kLxDpi + 0.5)));
    const bool bold = f.Weight >= 700;
    Outlines->setCurrentIndex(bold && f.Italic ? 3 : bold ? 1 : f.Italic ? 2 : 0);
    Underline->setChecked(f.Underline);
    Strikeout->setChecked(f.StrikeOut);
    SetPanelColor(PanelTColor, c->TextColor);
    // Filled in tag order from a cell that has only four borders: 0 left, 1 top, 2 right, 3
    // bottom. The bottom one stands in for the inner horizontal side too, and the right one for
    // the inner vertical.
    m_set = {c->GetBorder(0), c->GetBorder(1), c->GetBorder(3), c->GetBorder(2), c->GetBorder(2), c->GetBorder(3)};
    m_diagonal = c->Diagonal;
    // The line colour starts as black and is not taken from the cell's borders.
    SetPanelColor(PanelGColor, 0);
    showBorderButtons();
    // A fill that is none of the listed colours is listed as the cell's own, so that opening and
    // confirming the dialog keeps it.
    int fill = Colors->findData(c->BackColor);
    if (fill < 0) {
        Colors->addItem(swatch(c->BackColor), QStringLiteral("自定义"), c->BackColor);
        fill = Colors->count() - 1;
    }
    Colors->setCurrentIndex(fill);
    // A class missing from the list of kinds ends up on row 0.
    int row = 0;
    const auto& kinds = LxCellKinds();
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].ClassName == QLatin1String(c->ClassName()))
            row = int(i);
    {
        // setCurrentRow emits nothing when the row is the same as before, so the signal can't be
        // relied on; ChooseKind is called directly and the blocker keeps it from running twice.
        const QSignalBlocker block(CellClasses);
        CellClasses->setCurrentRow(row);
    }
    ChooseKind(row);
    readFont();
    // Has to come after readFont, which has just set m_font; otherwise each confirmed dialog would
    // write the font to the whole selection.
    m_layout = m_font = m_borders = m_fill = false;
    m_loading = false;
}

// Kinds and formats go first, cell by cell, because a change of kind can replace cells. The
// selection is then rebuilt, and alignment, font, borders and fill are applied to it through the
// sheet, with one layout update at the end.
void TLxFormatForm::Apply()
{
    TLxSheetController& s = *m_sheet;
    const auto& kinds = LxCellKinds();
    const int row = CellClasses->currentRow();
    const QString cls = row >= 0 && row < int(kinds.size()) ? kinds[size_t(row)].ClassName : QLatin1String(m_cell->ClassName());
    // The caption for no format is stored as an empty string.
    const QString format = Formats->currentText().trimmed() == QStringLiteral("无") ? QString() : Formats->currentText().trimmed();
    const bool changeKind = cls != QLatin1String(m_cell->ClassName());
    // isHidden() tells whether the panel itself was hidden. isVisible() would not do, as it is
    // also false for the children of a dialog that has closed.
    const bool formatsShown = Notebook1->currentWidget() == FindPage(QStringLiteral("Default")) && !PanelFormat->isHidden();
    // Kept as a copy because m_cell can be pointed at another cell inside the loop.
    const QString oldClass = QLatin1String(m_cell->ClassName());
    std::vector<TLxReportCell*> now;
    for (TLxReportCell* c : s.SelectedCells()) {
        TLxReportCell* target = c;
        if (changeKind) {
            const int li = c->Line ? c->Line->Index : 0;
            // ChangeCellClass addresses a cell by column and line, so the column is found by
            // position: the third cell of its line gives 2.
            const int ci = c->Line ? int(std::find(c->Line->Cells.begin(), c->Line->Cells.end(), c) - c->Line->Cells.begin()) : 0;
            c->Selected = false;
            target = s.Report()->ChangeCellClass(ci, li, cls);
            // If no new cell comes back, the old one stays and is treated further like a changed
            // one.
            if (!target)
                target = c;
            // m_cell has to follow the replacement, since the font part below reads it and Execute
            // returns it.
            if (c == m_cell)
                m_cell = target;
            target->SetFormatText(format);
        } else if (QLatin1String(c->ClassName()) != oldClass) {
            now.push_back(c);   // another kind: the kind page is not its own
            continue;
        } else if (formatsShown && format != target->FormatText) {
            // Written only while the format list is on view and the text differs, so a kind page
            // never alters the format.
            target->SetFormatText(format);
        }
        ApplyKind(target);
        // Calculated after the format and kind settings are in place, so the result reflects both.
        target->Calculate();
        now.push_back(target);
    }
    // The sheet's selection follows the replaced cells.
    s.DocumentReplaced();
    for (TLxReportCell* c : now)
        s.SelectCell(c);
    // Skipped when untouched, so that a selection with mixed alignment keeps it. One change on the
    // page writes all four settings to every selected cell.
    if (m_layout) {
        s.SetHAlign(quint8(HAlign->currentIndex()));
        s.SetVAlign(quint8(VAlign->currentIndex()));
        s.SetWrapMode(quint8(WrapMode->currentIndex()));
        for (TLxReportCell* c : s.SelectedCells())
            c->SetIndent(Indent->value());
    }
    if (m_font) {
        // Starting from the first cell's font keeps the fields that the dialog does not show.
        TLxLogFont f = m_cell->LogFont;
        f.SetFaceName(Fonts->currentFont().family());
        bool ok = false;
        const int size = Sizes->currentText().toInt(&ok);
        // The reverse of the conversion in LoadFromCell, rounded and made negative: with a kLxDpi
        // of 96, size 12 would give -16.
        if (ok && size > 0)
            f.Height = -int(size * kLxDpi / 72.0 + 0.5);
        const int o = Outlines->currentIndex();
        f.Weight = o == 1 || o == 3 ? 700 : 400;
        f.Italic = o == 2 || o == 3;
        f.Underline = Underline->isChecked();
        f.StrikeOut = Strikeout->isChecked();
        s.SetCellFont(f);
        // The text colour has no flag of its own: changing it runs readFont, which marks the font.
        s.SetTextColor(PanelColor(PanelTColor));
    }
    if (m_borders)
        s.ApplyBorders(m_set, m_diagonal, 0);
    if (m_fill)
        s.SetBackColor(Colors->currentData().toInt());
    s.UpdateLayout();
}

// The returned cell may be a different object from the one passed in, because Apply can replace
// it; callers should go on with the result. After a cancel it is the same cell, unchanged.
TLxReportCell* TLxFormatForm::Execute(TLxSheetController& sheet, TLxReportCell* cell,
                                      const std::function<void(const QString&)>& recordUndo)
{
    m_sheet = &sheet;
    m_cell = cell;
    Pages->setCurrentIndex(0);
    LoadFromCell();
    if (!LxRunDialog(this, QStringLiteral("CellFormat")))
        return cell;
    // The undo step is recorded before Apply, while the report still has its old state, and not at
    // all after a cancel. The callback may be empty.
    if (recordUndo)
        recordUndo(QStringLiteral("设置单元格属性"));
    Apply();
    return m_cell;
}

bool LxCellFormat(TLxSheetController& sheet, const std::function<void(const QString&)>& recordUndo, QWidget* parent)
{
    if (sheet.SelectedCells().empty())
        return false;
    TLxFormatForm f(parent);
    // The first selected cell supplies the values shown, while Apply writes to the whole
    // selection.
    TLxReportCell* first = sheet.SelectedCells().front();
    return f.Execute(sheet, first, recordUndo) != nullptr;
}
