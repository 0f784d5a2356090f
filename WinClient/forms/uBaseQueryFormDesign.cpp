// The widgets of the query-form base, one builder per panel: the toolbar dock with its items and
// menus, the title panel, the tree and grid, the status and bottom bars, the datasets and the
// grid's events. The base's rules live in uQueryLogic.
#include "uBaseQueryForm.h"
#include "uFormsData.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Creates the form's widgets, menus, datasets and timer and ties their events to the handler
// methods, filling the member pointers that the rest of the class works through. Each builder that
// takes the root layout adds its panel at the bottom, so the call order is also the screen order:
// toolbar dock, title, tree and grid, status line, bottom bar. Later builders use what earlier
// ones made: the tool items need the toolbar and the export menu, and the wiring steps need the
// items and the grid. Nothing is loaded or queried here; events pass through small lambdas to the
// handlers.
void TfrmBaseQueryForm::buildDesign()
{
    setWindowTitle(QStringLiteral("通用进销存查询"));
    resize(1024, 693);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildToolbarDock(root);
    // Has to run before buildToolItems, which copies the actions of PopupGridExport into the
    // export button's submenu.
    buildMenus();
    buildToolItems();
    wireToolItems();
    buildTitlePanel(root);
    buildGridArea(root);
    buildStatusPanels(root);
    buildDataSets();
    // Assigns handlers on MainGrid, so it can't move above buildGridArea, where that pointer gets
    // its value.
    wireMainGrid();
}

// The dock with the toolbar that the items go on.
void TfrmBaseQueryForm::buildToolbarDock(QVBoxLayout* root)
{
    TBDockTop = new QWidget(this);
    TBDockTop->setObjectName(QStringLiteral("TBDockTop"));
    auto* dockLay = new QHBoxLayout(TBDockTop);
    dockLay->setContentsMargins(0, 0, 0, 0);
    TBToolbar1 = new TTBToolbar(TBDockTop, QStringLiteral("TBToolbar1"));
    TBToolbar1->setWindowTitle(QStringLiteral("功能按钮窗口"));
    dockLay->addWidget(TBToolbar1);
    root->addWidget(TBDockTop);
}

// The export, print and unit menus. Non-visual parts first: the mirrors look their menus up by name.
void TfrmBaseQueryForm::buildMenus()
{
    // The assignment inside the condition is intended. With no creator installed the && stops
    // before the call and PrintPopupMenu stays null; a creator that returns null also skips the
    // hook. Code that uses the menu has to test the pointer first.
    if (CreatePrintMenuProc && (PrintPopupMenu = CreatePrintMenuProc(this, fmQuery)))
        PrintPopupMenu->OnBeforePrint = [this](TPrintPopupMenu* m) { return PrintPopupMenuBeforePrint(m); };
    PopupGridExport = new QMenu(this);
    PopupGridExport->setObjectName(QStringLiteral("PopupGridExport"));
    mSaveToExcel = PopupGridExport->addAction(QStringLiteral("导出到EXCEL"));
    mSaveToExcel->setObjectName(QStringLiteral("mSaveToExcel"));
    mSaveToDoc = PopupGridExport->addAction(QStringLiteral("导出到Word"));
    mSaveToDoc->setObjectName(QStringLiteral("mSaveToDoc"));
    mSaveToHTML = PopupGridExport->addAction(QStringLiteral("导出到HTML"));
    mSaveToHTML->setObjectName(QStringLiteral("mSaveToHTML"));
    // These connections belong to the actions, not to the menu, so they also serve the export
    // button's submenu, which is given the same actions later.
    connect(mSaveToExcel, &QAction::triggered, this, [this] { mSaveToExcelClick(); });
    connect(mSaveToDoc, &QAction::triggered, this, [this] { mSaveToDocClick(); });
    connect(mSaveToHTML, &QAction::triggered, this, [this] { mSaveToHTMLClick(); });
    PopupUnit = new QMenu(this);
    PopupUnit->setObjectName(QStringLiteral("PopupUnit"));
    PopupUnit0 = PopupUnit->addAction(QStringLiteral("基本单位"));
    PopupUnit0->setObjectName(QStringLiteral("PopupUnit0"));
}

// Every toolbar item in toolbar order, most of them hidden until a descendant shows them.
void TfrmBaseQueryForm::buildToolItems()
{
    // Takes the member pointer by reference, so one call creates the item, puts it on the toolbar
    // and stores it in the field. It also returns the pointer, which lets a call be continued, as
    // tbTaxExport does to set its hint. The order of the calls is the order on the toolbar.
    auto item = [this](TTBItem*& field, const char* name, const QString& caption, const QKeySequence& key, bool shown) {
        field = TBToolbar1->AddItem(new TTBItem(this, QString::fromLatin1(name), caption, key));
        // Several items carry the same key, for example Alt+S for tbSelect, tbClass and tbSave, or
        // Alt+D for tbDel, tbAll and tbDate. A form that shows two of such a group at once makes
        // the key ambiguous.
        field->setVisible(shown);
        return field;
    };
    // The submenu counterpart of item. It has no visibility argument, so a submenu button that
    // should start hidden needs its own setVisible call, as tbUnit gets below.
    auto sub = [this](TTBSubmenuItem*& field, const char* name, const QString& caption, const QKeySequence& key) {
        field = new TTBSubmenuItem(this, QString::fromLatin1(name), caption, key);
        TBToolbar1->AddItem(field);
        return field;
    };
    const QKeySequence none;
    // Works because Qt's key codes for letters equal the capital letters' character codes: 'M' is
    // 0x4D, the same as Qt::Key_M. Pass capitals; a small 'm' is 0x6D and would not give that key.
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
    // addAction with an existing action shares it and does not take it over. Each export action
    // thus sits in both menus, and a changed text or enabled state shows in both.
    for (QAction* a : PopupGridExport->actions())
        tbExport->SubMenu()->addAction(a);
}

// Connects the items whose click the base answers itself; the others, such as tbOpen or tbCommit,
// get no connection in this method. Qt keeps all connections of a signal, so a descendant that
// connects its own handler to an item wired here adds to the base's handler and does not replace
// it.
void TfrmBaseQueryForm::wireToolItems()
{
    connect(tbFind, &QAction::triggered, this, [this] { tbFindClick(); });
    connect(tbFiltrate, &QAction::triggered, this, [this] { tbFiltrateClick(); });
    connect(tbSetup, &QAction::triggered, this, [this] { tbSetupClick(); });
    // A click on the export button itself runs the Excel export, the same handler as the first
    // entry of its menu.
    connect(tbExport, &QAction::triggered, this, [this] { mSaveToExcelClick(); });
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    connect(tbSmall, &QAction::triggered, this, [this] { tbSmallClick(); });
    connect(tbHelp, &QAction::triggered, this, [this] { tbHelpClick(); });
    // Goes through close(), so the form's closeEvent still runs and can refuse.
    connect(tbExit, &QAction::triggered, this, [this] { close(); });
    connect(tbRefresh, &QAction::triggered, this, [this] { tbRefreshClick(); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    // The form is the receiver of this connection, so sender() returns tbTree while the signal is
    // being handled. Outside a signal it would return null.
    connect(tbTree, &QAction::triggered, this, [this] { tbTreeClick(sender()); });
    connect(tbPicture, &QAction::triggered, this, [this] { tbPictureClick(); });
    // Tag is read at the moment of the click, not when the connection is made, so a value set
    // later is the one passed on.
    connect(tbUnit, &QAction::triggered, this, [this] { PopupUnitClick(tbUnit->Tag); });
}

// The title panel: title image and caption, the company selector, the picture switch, the speed
// find and the speed buttons (shown in the bottom-button look and by descendants).
void TfrmBaseQueryForm::buildTitlePanel(QVBoxLayout* root)
{
    pnlTitle = new QFrame(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    // A child widget normally doesn't paint its own palette background; without this the white set
    // below would not appear.
    pnlTitle->setAutoFillBackground(true);
    pnlTitle->setFixedHeight(49);
    {
        // palette() gives read-only access, so a copy is changed and set back. The other colours
        // stay as they were.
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
        // Changes a copy of the form font, so the bigger bold text stays with the caption. The
        // size is in pixels, which suits the panel's fixed height of 49.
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
    // The label and the box are hidden separately, so code that brings in the company selector has
    // to show both.
    lblCompany->setVisible(false);
    cbxCompany->setVisible(false);
    lblSpeedFind = new QLabel(QStringLiteral("快速过滤"), pnlTitle);
    lblSpeedFind->setObjectName(QStringLiteral("lblSpeedFind"));
    edtSpeedFind = new QLineEdit(pnlTitle);
    edtSpeedFind->setObjectName(QStringLiteral("edtSpeedFind"));
    edtSpeedFind->setFixedWidth(140);
    // The quick filter is a tool of the screen, not part of the query: a printout leaves it out.
    lblSpeedFind->setProperty("Tag", 999);
    edtSpeedFind->setProperty("Tag", 999);
    QAction* findBtn = edtSpeedFind->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(findBtn, &QAction::triggered, this, [this] { edtSpeedFindButtonClick(); });
    // Enter and the icon inside the field run the same handler. Typing alone triggers nothing
    // here, so the rows are not filtered again at each letter.
    connect(edtSpeedFind, &QLineEdit::returnPressed, this, [this] { edtSpeedFindButtonClick(); });
    cbxShowPicture = new QCheckBox(QStringLiteral("点击显示图片"), pnlTitle);
    cbxShowPicture->setObjectName(QStringLiteral("cbxShowPicture"));
    cbxShowPicture->setVisible(false);
    // clicked comes from the user's action and not from setChecked, so code that sets the box
    // doesn't run the handler.
    connect(cbxShowPicture, &QCheckBox::clicked, this, [this] { cbxShowPictureClick(); });
    // Makes a flat, hidden button with a standard icon. It isn't placed yet: the position comes
    // from the layout calls at the end of this method.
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
    // These three call the same handlers as the toolbar items, so a change to find, filter or
    // setup holds for both ways in.
    connect(sb_xb_Filtrate, &QToolButton::clicked, this, [this] { tbFiltrateClick(); });
    connect(sb_xb_Find, &QToolButton::clicked, this, [this] { tbFindClick(); });
    connect(sb_xb_Setup, &QToolButton::clicked, this, [this] { tbSetupClick(); });
    // The four grid buttons get no click handler in this builder, and the last three have an empty
    // tooltip.
    sbStandardGrid = speed("sbStandardGrid", QStringLiteral("合并数量模式"), QStyle::SP_ArrowRight);
    sbMoreSizeGrid = speed("sbMoreSizeGrid", QString(), QStyle::SP_ArrowRight);
    sbMoreColorGrid = speed("sbMoreColorGrid", QString(), QStyle::SP_ArrowRight);
    sbColorSzieGrid = speed("sbColorSzieGrid", QString(), QStyle::SP_ArrowRight);
    tl->addWidget(imgTitle);
    tl->addWidget(lblCaption);
    // The stretch takes the free width, keeping the caption at the left and the rest at the right.
    // Hidden widgets take no room, so the visible ones close up.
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
}

// The class tree beside the main grid and its picture.
void TfrmBaseQueryForm::buildGridArea(QVBoxLayout* root)
{
    SplitterTree = new QSplitter(Qt::Horizontal, this);
    SplitterTree->setObjectName(QStringLiteral("SplitterTree"));
    TreeView = new QTreeWidget(SplitterTree);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setVisible(false);
    // A class name longer than the tree is wide scrolls; it is never cut to its first words.
    TreeView->header()->setStretchLastSection(false);
    // The single column is also the last one, and stretching the last section would override this
    // mode and tie the column to the view's width. The two header settings therefore belong
    // together.
    TreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    TreeView->setTextElideMode(Qt::ElideNone);
    // Holds the grid and its picture in one pane, so the splitter has exactly two: the tree at
    // index 0 and this box at index 1.
    auto* gridBox = new QWidget(SplitterTree);
    auto* gl = new QHBoxLayout(gridBox);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(0);
    MainGrid = new TStringExGrid(gridBox);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    // Name is the grid's own field, separate from Qt's object name. Both hold the same text here,
    // so a rename has to change both.
    MainGrid->Name = QStringLiteral("MainGrid");
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->SetFixedCols(1);
    // Adds whole-row selection to the options the grid already has; assigning goRowSelect alone
    // would drop the others.
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    GridImage = new QLabel(gridBox);
    GridImage->setObjectName(QStringLiteral("GridImage"));
    GridImage->setFixedWidth(200);
    GridImage->setVisible(false);
    // With stretch 1 against the picture's 0 and its fixed width of 200, the grid gives up that
    // width when the picture shows and regains it when it is hidden.
    gl->addWidget(MainGrid, 1);
    gl->addWidget(GridImage);
    // Both widgets already joined the splitter through their parent. Adding one again moves it to
    // the end, so the two calls fix the order as tree, then grid box, which the indexes below
    // depend on.
    SplitterTree->addWidget(TreeView);
    SplitterTree->addWidget(gridBox);
    // Extra width goes to pane 1, the grid box, when the window is resized, while the tree tends
    // to keep its width.
    SplitterTree->setStretchFactor(1, 1);
    // 148 + 876 = 1024, the width given to the form in buildDesign.
    SplitterTree->setSizes({148, 876});
    root->addWidget(SplitterTree, 1);
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeViewChange(); });
    // A double click on the node that is already current raises no change signal, so this lets the
    // user run the step again. On another node both signals come, so TreeViewChange has to bear
    // being called twice. The change signal also fires when code clears the tree, and then there
    // may be no current node.
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewChange(); });
}

// The status line and the bottom-button bar, both hidden until used.
void TfrmBaseQueryForm::buildStatusPanels(QVBoxLayout* root)
{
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
        // A TColor holds blue in its high byte and red in its low one, so 0xE1C7B7 means red B7,
        // green C7 and blue E1, a pale blue. Reading it as RGB would swap red and blue.
        p.setColor(QPalette::Window, TColorToQColor(0xE1C7B7));
        pnlButtomBar->setPalette(p);
    }
    pnlButtomBar->setFixedHeight(32);
    pnlButtomBar->setVisible(false);
    root->addWidget(pnlButtomBar);
}

// The datasets and the tree's timer.
void TfrmBaseQueryForm::buildDataSets()
{
    QueryDataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    QueryDataSet->ProviderName = QStringLiteral("QueryProvider");
    // Filtering is switched on in advance for this dataset, so a filter set later applies without
    // a further switch. The other two are left at their default.
    QueryDataSet->SetFiltered(true);
    SQLDataSet = new TClientDataSet(this, QStringLiteral("SQLDataSet"));
    SQLDataSet->ProviderName = QStringLiteral("QueryProvider2");
    BaseBasicDataSet = new TClientDataSet(this, QStringLiteral("BaseBasicDataSet"));
    BaseBasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    // Without the data module the form can still be built, but the three datasets get no server
    // connection here. When it exists, they share the one connection.
    if (DataModule1)
        for (TClientDataSet* ds : {QueryDataSet, SQLDataSet, BaseBasicDataSet})
            ds->RemoteServer = DataModule1->ComConnect;

    TimerTree = new QTimer(this);
    TimerTree->setObjectName(QStringLiteral("TimerTree"));
    TimerTree->setInterval(200);
    // The timer is not started here. Once started it fires every 200 ms until something stops it,
    // so the code that uses it must also call stop.
    TimerTree->setSingleShot(false);
    connect(TimerTree, &QTimer::timeout, this, [this] { TimerTreeTimer(); });
}

// The grid's events.
void TfrmBaseQueryForm::wireMainGrid()
{
    // An event field of the grid holds one handler. A descendant that assigns its own replaces the
    // base's and has to call MainGridKeyDown itself to keep the base's keys.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { MainGridKeyDown(Key, Shift); };
    // The grid hands Enter over as a typed carriage return, not as a key.
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (Key == QLatin1Char('\r')) {
            // The handler takes the key by reference and can set it to 0 to say it is used up,
            // hence the local copy. If k comes back as 0 the typed character is cleared as well,
            // so the grid gets no Enter; otherwise the carriage return goes on unchanged.
            // Modifiers aren't known at this point, so none are passed.
            int k = Qt::Key_Return;
            MainGridKeyDown(k, Qt::NoModifier);
            if (k == 0)
                Key = QChar();
        }
    };
    MainGrid->OnDblClick = [this] { MainGridDblClick(); };
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { MainGridMouseDown(b, x, y); };
    // Agrees to the lock for whichever header is double-clicked; the column number is ignored.
    MainGrid->OnHeaderDblClick = [](int, bool& CanLock) { CanLock = true; };
    // The flag is passed on by reference, so MainGridClickMenuEvent can change the answer the grid
    // gets back.
    MainGrid->OnClickMenuEvent = [this](QObject* item, bool& can) { MainGridClickMenuEvent(item, can); };
    MainGrid->OnClick = [this] { MainGridClick(); };
}
