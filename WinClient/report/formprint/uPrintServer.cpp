/*
 * Polls the server for unprinted bills and hands each one to OpenBillProc for printing. The
 * settings dialog is also the running state: BuildQuery reads its controls directly, even while it
 * is hidden, and LoadSettings and SaveSettings move those controls from and to the client settings
 * and start or stop the timer. The bill types have to be in the list before LoadSettings runs,
 * because the stored choice goes by list position. Two sets of bill keys, held in memory only,
 * keep a bill from being handed over twice by the same dialog.
 */
#include "uPrintServer.h"
#include "LxPrinter.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAppServer.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uSysIdentity.h"
#include "uSysHelpers.h"
#include "uSysPublic_Business.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("PrintServerSetup");
// A QPointer turns null when the dialog is destroyed, so ShowPrintServerSet would then create a
// new one instead of using a dead pointer.
QPointer<TfrmEditPrintServerSet> g_dialog;

// Runs a query through the session and fetches its rows into ds; false when it gave none.
bool runQuery(const QString& sql, TClientDataSet& ds)
{
    if (!DataModule1)
        return false;
    // Starting at -1 makes a call that leaves the result unset count as a failure.
    int result = -1;
    if (!DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) || result < 0)
        return false;
    // The data set is given no SQL of its own: it fetches through the provider after ExecSQL has
    // run the query, so the two steps must keep this order.
    ds.ProviderName = QStringLiteral("QueryProvider2");
    ds.RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(&ds);
}

QButtonGroup* radioGroup(QWidget* owner, QVBoxLayout* lay, const QString& title, const QStringList& items, const char* name)
{
    auto* box = new QGroupBox(title, owner);
    box->setObjectName(QString::fromLatin1(name));
    auto* h = new QHBoxLayout(box);
    auto* g = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        // The button id equals the item's position. That id is what SaveSettings stores and
        // BuildQuery tests, so reordering the captions changes the meaning of saved settings.
        g->addButton(b, i);
        h->addWidget(b);
    }
    // The first choice is checked from the start, so checkedId() gives a real id. The item list
    // must not be empty, or there would be no button 0 to check.
    g->button(0)->setChecked(true);
    lay->addWidget(box);
    return g;
}
} // namespace

TfrmEditPrintServerSet::TfrmEditPrintServerSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditPrintServerSet"));
    setWindowTitle(QStringLiteral("自动打印服务器"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("选择需要打印的单据类型"), this));
    clbBillTypeList = new QListWidget(this);
    clbBillTypeList->setObjectName(QStringLiteral("clbBillTypeList"));
    clbBillTypeList->setViewMode(QListView::ListMode);
    clbBillTypeList->setFlow(QListView::LeftToRight);
    // Flowing left to right with wrapping lays the types out in columns of 150 pixels, about four
    // at the minimum width of 620.
    clbBillTypeList->setWrapping(true);
    clbBillTypeList->setGridSize(QSize(150, 22));
    clbBillTypeList->setMinimumSize(620, 200);
    lay->addWidget(clbBillTypeList);
    auto* allRow = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("全选"), this);
    auto* none = new QPushButton(QStringLiteral("全消"), this);
    allRow->addWidget(all);
    allRow->addWidget(none);
    allRow->addStretch();
    lay->addLayout(allRow);
    // The two slots below keep their own copies of this lambda, since the local one is gone once
    // the constructor returns.
    auto checkAll = [this](bool on) {
        for (int i = 0; i < clbBillTypeList->count(); ++i)
            clbBillTypeList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(all, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    cbxStartPrintServer = new QCheckBox(QStringLiteral("启动后台自动打印服务器，及时打印新录入单据。"), this);
    cbxStartPrintServer->setObjectName(QStringLiteral("cbxStartPrintServer"));
    cbxStartPrintServer->setStyleSheet(QStringLiteral("color: red"));
    lay->addWidget(cbxStartPrintServer);
    rgpDraftBill = radioGroup(this, lay, QString(), {QStringLiteral("所有单据"), QStringLiteral("过账单据"), QStringLiteral("草稿单据")}, "rgpDraftBill");
    rgpPhoneBill = radioGroup(this, lay, QString(), {QStringLiteral("所有系统"), QStringLiteral("电脑制单"), QStringLiteral("手机制单")}, "rgpPhoneBill");
    lblSkipped = new QLabel(this);
    lblSkipped->setObjectName(QStringLiteral("lblSkipped"));
    lblSkipped->setWordWrap(true);
    lblSkipped->hide();
    lay->addWidget(lblSkipped);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Saving also starts or stops the timer, so the new choice takes effect as the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        SaveSettings();
        accept();
    });
    // Cancel leaves everything as saved: the controls go back and the server keeps its state.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        LoadSettings();
        reject();
    });
    lay->addWidget(buttons);
    TimerAutoPrint = new QTimer(this);
    TimerAutoPrint->setObjectName(QStringLiteral("TimerAutoPrint"));
    TimerAutoPrint->setInterval(10000);
    connect(TimerAutoPrint, &QTimer::timeout, this, [this] { TimerAutoPrintTimer(); });
    // The order matters: the types must be listed before LoadSettings can tick them, and the timer
    // must exist because LoadSettings starts or stops it.
    loadBillTypes();
    LoadSettings();
}

TfrmEditPrintServerSet::~TfrmEditPrintServerSet() { TimerAutoPrint->stop(); }

bool TfrmEditPrintServerSet::loadBillTypes()
{
    // After one successful read the list is kept for the dialog's life. After a failed read it is
    // empty and the flag stays false, so a later call tries again.
    if (m_billTypesLoaded)
        return true;
    clbBillTypeList->clear();
    TClientDataSet ds(nullptr, QStringLiteral("DataSetSQL"));
    if (!runQuery(QStringLiteral("Select BillType, LongName From AAAAABQ WHERE NodeSum = 0"), ds))
        return false;
    // A query that succeeds with no rows still counts as loaded.
    m_billTypesLoaded = true;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto* item = new QListWidgetItem(ds.FieldValues(QStringLiteral("LongName")).toString(), clbBillTypeList);
        // The type number travels with the item; BuildQuery takes it from here, while the saved
        // choice uses only the item's position.
        item->setData(Qt::UserRole, ds.FieldValues(QStringLiteral("BillType")).toInt());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return true;
}

void TfrmEditPrintServerSet::LoadSettings()
{
    // Only the exact text "True" turns the server on; a missing key or other text leaves it off.
    cbxStartPrintServer->setChecked(ReadClientIni(QStringLiteral("StartPrintServer"), QStringLiteral("False"), kSection) ==
                                    QLatin1String("True"));
    auto index = [](const QString& key) {
        bool ok = false;
        const int v = ReadClientIni(key, QStringLiteral("0"), kSection).toInt(&ok);
        // Text that is no number, or a number outside 0..2, falls back to 0, the unfiltered
        // choice: "7" and "x" both give 0. Without this, button() would return null for an unknown
        // id and the calls below would crash.
        return ok && v >= 0 && v <= 2 ? v : 0;
    };
    rgpDraftBill->button(index(QStringLiteral("PrintDraftBill")))->setChecked(true);
    rgpPhoneBill->button(index(QStringLiteral("PrintPhoneBill")))->setChecked(true);
    const QString chosen = ReadClientIni(QStringLiteral("PrintBillType"), QString(), kSection);
    // One character stands for each list position: "101" ticks the first and third items. Items
    // beyond the end of a shorter string are left unticked.
    for (int i = 0; i < clbBillTypeList->count(); ++i)
        clbBillTypeList->item(i)->setCheckState(i < chosen.size() && chosen[i] == QLatin1Char('1') ? Qt::Checked : Qt::Unchecked);
    if (cbxStartPrintServer->isChecked())
        TimerAutoPrint->start();
    else
        TimerAutoPrint->stop();
}

void TfrmEditPrintServerSet::SaveSettings()
{
    WriteClientIni(QStringLiteral("StartPrintServer"), cbxStartPrintServer->isChecked() ? QStringLiteral("True") : QStringLiteral("False"), kSection);
    WriteClientIni(QStringLiteral("PrintDraftBill"), QString::number(rgpDraftBill->checkedId()), kSection);
    WriteClientIni(QStringLiteral("PrintPhoneBill"), QString::number(rgpPhoneBill->checkedId()), kSection);
    // The chosen types are kept by list position: without the list the stored choice stays.
    if (m_billTypesLoaded) {
        QString chosen;
        // With four types and the first and third ticked this builds "1010", the form LoadSettings
        // reads back.
        for (int i = 0; i < clbBillTypeList->count(); ++i)
            chosen += clbBillTypeList->item(i)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
        WriteClientIni(QStringLiteral("PrintBillType"), chosen, kSection);
    }
    // Calling start() on a running timer restarts its interval, so the next tick comes ten seconds
    // after saving.
    if (cbxStartPrintServer->isChecked())
        TimerAutoPrint->start();
    else
        TimerAutoPrint->stop();
}

QString TfrmEditPrintServerSet::BuildQuery(const QString& businessDate) const
{
    // The date comes from the session, the rest from fixed choices and integer bill types. The
    // store marks every bill 'F' and both halves of a reversal 'T', so neither half prints.
    QString c = QStringLiteral(" AND OldAbolish = 'F' AND PrintCount = 0 And Date >='") + businessDate + QStringLiteral("' ");
    // Choice 0 adds no condition, so posted bills and drafts both pass; the same holds for the
    // phone choice below.
    if (rgpDraftBill->checkedId() == 1)
        c += QStringLiteral(" And Draft = 2");
    else if (rgpDraftBill->checkedId() == 2)
        c += QStringLiteral(" And Draft = 1");
    if (rgpPhoneBill->checkedId() == 1)
        c += QStringLiteral(" And IsMobileBill = 0");
    else if (rgpPhoneBill->checkedId() == 2)
        c += QStringLiteral(" And IsMobileBill = 1");
    // The leading 0 keeps the list valid SQL when nothing is ticked. Types 3 and 5 give "In
    // (0,3,5)", and no ticks give "In (0)".
    c += QStringLiteral(" AND BillType In (0");
    for (int i = 0; i < clbBillTypeList->count(); ++i)
        if (clbBillTypeList->item(i)->checkState() == Qt::Checked)
            c += QLatin1Char(',') + QString::number(clbBillTypeList->item(i)->data(Qt::UserRole).toInt());
    c += QStringLiteral(") ");
    // The same conditions go on both halves of the union. They begin with AND, which is why the
    // first half needs the dummy 1 = 1. BillLib tells the dispatcher where a bill came from: 'D'
    // or 'B' by its Draft value in the first table, 'O' for the second.
    return QStringLiteral(" SELECT BillID, BillType, CASE WHEN Draft = 2 THEN 'D' ELSE 'B' END AS BillLib FROM AAAAABG WHERE 1 = 1 ") + c +
           QStringLiteral(" UNION ALL  SELECT BillID, BillType, 'O' As BillLib FROM AAAAABJ WHERE Draft = 0 ") + c;
}

void TfrmEditPrintServerSet::TimerAutoPrintTimer()
{
    // The timer rests while a tick works, so a dialog or event loop opened during printing cannot
    // start a second tick inside the first.
    TimerAutoPrint->stop();
    struct Again
    {
        TfrmEditPrintServerSet* f;
        // The destructor runs on each way out, including the early returns below, so a failed
        // query does not end the polling. It looks at the check box at that moment, so a server
        // switched off during the tick stays off.
        ~Again()
        {
            if (f->cbxStartPrintServer->isChecked())
                f->TimerAutoPrint->start();
        }
    } again{this};
    if (!DataModule1)
        return;
    QString date;
    GetLoginDateText(date);
    // Without a login date the current date is used, in the form the query compares with.
    if (date.isEmpty())
        date = seam::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    TClientDataSet ds(nullptr, QStringLiteral("DataSetSQL"));
    if (!runQuery(BuildQuery(date), ds))
        return;
    // Nobody sits at the print server to answer where each PDF went: the work log says it.
    struct QuietPdf
    {
        // The previous handler is put back by the destructor, so PDFs printed by hand after the
        // tick are reported as before.
        std::function<void(const QString&)> saved = LxPdfWrittenProc;
        QuietPdf()
        {
            LxPdfWrittenProc = [](const QString& file) {
                WriteWorkLog(QStringLiteral("自动打印服务器"), QStringLiteral("打印"), QStringLiteral("已打印到PDF文件：") + file);
            };
        }
        ~QuietPdf() { LxPdfWrittenProc = saved; }
    } quiet;
    // The rows are copied out before the first bill is opened, so the printing loop does not
    // depend on the data set's cursor.
    QList<std::tuple<int, int, QChar>> bills;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString lib = ds.FieldValues(QStringLiteral("BillLib")).toString();
        bills.append(std::make_tuple(ds.FieldValues(QStringLiteral("BillType")).toInt(), ds.FieldValues(QStringLiteral("BillID")).toInt(),
                                     lib.isEmpty() ? QLatin1Char('B') : lib.at(0)));
    }
    for (const auto& [type, id, lib] : bills) {
        const QPair<int, int> key{type, id};
        if (m_skipped.contains(key))
            continue;
        // A bill handed over before and still unprinted failed: leave it for the rest of the
        // session instead of reopening it every ten seconds.
        const bool ok = !m_handed.contains(key) && OpenBillProc && OpenBillProc(nullptr, type, id, lib, QLatin1Char('P'), 0, {});
        // Recorded on success as well as failure. A bill printed on the first tick normally drops
        // out of the query; if it comes back with PrintCount still 0, its key is found here, ok
        // becomes false and it moves to the skipped set.
        m_handed.insert(key);
        if (!ok) {
            // Once in this set a bill is passed over at the top of the loop, so it is logged a
            // single time.
            m_skipped.insert(key);
            WriteWorkLog(QStringLiteral("自动打印服务器"), QStringLiteral("打印"),
                         QStringLiteral("单据未能自动打印，本次登录不再重试：单据类型%1，单据号%2").arg(type).arg(id));
            showSkipped();
        }
    }
}

void TfrmEditPrintServerSet::showSkipped()
{
    QStringList lines;
    for (const auto& k : m_skipped)
        lines << QStringLiteral("单据类型%1 单据号%2").arg(k.first).arg(k.second);
    // A QSet has no fixed order, so sorting keeps the list from jumping about between updates. The
    // sort is by text, which puts number 10 before 9.
    lines.sort();
    lblSkipped->setText(QStringLiteral("以下单据未能自动打印，本次登录不再重试：\n") + lines.join(QLatin1Char('\n')));
    lblSkipped->setVisible(!lines.isEmpty());
}

TfrmEditPrintServerSet* PrintServerDialog() { return g_dialog; }

int ShowPrintServerSet(bool show)
{
    // Creating the dialog is enough to start the server, because its constructor loads the
    // settings and the timer with them. That is what a call with show false is for.
    if (!g_dialog)
        g_dialog = new TfrmEditPrintServerSet;
    if (!show)
        return -1;
    // A dialog whose bill types could not be read is not shown: its choices would be saved over
    // the stored ones. The list is read again first, the connection may be back.
    if (!g_dialog->billTypesLoaded()) {
        // A successful reload also runs LoadSettings, so the stored ticks are back on the new
        // items before the dialog opens.
        if (!g_dialog->reloadBillTypes()) {
            CheckResultCode(QueryFailedCode);
            return -1;
        }
    }
    seam::ModalRequest req{QStringLiteral("PrintServerSet"), g_dialog->windowTitle(), QString(), QString(), QString(), {}};
    if (seam::askModal(req, [] { return QVariant(g_dialog->exec()); }).toInt() != QDialog::Accepted)
        return -1;
    return g_dialog->cbxStartPrintServer->isChecked() ? 0 : 1;
}
