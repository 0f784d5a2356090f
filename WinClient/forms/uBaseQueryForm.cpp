#include "uBaseQueryForm.h"
#include "uFormsData.h"
#include "Dispatch.h"
#include "uSeams.h"
#include "uFileDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

std::function<void(const TPrintRequest&)> QueryPrintProc;
TQueryGridServices QueryGridServices;
QString SerialNoWord = QStringLiteral("序列号");

namespace {

QString operatorName() { return DataModule1 ? DataModule1->OperatorName : QString(); }
QString operatorID() { return DataModule1 ? DataModule1->OperatorID : QString(); }
QString companyID() { return DataModule1 ? DataModule1->CompanyID : QString(); }

void notAvailable(const QString& what)
{
    ShowMsg(QStringLiteral("提示"), what + QStringLiteral("功能尚未安装，暂时不能使用。"), QStringLiteral("myok"));
}

// Restores the override cursor however the scope is left.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

enum NodeRole { rSelf = Qt::UserRole, rParent, rNodeIndex, rIndexID, rParentIndexID };

// A server method that this build's dispatch registry may not know yet.
int dispatchOf(const char* name) { return disp::numberOf(QString::fromLatin1(name)); }

} // namespace

TfrmBaseQueryForm::TfrmBaseQueryForm(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmBaseQueryForm"));
    buildDesign();
    FormCreate();
    // Creation set-up of the query base.
    lblStatus->clear();
    tbSerialNo->setText(SerialNoWord);
    // The memo item is for descendants that give it a handler; they show it themselves.
    tbMemo->setVisible(false);
    ExcludedBillTypes.clear();
    TreeLoaded = TreeForced = false;
    PrintStartDate.clear();
    PrintEndDate.clear();
    GridMode = 1;
    QueryOptions = qoLoadOnShow;
    ShowDataSet = QueryDataSet;
    Opened = false;
    TreeMode = true;
    RootNodeID = CurrentNodeID = QStringLiteral("00000");
    ParentField = QStringLiteral("ParentID");
    SelfField = QStringLiteral("SelfID");
    NodeSumField = QStringLiteral("NodeSum");
    UnitIndex = 0;
    sbStandardGrid->setEnabled(false);
    // Toolbar display: text only, or images only.
    for (QAction* a : TBToolbar1->Items()) {
        if (ToolShowMode == 1)
            TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
        else if (ToolShowMode == 2 && qobject_cast<TTBItem*>(a))
            a->setText(QString());
    }
    if (BrandMode == 2 || BrandMode == 4 || BrandMode == 5) {
        imgTitle->setVisible(false);
        QPalette p = pnlTitle->palette();
        p.setColor(QPalette::Window, TColorToQColor(0xEAE1D8));
        pnlTitle->setPalette(p);
        BuildBottomButtons(pnlButtomBar, TBToolbar1);
        // Items whose shortcut is not the bottom button's mnemonic keep their keys on the form.
        for (QAction* a : TBToolbar1->Items())
            if (auto* it = qobject_cast<TTBItem*>(a); it && !it->shortcut().isEmpty() &&
                                                       MirrorShortcut(it->ShortcutText()).trimmed().isEmpty())
                addAction(it);
        sb_xb_Filtrate->setVisible(true);
        sb_xb_Find->setVisible(true);
        sb_xb_Setup->setVisible(true);
        if (BrandMode != 4) {
            tbHelp->setVisible(false);
            tbMemo->setVisible(false);
        }
    }
    if (!cbxShowPicture->isHidden() && MainGrid->LinkGrid()) {
        MainGrid->LinkGrid()->PrintFlag = 1;
    }
}

TfrmBaseQueryForm::~TfrmBaseQueryForm()
{
    delete CompanyIDs;
    CompanyIDs = nullptr;
}

void TfrmBaseQueryForm::buildDesign()
{
    setWindowTitle(QStringLiteral("通用进销存查询"));
    resize(1024, 693);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    TBDockTop = new QWidget(this);
    TBDockTop->setObjectName(QStringLiteral("TBDockTop"));
    auto* dockLay = new QHBoxLayout(TBDockTop);
    dockLay->setContentsMargins(0, 0, 0, 0);
    TBToolbar1 = new TTBToolbar(TBDockTop, QStringLiteral("TBToolbar1"));
    TBToolbar1->setWindowTitle(QStringLiteral("功能按钮窗口"));
    dockLay->addWidget(TBToolbar1);
    root->addWidget(TBDockTop);

    // Non-visual parts first: the mirrors look their menus up by name.
    PrintPopupMenu = new QMenu(this);
    PrintPopupMenu->setObjectName(QStringLiteral("PrintPopupMenu"));
    PopupGridExport = new QMenu(this);
    PopupGridExport->setObjectName(QStringLiteral("PopupGridExport"));
    mSaveToExcel = PopupGridExport->addAction(QStringLiteral("导出到EXCEL"));
    mSaveToExcel->setObjectName(QStringLiteral("mSaveToExcel"));
    mSaveToDoc = PopupGridExport->addAction(QStringLiteral("导出到Word"));
    mSaveToDoc->setObjectName(QStringLiteral("mSaveToDoc"));
    mSaveToHTML = PopupGridExport->addAction(QStringLiteral("导出到HTML"));
    mSaveToHTML->setObjectName(QStringLiteral("mSaveToHTML"));
    connect(mSaveToExcel, &QAction::triggered, this, [this] { mSaveToExcelClick(); });
    connect(mSaveToDoc, &QAction::triggered, this, [this] { mSaveToDocClick(); });
    connect(mSaveToHTML, &QAction::triggered, this, [this] { mSaveToHTMLClick(); });
    PopupUnit = new QMenu(this);
    PopupUnit->setObjectName(QStringLiteral("PopupUnit"));
    PopupUnit0 = PopupUnit->addAction(QStringLiteral("基本单位"));
    PopupUnit0->setObjectName(QStringLiteral("PopupUnit0"));

    auto item = [this](TTBItem*& field, const char* name, const QString& caption, const QKeySequence& key, bool shown) {
        field = TBToolbar1->AddItem(new TTBItem(this, QString::fromLatin1(name), caption, key));
        field->setVisible(shown);
        return field;
    };
    auto sub = [this](TTBSubmenuItem*& field, const char* name, const QString& caption, const QKeySequence& key) {
        field = new TTBSubmenuItem(this, QString::fromLatin1(name), caption, key);
        TBToolbar1->AddItem(field);
        return field;
    };
    const QKeySequence none;
    auto alt = [](char c) { return QKeySequence(Qt::ALT | Qt::Key(c)); };
    item(tbFind, "tbFind", QStringLiteral("查找"), QKeySequence(Qt::CTRL | Qt::Key_F), true);
    item(tbFiltrate, "tbFiltrate", QStringLiteral("过滤"), QKeySequence(Qt::CTRL | Qt::Key_G), true);
    item(tbSetup, "tbSetup", QStringLiteral("配置"), QKeySequence(Qt::CTRL | Qt::Key_P), true);
    sub(tbExport, "tbExport", QStringLiteral("导出"), none);
    sub(tbPrint, "tbPrint", QStringLiteral("打印"), QKeySequence(Qt::Key_F12));
    item(tbSmall, "tbSmall", QStringLiteral("短信"), alt('M'), true);
    item(tbHelp, "tbHelp", QStringLiteral("帮助"), QKeySequence(Qt::Key_F1), true);
    item(tbExit, "tbExit", QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_X), true);
    item(tbOpen, "tbOpen", QStringLiteral("打开"), alt('O'), false);
    item(tbSelect, "tbSelect", QStringLiteral("选择"), alt('S'), false);
    item(tbAdd, "tbAdd", QStringLiteral("增加"), alt('A'), false);
    item(tbEdit, "tbEdit", QStringLiteral("修改"), alt('E'), false);
    item(tbDel, "tbDel", QStringLiteral("删除"), alt('D'), false);
    item(tbClass, "tbClass", QStringLiteral("分类"), alt('S'), false);
    item(tbCut, "tbCut", QStringLiteral("剪切"), alt('X'), false);
    item(tbCopy, "tbCopy", QStringLiteral("复制"), alt('C'), false);
    item(tbPaste, "tbPaste", QStringLiteral("粘贴"), alt('V'), false);
    item(tbAll, "tbAll", QStringLiteral("全部"), alt('D'), false);
    item(tbClear, "tbClear", QStringLiteral("清空"), alt('F'), false);
    item(tbCommit, "tbCommit", QStringLiteral("提交"), alt('G'), false);
    item(tbRed, "tbRed", QStringLiteral("红冲"), alt('R'), false);
    item(tbUnRed, "tbUnRed", QStringLiteral("反红冲"), alt('U'), false);
    item(tbStock, "tbStock", QStringLiteral("仓库"), alt('K'), false);
    item(tbDistribution, "tbDistribution", QStringLiteral("分布"), alt('H'), false);
    item(tbJob, "tbJob", QStringLiteral("批次"), alt('I'), false);
    item(tbPrice, "tbPrice", QStringLiteral("价格"), alt('P'), false);
    item(tbClient, "tbClient", QStringLiteral("单位"), alt('L'), false);
    item(tbBalance, "tbBalance", QStringLiteral("对账"), alt('M'), false);
    item(tbNoCheck, "tbNoCheck", QStringLiteral("未盘点"), alt('N'), false);
    item(tbCheck, "tbCheck", QStringLiteral("盘点"), alt('O'), false);
    item(tbDetail, "tbDetail", QStringLiteral("明细账"), alt('M'), false);
    item(tbList, "tbList", QStringLiteral("列表"), alt('L'), false);
    item(tbDraft, "tbDraft", QStringLiteral("草稿"), none, false);
    item(tbConversion, "tbConversion", QStringLiteral("转换"), none, false);
    item(tbTaxExport, "tbTaxExport", QStringLiteral("航天金穗"), none, false)->SetHint(QStringLiteral("航天金穗接口"));
    item(tbBillMode, "tbBillMode", QStringLiteral("单据"), alt('B'), false);
    item(tbCompare, "tbCompare", QStringLiteral("比较"), alt('B'), false);
    item(tbMemo, "tbMemo", QStringLiteral("备忘录"), alt('M'), false);
    item(tbSerialNo, "tbSerialNo", QStringLiteral("序列号"), alt('N'), false);
    item(tbColorSize, "tbColorSize", QStringLiteral("尺码"), none, false);
    item(tbAnalyse, "tbAnalyse", QStringLiteral("分析"), alt('F'), false);
    item(tbTree, "tbTree", QStringLiteral("树型"), alt('T'), false);
    item(tbLog, "tbLog", QStringLiteral("日志"), alt('L'), false);
    item(tbQuery, "tbQuery", QStringLiteral("查询"), alt('Q'), false);
    item(tbGraph, "tbGraph", QStringLiteral("图形"), alt('P'), false);
    item(tbPicture, "tbPicture", QStringLiteral("图片"), none, false);
    item(tbDate, "tbDate", QStringLiteral("日期"), alt('D'), false);
    sub(tbUnit, "tbUnit", QStringLiteral("单位转换"), none);
    tbUnit->setVisible(false);
    item(tbRefresh, "tbRefresh", QStringLiteral("刷新"), QKeySequence(Qt::Key_F5), false);
    item(tbSave, "tbSave", QStringLiteral("保存"), alt('S'), false);
    for (QAction* a : PopupGridExport->actions())
        tbExport->SubMenu()->addAction(a);

    connect(tbFind, &QAction::triggered, this, [this] { tbFindClick(); });
    connect(tbFiltrate, &QAction::triggered, this, [this] { tbFiltrateClick(); });
    connect(tbSetup, &QAction::triggered, this, [this] { tbSetupClick(); });
    connect(tbExport, &QAction::triggered, this, [this] { mSaveToExcelClick(); });
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    connect(tbSmall, &QAction::triggered, this, [this] { tbSmallClick(); });
    connect(tbHelp, &QAction::triggered, this, [this] { tbHelpClick(); });
    connect(tbExit, &QAction::triggered, this, [this] { close(); });
    connect(tbRefresh, &QAction::triggered, this, [this] { tbRefreshClick(); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    connect(tbTree, &QAction::triggered, this, [this] { tbTreeClick(sender()); });
    connect(tbPicture, &QAction::triggered, this, [this] { tbPictureClick(); });
    connect(tbUnit, &QAction::triggered, this, [this] { PopupUnitClick(tbUnit->Tag); });

    // Title panel.
    pnlTitle = new QFrame(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setAutoFillBackground(true);
    pnlTitle->setFixedHeight(49);
    {
        QPalette p = pnlTitle->palette();
        p.setColor(QPalette::Window, Qt::white);
        pnlTitle->setPalette(p);
    }
    auto* tl = new QHBoxLayout(pnlTitle);
    tl->setContentsMargins(8, 4, 8, 4);
    imgTitle = new QLabel(pnlTitle);
    imgTitle->setObjectName(QStringLiteral("imgTitle"));
    lblCaption = new QLabel(pnlTitle);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    {
        QFont f = BaseFormFont();
        f.setPixelSize(16);
        f.setBold(true);
        lblCaption->setFont(f);
    }
    lblCompany = new QLabel(QStringLiteral("选择公司"), pnlTitle);
    lblCompany->setObjectName(QStringLiteral("lblCompany"));
    cbxCompany = new QComboBox(pnlTitle);
    cbxCompany->setObjectName(QStringLiteral("cbxCompany"));
    cbxCompany->setMinimumWidth(140);
    lblCompany->setVisible(false);
    cbxCompany->setVisible(false);
    lblSpeedFind = new QLabel(QStringLiteral("快速过滤"), pnlTitle);
    lblSpeedFind->setObjectName(QStringLiteral("lblSpeedFind"));
    edtSpeedFind = new QLineEdit(pnlTitle);
    edtSpeedFind->setObjectName(QStringLiteral("edtSpeedFind"));
    edtSpeedFind->setFixedWidth(140);
    QAction* findBtn = edtSpeedFind->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(findBtn, &QAction::triggered, this, [this] { edtSpeedFindButtonClick(); });
    connect(edtSpeedFind, &QLineEdit::returnPressed, this, [this] { edtSpeedFindButtonClick(); });
    cbxShowPicture = new QCheckBox(QStringLiteral("点击显示图片"), pnlTitle);
    cbxShowPicture->setObjectName(QStringLiteral("cbxShowPicture"));
    cbxShowPicture->setVisible(false);
    connect(cbxShowPicture, &QCheckBox::clicked, this, [this] { cbxShowPictureClick(); });
    auto speed = [this](const char* name, const QString& hint, QStyle::StandardPixmap pix) {
        auto* b = new QToolButton(pnlTitle);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(pix));
        b->setVisible(false);
        return b;
    };
    sb_xb_Filtrate = speed("sb_xb_Filtrate", QStringLiteral("筛选"), QStyle::SP_FileDialogListView);
    sb_xb_Find = speed("sb_xb_Find", QStringLiteral("定位"), QStyle::SP_FileDialogContentsView);
    sb_xb_Setup = speed("sb_xb_Setup", QStringLiteral("列配置"), QStyle::SP_FileDialogDetailedView);
    connect(sb_xb_Filtrate, &QToolButton::clicked, this, [this] { tbFiltrateClick(); });
    connect(sb_xb_Find, &QToolButton::clicked, this, [this] { tbFindClick(); });
    connect(sb_xb_Setup, &QToolButton::clicked, this, [this] { tbSetupClick(); });
    sbStandardGrid = speed("sbStandardGrid", QStringLiteral("合并数量模式"), QStyle::SP_ArrowRight);
    sbMoreSizeGrid = speed("sbMoreSizeGrid", QString(), QStyle::SP_ArrowRight);
    sbMoreColorGrid = speed("sbMoreColorGrid", QString(), QStyle::SP_ArrowRight);
    sbColorSzieGrid = speed("sbColorSzieGrid", QString(), QStyle::SP_ArrowRight);
    tl->addWidget(imgTitle);
    tl->addWidget(lblCaption);
    tl->addStretch(1);
    tl->addWidget(lblCompany);
    tl->addWidget(cbxCompany);
    tl->addSpacing(8);
    tl->addWidget(cbxShowPicture);
    tl->addWidget(lblSpeedFind);
    tl->addWidget(edtSpeedFind);
    for (QToolButton* b : {sb_xb_Filtrate, sb_xb_Find, sb_xb_Setup, sbStandardGrid, sbMoreSizeGrid, sbMoreColorGrid,
                           sbColorSzieGrid})
        tl->addWidget(b);
    root->addWidget(pnlTitle);

    // Tree, grid and picture.
    SplitterTree = new QSplitter(Qt::Horizontal, this);
    SplitterTree->setObjectName(QStringLiteral("SplitterTree"));
    TreeView = new QTreeWidget(SplitterTree);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setVisible(false);
    auto* gridBox = new QWidget(SplitterTree);
    auto* gl = new QHBoxLayout(gridBox);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(0);
    MainGrid = new TStringExGrid(gridBox);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->Name = QStringLiteral("MainGrid");
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->SetFixedCols(1);
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    GridImage = new QLabel(gridBox);
    GridImage->setObjectName(QStringLiteral("GridImage"));
    GridImage->setFixedWidth(200);
    GridImage->setVisible(false);
    gl->addWidget(MainGrid, 1);
    gl->addWidget(GridImage);
    SplitterTree->addWidget(TreeView);
    SplitterTree->addWidget(gridBox);
    SplitterTree->setStretchFactor(1, 1);
    SplitterTree->setSizes({148, 876});
    root->addWidget(SplitterTree, 1);
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeViewChange(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewChange(); });

    pnlStatus = new QFrame(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    auto* sl = new QHBoxLayout(pnlStatus);
    sl->setContentsMargins(4, 2, 4, 2);
    lblStatus = new QLabel(pnlStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    sl->addWidget(lblStatus);
    pnlStatus->setVisible(false);
    root->addWidget(pnlStatus);

    pnlButtomBar = new QFrame(this);
    pnlButtomBar->setObjectName(QStringLiteral("pnlButtomBar"));
    pnlButtomBar->setAutoFillBackground(true);
    {
        QPalette p = pnlButtomBar->palette();
        p.setColor(QPalette::Window, TColorToQColor(0xE1C7B7));
        pnlButtomBar->setPalette(p);
    }
    pnlButtomBar->setFixedHeight(32);
    pnlButtomBar->setVisible(false);
    root->addWidget(pnlButtomBar);

    QueryDataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    QueryDataSet->ProviderName = QStringLiteral("QueryProvider");
    QueryDataSet->SetFiltered(true);
    SQLDataSet = new TClientDataSet(this, QStringLiteral("SQLDataSet"));
    SQLDataSet->ProviderName = QStringLiteral("QueryProvider2");
    BaseBasicDataSet = new TClientDataSet(this, QStringLiteral("BaseBasicDataSet"));
    BaseBasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    if (DataModule1)
        for (TClientDataSet* ds : {QueryDataSet, SQLDataSet, BaseBasicDataSet})
            ds->RemoteServer = DataModule1->ComConnect;

    TimerTree = new QTimer(this);
    TimerTree->setObjectName(QStringLiteral("TimerTree"));
    TimerTree->setInterval(200);
    TimerTree->setSingleShot(false);
    connect(TimerTree, &QTimer::timeout, this, [this] { TimerTreeTimer(); });

    // The grid's events.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { MainGridKeyDown(Key, Shift); };
    // The grid hands Enter over as a typed carriage return, not as a key.
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (Key == QLatin1Char('\r')) {
            int k = Qt::Key_Return;
            MainGridKeyDown(k, Qt::NoModifier);
            if (k == 0)
                Key = QChar();
        }
    };
    MainGrid->OnDblClick = [this] { MainGridDblClick(); };
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { MainGridMouseDown(b, x, y); };
    MainGrid->OnHeaderDblClick = [](int, bool& CanLock) { CanLock = true; };
    MainGrid->OnClickMenuEvent = [this](QObject* item, bool& can) { MainGridClickMenuEvent(item, can); };
    MainGrid->OnClick = [this] { MainGridClick(); };
}

// ---------------------------------------------------------------- overridable steps

void TfrmBaseQueryForm::GetCellText(int, int, const QString&, double, const QString&, bool&) {}
void TfrmBaseQueryForm::AfterFillRow(int, const QString&, double) {}
void TfrmBaseQueryForm::AfterFillGrid() {}
bool TfrmBaseQueryForm::CanShow() { return true; }
void TfrmBaseQueryForm::OpenDetail() {}

int TfrmBaseQueryForm::ShowQuery(int Module, const QString& AFilterValue, const QString& AFilterField, const QString& NodeID)
{
    WaitCursor wait;
    ModuleID = Module;
    FilterValue = AFilterValue;
    FilterField = AFilterField;
    Opened = true;
    RootNodeID = CurrentNodeID = NodeID;
    AddIndustryColumns();
    ResetGrid();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    WriteWorkLog(FormTitle, QStringLiteral("打开"), operatorName() + QStringLiteral("打开") + FormTitle);
    if (QueryOptions & qoLoadOnShow) {
        if (!CanShow())
            return 1;
        if (LoadData()) {
            FillGrid();
        } else {
            if (QueryOptions & qoCloseOnFail)
                close();
            return 1;
        }
    }
    if (QueryOptions & qoModal) {
        seam::ModalRequest req{QStringLiteral("QueryForm"), FormTitle, QString(), QString(), QString(), {}};
        seam::askModal(req, [this] { return QVariant(exec()); });
    } else {
        MainGrid->setFocus();
        show();
    }
    return 1;
}

void TfrmBaseQueryForm::ApplyFilter()
{
    TQueryFilterInput in;
    in.BaseFilter = BaseFilter;
    in.Options = QueryOptions;
    in.TreeMode = TreeMode;
    in.ParentField = ParentField;
    in.NodeSumField = NodeSumField;
    in.CurrentNodeID = CurrentNodeID;
    in.FilterField = FilterField;
    in.FilterValue = FilterValue;
    const QString f = BuildQueryFilter(in);
    try {
        ShowDataSet->SetFilter(f);
    } catch (...) {
        // A refused filter must not stay on the dataset, where its next opening would fail.
        ShowDataSet->SetFilter(QString());
        ShowDataSet->SetFiltered(false);
        throw;
    }
    ShowDataSet->SetFiltered(!IsBlank(f));
}

bool TfrmBaseQueryForm::TryApplyFilter()
{
    try {
        ApplyFilter();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmBaseQueryForm::AddIndustryColumns()
{
    for (QToolButton* b : {sbStandardGrid, sbMoreSizeGrid, sbMoreColorGrid, sbColorSzieGrid})
        b->setVisible(false);
    if (!IsBlank(LinkFieldNames[1]) && WareColumn > 0) {
        static const char* const cols[8][2] = {
            {"原厂编码", "oCodeName"},   {"商品图号", "TrueCode"},       {"商品厂牌", "FactoryName"},
            {"适用车型", "CarTypeName"}, {"配件属性", "PartTypeName"},   {"商品来源", "WareSourceCode"},
            {"通用件号", "CurrencyCode"}, {"通用车型", "CurrencyCarType"}};
        for (int i = 0; i < 8 && ColumnCount < 100; ++i) {
            ColCaptions[size_t(ColumnCount)] = QString::fromUtf8(cols[i][0]);
            ColFieldNames[size_t(ColumnCount)] = QString::fromLatin1(cols[i][1]);
            ++ColumnCount;
        }
    }
    BaseColumnCount = ColumnCount;
}

void TfrmBaseQueryForm::InitGrid()
{
    if (QueryOptions & qoTree) {
        TreeMode = IsBlank(FilterField) || IsBlank(FilterValue);
        UpdateListButton();
    }
}

void TfrmBaseQueryForm::ResetGrid()
{
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    MainGrid->ClearData();
    ColCaptions[0] = QStringLiteral("行号");
    MainGrid->BeginUpdate();
    QStringList caps;
    for (int i = 0; i < ColumnCount; ++i)
        caps << ColCaptions[size_t(i)];
    MainGrid->InitColumns(ColumnCount, QStringList(), caps);
    MainGrid->GridCols()->Items(0)->SetCaption(ColCaptions[0]);
    MainGrid->SetCells(0, 0, ColCaptions[0]);
    const QFontMetrics fm(MainGrid->font());
    for (int i = 0; i < ColumnCount; ++i) {
        const int pos = MainGrid->IndexOfColID(i);
        if (pos < 0)
            continue;
        TGridCol* c = MainGrid->GridCols()->Items(pos);
        c->SetDataTypePro(TDataTypePro(ColDataTypes[size_t(i)]));
        c->SetControlType(TControlType(ColControlTypes[size_t(i)]));
        // Wide enough for the caption (the widest line of a two-line caption).
        int need = 0;
        for (const QString& part : ColCaptions[size_t(i)].split(QLatin1Char('|')))
            need = std::max(need, fm.horizontalAdvance(part) + 10);
        if (MainGrid->ColWidths(pos) > 0 && MainGrid->ColWidths(pos) < need)
            MainGrid->SetColWidths(pos, need);
    }
    for (int i = ColumnCount - 1; i >= 1; --i) {
        const int pos = MainGrid->IndexOfColID(i);
        if (pos < 0)
            continue;
        TGridCol* c = MainGrid->GridCols()->Items(pos);
        if (ColHidden[size_t(i)]) {
            MainGrid->HideColumn(pos);
            c->IsSystemID = true;
        } else if (c->IsSystemID) {
            MainGrid->ShowColumn(pos);
            c->IsSystemID = false;
        }
    }
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(std::max(1, LinkColumnCount));
    if (QueryOptions & qoTree) {
        TreeMode = IsBlank(FilterField) || IsBlank(FilterValue);
        UpdateListButton();
    }
    if (QueryOptions & qoUnits) {
        tbUnit->setVisible(true);
        BuildUnitMenu();
    }
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, GetCaptionKey() + QString::number(GridMode));
    MainGrid->EndUpdate();
}

bool TfrmBaseQueryForm::LoadData()
{
    MainGrid->ClearData();
    return true;
}

bool TfrmBaseQueryForm::FillGrid()
{
    WaitCursor wait;
    setUpdatesEnabled(false);
    MainGrid->BeginUpdate();
    struct Restore
    {
        TfrmBaseQueryForm* f;
        ~Restore()
        {
            f->MainGrid->EndUpdate();
            f->setUpdatesEnabled(true);
            f->MainGrid->SetLeftCol(f->MainGrid->FixedCols());
        }
    } restore{this};

    ApplyFilter();
    MainGrid->ClearData();
    TClientDataSet* ds = ShowDataSet;
    ds->First();
    MainGrid->SetRowCount(std::max(28, ds->RecordCount() + 2));
    TStringExGridCore* link = MainGrid->LinkGrid();
    const bool units = (QueryOptions & qoUnits) && !IsBlank(LinkFieldNames[1]);
    int r = 1;
    auto fieldText = [ds](const QString& name) {
        TField* f = ds->FindField(name);
        return (!f || f->IsNull()) ? QString() : f->AsString();
    };
    while (!ds->Eof()) {
        QString unitName;
        double unitRate = 1;
        if (link)
            for (int i = 0; i < LinkColumnCount; ++i) {
                const QString& fn = LinkFieldNames[size_t(i)];
                if (IsBlank(fn))
                    continue;
                QString v;
                if (fn.compare(QLatin1String("RecNo"), Qt::CaseInsensitive) == 0)
                    v = QString::number(ds->RecNo());
                else if (fn.compare(QLatin1String("RowNo"), Qt::CaseInsensitive) == 0)
                    v = QString::number(r);
                else
                    v = fieldText(fn);
                link->SetCellByColID(i, r, v);
            }
        if (units)
            GetRowUnit(r, UnitIndex, unitName, unitRate);
        QString rowNo = QString::number(r);
        if ((QueryOptions & qoTree) && TreeMode && StrToIntDef0(fieldText(NodeSumField)) != 0)
            rowNo += QStringLiteral(" ↓");
        MainGrid->SetCellByColID(0, r, rowNo);
        for (int j = 1; j < ColumnCount; ++j) {
            const QString& fn = ColFieldNames[size_t(j)];
            const QString value = (IsBlank(fn) || fn.contains(QLatin1String("CS_Detail_"))) ? QString() : fieldText(fn);
            bool handled = false;
            GetCellText(j, r, unitName, unitRate, value, handled);
            if (IsBlank(fn) || handled)
                continue;
            QString text;
            switch (ColDataTypes[size_t(j)]) {
            case dpInteger: text = QString::number(StrToIntDef0(value)); break;
            case dpQuantity: text = RoundToKindStr(1, StrToFloatDef0(value)); break;
            case dpPrice: text = RoundToKindStr(2, StrToFloatDef0(value)); break;
            case dpCurrency: text = RoundToKindStr(3, StrToFloatDef0(value)); break;
            default:
                if (ColControlTypes[size_t(j)] == ctCurrency)
                    text = RoundToKindStr(3, StrToFloatDef0(value));
                else
                    FormatUnitCell(MainGrid, r, text, value, unitRate, unitName, ColUnitKinds[size_t(j)]);
            }
            MainGrid->SetCellByColID(j, r, text);
        }
        AfterFillRow(r, unitName, unitRate);
        ++r;
        ds->Next();
    }
    AfterFillGrid();
    for (int i = ColumnCount - 1; i >= 1; --i)
        if (ColMasked[size_t(i)])
            maskColumn(i);
    return true;
}

void TfrmBaseQueryForm::maskColumn(int Id)
{
    const int pos = MainGrid->IndexOfColID(Id);
    if (pos < 0)
        return;
    MainGrid->GridCols()->Items(pos)->SetDataTypePro(dpString);
    MainGrid->GridCols()->Items(pos)->SetControlType(ctDefault);
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        MainGrid->SetCellByColID(Id, r, QStringLiteral("..."));
}

bool TfrmBaseQueryForm::CanDrillDown()
{
    // The dataset's current record follows the grid row (link column 0 holds its number).
    if (MainGrid->LinkGrid() && LinkFieldNames[0].compare(QLatin1String("RecNo"), Qt::CaseInsensitive) == 0) {
        const int rec = StrToIntDef0(MainGrid->LinkGrid()->GetCellByColID(0, MainGrid->Row()));
        if (rec > 0)
            ShowDataSet->SetRecNo(rec);
    }
    return true;
}

void TfrmBaseQueryForm::refreshAfterMove()
{
    if (QueryOptions & qoReloadOnMove) {
        if (LoadData())
            FillGrid();
    } else {
        FillGrid();
    }
}

static void pushGridPos(TStringExGrid* g)
{
    g->setProperty("TopRow", g->TopRow());
    g->setProperty("Row", g->Row());
    GridPosStack(g, QStringLiteral("PUSH"));
}

static void popGridPos(TStringExGrid* g)
{
    g->setProperty("TopRow", -1);
    g->setProperty("Row", -1);
    GridPosStack(g, QStringLiteral("POP"));
    const int top = g->property("TopRow").toInt(), row = g->property("Row").toInt();
    if (row >= g->FixedRows() && row < g->RowCount())
        g->SetRow(row);
    if (top >= g->FixedRows() && top < g->RowCount())
        g->SetTopRow(top);
}

void TfrmBaseQueryForm::TreeUp()
{
    if (!(QueryOptions & qoTree) || !TreeMode || CurrentNodeID == RootNodeID)
        return;
    CurrentNodeID = TreeUpID(CurrentNodeID, RootNodeID);
    refreshAfterMove();
    popGridPos(MainGrid);
    if (QTreeWidgetItem* n = FindTreeNode(CurrentNodeID, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(n);
    lblStatus->setText(GetTreePath());
    TreeReady = true;
}

void TfrmBaseQueryForm::TreeDown()
{
    if (!(QueryOptions & qoTree))
        return;
    if (MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty())
        return;
    if (!CanDrillDown())
        return;
    TField* sum = ShowDataSet->FindField(NodeSumField);
    if (TreeMode && sum && StrToIntDef0(sum->AsString()) != 0) {
        // The position in the parent's list is kept so that going up returns to it.
        pushGridPos(MainGrid);
        CurrentNodeID = ShowDataSet->FieldByName(SelfField)->AsString();
        refreshAfterMove();
        if (QTreeWidgetItem* n = FindTreeNode(CurrentNodeID, QStringLiteral("SelfID")))
            TreeView->setCurrentItem(n);
        lblStatus->setText(GetTreePath());
        TreeReady = true;
    } else {
        OpenDetail();
    }
}

void TfrmBaseQueryForm::LoadFareTypeItems(QComboBox* Combo)
{
    if (!DataModule1)
        return;
    int result = -1;
    if (!DataModule1->TryCall(disp::ExecSQL,
                              QStringLiteral("Select * From AAAAADX Where TableName = 'FareTypeInfo' "), Var(result)) ||
        result < 0)
        return;
    SQLDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(SQLDataSet))
        return;
    Combo->clear();
    Combo->addItem(QString());
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
        Combo->addItem(SQLDataSet->FieldByName(QStringLiteral("LongName"))->AsString());
    SQLDataSet->Close();
}

// ---------------------------------------------------------------- tree

void TfrmBaseQueryForm::LoadClassTree(const QString& RootID, QChar Kind, const QString& SelectID)
{
    TreeRootID = RootID;
    TreeKind = Kind;
    TreeSelectID = SelectID;
    if (NoBaseTree && !TreeForced) {
        TreeView->setVisible(false);
        return;
    }
    const QString key = GetCaptionKey();
    const int width = std::max(1, StrToIntDef0(ReadClientIni(key, QString::number(TreeView->width()), QStringLiteral("TreeViewWidth"))));
    const bool shown = ReadClientIni(key, QStringLiteral("True"), QStringLiteral("TreeViewConfig")) == QLatin1String("True");
    TreeView->setVisible(shown);
    if (shown)
        SplitterTree->setSizes({width, std::max(1, SplitterTree->width() - width)});
    if (!shown)
        return;
    WaitCursor wait;
    TreeReady = false;
    TreeView->clear();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Params.Clear();
    int result = -1;
    const int d = dispatchOf("OpenClassTree");
    if (d == 0 || !DataModule1 ||
        !DataModule1->TryCall(d, operatorID(), companyID(), RootID, QString(Kind), Var(result)) || result == -1)
        return;
    TreeLoaded = true;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return;
    BuildClassTree(QueryDataSet);
}

void TfrmBaseQueryForm::BuildClassTree(TClientDataSet* Rows)
{
    TreeReady = false;
    TreeView->clear();
    const bool billKind = TreeKind == QLatin1Char('I');
    QString prevParent;
    bool first = true;
    QTreeWidgetItem* parent = nullptr;
    auto text = [Rows](const char* f) {
        TField* fld = Rows->FindField(QString::fromLatin1(f));
        return (!fld || fld->IsNull()) ? QString() : fld->AsString();
    };
    for (Rows->First(); !Rows->Eof(); Rows->Next()) {
        TTreeIDRec rec;
        if (billKind) {
            const int billType = StrToIntDef0(text("BillType"));
            if (std::find(ExcludedBillTypes.begin(), ExcludedBillTypes.end(), billType) != ExcludedBillTypes.end())
                continue;
            rec.IndexID = billType;
            rec.ParentIndexID = 0;
        } else {
            rec.IndexID = StrToIntDef0(text("IndexID"));
            rec.ParentIndexID = StrToIntDef0(text("ParentIndexID"));
        }
        rec.SelfID = text("SelfID");
        rec.ParentID = text("ParentID");
        rec.NodeIndex = StrToIntDef0(text("NodeIndex"));
        if (first || rec.ParentID != prevParent)
            parent = FindTreeNode(rec.ParentID, QStringLiteral("SelfID"));
        first = false;
        prevParent = rec.ParentID;
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
        node->setText(0, text("LongName"));
        node->setData(0, rSelf, rec.SelfID);
        node->setData(0, rParent, rec.ParentID);
        node->setData(0, rNodeIndex, rec.NodeIndex);
        node->setData(0, rIndexID, rec.IndexID);
        node->setData(0, rParentIndexID, rec.ParentIndexID);
        int level = 1;
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            ++level;
        const bool leafKind = billKind && level == 2;
        node->setIcon(0, style()->standardIcon(leafKind ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    }
    Rows->Close();
    if (TreeView->topLevelItemCount() > 0)
        TreeView->topLevelItem(0)->setExpanded(true);
    QTreeWidgetItem* sel = nullptr;
    if (!TreeSelectID.isEmpty())
        sel = FindTreeNode(TreeSelectID, QStringLiteral("SelfID"));
    else if (TreeView->topLevelItemCount() > 0)
        sel = TreeView->topLevelItem(0);
    if (sel)
        TreeView->setCurrentItem(sel);
    TreeReady = true;
}

QTreeWidgetItem* TfrmBaseQueryForm::FindTreeNode(const QString& ID, const QString& FieldName)
{
    if (TreeView->topLevelItemCount() == 0)
        return nullptr;
    TreeReady = false;
    const int role = FieldName == QLatin1String("ParentID") ? rParent : rSelf;
    QTreeWidgetItemIterator it(TreeView);
    for (; *it; ++it)
        if ((*it)->data(0, role).toString() == ID)
            return *it;
    return nullptr;
}

TTreeIDRec TfrmBaseQueryForm::NodeRec(const QTreeWidgetItem* n)
{
    TTreeIDRec r;
    if (!n)
        return r;
    r.SelfID = n->data(0, rSelf).toString();
    r.ParentID = n->data(0, rParent).toString();
    r.NodeIndex = n->data(0, rNodeIndex).toInt();
    r.IndexID = n->data(0, rIndexID).toInt();
    r.ParentIndexID = n->data(0, rParentIndexID).toInt();
    return r;
}

QString TfrmBaseQueryForm::GetTreePath() const
{
    if (TreeView->isHidden())
        return QString();
    QStringList parts;
    for (QTreeWidgetItem* n = TreeView->currentItem(); n; n = n->parent())
        parts.prepend(QStringLiteral("\\") + n->text(0));
    return QStringLiteral("路径：") + parts.join(QString());
}

QString TfrmBaseQueryForm::GetCaptionKey() const
{
    const QString c = windowTitle();
    const int i = c.indexOf(QStringLiteral("【"));
    return i >= 0 ? c.left(i) : c;
}

void TfrmBaseQueryForm::UpdateListButton()
{
    if (!(QueryOptions & qoTree))
        return;
    popGridPos(MainGrid);
    tbList->setText(TreeMode ? QStringLiteral("列表") : QStringLiteral("标准"));
    tbList->setProperty("ImageIndex", TreeMode ? 73 : 48);
    TreeView->setVisible(TreeMode);
}

void TfrmBaseQueryForm::ClearColumn(int N)
{
    if (N < 0 || N >= 100)
        return;
    ColHidden[size_t(N)] = ColMasked[size_t(N)] = false;
    ColCaptions[size_t(N)].clear();
    ColFieldNames[size_t(N)].clear();
    ColControlTypes[size_t(N)] = ColDataTypes[size_t(N)] = ColUnitKinds[size_t(N)] = 0;
}

void TfrmBaseQueryForm::TreeViewChange()
{
    if (!TreeReady)
        return;
    TimerTree->start();
    lblStatus->setText(GetTreePath());
}

void TfrmBaseQueryForm::TimerTreeTimer()
{
    TimerTree->stop();
    MainGrid->Unfiltered = true;
    if (QueryOptions & qoTree) {
        QTreeWidgetItem* n = TreeView->currentItem();
        if (!TreeView->isHidden() && TreeView->topLevelItemCount() > 0 && n && !n->data(0, rSelf).isNull()) {
            CurrentNodeID = NodeRec(n).SelfID;
            refreshAfterMove();
        }
        lblStatus->setText(GetTreePath());
    }
}

void TfrmBaseQueryForm::tbListClick()
{
    if (!(QueryOptions & qoTree))
        return;
    TreeMode = !TreeMode;
    UpdateListButton();
    if ((QueryOptions & qoReloadOnMove) && !LoadData())
        return;
    if (Opened)
        FillGrid();
    else
        TryApplyFilter();
}

void TfrmBaseQueryForm::tbTreeClick(QObject* Sender)
{
    if (!isVisible())
        return;
    const bool shown = TreeView->isHidden();
    TreeView->setVisible(shown);
    if (Sender && IsMirrorOfToolItem(Sender, tbTree))
        WriteClientIni(GetCaptionKey(), shown ? QStringLiteral("True") : QStringLiteral("False"), QStringLiteral("TreeViewConfig"));
    if (!TreeLoaded && shown)
        LoadClassTree(TreeRootID, TreeKind, TreeSelectID);
}

// ---------------------------------------------------------------- units

bool TfrmBaseQueryForm::BuildUnitMenu()
{
    try {
        PopupUnit->clear();
        tbUnit->SubMenu()->clear();
        auto add = [this](const QString& cap, int tag) {
            QAction* a = PopupUnit->addAction(cap);
            a->setObjectName(QStringLiteral("PopupUnit%1").arg(tag));
            a->setCheckable(true);
            a->setChecked(tag == 0);
            a->setProperty("Tag", tag);
            connect(a, &QAction::triggered, this, [this, tag] { PopupUnitClick(tag); });
            tbUnit->SubMenu()->addAction(a);
            return a;
        };
        PopupUnit0 = add(QStringLiteral("基本单位"), 0);
        for (int k = 1; k <= 3; ++k)
            add(QStringLiteral("辅助单位") + QString::number(k), k);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmBaseQueryForm::PopupUnitClick(int Tag)
{
    if (!(QueryOptions & qoUnits))
        return;
    UnitIndex = Tag;
    for (QAction* a : PopupUnit->actions())
        a->setChecked(a->property("Tag").toInt() == Tag);
    FillGrid();
}

void TfrmBaseQueryForm::GetRowUnit(int Row, int K, QString& UnitName, double& UnitRate) const
{
    const TRowUnits u = RowUnits(Row);
    const TRowUnit& r = u[size_t(K >= 0 && K <= 2 ? K : 3)];
    UnitName = r.Name;
    UnitRate = r.Rate;
}

TRowUnits TfrmBaseQueryForm::RowUnits(int Row) const
{
    TRowUnits u;
    TStringExGridCore* link = MainGrid->LinkGrid();
    for (int k = 0; k < 4; ++k) {
        const int id = 8 + 2 * k;
        if (link && id + 1 < link->ColCount())
            u[size_t(k)] = MakeRowUnit(link->GetCellByColID(id, Row), link->GetCellByColID(id + 1, Row));
    }
    return u;
}

void TfrmBaseQueryForm::FormatUnitCell(TStringExGrid* Grid, int Row, QString& Text, const QString& Value, double,
                                       const QString&, int Kind)
{
    Q_UNUSED(Grid);
    Text = (Kind == 1 || Kind == 2) ? FormatUnitText(Value, RowUnits(Row), UnitIndex, Kind) : Value;
}

// ---------------------------------------------------------------- refresh

void TfrmBaseQueryForm::PostRefresh()
{
    QCoreApplication::postEvent(this, new QEvent(QueryRefreshEvent));
}

void TfrmBaseQueryForm::RefreshMessage()
{
    if (LoadData())
        FillGrid();
}

bool TfrmBaseQueryForm::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        RefreshMessage();
        return true;
    }
    return TfrmBaseForm::event(e);
}

void TfrmBaseQueryForm::tbRefreshClick()
{
    if (tbRefresh->isVisible())
        PostRefresh();
}

// ---------------------------------------------------------------- keys, mouse, window

void TfrmBaseQueryForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        tbHelp->trigger();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

void TfrmBaseQueryForm::MainGridKeyDown(int& Key, Qt::KeyboardModifiers)
{
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Key = 0;
        TreeDown();
        break;
    case Qt::Key_Escape:
        Key = 0;
        TreeUp();
        break;
    case Qt::Key_F5:
        Key = 0;
        PostRefresh();
        break;
    case Qt::Key_F1:
        Key = 0;
        tbHelpClick();
        break;
    default: break;
    }
}

void TfrmBaseQueryForm::MainGridDblClick() { TreeDown(); }

void TfrmBaseQueryForm::MainGridMouseDown(Qt::MouseButton Button, int X, int Y)
{
    if ((QueryOptions & qoTree) && Button == Qt::RightButton && MainGrid->MouseCoord(X, Y).Y >= MainGrid->FixedRows())
        TreeUp();
}

void TfrmBaseQueryForm::MainGridClickMenuEvent(QObject* Item, bool& CanEvent)
{
    const QString n = Item ? Item->objectName() : QString();
    if (n == QLatin1String("HMenuItem3") || n == QLatin1String("HMenuItem4") || n == QLatin1String("HMenuItem5"))
        CanEvent = CheckRight(ModuleID, 6, true);
    else if (n == QLatin1String("HMenuItem10"))
        CanEvent = CheckRight(ModuleID, 7, true);
}

void TfrmBaseQueryForm::MainGridClick()
{
    if (GridImage->isHidden() || !MainGrid->LinkGrid())
        return;
    const QString id = MainGrid->LinkGrid()->GetCellByColID(1, MainGrid->Row());
    if (IsBlank(id))
        return;
    BaseBasicDataSet->Close();
    GridImage->clear();
    GridImage->setFixedWidth(200);
    const int d = dispatchOf("OpenRecordPicture");
    int result = -1;
    if (d == 0 || !DataModule1 || !DataModule1->TryCall(d, operatorID(), companyID(), QStringLiteral("P"), id, Var(result)) ||
        result < 0)
        return;
    BaseBasicDataSet->RemoteServer = DataModule1->ComConnect;
    if (DataModule1->TryOpen(BaseBasicDataSet) && !BaseBasicDataSet->IsEmpty()) {
        if (TField* f = BaseBasicDataSet->FindField(QStringLiteral("UserImage"))) {
            QPixmap pix;
            if (pix.loadFromData(f->Value().toByteArray()))
                GridImage->setPixmap(pix.scaledToWidth(200, Qt::SmoothTransformation));
        }
    }
    BaseBasicDataSet->Close();
}

void TfrmBaseQueryForm::cbxShowPictureClick() { GridImage->setVisible(cbxShowPicture->isChecked()); }

void TfrmBaseQueryForm::showEvent(QShowEvent* e)
{
    tbTree->setVisible(false);
    TfrmBaseForm::showEvent(e);
}

void TfrmBaseQueryForm::FormActivate()
{
    TfrmBaseForm::FormActivate();
    if (!pnlButtomBar->isHidden())
        LayoutBottomButtons(pnlButtomBar);
}

void TfrmBaseQueryForm::closeEvent(QCloseEvent* e)
{
    if (!TreeView->isHidden())
        WriteClientIni(GetCaptionKey(), QString::number(TreeView->width()), QStringLiteral("TreeViewWidth"));
    delete CompanyIDs;
    CompanyIDs = nullptr;
    WriteWorkLog(windowTitle(), QStringLiteral("打开"), operatorName() + windowTitle());
    TfrmBaseForm::closeEvent(e);
    if (e->isAccepted())
        deleteLater();
}

void TfrmBaseQueryForm::logItem(TTBItem* Item)
{
    const QString cap = Item->text();
    WriteWorkLog(windowTitle(), cap, operatorName() + cap);
}

// ---------------------------------------------------------------- toolbar actions

void TfrmBaseQueryForm::tbFindClick()
{
    if (QueryGridServices.ShowFindDialog)
        QueryGridServices.ShowFindDialog(MainGrid);
    else
        notAvailable(QStringLiteral("表格查找"));
}

void TfrmBaseQueryForm::tbFiltrateClick()
{
    if (QueryGridServices.FilterRows)
        QueryGridServices.FilterRows(MainGrid, QString());
    else
        notAvailable(QStringLiteral("表格过滤"));
}

void TfrmBaseQueryForm::edtSpeedFindButtonClick()
{
    if (QueryGridServices.FilterRows)
        QueryGridServices.FilterRows(MainGrid, edtSpeedFind->text());
    else
        notAvailable(QStringLiteral("快速过滤"));
    edtSpeedFind->selectAll();
}

void TfrmBaseQueryForm::tbSetupClick()
{
    if (windowTitle().contains(QStringLiteral("分布"))) {
        ShowMsg(QStringLiteral("提示"),
                QStringLiteral("动态列的报表，因为表头是由基本信息自动生成，所以不能进行列配置！"), QStringLiteral("myok"));
        return;
    }
    if (!CheckRight(ModuleID, 7, true))
        return;
    logItem(tbSetup);
    if (QueryGridServices.ShowColCustomDialog)
        QueryGridServices.ShowColCustomDialog(MainGrid);
    else
        notAvailable(QStringLiteral("列配置"));
}

void TfrmBaseQueryForm::mSaveToExcelClick()
{
    if (!CheckRight(ModuleID, 6, true))
        return;
    logItem(tbExport);
    if (QueryGridServices.Export)
        QueryGridServices.Export(MainGrid, 0, QString());
    else
        notAvailable(QStringLiteral("导出到EXCEL"));
}

void TfrmBaseQueryForm::mSaveToDocClick()
{
    if (!CheckRight(ModuleID, 6, true))
        return;
    logItem(tbExport);
    if (QueryGridServices.Export)
        QueryGridServices.Export(MainGrid, 1, QString());
    else
        notAvailable(QStringLiteral("导出到Word"));
}

void TfrmBaseQueryForm::mSaveToHTMLClick()
{
    if (!CheckRight(ModuleID, 6, true))
        return;
    logItem(tbExport);
    const QString file = AskSaveFileName(this, GetExeDir() + QStringLiteral("导出表格.Htm"),
                                         QStringLiteral("Internet 超文本 (*.Htm,*.Html)|*.Htm;*.Html"));
    if (file.isEmpty())
        return;
    if (QueryGridServices.Export)
        QueryGridServices.Export(MainGrid, 2, file);
    else
        notAvailable(QStringLiteral("导出到HTML"));
}

bool TfrmBaseQueryForm::PrintPopupMenuBeforePrint(TPrintRequest& Request)
{
    bool canPrint = ModuleID == 0 || CheckRight(ModuleID, 5, false);
    Request.Form = this;
    Request.StartDate = PrintStartDate;
    Request.EndDate = PrintEndDate;
    QStringList ids;
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        for (int r = 1; r < MainGrid->RowCount(); ++r) {
            const QString id = link->GetCellByColID(1, r);
            if (!id.isEmpty())
                ids << QLatin1Char('\'') + id + QLatin1Char('\'');
        }
    Request.WareIDList = ids.join(QLatin1Char(','));
    Request.OperatorName = operatorName().left(25);
    Request.DesignAllowed = CheckRight(550, 1, false);
    if (canPrint)
        logItem(tbPrint);
    else
        ShowMsg(QStringLiteral("提示"), QStringLiteral("您没有打印报表的权限，请与管理员联系!"), QStringLiteral("myok"));
    if (MainGrid->ColCount() > 50) {
        ShowMsg(QStringLiteral("错误"),
                QStringLiteral("需要打印的列过多，您的打印机不支持超过50列的表格，请点配置按钮来选择所需要打印的列！"),
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        canPrint = false;
    }
    return canPrint;
}

void TfrmBaseQueryForm::tbPrintClick()
{
    TPrintRequest req;
    if (!PrintPopupMenuBeforePrint(req))
        return;
    if (QueryPrintProc)
        QueryPrintProc(req);
    else
        notAvailable(QStringLiteral("报表打印"));
}

void TfrmBaseQueryForm::tbHelpClick() { ShowHelpTopic(GetCaptionKey()); }

void TfrmBaseQueryForm::tbSmallClick() { notAvailable(QStringLiteral("短信发送")); }

void TfrmBaseQueryForm::tbPictureClick() { notAvailable(QStringLiteral("商品图片")); }

// ---------------------------------------------------------------- company selector

void TfrmBaseQueryForm::LoadCompanyList(const QString& SelectID)
{
    if (!CompanyIDs)
        CompanyIDs = new QStringList;
    if (!DataModule1)
        return;
    TClientDataSet* ds = DataModule1->BasicDataSet;
    ds->Params.Clear();
    const QString op = operatorID();
    int result = -1;
    const QString from = QStringLiteral(" AAAAAMT('") + QuotedSqlText(op) +
                         QStringLiteral("') Where (SelfID <> '00000') And (Deleted = 0)");
    if (!DataModule1->TryCall(disp::OpenBasicQuery, op, companyID(), from, Var(result)) || result < 0)
        return;
    if (!DataModule1->TryOpen(ds))
        return;
    CompanyIDs->clear();
    cbxCompany->clear();
    if (ds->RecordCount() > 1) {
        lblCompany->setVisible(true);
        cbxCompany->setVisible(true);
        if (!DataModule1->HeadOfficeID.isEmpty() && DataModule1->CompanyID == DataModule1->HeadOfficeID) {
            CompanyIDs->append(QString());
            cbxCompany->addItem(QStringLiteral("全部公司"));
        }
    }
    for (ds->First(); !ds->Eof(); ds->Next()) {
        CompanyIDs->append(ds->FieldByName(QStringLiteral("SelfID"))->AsString());
        cbxCompany->addItem(ds->FieldByName(QStringLiteral("LongName"))->AsString());
    }
    ds->Close();
    if (!SelectID.isEmpty())
        cbxCompany->setCurrentIndex(int(CompanyIDs->indexOf(SelectID)));
    else
        cbxCompany->setCurrentIndex(cbxCompany->count() > 0 ? 0 : -1);
}

void TfrmBaseQueryForm::GetCompanyID(QString& ID) const
{
    if (CompanyIDs && !CompanyIDs->isEmpty() && cbxCompany->currentIndex() >= 0 &&
        cbxCompany->currentIndex() < CompanyIDs->size()) {
        ID = CompanyIDs->at(cbxCompany->currentIndex());
        return;
    }
    ID = companyID();
}
