/*
 * Reads weight and amount from a connected scale, either through functions resolved from a vendor
 * library or from frames arriving on the data module's serial port, and exports a ware list to a
 * workbook. InitScale takes ScaleType from the client settings, and the scale functions branch on
 * it. The order is InitScale, openScalePort, readings, CloseScale, DoneScale. On the serial path
 * ParseScaleFrame collects bytes in g_pending and leaves the last good weight in ScaleWeight for
 * GetScaleWeight, while the library is asked anew at each reading. The dialog edits the settings
 * that InitScale and openScalePort read.
 */
#include "uSetupElectronicScale.h"
#include "uWorkbook.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAppServer.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uPortMap.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uVendorLibrary.h"


#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QVBoxLayout>

#include <memory>

// 0 is the vendor library, 1 the serial port. With another value the functions below open nothing
// and read 0.
int ScaleType = 0;
// Used by the serial kind alone: the weight of the last frame ParseScaleFrame accepted, 0 after an
// open or a close.
double ScaleWeight = 0;
std::function<bool(TClientDataSet*, const QString&, QString&)> ExportDataSetToExcelProc;

namespace {

const QString kConfig = QStringLiteral("ClientConfig");
QByteArray g_pending; // bytes of a frame not yet complete

QString cfg(const char* key, const char* def) { return ReadClientIni(QLatin1String(key), QLatin1String(def), kConfig); }

// Text that is no whole number gives def: " 4800 " reads as 4800, while "auto" or an empty text
// falls back.
int intOr(const QString& text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

// The library together with the functions taken from it. A call through any of these pointers
// needs ready() first, which holds only when all six were found; one missing name makes the whole
// library unusable here.
struct TScaleDll
{
    std::unique_ptr<TVendorLibrary> lib;
    void (*CreateComm)() = nullptr;
    void (*destoryComm)() = nullptr;
    int (*openport)(const char*, int) = nullptr;
    void (*closeport)() = nullptr;
    const char* (*GetWeight)() = nullptr;
    const char* (*GetTotalValue)() = nullptr;
    bool ready() const { return CreateComm && destoryComm && openport && closeport && GetWeight && GetTotalValue; }
};
TScaleDll g_dll;
bool g_scaleOpen = false; // the vendor library's port is open
bool openScalePort();     // OpenScale without the message

// F is deduced from the member that receives the address, and nothing compares it with the
// exported function, so the member's declaration must match the library. The name is looked up as
// spelled: keep "destoryComm" as it stands.
template<class F>
void bind(F& fn, const char* name)
{
    fn = reinterpret_cast<F>(g_dll.lib->resolve(name));
}

double textToFloat(QString text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

bool LoadScaleDll()
{
    // A library that is already loaded is not loaded again. If it lacks one of the functions it
    // stays loaded and the answer stays false.
    if (g_dll.lib && g_dll.lib->isLoaded())
        return g_dll.ready();
    // Replaces the old library and its pointers together, so that no address from an earlier load
    // is left in the struct when this load fails.
    g_dll = TScaleDll();
    g_dll.lib = std::make_unique<TVendorLibrary>(GetExeDir(), QStringLiteral("PS1DLL.dll"));
    if (!g_dll.lib->load())
        return false;
    bind(g_dll.CreateComm, "CreateComm");
    bind(g_dll.destoryComm, "destoryComm");
    bind(g_dll.openport, "openport");
    bind(g_dll.closeport, "closeport");
    bind(g_dll.GetWeight, "GetWeight");
    bind(g_dll.GetTotalValue, "GetTotalValue");
    return g_dll.ready();
}

// Prepares the device without opening it. For the library it creates the communication object, for
// the serial kind it sets port name and baud rate, which openScalePort then relies on. A kind that
// is not a number counts as 0, the library.
void InitScale()
{
    ScaleType = intOr(cfg("ElectronicScaleType", "0"), 0);
    if (ScaleType == 0) {
        if (LoadScaleDll())
            g_dll.CreateComm();
    } else if (ScaleType == 1 && DataModule1) {
        const QString port = cfg("ElectronicScalePort", "");
        DataModule1->SP_Comm_A9->setPortName(MapPortPath(port, ClientIniFile(), GetExeDir()));
        DataModule1->SP_Comm_A9->setBaudRate(intOr(cfg("ElectronicScaleBaud", "9600"), 9600));
    }
}

// Undoes InitScale for the kind now in ScaleType, so it has to run before that changes. The
// library itself stays loaded, and a later InitScale can create the object again.
void DoneScale()
{
    if (ScaleType == 0) {
        if (g_dll.ready())
            g_dll.destoryComm();
    } else if (ScaleType == 1 && DataModule1) {
        DataModule1->SP_Comm_A9->close();
    }
}

// The comparison is exact: "True", as the dialog writes it, turns this on, while "true" or "1"
// counts as off.
bool ScaleStartsWithProgram()
{
    return ReadClientIni(QStringLiteral("OpenElectronicScale"), QStringLiteral("False"), QStringLiteral("ClientConfig")) == QLatin1String("True");
}

bool OpenScale()
{
    // An unknown kind fails without a message; the message below is for a real attempt to open.
    if (ScaleType != 0 && ScaleType != 1)
        return false;
    const bool ok = openScalePort();
    // An open that failed is reported as failed, whatever the kind.
    if (!ok)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("初始化电子称失败，请关闭设置直连电子称中的自动启动电子称!"));
    return ok;
}

bool ScaleReady()
{
    // None of the six library functions tells whether the port is open, so g_scaleOpen remembers
    // the result of the last open. The serial port can be asked directly.
    if (ScaleType == 0)
        return g_dll.ready() && g_scaleOpen;
    return ScaleType == 1 && DataModule1 && DataModule1->SP_Comm_A9->isOpen();
}

bool ReopenScale()
{
    // The settings may have changed since the scale was set up: set it up again from them.
    CloseScale();
    // Closing and releasing branch on ScaleType, so both must come before InitScale, which may
    // change it. After a switch from kind 0 to 1, the library's port is closed and its object
    // destroyed first; in the other order they would be left open.
    DoneScale();
    InitScale();
    return openScalePort();
}

bool ReadScaleQuietly(double& Weight, double& Total)
{
    // Cleared first, so that a caller who gets false finds 0 in both and not an earlier reading.
    Weight = Total = 0;
    if (!ScaleReady() && !ReopenScale())
        return false;
    Weight = GetScaleWeight();
    Total = GetScaleTotal();
    return true;
}

namespace {

// The one place that opens either kind. It shows no message, which lets ReopenScale use it
// silently while OpenScale adds the notice. The kind must have been set up by InitScale.
bool openScalePort()
{
    bool ok = false;
    if (ScaleType == 0) {
        // The readiness test must stay in front, since openport may be null. The converted port
        // name lives only until the call returns. The library reports success with a value other
        // than 0.
        ok = g_dll.ready() && g_dll.openport(cfg("ElectronicScalePort", "").toLocal8Bit().constData(),
                                             intOr(cfg("ElectronicScaleBaud", "9600"), 9600)) != 0;
    } else if (ScaleType == 1) {
        // Weight and half-received bytes of an earlier session are dropped before the port opens,
        // so the weight is 0 until the first whole frame of this session arrives.
        ScaleWeight = 0;
        ResetScaleFrames();
        QSerialPort* port = DataModule1 ? DataModule1->SP_Comm_A9 : nullptr;
        // A port that is already open counts as success and is not opened a second time.
        ok = port && (port->isOpen() || port->open(QIODevice::ReadWrite));
        if (ok) {
            port->setDataTerminalReady(true); // refused by lines without modem controls; harmless
            port->setRequestToSend(true);
            // Removes the error that a refused control line above may have left on the port.
            port->clearError();
        }
    }
    if (ScaleType == 0)
        g_scaleOpen = ok;
    return ok;
}

} // namespace

// Also clears what was read: the serial kind gives weight 0 after this, not the last weighed ware.
// It does not release the library's object; that is left to DoneScale.
void CloseScale()
{
    if (ScaleType == 0) {
        if (g_dll.ready())
            g_dll.closeport();
        g_scaleOpen = false;
    } else if (ScaleType == 1) {
        if (DataModule1)
            DataModule1->SP_Comm_A9->close();
        ScaleWeight = 0;
        ResetScaleFrames();
    }
}

// The last two characters are always cut off, so the text must end in a two-character unit.
// "1,250kg" becomes "1.250kg", then "1.250", and gives 1.25. A null pointer, or a text with
// nothing left after the cut, gives 0.
double VendorWeightValue(const char* Text)
{
    if (!Text)
        return 0;
    QString t = QString::fromLocal8Bit(Text);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.chop(2);
    return textToFloat(t);
}

// Nothing is cut off here, because the total comes without a unit: "12,50" becomes "12.50" and
// gives 12.5.
double VendorTotalValue(const char* Text)
{
    if (!Text)
        return 0;
    QString t = QString::fromLocal8Bit(Text);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return textToFloat(t);
}

double GetScaleWeight()
{
    if (ScaleType == 0)
        return g_dll.ready() ? VendorWeightValue(g_dll.GetWeight()) : 0;
    return ScaleType == 1 ? ScaleWeight : 0;
}

double GetScaleTotal()
{
    if (ScaleType == 0)
        return g_dll.ready() ? VendorTotalValue(g_dll.GetTotalValue()) : 0;
    return 0;
}

bool ReadScale(TScaleReading& Reading)
{
    Reading = TScaleReading();
    if (ScaleType == 0 && !g_dll.ready()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("初始化电子称失败，请检查电子称是否正确连接!"));
        return false;
    }
    Reading.Weight = GetScaleWeight();
    Reading.Total = GetScaleTotal();
    // Guards the division by zero. A weight of 1.25 and a total of 12.5 give the price 10. A
    // serial scale has total 0, so its price is 0 as well.
    Reading.Price = Reading.Weight != 0 ? Reading.Total / Reading.Weight : Reading.Total;
    return true;
}

// Layout by index: 0 start byte, 1 to 7 the number with its sign, 8 the count of decimals as a
// digit, 11 end byte; 9 and 10 are not looked at. "+001250" with '3' at index 8 gives 1250 / 1000
// = 1.25. Weight is left untouched when the answer is false.
bool DecodeScaleFrame(const QByteArray& Frame, double& Weight)
{
    if (Frame.size() < 12 || Frame.at(0) != '\x02' || Frame.at(11) != '\x03')
        return false;
    const QByteArray text = Frame.mid(1, 7);
    bool ok = false;
    const qint64 raw = QString::fromLatin1(text).toLongLong(&ok);
    const char d = Frame.at(8);
    if (!ok || d < '0' || d > '9')
        return false;
    const int decimals = d - '0';
    // With 0 decimals, or a digit from 5 to 9, the number is taken undivided.
    if (decimals >= 1 && decimals <= 4) {
        double div = 1;
        for (int i = 0; i < decimals; ++i)
            div *= 10;
        // Going through text rounds the quotient to just the decimals the scale sent: 1250 with 3
        // decimals becomes "1.250" and then 1.25.
        Weight = QString::number(double(raw) / div, 'f', decimals).toDouble();
    } else {
        Weight = double(raw);
    }
    return true;
}

void ResetScaleFrames() { g_pending.clear(); }

// A block may hold part of a frame or several. If 5 bytes of a frame come first and 7 in the next
// call, the second call completes it; of two frames in one block the later weight stays. Between
// calls g_pending is empty or starts with the start byte and is shorter than 12 bytes. Each turn
// of the loop returns or removes at least one byte, so it ends.
void ParseScaleFrame(QObject*, const QByteArray& Buffer, int Length)
{
    g_pending += Buffer.left(Length);
    for (;;) {
        const int stx = int(g_pending.indexOf('\x02'));
        if (stx < 0) {
            g_pending.clear();
            return;
        }
        // Drops the noise in front, so that the start byte is at index 0, where DecodeScaleFrame
        // expects it.
        g_pending.remove(0, stx);
        if (g_pending.size() < 12)
            return;
        double w = 0;
        if (DecodeScaleFrame(g_pending.left(12), w)) {
            ScaleWeight = w;
            g_pending.remove(0, 12);
        } else {
            // Only the start byte goes, not all 12 bytes, because a real frame may begin among the
            // other 11.
            g_pending.remove(0, 1); // not a frame: look for the next start
        }
    }
}

// ---- settings dialog ------------------------------------------------------------------------

TfrmSetupElectronicScale::TfrmSetupElectronicScale(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmSetupElectronicScale"));
    setWindowTitle(QStringLiteral("设置电子称硬件参数"));
    auto* group = new QGroupBox(QStringLiteral("电子称硬件参数"), this);
    auto* form = new QFormLayout(group);
    cbxFixAndType = new QComboBox(group);
    cbxFixAndType->setObjectName(QStringLiteral("cbxFixAndType"));
    // The index in this list is what is saved as ElectronicScaleType, so the order must stay: 0
    // the library, 1 the serial scale.
    cbxFixAndType->addItems({QStringLiteral("顶尖（PS1X）"), QStringLiteral("XK3190-A9")});
    cbxFixPort = new QComboBox(group);
    cbxFixPort->setObjectName(QStringLiteral("cbxFixPort"));
    // Editable, so that a port name outside the list can be typed and a stored one can be shown.
    cbxFixPort->setEditable(true);
    cbxFixPort->addItem(QStringLiteral("USB"));
    for (int i = 1; i <= 20; ++i)
        cbxFixPort->addItem(QStringLiteral("COM%1").arg(i));
    cbxFixBaud = new QLineEdit(group);
    cbxFixBaud->setObjectName(QStringLiteral("cbxFixBaud"));
    rbReadAll = new QRadioButton(QStringLiteral("读取数量和金额"), group);
    rbReadQty = new QRadioButton(QStringLiteral("只读取数量"), group);
    rbReadAll->setObjectName(QStringLiteral("rgReadMode0"));
    rbReadQty->setObjectName(QStringLiteral("rgReadMode1"));
    auto* modes = new QWidget(group);
    modes->setObjectName(QStringLiteral("rgReadMode"));
    auto* mh = new QHBoxLayout(modes);
    mh->setContentsMargins(0, 0, 0, 0);
    mh->addWidget(rbReadAll);
    mh->addWidget(rbReadQty);
    chbAutoOpen = new QCheckBox(QStringLiteral("单据启动时自动启动电子称"), group);
    chbAutoOpen->setObjectName(QStringLiteral("chbAutoOpen"));
    form->addRow(QStringLiteral("设备型号"), cbxFixAndType);
    form->addRow(QStringLiteral("设备端口"), cbxFixPort);
    form->addRow(QStringLiteral("波特率"), cbxFixBaud);
    form->addRow(modes);
    form->addRow(chbAutoOpen);
    sbTextOpen = new QPushButton(QStringLiteral("测试联机"), this);
    sbTextOpen->setObjectName(QStringLiteral("sbTextOpen"));
    btnOK = new QPushButton(QStringLiteral("保存"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);   // Enter in a field saves, never tests the line
    btnCancel = new QPushButton(QStringLiteral("退出"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbTextOpen);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttons);
    connect(sbTextOpen, &QPushButton::clicked, this, &TfrmSetupElectronicScale::sbTextOpenClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSetupElectronicScale::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because it writes into the fields created above.
    FormShow();
}

void TfrmSetupElectronicScale::FormShow()
{
    // The index is kept within the list: a stored 7 selects entry 1, and a negative value selects
    // none.
    cbxFixAndType->setCurrentIndex(qBound(-1, intOr(cfg("ElectronicScaleType", "0"), 0), 1));
    cbxFixPort->setCurrentText(cfg("ElectronicScalePort", ""));
    cbxFixBaud->setText(cfg("ElectronicScaleBaud", "9600"));
    (intOr(cfg("ElectronicScaleMode", "0"), 0) == 1 ? rbReadQty : rbReadAll)->setChecked(true);
    chbAutoOpen->setChecked(cfg("OpenElectronicScale", "False") == QLatin1String("True"));
}

void TfrmSetupElectronicScale::sbTextOpenClick()
{
    // openScalePort accepts a serial port that is already open, so without this close the test
    // could succeed without opening anything.
    CloseScale();
    if (OpenScale()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("打开串口成功!"));
        ShowMsg(QStringLiteral("提示"), QStringLiteral("读取数量") + QString::number(GetScaleWeight(), 'g', 15));
    } else {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("打开串口失败!"));
    }
}

// Both checks come before the first write, so a refused dialog changes no setting. Only empty
// fields are refused; a baud text that is no number is stored and later read as 9600. The scale in
// use is not touched here: ReopenScale applies the new values.
void TfrmSetupElectronicScale::btnOKClick()
{
    if (cbxFixPort->currentText().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("电子称端口输入不正确！"));
        return;
    }
    if (cbxFixBaud->text().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("电子称波特率输入不正确！"));
        return;
    }
    WriteClientIni(QStringLiteral("ElectronicScaleType"), QString::number(cbxFixAndType->currentIndex()), kConfig);
    WriteClientIni(QStringLiteral("ElectronicScalePort"), cbxFixPort->currentText(), kConfig);
    WriteClientIni(QStringLiteral("ElectronicScaleBaud"), cbxFixBaud->text(), kConfig);
    WriteClientIni(QStringLiteral("ElectronicScaleMode"), rbReadQty->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), kConfig);
    WriteClientIni(QStringLiteral("OpenElectronicScale"), chbAutoOpen->isChecked() ? QStringLiteral("True") : QStringLiteral("False"), kConfig);
    ShowMsg(QStringLiteral("提示"), QStringLiteral("电子称端口设置成功！"));
    accept();
}

void ShowScaleSetup()
{
    TfrmSetupElectronicScale dlg;
    dlg.exec();
}

// ---- ware list for a labelling scale ------------------------------------------------------------

bool WriteDataSetToXls(TClientDataSet* DataSet, const QString& FileName, QString& Error)
{
    // One sheet: the field names in row 1, then a row per record, every cell text (format "@"):
    // the scale's loader takes codes, barcodes, prices and shelf lives as the texts they are, so
    // a code of digits keeps its leading zeros.
    TkevXLSWorkbook book;
    TkevXLSWorksheet* sheet = book.AddSheet();
    sheet->SetName(QStringLiteral("Sheet1"));
    // Column comes first, then row, both counted from 0, so row 0 here is the sheet's first row.
    auto put = [sheet](int c, int r, const QString& text) {
        TkevXLSRange* cell = sheet->AddRange(c, r, c, r);
        cell->Format = QStringLiteral("@");
        cell->SetValue(text);
    };
    for (int c = 0; c < DataSet->FieldCount(); ++c)
        put(c, 0, DataSet->Fields(c)->FieldName());
    int row = 1;
    // The dataset must be open. The walk starts at its first record wherever it stood, and leaves
    // it at the end.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next(), ++row)
        for (int c = 0; c < DataSet->FieldCount(); ++c) {
            const TField* f = DataSet->Fields(c);
            // A null field gets no cell at all, so the sheet keeps a gap there and the later
            // columns stay in place.
            if (!f->IsNull())
                put(c, row, f->AsString());
        }
    return SaveWorkbookToXLS(book, FileName, Error);
}

void CreateElecBarFile()
{
    if (!GetSysConfig(49)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("开启系统配置中的使用电子称，才能使用该功能!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    // Calling an empty std::function throws, so a missing export procedure is caught here, before
    // the query runs.
    if (!ExportDataSetToExcelProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("电子秤商品库导出功能暂不可用。"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("此功能会把全部商品条码导入到Excel文件中,商品数量过多时,请等待..."), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    // Creates the folder when it is missing, before the export procedure is given a path in it.
    QDir(GetExeDir()).mkpath(QStringLiteral("Data"));
    const QString file = QDir(GetExeDir()).filePath(QStringLiteral("Data/电子秤商品库.xls"));
    TClientDataSet* rows = DataModule1 ? DataModule1->QueryDataSet : nullptr;
    QString error;
    int result = -1;
    bool ok = false;
    if (rows) {
        rows->Close();
        // Quotes in the operator's id are doubled so that it stays one SQL literal: a'b becomes
        // a''b.
        const QString sql = QStringLiteral("Select CodeName,LongName,ShortName,PriceRetail,BarCode,UsefulLifeDay from AAAAANV('")
                            + QString(DataModule1->OperatorID).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("') where NodeSum = 0");
        // -1 is a query without rows: the list is then written with its header row only.
        ok = DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) && result >= -1 && DataModule1->TryOpen(rows);
        if (!ok)
            error = QStringLiteral("商品资料读取失败");
        else
            ok = ExportDataSetToExcelProc(rows, file, error);
        rows->Close();
    }
    // The success message only after the file was written.
    if (ok)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("文件产生成功，文件位置：") + file, QStringLiteral("myok"), QString(), QStringLiteral("info"));
    else
        ShowMsg(QStringLiteral("错误"), QStringLiteral("文件产生失败：") + error, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}
