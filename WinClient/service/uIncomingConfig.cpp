/*
 * Builds and runs a dialog with two separately saved settings pages. The options page is loaded
 * from the server for the operator's company and goes back through a server call, while the line
 * table lives in the client ini under keys that end in this machine's system drive serial. The
 * constructor loads both, and ShowIncomingConfig opens the dialog only if the server load left no
 * negative LoadResult. The grid is the working copy of the line table: edits stay there until
 * OKBtClick has checked every row and written the table.
 */
#include "uIncomingConfig.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uCallerIdMonitor.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uResultCode.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uVoiceBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("EquipmentConfig");
// A row counts as blank only when all three texts are empty after trimming. The check and the
// write both skip rows by this test, so a row that passes unchecked is never stored either.
bool blank(const TDeviceLine& l) { return l.Line.trimmed().isEmpty() && l.Serial.trimmed().isEmpty() && l.Telephone.trimmed().isEmpty(); }
} // namespace

int ChannelOfLine(const QString& Line)
{
    // Skips the two characters of the prefix and turns the one-based line number into a zero-based
    // channel: "线路3" gives "3", then 2. Empty text, another prefix or a tail that is not a number
    // gives -1.
    bool ok = false;
    const int n = Line.trimmed().mid(2).toInt(&ok);
    return Line.trimmed().startsWith(QStringLiteral("线路")) && ok ? n - 1 : -1;
}

// Returns the message for the first incomplete row, or an empty string when every row is either
// blank or has all three values. Duplicate lines are not looked for here; LineChosen refuses them
// at the moment of choosing.
QString CheckDeviceLines(const QList<TDeviceLine>& Rows)
{
    for (const TDeviceLine& r : Rows) {
        if (blank(r))
            continue;
        if (r.Line.trimmed().isEmpty())
            return QStringLiteral("设备线路是必选项！");
        if (r.Serial.trimmed().isEmpty())
            return QStringLiteral("设备序列号不能为空！");
        if (r.Telephone.trimmed().isEmpty())
            return QStringLiteral("电话号不能为空！");
    }
    return {};
}

void WriteDeviceTable(const QString& Key, const QList<TDeviceLine>& Rows)
{
    // Counts the rows written, not the rows seen, so blank rows leave no gap in the numbering: a
    // filled row, a blank one and another filled one are stored as 0 and 1, with a count of 2.
    int i = 0;
    for (const TDeviceLine& r : Rows) {
        if (blank(r))
            continue;
        WriteClientIni(QStringLiteral("Line_%1_%2").arg(i).arg(Key), r.Line.trimmed(), kSection);
        WriteClientIni(QStringLiteral("SerialNo_%1_%2").arg(i).arg(Key), r.Serial.trimmed(), kSection);
        WriteClientIni(QStringLiteral("Tel_%1_%2").arg(i).arg(Key), r.Telephone.trimmed(), kSection);
        ++i;
    }
    WriteClientIni(QStringLiteral("POST_COUNT_") + Key, QString::number(i), kSection);
}

TfrmIncomingConfig::TfrmIncomingConfig(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setWindowTitle(QStringLiteral("电话盒设置"));
    auto* top = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    top->addWidget(Pages);

    auto* basic = new QWidget(Pages);
    auto* bl = new QVBoxLayout(basic);
    auto* group = new QGroupBox(QStringLiteral("参数设置"), basic);
    auto* gl = new QVBoxLayout(group);
    RadioBtAutoGet = new QRadioButton(QStringLiteral("来电自动接听"), group);
    RadioBtIncomingMsg = new QRadioButton(QStringLiteral("来电弹出提示"), group);
    // This choice stands when the company has no stored options, since the load below then changes
    // nothing.
    RadioBtIncomingMsg->setChecked(true);
    CheckBoxRecord = new QCheckBox(QStringLiteral("接听电话时开始录音"), group);
    CheckBoxBlacklist = new QCheckBox(QStringLiteral("启用黑名单设置"), group);
    for (QWidget* w : {static_cast<QWidget*>(RadioBtAutoGet), static_cast<QWidget*>(RadioBtIncomingMsg), static_cast<QWidget*>(CheckBoxRecord),
                       static_cast<QWidget*>(CheckBoxBlacklist)})
        gl->addWidget(w);
    bl->addWidget(group);
    auto* bb = new QHBoxLayout;
    SaveBt = new QPushButton(QStringLiteral("保存(&S)"), basic);
    CloseBt = new QPushButton(QStringLiteral("关闭"), basic);
    bb->addStretch();
    bb->addWidget(SaveBt);
    bb->addWidget(CloseBt);
    bl->addLayout(bb);
    Pages->addTab(basic, QStringLiteral("基本设置"));

    auto* lines = new QWidget(Pages);
    auto* ll = new QVBoxLayout(lines);
    MainGrid = new QTableWidget(0, 4, lines);
    MainGrid->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("设备线路"), QStringLiteral("序列号"), QStringLiteral("对应电话")});
    MainGrid->verticalHeader()->hide();
    MainGrid->horizontalHeader()->setStretchLastSection(true);
    MainGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* add = new QAction(QStringLiteral("增加线路"), MainGrid);
    auto* del = new QAction(QStringLiteral("删除线路"), MainGrid);
    MainGrid->addAction(add);
    MainGrid->addAction(del);
    ll->addWidget(MainGrid);
    auto* lb = new QHBoxLayout;
    OKBt = new QPushButton(QStringLiteral("保存"), lines);
    CancelBt = new QPushButton(QStringLiteral("关闭"), lines);
    lb->addStretch();
    lb->addWidget(OKBt);
    lb->addWidget(CancelBt);
    ll->addLayout(lb);
    Pages->addTab(lines, QStringLiteral("线路设置"));
    resize(480, 320);

    // The key must be set before the table is read, and OKBtClick later writes under the same one.
    m_key = voicebox::SerialText(GetSystemDriveSerial());
    QStringList serials, tels;
    ReadDeviceTable(m_key, serials, tels);
    // The grid starts empty, so the row AddLine appends in pass i has index i and SetRow can
    // address it. The line name is read here because ReadDeviceTable fills only serials and
    // telephones.
    for (int i = 0; i < serials.size(); ++i) {
        AddLine();
        SetRow(i, {ReadClientIni(QStringLiteral("Line_%1_%2").arg(i).arg(m_key), QString(), kSection), serials[i], tels[i]});
    }
    // Leaves an empty row ready for typing; if it stays blank, saving ignores it.
    AddLine();

    // The company's options: a set that has none yet shows the defaults; a load that fails
    // leaves LoadResult negative and the dialog is not shown, so no save can store defaults
    // over options it never read.
    QVariant result = -1;
    // The failed call is tested first because result starts at -1, which would otherwise pass for
    // the answer that no options are stored.
    if (!DataModule1 || !DataModule1->TryCall(disp::QueryIncomingConfig, GetOperatorID(), GetCompanyID(), Var(result)))
        LoadResult = QueryFailedCode;
    else if (result.toInt() == -1)   // the company has no options stored yet
        LoadResult = 0;
    else if (result.toInt() < 0)
        LoadResult = result.toInt();
    else if (!DataModule1->TryOpen(DataModule1->QueryDataSet))
        LoadResult = QueryFailedCode;
    else
        LoadResult = 0;
    // The second test matters: with -1 from the server LoadResult is also 0, but no data set was
    // opened.
    if (LoadResult == 0 && result.toInt() >= 0 && DataModule1->QueryDataSet->RecordCount() > 0) {
        TClientDataSet* ds = DataModule1->QueryDataSet;
        // Kept so that SaveBtClick can send it back with the options.
        m_indexId = ds->FieldByName(QStringLiteral("IndexID"))->AsInteger();
        (ds->FieldByName(QStringLiteral("IncomingConfigID"))->AsInteger() != 0 ? RadioBtIncomingMsg : RadioBtAutoGet)->setChecked(true);
        CheckBoxRecord->setChecked(ds->FieldByName(QStringLiteral("AutoRecord"))->AsInteger() != 0);
        CheckBoxBlacklist->setChecked(ds->FieldByName(QStringLiteral("AAAAABR"))->AsInteger() != 0);
    }
    // QueryDataSet belongs to the data module, so it is closed whichever way the load went.
    if (DataModule1)
        DataModule1->QueryDataSet->Close();

    connect(SaveBt, &QPushButton::clicked, this, [this] { SaveBtClick(); });
    connect(OKBt, &QPushButton::clicked, this, [this] { OKBtClick(); });
    connect(CloseBt, &QPushButton::clicked, this, &QDialog::reject);
    connect(CancelBt, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QAction::triggered, this, [this] { AddLine(); });
    // The serial cell fetches the serial of its row's line from the box.
    connect(MainGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col == 2)
            FetchSerial(row);
    });
    connect(del, &QAction::triggered, this, [this] { DeleteLine(); });
}

void TfrmIncomingConfig::AddLine()
{
    const int row = MainGrid->rowCount();
    MainGrid->insertRow(row);
    MainGrid->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    auto* combo = new QComboBox(MainGrid);
    // The empty entry at index 0 means no line chosen; SetRow and LineChosen fall back to it.
    combo->addItem(QString());
    for (int i = 1; i <= 8; ++i)
        combo->addItem(QStringLiteral("线路%1").arg(i));
    MainGrid->setCellWidget(row, 1, combo);
    // The row is searched for by its combo at the time of the choice, because deleting a row
    // shifts those below it and a remembered number would go stale. The activated signal comes
    // only from the user, so setCurrentIndex in SetRow and LineChosen does not start this check.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        for (int r = 0; r < MainGrid->rowCount(); ++r)
            if (MainGrid->cellWidget(r, 1) == combo)
                LineChosen(r);
    });
    MainGrid->setItem(row, 2, new QTableWidgetItem());
    MainGrid->item(row, 2)->setToolTip(QStringLiteral("双击取得序列号"));
    MainGrid->setItem(row, 3, new QTableWidgetItem());
}

void TfrmIncomingConfig::DeleteLine()
{
    // currentRow is -1 when no cell is current. Only the grid changes; the ini keeps the row until
    // the table is saved.
    if (MainGrid->currentRow() >= 0)
        MainGrid->removeRow(MainGrid->currentRow());
}

void TfrmIncomingConfig::SetRow(int Row, const TDeviceLine& Line)
{
    // findText gives -1 for a name not in the list, which qMax turns into the empty entry. The row
    // must come from AddLine, which creates the items filled below.
    if (auto* combo = qobject_cast<QComboBox*>(MainGrid->cellWidget(Row, 1)))
        combo->setCurrentIndex(qMax(0, combo->findText(Line.Line)));
    MainGrid->item(Row, 2)->setText(Line.Serial);
    MainGrid->item(Row, 3)->setText(Line.Telephone);
}

QList<TDeviceLine> TfrmIncomingConfig::Rows() const
{
    // Blank rows are included, so an index in the result equals the grid row; LineChosen and
    // FetchSerial depend on that.
    QList<TDeviceLine> out;
    for (int r = 0; r < MainGrid->rowCount(); ++r) {
        const auto* combo = qobject_cast<QComboBox*>(MainGrid->cellWidget(r, 1));
        out.append({combo ? combo->currentText() : QString(), MainGrid->item(r, 2) ? MainGrid->item(r, 2)->text() : QString(),
                    MainGrid->item(r, 3) ? MainGrid->item(r, 3)->text() : QString()});
    }
    return out;
}

void TfrmIncomingConfig::LineChosen(int Row)
{
    auto* combo = qobject_cast<QComboBox*>(MainGrid->cellWidget(Row, 1));
    // The empty entry may repeat, as several rows can still be without a line.
    if (!combo || combo->currentText().isEmpty())
        return;
    const QList<TDeviceLine> rows = Rows();
    for (int r = 0; r < rows.size(); ++r)
        if (r != Row && rows[r].Line == combo->currentText()) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("设备线路不允许重复！"), QStringLiteral("myok"));
            // The row just changed gives way, and the one that already held the line keeps it.
            combo->setCurrentIndex(0);
            return;
        }
}

// Works in a fixed order, stopping with a message at the first failure: load the driver,
// initialise the box, take the row's line, make its channel ready, read the serial.
void TfrmIncomingConfig::FetchSerial(int Row)
{
    if (!voicebox::IsVoiceBoxDriverPresent(GetExeDir()) || !voicebox::LoadVoiceBoxDriver(GetExeDir())) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("加载动态连接库失败！"), QStringLiteral("myok"));
        return;
    }
    if (!voicebox::InitVoiceBox()) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("设备初始化失败！"), QStringLiteral("myok"));
        return;
    }
    const QString line = Rows().value(Row).Line;
    if (line.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请先选择设备线路！"), QStringLiteral("myok"));
        return;
    }
    const int ch = ChannelOfLine(line);
    // TV_ReInit is tried only if the channel does not report itself initialised.
    if (!voicebox::TV_GetInitState(ch) && !voicebox::TV_ReInit(ch)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("设备初始化失败,不能取得板卡序列号！"), QStringLiteral("myok"));
        // Clears the cell so that an earlier serial is not taken for the one of this line.
        MainGrid->item(Row, 2)->setText(QString());
        return;
    }
    MainGrid->item(Row, 2)->setText(voicebox::SerialText(voicebox::TV_GetSerial(ch)));
}

void TfrmIncomingConfig::SaveBtClick()
{
    if (LoadResult < 0) {
        CheckResultCode(LoadResult);
        return;
    }
    QVariant result = -1;
    // The server's answer is looked at only if the call went through, and only 0 counts as stored.
    // The two radio buttons travel as one number, 1 for the popup and 0 for automatic answering,
    // matching how the constructor reads it.
    const bool ok = DataModule1->TryCall(disp::SaveIncomingConfig, GetOperatorID(), GetCompanyID(), m_indexId,
                                         RadioBtIncomingMsg->isChecked() ? 1 : 0, CheckBoxRecord->isChecked() ? 1 : 0,
                                         CheckBoxBlacklist->isChecked() ? 1 : 0, QString(), Var(result))
        && result.toInt() == 0;
    ShowMsg(QStringLiteral("系统提示！"), ok ? QStringLiteral("数据保存成功！") : QStringLiteral("数据保存失败！"), QStringLiteral("myok"));
}

void TfrmIncomingConfig::OKBtClick()
{
    // The whole table is checked before anything is written, so a refused save leaves the ini as
    // it was and the dialog open for correction.
    const QList<TDeviceLine> rows = Rows();
    const QString problem = CheckDeviceLines(rows);
    if (!problem.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), problem, QStringLiteral("myok"));
        return;
    }
    WriteDeviceTable(m_key, rows);
    ShowMsg(QStringLiteral("提示信息"), QStringLiteral("设置保存成功！"), QStringLiteral("myok"));
}

void ShowIncomingConfig()
{
    // The constructor has already done the loading, so LoadResult can be tested before exec.
    TfrmIncomingConfig f;
    if (f.LoadResult < 0) {
        CheckResultCode(f.LoadResult);
        return;
    }
    f.exec();
}
