/*
 * Runs the till window for retail sales and returns. OpenRetailBill creates the form, ShowBill
 * sets its mode and has LoadBill fill it, and the window then runs modally until closeEvent ends
 * it. Keys and toolbar buttons meet in RunCommand. Typed or scanned wares go from EnterWareText
 * through AddEntryToGrid and SetRowWare into a row, which CalcRetailRow works out before
 * CalcTotals adds up the bill. A line lives in two places under one row number, the grid cells and
 * Rows, and both must change together.
 */
#include "uBill_Retail.h"
#include "uRetailJournal.h"
#include "uBaseBillForm.h"
#include "PosDriver.h"
#include "uAsk.h"
#include "ClientDataSet.h"
#include "uBillCalc.h"
#include "uFieldText.h"
#include "uBillRows.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uMemberCards.h"
#include "uRetailConfigRules.h"
#include "uSeams.h"
#include "uSetupElectronicScale.h"
#include "uSelectBasic.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStockBlockRecord.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "Dispatch.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

using retail::TTillCmd;

// The till opened last. Tills can nest, as a return bill is opened from a sale, and OpenRetailBill
// puts the outer one back here when the inner one closes.
TfrmBillRetail* BillRetailForm = nullptr;
// When set, RunCommand reports each command to it before checking anything, so it also hears of
// commands that are then refused.
std::function<void(retail::TTillCmd)> retail::TillCommandTap;
// When set, ShutDownWindows calls it instead of talking to the system, and passes its result on.
std::function<bool()> PowerOffProc;
std::function<int(const QString& Mode, int BillType)> LoadRetailDraftProc;

namespace {

// The till's edits repaint after every scan, and the application style paints a line edit's panel
// antialiased over its whole area, several times the rest of the edit. Each look of the panel (its
// size, state and colours) is painted once into a pixmap and copied after; what shows is the same.
class TCachedPanelStyle : public QProxyStyle
{
public:
    // Builds a second instance of the application's style by name. QProxyStyle takes ownership of
    // the style it wraps, so wrapping the application's own object would end in two owners. The
    // application is the parent and deletes this style when it ends.
    TCachedPanelStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) { setParent(qApp); }

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget) const override
    {
        // The cast gives null for a missing option and for one of another kind. The test below
        // checks frame before it reads Option->rect, so a null option goes straight to the base
        // style.
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(Option);
        const QPalette& pal = Option ? Option->palette : QPalette();
        // Only a plain case is cached: a line edit panel, moved but not scaled or rotated, in
        // solid colours. With a transform or a patterned brush the picture depends on things the
        // key doesn't hold, so the base style paints it directly.
        if (Element != PE_PanelLineEdit || !frame || !Painter || !Painter->device() || Option->rect.isEmpty()
            || Painter->worldTransform().type() > QTransform::TxTranslate || pal.base().style() != Qt::SolidPattern
            || pal.window().style() != Qt::SolidPattern) {
            QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
            return;
        }
        const qreal dpr = Painter->device()->devicePixelRatio();
        // Holds what the painted panel depends on here: size, state, line widths, three colours,
        // direction, pixel ratio and features. Whatever else is made to influence the look must be
        // added to the key, or an edit would be shown with the picture of another.
        const QString key = QStringLiteral("merx-till-panel:%1x%2:%3:%4:%5:%6:%7:%8:%9")
                                .arg(Option->rect.width())
                                .arg(Option->rect.height())
                                .arg(uint(Option->state))
                                .arg(frame->lineWidth)
                                .arg(QString::number(pal.base().color().rgba(), 16) + QLatin1Char('/')
                                     + QString::number(pal.window().color().rgba(), 16) + QLatin1Char('/')
                                     + QString::number(pal.highlight().color().rgba(), 16))
                                .arg(int(Option->direction))
                                .arg(dpr)
                                .arg(uint(frame->features))
                                .arg(frame->midLineWidth);
        QPixmap panel;
        if (!QPixmapCache::find(key, &panel)) {
            // Sized in device pixels and then given the ratio, so painting still uses logical
            // units: a panel of 200 x 24 at a ratio of 1.5 becomes a pixmap of 300 x 36.
            panel = QPixmap((QSizeF(Option->rect.size()) * dpr).toSize());
            panel.setDevicePixelRatio(dpr);
            panel.fill(Qt::transparent);
            QPainter p(&panel);
            // Painted at the origin from a copy of the option, since the picture is reused for
            // edits at other positions.
            QStyleOptionFrame at(*frame);
            at.rect = QRect(QPoint(0, 0), Option->rect.size());
            QProxyStyle::drawPrimitive(Element, &at, &p, Widget);
            p.end();
            // The cache may drop an entry, or refuse one, whenever it likes. The local pixmap is
            // still valid for this paint, and the next miss simply paints it again.
            QPixmapCache::insert(key, panel);
        }
        Painter->drawPixmap(Option->rect.topLeft(), panel);
    }
};

// One style for the till's edits, made on first use. The guarded pointer turns null when the
// application deletes the style, so a later application object in the same process gets a new one.
// A widget doesn't own the style it is given, so closing a till leaves it alone.
QStyle* cachedPanelStyle()
{
    static QPointer<TCachedPanelStyle> style;
    if (!style)
        style = new TCachedPanelStyle;
    return style;
}

const char* const kPayLockText = "已经使用手机支付成功，不能再录入商品，可退款后再修改！";
const char* const kNoWareText = "无此商品，请重新输入！";
const char* const kGridFullText = "录入的商品数目超出允许的最大数目！可到系统配置中增加。";

// Reads a server setting as text. With ok the caller learns whether the read worked: v starts as a
// marker text that no real setting would hold, and if it is still there afterwards nothing was
// read and the default is returned. Without ok, a failed read looks the same as the default.
QString serverText(const QString& Name, const QString& Default, bool* ok = nullptr)
{
    QVariant v = QVariant();
    const QVariant marker(QStringLiteral("\x01unread"));
    v = marker;
    GetServerConfig(Name, Default, v);
    if (ok)
        *ok = v != marker;
    return v == marker ? Default : v.toString();
}

// The whole trimmed text has to be a number: " 12 " gives 12, while "12x" or an empty text gives
// def.
int toInt(const QString& s, int def)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : def;
}

// The kind decides how a figure is rounded and written. CalcRetailRow shows the pattern: 2 for
// prices, 3 for amounts, 4 for discounts; CalcTotals uses 1 for quantities.
QString fmt(int kind, double v) { return RoundToKindStr(kind, v); }

void info(const QString& text, const QString& title = QStringLiteral("提示信息"), const QString& icon = QString())
{
    ShowMsg(title, text, QStringLiteral("myok"), QString(), icon);
}

} // namespace

// =====================================================================================================
// creation
// =====================================================================================================

TfrmBillRetail::TfrmBillRetail(QWidget* Parent) : QDialog(Parent)
{
    // The name is also the selector of the style sheet set in buildWidgets; renaming the form
    // alone would lose its dark background.
    setObjectName(QStringLiteral("frmBillRetail"));
    setWindowTitle(QStringLiteral("零售单"));
    buildWidgets();
    SetupGridMenu();
    VchDataSet = new TClientDataSet(this, QStringLiteral("VchDataSet"));
    VchDataSet->ProviderName = QStringLiteral("VchProvider");
    if (DataModule1)
        VchDataSet->RemoteServer = DataModule1->ComConnect;
    // Rows: the account set's row count plus the header row.
    QVariant v;
    // Row 0 is the header, so Rows and the grid hold one more than the setting: 50 gives indexes 0
    // to 50 with 1 to 50 for wares. Text that is no number counts as 50, and the value is held
    // between 1 and 100000.
    GetSessionServerConfig(QStringLiteral("BillRowCount"), QStringLiteral("50"), v);
    const int count = qBound(1, toInt(v.toString(), 50), 100000);
    Rows.assign(size_t(count + 1), TBillDetailRecord{});
    MainGrid->SetRowCount(count + 1);
    SetSizeColumnCount(1);
    lblShortPlus->setVisible(GetSysConfig(112));
    lblShortcut->setVisible(!GetSysConfig(112));
    // Option 98 shows date and time in one box that can't be edited; without it the plain date box
    // is used. loadStoredBill fills the same box by the same option.
    if (GetSysConfig(98)) {
        edtBillDate->hide();
        edtBillDateTime->setText(seam::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    } else {
        edtBillDateTime->hide();
    }
    // Kept in memory while the till is open and written back to the client settings by the
    // destructor.
    BillNumberMax = ReadClientIni(QStringLiteral("POS_BillNumberMax"), QStringLiteral("0"), QStringLiteral("RetailConfig"));
    // The devices the till holds while it is open: the card reader when IC cards are in use, the
    // scale when it is set to start with the program.
    if (IsIcCardInUse(false))
        CardReaderOpen = OpenMemberCardReaderGlobal();
    if (ScaleStartsWithProgram()) {
        ScaleOpen = OpenScale();
        // A scale of a known kind that did not open has said so itself; one message is enough.
        if (!ScaleOpen && ScaleType != 0 && ScaleType != 1)
            ShowMsg(QStringLiteral("提示"), QStringLiteral("初始化电子称失败，请关闭自动启动电子称!"), QStringLiteral("myok"));
    }
    SetupTillCommands();
}

TfrmBillRetail::~TfrmBillRetail()
{
    // Counterpart of the constructor: the number goes back to the settings, and the card reader is
    // closed only if this form opened it.
    WriteClientIni(QStringLiteral("POS_BillNumberMax"), BillNumberMax, QStringLiteral("RetailConfig"));
    if (CardReaderOpen)
        CloseMemberCardReaderGlobal();
    if (ScaleStartsWithProgram())
        CloseScale();
    // The pointer is cleared only if it still means this form. For a nested till OpenRetailBill
    // sets it to the outer one right afterwards.
    if (BillRetailForm == this)
        BillRetailForm = nullptr;
}

// Creates one edit of the till and wires it by its tag, which the event handlers use to know what
// it holds: 2 client, 3 store, 4 handler, 5 account, 6 ware, 9 branch, 10 quantity, 11 prices, 12
// discount, 13 money, 18 memo, 102 rounding and whole-bill discount. A new edit needs a fitting
// tag, or leaving it rewrites its text wrongly.
TExEdit* TfrmBillRetail::makeEdit(const QString& Name, int Tag, const QString& Hint)
{
    auto* e = new TExEdit(this);
    e->setStyle(cachedPanelStyle());
    e->setObjectName(Name);
    e->setProperty("tag", Tag);
    e->setToolTip(Hint);
    // Focus changes and keys of the edit reach eventFilter of the form first; the entry, checking
    // and shortcut handling all hang on this.
    e->installEventFilter(this);
    // The header fields get a picker button. The ware entry, tag 6, has none: it finds its ware
    // through EnterWareText.
    if (Tag >= 1 && Tag <= 9 && Tag != 6) {
        e->Button()->SetVisible(true);
        e->OnButtonClick = [this, e](QObject*) { pickHeader(e, false); };
    }
    // Quantity, prices and discount feed the line sum, so each change of their text is worked into
    // it, typed or set by code.
    if (Tag == 10 || Tag == 11 || Tag == 12)
        connect(e, &QLineEdit::textChanged, this, [this] { entryChanged(); });
    return e;
}

// Builds the window from top to bottom and creates every widget the other methods use. Nothing may
// be loaded before it has run. Some edits send change signals while it is still working, which
// entryChanged has to bear.
void TfrmBillRetail::buildWidgets()
{
    const QString dark = QStringLiteral("#20232D");
    setStyleSheet(QStringLiteral(
        // Its light texts are for its own dark panels: the labels built here carry "till", so a
        // message box or a dialog the till opens keeps its own readable colours.
        "QDialog#frmBillRetail{background:#2B2F3A;} QLabel[till=\"true\"]{color:#E8E8E8;} QLabel[role=\"caption\"]{color:#9AA3B5;}"
        "QLabel[role=\"total\"]{color:#FFD34E;font-size:20px;font-weight:bold;}"
        "QLabel[role=\"big\"]{color:#5CFF8A;font-size:30px;font-weight:bold;}"
        "QToolBar{background:#1B1E26;spacing:2px;} QToolBar QToolButton{color:#E8E8E8;padding:4px 8px;font-size:14px;}"
        "QLineEdit{font-size:15px;padding:2px;}"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // ---- caption and toolbar
    auto* top = new QHBoxLayout;
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setText(QApplication::applicationName() + QStringLiteral("软件"));
    lblCaption->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;color:#7FB8FF;"));
    top->addWidget(lblCaption);
    TBToolbar1 = new QToolBar(this);
    TBToolbar1->setObjectName(QStringLiteral("TBToolbar1"));
    TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes a toolbar button that goes through RunCommand, the same way as the shortcut keys, so
    // the checks for viewed and paid bills hold for both.
    auto act = [this](const char* name, const QString& text, TTillCmd cmd) {
        auto* a = TBToolbar1->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, cmd] { RunCommand(cmd); });
        return a;
    };
    tbNew = act("tbNew", QStringLiteral("新单"), TTillCmd::NewBill);
    tbOpen = act("tbOpen", QStringLiteral("提单"), TTillCmd::RecallBill);
    tbHangUp = act("tbHangUp", QStringLiteral("挂单"), TTillCmd::HangUp);
    tbMemberCard = TBToolbar1->addAction(QStringLiteral("会员"));
    tbMemberCard->setObjectName(QStringLiteral("tbMemberCard"));
    auto* memberMenu = new QMenu(this);
    tbDiscountCard = memberMenu->addAction(QStringLiteral("会员卡消费(F4)"));
    tbDiscountCard->setObjectName(QStringLiteral("tbDiscountCard"));
    connect(tbDiscountCard, &QAction::triggered, this, [this] { RunCommand(TTillCmd::MemberCard); });
    tbStoredCard = memberMenu->addAction(QStringLiteral("储值卡消费(F5)"));
    tbStoredCard->setObjectName(QStringLiteral("tbStoredCard"));
    connect(tbStoredCard, &QAction::triggered, this, [this] { RunCommand(TTillCmd::StoredValueCard); });
    connect(memberMenu->addAction(QStringLiteral("会员积分处理")), &QAction::triggered, this, [this] { RunCommand(TTillCmd::MemberPoints); });
    tbMemberCard->setMenu(memberMenu);
    tbCashBox = act("tbCashBox", QStringLiteral("钱箱"), TTillCmd::CashBox);
    tbWebPay = TBToolbar1->addAction(QStringLiteral("移动支付"));
    tbWebPay->setObjectName(QStringLiteral("tbWebPay"));
    auto* payMenu = new QMenu(this);
    tbZvqPay = payMenu->addAction(QStringLiteral("联盟支付　　　(Alt+Q)"));
    tbZvqPay->setObjectName(QStringLiteral("tbZvqPay"));
    tbZvqRefund = payMenu->addAction(QStringLiteral("联盟退款"));
    tbZvqRefund->setObjectName(QStringLiteral("tbZvqRefund"));
    connect(tbZvqPay, &QAction::triggered, this, [this] { RunCommand(TTillCmd::LibraryPay); });
    connect(tbZvqRefund, &QAction::triggered, this, [this] { tbZvqRefundClick(); });
    QAction* aliPay = payMenu->addAction(QStringLiteral("支付宝支付　　(Alt+Z)"));
    aliPay->setObjectName(QStringLiteral("tbALiBaPay"));
    connect(aliPay, &QAction::triggered, this, [this] { RunCommand(TTillCmd::AliPay); });
    QAction* weiXinPay = payMenu->addAction(QStringLiteral("微信支付　　　(Alt+W)"));
    weiXinPay->setObjectName(QStringLiteral("tbWeiXinPay"));
    connect(weiXinPay, &QAction::triggered, this, [this] { RunCommand(TTillCmd::WeiXinPay); });
    tbWebPay->setMenu(payMenu);
    tbiMultiAccount = act("tbiMultiAccount", QStringLiteral("多账户"), TTillCmd::MultiPay);
    // A second name for the same action; disabling one disables the other.
    sbMultiPayClick = tbiMultiAccount;
    tbGiveLargess = act("tbGiveLargess", QStringLiteral("促销"), TTillCmd::Promotion);
    tbRetailSetup = TBToolbar1->addAction(QStringLiteral("零售配置"));
    tbRetailSetup->setObjectName(QStringLiteral("tbRetailSetup"));
    // The settings are read again only if the operator has the right and the configuration window
    // reports a change; otherwise the till keeps what it has.
    connect(tbRetailSetup, &QAction::triggered, this, [this] {
        if (CheckRight(410, 1, true) && RunEntryProc(QStringLiteral("ShowRetailConfig"), {}, QStringLiteral("零售配置")).toBool())
            ReadRetailSettings();
    });
    tbSave = act("tbSave", QStringLiteral("保存"), TTillCmd::Save);
    tbPrint = act("tbPrint", QStringLiteral("打印"), TTillCmd::Print);
    tbOther = TBToolbar1->addAction(QStringLiteral("其它配置"));
    tbOther->setObjectName(QStringLiteral("tbOther"));
    auto* otherMenu = new QMenu(this);
    tbShortCutView = otherMenu->addAction(QStringLiteral("零售快捷键一览"));
    tbShortCutView->setObjectName(QStringLiteral("tbShortCutView"));
    connect(tbShortCutView, &QAction::triggered, this, [] { ShowRetailShortcuts(); });
    tbiShotDown = otherMenu->addAction(QStringLiteral("关机　　　　　 Ctrl+PageDown"));
    tbiShotDown->setObjectName(QStringLiteral("tbiShotDown"));
    connect(tbiShotDown, &QAction::triggered, this, [this] { RunCommand(TTillCmd::PowerOff); });
    tbOther->setMenu(otherMenu);
    tbExitBill = act("tbExitBill", QStringLiteral("退货单"), TTillCmd::ReturnBill);
    tbExit = act("tbExit", QStringLiteral("退出"), TTillCmd::Exit);
    // The hidden items of the shared toolbar.
    tbDel = new QAction(QStringLiteral("清空"), this);
    tbiRenewOneBill = new QAction(QStringLiteral("修改"), this);
    for (QAction* a : {tbDel, tbiRenewOneBill})
        a->setVisible(false);
    // A click on the toolbar must not take the focus. The edit in use keeps it, so the next scan
    // still lands there and its leaving checks don't run just because a button was pressed.
    for (auto* a : TBToolbar1->actions())
        if (auto* b = TBToolbar1->widgetForAction(a))
            b->setFocusPolicy(Qt::NoFocus);
    top->addWidget(TBToolbar1, 1);
    pnlPrintState = new QLabel(this);
    pnlPrintState->setObjectName(QStringLiteral("pnlPrintState"));
    pnlPrintState->setText(GetSysConfig(109) ? QStringLiteral("打印") : QStringLiteral("手工"));
    top->addWidget(pnlPrintState);
    root->addLayout(top);

    // ---- header
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* head = new QGridLayout(Panel1);
    head->setContentsMargins(2, 2, 2, 2);
    auto cap = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setProperty("role", QStringLiteral("caption"));
        return l;
    };
    edtBillDate = makeEdit(QStringLiteral("edtBillDate"), 0);
    edtBillDateTime = makeEdit(QStringLiteral("edtBillDateTime"), 0);
    edtBillNumber = makeEdit(QStringLiteral("edtBillNumber"), 0);
    object_edit = makeEdit(QStringLiteral("object_edit"), 2, QStringLiteral("快捷键(Alt+C)"));
    stock_edit = makeEdit(QStringLiteral("stock_edit"), 3);
    person_edit = makeEdit(QStringLiteral("person_edit"), 4, QStringLiteral("快捷键(Alt+E)"));
    Branch_Edit = makeEdit(QStringLiteral("Branch_Edit"), 9);
    comment_edit = makeEdit(QStringLiteral("comment_edit"), 18);
    Label10 = cap(QStringLiteral("购买单位"));
    Label10->setObjectName(QStringLiteral("Label10"));
    head->addWidget(cap(QStringLiteral("录单日期")), 0, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(edtBillDate);
    dates->addWidget(edtBillDateTime);
    head->addLayout(dates, 0, 1);
    head->addWidget(cap(QStringLiteral("单据编号")), 0, 2);
    head->addWidget(edtBillNumber, 0, 3);
    head->addWidget(Label10, 0, 4);
    head->addWidget(object_edit, 0, 5);
    head->addWidget(cap(QStringLiteral("仓库")), 0, 6);
    head->addWidget(stock_edit, 0, 7);
    head->addWidget(cap(QStringLiteral("经手人")), 1, 0);
    head->addWidget(person_edit, 1, 1);
    head->addWidget(cap(QStringLiteral("部　　门")), 1, 2);
    head->addWidget(Branch_Edit, 1, 3);
    head->addWidget(cap(QStringLiteral("摘要")), 1, 4);
    head->addWidget(comment_edit, 1, 5, 1, 3);
    for (int c : {1, 3, 5, 7})
        head->setColumnStretch(c, 1);
    root->addWidget(Panel1);

    // ---- grid and the right-hand panels
    auto* middle = new QHBoxLayout;
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->setToolTip(QStringLiteral("明细数据"));
    MainGrid->setProperty("tag", 10);
    MainGrid->SetDrawZebra(false);
    MainGrid->SetFooterColor(QColor(dark));
    // The column totals show under the grid (CalcTotals redraws them).
    MainGrid->SetDrawFooter(true);
    MainGrid->installEventFilter(this);
    middle->addWidget(MainGrid, 1);

    auto* right = new QVBoxLayout;
    pnlRightTop = new QWidget(this);
    pnlRightTop->setObjectName(QStringLiteral("pnlRightTop"));
    pnlRightTop->setMinimumWidth(300);
    pnlRightTop->setMaximumWidth(380);
    auto* totals = new QGridLayout(pnlRightTop);
    // lblChange and lblFactSumTo are made here with the other totals but placed in the pay panel
    // further down.
    auto total = [this](const char* name, const char* role) {
        auto* l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QLatin1String(name));
        l->setProperty("role", QLatin1String(role));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    lblQuantity = total("lblQuantity", "total");
    lblSumTo = total("lblSumTo", "total");
    lblPreferential = total("lblPreferential", "total");
    lblRealSumTo = total("lblRealSumTo", "big");
    lblChange = total("lblChange", "big");
    lblFactSumTo = total("lblFactSumTo", "total");
    Label3 = cap(QStringLiteral("应收金额"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label5 = cap(QStringLiteral("实收金额"));
    Label5->setObjectName(QStringLiteral("Label5"));
    Lable_FactSumTo = cap(QStringLiteral("实际收款"));
    Lable_FactSumTo->setObjectName(QStringLiteral("Lable_FactSumTo"));
    // The caption uses r and the value r++, so both land in one row and the next pair starts
    // below.
    int r = 0;
    totals->addWidget(cap(QStringLiteral("合计数量")), r, 0);
    totals->addWidget(lblQuantity, r++, 1);
    totals->addWidget(Label3, r, 0);
    totals->addWidget(lblSumTo, r++, 1);
    totals->addWidget(cap(QStringLiteral("优　　惠")), r, 0);
    totals->addWidget(lblPreferential, r++, 1);
    totals->addWidget(Label5, r, 0);
    totals->addWidget(lblRealSumTo, r++, 1);
    edtRasureChiao = makeEdit(QStringLiteral("edtRasureChiao"), 102, QStringLiteral("快捷键(Ctrl+F7)"));
    edt_DefDiscount = makeEdit(QStringLiteral("edt_DefDiscount"), 102, QStringLiteral("快捷键(Ctrl+F9)"));
    totals->addWidget(cap(QStringLiteral("抹零优惠")), r, 0);
    totals->addWidget(edtRasureChiao, r++, 1);
    totals->addWidget(cap(QStringLiteral("整单折扣")), r, 0);
    totals->addWidget(edt_DefDiscount, r++, 1);
    right->addWidget(pnlRightTop);

    plOneAccount = new QWidget(this);
    plOneAccount->setObjectName(QStringLiteral("plOneAccount"));
    auto* pay = new QGridLayout(plOneAccount);
    account_edit = makeEdit(QStringLiteral("account_edit"), 5);
    money_edit = makeEdit(QStringLiteral("money_edit"), 13, QStringLiteral("快捷键(F9)"));
    // The change follows the money the cashier types, on the till and on the customer display.
    connect(money_edit, &QLineEdit::textEdited, this, [this] { RecalcChange(); });
    Label8 = cap(QStringLiteral("收款账户"));
    Label8->setObjectName(QStringLiteral("Label8"));
    Label7 = cap(QStringLiteral("收款金额"));
    Label7->setObjectName(QStringLiteral("Label7"));
    pay->addWidget(Label8, 0, 0);
    pay->addWidget(account_edit, 0, 1);
    pay->addWidget(Label7, 1, 0);
    pay->addWidget(money_edit, 1, 1);
    pay->addWidget(cap(QStringLiteral("找　　零")), 2, 0);
    pay->addWidget(lblChange, 2, 1);
    pay->addWidget(Lable_FactSumTo, 3, 0);
    pay->addWidget(lblFactSumTo, 3, 1);
    plOneAccount->setMaximumWidth(380);
    right->addWidget(plOneAccount);
    MultiPayGrid = new TStringExGrid(this);
    MultiPayGrid->setObjectName(QStringLiteral("MultiPayGrid"));
    MultiPayGrid->SetDrawZebra(false);
    MultiPayGrid->SetColCount(2);
    MultiPayGrid->SetRowCount(2);
    MultiPayGrid->hide();
    MultiPayGrid->installEventFilter(this);
    wireTenders();
    right->addWidget(MultiPayGrid);
    pnlCardInfo = new QWidget(this);
    pnlCardInfo->setObjectName(QStringLiteral("pnlCardInfo"));
    // As narrow as the pay panel above it: a card in use never takes width from the grid's columns.
    pnlCardInfo->setMaximumWidth(380);
    auto* card = new QVBoxLayout(pnlCardInfo);
    card->setContentsMargins(0, 0, 0, 0);
    auto* cardNo = new QHBoxLayout;
    edtCardNO = makeEdit(QStringLiteral("edtCardNO"), 88);
    cardNo->addWidget(cap(QStringLiteral("卡号")));
    cardNo->addWidget(edtCardNO, 1);
    card->addLayout(cardNo);
    buildCardPanel();
    pnlCardInfo->hide();
    right->addWidget(pnlCardInfo);
    right->addStretch(1);
    middle->addLayout(right);
    root->addLayout(middle, 1);

    // ---- entry line
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* entry = new QHBoxLayout(pnlBottom);
    entry->setContentsMargins(2, 2, 2, 2);
    EditName = makeEdit(QStringLiteral("EditName"), 6, QStringLiteral("快捷键(F2)"));
    EditQuantity = makeEdit(QStringLiteral("EditQuantity"), 10, QStringLiteral("快捷键(F3)"));
    EditPrice = makeEdit(QStringLiteral("EditPrice"), 11, QStringLiteral("单价(Ctrl+F2)"));
    EditDiscount = makeEdit(QStringLiteral("EditDiscount"), 12, QStringLiteral("快捷键(Ctrl+F3)"));
    // Shares tag 11 with the unit price: leaving it and typing in it follow the same rules, and
    // code that must tell the two apart compares the pointers.
    EditDisPrice = makeEdit(QStringLiteral("EditDisPrice"), 11, QStringLiteral("折后单价(Ctrl+F4)"));
    // An entry starts as one piece at 100 percent, the same values AddEntryToGrid and RowToEntry
    // go back to.
    EditQuantity->setText(QStringLiteral("1"));
    EditDiscount->setText(QStringLiteral("100"));
    auto* barLabel = cap(QStringLiteral("条码"));
    barLabel->setToolTip(QStringLiteral("录入条码(+号打头按名称查找)"));
    entry->addWidget(barLabel);
    entry->addWidget(EditName, 4);
    entry->addWidget(cap(QStringLiteral("数量")));
    entry->addWidget(EditQuantity, 1);
    entry->addWidget(cap(QStringLiteral("单价")));
    entry->addWidget(EditPrice, 1);
    entry->addWidget(cap(QStringLiteral("折扣")));
    entry->addWidget(EditDiscount, 1);
    entry->addWidget(cap(QStringLiteral("折后单价")));
    entry->addWidget(EditDisPrice, 1);
    entry->addWidget(cap(QStringLiteral("合计")));
    pnlSumTo = new QLabel(QStringLiteral("0"), this);
    pnlSumTo->setObjectName(QStringLiteral("pnlSumTo"));
    pnlSumTo->setProperty("role", QStringLiteral("total"));
    pnlSumTo->setMinimumWidth(110);
    pnlSumTo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry->addWidget(pnlSumTo);
    root->addWidget(pnlBottom);

    pnlShortcut = new QWidget(this);
    pnlShortcut->setObjectName(QStringLiteral("pnlShortcut"));
    auto* keys = new QHBoxLayout(pnlShortcut);
    keys->setContentsMargins(2, 0, 2, 0);
    lblShortcut = new QLabel(QStringLiteral("F1多账户 F2条码 F3数量 F4会员卡 F5储值卡 F6促销 F7提单 F8挂单 F9收款 F10结账 F11钱箱 "
                                            "Del删除行 Ctrl+Del新单 Ctrl+F2单价 Ctrl+F3折扣"),
                             this);
    lblShortcut->setObjectName(QStringLiteral("lblShortcut"));
    lblShortPlus = new QLabel(QStringLiteral("增强小键盘: ←数量 →单价 +收款 Ctrl+小键盘± 数量增减 (单击查看所有快捷键详情)"), this);
    lblShortPlus->setObjectName(QStringLiteral("lblShortPlus"));
    lblShortPlus->setToolTip(QStringLiteral("单击查看所有快捷键详情"));
    lblShortPlus->installEventFilter(this);
    keys->addWidget(lblShortcut);
    keys->addWidget(lblShortPlus);
    keys->addStretch(1);
    root->addWidget(pnlShortcut);

    // Closes the till by itself, 100 ms after it is started. ShowBill starts it for mode T and for
    // no other; it stops itself first, so a close that is refused isn't tried over and over.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        close();
    });
    // Selecting a row copies it into the entry line. RowSelectEnabled is switched off while an
    // entry is being added, because the grid's own row change would otherwise overwrite the
    // figures that are just being written into the row.
    MainGrid->OnSelectCell = [this](int, int ARow, bool&) {
        if (RowSelectEnabled && ARow >= 1 && ARow < int(Rows.size()))
            RowToEntry(ARow);
    };    for (QLabel* l : findChildren<QLabel*>())
        l->setProperty("till", true);
}

// =====================================================================================================
// small helpers
// =====================================================================================================

QString TfrmBillRetail::cell(int Col, int Row) const { return hasCol(Col) ? MainGrid->GetCellByColID(Col, Row) : QString(); }
// Writes a cell by column id. A column this grid doesn't have is skipped silently, so callers may
// write a full set of figures without asking which columns exist.
void TfrmBillRetail::setCell(int Col, int Row, const QString& Text)
{
    if (hasCol(Col))
        MainGrid->SetCellByColID(Col, Row, Text);
}
// A missing column, an empty cell and text that is no number all read as 0.
double TfrmBillRetail::num(int Col, int Row) const { return StrToFloatDef0(cell(Col, Row)); }

// Setting the focus is skipped for hidden or disabled widgets, such as a price box that is locked
// by the settings.
void TfrmBillRetail::focusIfCan(QWidget* W)
{
    if (W && W->isVisible() && W->isEnabled())
        W->setFocus();
}

void TfrmBillRetail::notAvailable(TTillCmd Cmd)
{
    ShowMsg(QStringLiteral("提示"), NotAvailableMessage(retail::TillCommandCaption(Cmd)), QStringLiteral("myok"), QString(),
            QStringLiteral("info"));
}

// True when the bill already carries a mobile payment, by its payment number or by a wallet; its
// rows must then stay as they are, since they are what was paid for. It shows the message itself,
// so a caller just returns, and it should be asked only when something is really about to change.
bool TfrmBillRetail::RowsLocked()
{
    if (NetPayNumber.trimmed().isEmpty() && !WalletPaid())
        return false;
    info(QString::fromUtf8(kPayLockText));
    return true;
}

// The first row with neither a ware id nor a name, or -1 when the grid is full. Callers must test
// for -1 before using it as an index.
int TfrmBillRetail::freeRow() const
{
    for (int r = 1; r < int(Rows.size()); ++r)
        if (Rows[size_t(r)].WareID.isEmpty() && cell(BillColName, r).isEmpty())
            return r;
    return -1;
}

// =====================================================================================================
// the steps
// =====================================================================================================

void TfrmBillRetail::RowAddedHook(TStringExGrid*, TBillRows&, int) {}
void TfrmBillRetail::LoadHeadExtras(int) {}
void TfrmBillRetail::LoadRowExtras(int, int, int, int Row)
{
    // The row's ten free texts, from the detail record being read.
    if (Row < 1 || Row >= int(Rows.size()))
        return;
    // The record calls them MemoField1 to MemoField10 while the array counts from 0. Each is cut
    // to 100 characters. The record being read must still be the current one of VchDataSet, so
    // this runs inside the loop over the rows.
    for (int i = 0; i < 10; ++i)
        Rows[size_t(Row)].MemoField[i] = FieldText(VchDataSet, QStringLiteral("MemoField%1").arg(i + 1)).left(100);
}
void TfrmBillRetail::LoadGridExtras(TStringExGrid*, int) {}
void TfrmBillRetail::SaveHeadExtras(int, int) {}
int TfrmBillRetail::SaveRowExtras(int Type, int ID, int DetailID, int Row, int, TBillRows& BillRows)
{
    // The row's ten free texts, beside the row just stored.
    if (Row < 1 || Row >= int(BillRows.size()) || BillRows[size_t(Row)].WareID.isEmpty())
        return 0;
    // Tied to the row by the ids of the stored bill and detail, so it can only run once the row
    // itself has been stored. Rows without a ware were left above with 0, as there is nothing to
    // store for them.
    return SaveBillRowMemos(ID, DetailID, Type, BillRows[size_t(Row)]);
}
void TfrmBillRetail::AfterSaveRows(int, int) {}
int TfrmBillRetail::AfterBillPosted(int ID)
{
    // Handed to the mobile-app server in the background; idle while that exchange is not set up.
    if (UploadBillToAppServerProc)
        UploadBillToAppServerProc(true, IsMobileBill != 0, ID, BillType);
    return 0;
}
void TfrmBillRetail::AfterPostFailed(int) {}
void TfrmBillRetail::ReservedStep() {}
void TfrmBillRetail::ShowPostResult(int, const QStringList&) {}
void TfrmBillRetail::PickSourceRows(const QString&) {}

void TfrmBillRetail::SetEditState(bool ReadOnly)
{
    OpenMode = ReadOnly ? QLatin1Char('I') : QLatin1Char('E');
    for (TExEdit* e : findChildren<TExEdit*>()) {
        e->setReadOnly(ReadOnly);
        e->Button()->SetEnabled(!ReadOnly);
    }
    MainGrid->SetReadOnly(true);   // the grid is worked through the entry line
    MultiPayGrid->SetReadOnly(ReadOnly);
    // An operator other than "00000" without right 552 may edit the bill but not its date or
    // number.
    if (!ReadOnly && GetOperatorID() != QLatin1String("00000") && !CheckRight(552, 1, false)) {
        edtBillDate->setReadOnly(true);
        edtBillNumber->setReadOnly(true);
    }
    edtBillDateTime->setReadOnly(true);
}

// Takes the till's settings from the client file and the server into the form. It runs when the
// till opens, while a bill is loaded and after the configuration window. For a stored bill it must
// come before the bill's own fields, since it writes client, store, account and handler defaults
// over what is there.
void TfrmBillRetail::ReadRetailSettings()
{
    auto ini = [](const char* key, const char* def) {
        return ReadClientIni(QLatin1String(key), QLatin1String(def), QStringLiteral("RetailConfig"));
    };
    ScaleConfig.Head = ini("POS_BAR_CODE_HEAD", "");
    ScaleConfig.IdentCheck = toInt(ini("POS_IDENT_CHECK", ""), 0);
    ScaleConfig.WareBar = toInt(ini("POS_WareinfoBAR", "5"), 5);
    ScaleConfig.Weight = toInt(ini("POS_WareinfoWeight", "0"), 0);
    ScaleConfig.Total = toInt(ini("POS_WareinfoTotal", "5"), 5);
    ScaleConfig.Decimals = toInt(ini("POS_TotalDecimals", "2"), 2);
    ScaleConfig.BarType = toInt(ini("POS_WareinfoBarType", "5"), 5);
    // A bill only viewed still prints on this till's printer.
    PrinterType = toInt(ini("RETAIL_PrInterType", "0"), 0);
    PrinterPort = ini("RETAIL_PosPrInterPort_ID", "");
    PrintZeroSumTo = toInt(ini("RETAIL_PosPrInter_SumTo_Zero", "2"), 2);
    PrintCopies = toInt(ini("RETAIL_PosPrintDeal", "1"), 1);
    // A viewed bill stops here: it needs the printer values above, but the defaults below would
    // overwrite what the bill shows.
    if (OpenMode == QLatin1Char('I'))
        return;
    edtBillDate->setEnabled(GetSysConfig(101));
    object_edit->setEnabled(GetSysConfig(102));
    stock_edit->setEnabled(GetSysConfig(103));
    person_edit->setEnabled(GetSysConfig(105));
    EditPrice->setEnabled(GetSysConfig(106));
    // Changing a discount needs option 11 as well as 107. The discounted price follows, because
    // typing it sets the discount indirectly.
    EditDiscount->setEnabled(GetSysConfig(107) && GetSysConfig(11));
    EditDisPrice->setEnabled(EditDiscount->isEnabled());
    tbCashBox->setVisible(GetSysConfig(108));
    pnlPrintState->setText(GetSysConfig(109) ? QStringLiteral("打印") : QStringLiteral("手工"));
    edtRasureChiao->setEnabled(GetSysConfig(115));
    // With option 111 the rounding is worked out by CalcTotals, so the box can be seen but not
    // typed into.
    edtRasureChiao->setReadOnly(GetSysConfig(111) || OpenMode == QLatin1Char('I'));
    edt_DefDiscount->setEnabled(GetSysConfig(114) && GetSysConfig(11));
    lblShortPlus->setVisible(GetSysConfig(112));
    lblShortcut->setVisible(!GetSysConfig(112));

    bool ok = false;
    SearchMode = toInt(serverText(QStringLiteral("RETAIL_SearchMode_ID"), QStringLiteral("3")), 3);
    // The defaults of a new bill, per account set.
    const QString section = RetailAccountSection();
    // While a member card is shown, the client on the bill is kept; the till's default client is
    // not put over it.
    if (!pnlCardInfo->isVisible()) {
        ClientID = ReadClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QString(), section);
        QString name;
        GetLongName(QStringLiteral("AAAAABY"), ClientID, name);
        object_edit->setText(name);
        QString mode;
        if (!ClientID.isEmpty())
            GetFieldBySelfID(QStringLiteral("AAAAABY"), ClientID, QStringLiteral("ApplyPriceMode"), mode);
        // -1 stands for a client without a price column of its own, including the case of no
        // client at all.
        ClientPriceMode = mode.trimmed().isEmpty() ? -1 : toInt(mode, -1);
    }
    StockID = ReadClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QString(), section);
    QString name;
    GetLongName(QStringLiteral("AAAAAEO"), StockID, name);
    stock_edit->setText(name);
    AccountID = ReadClientIni(QStringLiteral("RETAIL_Accountinfo_ID"), ACCOUNT_CASH_MONEY_ID, section);
    GetLongName(QStringLiteral("AAAAAMF()"), AccountID, name);
    account_edit->setText(name);
    BranchID = ReadClientIni(QStringLiteral("RETAIL_Branchinfo_ID"), QString(), section);
    GetLongName(QStringLiteral("AAAAABS"), BranchID, name);
    Branch_Edit->setText(name);
    // With option 118 the handler stays open for the cashier to choose; otherwise it is the
    // operator who is logged in.
    if (!GetSysConfig(118)) {
        HandlerID = GetOperatorID();
        QString op;
        GetOperatorName(op);
        person_edit->setText(op);
    }
    // A till meant to post must not store records because the setting could not be read: saving
    // waits for a read that succeeds.
    const QString saveText = serverText(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"), &ok);
    // Remembers whether the setting was really read. After a failure the save button stays off,
    // and the return below leaves it so until a later call succeeds.
    SaveOptionRead = ok;
    if (!ok) {
        info(QStringLiteral("读取零售单设置 RETAIL_SAVE_OPTION 失败，暂不能保存单据！"));
        tbSave->setEnabled(false);
        return;
    }
    SaveOption = toInt(saveText, 0);
    // AdminTill must already be set here, which is why ShowBill works it out before its first
    // call.
    bool maySave = !AdminTill;
    // Option 2 stores the bill as a draft. Without system option 97 that isn't allowed, so saving
    // is switched off instead of posting a bill the setting meant to keep as a draft.
    if (!GetSysConfig(97) && SaveOption == 2) {
        info(QStringLiteral("不允许零售单保存为草稿，请修改系统配置！"));
        maySave = false;
    }
    tbSave->setEnabled(maySave);
}

// Switches captions, menu entries and colours between a sale and a return. Type 118 is the return;
// any other type gets the look of a sale. LoadBill calls it each time, so a form that changes its
// type gets everything back.
void TfrmBillRetail::applyTypeLook()
{
    const bool ret = BillType == 118;
    setWindowTitle(ret ? QStringLiteral("零售退货单") : QStringLiteral("零售单"));
    Label10->setText(ret ? QStringLiteral("退货单位") : QStringLiteral("购买单位"));
    Label3->setText(ret ? QStringLiteral("应付金额") : QStringLiteral("应收金额"));
    Label5->setText(ret ? QStringLiteral("实付金额") : QStringLiteral("实收金额"));
    Label7->setText(ret ? QStringLiteral("付款金额") : QStringLiteral("收款金额"));
    Label8->setText(ret ? QStringLiteral("付款账户") : QStringLiteral("收款账户"));
    Lable_FactSumTo->setText(ret ? QStringLiteral("实际付款") : QStringLiteral("实际收款"));
    tbExitBill->setVisible(!ret);
    tbZvqPay->setVisible(!ret);
    tbZvqRefund->setVisible(ret);
    const QString back = ret ? QStringLiteral("#2E0107") : QStringLiteral("#2B2F3A");
    for (QWidget* w : {Panel1, pnlBottom, pnlShortcut, pnlRightTop}) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor(back));
        w->setPalette(p);
    }
    MainGrid->SetColor(ret ? QColor(0xFF, 0xF0, 0xF0) : QColor(Qt::white));
}

// Loads a stored bill by its id, or a new one when ID is 0. It first wipes whatever the last bill
// left: card, discounts, rows and pay grid. Loaded stays false until the very end, and a failed
// load returns with it false, which ShowBill takes as the sign not to show the window.
bool TfrmBillRetail::LoadBill(int Type, int ID, QChar, int CopyFlag)
{
    // Common start: every bill the till opens is a sale of its own.
    SaleKey = retailjournal::NewSaleKey();
    BranchID.clear();
    BillType = Type;
    BillID = ID;
    DiscountCardActive = StoredValueCardActive = false;
    VIPCardID = VIPDiscount = MemberDiscount = 0;
    edtCardNO->clear();
    pnlCardInfo->hide();
    EditDiscount->setText(QStringLiteral("100"));
    object_edit->clear();
    stock_edit->clear();
    object_edit->setEnabled(false);
    stock_edit->setEnabled(false);
    tbDiscountCard->setEnabled(true);
    edt_DefDiscount->setText(QStringLiteral("1"));
    edt_DefDiscount->setEnabled(false);
    edtRasureChiao->setEnabled(false);
    Loaded = false;
    BillAction = 0;
    ClientPriceMode = 0;
    // A missing right doesn't stop the loading; it is noted as BillAction 3.
    if (!CheckRight(Type, 1, true))
        BillAction = 3;
    GetBillSNFormat(Type, BillSNFormat);
    QVariant v;
    GetServerConfig(QStringLiteral("BillNumberEffect"), QStringLiteral("0"), v);
    BillNumberEffect = toInt(v.toString(), 0);
    GetServerConfig(QStringLiteral("BillNumberNewBill"), QStringLiteral("0"), v);
    BillNumberNewBill = toInt(v.toString(), 0);
    GetBillNumberPrefix(NumberPrefix);
    ClearBillRows(Rows, MainGrid);
    MultiPayMode = false;
    plOneAccount->show();
    money_edit->show();
    Label7->show();
    MultiPayGrid->hide();
    MultiPayGrid->ClearData();
    CashRow = StoredValueRow = -1;
    CardAutoDiscount = false;
    CardBalance = CardOverdrawLimit = CardAvailable = CardPointsTotal = 0;
    StoredValueLogID = ChargedBillID = 0;
    ChargedValue = 0;
    IsMobileBill = 0;
    applyTypeLook();
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    // The columns are set up once for each ShowBill, which clears the flag. Later loads into the
    // same window keep the columns as they are.
    if (!GridPrepared) {
        GridPrepared = true;
        MainGrid->SetFixedCols(1);
        InitBillGrid(MainGrid, Rows, Type, 1, {}, {}, nullptr, false);
        MainGrid->SetHeaderHeight(24);
        MainGrid->LoadColLayout();
        MainGrid->SetFixedCols(0);
        fitGridColumns();
    }

    if (ID != 0) {
        if (GetSysConfig(41) && GetOperatorID() != QLatin1String("00000"))
            person_edit->setEnabled(false);
        // Qt keeps override cursors on a stack, so each one set has to be taken back. The result
        // is held in ok and the cursor restored before the method may leave.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ReadRetailSettings();
        const bool ok = loadStoredBill(ID, CopyFlag);
        QApplication::restoreOverrideCursor();
        if (!ok)
            return false;
    } else if (!loadNewBill(Type)) {
        return false;
    }
    // Common end.
    MainGrid->SetRow(1);
    MainGrid->SetCol(1);
    LastEdit = edtBillDate;
    if (OpenMode == QLatin1Char('I'))
        MainGrid->SetCol(MainGrid->IndexOfColID(BillColPrice) > 0 ? MainGrid->IndexOfColID(BillColPrice) : 1);
    // Loaded is still false here, so the totals are added up without wiping the rounding that a
    // stored bill has just brought along.
    CalcTotals(MainGrid, Rows);
    // Read again because loading may have left the account empty or set to the marker for several
    // accounts, neither of which a receipt can be booked to.
    AccountID = ReadClientIni(QStringLiteral("RETAIL_Accountinfo_ID"), ACCOUNT_CASH_MONEY_ID, RetailAccountSection());
    // The receipts go to AccountID: an editable bill shows that account (a viewed one keeps
    // showing the account it was paid into; nothing is saved from it).
    if (OpenMode == QLatin1Char('E')) {
        QString name;
        GetLongName(QStringLiteral("AAAAAMF()"), AccountID, name);
        account_edit->setText(name);
    }
    Loaded = true;
    return true;
}

// Fills the form from the server in three reads, the head, the rows and the receipts, through the
// one VchDataSet; it has to be closed before the next read begins. With CopyFlag 1 the bill is a
// copy: its old number goes into the memo, and its payment number is dropped so that the copy
// doesn't count as paid.
bool TfrmBillRetail::loadStoredBill(int ID, int CopyFlag)
{
    TClientDataSet* ds = VchDataSet;
    // Starts at -1 so that a call which leaves it untouched counts as a failure. A bill is there
    // only if the call worked, the result isn't negative and the opened data set holds a record.
    QVariant result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::OpenRetailBillMaster, GetOperatorID(), GetCompanyID(), ID, Var(result)) ||
        result.toInt() < 0 || !DataModule1->TryOpen(ds) || ds->IsEmpty()) {
        info(QStringLiteral("这张单据不存在,可能已经被其他用户删除！"));
        return false;
    }
    // Reads from the record that is current when it is called: the head now, the detail rows after
    // the second open.
    auto text = [ds](const char* f) { return FieldText(ds, f); };
    if (GetSysConfig(4)) {
        QString who;
        GetLongName(QStringLiteral("AAAAADG"), text("AuditingMan"), who);
        QString title = windowTitle();
        // An earlier suffix is cut off first, so loading again in the same window doesn't string
        // several operators together.
        const int at = title.indexOf(QStringLiteral("【"));
        if (at >= 0)
            title.truncate(at);
        setWindowTitle(title + QStringLiteral("【操作员:") + who + QStringLiteral("】"));
    }
    // The memo is stored behind the retail mark; shown without it, a bill stored again does not
    // gather one mark per pass.
    QString summary = text("SUMMARY");
    // The mark is five characters long, counting its colon, which is what mid(5) removes.
    if (summary.startsWith(QStringLiteral("零售业务：")))
        summary = summary.mid(5);
    if (CopyFlag == 1) {
        comment_edit->setText(QStringLiteral("原零售单:") + text("NUMBER") + QStringLiteral("| ") + summary);
    } else {
        edtBillNumber->setText(text("NUMBER"));
        comment_edit->setText(summary);
    }
    if (GetSysConfig(98))
        edtBillDateTime->setText(text("DateTimes"));
    else
        edtBillDate->setText(text("DATE").left(10));
    ClientID = text("ClientID");
    HandlerID = text("PersonID");
    StockID = text("StockID");
    StockID2 = text("StockID2");
    BranchID = text("BranchID");
    ShopID = text("ShopID");
    IsMobileBill = toInt(text("IsMobileBill"), 0);
    NetPayNumber = CopyFlag == 1 ? QString() : text("NetPayNumber");
    ClientPriceMode = toInt(text("ClientPriceMode"), 0);
    object_edit->setText(text("ClientName"));
    person_edit->setText(text("ETYPE"));
    stock_edit->setText(text("KTYPE"));
    if (!BranchID.trimmed().isEmpty()) {
        QString name;
        GetBasicFullName(QLatin1Char('D'), BranchID, name);
        Branch_Edit->setText(name);
    }
    VIPCardID = toInt(text("VIPCardID"), 0);
    edtCardNO->setText(text("VIPCardNo"));
    // Whole percent: any fraction is cut off by the conversion.
    VIPDiscount = MemberDiscount = int(StrToFloatDef0(text("VIPDiscount")));
    DiscountCardActive = false;
    const QString cardNo = text("VIPCardNo").trimmed();
    if (VIPCardID > 0) {
        // The card is taken again as the cashier took it, so its points, free uses and client
        // follow the bill; a bill kept at no member discount keeps none, whatever the card gives now.
        // A card deleted since has no number any more: the bill goes on without it, said so.
        const int kept = VIPDiscount;
        // Taking the card can set the discount anew, so the stored one was put aside in kept. 0
        // and 100 both mean that the bill had no member discount, and then 100 is put back.
        if (cardNo.isEmpty() || !UseMemberCard(cardNo, false, false)) {
            if (cardNo.isEmpty())
                ShowMsg(QStringLiteral("系统提示"), QStringLiteral("无此会员卡,请核实！"), QStringLiteral("myok"));
            ClearMemberCard();
            VIPCardID = 0;
        } else if (kept == 0 || kept == 100) {
            VIPDiscount = MemberDiscount = 100;
            EditDiscount->setText(RoundToKindStr(4, 100));
            edtCardDis->setText(EditDiscount->text() + QStringLiteral("%"));
        }
    }
    // Called while the head record is still open, so an override can read from it. For the same
    // reason the Abolish mark is taken before the close.
    LoadHeadExtras(ID);
    const bool red = text("Abolish") == QLatin1String("T");
    ds->Close();

    result = -1;
    if (!DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), QStringLiteral("<BILL_RETAIL>"), ID, Var(result)) ||
        result.toInt() < 0 || !DataModule1->TryOpen(ds)) {
        info(QStringLiteral("这张单据不存在,可能已经被其他用户删除！"));
        return false;
    }
    // Counts goods rows only, starting below the header. The bill's money lines come in the same
    // data set and must not use up a grid row.
    int n = 1;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int orientation = toInt(text("Orientation"), 1001);
        auto f = [&](const char* name) { return StrToFloatDef0(text(name)); };
        if (orientation == 1001) {
            // A stored bill may be longer than the till's row count. The grid and Rows grow
            // together by one, so the shared index stays valid in both.
            if (n >= MainGrid->RowCount()) {
                MainGrid->SetRowCount(n + 1);
                Rows.resize(size_t(n + 1));
            }
            // Taken anew for each record, after the possible resize, because growing the vector
            // makes earlier references invalid.
            TBillDetailRecord& rec = Rows[size_t(n)];
            rec.UnitNo = toInt(text("UnitNo"), 0);
            // A missing or zero rate counts as 1, so the conversion between base unit and row unit
            // still works.
            rec.UnitRate = f("UnitRate") > 0 ? f("UnitRate") : 1;
            rec.UnitID = text("UnitID");
            MainGrid->SetCells(0, n, QString::number(n));
            setCell(BillColCode, n, text("PCodeName"));
            setCell(BillColName, n, text("PLongName"));
            if (PosSimpleMode) {
                QString pos, name;
                if (GetWareDefaultPosition(StockID, text("WareID"), pos, name))
                    setCell(BillColPositOut, n, name);
            } else {
                setCell(BillColPositOut, n, text("PositName"));
                rec.PositionID = text("PositionID");
            }
            setCell(BillColPositIn, n, text("PositName2"));
            rec.PositionID2 = text("PositionID2");
            // Stored in base units; shown in the row's own unit.
            const double baseQty = std::fabs(f("Quantity"));
            setCell(BillColQuantity, n, fmt(1, ShownQuantity(rec, baseQty)));
            setCell(BillColUnitQuantity, n, text("UnitQuantity"));
            setCell(BillColUnitRate, n, fmt(6, std::fabs(f("ReferUnitRate"))));
            setCell(BillColReferQuantity, n, fmt(1, std::fabs(f("ReferQuantity"))));
            setCell(BillColPrice, n, fmt(2, ShownPrice(rec, f("Price"))));
            setCell(BillColSumTo, n, fmt(3, std::fabs(f("SumTo"))));
            // Stored as a fraction and shown as a percentage: 0.13 becomes 13.
            setCell(BillColTax, n, fmt(5, f("Tax") * 100));
            setCell(BillColTaxAtion, n, fmt(3, f("TaxAtion")));
            setCell(BillColTaxPrice, n, fmt(2, ShownPrice(rec, f("TaxPrice"))));
            setCell(BillColTaxSumTo, n, fmt(3, std::fabs(f("TaxSumTo"))));
            // A discount of 0 is read as not set and shown as 1, full price; taken literally it
            // would make the row free.
            setCell(BillColDiscount, n, fmt(4, f("Discount") < 0.00001 ? 1 : f("Discount")));
            if (baseQty > 0.00001)
                setCell(BillColDiscountPrice, n, fmt(2, ShownPrice(rec, f("DiscountPrice"))));
            setCell(BillColDiscountSumTo, n, fmt(3, std::fabs(f("DiscountSumTo"))));
            setCell(BillColMemo, n, text("Memo"));
            setCell(BillColProduceDate, n, text("ProduceDate"));
            setCell(BillColBlockNumber, n, text("BlockNumber"));
            setCell(BillColBarcode, n, text("PBarCode"));
            setCell(BillColStandard, n, text("STANDARD"));
            setCell(BillColWareType, n, text("WareType"));
            setCell(BillColBrand, n, text("BrandName"));
            setCell(BillColUnit, n, text("uLongName"));
            setCell(BillColArea, n, text("ProducingArea"));
            setCell(BillColLifeDays, n, text("UsefulLifeDay"));
            setCell(BillColOverdueDate, n, text("OverdueDate"));
            setCell(BillColGermNumber, n, text("GermNumber"));
            setCell(BillColInspectNO, n, text("InspectNO"));
            const int free = toInt(text("IsCardFreeWare"), 0);
            // The mark set by AddWareRow: 10000000 plus the free uses. 10000003 therefore shows 3
            // left, and smaller values are no such mark.
            if (free > 10000000)
                setCell(BillColRemainCount, n, QString::number(free - 10000000));
            rec.CostPrice = f("CostPrice");
            rec.WareID = text("WareID");
            // -9999 stands for no batch chosen, the same value ChangeStore sets before a batch is
            // picked again.
            rec.WareNumber = toInt(text("WareNumber"), -9999);
            rec.BlockNumber = text("BlockNumber");
            rec.ProduceDate = text("ProduceDate");
            rec.OverdueDate = text("OverdueDate");
            rec.GermNumber = text("GermNumber");
            rec.InspectNO = text("InspectNO");
            rec.CostingMode = toInt(text("CostingMode"), 0);
            rec.ColorGroupID = text("ColorGroupID");
            rec.SizeGroupID = text("SizeGroupID");
            rec.MaxColorCount = toInt(text("MaxColorCount"), 0);
            rec.MaxSizeCount = toInt(text("MaxSizeCount"), 0);
            rec.SpecialPrice = toInt(text("SpecialPrice"), 0);
            rec.StrictSerial = toInt(text("StrictSerial"), 0);
            rec.BillDetailID = toInt(text("BillDetailID"), 0);
            rec.IsCardFreeWare = free;
            // A gift, and a promotion's gift (its mark kept by the hang-up), come back as such: a
            // recalled bill's 促销 replaces its gifts instead of giving them twice.
            rec.IsGift = toInt(text("IsGift"), 0);
            rec.IsPromotionGift = toInt(text("Extra66"), 0);
            setCell(BillColStock, n, text("KLongName"));
            rec.Quantity = ShownQuantity(rec, baseQty);
            // Has to run before Next(), since it reads the free texts from the record of this row.
            LoadRowExtras(ID, rec.BillDetailID, orientation, n);
            ++n;
        } else if (orientation == 1010 && IsMoneyAccount(text("AccountID"))) {
            money_edit->setText(fmt(3, std::fabs(f("SumTo"))));
            AccountID = text("AccountID");
            account_edit->setText(text("ALongName"));
        } else if (orientation == 1011 && text("AccountID") == ACCOUNT_PREFERENTIAL_ID) {
            // The line on the preferential account holds the rounding discount. It goes into its
            // own box, from where CalcTotals takes it off the amount due.
            edtRasureChiao->setText(fmt(3, f("SumTo")));
        }
    }
    ds->Close();
    LoadGridExtras(MainGrid, ID);
    plOneAccount->show();
    // The receipts: one to the cash account shows in the single-account panel, anything else in
    // the pay grid.
    struct Receipt
    {
        QString Account, Name;
        double Amount;
    };
    QList<Receipt> receipts;
    if (DataModule1) {
        // The account groups are told apart by the first ten characters of the account id: cash,
        // bank, prepaid out and prepaid in. Lines of 0.00 are left out and the sign is dropped, so
        // a return shows positive amounts too.
        const QString sql = QStringLiteral("Select AccountID, LongName, Abs(da.SumTo) As SumTo From AAAAAAZ da, AAAAAMF() a Where da.AccountID = a.SelfID "
                                           "And Left(Da.AccountID, 10) in ('%1', '%2', '%3', '%4') And da.SumTo <> 0.00 And BillID = %5 "
                                           "And da.Orientation = 1010")
                                .arg(ACCOUNT_CASH_MONEY_ID, ACCOUNT_CASH_BANK_ID, ACCOUNT_PREPARE_PAYOUT_ID, ACCOUNT_PREPARE_RECEIVE_ID)
                                .arg(ID);
        if (OpenQueryToDataSet(ds, sql))
            for (ds->First(); !ds->Eof(); ds->Next())
                receipts.append({FieldText(ds, "AccountID"), FieldText(ds, "LongName"), StrToFloatDef0(FieldText(ds, "SumTo"))});
        ds->Close();
    }
    // No receipts, or a query that failed: the pay panel is left empty rather than showing amounts
    // from the rows read before.
    if (receipts.isEmpty()) {
        AccountID.clear();
        account_edit->clear();
        money_edit->clear();
    } else if (receipts.size() == 1 && receipts[0].Account == ACCOUNT_CASH_MONEY_ID) {
        AccountID = receipts[0].Account;
        account_edit->setText(receipts[0].Name);
        money_edit->setText(fmt(3, receipts[0].Amount));
    } else {
        // A marker for several receipts, not an account that exists. LoadBill replaces it with the
        // till's own account before the bill can be saved.
        AccountID = QStringLiteral("00001Multi");
        account_edit->setText(QStringLiteral("现金银行多账户"));
        MultiPayGrid->ClearData();
        MultiPayGrid->SetColCount(2);
        MultiPayGrid->SetRowCount(int(receipts.size()) + 1);
        double sum = 0;
        for (int i = 0; i < receipts.size(); ++i) {
            MultiPayGrid->SetCells(0, i + 1, receipts[i].Name);
            MultiPayGrid->SetCells(1, i + 1, fmt(3, receipts[i].Amount));
            // The grid shows only names and amounts; this ties the account id to the row so that
            // FindPayRow below can find cash and stored value. It must therefore run before the
            // two searches.
            setPayRowAccount(i + 1, receipts[i].Account);
            sum += receipts[i].Amount;
        }
        MultiPayMode = true;
        CashRow = FindPayRow(ACCOUNT_CASH_MONEY_ID);
        StoredValueRow = FindPayRow(ACCOUNT_PREPARE_RECEIVE_ID);
        money_edit->hide();
        Label7->hide();
        MultiPayGrid->show();
        money_edit->setText(fmt(3, sum));
    }
    LoadBillSerialNos(MainGrid, Rows, ID, QLatin1Char('B'));
    // A cancelled bill that is only viewed is shown in red.
    if (red && OpenMode == QLatin1Char('I')) {
        for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(money_edit), static_cast<QWidget*>(edtRasureChiao)})
            w->setStyleSheet(QStringLiteral("color:red;"));
        MainGrid->SetColor(QColor(0xFF, 0xD0, 0xD0));
    }
    return true;
}

// Sets up an empty bill: number, date, handler and amounts first, then the defaults through
// ReadRetailSettings at the end, which must come last because it fills the client, store and
// account that were cleared here.
bool TfrmBillRetail::loadNewBill(int Type)
{
    // A new bill.
    if (ResetDefaults) {
        AccountID.clear();
        ClientID.clear();
        StockID.clear();
    }
    StockID2.clear();
    GetShopID(ShopID);
    edtBillNumber->clear();
    // The number is fetched at opening only with option 13 on and BillNumberNewBill at 0. If the
    // call fails or the counter is no whole number, the box stays empty, and
    // CheckPostDateAndNumber lets an empty number pass.
    if (GetSysConfig(13) && BillNumberNewBill == 0 && DataModule1) {
        QVariant counter;
        if (DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), NumberPrefix, 2, Type, QString(), QString(),
                                 Var(counter))) {
            bool ok = false;
            const int n = counter.toString().trimmed().toInt(&ok);
            if (ok) {
                QString number;
                FormatBillNo(n, BillSNFormat, number, GetLoginDate());
                edtBillNumber->setText(number);
            }
        }
    }
    comment_edit->clear();
    QString day;
    GetLoginDateText(day);
    edtBillDate->setText(day);
    if (ResetDefaults) {
        object_edit->clear();
        stock_edit->clear();
        account_edit->clear();
        Branch_Edit->clear();
    }
    money_edit->setText(QStringLiteral("0"));
    lblChange->setText(QStringLiteral("0"));
    edtRasureChiao->setText(QStringLiteral("0"));
    // A payment number left from the last bill would lock the rows of this one in RowsLocked.
    NetPayNumber.clear();
    if (GetSysConfig(118)) {
        HandlerID.clear();
        person_edit->clear();
    } else {
        HandlerID = GetOperatorID();
        QString op;
        GetOperatorName(op);
        person_edit->setText(op);
    }
    if (GetSysConfig(41) && GetOperatorID() != QLatin1String("00000"))
        person_edit->setEnabled(false);
    ReadRetailSettings();
    return true;
}

// Checks before posting; true means go on. False means that the cashier cancelled, that there is
// no connection, or that a new number has just been put in and the bill should be posted again
// with it.
bool TfrmBillRetail::CheckPostDateAndNumber()
{
    if (!DataModule1)
        return false;
    if (GetSysConfig(32)) {
        QVariant last;
        if (DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), NumberPrefix, 3, 0, QString(), QString(), Var(last))) {
            const QDate lastDate = QDate::fromString(last.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
            const QDate billDate = QDate::fromString(edtBillDate->text().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
            // Counts days from the last posting to this bill. With the last one on 2026-05-01, a
            // bill of 2026-05-07 is 6 days later and passes, while 2026-05-08 makes 7 and asks.
            // Earlier dates count negative and pass, and unreadable dates skip the check.
            if (lastDate.isValid() && billDate.isValid() && lastDate.daysTo(billDate) > 6 &&
                Ask(QStringLiteral("提示信息"), QStringLiteral("这张单据的日期比上次的过账日期超过7天，是否还要继续过账？"),
                    QStringLiteral("myokcancel"), QStringLiteral("initiatcancel")) != TAnswer::Yes)
                return false;
        }
    }
    const QString number = edtBillNumber->text().trimmed();
    if (number.isEmpty())
        return true;
    QVariant answer;
    // Only a clear "yes" counts as a number in use. A failed call or another answer lets the
    // posting go on.
    if (!DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), NumberPrefix, 1, BillType, QString(), number,
                              Var(answer)) ||
        answer.toString().trimmed().toLower() != QLatin1String("yes"))
        return true;
    // No keeps the number although it is used already, Cancel stops the posting, and Yes goes on
    // to fetch a new one.
    switch (AskYesNoCancel(QStringLiteral("系统提示"), QStringLiteral("在已过账的单据中已经有此单据编号，是否重新产生新编号？"))) {
    case TAnswer::No: return true;
    case TAnswer::Cancel: return false;
    case TAnswer::Yes: break;
    }
    QVariant dummy, counter;
    DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), NumberPrefix, 4, BillType, QString(), QString(), Var(dummy));
    if (DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), NumberPrefix, 2, BillType, QString(), QString(),
                             Var(counter))) {
        QString text;
        FormatBillNo(counter.toString().trimmed().toInt(), BillSNFormat, text, GetLoginDate());
        edtBillNumber->setText(text);
    }
    // False even though a new number was found, so that the cashier sees it before posting again.
    return false;
}

void TfrmBillRetail::ShowBill(int Type, int ID, QChar Sub, QChar Mode)
{
    OpenBillType = Type;
    OpenBillID = ID;
    PreviousSubMode = SubMode;
    SubMode = Sub;
    EntryWare.assign(1, TBaseRecord{});
    LastWare.assign(1, TBaseRecord{});
    GridPrepared = false;
    const QChar mode = retail::NormalizeRetailMode(Mode);
    // T and D start out as E and get their own mark later, because loading and the settings
    // distinguish just viewed and editable bills.
    OpenMode = mode == QLatin1Char('I') ? mode : QLatin1Char('E');
    // Operator "00000" opening the till for editing may try it out but not save. The flag is set
    // before ReadRetailSettings, which reads it when it decides about the save button.
    AdminTill = Mode.toUpper() == QLatin1Char('E') && GetOperatorID() == QLatin1String("00000");
    ReadRetailSettings();
    if (mode == QLatin1Char('I')) {
        for (QAction* a : {sbMultiPayClick, tbDel, tbRetailSetup, tbiRenewOneBill, tbiMultiAccount, tbOpen, tbHangUp, tbSave, tbWebPay,
                           tbCashBox, tbGiveLargess})
            a->setEnabled(false);
        tbMemberCard->setVisible(false);
        SetEditState(true);
        LoadBill(Type, ID, Sub, 0);
    } else if (mode == QLatin1Char('D')) {
        SetEditState(true);
        LoadBill(Type, ID, Sub, 0);
        OpenMode = QLatin1Char('I');
    } else if (mode == QLatin1Char('T')) {
        SetEditState(false);
        LoadBill(Type, ID, Sub, 0);
        // Set after loading, since LoadBill fills in the account name only for an E bill.
        OpenMode = QLatin1Char('T');
    } else {
        SetEditState(false);
        LoadBill(Type, ID, Sub, 0);
    }
    tbPrint->setVisible(CheckRight(Type, 5, false));
    SetupWareMenu();
    // The bill could not be loaded and the cause has been shown, so the window isn't run;
    // OpenRetailBill then deletes the form.
    if (!Loaded)
        return;
    if (AdminTill) {
        tbSave->setEnabled(false);
        if (!AskYes(QStringLiteral("提示"),
                    QStringLiteral("管理员不能录入零售单，你可以测试零售单或修改零售配置，但不能保存单据！") + QLatin1Char('\r') +
                        QStringLiteral("你是否确定要以管理员身份进入零售单？"),
                    QString(), QStringLiteral("Question"))) {
            // Tells others that the administrator declined; the window is not run in that case.
            AdminRefused = true;
            return;
        }
    }
    // Only for a new bill that an ordinary operator can edit. It comes after LoadBill, which
    // empties the rows and gives the sale a new key.
    if (ID == 0 && OpenMode == QLatin1Char('E') && !AdminTill) {
        ResumeJournal();
        OfferOwedReceipt();
    }
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(s->geometry());
    // exec() hasn't started yet. The zero timer waits for its event loop, and only then does the
    // 100 ms until closing begin, so the window is really up before it closes.
    if (OpenMode == QLatin1Char('T'))
        QTimer::singleShot(0, this, [this] { Timer1->start(); });
    exec();
}

// The till is read from a step away: a larger font, and the shown columns share the grid's width,
// the name taking what the figures leave.
void TfrmBillRetail::fitGridColumns()
{
    // Resizing happens before the first load too, when the grid has no columns to fit yet.
    if (!GridPrepared)
        return;
    QFont f = MainGrid->Font();
    // A window at least 1000 pixels high gets a larger font and higher rows; the two limits have
    // to match, or the text wouldn't fit its row.
    f.setPixelSize(height() >= 1000 ? 18 : 15);
    MainGrid->SetGridFont(f);
    MainGrid->SetDefaultRowHeight(height() >= 1000 ? 30 : 24);
    const int avail = MainGrid->width() - MainGrid->ColWidths(0) - 28;   // the row numbers, a scroll bar
    // Percentages of the free width, adding up to 100. With 1000 pixels the quantity gets 90 and
    // the code 120. Hidden columns take nothing, and what they leave goes to the name. If all ten
    // are shown, the name falls back to its minimum of 160 and the grid has to scroll.
    struct Share
    {
        int Col, Percent;
    } shares[] = {{BillColCode, 12}, {BillColBarcode, 14}, {BillColStandard, 10}, {BillColUnit, 6}, {BillColQuantity, 9},
                  {BillColPrice, 10}, {BillColDiscount, 7}, {BillColSumTo, 11}, {BillColTaxSumTo, 11}, {BillColMemo, 10}};
    int used = 0;
    for (const Share& s : shares) {
        const int i = MainGrid->IndexOfColID(s.Col);
        // A width of 0 means that the column is hidden and must stay so. Shown ones get at least
        // 60 pixels.
        if (i > 0 && MainGrid->ColWidths(i) > 0) {
            MainGrid->SetColWidths(i, qMax(60, avail * s.Percent / 100));
            used += MainGrid->ColWidths(i);
        }
    }
    // Shown columns without a share keep their width, but it has to be counted, or the name would
    // be made too wide.
    for (int i = 1; i < MainGrid->ColCount(); ++i)
        if (i != MainGrid->IndexOfColID(BillColName) && MainGrid->ColWidths(i) > 0 &&
            std::none_of(std::begin(shares), std::end(shares), [&](const Share& s) { return MainGrid->IndexOfColID(s.Col) == i; }))
            used += MainGrid->ColWidths(i);
    const int name = MainGrid->IndexOfColID(BillColName);
    if (name > 0 && MainGrid->ColWidths(name) > 0)
        MainGrid->SetColWidths(name, qMax(160, avail - used));
}

void TfrmBillRetail::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // After the layout has given the grid its new size.
    QTimer::singleShot(0, this, [this] { fitGridColumns(); });
}

// Hides the taskbar while the till is on screen; closeEvent brings it back.
void TfrmBillRetail::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    focusIfCan(EditName);
    ShowTaskbar(false);
}

// =====================================================================================================
// pricing and rows
// =====================================================================================================

void TfrmBillRetail::ApplyWarePricesToEntry(const TBaseRecord& w)
{
    // The entry line is filled in steps that build on each other: the ware's own discount, the
    // retail price, the promotion, then the member card. The discount is a fraction here and a
    // percentage in the box, so 0.95 shows as 95; one that rounds to nothing becomes 100.
    if (w.SaleDiscount > 0) {
        EditDiscount->setText(fmt(4, w.SaleDiscount * 100));
        if (StrToFloatDef0(EditDiscount->text()) < 0.00001)
            EditDiscount->setText(fmt(4, 100));
    }
    if (GetSysConfig(2) && !EditPrice->isEnabled())
        EditPrice->setText(fmt(2, GetRetailPrice(w)));
    double promoDiscount = 0;
    if (w.SpecialPrice == 0) {
        double sale = 0, retailPrice = 0, disc = 0;
        QString line;
        if (GetPromotionPrice(StockID, w.SelfID, ClientID, sale, retailPrice, disc, line)) {
            // A promotion price replaces the price in the box only if it is lower. Wares with a
            // special price of their own are left out of promotions altogether.
            if (retailPrice > 0 && retailPrice < StrToFloatDef0(EditPrice->text()))
                EditPrice->setText(fmt(2, retailPrice));
            if (disc > 0) {
                EditDiscount->setText(fmt(4, disc * 100));
                promoDiscount = disc;
            }
        }
    }
    if (DiscountCardActive || StoredValueCardActive) {
        const double current = StrToFloatDef0(EditPrice->text());
        // The last argument chooses what is asked for: 0 for a price, 1 for a discount in percent.
        // A member price is used only if it is above zero and below the current one.
        const double member = GetMemberWarePrice(VIPCardID, w.SelfID, w.UnitID, current, 0);
        if (member > 0 && current >= 0 && member < current)
            EditPrice->setText(fmt(2, member));
        double d = GetMemberWarePrice(VIPCardID, w.SelfID, w.UnitID, StrToFloatDef0(EditDiscount->text()), 1);
        d = NonZeroMin(d, VIPDiscount);
        // The promotion's discount is a fraction and is brought to percent before the two are
        // compared.
        d = NonZeroMin(promoDiscount * 100, d);
        // Whole percent, any fraction being cut off. EnterWareText writes this value into the
        // discount box again after the row has been added, so it stays for the next ware.
        MemberDiscount = int(d);
        EditDiscount->setText(fmt(4, MemberDiscount));
    }
}

// Fills a row from a ware. The steps have a fixed order, and a later one may overwrite an earlier
// one: the ware's own values, prices agreed with the client, the client's price column, the
// promotion, the member card. At the end the price goes back into EditPrice, because
// AddEntryToGrid writes that box into the row; without it the price found here would be lost.
void TfrmBillRetail::SetRowWare(TStringExGrid* Grid, int Row, const TBaseRecord& w)
{
    Q_UNUSED(Grid);
    TBillDetailRecord& rec = Rows[size_t(Row)];
    setCell(BillColCode, Row, w.CodeName);
    setCell(BillColName, Row, w.LongName);
    setCell(BillColBarcode, Row, w.Barcode);
    setCell(BillColStandard, Row, w.Standard);
    setCell(BillColWareType, Row, w.WareType);
    setCell(BillColBrand, Row, w.BrandName);
    setCell(BillColArea, Row, w.ProducingArea);
    setCell(BillColLifeDays, Row, w.UsefulLifeDay ? QString::number(w.UsefulLifeDay) : QString());
    setCell(BillColStockQty, Row, fmt(1, w.StockQty));
    setCell(BillColVirtualStock, Row, fmt(1, w.VirtualQty));
    // The price comes from the entry line, which has already been through ApplyWarePricesToEntry
    // or the cashier's typing, not from the ware.
    setCell(BillColPrice, Row, EditPrice->text());
    setCell(BillColRetailPrice, Row, fmt(2, w.PriceRetail));
    // 2. Tax from the row above.
    if (num(BillColTax, Row) < 0.00001)
        setCell(BillColTax, Row, fmt(5, Row > 1 ? num(BillColTax, Row - 1) : 0));
    // 3.
    double disc = RoundToKind(4, w.SaleDiscount);
    // No discount on the ware means full price, so 0 is turned into 1.
    if (disc < 0.00001)
        disc = 1;
    setCell(BillColDiscount, Row, fmt(4, disc));
    // The ware's own discount, kept before promotion and card change the one that is charged.
    rec.BaseDiscount = disc;
    // 4.
    rec.WareID = w.SelfID;
    // The row may have held another ware before, so its cost and its links to orders and source
    // bills are cleared.
    rec.CostSumTo = rec.CostPrice = 0;
    rec.OrderBillType = rec.OrderMasterID = rec.OrderDetailID = 0;
    rec.SourceBillType = rec.SourceMasterID = rec.SourceDetailID = 0;
    rec.CostingMode = w.CostingMode;
    rec.UnitNo = w.UnitRowNumber;
    rec.UnitID = w.UnitID;
    setCell(BillColUnit, Row, w.UnitName);
    rec.UnitRate = w.UnitRate > 0 ? w.UnitRate : 1;
    rec.StrictSerial = w.StrictSerial;
    rec.SpecialPrice = w.SpecialPrice;
    rec.IsServiceWare = w.IsServiceWare;
    rec.ChosenWithQty = w.ChosenWithQty;
    // A ware picked together with a quantity and price brings its own figures; AddEntryToGrid then
    // leaves the entry line's figures out.
    if (w.ChosenWithQty) {
        setCell(BillColQuantity, Row, fmt(2, w.Quantity));
        setCell(BillColPrice, Row, fmt(2, w.Price));
        setCell(BillColSumTo, Row, fmt(2, w.SumTo));
    }
    // A ware with strict serial numbers starts without a quantity. If it was found by its serial
    // number, the next step sets 1, so the two have to stay in this order.
    if (w.StrictSerial == 1)
        setCell(BillColQuantity, Row, QString());
    if (!w.MatchedSerialNo.isEmpty()) {
        // The number is closed with two carriage returns, and the grid shows a converted form of
        // the same text. One serial number means exactly one piece.
        rec.SerialNumbers = w.MatchedSerialNo + QStringLiteral("\r\r");
        setCell(BillColSerial, Row, MemoToGridText(rec.SerialNumbers));
        setCell(BillColQuantity, Row, QStringLiteral("1"));
        rec.Quantity = 1;
    }
    // 5. Store and position.
    if (rec.StockID.isEmpty()) {
        rec.StockID = StockID;
        setCell(BillColStock, Row, stock_edit->text());
    }
    QString pos, posName;
    if (GetWareDefaultPosition(rec.StockID, w.SelfID, pos, posName)) {
        rec.PositionID = pos;
        setCell(BillColPositOut, Row, posName);
    }
    // 7. Price and discount tracking.
    if (GetSysConfig(116) && !ClientID.isEmpty() && DataModule1) {
        QVariant p[4];
        if (DataModule1->TryCall(disp::GetWarePrices, GetOperatorID(), GetCompanyID(), w.SelfID, ClientID, w.UnitID, Var(p[0]),
                                 Var(p[1]), Var(p[2]), Var(p[3]))) {
            // The server returns the last price and discount for both kinds of bill: a sale, type
            // 117, uses the second of each pair, a return the first. A price of 0 leaves the cell
            // empty, which lets the client's price column fill it in the next step.
            const bool sale = BillType == 117;
            const double price = (sale ? p[1] : p[0]).toDouble();
            const double d = (sale ? p[3] : p[2]).toDouble();
            setCell(BillColPrice, Row, std::fabs(price) > 0.00001 ? fmt(2, price) : QString());
            if (GetSysConfig(117) && d >= 0.00001)
                setCell(BillColDiscount, Row, fmt(4, d));
        }
    }
    // 8. The client's price column.
    if (std::fabs(num(BillColPrice, Row)) < 0.00001) {
        // Set by ClientModePrice when it found a price to write. A cell that already holds a price
        // never gets this far.
        bool written = false;
        const double price = retail::ClientModePrice(ClientPriceMode, w, GetSysConfig(2), GetRetailPrice(w), written);
        if (written)
            setCell(BillColPrice, Row, fmt(2, price));
    }
    // 9. Promotion.
    double promoDiscount = 0;
    if (w.SpecialPrice == 0) {
        double sale = 0, retailPrice = 0, d = 0;
        QString line;
        if (GetPromotionPrice(StockID, w.SelfID, ClientID, sale, retailPrice, d, line)) {
            // Here a promotion price replaces the row's price even if it is higher; the comparison
            // is made only for the entry line.
            if (retailPrice > 0)
                setCell(BillColPrice, Row, fmt(2, retailPrice));
            if (d > 0) {
                setCell(BillColDiscount, Row, fmt(4, d));
                promoDiscount = d;
            }
            // The promotion is noted on the row only if it really changed the price or the
            // discount.
            if (retailPrice > 0 || d > 0)
                rec.PromoteID = line.toInt();
        }
    }
    // 10. Member card.
    if (DiscountCardActive || StoredValueCardActive) {
        setCell(BillColPrice, Row, fmt(2, GetMemberWarePrice(VIPCardID, w.SelfID, w.UnitID, num(BillColPrice, Row), 0)));
        // The row keeps its discount as a fraction while the member lookup works in percent: 0.9
        // goes in as 90, and the answer is divided by 100 again.
        const double member = GetMemberWarePrice(VIPCardID, w.SelfID, w.UnitID, num(BillColDiscount, Row) * 100, 1) / 100.0;
        setCell(BillColDiscount, Row,
                fmt(4, retail::MemberRowDiscount(num(BillColDiscount, Row), promoDiscount, member, VIPDiscount, GetSysConfig(39),
                                                 w.SpecialPrice == 1)));
    }
    // 11.
    EditPrice->setText(cell(BillColPrice, Row));
    rec.Discount = num(BillColDiscount, Row);
}

// Works out a row's figures from its cells and writes them back. Row 0 means the grid's current
// row. With FromDiscountPrice the discount follows from the discounted price that was typed;
// otherwise it is the other way round. It does nothing for a viewed bill or while CalcLock is set.
void TfrmBillRetail::CalcRetailRow(int Row, bool FromDiscountPrice)
{
    if (OpenMode == QLatin1Char('I') || CalcLock)
        return;
    const int r = Row == 0 ? MainGrid->Row() : Row;
    if (r < 1 || r >= int(Rows.size()))
        return;
    // The figures are read from the cells, so a caller writes its change into the grid first and
    // then calls this method.
    retail::TRetailRowIn in;
    in.Qty = num(BillColQuantity, r);
    in.Price = num(BillColPrice, r);
    in.Discount = RoundToKind(4, num(BillColDiscount, r));
    in.TaxPercent = num(BillColTax, r);
    in.DiscountPrice = num(BillColDiscountPrice, r);
    in.RetailPrice = num(BillColRetailPrice, r);
    in.FromDiscountPrice = FromDiscountPrice;
    // Tells the calculation which columns exist: a missing column reads as 0, and a discount of 0
    // is not the same as having none.
    in.HasDiscount = hasCol(BillColDiscount);
    in.HasTax = hasCol(BillColTax);
    const retail::TRetailRowOut o = retail::CalcRetailRowFigures(in);
    // The figures left nothing to sell, so the whole row is emptied in the grid and in Rows, and
    // only the totals are redone.
    if (o.Clear) {
        ClearBillRow(Rows, MainGrid, r);
        CalcTotals(MainGrid, Rows);
        return;
    }
    setCell(BillColPrice, r, fmt(2, o.Price));
    setCell(BillColSumTo, r, fmt(3, o.SumTo));
    setCell(BillColTaxPrice, r, fmt(2, o.TaxPrice));
    setCell(BillColTaxSumTo, r, fmt(3, o.TaxSumTo));
    setCell(BillColTaxAtion, r, fmt(3, o.TaxAtion));
    setCell(BillColDiscount, r, fmt(4, o.Discount));
    setCell(BillColDiscountPrice, r, fmt(2, o.DiscountPrice));
    setCell(BillColDiscountSumTo, r, fmt(3, o.DiscountSumTo));
    setCell(BillColRetailSumTo, r, fmt(3, o.RetailSumTo));
    // Other code reads quantity and discount from Rows instead of the cells, so both copies are
    // brought into line here.
    Rows[size_t(r)].Quantity = in.Qty;
    Rows[size_t(r)].Discount = o.Discount;
    CalcTotals(MainGrid, Rows);
    // With option 170 gifts are worked out again after each change. ApplyPromotionGifts sets
    // CalcLock, so a call back into this method while it adds rows returns at once instead of
    // starting another round.
    if (GetSysConfig(170))
        ApplyPromotionGifts();
}

// Lets the cashier choose a stock batch for a row. It applies only to bills that take goods out of
// stock and to wares costed by batch, CostingMode 3; for other rows it does nothing, so callers
// needn't check.
void TfrmBillRetail::PickRowBatch(int Row)
{
    if (!IsStockOutBill(BillType, 1) || Row < 1 || Row >= int(Rows.size()))
        return;
    TBillDetailRecord& rec = Rows[size_t(Row)];
    if (rec.CostingMode != 3)
        return;
    if (!SelectWareStockBlockProc) {
        ShowMsg(QStringLiteral("提示"), NotAvailableMessage(QStringLiteral("选择批次")), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    // A row may have a store of its own; the bill's store counts only where the row has none.
    const QString store = rec.StockID.isEmpty() ? StockID : rec.StockID;
    TStockBlockRecord b;
    SelectWareStockBlockProc(rec.WareID, store, rec.PositionID, QString(), 3, QLatin1Char('S'), QLatin1Char('G'), GetCompanyID(), b);
    // Nothing was chosen, and the row stays as it was.
    if (b.WareOrder == -1)
        return;
    ApplyStockBatch(MainGrid, Rows, Row, b, false);
    const int life = toInt(cell(BillColLifeDays, Row), 0);
    if (GetSysConfig(151) && life > 0) {
        // With option 151 the expiry is counted from the login date: 30 days from 2026-05-04 give
        // 2026-06-03.
        rec.OverdueDate = GetLoginDate().date().addDays(life).toString(QStringLiteral("yyyy-MM-dd"));
        setCell(BillColOverdueDate, Row, rec.OverdueDate);
    }
    double s = 0, v = 0;
    if (GetWareStockQty(rec.WareID, store, QString::number(rec.WareNumber), 1, rec.UnitRate, s, v)) {
        setCell(BillColStockQty, Row, fmt(1, s));
        setCell(BillColVirtualStock, Row, fmt(1, v));
    }
}

// Adds up the bill and derives the amounts to pay. It works on the form's own grid and rows; the
// two parameters are not used. It reads the cells, so a row's figures must be written before the
// call.
void TfrmBillRetail::CalcTotals(TStringExGrid*, TBillRows&)
{
    double gross = 0, qty = 0, due = 0;
    for (int r = 1; r < int(Rows.size()); ++r) {
        // The first row with neither quantity nor code ends the sum. Rows therefore have to follow
        // one another without a gap, or those behind it would be missing from the totals.
        if (std::fabs(num(BillColQuantity, r)) < 0.00001 && cell(BillColCode, r).isEmpty())
            break;
        gross += num(BillColSumTo, r);
        qty += num(BillColQuantity, r);
        // The amount due comes from the most complete column there is: with tax, else after
        // discount, else the plain sum.
        due += hasCol(BillColTax) ? num(BillColTaxSumTo, r) : hasCol(BillColDiscountSumTo) ? num(BillColDiscountSumTo, r) : num(BillColSumTo, r);
    }
    // Only the totals footer is redrawn here; the cells that changed have asked for their own
    // repaint, and a whole grid painted after every scan is what a cashier would wait for.
    if (MainGrid->DrawFooter()) {
        QWidget* vp = MainGrid->viewport();
        vp->update(QRect(0, vp->height() - MainGrid->FooterHeight(), vp->width(), MainGrid->FooterHeight()));
    }
    lblQuantity->setText(fmt(1, qty));
    lblSumTo->setText(fmt(3, gross));
    lblPreferential->setText(fmt(3, gross - due));
    lblRealSumTo->setText(fmt(3, due));
    RealSumTo = due;
    // The rounding is wiped and worked out again after a change of the rows. It is left alone
    // while a bill is loading, when it is only viewed, and while the cashier is in the money box.
    const bool live = Loaded && OpenMode != QLatin1Char('I') && !money_edit->hasFocus();
    if (live)
        edtRasureChiao->setText(QString());
    if (live && GetSysConfig(111)) {
        QVariant mode, dec;
        GetServerConfig(QStringLiteral("RETAIL_RASURE_MODE"), QStringLiteral("0"), mode);
        GetServerConfig(QStringLiteral("RETAIL_RASURE_CHiAO_DEC"), QStringLiteral("2"), dec);
        bool applies = false;
        const double r = retail::RasureOff(toInt(mode.toString(), 0), toInt(dec.toString(), 2), StrToFloatDef0(lblRealSumTo->text()), &applies);
        if (applies)
            edtRasureChiao->setText(fmt(3, r));
    }
    const double real = StrToFloatDef0(lblRealSumTo->text());
    const double rasure = StrToFloatDef0(edtRasureChiao->text());
    // The money box is set to the exact amount, so the change starts at zero: 100.37 due with 0.37
    // taken off gives 100.00 to pay, and 0.37 + 100.00 - 100.37 is 0.
    money_edit->setText(fmt(3, real - rasure));
    const double change = rasure + StrToFloatDef0(money_edit->text()) - real;
    lblChange->setText(fmt(3, change));
    lblFactSumTo->setText(fmt(3, StrToFloatDef0(money_edit->text()) - change));
    // The customer display is left alone while the bill is loading or the window isn't shown.
    if (isVisible() && Loaded && LineDisplay)
        LineDisplay->ShowValue(lblRealSumTo->text(), 2);
}

// =====================================================================================================
// entry
// =====================================================================================================

bool TfrmBillRetail::FindEntryWares(const QString& Text, int Mode, TBaseArray& Wares, bool ScaleLabel)
{
    // Emptied first. The method returns true only with at least one ware in the list, which lets
    // callers use front() without another check.
    Wares.clear();
    if (Mode >= 0 && Mode <= 2) {
        // The server looks a text up either as a ware id or as a barcode: a scan is a barcode, a
        // typed text a ware's code (or its id).
        const int m = ScaleLabel ? 1 : Mode;
        // Three attempts, each made only if the one before found nothing: the text as a barcode,
        // the id found through the basic data, and the text itself as a ware id. A scale label is
        // searched in mode 1 whatever the till's setting is.
        if (FindWareRecords(QString(), Text, StockID, m, Wares) && !Wares.empty())
            return true;
        QString id;
        if (FindBasicByText(QStringLiteral("AAAAAFT"), Text, QLatin1Char('1'), id) && FindWareRecords(id, QString(), StockID, m, Wares) &&
            !Wares.empty())
            return true;
        return FindWareRecords(Text, QString(), StockID, m, Wares) && !Wares.empty();
    }
    // In modes 3 and 4 the cashier picks from a list, and false can then also mean that the list
    // was cancelled.
    if (Mode == 3 || Mode == 4)
        return SelectBasic(QLatin1Char('P'), QLatin1Char('8'), Text, QStringLiteral("00000"), StockID, BillType, 2 | 4, Wares) &&
               !Wares.empty();
    return false;
}

// Takes what was typed or scanned and finds the ware: first a "+" name search, then a scale label,
// then an ordinary text. The ware fills the entry line, and depending on option 110 it goes into
// the grid at once or waits for the quantity.
void TfrmBillRetail::EnterWareText()
{
    if (OpenMode == QLatin1Char('I') || RowsLocked())
        return;
    const QString text = EditName->text();
    if (text.trimmed().isEmpty())
        return;
    // Shows the reason and empties the box, so the next scan doesn't add itself to the text that
    // failed.
    auto refuse = [this](const QString& msg) {
        info(msg);
        EditName->clear();
    };
    TBaseArray found;
    ScaleLabelEntry = false;
    double labelQty = 0;
    bool labelPrice = false;
    double labelAmount = 0;
    // The plus sign is a name search only in search mode 3; in the other modes it belongs to the
    // text.
    if (text.startsWith(QLatin1Char('+')) && SearchMode == 3) {
        if (!FindEntryWares(text.mid(1).trimmed(), 4, found, false))
            return refuse(QString::fromUtf8(kNoWareText));
    } else if (GetSysConfig(49) && retail::IsScaleLabel(ScaleConfig, text)) {
        QString code;
        double number = 0;
        switch (retail::SplitScaleBarcode(ScaleConfig, text, code, number)) {
        case retail::TLabelResult::Incomplete: return refuse(QString::fromUtf8(retail::kLabelIncompleteText));
        case retail::TLabelResult::WrongLength:
        case retail::TLabelResult::BadNumber: return refuse(QString::fromUtf8(kNoWareText));
        case retail::TLabelResult::Ok: break;
        }
        if (!FindEntryWares(code, SearchMode, found, true))
            return refuse(QString::fromUtf8(kNoWareText));
        ScaleLabelEntry = true;
        // The label carries either a quantity, BarType 1, or an amount. An amount is divided by
        // the retail price: 12.60 at 4.20 gives 3. Without a price it becomes one piece whose
        // price is the label's amount.
        if (ScaleConfig.BarType == 1) {
            labelQty = number;
        } else {
            const double price = GetRetailPrice(found.front());
            if (price > 0) {
                labelQty = number / price;
            } else {
                labelQty = 1;
                labelPrice = true;
                labelAmount = number;
            }
        }
    } else if (!FindEntryWares(text.trimmed(), SearchMode, found, false)) {
        // In mode 3 the cashier had a list to choose from, so a message that nothing was found
        // would be out of place.
        if (SearchMode != 3)
            info(QString::fromUtf8(kNoWareText));
        EditName->clear();
        return;
    }
    EntryWare = found;
    TBaseRecord& first = EntryWare.front();
    // Put into the ware before the price box is filled from it, so the amount on the label becomes
    // the unit price.
    if (labelPrice)
        first.PriceRetail = labelAmount;
    EditQuantity->setText(QStringLiteral("1"));
    EditDiscount->setText(QStringLiteral("100"));
    EditPrice->setText(fmt(2, first.PriceRetail));
    EditDisPrice->setText(EditPrice->text());
    EditName->setText(retail::EntryNameText(first.CodeName, first.LongName));
    ApplyWarePricesToEntry(first);
    // Written after the reset to 1 above; the quantity of a label is locked, as it was weighed and
    // not typed.
    if (ScaleLabelEntry)
        EditQuantity->setText(fmt(1, labelQty));
    EditQuantity->setEnabled(!ScaleLabelEntry);
    // Remembers the composed text. editReturn compares the box with it to tell a ware that was
    // already found from a text that still has to be looked up.
    EditTextOnEnter = EditName->text();
    if (GetSysConfig(110)) {
        EditQuantity->setEnabled(true);
        focusIfCan(EditQuantity);
        if (ScaleLabelEntry)
            EditQuantity->setEnabled(false);
    } else {
        // While the row is added the grid moves its selection, and without this switch RowToEntry
        // would overwrite the entry line before its figures are in the row.
        RowSelectEnabled = false;
        AddEntryToGrid();
        RowSelectEnabled = true;
    }
    money_edit->setText(fmt(3, StrToFloatDef0(lblRealSumTo->text()) - StrToFloatDef0(edtRasureChiao->text())));
    // The member's discount stays in the box for the next ware.
    if (MemberDiscount != 0)
        EditDiscount->setText(fmt(4, MemberDiscount));
}

// Puts the wares of the entry line into the grid, as new rows or added to a row that has the ware
// already. A zero quantity or discount is refused. A zero price is asked for, or, if the price box
// is open, the row is added first and the cashier types the price into it.
void TfrmBillRetail::AddEntryToGrid()
{
    if (EntryWare.empty() || EntryWare.front().SelfID.isEmpty())
        return;
    const double qty = StrToFloatDef0(EditQuantity->text());
    double price = StrToFloatDef0(EditPrice->text());
    const double disc = StrToFloatDef0(EditDiscount->text());
    if (!(qty > 0 && price > 0 && disc > 0)) {
        if (disc <= 0) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("商品折扣不能为零，请配置折扣。"), QStringLiteral("myok"), QString(),
                    QStringLiteral("stop"));
            return;
        }
        if (price <= 0) {
            if (EditPrice->isEnabled()) {
                focusIfCan(EditPrice);
            } else {
                QString value = QStringLiteral("0");
                // A price box that is locked can't be typed into, so the price is asked for in a
                // window of its own; cancelling it or entering 0 adds nothing.
                if (InputFloatBox(2, QStringLiteral("请输入商品单价"), QStringLiteral("商品单价："), value) <= 0)
                    return;
                price = StrToFloatDef0(value);
                EditPrice->setText(fmt(2, price));
                // The discount is a percentage here: 90 percent of 20 gives 18.
                EditDisPrice->setText(fmt(2, disc / 100 * price));
            }
        }
        if (qty <= 0) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("商品数量不能为零，请输入数量。"), QStringLiteral("myok"), QString(),
                    QStringLiteral("stop"));
            return;
        }
    }
    // Only true when the price is still missing and can be typed; then the entry line is not
    // cleared at the end.
    const bool priceTyped = price <= 0 && EditPrice->isEnabled();
    bool serials = false;
    for (const TBaseRecord& w : EntryWare) {
        if (w.LongName.isEmpty() || w.SelfID.isEmpty())
            continue;
        LastWare = EntryWare;
        int found = -1;
        // Looks for a row with the same ware, unit, colour and size. Gifts are left out, so goods
        // that are sold don't end up in a free row. Wares costed by batch are not searched for
        // here, because their batch isn't known yet.
        if (w.CostingMode != 3)
            for (int r = 1; r < int(Rows.size()); ++r) {
                const TBillDetailRecord& rec = Rows[size_t(r)];
                if (rec.WareID == w.SelfID && rec.UnitID == w.UnitID && rec.ColorID == w.ColorID && rec.SizeID == w.SizeID &&
                    rec.IsGift == 0 && rec.IsPromotionGift == 0) {
                    found = r;
                    break;
                }
            }
        int row = -1;
        if (found > 0 && GetSysConfig(147)) {
            // With option 147 the quantity is added: a row of 2 and an entry of 1 become 3. Prices
            // and discount of the row stay as they are.
            row = found;
            const double add = w.ChosenWithQty ? w.Quantity : StrToFloatDef0(EditQuantity->text());
            setCell(BillColQuantity, row, fmt(1, num(BillColQuantity, row) + add));
            // CalcRetailRow is called below with row 0, the current one, so the selection has to
            // be on the row that was changed.
            MainGrid->SetRow(row);
        } else {
            row = freeRow();
            if (row < 0) {
                ShowMsg(QStringLiteral("提示"), QString::fromUtf8(kGridFullText), QStringLiteral("myok"), QString(),
                        QStringLiteral("warning"));
                return;
            }
            Rows[size_t(row)].WareID = w.SelfID;
            Rows[size_t(row)].CostingMode = w.CostingMode;
            SetRowWare(MainGrid, row, w);
            // Column 1 of the link grid is the ware id the report reads; the label mark goes beside it.
            if (TStringExGridCore* link = MainGrid->LinkGrid()) {
                // The link grid needs a third column for the label mark; RowToEntry reads it back
                // to lock the quantity of such rows.
                if (link->ColCount() < 3)
                    link->SetColCount(3);
                link->SetCells(2, row, ScaleLabelEntry ? QStringLiteral("1") : QStringLiteral("0"));
            }
            // SetRowWare has filled the row from the ware; the figures of the entry line are put
            // over it, unless the ware was picked with its own quantity.
            if (!w.ChosenWithQty) {
                setCell(BillColQuantity, row, fmt(1, StrToFloatDef0(EditQuantity->text())));
                setCell(BillColPrice, row, fmt(2, StrToFloatDef0(EditPrice->text())));
                // The typed discount counts only where it may be changed, not for wares at a
                // special price, and not over a discount card that gives a discount of its own.
                if (EditDiscount->isEnabled() && Rows[size_t(row)].SpecialPrice != 1 && (!DiscountCardActive || VIPDiscount == 100))
                    setCell(BillColDiscount, row, fmt(4, StrToFloatDef0(EditDiscount->text()) / 100));
            }
            MainGrid->SetRow(row);
            PickRowBatch(row);
            if (w.StrictSerial == 1)
                serials = true;
        }
        // Batch wares are merged only now, after the batch was picked, since two rows belong
        // together only if their batch is the same.
        if (GetSysConfig(147) && Rows[size_t(row)].CostingMode == 3)
            MergeDuplicateRow(MainGrid, Rows, row);
        CalcRetailRow(0, false);
    }
    if (priceTyped)
        return;   // the cashier types the price, which Enter writes into the current row
    EditName->clear();
    // With strict serial numbers the quantity box is left alone.
    if (!serials)
        EditQuantity->setText(QStringLiteral("1"));
    EditQuantity->setEnabled(true);
    EditPrice->setText(QStringLiteral("0"));
    EditDisPrice->setText(QStringLiteral("0"));
    focusIfCan(EditName);
}

// Writes a typed figure into the current row; editReturn calls it when the ware box is empty. Each
// figure goes into its cell and CalcRetailRow then works out the rest. Wares at a special price
// refuse a new price and a new discount.
void TfrmBillRetail::editCurrentRow(TExEdit* Edit)
{
    const int r = MainGrid->Row();
    if (r < 1 || r >= int(Rows.size()) || cell(BillColName, r).isEmpty())
        return;
    const double v = StrToFloatDef0(Edit->text());
    // Too large a figure is reported and the box emptied; the row keeps its old value.
    if (!retail::NumberInRange(v)) {
        IsInputTooLarge(v, 0);
        Edit->clear();
        return;
    }
    const bool special = Rows[size_t(r)].SpecialPrice == 1;
    if (Edit == EditQuantity) {
        if (RowsLocked())
            return;
        setCell(BillColQuantity, r, fmt(1, v));
    } else if (Edit == EditPrice) {
        if (special) {
            info(QStringLiteral("该商品是特价商品，特价商品不能修改单价！"));
            Edit->clear();
            return;
        }
        setCell(BillColPrice, r, fmt(2, v));
    } else if (Edit == EditDiscount) {
        if (special) {
            info(QStringLiteral("该商品是特价商品，特价商品不能修改折扣！"));
            Edit->clear();
            return;
        }
        // The box holds a percentage and the row a fraction, so 90 is stored as 0.9.
        setCell(BillColDiscount, r, fmt(4, v / 100));
        setCell(BillColDiscountPrice, r, fmt(2, StrToFloatDef0(EditDisPrice->text())));
    } else if (Edit == EditDisPrice && EditDisPrice->isEnabled() && std::fabs(num(BillColPrice, r)) > 0.00001) {
        const double price = num(BillColPrice, r);
        // The discount follows from the discounted price: 45 typed for a price of 50 gives 90
        // percent. A result of practically zero is taken as no discount, and the full price is put
        // back.
        double d = v / price * 100;
        if (d < 0.00001) {
            d = 100;
            EditDisPrice->setText(fmt(2, price));
        }
        EditDiscount->setText(fmt(4, d));
        setCell(BillColDiscountPrice, r, fmt(2, StrToFloatDef0(EditDisPrice->text())));
        setCell(BillColDiscount, r, fmt(4, d / 100));
        // True keeps the discounted price as typed; working from the rounded discount instead
        // could shift it by a fen.
        CalcRetailRow(r, true);
        focusIfCan(EditName);
        return;
    }
    CalcRetailRow(r, false);
    focusIfCan(EditName);
}

void TfrmBillRetail::entryChanged()
{
    // The edits are connected as they are made, before this label exists, and the first texts set
    // in buildWidgets already arrive here.
    if (!pnlSumTo)
        return;   // still being built
    QWidget* f = QApplication::focusWidget();
    // The discounted price is derived only while the cashier works in one of these three boxes; in
    // its own box it must not be changed under the typing.
    if (f == EditQuantity || f == EditPrice || f == EditDiscount) {
        double d = 0;
        if (retail::EntryDisPriceChanges(StrToFloatDef0(EditPrice->text()), StrToFloatDef0(EditDiscount->text()),
                                         StrToFloatDef0(EditDisPrice->text()), d)) {
            // This edit reports to the same slot, so without the blocker the method would call
            // itself.
            const QSignalBlocker b(EditDisPrice);
            EditDisPrice->setText(fmt(2, d));
        }
    }
    const double sum = retail::EntryLineSum(StrToFloatDef0(EditQuantity->text()), StrToFloatDef0(EditPrice->text()),
                                            StrToFloatDef0(EditDiscount->text()));
    pnlSumTo->setText(sum < 0 ? EditTextOnEnter : fmt(3, sum));
}

// Remembers the text on entering, which editExited puts back and pickHeader compares with. While
// the cashier is in the money box the discount card is switched off, since it would change the
// amount being paid; editExited switches it on again.
void TfrmBillRetail::editEntered(TExEdit* Edit)
{
    EditTextOnEnter = Edit->text();
    LastEdit = Edit;
    if (Edit == money_edit)
        tbDiscountCard->setEnabled(false);
}

// Checks an edit when it loses the focus and brings its text into form. False means that the value
// was refused and the focus goes back. It does so through a zero timer, as the focus is just
// changing when this runs.
bool TfrmBillRetail::editExited(TExEdit* Edit)
{
    const int tag = Edit->property("tag").toInt();
    if (Edit == edtBillDate) {
        const QDate d = QDate::fromString(Edit->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
        QString day;
        GetLoginDateText(day);
        // A date that can't be read is replaced by the login date.
        Edit->setText(d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : day);
        return true;
    }
    if (tag >= 1 && tag <= 9) {
        // Links the shown name to the id behind it; tags without an entry have no id.
        QString* id = tag == 2 ? &ClientID : tag == 3 ? &StockID : tag == 4 ? &HandlerID : tag == 5 ? &AccountID : tag == 9 ? &BranchID : nullptr;
        if (tag == 6)
            return true;   // the ware entry keeps what the cashier typed
        // Name and id have to agree. An emptied name clears the id, and a text that was typed but
        // not picked is replaced by the one from before, which pickHeader updates after a choice.
        if (Edit->text().trimmed().isEmpty() || (id && id->isEmpty())) {
            Edit->clear();
            if (id)
                id->clear();
        } else {
            Edit->setText(EditTextOnEnter);
        }
    } else if (tag > 9) {
        // Written back as an amount (text that is no number reads as 0); out of range refused.
        const QString t = Edit->text().trimmed();
        const double v = StrToFloatDef0(t);
        if (!retail::NumberInRange(v)) {
            IsInputTooLarge(v, 0);
            Edit->clear();
            QTimer::singleShot(0, Edit, [Edit] { Edit->setFocus(); });
            return false;
        }
        // Discounts and quantities are left as typed, because the amount format used here is not
        // theirs.
        if (!t.isEmpty() && Edit != edt_DefDiscount && Edit != EditDiscount && Edit != EditQuantity)
            Edit->setText(fmt(3, v));
    }
    if (Edit == edtRasureChiao && !edtRasureChiao->isReadOnly()) {
        QVariant limit;
        GetServerConfig(QStringLiteral("RETAIL_RASURE_MAX_HINT"), QStringLiteral("1"), limit);
        const double l = StrToFloatDef0(limit.toString());
        // From this limit on the cashier has to confirm: with a limit of 1 a rounding of 1.00 asks
        // and 0.99 doesn't. A limit of 0 switches the question off.
        if (l > 0 && StrToFloatDef0(Edit->text()) >= l) {
            QVariant stored = QString();
            GetServerConfig(QStringLiteral("RETAIL_RASURE_MAX_HINT"), QString(), stored);
            if (!AskYes(QStringLiteral("提示"), QStringLiteral("抹零优惠大于或等于") + stored.toString() + QStringLiteral("，是否继续！"),
                        QString(), QStringLiteral("Question"))) {
                QTimer::singleShot(0, Edit, [Edit] { Edit->setFocus(); });
                return false;
            }
        }
    }
    if (Edit == money_edit)
        tbDiscountCard->setEnabled(true);
    CalcLock = false;
    return true;
}

// Chooses a client, store, handler, account or branch, or a memo text, from a list. Typed means
// that the text in the box is to be searched for; from the button the full list is wanted. The id,
// the shown name and EditTextOnEnter are set together, so leaving the edit afterwards keeps the
// choice.
void TfrmBillRetail::pickHeader(TExEdit* Edit, bool Typed)
{
    if (OpenMode == QLatin1Char('I') || !Edit->isEnabled())
        return;
    ScaleLabelEntry = false;
    const int tag = Edit->property("tag").toInt();
    const QChar kind = tag == 2 ? QLatin1Char('B') : tag == 3 ? QLatin1Char('K') : tag == 4 ? QLatin1Char('E') : tag == 5 ? QLatin1Char('A')
                     : tag == 9 ? QLatin1Char('D') : tag == 18 ? QLatin1Char('U') : QLatin1Char(' ');
    if (kind == QLatin1Char(' '))
        return;
    // An unchanged text is no search: used as a filter it would show just the entry already
    // chosen.
    const QString filter = Edit->text() != EditTextOnEnter || Typed ? Edit->text().trimmed() : QString();
    const QString root = tag == 5 ? ACCOUNT_CASH_BANK_ID : QStringLiteral("00000");
    TBaseArray chosen;
    if (!SelectBasic(kind, Typed ? QLatin1Char(' ') : QLatin1Char('1'), filter, root, StockID, BillType, 6, chosen) || chosen.empty())
        return;
    const TBaseRecord& rec = chosen.front();
    LastWare = chosen;
    switch (tag) {
    case 2:
        ClientID = rec.SelfID;
        // The price column belongs to the client, and SetRowWare uses it for the rows added from
        // now on.
        ClientPriceMode = rec.ApplyPriceMode;
        break;
    case 3:
        if (!Typed && !IsRetailStore(rec.SelfID)) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("必须选择仓库资料中设置为零售可用的仓库!"), QStringLiteral("myok"), QString(),
                    QStringLiteral("stop"));
            return;
        }
        ChangeStore(rec.SelfID, rec.LongName);
        break;
    case 4: HandlerID = rec.SelfID; break;
    case 5: AccountID = rec.SelfID; break;
    case 9: BranchID = rec.SelfID; break;
    default: break;
    }
    Edit->setText(rec.LongName);
    EditTextOnEnter = rec.LongName;
    // With option 89 the handler's own branch becomes the bill's branch, if there is one.
    if (tag == 4 && GetSysConfig(89)) {
        QString id, name;
        GetFieldBySelfID(QStringLiteral("AAAAADG"), HandlerID, QStringLiteral("BranchID"), id);
        if (!id.isEmpty()) {
            GetLongName(QStringLiteral("AAAAABS"), id, name);
            BranchID = id;
            Branch_Edit->setText(name);
        }
    }
    CalcRetailRow(0, false);
}

// A store chosen while rows are entered moves the rows with it (when the cashier agrees), and the
// batch rows choose their batch again in the new store: the store shown, the store the save sends
// and the batch always agree.
void TfrmBillRetail::ChangeStore(const QString& NewStockID, const QString& StoreName)
{
    if (NewStockID == StockID)
        return;
    if (HasBillRows(MainGrid, Rows)) {
        // If the cashier declines, neither the rows nor the bill's store change.
        if (!AskYes(QStringLiteral("提示信息"), QStringLiteral("当前启用了多仓库，是否改变所有行的仓库！")))
            return;
        for (int r = 1; r < int(Rows.size()); ++r)
            if (!Rows[size_t(r)].WareID.isEmpty()) {
                Rows[size_t(r)].StockID = NewStockID;
                setCell(BillColStock, r, StoreName);
            }
        StockID = NewStockID;
        stock_edit->setText(StoreName);
        // A second loop, so all rows have moved before the first batch window opens. The old batch
        // belongs to the old store and is cleared first; if the choice is cancelled, the row is
        // left without a batch instead of with a wrong one.
        for (int r = 1; r < int(Rows.size()); ++r)
            if (!Rows[size_t(r)].WareID.isEmpty() && Rows[size_t(r)].CostingMode == 3) {
                Rows[size_t(r)].WareNumber = -9999;
                PickRowBatch(r);
            }
        return;
    }
    StockID = NewStockID;
    stock_edit->setText(StoreName);
}

// Handles Enter in an edit; true means that the key is used up. Edits that would change a paid
// bill are stopped at the top, where RowsLocked has already told the cashier why.
bool TfrmBillRetail::editReturn(TExEdit* Edit)
{
    const int tag = Edit->property("tag").toInt();
    if ((tag == 6 || tag == 10 || tag == 11 || tag == 12 || tag == 13 || tag == 102) && RowsLocked())
        return true;
    if (Edit == EditName) {
        // If the box still shows the text composed for a ware that was found, Enter adds that
        // ware; a changed text is looked up anew. Both conditions are needed, since a typed text
        // can be equal to the one on entering.
        if (EditName->text() == EditTextOnEnter && !EntryWare.empty() && !EntryWare.front().SelfID.isEmpty() &&
            EditName->text().contains(QStringLiteral(" | "))) {
            RowSelectEnabled = false;
            AddEntryToGrid();
            RowSelectEnabled = true;
        } else {
            EnterWareText();
        }
        return true;
    }
    if (Edit == EditQuantity || Edit == EditPrice || Edit == EditDiscount || Edit == EditDisPrice) {
        // With a ware in the name box the figures belong to a new row; with the box empty they
        // change the current one.
        if (!EditName->text().isEmpty()) {
            RowSelectEnabled = false;
            AddEntryToGrid();
            RowSelectEnabled = true;
        } else {
            editCurrentRow(Edit);
        }
        return true;
    }
    if (Edit == money_edit) {
        // Enter in the money box finishes the sale, through RunCommand, so the state of the save
        // button is respected.
        RunCommand(TTillCmd::Save);
        return true;
    }
    if (Edit == edtRasureChiao || Edit == edt_DefDiscount) {
        Edit == edtRasureChiao ? rasureChiaoEnter() : defDiscountEnter();
        return true;
    }
    if ((tag >= 1 && tag <= 9) || tag == 18) {
        pickHeader(Edit, !Edit->text().trimmed().isEmpty());
        return true;
    }
    return false;
}

// Copies a row into the entry line so that it can be changed there. The name box is emptied, which
// is what makes editReturn treat Enter as a change to the row.
void TfrmBillRetail::RowToEntry(int Row)
{
    if (Row < 1 || Row >= int(Rows.size()))
        return;
    // The four boxes would each trigger entryChanged with figures that only half belong together;
    // it is called once at the end instead.
    const QSignalBlocker b1(EditQuantity), b2(EditDiscount), b3(EditPrice), b4(EditDisPrice);
    EditQuantity->setText(cell(BillColQuantity, Row));
    EditDiscount->setText(fmt(6, num(BillColDiscount, Row) * 100));
    EditPrice->setText(cell(BillColPrice, Row));
    EditDisPrice->setText(cell(BillColDiscountPrice, Row));
    EditName->clear();
    // A row from a scale label keeps its weighed quantity.
    EditQuantity->setEnabled(!(MainGrid->LinkGrid() && MainGrid->LinkGrid()->Cells(2, Row) == QLatin1String("1")));
    // An empty row gets the starting values of a new entry.
    if (cell(BillColQuantity, Row).isEmpty()) {
        EditDiscount->setText(QStringLiteral("100"));
        EditQuantity->setText(QStringLiteral("1"));
        EditPrice->setText(QStringLiteral("0"));
        EditDisPrice->setText(QStringLiteral("0"));
    }
    // The quantity of a ware with strict serial numbers follows from its numbers, so it can't be
    // typed.
    EditQuantity->setReadOnly(Rows[size_t(Row)].StrictSerial == 1);
    entryChanged();
}

// =====================================================================================================
// new bill, row deletion, gifts
// =====================================================================================================

void TfrmBillRetail::NewBillOrDeleteRow(bool NewBill)
{
    // One method for two commands: with true it drops the whole bill and starts over, otherwise it
    // deletes the current row. Both ask first.
    if (NewBill) {
        // Rows paid through a mobile payment cannot go: the payment would be neither refunded nor
        // recorded.
        if (RowsLocked())
            return;
        if (!AskYes(QStringLiteral("提示信息"), QStringLiteral("新建一单,本单数据将被删除，请确认删除！")))
            return;
        ClearBillRows(Rows, MainGrid);
        // A recalled bill given up goes from the server too: kept, it could be recalled and sold again.
        releaseTakenBill();
        // Amounts already entered for several accounts belong to the bill that was given up.
        for (int r = 1; r < MultiPayGrid->RowCount(); ++r)
            MultiPayGrid->ClearRow(r);
        CalcRetailRow(0, false);
        CalcTotals(MainGrid, Rows);
        EditName->clear();
        EditDiscount->setText(QStringLiteral("100"));
        EditPrice->setText(QStringLiteral("0"));
        EditDisPrice->setText(QStringLiteral("0"));
        EditQuantity->setText(QStringLiteral("1"));
        if (LineDisplay)
            LineDisplay->ClearDisplay();
        focusIfCan(EditName);
        return;
    }
    if (!CheckRight(585, 1, true))
        return;
    const int r = MainGrid->Row();
    if (r < 1 || r >= int(Rows.size()))
        return;
    // A row without a quantity holds nothing to delete, so no question is asked.
    const QString q = cell(BillColQuantity, r);
    if (q.isEmpty() || q == QLatin1String("0"))
        return;
    if (RowsLocked())
        return;
    if (!AskYes(QStringLiteral("提示信息"), QStringLiteral("本条商品将被删除，请确认删除！")))
        return;
    DeleteBillRow(Rows, MainGrid, r);
    // The rows below have moved up; the selection goes to the row above, and the entry line is
    // filled from whatever is selected now.
    if (r > 1)
        MainGrid->SetRow(r - 1);
    RowToEntry(MainGrid->Row());
    CalcRetailRow(0, false);
    money_edit->setText(fmt(3, StrToFloatDef0(lblRealSumTo->text()) - RoundToDigits(1, StrToFloatDef0(edtRasureChiao->text()))));
    CalcTotals(MainGrid, Rows);
}

// Adds a gift row at no charge. False is returned only when the grid is full, so the caller can
// stop adding; a ware without id or name is skipped with true.
bool TfrmBillRetail::AddWareRow(const TBaseArray& Wares, int FreeCount, double Quantity, bool FreeItem)
{
    if (Wares.empty() || Wares.front().LongName.isEmpty() || Wares.front().SelfID.isEmpty())
        return true;
    const TBaseRecord& w = Wares.front();
    for (int r = 1;; ++r) {
        if (r >= MainGrid->RowCount() || r >= int(Rows.size())) {
            ShowMsg(QStringLiteral("提示"), QString::fromUtf8(kGridFullText), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
            return false;
        }
        if (!Rows[size_t(r)].WareID.isEmpty())
            continue;
        MainGrid->SetRow(r);
        Rows[size_t(r)].WareID = w.SelfID;
        SetRowWare(MainGrid, r, w);
        // SetRowWare has just written the normal prices; setting them to 0 afterwards makes the
        // row free.
        for (int c : {BillColPrice, BillColSumTo, BillColTaxPrice, BillColTaxSumTo, BillColTaxAtion, BillColDiscountPrice, BillColDiscountSumTo})
            setCell(c, r, QStringLiteral("0"));
        Rows[size_t(r)].IsGift = 1;
        // A member's free item is no promotion's gift: 促销 replaces only its own gifts.
        Rows[size_t(r)].IsPromotionGift = FreeItem ? 0 : 1;
        PickRowBatch(r);
        if (GetSysConfig(147) && Rows[size_t(r)].CostingMode == 3)
            MergeDuplicateRow(MainGrid, Rows, r);
        setCell(BillColQuantity, r, fmt(1, Quantity));
        Rows[size_t(r)].Quantity = Quantity;
        if (FreeItem) {
            // Packs the remaining free uses into the mark: 3 becomes 10000003, which
            // loadStoredBill takes apart again.
            Rows[size_t(r)].IsCardFreeWare = 10000000 + FreeCount;
            setCell(BillColRemainCount, r, QString::number(FreeCount));
            setCell(BillColMemo, r, QStringLiteral("会员赠送"));
        }
        RowAddedHook(MainGrid, Rows, BillColColorSize + 1);
        return true;
    }
}

// Works out the gifts of the current promotions from scratch: the gifts of the last run are
// removed and then added again, so running it twice doesn't double them. CalcLock keeps the row
// calculation still while rows come and go.
void TfrmBillRetail::ApplyPromotionGifts()
{
    CalcLock = true;
    double amount = 0;
    if (GetSpendGift(StockID, ClientID, RealSumTo, amount)) {
        edtRasureChiao->setText(fmt(3, amount));
        money_edit->setText(fmt(3, StrToFloatDef0(lblRealSumTo->text()) - amount));
    }
    // From the bottom up, as deleting a row moves the ones below it. A member's free items carry
    // no promotion mark and stay.
    for (int r = int(Rows.size()) - 1; r >= 1; --r)
        if (!Rows[size_t(r)].WareID.isEmpty() && Rows[size_t(r)].IsGift == 1 && Rows[size_t(r)].IsPromotionGift == 1)
            DeleteBillRow(Rows, MainGrid, r);
    // The rows that earn gifts, taken before any gift row is added.
    struct Earner
    {
        int Row;
        QString WareID, UnitID, UnitName;
        int UnitNo;
        double UnitRate, Qty;
    };
    // The earning rows are copied, since adding gifts changes Rows while the list is worked
    // through, and a gift must not earn another gift. Wares at a special price earn none.
    std::vector<Earner> earners;
    for (int r = 1; r < int(Rows.size()); ++r) {
        const TBillDetailRecord& rec = Rows[size_t(r)];
        if (!rec.WareID.isEmpty() && rec.IsGift == 0 && rec.SpecialPrice == 0)
            earners.push_back({r, rec.WareID, rec.UnitID, cell(BillColUnit, r), rec.UnitNo, rec.UnitRate, num(BillColQuantity, r)});
    }
    for (const Earner& e : earners) {
        double gift = 0;
        if (!GetPromotionGift(StockID, e.WareID, ClientID, e.Qty, gift) || gift <= 0)
            continue;
        TBaseArray found;
        if (!FindWareRecords(e.WareID, QString(), StockID, 5, found) || found.empty())
            continue;
        // The ware comes back from the server in its own unit, so it is given that of the earning
        // row; the gift quantity was worked out from that row's quantity.
        found.front().UnitID = e.UnitID;
        found.front().UnitRate = e.UnitRate;
        found.front().UnitName = e.UnitName;
        found.front().UnitRowNumber = e.UnitNo;
        // The grid is full and the message has been shown, so trying the remaining gifts would
        // only repeat it.
        if (!AddWareRow(found, 0, gift, false))
            break;
    }
    CalcLock = false;
    CalcTotals(MainGrid, Rows);
}

// =====================================================================================================
// keys
// =====================================================================================================

void TfrmBillRetail::moveRow(int Delta)
{
    const int r = MainGrid->Row() + Delta;
    // At the first and last row the selection simply stays where it is.
    if (r < 1 || r >= MainGrid->RowCount())
        return;
    MainGrid->SetRow(r);
    RowToEntry(r);
}

// Opens the price box, with a password if it is locked. False means that nothing was done, and the
// key then goes on to the focused control. A wrong password returns true, so the key ends here.
// The box stays open until LockPrices or until the settings are read again.
bool TfrmBillRetail::unlockPrice()
{
    if (EditPrice->isEnabled()) {
        EditPrice->setFocus();
        return true;
    }
    if (cell(BillColQuantity, MainGrid->Row()).isEmpty())
        return false;
    QString typed;
    if (!InputMemberCardNo(3, 3, QStringLiteral("单价权限密码"), QStringLiteral("请输："), typed) || typed.isEmpty())
        return false;
    if (CheckRightCardPassword(0, typed)) {
        EditPrice->setEnabled(true);
        EditPrice->setFocus();
    }
    return true;
}

// Works like unlockPrice, but asks for a filled row first and opens the discounted price as well.
// The first argument of the password check, 0 for the price and 1 for the discount, tells the two
// rights apart.
bool TfrmBillRetail::unlockDiscount()
{
    if (cell(BillColQuantity, MainGrid->Row()).isEmpty())
        return false;
    if (EditDiscount->isEnabled()) {
        EditDiscount->setFocus();
        return true;
    }
    QString typed;
    if (!InputMemberCardNo(3, 3, QStringLiteral("折扣权限密码"), QStringLiteral("请输："), typed) || typed.isEmpty())
        return false;
    if (CheckRightCardPassword(1, typed)) {
        EditDiscount->setEnabled(true);
        EditDisPrice->setEnabled(true);
        EditDiscount->setFocus();
    }
    return true;
}

// The one place where keys, menu entries and buttons become actions. True means that the command
// was dealt with, also when it was refused; false lets the key go on. The checks for viewed and
// paid bills stand in front, so a new command that changes rows has to be known to ChangesRows.
bool TfrmBillRetail::RunCommand(TTillCmd Cmd)
{
    if (retail::TillCommandTap && Cmd != TTillCmd::None)
        retail::TillCommandTap(Cmd);
    if (retail::ChangesRows(Cmd) && OpenMode == QLatin1Char('I'))
        return true;
    // The two unlock commands are left out here and check the lock themselves, only when a filled
    // row is selected, so the message doesn't appear when nothing could be changed.
    if (retail::ChangesRows(Cmd) && Cmd != TTillCmd::UnlockPrice && Cmd != TTillCmd::UnlockDiscount && RowsLocked())
        return true;
    switch (Cmd) {
    case TTillCmd::None: return false;
    case TTillCmd::RowUp: moveRow(-1); return true;
    case TTillCmd::RowDown: moveRow(1); return true;
    case TTillCmd::PayRowUp:
    case TTillCmd::PayRowDown: {
        // Moves within the pay rows below the header; at either end the row stays, but the amount
        // column still gets the focus.
        const int r = MultiPayGrid->Row() + (Cmd == TTillCmd::PayRowUp ? -1 : 1);
        if (r >= 1 && r < MultiPayGrid->RowCount())
            MultiPayGrid->SetRow(r);
        MultiPayGrid->SetCol(1);
        MultiPayGrid->setFocus();
        return true;
    }
    case TTillCmd::FocusHandler: focusIfCan(person_edit); return true;
    case TTillCmd::FocusClient: focusIfCan(object_edit); return true;
    case TTillCmd::FocusStore: focusIfCan(stock_edit); return true;
    case TTillCmd::FocusRasure: focusIfCan(edtRasureChiao); return true;
    case TTillCmd::FocusName: focusIfCan(EditName); return true;
    case TTillCmd::FocusQty: focusIfCan(EditQuantity); return true;
    case TTillCmd::FocusBillDiscount: focusIfCan(edt_DefDiscount); return true;
    case TTillCmd::FocusMoney: focusIfCan(money_edit); return true;
    case TTillCmd::UnlockPrice:
        if (!EditPrice->isEnabled() && !cell(BillColQuantity, MainGrid->Row()).isEmpty() && RowsLocked())
            return true;
        return unlockPrice();
    case TTillCmd::UnlockDiscount:
        if (!cell(BillColQuantity, MainGrid->Row()).isEmpty() && RowsLocked())
            return true;
        return unlockDiscount();
    case TTillCmd::LockPrices:
        EditPrice->setEnabled(false);
        EditDiscount->setEnabled(false);
        EditDisPrice->setEnabled(false);
        return true;
    case TTillCmd::NewBill: NewBillOrDeleteRow(true); return true;
    case TTillCmd::Save:
        // The key does no more than the button: while saving is switched off by the settings, it
        // is swallowed without effect.
        if (tbSave->isEnabled())
            tbSaveClick();
        return true;
    case TTillCmd::HangUp:
        if (tbHangUp->isEnabled())
            tbHangUpClick();
        return true;
    case TTillCmd::RecallBill:
        if (tbOpen->isEnabled())
            tbOpenClick();
        return true;
    case TTillCmd::DeleteRow: NewBillOrDeleteRow(false); return true;
    case TTillCmd::QtyPlus:
    case TTillCmd::QtyMinus: {
        const int r = MainGrid->Row();
        if (r < 1 || r >= int(Rows.size()) || Rows[size_t(r)].WareID.isEmpty())
            return true;
        const double q = num(BillColQuantity, r) + (Cmd == TTillCmd::QtyPlus ? 1 : -1);
        // The quantity isn't taken below 1 this way; removing the row is a command of its own.
        if (Cmd == TTillCmd::QtyMinus && q < 1)
            return true;
        setCell(BillColQuantity, r, fmt(1, q));
        CalcRetailRow(r, false);
        RowToEntry(r);
        return true;
    }
    case TTillCmd::Promotion: ApplyPromotionGifts(); return true;
    // Opens a second till over this one and comes back only after it has closed.
    case TTillCmd::ReturnBill: OpenRetailBill(118, 0, QLatin1Char('E'), QLatin1Char('B'), {}); return true;
    case TTillCmd::PowerOff:
        if (AskYes(QStringLiteral("提示信息"), QStringLiteral("是否真的关闭本计算机,请确认！")))
            ShutDownWindows();
        return true;
    case TTillCmd::Exit: close(); return true;
    default:
        // The payment and till commands live in other methods. What neither of them knows is
        // answered with a message instead of silence.
        if (!runTenderCommand(Cmd) && !runTillCommand(Cmd))
            notAvailable(Cmd);
        return true;
    }
}

// Sees the events of the edits and grids before they do. True stops an event here. The tender,
// card and command handlers come first, so they can take a key before the general rules below.
bool TfrmBillRetail::eventFilter(QObject* Watched, QEvent* Event)
{
    if (tenderEvent(Watched, Event) || cardEvent(Watched, Event) || commandEvent(Watched, Event))
        return true;
    auto* edit = qobject_cast<TExEdit*>(Watched);
    switch (Event->type()) {
    case QEvent::FocusIn:
        if (edit)
            editEntered(edit);
        break;
    case QEvent::FocusOut:
        // While the window is closing, its edits lose the focus too, and their checks must not
        // bring up questions then. The result isn't needed: a refusal sets the focus back by
        // itself.
        if (edit && !m_closing)
            editExited(edit);
        break;
    case QEvent::MouseButtonRelease:
        if (Watched == lblShortPlus) {
            ShowRetailShortcuts();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(Event);
        // The grid acts on no key itself: each goes to the window, after the current message.
        if (Watched == MainGrid) {
            // postEvent takes over the new event and deletes it later; the original can't be
            // passed on, since it ends with this call.
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, k->key(), k->modifiers(), k->text()));
            return true;
        }
        retail::TTillKeyContext c;
        // The same key may mean different things in the pay grid, in a figure box and elsewhere,
        // so the place of the focus goes into the lookup.
        c.FocusInPayGrid = Watched == MultiPayGrid;
        c.FocusInEntryNumber = Watched == EditQuantity || Watched == EditPrice || Watched == EditDiscount || Watched == EditDisPrice;
        c.Option112 = GetSysConfig(112);
        const TTillCmd cmd = retail::MatchTillKey(k->key(), k->modifiers(), c);
        if (RunCommand(cmd))
            return true;
        if (cmd != TTillCmd::None) {
            // A key the map holds but left (a password box cancelled, say) goes on to the focused
            // control and no further: the window would run it a second time.
            Watched->event(Event);
            Event->accept();   // taken or left by the control, it ends here
            return true;
        }
        if (edit && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && editReturn(edit))
            return true;
        // On a bill with a payment number, typing a visible character into a figure box is stopped
        // right away. The money box is excepted, and so are keys without text, such as the arrows.
        if (edit && edit->property("tag").toInt() >= 10 && edit->property("tag").toInt() <= 102 && edit != money_edit &&
            !k->text().isEmpty() && k->text().at(0).isPrint() && !NetPayNumber.isEmpty() && RowsLocked())
            return true;
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(Watched, Event);
}

// Receives what no edit has used, including the keys the grid hands on. Without a focus context a
// key gets its general meaning. Escape closes through close(), so the questions of CanClose are
// asked.
void TfrmBillRetail::keyPressEvent(QKeyEvent* k)
{
    retail::TTillKeyContext c;
    c.Option112 = GetSysConfig(112);
    if (RunCommand(retail::MatchTillKey(k->key(), k->modifiers(), c)))
        return;
    if (k->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(k);
}

// =====================================================================================================
// closing
// =====================================================================================================

bool TfrmBillRetail::CanClose()
{
    // A wallet's amount holds the bill as the library's pay id does.
    const QString paid = NetPayNumber.trimmed().isEmpty() && WalletPaid() ? QStringLiteral("wallet") : NetPayNumber;
    // The decision depends on the mode, the type, the payment and on whether there are rows; the
    // switch below only carries it out.
    switch (retail::RetailCloseStep(OpenMode, BillType, paid, HasBillRows(MainGrid, Rows))) {
    case retail::TCloseStep::Close: return true;
    case retail::TCloseStep::RefuseMobilePaid:
        ShowMsg(QStringLiteral("提示"), QString::fromUtf8(retail::kMobilePaidCloseText));
        return false;
    case retail::TCloseStep::AskSave: {
        if (Loaded && LineDisplay)
            LineDisplay->ShowValue(lblChange->text(), 4);
        const TAnswer a = AskYesNoCancel(QStringLiteral("单据处理"), QStringLiteral("是否保存录入的数据？按 ESC 取消。"), QString(),
                                         QStringLiteral("question"));
        if (a == TAnswer::Cancel)
            return false;
        if (a == TAnswer::Yes) {
            // Stored, the till closes; refused or failed, it stays with the bill.
            if (!tbSave->isEnabled() || SaveBill() <= 0)
                return false;
        } else {
            // The cashier gives the bill up, so a recalled one must not remain to be sold again.
            releaseTakenBill();
        }
        return offerHungUpBills();
    }
    case retail::TCloseStep::OfferHungUp: return offerHungUpBills();
    }
    return true;
}

// True lets the till close. No bills held, or a count that failed, gives no reason to ask.
bool TfrmBillRetail::offerHungUpBills()
{
    const int n = CountHangUpBills(BillType);
    if (n <= 0)
        return true;
    if (Ask(QStringLiteral("单据处理"), QStringLiteral("您还有 %1 张挂起的零售单未处理，选确定打开挂单查询,选取消强制退出?").arg(n),
            QStringLiteral("myokcancel")) != TAnswer::Yes)
        return true;
    // The window stays open; the recall runs once the close is over.
    QTimer::singleShot(0, this, [this] { tbOpenClick(); });
    return false;
}

// Every way of closing the window ends here. Unless the decision was already made, CanClose asks
// the cashier, and a refusal ignores the event and leaves the till as it was.
void TfrmBillRetail::closeEvent(QCloseEvent* Event)
{
    if (!m_closeDecided && !CanClose()) {
        Event->ignore();
        return;
    }
    // Set before the modal run ends, so that eventFilter skips the checks of the edits losing
    // their focus.
    m_closing = true;
    ShowTaskbar(true);
    if (BillFormServices.RefreshOfflineBasicData)
        BillFormServices.RefreshOfflineBasicData();
    Event->accept();
    // The modal run ends here (QDialog's own close would come back through reject()).
    QDialog::done(QDialog::Rejected);
}

// QDialog calls this for Escape and the like. Going through close() keeps a bill from being
// dropped without the questions of closeEvent.
void TfrmBillRetail::reject() { close(); }

// =====================================================================================================
// opening, the shortcut list, power
// =====================================================================================================

void OpenRetailBill(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback)
{
    // The till that is already open, if there is one. It becomes the parent of the new one and is
    // put back at the end, so a return opened from a sale leads back to that sale.
    TfrmBillRetail* outer = BillRetailForm;
    QWidget* parent = outer ? static_cast<QWidget*>(outer) : QApplication::activeWindow();
    auto form = std::make_unique<TfrmBillRetail>(parent);
    BillRetailForm = form.get();
    form->EditPrice->setText(QStringLiteral("0"));
    form->EditDisPrice->setText(QStringLiteral("0"));
    form->BillCallback = Callback;
    // Doesn't return until the till has been closed, or at once if the bill could not be shown.
    form->ShowBill(BillType, BillID, SubMode, Mode);
    // The form is deleted before the pointer is put back. Its destructor clears BillRetailForm
    // when it still points to it, and in the other order the local variable and the global one
    // would disagree for the time of the destructor.
    form.reset();
    BillRetailForm = outer;
}

void ShowRetailShortcuts()
{
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("frmMemoMessageDlg"));
    d.setWindowTitle(QStringLiteral("零售快捷键一览"));
    auto* l = new QVBoxLayout(&d);
    auto* memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    memo->setFont(mono);
    memo->setPlainText(retail::RetailShortcutLines().join(QLatin1Char('\n')));
    l->addWidget(memo);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("打　印"), &d);
    print->setObjectName(QStringLiteral("btnPrint"));
    QObject::connect(print, &QPushButton::clicked, &d, [] {
        ShowMsg(QStringLiteral("提示"), NotAvailableMessage(QStringLiteral("打印")), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    });
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"), &d);
    exit->setObjectName(QStringLiteral("bbExit"));
    QObject::connect(exit, &QPushButton::clicked, &d, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(exit);
    l->addLayout(buttons);
    d.resize(360, 620);
    // The request carries the title and the full text, so a scripted run can check them without
    // showing the window. The dialog lives on this function's stack and is passed by reference,
    // hence the call must finish in here.
    seam::ModalRequest req{QStringLiteral("ShowRetailShortcuts"), d.windowTitle(), memo->toPlainText(), QString(), QString(), {}};
    seam::askModal(req, [&d] { return QVariant(d.exec()); });
}

bool ShutDownWindows()
{
    if (PowerOffProc)
        return PowerOffProc();
    // logind powers the machine off for a user its policy allows; a refusal is shown.
    QProcess p;
    p.start(QStringLiteral("busctl"), {QStringLiteral("call"), QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"), QStringLiteral("b"),
                                        QStringLiteral("true")});
    // Fails if busctl can't be started, takes longer than ten seconds or reports an error; the
    // cashier then sees a message and the till goes on.
    if (!p.waitForFinished(10000) || p.exitCode() != 0) {
        ShowMsg(QStringLiteral("PowerOff() Failed"), QStringLiteral("Exit Error"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    return true;
}
