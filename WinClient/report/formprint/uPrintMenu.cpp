/*
 * Builds a form's print menu and the setup dialog that edits the settings behind it. A click
 * reaches MenuClick, which tells the items apart by object name, asks OnBeforePrint, lets run()
 * hand the action to PrintFormReport and then reports to OnAfterPrint. The chosen style is a
 * 1-based number in m_style, read from the settings file when the menu pops up and written back
 * when a style is picked. Style names, count and choice sit in a section named by the form's
 * caption key, while a few switches sit in one section shared by the forms.
 */
#include "uPrintMenu.h"
#include "uFormPrint.h"
#include "uDataModule.h"
#include "uIniFile.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kShared = QStringLiteral("打印公用设置");
QString defaultStyleName(int n) { return QStringLiteral("打印样式（%1）").arg(n); }
constexpr int kMaxStyles = 99;
} // namespace

QStringList PrintStyleNames(const QString& key)
{
    QStringList names;
    // Without a settings file a form gets five default styles, the same number a missing
    // PrintMenuCount gives.
    if (!QFile::exists(WinPrintFile())) {
        for (int i = 1; i <= 5; ++i)
            names << defaultStyleName(i);
        return names;
    }
    const TIniFile ini(WinPrintFile(), WinPrintStyle());
    // The stored count is held to 0..99: 150 reads as 99, and -3 reads as 0 and gives an empty
    // list.
    const int n = std::clamp(ini.ReadInteger(key, QStringLiteral("PrintMenuCount"), 5), 0, kMaxStyles);
    for (int i = 1; i <= n; ++i)
        names << ini.ReadString(key, QStringLiteral("MenuManner%1").arg(i), defaultStyleName(i));
    return names;
}

int PrintStyleIndex(const QString& key)
{
    if (!QFile::exists(WinPrintFile()))
        return 1;
    // Only the lower end is bounded here, so a stored 0 becomes 1. RebuildStyleMenu tests the
    // upper end before it ticks an item.
    return std::max(1, TIniFile(WinPrintFile(), WinPrintStyle()).ReadInteger(key, QStringLiteral("PrintMenuIndex"), 1));
}

TFormPrintMenu::TFormPrintMenu(QWidget* owner, TFormMode mode) : TPrintPopupMenu(owner), m_owner(owner)
{
    FormMode = mode;
    if (DataModule1)
        SotcketConnet = DataModule1->ComConnect;
    setObjectName(mode == fmBarCode ? QStringLiteral("pmBarCode") : QStringLiteral("PrintPopupMenu"));
    const struct { const char16_t* caption; const char* name; } items[] = {
        {u"开始打印", "MenuPrint"}, {u"打印预览", "MenuPreview"}, {u"样式设计", "MenuDesign"}};
    // The object names are what MenuClick dispatches on, so a renamed item needs the same change
    // there.
    for (const auto& it : items) {
        QAction* a = addAction(QString::fromUtf16(it.caption));
        a->setObjectName(QString::fromLatin1(it.name));
        connect(a, &QAction::triggered, this, [this, a] { MenuClick(a); });
    }
    addSeparator();
    QAction* resume = addAction(QStringLiteral("恢复默认"));
    resume->setObjectName(QStringLiteral("MenuResume"));
    connect(resume, &QAction::triggered, this, [this, resume] { MenuClick(resume); });
    m_select = addMenu(QStringLiteral("打印样式"));
    m_select->setObjectName(QStringLiteral("MenuSelect"));
    m_select->menuAction()->setObjectName(QStringLiteral("MenuSelect"));
    // The style list is rebuilt at each popup, so names and counts saved in the setup dialog show
    // up the next time the menu opens.
    connect(this, &QMenu::aboutToShow, this, [this] {
        RebuildStyleMenu();
        if (QFile::exists(WinPrintFile()))
            m_selectThenPrint = TIniFile(WinPrintFile(), WinPrintStyle()).ReadBool(kShared, QStringLiteral("SelectAfterPrint"), true);
    });
}

QWidget* TFormPrintMenu::form() const { return PrintFormOf(m_owner); }
QString TFormPrintMenu::key() const { return form() ? PrintCaptionKey(form()->windowTitle()) : QString(); }

void TFormPrintMenu::RebuildStyleMenu()
{
    // actions() returns a copy of the list, so removing while looping is allowed. deleteLater puts
    // off the deletion, so an action still delivering its signal is not destroyed under it.
    for (QAction* a : m_select->actions()) {
        m_select->removeAction(a);
        a->deleteLater();
    }
    const QStringList names = PrintStyleNames(key());
    for (int i = 0; i < names.size(); ++i) {
        QAction* a = m_select->addAction(names[i]);
        // Styles count from 1 and come first in the submenu, so an item's position plus one is its
        // style number. MenuClick relies on this order.
        a->setObjectName(QStringLiteral("MenuManner%1").arg(i + 1));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { MenuClick(a); });
    }
    m_select->addSeparator()->setObjectName(QStringLiteral("MenuManner_Split"));
    QAction* setup = m_select->addAction(QStringLiteral("打印菜单设置..."));
    setup->setObjectName(QStringLiteral("PrintMenu_Setup"));
    connect(setup, &QAction::triggered, this, [this, setup] { MenuClick(setup); });
    m_style = PrintStyleIndex(key());
    const QList<QAction*> all = m_select->actions();
    // The separator and the setup item are in the list too, but are not checkable. With five
    // styles, 6 and 7 fall on those two and 8 is out of range, so none of them ticks anything.
    if (m_style >= 1 && m_style <= all.size() && all[m_style - 1]->isCheckable())
        all[m_style - 1]->setChecked(true);
}

void TFormPrintMenu::run(unsigned char action)
{
    // The items are also reached without this menu popping up (the bill's print button holds
    // them too): a style never read yet is read now, or style 0 would name no template.
    if (m_style < 1)
        m_style = PrintStyleIndex(key());
    // m_finished is only ever raised here. MenuClick clears it before each action, so OnAfterPrint
    // gets the result of the current one.
    if (PrintFormReport(form(), action, m_style, PrintDataSets, PrintIDInfo, SotcketConnet, FormMode))
        m_finished = true;
}

// A null sender means a direct print with the stored style, as the barcode form's button does it.
// The other cases go by the sender's object name.
void TFormPrintMenu::MenuClick(QAction* sender)
{
    // A damaged settings file is neither read nor written over.
    if (!WinPrintFileUsable())
        return;
    const QString name = sender ? sender->objectName() : QString();
    // The separator's name also begins with "MenuManner", so it has to be excluded by its full
    // name.
    const bool styleItem = sender && m_select->actions().contains(sender) && name.startsWith(QLatin1String("MenuManner")) &&
                           name != QLatin1String("MenuManner_Split");
    if (styleItem) {
        // The style items form no exclusive group, so the old tick is cleared by hand. Clicking a
        // checkable item also toggles it, and setting the tick again keeps a repeated click on the
        // current style from clearing it.
        for (QAction* a : m_select->actions())
            a->setChecked(false);
        sender->setChecked(true);
        m_style = int(m_select->actions().indexOf(sender)) + 1;
        // The choice is stored before OnBeforePrint is asked, so it stays even when that hook then
        // refuses the action.
        TIniFile(WinPrintFile(), WinPrintStyle()).WriteInteger(key(), QStringLiteral("PrintMenuIndex"), m_style);
        if (!m_selectThenPrint)
            return;
    }
    // The hook comes before design, restore and setup as well as printing. When it refuses,
    // nothing runs and OnAfterPrint is not called.
    if (OnBeforePrint && !OnBeforePrint(this))
        return;
    m_finished = false;
    if (!sender) {
        // Rebuilding also reads m_style again from the file, so a direct print uses the stored
        // style even if the menu never popped up.
        RebuildStyleMenu();
        run(paPrint);
    } else if (name == QLatin1String("MenuResume")) {
        if (ShowMsg(QStringLiteral("提示"), QStringLiteral("此功能会把当前打印样式恢复为最初设计，请确认要恢复默认样式？"),
                    QStringLiteral("myokcancel")) == QLatin1String("myok"))
            run(paRestore);
    } else if (name == QLatin1String("MenuDesign")) {
        // When design is not allowed nothing opens, but OnAfterPrint is still called, with false.
        if (PrintIDInfo.DesignAllowed != 0)
            run(paDesign);
    } else if (name == QLatin1String("MenuPrint")) {
        run(paPrint);
    } else if (name == QLatin1String("MenuPreview")) {
        run(paPreview);
    } else if (styleItem) {
        run(paPreview);
    } else if (name == QLatin1String("PrintMenu_Setup")) {
        ShowPrintSetup(key(), form());
    }
    if (OnAfterPrint)
        OnAfterPrint(this, m_finished);
}

bool ShowPrintSetup(const QString& key, QWidget* parent)
{
    if (!WinPrintFileUsable())
        return false;
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("frmPrintSetup"));
    dlg.setWindowTitle(QStringLiteral("打印设置"));
    auto* lay = new QVBoxLayout(&dlg);
    auto* top = new QFormLayout;
    lay->addLayout(top);
    auto* count = new QSpinBox(&dlg);
    count->setObjectName(QStringLiteral("seCount"));
    count->setRange(1, kMaxStyles);
    QStringList names = PrintStyleNames(key);
    count->setValue(std::max(1, int(names.size())));
    top->addRow(QStringLiteral("打印样式数量:"), count);
    // Up to 99 style names: they scroll.
    auto* scroll = new QScrollArea(&dlg);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    scroll->setWidget(page);
    scroll->setMinimumHeight(200);
    lay->addWidget(scroll, 1);
    QList<QLineEdit*> edits;
    // Editors for all 99 names are made at once and only their rows are hidden. A name typed for
    // style 5 therefore survives lowering the count to 3 and raising it again.
    for (int i = 1; i <= kMaxStyles; ++i) {
        auto* e = new QLineEdit(i <= names.size() ? names[i - 1] : defaultStyleName(i), page);
        e->setObjectName(QStringLiteral("edtName%1").arg(i));
        edits << e;
        form->addRow(QStringLiteral("样式%1名称:").arg(i), e);
        form->setRowVisible(e, i <= count->value());
    }
    // Here i counts from 0, so i < n shows the same rows as the 1-based i <= count above.
    QObject::connect(count, &QSpinBox::valueChanged, &dlg, [form, edits](int n) {
        for (int i = 0; i < edits.size(); ++i)
            form->setRowVisible(edits[i], i < n);
    });
    const bool exists = QFile::exists(WinPrintFile());
    const TIniFile in(WinPrintFile(), WinPrintStyle());
    auto* cbSelect = new QCheckBox(QStringLiteral("选择打印样式后立即预览"), &dlg);
    cbSelect->setObjectName(QStringLiteral("cbSelectAfterPrint"));
    cbSelect->setChecked(!exists || in.ReadBool(kShared, QStringLiteral("SelectAfterPrint"), true));
    auto* cbInfo = new QCheckBox(QStringLiteral("单据打印商品详细信息"), &dlg);
    cbInfo->setObjectName(QStringLiteral("cbBillShowWareInfo"));
    cbInfo->setChecked(in.ReadBool(kShared, QStringLiteral("BillShowWareInfo"), false));
    auto* cbPhoto = new QCheckBox(QStringLiteral("单据打印商品图片"), &dlg);
    cbPhoto->setObjectName(QStringLiteral("cbBillShowWarePhoto"));
    cbPhoto->setChecked(in.ReadBool(kShared, QStringLiteral("BillShowWarePhoto"), false));
    lay->addWidget(cbSelect);
    lay->addWidget(cbInfo);
    lay->addWidget(cbPhoto);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addWidget(buttons);
    seam::ModalRequest req{QStringLiteral("PrintSetup"), dlg.windowTitle(), key, QString(), QString(), {}};
    if (seam::askModal(req, [&dlg] { return QVariant(dlg.exec()); }).toInt() != QDialog::Accepted)
        return false;
    TIniFile out(WinPrintFile(), WinPrintStyle());
    // With auto-save off the values are left for the single UpdateFile call below, whose result
    // decides between success and the error message.
    out.setAutoSave(false);
    out.WriteInteger(key, QStringLiteral("PrintMenuCount"), count->value());
    // Only names within the count are written. With a count of 3, a stored MenuManner4 is not
    // touched, and PrintStyleNames does not read past the count.
    for (int i = 0; i < count->value(); ++i)
        out.WriteString(key, QStringLiteral("MenuManner%1").arg(i + 1), edits[i]->text());
    out.WriteBool(kShared, QStringLiteral("SelectAfterPrint"), cbSelect->isChecked());
    out.WriteBool(kShared, QStringLiteral("BillShowWareInfo"), cbInfo->isChecked());
    out.WriteBool(kShared, QStringLiteral("BillShowWarePhoto"), cbPhoto->isChecked());
    if (!out.UpdateFile()) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("不能保存打印设置：") + out.lastError(), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    return true;
}
