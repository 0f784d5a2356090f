#pragma once
#include "TbSettings.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class TfrmWait;

namespace tb {

class VendorLibrary;

// The state and operations of one payment-library call: what the payment form carries
// besides its controls. Creating it reads the settings file of the library's folder and
// starts the cash-register SDK when its library lies there; destroying it stops the SDK.
class PaySession
{
public:
    explicit PaySession(const QString& libraryFolder);
    ~PaySession();
    PaySession(const PaySession&) = delete;
    PaySession& operator=(const PaySession&) = delete;

    // Call state.
    QString PayWay;
    qint32 PayAmt = 0;
    QString xiaofid;
    QString LogMsg;
    quint8 Ali_Mod = amAliPay;
    quint8 WeiX_Mod = wmWeiXin;

    // The settings as the dialog's controls hold them (relay and Saobei read these at the
    // time of the call), and the copies read once at creation.
    PayConfig cfg;
    QString sdkStoreId, sdkAppId, sdkKey, ovtStoreUid, ovtApiKey;
    QString AliPriKey, AliPubKey;

    QString folder() const { return m_folder; }
    QString iniPath() const;
    TIniFile ini() const;

    bool CodePay(const QString& payCode, QString& returnMsg);
    int CancelPay(const QString& PayID);

    // Relay server.
    QString AliStartPay(const QString& payCode);
    QString WeiXStartPay(const QString& payCode);
    int AliCancelPay(const QString& PayID);
    int WeiXCancelPay(const QString& PayID);
    // Aggregator library and Saobei.
    QString ovtStartPay(const QString& payCode, const QString& payType);
    int ovtCancelPay(const QString& PayID);
    QString LcApi(const QString& path, const QList<QPair<QString, QString>>& params);
    QString LcStartPay(const QString& payCode, const QString& payType);
    int LcCancelPay(const QString& PayID, const QString& payType);
    // Bank channel and cash-register SDK.
    QString AbcStartPay(const QString& payCode, const QString& payType);
    int ABCCancelPay(const QString& PayID, const QString& payType);
    QString AbcApi(const QString& reqString);
    QString WOStartPay(const QString& payCode);
    int WOCancelPay(const QString& PayID);
    bool sdkStarted() const { return m_sdk != nullptr; }

    // Vouchers (printed only when "LocalPrint" is on).
    void PrintAliBill(const QString& PayID, const QString& Payer, const QString& paymoney);
    void PrintLCBill(const QString& PayID, const QString& Payer, const QString& paymoney);
    void PrintRefundBill(const QString& PayID, const QString& Payer);
    // The voucher lines, for printing and checks.
    QStringList aliBillLines(const QString& PayID, const QString& Payer, const QString& paymoney) const;
    QStringList lcBillLines(const QString& PayID, const QString& Payer, const QString& paymoney) const;
    QStringList refundBillLines(const QString& PayID, const QString& Payer) const;

    // One line of "UlmPay.log": the date and time, then the text as given.
    void log(const QString& text) const;

    // Recomputes AliPriKey / AliPubKey from the controls' values.
    void computeKeys();

private:
    QString callKelApi(const QString& method, const QString& params);
    void startSdk();
    void stopSdk();
    void printLines(const QStringList& lines);
    QString fen() const { return QString::number(PayAmt); }
    QString yuan() const;
    QString wayLine(const QString& prefix) const;
    QString missingKeyText() const;

    QString m_folder;
    std::unique_ptr<VendorLibrary> m_sdk; // dllHandle
};

// The wallet of a scanned code by its first two characters: "13" WeChat Pay, "28" Alipay;
// empty for any other code.
QString walletOfCode(const QString& payCode);

// JSON answers: an object or nothing.
std::optional<QJsonObject> jsonObject(const QByteArray& text);
// A field read as text (numbers as their shortest text); nullopt when absent.
std::optional<QString> jsonText(const QJsonObject& o, const QString& key);

} // namespace tb
