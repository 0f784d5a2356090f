/*
 * Exchanges stock data with a handheld counter through text files: one dialog writes a store's
 * wares, the other reads counted quantities back into the count tables. Both use the separator
 * kept in the server settings and a two-line file head, a layout tag followed by the store's name
 * and code. Fields, line formatting and line splitting come from the terminal rules, while the
 * check boxes and the width grid here decide which fields an exported line carries. The import
 * sends its rows under a run mark and dates them with a closing update, all within one save group.
 */
#include "uStockCheckTerminal.h"
#include "ClientDataSet.h"
#include "CodePage.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uQueryStockCheckedBill.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStockTerminalRules.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A variant the lookup leaves unset turns into an empty text, which is what separatorSetting tests
// for its fallback.
QString setting(const QString& name)
{
    QVariant v;
    GetServerConfig(name, QString(), v);
    return v.toString();
}

void tell(const QString& text) { ShowMsg(QStringLiteral("提示"), text, QStringLiteral("myok"), QString(), QStringLiteral("info")); }

// Both dialogs start from this value, so a file is split by the separator it was written with as
// long as the setting has not changed in between.
QString separatorSetting()
{
    const QString s = setting(QStringLiteral("Check_Spacing_Sign"));
    return s.isEmpty() ? QStringLiteral("~") : s;
}

} // namespace

// ---- export ----------------------------------------------------------------------------------------

TfrmExportWareToCheck::TfrmExportWareToCheck(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmExportWareToCheck"));
    SetCaption(QStringLiteral("导出商品信息到盘点机"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("导出商品信息到盘点机"), this));
    top->addWidget(new QLabel(QStringLiteral("注意：盘点必须以基本单位进行。"), this));
    auto* must = new QGroupBox(QStringLiteral("必选字段"), this);
    auto* ml = new QHBoxLayout(must);
    ml->addWidget(new QLabel(QStringLiteral("仓库："), must));
    cbxStock = new QComboBox(must);
    cbxStock->setObjectName(QStringLiteral("cbxStock"));
    ml->addWidget(cbxStock, 1);
    // The barcode is ticked and locked because the import finds a ware by it; it therefore takes
    // part in every exported line.
    CBBarCode = new QCheckBox(QStringLiteral("商品条码"), must);
    CBBarCode->setChecked(true);
    CBBarCode->setEnabled(false);
    ml->addWidget(CBBarCode);
    top->addWidget(must);

    auto* opt = new QGroupBox(QStringLiteral("可选字段"), this);
    auto* ol = new QGridLayout(opt);
    // boxOf ties Optional[i] to place i + 1 of terminal::Fields(), so both arrays must keep the
    // order of the fields that follow the barcode.
    static const char* captions[8] = {"商品全名", "商品编号", "基本单位", "商品进价", "商品售价", "商品库存", "供 应 商", "商品规格"};
    static const char* names[8] = {"CBFullName", "CBUserCode", "CBUnit", "CBIntoPrice", "CBSellPrice", "CBStock", "CBClient", "CBStandard"};
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("全部选定(&A)")), &QAction::triggered, this, [this] { SetAllOptional(true); });
    connect(menu->addAction(QStringLiteral("全部取消(&Z)")), &QAction::triggered, this, [this] { SetAllOptional(false); });
    opt->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(opt, &QWidget::customContextMenuRequested, this, [opt, menu](const QPoint& p) { menu->popup(opt->mapToGlobal(p)); });
    for (int i = 0; i < 8; ++i) {
        Optional[size_t(i)] = new QCheckBox(QString::fromUtf8(captions[i]), opt);
        Optional[size_t(i)]->setObjectName(QString::fromLatin1(names[i]));
        Optional[size_t(i)]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Optional[size_t(i)], &QWidget::customContextMenuRequested, this,
                [this, i, menu](const QPoint& p) { menu->popup(Optional[size_t(i)]->mapToGlobal(p)); });
        // clicked fires for the user's own clicks and not for setChecked, so SetAllOptional can
        // tick all the boxes and reload the grid once.
        connect(Optional[size_t(i)], &QCheckBox::clicked, this, [this] { LoadFieldWidths(); });
        ol->addWidget(Optional[size_t(i)], i / 4, i % 4);
    }
    top->addWidget(opt);

    auto* kind = new QGroupBox(QStringLiteral("分隔符类型"), this);
    auto* kl = new QHBoxLayout(kind);
    rbSeparator = new QRadioButton(QStringLiteral("接口分隔符"), kind);
    rbFixed = new QRadioButton(QStringLiteral("空格"), kind);
    rbSeparator->setChecked(true);
    kl->addWidget(rbSeparator);
    kl->addWidget(rbFixed);
    // Bound to clicked for the same reason: SetLayout sets both radio buttons itself and would
    // otherwise call itself again.
    connect(rbSeparator, &QRadioButton::clicked, this, [this] { SetLayout(false); });
    connect(rbFixed, &QRadioButton::clicked, this, [this] { SetLayout(true); });
    top->addWidget(kind);

    gbSpacingOption = new QGroupBox(QStringLiteral("接口选项"), this);
    auto* gl = new QVBoxLayout(gbSpacingOption);
    auto* sl = new QHBoxLayout;
    sl->addWidget(new QLabel(QStringLiteral("接口分隔符"), gbSpacingOption));
    edtSpacing_Sign = new QLineEdit(QStringLiteral("~"), gbSpacingOption);
    edtSpacing_Sign->setObjectName(QStringLiteral("edtSpacing_Sign"));
    edtSpacing_Sign->setMaxLength(6);
    sl->addWidget(edtSpacing_Sign);
    gl->addLayout(sl);
    // One data row; column i holds the width of the field whose column id is i.
    OptionGrid = new QTableWidget(1, 9, gbSpacingOption);
    OptionGrid->setObjectName(QStringLiteral("OptionGrid"));
    // Grid columns go by ColID, while check boxes go by the place in the field list. The two
    // numbers need not agree, so code that touches a cell must use ColID.
    for (const terminal::TField& f : terminal::Fields())
        OptionGrid->setHorizontalHeaderItem(f.ColID, new QTableWidgetItem(QString::fromUtf8(f.Caption)));
    OptionGrid->verticalHeader()->setVisible(false);
    OptionGrid->setVisible(false);
    // setItem raises cellChanged as well. Without the m_loading test, filling the grid from the
    // settings would start a save after every cell.
    connect(OptionGrid, &QTableWidget::cellChanged, this, [this] {
        if (!m_loading)
            SaveFieldWidths();
    });
    gl->addWidget(OptionGrid);
    top->addWidget(gbSpacingOption);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bbYes = new QPushButton(QStringLiteral("确定(&S)"), this);
    bbExit = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(bbYes);
    buttons->addWidget(bbExit);
    top->addLayout(buttons);
    // Enter presses only the dialog's own OK button.
    bbYes->setDefault(true);
    bbExit->setAutoDefault(false);
    connect(bbYes, &QPushButton::clicked, this, [this] { Export(); });
    connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);

    // The leaf stores but the root.
    TClientDataSet* ds = DataModule1 ? DataModule1->QueryDataSet2 : nullptr;
    if (ds && services::ExecSQLInto(ds, QStringLiteral("Select SelfID,LongName,CodeName from AAAAAEO where NodeSum=0 and SelfID<>'00000'")) >= 0) {
        // The combo box and StoreIDs grow together in this loop, so a combo index is also an index
        // into StoreIDs. Sorting or filtering one alone would make Export query a different store
        // from the one shown.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            cbxStock->addItem(ds->FieldByName(QStringLiteral("LongName"))->AsString(), ds->FieldByName(QStringLiteral("CodeName"))->AsString());
            StoreIDs << ds->FieldByName(QStringLiteral("SelfID"))->AsString().trimmed();
        }
    }
    // Starts with no store chosen, so the user must pick one; Export refuses the index -1.
    cbxStock->setCurrentIndex(-1);
    resize(640, 420);
}

bool TfrmExportWareToCheck::FixedLayout() const { return rbFixed->isChecked(); }

// Switching the layout also resets the optional fields: all ticked for fixed widths, none for the
// separator. The radio buttons must be set before SetAllOptional, because LoadFieldWidths asks
// FixedLayout whether there is a grid to fill.
void TfrmExportWareToCheck::SetLayout(bool Fixed)
{
    rbFixed->setChecked(Fixed);
    rbSeparator->setChecked(!Fixed);
    OptionGrid->setVisible(Fixed);
    gbSpacingOption->setTitle(Fixed ? QStringLiteral("字段长度设置") : QStringLiteral("接口选项"));
    SetAllOptional(Fixed);
}

void TfrmExportWareToCheck::SetAllOptional(bool On)
{
    for (QCheckBox* c : Optional)
        c->setChecked(On);
    LoadFieldWidths();
}

namespace {
// The check box of a field (place 0 the barcode's).
QCheckBox* boxOf(const TfrmExportWareToCheck* f, int Place) { return Place == 0 ? f->CBBarCode : f->Optional[size_t(Place - 1)]; }
} // namespace

// Shows the ticked fields' columns and reads their widths afresh from the server settings.
// Unticked columns are only hidden and keep their old cell, which is why the other methods check
// the box before they use a cell.
void TfrmExportWareToCheck::LoadFieldWidths()
{
    if (!FixedLayout())
        return;
    m_loading = true;
    const auto& fields = terminal::Fields();
    for (size_t p = 0; p < fields.size(); ++p) {
        const bool on = boxOf(this, int(p))->isChecked();
        OptionGrid->setColumnHidden(fields[p].ColID, !on);
        if (on)
            OptionGrid->setItem(0, fields[p].ColID, new QTableWidgetItem(setting(QString::fromLatin1(fields[p].Setting))));
    }
    m_loading = false;
    OptionGrid->viewport()->update();
}

// Goes through every ticked field, not just the edited cell. A valid width is written to the
// server only when it differs from the stored one; a refused text is reported and replaced by the
// stored value.
void TfrmExportWareToCheck::SaveFieldWidths()
{
    const auto& fields = terminal::Fields();
    for (size_t p = 0; p < fields.size(); ++p) {
        if (!boxOf(this, int(p))->isChecked())
            continue;
        const QString name = QString::fromLatin1(fields[p].Setting);
        QTableWidgetItem* cell = OptionGrid->item(0, fields[p].ColID);
        const QString text = cell ? cell->text() : QString();
        const QString refusal = terminal::CheckWidthText(text);
        if (refusal.isEmpty()) {
            if (text != setting(name))
                SetServerConfig(name, text, QString());
            continue;
        }
        ShowMsg(QStringLiteral("提示"), refusal, QStringLiteral("myok"));
        // Putting the stored value back is itself a cell change, so the flag keeps it from
        // starting this method again.
        m_loading = true;
        OptionGrid->setItem(0, fields[p].ColID, new QTableWidgetItem(setting(name)));
        m_loading = false;
    }
}

// Joins the ticked fields in the order of terminal::Fields(), not in grid order. Row is keyed by
// field name, and a missing key would give an empty text.
QByteArray TfrmExportWareToCheck::BuildWareLine(const QVariantMap& Row) const
{
    const QByteArray sep = EncodeGbk(edtSpacing_Sign->text());
    QByteArray line;
    const auto& fields = terminal::Fields();
    for (size_t p = 0; p < fields.size(); ++p) {
        if (!boxOf(this, int(p))->isChecked())
            continue;
        // Stays -1 in the separator layout; in the fixed layout the cell's width replaces it.
        // ImportFile uses the same -1 to split by the separator.
        int width = -1;
        if (FixedLayout()) {
            QTableWidgetItem* cell = OptionGrid->item(0, fields[p].ColID);
            width = terminal::WidthOf(cell ? cell->text() : QString());
        }
        line += terminal::FormatField(Row.value(QString::fromLatin1(fields[p].Field)).toString(), width, sep);
    }
    return line;
}

// Checks everything the user can correct before it touches the files, then asks the server for the
// store's wares and writes them. Wares with a barcode go to the ware file, the rest to a second
// list. Returns true only when the writing has been gone through to the end.
bool TfrmExportWareToCheck::Export()
{
    const QString sep = edtSpacing_Sign->text();
    // Required in the fixed layout too, since the store line of the head is split by the separator
    // in both layouts.
    if (sep.trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("接口分隔符不能为空格或空！"), QStringLiteral("myok"));
        return false;
    }
    // Stored before the later checks, so the import finds the new separator even if this export
    // stops at a missing store.
    SetServerConfig(QStringLiteral("Check_Spacing_Sign"), sep, QString());
    const int store = cbxStock->currentIndex();
    if (store < 0 || store >= StoreIDs.size()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请先选择仓库！"), QStringLiteral("myok"));
        return false;
    }
    // Every ticked width must lay a line out before any file is touched.
    if (FixedLayout()) {
        // Only ticked fields are tested; a hidden column may hold an unusable width without
        // stopping the export.
        const auto& fields = terminal::Fields();
        for (size_t p = 0; p < fields.size(); ++p) {
            QTableWidgetItem* cell = OptionGrid->item(0, fields[p].ColID);
            if (boxOf(this, int(p))->isChecked() && terminal::WidthOf(cell ? cell->text() : QString()) < 0) {
                ShowMsg(QStringLiteral("提示"),
                        QStringLiteral("“%1”的盘点机字符长度不是正整数，请先设置字段长度！").arg(QString::fromUtf8(fields[p].Caption)),
                        QStringLiteral("myok"));
                return false;
            }
        }
    }
    const QString wareFile = GetExeDir() + QString::fromUtf8(terminal::kWareFileName);
    const QString noCodeFile = GetExeDir() + QString::fromUtf8(terminal::kNoBarcodeFileName);
    QFile wares(wareFile), noCode(noCodeFile);
    // Both lists of an earlier export go before new ones are opened, so neither can be taken for
    // the result of this run.
    QFile::remove(wareFile);
    QFile::remove(noCodeFile);
    if (!wares.open(QIODevice::WriteOnly) || !noCode.open(QIODevice::WriteOnly)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("不能写入文件“%1”！").arg(wareFile), QStringLiteral("myok"));
        return false;
    }
    // Starts at -1 so that an answer which was never filled in does not pass for the 0 that means
    // success.
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::QueryTerminalWares, GetOperatorID(), ::GetCompanyID(), StoreIDs[store], Var(result)) || result.toInt() != 0)
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet;
    // The call above comes first and the data set is then opened through QueryProvider to fetch
    // the wares. QueryDataSet is shared through DataModule1, so whatever it held before is reset.
    services::ResetDataSet(ds);
    ds->RemoteServer = DataModule1->ComConnect;
    ds->ProviderName = QStringLiteral("QueryProvider");
    if (!DataModule1->TryOpen(ds))
        return false;
    const QByteArray crlf("\r\n");
    // This tag is how the import learns the layout: CHECK_EMPTY makes it cut the barcode by width,
    // any other tag makes it split by the separator.
    wares.write((FixedLayout() ? QByteArrayLiteral("CHECK_EMPTY") : QByteArrayLiteral("CHECK")) + crlf);
    wares.write(EncodeGbk(cbxStock->itemText(store) + sep + cbxStock->itemData(store).toString()) + crlf);
    int withoutCode = 0;
    ds->FetchAll();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QVariantMap row;
        // Copies every field, ticked or not, because the barcode test and the list of wares
        // without one need values the user may have left out.
        for (const terminal::TField& f : terminal::Fields())
            row.insert(QString::fromLatin1(f.Field), ds->FieldByName(QString::fromLatin1(f.Field))->AsString());
        if (terminal::HasBarcode(row.value(QStringLiteral("BarCode")).toString())) {
            wares.write(BuildWareLine(row) + crlf);
        } else {
            // This list always uses a comma, whatever separator was chosen.
            noCode.write(EncodeGbk(row.value(QStringLiteral("LongName")).toString() + QLatin1Char(',') + row.value(QStringLiteral("CodeName")).toString())
                         + crlf);
            ++withoutCode;
        }
    }
    wares.close();
    noCode.close();
    tell(QStringLiteral("盘点机用库存商品信息文件位置:\r\n") + wareFile);
    // The list is deleted when nothing was written to it. Both files are closed by then, as
    // Windows does not delete a file that is still open.
    if (withoutCode == 0)
        QFile::remove(noCodeFile);
    else
        tell(QStringLiteral("没条码的库存商品信息文件位置:\r\n") + noCodeFile);
    return true;
}

// ---- import ----------------------------------------------------------------------------------------

TfrmImportCheckToWare::TfrmImportCheckToWare(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmImportCheckToWare"));
    SetCaption(QStringLiteral("导入盘点机的盘点数据"));
    auto* top = new QVBoxLayout(this);
    auto* memo = new QLabel(QStringLiteral("导入盘点机的盘点数据功能将盘点机盘点数据导入 到盘点表中。"), this);
    memo->setWordWrap(true);
    top->addWidget(memo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bbYes = new QPushButton(QStringLiteral("导入数据"), this);
    BtCancle = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(bbYes);
    buttons->addWidget(BtCancle);
    top->addLayout(buttons);
    bbYes->setDefault(true);
    BtCancle->setAutoDefault(false);
    connect(bbYes, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(BtCancle, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 160);
}

// Reads the whole file, checks its head, then sends the rows and finishes them inside one save
// group. Whatever goes wrong in the group is put into message and shown after the group has ended,
// so no message box holds it open.
bool TfrmImportCheckToWare::ImportFile(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        tell(QStringLiteral("\"%1\"文件不存在").arg(Path));
        return false;
    }
    const QList<QByteArray> lines = terminal::FileLines(file.readAll());
    file.close();
    // The run's mark: the clock's milliseconds as a 32-bit number.
    const qint32 mark = qint32(quint32(seam::now().toMSecsSinceEpoch()) & 0x7fffffff);
    const QByteArray sep = EncodeGbk(Separator);
    QString storeName, storeCode;
    // The size test must stand first, as it guards lines[1]. The store line is split by the
    // separator, hence -1, even in a CHECK_EMPTY file.
    if (lines.size() < 2 || !terminal::SplitLine(lines[1], sep, -1, storeName, storeCode)) {
        tell(QStringLiteral("对不起，不是盘点机导出数据，不能导入。"));
        return false;
    }
    int width = -1;
    if (lines[0] == "CHECK_EMPTY") {
        bool ok = false;
        // The width is the current setting, not something the file carries, so it must still be
        // the one the file was made with. A text that is no number, or a negative one, becomes 0.
        width = setting(QStringLiteral("Count_BarCode_Empty")).trimmed().toInt(&ok);
        if (!ok || width < 0)
            width = 0;
    }
    QString message;
    const bool stored = RunInSaveGroup([&] {
        // The lines up to the first malformed one go in one call; the server's refusal of one
        // of them comes first, as it would line by line.
        QList<QStringList> rows;
        QList<int> lineOf;
        QString malformed;
        for (int i = 2; i < lines.size(); ++i) {
            QString barcode, qty;
            if (!terminal::SplitLine(lines[i], sep, width, barcode, qty)) {
                malformed = QStringLiteral("对不起，盘点机导出数据格式不对，不能导入。\r第%1行：%2").arg(i + 1).arg(DecodeGbk(lines[i]));
                break;
            }
            // A line without a quantity is passed over, so row numbers and file lines drift apart;
            // lineOf keeps the way back.
            if (qty.trimmed().isEmpty())
                continue;
            // Seventeen significant digits carry a double through text without loss.
            rows.append({barcode, QString::number(StrToFloatDef0(qty), 'g', 17)});
            lineOf.append(i);
        }
        if (!rows.isEmpty()) {
            const QString packed = args::packRows(rows);
            if (packed.isEmpty()) {
                message = QStringLiteral("对不起，盘点机导出数据格式不对，不能导入。");
                return false;
            }
            namespace A = args::ImportStockCheckRows;
            QVariant refused = -1, result = -2;
            if (!DataModule1->TryCall(disp::ImportStockCheckRows, GetOperatorID(), ::GetCompanyID(), storeName, storeCode, mark, packed,
                                      Var(refused), Var(result))) {
                message = QStringLiteral("与服务器的连接中断，本次导入的数据未保存。");
                return false;
            }
            if (result.toInt() < 0) {
                const int at = refused.toInt();
                const int line = at >= 0 && at < lineOf.size() ? lineOf[at] : -1;
                message = terminal::RefusalMessage(result.toInt(), line >= 0 ? rows[at][A::BarCode] : QString(), storeName, storeCode)
                        + (line >= 0 ? QStringLiteral("\r（第%1行）").arg(line + 1) : QString());
                return false;
            }
        }
        // Returning false here fails the group although the rows before the bad line were
        // accepted, so a file is taken whole or not at all.
        if (!malformed.isEmpty()) {
            message = malformed;
            return false;
        }
        // The run's rows become ordinary count rows, counted on the business date (the date the
        // store's preparation carries), not the server's calendar day.
        QString day;
        GetLoginDateText(day);
        // Sets no message of its own when it fails; the empty text then selects the general one
        // below. The company condition keeps the update off another company's rows with an equal
        // mark.
        return services::ExecSQLOnly(QStringLiteral("update AAAAAEH set UpdateTag=0, [Date]=%1 where UpdateTag=%2 and CompanyID=%3")
                                         .arg(services::Lit(day))
                                         .arg(mark)
                                         .arg(services::Lit(GetCompanyID())))
            >= 0;
    });
    if (!stored) {
        tell(message.isEmpty() ? QStringLiteral("导入盘点机数据失败，本次导入的数据未保存。") : message);
        return false;
    }
    tell(QStringLiteral("导入盘点机数据成功！"));
    return true;
}

// A cancelled picker gives an empty path and ends quietly. After a failed import the dialog stays
// open, so another file can be chosen; only success closes it.
void TfrmImportCheckToWare::ImportClick()
{
    const QString filter = QStringLiteral("Text files (*.txt)");
    // The request describes the question to askModal, and the lambda holds the real file picker,
    // which starts in the program's folder.
    seam::ModalRequest req{QStringLiteral("OpenFile"), QString(), QString(), QString(), QString(), {{QStringLiteral("filter"), filter}}};
    const QString path =
        seam::askModal(req, [&] { return QVariant(QFileDialog::getOpenFileName(this, QString(), GetExeDir(), filter)); }).toString();
    if (path.isEmpty())
        return;
    if (!QFile::exists(path)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("\"%1\"文件不存在").arg(path), QStringLiteral("myok"));
        return;
    }
    if (!ImportFile(path))
        return;
    // The right is checked only for opening the count bill; without it the imported rows stay
    // stored and the dialog still closes.
    if (CheckRight(424, 1, true))
        ShowStockCheckBill(424, 0, QString());
    accept();
}

void ShowExportWareToCheck()
{
    TfrmExportWareToCheck f(QApplication::activeWindow());
    // Replaces the "~" from the constructor with the stored separator; Export writes back whatever
    // the field then holds.
    f.edtSpacing_Sign->setText(separatorSetting());
    f.exec();
}

void ShowImportCheckToWare()
{
    TfrmImportCheckToWare f(QApplication::activeWindow());
    // Must be set before exec, since ImportFile splits the store line and separator-layout rows by
    // it.
    f.Separator = separatorSetting();
    f.exec();
}
