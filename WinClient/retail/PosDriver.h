#pragma once
// The till's small devices on their ports: the customer pole display, the receipt printer as
// the drawer sees it, and the cash drawer, with the byte commands they take. Settings come from
// the sections "LineDisplay", "Printer" and "CashBox" of the program folder's client settings
// file. Every command returns false when its bytes did not reach the device; nothing here shows
// a message except the raw print job of the universal-printer drawer.
#include "uDevicePort.h"

#include <QByteArray>
#include <QString>

class TPortBase
{
public:
    virtual ~TPortBase();
    QString Type, Port, Baud, Parity;

    bool ReadSettings(const QString& Section);
    bool Open();
    bool Close();
    // Opens the port first when a failed write closed it.
    bool Write(const QByteArray& Text);
    bool IsOpen() const { return m_port.IsOpen(); }

private:
    TDevicePort m_port;
};

class TLineDisplay : public TPortBase
{
public:
    TLineDisplay();
    ~TLineDisplay() override;
    void LoadDisplaySettings() { ReadSettings(QStringLiteral("LineDisplay")); }
    bool ClearDisplay();
    bool ShowValue(const QString& Text, int Lamp);
    bool KickDrawerByDisplay();
};

class TPrinter : public TPortBase
{
public:
    TPrinter();
    void LoadPrinterSettings() { ReadSettings(QStringLiteral("Printer")); }
    bool KickDrawerByPrinter();
};

class TCashBox : public TPortBase
{
public:
    TCashBox();
    ~TCashBox() override;
    bool LoadCashBoxSettings();
    bool OpenCashBox();
    // The host connection card's library ("CashBox" `Library`); empty: nothing to send.
    QString Library;

    TPrinter* PrinterLink = nullptr;
    TLineDisplay* DisplayLink = nullptr;

private:
    bool m_ownPrinter = false;
    bool m_ownDisplay = false;
};

// The drawer's connection kinds, as stored in "CashBox" `Port`.
extern const QString kDrawerByPortPrinter;   // "通过端口打印机连接"
extern const QString kDrawerByDisplay;       // "通过顾客显示屏连接"
extern const QString kDrawerByHostCard;      // "通过主机连接卡连接"
extern const QString kDrawerByUniversal;     // "通过万能打印机连接"

// Byte commands.
QByteArray DrawerCommand();   // 1B 70 00 3C FF 0D
QByteArray CutCommand();      // 1B 69

extern TLineDisplay* LineDisplay;
extern TCashBox* CashBox;

// The main window's device hooks: creation (display first, cleared at once, then the drawer)
// and release.
void CreatePosDevices();
void FreePosDevices();
void RecreatePosDevices();

// The device sections' file: the client settings file of the program folder (never the current
// folder, which the payment library changes).
QString PosSettingsFile();
// "ClientConfig" `PosWriteTimeoutMs` (default 2000): how long one write may take.
int PosWriteTimeoutMs();
