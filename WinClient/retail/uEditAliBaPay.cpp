#include "uEditAliBaPay.h"
#include "AliSign.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include "uWalletHttp.h"

#include "CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString setting(const char* name, const char* def)
{
    QVariant v = QString::fromUtf8(def);
    GetServerConfig(QLatin1String(name), QString::fromUtf8(def), v);
    const QString s = v.toString().trimmed();
    return s.isEmpty() ? QString::fromUtf8(def) : s;
}

QString programFile(const QString& Name) { return QDir::isAbsolutePath(Name) ? Name : QDir(GetExeDir()).filePath(Name); }

} // namespace

TfrmEditAliBaPay::TfrmEditAliBaPay(QWidget* Parent) : TWalletPayDialog("frmEditAliBaPay", QStringLiteral("支付宝支付平台"), "Button1", Parent)
{
    Button1 = m_query;
    connect(btnPay, &QPushButton::clicked, this, &TfrmEditAliBaPay::btnPayClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmEditAliBaPay::Button1Click);
    connect(edtAuthCode, &QLineEdit::returnPressed, this, &TfrmEditAliBaPay::btnPayClick);
}

void TfrmEditAliBaPay::FormShow()
{
    m_appId = setting("PAY_AliBaAppID", "");
    m_keyFile = setting("PAY_AliBaKeyFile", "rsa_private_key.pem");
    m_publicKeyFile = setting("PAY_AliBaPublicKeyFile", "alipay_public_key.pem");
    PayIdle = true;
    edtOrdNum->setEnabled(false);
    edtTotalFee->setEnabled(true);
    edtAuthCode->setFocus();
}

bool TfrmEditAliBaPay::request(const QString& Method, const QString& Biz, QJsonObject& Response, bool& Delivered)
{
    Delivered = false;
    QFile pub(programFile(m_publicKeyFile));
    if (!pub.open(QIODevice::ReadOnly)) {
        WalletErrorBox(QStringLiteral("支付宝公钥文件不存在，无法核对支付结果：") + pub.fileName());
        return false;
    }
    const QByteArray publicKey = pub.readAll();
    TAliFields fields{
        {QStringLiteral("app_id"), m_appId},
        {QStringLiteral("method"), Method},
        {QStringLiteral("charset"), QStringLiteral("gbk")},
        {QStringLiteral("sign_type"), QStringLiteral("RSA")},
        {QStringLiteral("timestamp"), seam::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("version"), QStringLiteral("1.0")},
        {QStringLiteral("format"), QStringLiteral("json")},
        {QStringLiteral("biz_content"), Biz},
    };
    const QString keyFile = programFile(m_keyFile);
    QString error;
    const QString sign = AliRsaSign(keyFile, AliSigningText(fields), &error);
    if (sign.isEmpty()) {
        WalletErrorBox(error.isEmpty() ? QStringLiteral("支付宝签名失败") : error);
        return false;
    }
    SealAliPrivateKey(keyFile); // a plain key is kept sealed from its first use on
    QByteArray answer;
    TWalletPost post{AliPayGateway() + QStringLiteral("/gateway.do"), AliRequestBody(fields, sign),
                     QStringLiteral("application/x-www-form-urlencoded")};
    if (!WalletPost(post, answer, error, &Delivered)) {
        WalletErrorBox(error);
        return false;
    }
    Delivered = true;
    const QString name = QString(Method).replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral("_response");
    const QByteArray raw = AliResponseObject(answer, name);
    const QJsonDocument whole = QJsonDocument::fromJson(DecodeUtf8OrGbk(answer).toUtf8());
    if (raw.isEmpty() || !whole.isObject()) {
        WalletErrorBox(QStringLiteral("支付宝应答数据有异常，不能确认支付结果！"));
        return false;
    }
    if (!AliVerify(publicKey, raw, whole.object().value(QStringLiteral("sign")).toString())) {
        WalletErrorBox(QStringLiteral("支付宝应答签名不正确，不能确认支付结果！"));
        return false;
    }
    Response = whole.object().value(name).toObject();
    return true;
}

void TfrmEditAliBaPay::btnPayClick()
{
    if (!btnPay->isEnabled())
        return;
    const QString amountText = edtTotalFee->text();
    if (overBill())
        return;
    btnPay->setEnabled(false);
    PayIdle = false;
    setStatus(QStringLiteral("正在支付中...."));
    QCoreApplication::processEvents();
    const QString amount = AliTotalAmount(amountText);
    const QDateTime now = seam::now();
    const QString biz = AliBizContent({
        {QStringLiteral("out_trade_no"), edtOrdNum->text()},
        {QStringLiteral("scene"), QStringLiteral("bar_code")},
        {QStringLiteral("auth_code"), edtAuthCode->text().trimmed()},
        {QStringLiteral("total_amount"), amount},
        {QStringLiteral("subject"), QStringLiteral("零售单")},
        {QStringLiteral("body"), QStringLiteral("岚柯舟")},
        {QStringLiteral("operator_id"), QStringLiteral("admin")},
        {QStringLiteral("store_id"), QStringLiteral("001")},
        {QStringLiteral("terminal_id"), QStringLiteral("001")},
        {QStringLiteral("time_expire"), now.addSecs(30 * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    });
    QJsonObject r;
    bool delivered = false;
    const bool answered = request(QStringLiteral("alipay.trade.pay"), biz, r, delivered);
    btnPay->setEnabled(true);
    PayIdle = true;
    if (!answered) {
        if (delivered) {
            Undecided = true;
            setStatus(QStringLiteral("支付结果未确定，请手动查询订单"));
        }
        return;
    }
    const int code = r.value(QStringLiteral("code")).toVariant().toInt();
    if (code == 10000) {
        Undecided = false;
        Charged = amount.toDouble();
        setStatus(QStringLiteral("订单支付成功"));
        ShowMsg(QStringLiteral("提示"), QStringLiteral("订单支付成功"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        QDialog::done(QDialog::Accepted);
        return;
    }
    // 10003: the customer is still confirming on the phone; the outcome is open.
    Undecided = code == 10003;
    const QString msg = r.value(QStringLiteral("sub_msg")).toString();
    setStatus(msg.isEmpty() ? (Undecided ? QStringLiteral("等待用户付款，请手动查询订单") : QStringLiteral("支付失败")) : msg);
}

void TfrmEditAliBaPay::Button1Click()
{
    QJsonObject r;
    bool delivered = false;
    if (!request(QStringLiteral("alipay.trade.query"), AliBizContent({{QStringLiteral("out_trade_no"), edtOrdNum->text()}}), r, delivered))
        return;
    const int code = r.value(QStringLiteral("code")).toVariant().toInt();
    if (code != 10000) {
        const QString msg = r.value(QStringLiteral("sub_msg")).toString();
        setStatus(msg.isEmpty() ? QStringLiteral("订单查询失败") : msg);
        return;
    }
    const QString state = r.value(QStringLiteral("trade_status")).toString();
    if (state != QLatin1String("TRADE_SUCCESS") && state != QLatin1String("TRADE_FINISHED")) {
        setStatus(QStringLiteral("订单尚未支付成功：") + state);
        return;
    }
    Undecided = false;
    const double paid = r.value(QStringLiteral("total_amount")).toVariant().toDouble();
    setStatus(QStringLiteral("订单已经成功支付"));
    if (takePaidAmount(paid)) {
        Charged = paid;
        QDialog::done(QDialog::Accepted);
    }
}

void TfrmEditAliBaPay::done(int Result)
{
    if (!PayIdle) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("正在支付中，请稍后..."));
        return;
    }
    if (Result != QDialog::Accepted && Undecided && !mayCloseUndecided(QStringLiteral("支付宝")))
        return;
    QDialog::done(Result);
}

bool ShowAliPayDialog(const QString& OrderNo, double& Amount)
{
    TfrmEditAliBaPay dlg;
    dlg.Prepare(OrderNo, Amount);
    dlg.FormShow();
    const bool ok = dlg.exec() == QDialog::Accepted;
    Amount = dlg.HandedBack(ok);
    return ok;
}
