// The till's ware menu: the ware-related queries about the current row, added under the grid's
// own items when the linked queries are switched on (item 139). Each item opens its query through
// the bill forms' one dispatcher; the four most used have keys of their own (Ctrl+W, Ctrl+J,
// Ctrl+G, Ctrl+R). The till is modal, so a query opens in a window of its own over it instead of
// a tab of the main window behind it.
#include "uBill_Retail.h"
#include "BillTypeKinds.h"
#include "uBillLinkedQuery.h"
#include "uEntryProcs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysPublic_BillTypes.h"
#include <QAction>
#include <QMenu>
#include <exception>

namespace {

// The menu's layout: a tag, 0 for a separator; a sub-menu opens with its caption and closes with -1.
struct TWareItem
{
    int Tag;
    const char* SubMenu;   // non-null: a sub-menu of this caption starts here (Tag unused)
    int Key;               // the item's shortcut (with Ctrl), 0 none
};

const TWareItem kWareMenu[] = {
    {6, nullptr, Qt::Key_W}, {8, nullptr, Qt::Key_J}, {2, nullptr, Qt::Key_G}, {32, nullptr, Qt::Key_R}, {0, nullptr, 0},
    {101, nullptr, 0}, {102, nullptr, 0}, {0, nullptr, 0},
    {0, "商品库存查询", 0}, {3, nullptr, 0}, {45, nullptr, 0}, {33, nullptr, 0}, {34, nullptr, 0}, {4, nullptr, 0}, {5, nullptr, 0},
    {35, nullptr, 0}, {36, nullptr, 0}, {7, nullptr, 0}, {37, nullptr, 0}, {38, nullptr, 0}, {14, nullptr, 0}, {-1, nullptr, 0},
    {0, "商品进货统计", 0}, {15, nullptr, 0}, {16, nullptr, 0}, {22, nullptr, 0}, {39, nullptr, 0}, {40, nullptr, 0}, {41, nullptr, 0},
    {-1, nullptr, 0},
    {0, "商品销售统计", 0}, {17, nullptr, 0}, {21, nullptr, 0}, {23, nullptr, 0}, {42, nullptr, 0}, {43, nullptr, 0}, {27, nullptr, 0},
    {44, nullptr, 0}, {-1, nullptr, 0},
    {0, nullptr, 0}, {29, nullptr, 0}, {25, nullptr, 0}, {0, nullptr, 0},
    {1, nullptr, 0}, {9, nullptr, 0}, {12, nullptr, 0}, {13, nullptr, 0}, {24, nullptr, 0}, {26, nullptr, 0}, {28, nullptr, 0},
    {0, nullptr, 0}, {30, nullptr, 0},
};

QString wareCaption(int Tag)
{
    for (const TLinkedQuery& q : LinkedQueries(TLinkedMenu::Ware))
        if (q.Tag == Tag)
            return q.Caption;
    return QString();
}

} // namespace

void TfrmBillRetail::SetupWareMenu()
{
    if (!GetSysConfig(139) || PopupMenu_MenuWare)
        return;
    PopupMenu_MenuWare = new QMenu(this);
    PopupMenu_MenuWare->setObjectName(QStringLiteral("PopupMenu_MenuWare"));
    QMenu* into = PopupMenu_MenuWare;
    for (const TWareItem& i : kWareMenu) {
        if (i.SubMenu) {
            into = PopupMenu_MenuWare->addMenu(QString::fromUtf8(i.SubMenu));
            continue;
        }
        if (i.Tag == -1) {
            into = PopupMenu_MenuWare;
            continue;
        }
        if (i.Tag == 0) {
            into->addSeparator();
            continue;
        }
        QAction* a = into->addAction(wareCaption(i.Tag));
        a->setObjectName(QStringLiteral("pmWare_%1").arg(i.Tag));
        a->setProperty("Tag", i.Tag);
        if (i.Tag == 30) {
            pm_Bill_67 = a;
            pm_Bill_67->setObjectName(QStringLiteral("pm_Bill_67"));
        }
        if (i.Key) {
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(i.Key)));
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);   // the key works while the menu is closed
        }
        const int tag = i.Tag;
        connect(a, &QAction::triggered, this, [this, tag] { runWareQuery(tag); });
    }
    QString name;
    GetBillTypeName(BillType, name);
    pm_Bill_67->setText(name + QStringLiteral("统计"));
    if (!billtypes::IsMoneyBill(BillType)) {
        GridPopupMenu->addSeparator();
        CopyMenuItems(GridPopupMenu, PopupMenu_MenuWare);
    }
}

void TfrmBillRetail::runWareQuery(int Tag)
{
    const int r = MainGrid->Row();
    const QString ware = r >= 1 && r < int(Rows.size()) ? Rows[size_t(r)].WareID : QString();
    // Over the modal till a tab of the main window would stay hidden behind it: the query gets a
    // window of its own, the till's child, which the till's modality lets the cashier use.
    const auto mdi = ShowMdiChildProc;
    ShowMdiChildProc = [this](QWidget* Form) {
        Form->setParent(this, Qt::Window);
        Form->setAttribute(Qt::WA_DeleteOnClose);
        Form->show();
        Form->raise();
        Form->activateWindow();
    };
    // A query that fails must not take the bill on screen with it.
    try {
        RunBillLinkedQuery(Tag, BillType, ware, ClientID, StockID, cell(BillColCode, r), cell(BillColName, r));
    } catch (const std::exception& e) {
        ShowMdiChildProc = mdi;
        ShowMsg(QStringLiteral("错误"), QStringLiteral("查询打开失败：") + QString::fromUtf8(e.what()), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return;
    }
    ShowMdiChildProc = mdi;
}
