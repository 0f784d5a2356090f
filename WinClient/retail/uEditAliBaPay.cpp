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
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString setting(const char* name, const char* def)
{
    QVariant v = QString::fromUtf8(def);
    GetServerConfig(QLatin1String(name), QString::fromUtf8(def), v);
    const QString s = v.toString().trimmed();
    return s.isEmpty() ? QString::fromUtf8(def) : s;
}

QString programFile(const QString& Name) { return QDir::isAbsolutePath(Name) ? Name : QDir(GetExeDir()).filePath(Name); }

void errorBox(const QString& Text) { ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop")); }

double numberOf(const QString& Text)
{
    bool ok = false;
    const double v = Text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

QString shortest(double v) { return QString::number(v, 'g', 15); }

} // namespace

TfrmEditAliBaPay::TfrmEditAliBaPay(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmEditAliBaPay"));
    setWindowTitle(QStringLiteral("支付宝支付平台"));
    edtOrdNum = new QLineEdit(this);
    edtOrdNum->setObjectName(QStringLiteral("edtOrdNum"));
    edtTotalFee = new QLineEdit(this);
    edtTotalFee->setObjectName(QStringLiteral("edtTotalFee"));
    edtAuthCode = new QLineEdit(this);
    edtAuthCode->setObjectName(QStringLiteral("edtAuthCode"));
    btnPay = new QPushButton(QStringLiteral("确认支付"), this);
    btnPay->setObjectName(QStringLiteral("btnPay"));
    btnPay->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("手动查询订单"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    lbl_status = new QPlainTextEdit(QStringLiteral("支付状态"), this);
    lbl_status->setObjectName(QStringLiteral("lbl_status"));
    lbl_status->setReadOnly(true);
    lbl_status->setMaximumHeight(64);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("订单号"), edtOrdNum);
    form->addRow(QStringLiteral("支付金额"), edtTotalFee);
    form->addRow(QStringLiteral("付款码"), edtAuthCode);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPay);
    buttons->addWidget(Button1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    v->addWidget(lbl_status);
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

void TfrmEditAliBaPay::setStatus(const QString& Text) { lbl_status->setPlainText(Text); }

bool TfrmEditAliBaPay::request(const QString& Method, const QString& Biz, QJsonObject& Response, bool& Delivered)
{
    Delivered = false;
    QFile pub(programFile(m_publicKeyFile));
    if (!pub.open(QIODevice::ReadOnly)) {
        errorBox(QStringLiteral("支付宝公钥文件不存在，无法核对支付结果：") + pub.fileName());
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
        errorBox(error.isEmpty() ? QStringLiteral("支付宝签名失败") : error);
        return false;
    }
    SealAliPrivateKey(keyFile); // a plain key is kept sealed from its first use on
    QByteArray answer;
    TWalletPost post{AliPayGateway() + QStringLiteral("/gateway.do"), AliRequestBody(fields, sign),
                     QStringLiteral("application/x-www-form-urlencoded;charset=gbk")};
    if (!WalletPost(post, answer, error, &Delivered)) {
        errorBox(error);
        return false;
    }
    Delivered = true;
    const QString name = QString(Method).replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral("_response");
    const QByteArray raw = AliResponseObject(answer, name);
    const QJsonDocument whole = QJsonDocument::fromJson(DecodeUtf8OrGbk(answer).toUtf8());
    if (raw.isEmpty() || !whole.isObject()) {
        errorBox(QStringLiteral("支付宝应答数据有异常，不能确认支付结果！"));
        return false;
    }
    if (!AliVerify(publicKey, raw, whole.object().value(QStringLiteral("sign")).toString())) {
        errorBox(QStringLiteral("支付宝应答签名不正确，不能确认支付结果！"));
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
    if (numberOf(amountText) > BillTotal + 1e-9) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("支付金额大于单据总额！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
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
    const QString shown = QString::number(paid, 'f', 2);
    edtTotalFee->setText(shown);
    if (ShowMsg(QStringLiteral("提示"),
                QStringLiteral("该单据已经成功支付 ") + shown + QStringLiteral("元，不需要重复支付！") + QLatin1Char('\r') + QStringLiteral("确定要重新带入已支付金额吗？"),
                QStringLiteral("myyesno"), QString(), QStringLiteral("question"))
        == QLatin1String("myyes")) {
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
    if (Result != QDialog::Accepted && Undecided
        && ShowMsg(QStringLiteral("提示"), QStringLiteral("订单支付结果未确定，关闭后请核对支付宝账单。确定要关闭吗？"), QStringLiteral("myyesno"), QString(),
                   QStringLiteral("question"))
               != QLatin1String("myyes"))
        return;
    QDialog::done(Result);
}

bool ShowAliPayDialog(const QString& OrderNo, double& Amount)
{
    TfrmEditAliBaPay dlg;
    dlg.edtOrdNum->setText(OrderNo);
    dlg.edtTotalFee->setText(shortest(Amount));
    dlg.BillTotal = Amount;
    dlg.FormShow();
    const bool ok = dlg.exec() == QDialog::Accepted;
    Amount = ok ? dlg.Charged : numberOf(dlg.edtTotalFee->text());
    return ok;
}
