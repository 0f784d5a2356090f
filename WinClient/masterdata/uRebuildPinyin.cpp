/*
 * Recomputes the search codes of the ticked master-data kinds, one table after another. For each
 * kind Rebuild reads ids and names into memory, has UpdateBatch turn them into one SQL text and
 * sends that back to the server. A failed kind is noted and the next one still runs. The work
 * happens on the interface thread, so the form locks its controls first and calls processEvents
 * between steps to repaint.
 */
#include "uRebuildPinyin.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uPinyin.h"
#include "uShowMsg.h"
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pinyin {

// Built once and kept for the program's life, so the returned reference stays valid. The order
// matters: the form adds one list row per entry, and Rebuild uses the row number as an index into
// this vector. Each table listed must have the columns SelfID, LongName and Bopomofo.
const std::vector<std::pair<QString, QString>>& RebuildKinds()
{
    static const std::vector<std::pair<QString, QString>> kinds{
        {QStringLiteral("会计科目"), QStringLiteral("AAAAAAC")},     {QStringLiteral("商品资料"), QStringLiteral("AAAAAFT")},
        {QStringLiteral("往来单位"), QStringLiteral("AAAAABY")},     {QStringLiteral("职员资料"), QStringLiteral("AAAAADG")},
        {QStringLiteral("仓库资料"), QStringLiteral("AAAAAEO")},     {QStringLiteral("地区资料"), QStringLiteral("AAAAAAJ")},
        {QStringLiteral("部门资料"), QStringLiteral("AAAAABS")},     {QStringLiteral("代收代付"), QStringLiteral("AAAAADM")},
        {QStringLiteral("摘要信息"), QStringLiteral("AAAAAFF")},     {QStringLiteral("分类客户信息"), QStringLiteral("AAAAACG")},
        {QStringLiteral("运货单位"), QStringLiteral("AAAAACL")}};
    return kinds;
}

QString ReadStatement(const QString& Table, bool OnlyEmpty)
{
    return QStringLiteral("Select SelfID, LongName From ") + Table + (OnlyEmpty ? QStringLiteral(" Where Bopomofo = ''") : QString());
}

namespace {
// Takes its argument by value because replace changes the string in place. O'Neil becomes
// 'O''Neil', which SQL reads back as the original name.
QString literal(QString s)
{
    return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
} // namespace

// For a record with id 00001 in AAAAAFT whose computed code is ABC, this adds: Update AAAAAFT Set
// Bopomofo = 'ABC' Where SelfID = '00001'; and a line break. An empty record list gives an empty
// text, which Rebuild avoids sending.
QString UpdateBatch(const QString& Table, const std::vector<std::pair<QString, QString>>& Records)
{
    QString sql;
    for (const auto& [id, name] : Records)
        sql += QStringLiteral("Update ") + Table + QStringLiteral(" Set Bopomofo = ") + literal(GetPinYinCode(name))
               + QStringLiteral(" Where SelfID = ") + literal(id) + QStringLiteral(";\n");
    return sql;
}

} // namespace pinyin

TfrmBasicInfoBatchCreatePY::TfrmBasicInfoBatchCreatePY(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoBatchCreatePY"));
    setWindowTitle(QStringLiteral("重新生成基本信息的拼音码"));
    auto* root = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("根据基本信息的全名重新生成拼音码（助记码），用于录入单据时快速查找基本信息。\n"
                                           "从Excel或其它软件导入的基本信息缺少拼音码时，请在此重新生成。"),
                            this);
    note->setWordWrap(true);
    root->addWidget(note);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // Rows are appended in the order of RebuildKinds and must stay in it, because Rebuild matches
    // them by position.
    for (const auto& [caption, table] : pinyin::RebuildKinds()) {
        auto* item = new QListWidgetItem(caption, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    root->addWidget(CheckListBox1, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("只更新拼音为空的信息"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    root->addWidget(CheckBox1);
    lblContents = new QLabel(QStringLiteral("基本信息拼音设置"), this);
    lblContents->setObjectName(QStringLiteral("lblContents"));
    root->addWidget(lblContents);
    UpdateProgress = new QProgressBar(this);
    UpdateProgress->setObjectName(QStringLiteral("UpdateProgress"));
    // A provisional length; Rebuild replaces it with the record count of each kind once that is
    // known.
    UpdateProgress->setMaximum(800);
    UpdateProgress->setVisible(false);
    root->addWidget(UpdateProgress);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(bbAll, "bbAll", QStringLiteral("全部选择"));
    button(bbNoAll, "bbNoAll", QStringLiteral("全部取消"));
    buttons->addStretch(1);
    button(bbYes, "bbYes", QStringLiteral("确定"));
    button(bbCancel, "bbCancel", QStringLiteral("取消"));
    root->addLayout(buttons);
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("QueryProvider2");

    // The bar moves with time while a rebuild runs and stops ten steps short of its end.
    m_pace = new QTimer(this);
    // The bar shows elapsed time, not records done. With a maximum of 50 it stops at 40, and with
    // 10 or less it does not move. The timer can fire only while events are being processed.
    m_pace->setInterval(30);
    connect(m_pace, &QTimer::timeout, this, [this] {
        if (UpdateProgress->value() < UpdateProgress->maximum() - 10)
            UpdateProgress->setValue(UpdateProgress->value() + 1);
    });
    connect(bbAll, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(Qt::Checked);
    });
    connect(bbNoAll, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    });
    connect(bbYes, &QPushButton::clicked, this, [this] { bbYesClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 420);
    FormCreate();
}

// Cancel and OK are disabled as well, since Rebuild processes events midway and a click could
// otherwise close the form or start a second run inside the first. The bar stays visible
// afterwards; only its timer stops.
void TfrmBasicInfoBatchCreatePY::setBusy(bool Busy)
{
    for (QWidget* w : std::initializer_list<QWidget*>{CheckListBox1, CheckBox1, bbYes, bbCancel, bbAll, bbNoAll})
        w->setEnabled(!Busy);
    if (Busy) {
        UpdateProgress->setVisible(true);
        m_pace->start();
    } else
        m_pace->stop();
}

// Goes through the rows in order and collects the captions of failed kinds in Failed, which is
// cleared first. Kinds already written stay written when a later one fails. With no row ticked
// nothing fails, so the result is true.
bool TfrmBasicInfoBatchCreatePY::Rebuild(QStringList& Failed)
{
    Failed.clear();
    const auto& kinds = pinyin::RebuildKinds();
    for (int i = 0; i < CheckListBox1->count() && i < int(kinds.size()); ++i) {
        if (CheckListBox1->item(i)->checkState() != Qt::Checked)
            continue;
        const auto& [caption, table] = kinds[size_t(i)];
        lblContents->setText(QStringLiteral("正在设置") + caption + QStringLiteral("..."));
        // Lets the new caption be painted before the server calls below hold up the thread.
        QApplication::processEvents();
        // The data set is shared by all kinds, so what the previous one left in it is cleared
        // first.
        BasicDataSet->Close();
        BasicDataSet->Params.Clear();
        int result = -1;
        // Reading takes two steps: ExecSQL runs the select and must answer exactly 0, then
        // BasicDataSet is opened to fetch the rows. The update further down is less strict and
        // accepts any result that is not negative.
        if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, pinyin::ReadStatement(table, CheckBox1->isChecked()), Var(result))
            || result != 0) {
            Failed.append(caption);
            continue;
        }
        BasicDataSet->RemoteServer = DataModule1->ComConnect;
        if (!DataModule1->TryOpen(BasicDataSet)) {
            Failed.append(caption);
            continue;
        }
        // The rows are copied out so that the data set can be closed before the same table is
        // updated.
        std::vector<std::pair<QString, QString>> records;
        for (BasicDataSet->First(); !BasicDataSet->Eof(); BasicDataSet->Next())
            records.emplace_back(BasicDataSet->FieldByName(QStringLiteral("SelfID"))->AsString(),
                                 BasicDataSet->FieldByName(QStringLiteral("LongName"))->AsString());
        BasicDataSet->Close();
        UpdateProgress->setMaximum(int(records.size()));
        // A kind without matching records counts as done, for instance when only empty codes are
        // wanted and none are empty.
        if (records.empty())
            continue;
        // All records of a kind in one batch: it is written whole or not at all.
        result = -1;
        if (!DataModule1->TryCall(disp::ExecSQL, pinyin::UpdateBatch(table, records), Var(result)) || result < 0)
            Failed.append(caption);
        QApplication::processEvents();
    }
    lblContents->setText(QStringLiteral("设置完毕！"));
    return Failed.isEmpty();
}

// The controls are released before the message appears. After a failure the form stays open with
// its ticks, so the user can try again.
void TfrmBasicInfoBatchCreatePY::bbYesClick()
{
    setBusy(true);
    QStringList failed;
    const bool ok = Rebuild(failed);
    setBusy(false);
    if (ok) {
        // Set before accept because ShowRebuildPinyin returns this flag and ignores the result of
        // exec.
        Result = true;
        ShowMsg(QStringLiteral("提示信息！"), QStringLiteral("设置成功！"), QStringLiteral("myok"));
        accept();
    } else {
        ShowMsg(QStringLiteral("提示信息！"),
                QStringLiteral("设置失败！以下基本信息的拼音码未能更新：") + failed.join(QStringLiteral("、")), QStringLiteral("myok"));
    }
}

bool ShowRebuildPinyin()
{
    TfrmBasicInfoBatchCreatePY f;
    f.exec();
    return f.Result;
}
