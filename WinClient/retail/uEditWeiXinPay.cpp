/*
 * Takes a WeChat payment by the customer's auth code: it signs the request, posts it as XML,
 * checks the signed answer and keeps the dialog open until the outcome is known. btnPayClick sends
 * the charge and HandleMicropayAnswer sorts the answer into paid, refused or open. An open payment
 * is polled by TmrGet or queried by hand, both through askOrder and ParseOrderQueryAnswer. Paid,
 * Undecided and PayIdle carry the state between these steps, and done uses them to decide whether
 * the dialog may close.
 */
#include "uEditWeiXinPay.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uWalletHttp.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

QString setting(const char* name)
{
    QVariant v = QString();
    GetServerConfig(QLatin1String(name), QString(), v);
    return v.toString().trimmed();
}

// The ampersand is replaced first; done later, it would escape the ampersands that the other two
// replacements have just written.
QString xmlEscape(const QString& Text)
{
    QString out = Text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

bool postXml(const QString& Path, const TWxFields& Fields, QByteArray& Answer, QString& Error, bool* Delivered = nullptr)
{
    const TWalletPost post{WeiXinGateway() + Path, WeiXinXml(Fields), QStringLiteral("application/x-www-form-urlencoded")};
    return WalletPost(post, Answer, Error, Delivered);
}

} // namespace

// Drops the sign field and empty values, sorts the rest by name in byte order, appends the key and
// returns the MD5 as upper-case hex. Fields b=2, a=1 and an empty c with key K give the text
// a=1&b=2&key=K. The key enters the digest but is not added to the fields, so it is not sent.
QString WeiXinSign(const TWxFields& Fields, const QString& Key)
{
    TWxFields sorted;
    for (const auto& f : Fields)
        if (f.first != QLatin1String("sign") && !f.second.isEmpty())
            sorted << f;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first.toLatin1() < b.first.toLatin1(); });
    QStringList pairs;
    for (const auto& f : sorted)
        pairs << f.first + QLatin1Char('=') + f.second;
    const QString text = pairs.join(QLatin1Char('&')) + QStringLiteral("&key=") + Key;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Writes the fields in the order given, empty ones included, although the signature skips those.
// The three names tested below go into CDATA sections, other values are escaped.
QByteArray WeiXinXml(const TWxFields& Fields)
{
    QString out = QStringLiteral("<xml> ");
    for (const auto& f : Fields) {
        const bool cdata = f.first.compare(QLatin1String("attach"), Qt::CaseInsensitive) == 0
                           || f.first.compare(QLatin1String("sign"), Qt::CaseInsensitive) == 0
                           || f.first.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0;
        QString value;
        if (cdata) // a "]]>" inside the value is split over two sections
            value = QStringLiteral("<![CDATA[") + QString(f.second).replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>")) + QStringLiteral("]]>");
        else
            value = xmlEscape(f.second);
        out += QLatin1Char('<') + f.first + QLatin1Char('>') + value + QStringLiteral("</") + f.first + QLatin1Char('>');
    }
    out += QStringLiteral("</xml>");
    return out.toUtf8();
}

// Reads a flat answer: the root is depth 1 and each child at depth 2 becomes one entry. Deeper
// text is ignored, and a repeated name keeps its last value. On failure Values may already hold
// part of the answer, so the result must be checked first.
bool ParseWeiXinXml(const QByteArray& Answer, QMap<QString, QString>& Values, QString& Error)
{
    Values.clear();
    QXmlStreamReader xml(Answer);
    int depth = 0;
    QString current;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD()) {
            Error = QStringLiteral("应答含有文档类型声明");
            return false;
        }
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 2) {
                current = xml.name().toString();
                text.clear();
            }
        } else if (xml.isCharacters() && depth == 2) {
            // The reader may deliver one text in several pieces, for instance around a CDATA
            // section, so they are joined until the element ends.
            text += xml.text();
        } else if (xml.isEndElement()) {
            if (depth == 2)
                Values.insert(current, text);
            --depth;
        }
    }
    // An error also ends the loop, so a cut-off or empty answer is told from a complete one here.
    if (xml.hasError()) {
        Error = xml.errorString();
        return false;
    }
    return true;
}

// Signs the received values again and compares. The received sign may stay in the list because
// WeiXinSign skips it. Without a sign or a key the answer counts as unsigned.
bool WeiXinAnswerSigned(const QMap<QString, QString>& Values, const QString& Key)
{
    const QString sign = Values.value(QStringLiteral("sign"));
    if (sign.isEmpty() || Key.isEmpty())
        return false;
    TWxFields fields;
    for (auto it = Values.cbegin(); it != Values.cend(); ++it)
        fields << qMakePair(it.key(), it.value());
    return WeiXinSign(fields, Key).compare(sign, Qt::CaseInsensitive) == 0;
}

// Turns an amount in yuan into whole fen from its digits, without floating point. 12.5 gives 12
// and 50, so 1250; 0.999 is cut to 99, not rounded. Text that is no plain number, such as -1 or a
// lone point, gives 0, as do more than 12 digits before the point, which keeps the product within
// qint64.
qint64 WeiXinTotalFee(const QString& AmountText)
{
    static const QRegularExpression number(QStringLiteral("^(\\d*)(?:\\.(\\d*))?$"));
    const auto m = number.match(AmountText.trimmed());
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()) || m.captured(1).size() > 12)
        return 0;
    const QString cents = (m.captured(2) + QStringLiteral("00")).left(2);
    return (m.captured(1).isEmpty() ? QStringLiteral("0") : m.captured(1)).toLongLong() * 100 + cents.toLongLong();
}

// The tests run from the envelope inward: readable, return_code, signature, result_code,
// trade_state. A refusal needs no signature, but nothing is reported as paid before the signature
// matched. Accepted is set true for SUCCESS and also for USERPAYING, so callers must look at Code
// to tell paid from open.
TOrderQuery ParseOrderQueryAnswer(const QByteArray& Answer, const QString& Key)
{
    TOrderQuery q;
    QMap<QString, QString> v;
    QString error;
    const auto refused = [&q](const QString& Code, const QString& Text) {
        q.Code = Code;
        q.Text = Text;
        return q;
    };
    if (!ParseWeiXinXml(Answer, v, error) || !v.contains(QStringLiteral("return_code")))
        return refused(QStringLiteral("XMLERROR"), QStringLiteral("解析的数据有异常！"));
    if (v.value(QStringLiteral("return_code")) != QLatin1String("SUCCESS"))
        return refused(v.value(QStringLiteral("return_code")), v.value(QStringLiteral("return_msg")));
    if (!WeiXinAnswerSigned(v, Key))
        return refused(QStringLiteral("SIGNERROR"), QStringLiteral("应答签名不正确，不能确认支付结果！"));
    if (v.value(QStringLiteral("result_code")) != QLatin1String("SUCCESS"))
        return refused(v.value(QStringLiteral("err_code")), v.value(QStringLiteral("err_code_des")));
    static const QMap<QString, QString> states{{QStringLiteral("REFUND"), QStringLiteral("转入退款")},
                                               {QStringLiteral("NOTPAY"), QStringLiteral("未支付")},
                                               {QStringLiteral("CLOSED"), QStringLiteral("已关闭")},
                                               {QStringLiteral("REVOKED"), QStringLiteral("已撤销")},
                                               {QStringLiteral("USERPAYING"), QStringLiteral("用户支付中")}};
    const QString state = v.value(QStringLiteral("trade_state"));
    if (state == QLatin1String("SUCCESS")) {
        q.Code = state;
        q.Text = QStringLiteral("支付成功");
        q.PaidAmount = v.value(QStringLiteral("total_fee")).toLongLong() / 100.0;
        q.TransactionID = v.value(QStringLiteral("transaction_id"));
        q.Accepted = true;
    } else if (states.contains(state)) {
        q.Code = state;
        q.Text = states.value(state);
        q.Accepted = state == QLatin1String("USERPAYING");
    } else {
        q.Code = QStringLiteral("PAYERROR");
        q.Text = QStringLiteral("支付失败");
    }
    return q;
}

// ---- the dialog --------------------------------------------------------------------------------

TfrmEditWeiXinPay::TfrmEditWeiXinPay(QWidget* Parent) : TWalletPayDialog("frmEditWeiXinPay", QStringLiteral("微信支付平台"), "bbQueryBill", Parent)
{
    bbQueryBill = m_query;
    TmrGet = new QTimer(this);
    TmrGet->setObjectName(QStringLiteral("TmrGet"));
    TmrGet->setInterval(10000);
    connect(btnPay, &QPushButton::clicked, this, &TfrmEditWeiXinPay::btnPayClick);
    connect(bbQueryBill, &QPushButton::clicked, this, &TfrmEditWeiXinPay::bbQueryBillClick);
    connect(edtAuthCode, &QLineEdit::returnPressed, this, &TfrmEditWeiXinPay::btnPayClick);
    connect(TmrGet, &QTimer::timeout, this, &TfrmEditWeiXinPay::TmrGetTimer);
}

void TfrmEditWeiXinPay::FormShow()
{
    m_appId = setting("PAY_WeiXinAppID");
    m_mchId = setting("PAY_WeiXinMchID");
    m_key = setting("PAY_WeiXinKeyID");
    PayIdle = true;
    edtOrdNum->setEnabled(false);
    edtTotalFee->setEnabled(true);
    edtAuthCode->setFocus();
}

// The state is settled and the timer stopped before the message, so no further poll runs while it
// is open. QDialog::done is called directly, past the checks of the override below.
void TfrmEditWeiXinPay::paidAndClose(double Amount)
{
    Paid = true;
    Undecided = false;
    TmrGet->stop();
    Charged = Amount;
    setStatus(QStringLiteral("支付成功"));
    ShowMsg(QStringLiteral("提示"), QStringLiteral("订单支付成功"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    PayIdle = true;
    QDialog::done(QDialog::Accepted);
}

void TfrmEditWeiXinPay::btnPayClick()
{
    // Enter in the code field reaches this slot even while the button is disabled, so the test is
    // needed against a second charge.
    if (!btnPay->isEnabled())
        return;
    const QString amountText = edtTotalFee->text();
    if (overBill())
        return;
    if (m_key.isEmpty()) {
        WalletErrorBox(QStringLiteral("没有设置微信支付企业密码(Key)，不能支付。"));
        return;
    }
    // The button goes off and PayIdle drops before processEvents, which may deliver a waiting
    // click, Enter or close request.
    btnPay->setEnabled(false);
    Paid = false;
    PayIdle = false;
    setStatus(QStringLiteral("正在支付中...."));
    QCoreApplication::processEvents();
    const qint64 fee = WeiXinTotalFee(amountText);
    // Taken from the fee sent, not from the text: 12.999 is charged as 1299 fen, so 12.99 is
    // recorded.
    Charged = fee / 100.0;
    TWxFields fields{{QStringLiteral("appid"), m_appId},         {QStringLiteral("mch_id"), m_mchId},
                     {QStringLiteral("device_info"), QStringLiteral("9999")}, {QStringLiteral("nonce_str"), WalletNonce()},
                     {QStringLiteral("body"), QStringLiteral("销售单")},      {QStringLiteral("out_trade_no"), edtOrdNum->text()},
                     {QStringLiteral("total_fee"), QString::number(fee)},     {QStringLiteral("auth_code"), edtAuthCode->text().trimmed()}};
    // Computed over all fields above and added last; a field appended after this would not be
    // covered by the signature.
    fields << qMakePair(QStringLiteral("sign"), WeiXinSign(fields, m_key));
    QByteArray answer;
    QString error;
    bool delivered = false;
    const bool ok = postXml(QStringLiteral("/pay/micropay"), fields, answer, error, &delivered);
    PayIdle = true;
    if (!ok) {
        // The request went out but no usable answer came back, so the customer may have been
        // charged. The pay button stays off and the order has to be queried.
        if (delivered) {
            Undecided = true;
            setStatus(QStringLiteral("支付结果未确定，请手动查询订单"));
        }
        WalletErrorBox(error);
        return;
    }
    HandleMicropayAnswer(answer);
}

void TfrmEditWeiXinPay::HandleMicropayAnswer(const QByteArray& Answer)
{
    QMap<QString, QString> v;
    QString error;
    if (!ParseWeiXinXml(Answer, v, error)) {
        Undecided = true;
        WalletErrorBox(error);
        return;
    }
    if (!v.contains(QStringLiteral("return_code"))) {
        Paid = false;
        Undecided = true;
        btnPay->setEnabled(true);
        setStatus(QStringLiteral("支付失败 :解析的数据有异常！"));
        WalletErrorBox(QStringLiteral("解析的数据有异常！"));
        return;
    }
    if (v.value(QStringLiteral("return_code")) != QLatin1String("SUCCESS")) {
        btnPay->setEnabled(true);
        setStatus(QStringLiteral("支付失败 :") + v.value(QStringLiteral("return_msg")));
        WalletErrorBox(v.value(QStringLiteral("return_msg")));
        return;
    }
    if (!WeiXinAnswerSigned(v, m_key)) {
        // Whatever it says, an answer not signed with our key decides nothing: ask the order.
        Undecided = true;
        setStatus(QStringLiteral("支付结果未确定，请手动查询订单"));
        WalletErrorBox(QStringLiteral("应答签名不正确，不能确认支付结果！"));
        return;
    }
    if (v.value(QStringLiteral("result_code")) != QLatin1String("SUCCESS")) {
        // The customer still has to confirm on the phone. This is open, not failed: the timer
        // takes over and the pay button stays off.
        if (v.value(QStringLiteral("err_code")) == QLatin1String("USERPAYING")) {
            PollCount = 1;
            TmrGet->start();
            Paid = false;
            Undecided = true;
            btnPay->setEnabled(false);
            return;
        }
        btnPay->setEnabled(true);
        setStatus(QStringLiteral("支付失败 : ") + v.value(QStringLiteral("err_code_des")));
        WalletErrorBox(v.value(QStringLiteral("err_code_des")));
        return;
    }
    paidAndClose(Charged);
}

// Asks by the same order number that the charge was sent with, which is why FormShow locks that
// field.
bool TfrmEditWeiXinPay::QueryWeiXinOrder(QByteArray& Answer, QString& Error)
{
    TWxFields fields{{QStringLiteral("appid"), m_appId},
                     {QStringLiteral("mch_id"), m_mchId},
                     {QStringLiteral("nonce_str"), WalletNonce()},
                     {QStringLiteral("out_trade_no"), edtOrdNum->text()}};
    fields << qMakePair(QStringLiteral("sign"), WeiXinSign(fields, m_key));
    return postXml(QStringLiteral("/pay/orderquery"), fields, Answer, Error);
}

// False means that no answer came. A refused or wrongly signed answer still returns true, with the
// reason in Q.
bool TfrmEditWeiXinPay::askOrder(TOrderQuery& Q)
{
    QByteArray answer;
    QString error;
    if (!QueryWeiXinOrder(answer, error)) {
        WalletErrorBox(error);
        return false;
    }
    Q = ParseOrderQueryAnswer(answer, m_key);
    return true;
}

void TfrmEditWeiXinPay::TmrGetTimer()
{
    // Stopped first so that ticks cannot overlap a slow query or an open message. Polling goes on
    // only where the timer is started again; on the other exits Undecided keeps its value from the
    // charge.
    TmrGet->stop();
    Paid = false;
    setStatus(QStringLiteral("订单支付状态查询中...."));
    TOrderQuery q;
    if (!askOrder(q))
        return;
    if (!q.Accepted) {
        WalletErrorBox(q.Text);
        return;
    }
    if (q.Code == QLatin1String("USERPAYING")) {
        // PollCount starts at 1, so the first two ticks restart the timer and the third gives up:
        // three queries, ten seconds apart.
        if (PollCount <= 2) {
            btnPay->setEnabled(false);
            TmrGet->start();
            setStatus(QStringLiteral("订单支付状态查询中...."));
            ++PollCount;
            return;
        }
        // The customer may still confirm: the payment is open, not failed. The pay button stays
        // off so that the code is not charged twice; the order can be queried by hand.
        Undecided = true;
        setStatus(QStringLiteral("支付结果未确定: 订单支付状态查询超时，请手动查询订单"));
        WalletErrorBox(QStringLiteral("支付结果未确定，请手动查询订单"));
        return;
    }
    // The amount reported by the gateway wins; the amount sent stands in when the answer carries
    // none.
    paidAndClose(q.PaidAmount > 0 ? q.PaidAmount : Charged);
}

void TfrmEditWeiXinPay::bbQueryBillClick()
{
    if (TmrGet->isActive() || !btnPay->isEnabled())
        ShowMsg(QStringLiteral("提示"), QStringLiteral("系统忙,请稍候再查询！"));
    TOrderQuery q;
    if (!askOrder(q))
        return;
    PaidAmount = q.PaidAmount;
    // Undecided is left as it was, so closing after an open charge still asks.
    if (q.Code != QLatin1String("SUCCESS")) {
        Paid = false;
        setStatus(q.Code + QLatin1Char(':') + q.Text);
        return;
    }
    Paid = true;
    Undecided = false;
    TmrGet->stop();
    setStatus(QStringLiteral("订单已经成功支付"));
    // If the amount is not taken, the dialog stays open with Paid set, and done then lets it close
    // without the question about an undecided payment.
    if (takePaidAmount(PaidAmount)) {
        PayIdle = true;
        Charged = PaidAmount;
        QDialog::done(QDialog::Accepted);
    }
}

// Cancel, Escape and the window's close button arrive here through reject. They are refused while
// a charge or the polling runs, and an undecided payment closes only if mayCloseUndecided agrees.
void TfrmEditWeiXinPay::done(int Result)
{
    if (Result != QDialog::Accepted) {
        if (!PayIdle || TmrGet->isActive()) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("正在支付中，请稍后..."));
            return;
        }
        if (Undecided && !Paid && !mayCloseUndecided(QStringLiteral("微信支付")))
            return;
    }
    QDialog::done(Result);
}

// Amount is overwritten on cancel too, with what HandedBack gives for that result, so callers
// should test the return value.
bool ShowWeiXinPayDialog(const QString& OrderNo, double& Amount, double BillAmount)
{
    TfrmEditWeiXinPay dlg;
    dlg.Prepare(OrderNo, BillAmount);
    dlg.FormShow();
    const bool ok = dlg.exec() == QDialog::Accepted;
    Amount = dlg.HandedBack(ok);
    return ok;
}
