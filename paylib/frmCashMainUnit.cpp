/*
 * Builds the payment settings dialog in code and keeps its controls and the session's PayConfig in
 * step. Edits reach the config as they are typed, and the channel boxes go through
 * cbPayModClick(), which sets the session's modes, the config's modes and the label together. The
 * settings file is written by btSaveClick() alone. The test buttons charge and refund through the
 * same session and overwrite its PayWay, PayAmt and xiaofid.
 */
#include "frmCashMainUnit.h"
#include "PaySession.h"
#include "TbSeam.h"
#include "TbText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace tb;

namespace {

// A key text is one line of the file: line breaks of a pasted key are dropped.
QString oneLine(const QString& s)
{
    // Breaks inside the text go too, not just at its ends: "ab\r\ncd " becomes "abcd".
    QString t = s;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t.trimmed();
}

} // namespace

// Creates a line edit tied to one config field. The pair goes into m_edits, from which
// loadControls() fills the edit, and each change of text is stored through target. That pointer
// must stay valid as long as the dialog lives, so it has to point into the session's config and
// not into a copy.
QLineEdit* TfrmCashMain::edit(const char* name, QString* target)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    m_edits.append({e, target});
    connect(e, &QLineEdit::textChanged, this, [target](const QString& t) { *target = t; });
    return e;
}

TfrmCashMain::TfrmCashMain(PaySession& session, QWidget* parent) : QDialog(parent), m_s(session)
{
    setObjectName(QStringLiteral("frmCashMain"));
    setWindowTitle(QStringLiteral("收单设置"));
    PayConfig& c = m_s.cfg;
    auto* root = new QVBoxLayout(this);

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("门店编号"), edit("edtStoreid", &c.LocalShopid));
    top->addRow(QStringLiteral("订单名称"), edit("edtOrderTitle", &c.OrderTitle));
    cbLocalPrint = new QCheckBox(QStringLiteral("打印收单小票"), this);
    cbLocalPrint->setObjectName(QStringLiteral("cbLocalPrint"));
    // toggled also fires when loadControls() ticks the box, which only writes the same value back.
    connect(cbLocalPrint, &QCheckBox::toggled, this, [this](bool on) { m_s.cfg.LocalPrint = on; });
    top->addRow(cbLocalPrint);
    lbPayMod = new QLabel(this);
    lbPayMod->setObjectName(QStringLiteral("lbPayMod"));
    top->addRow(lbPayMod);
    root->addLayout(top);

    auto box = [this](const char* name, const QString& text) {
        auto* b = new QCheckBox(text, this);
        b->setObjectName(QLatin1String(name));
        // clicked is not emitted by setChecked(), so the ticking done in cbPayModClick() does not
        // come back through this connection.
        connect(b, &QCheckBox::clicked, this, [this, b] { cbPayModClick(b); });
        return b;
    };
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));

    // Relay, Alipay.
    auto* tAli = new QWidget;
    auto* fAli = new QFormLayout(tAli);
    fAli->addRow(QStringLiteral("支付宝用户"), edit("edtAliShopid", &c.AliShopID));
    fAli->addRow(QStringLiteral("APPID"), edit("edtAliAppID", &c.AliAppID));
    // This edit has no row in the form and stays hidden, but through m_edits it is still filled by
    // loadControls().
    QLineEdit* shopKey = edit("edtAliShopKey", &c.AliShopKey);
    shopKey->setVisible(false);
    cbAliPay = box("cbAliPay", QStringLiteral("启用支付宝直通"));
    fAli->addRow(cbAliPay);
    cbUseDefautRSA = new QCheckBox(QStringLiteral("我要使用本程序提供的默认私钥"), this);
    cbUseDefautRSA->setObjectName(QStringLiteral("cbUseDefautRSA"));
    connect(cbUseDefautRSA, &QCheckBox::clicked, this, [this] { cbUseDefautRSAClick(); });
    fAli->addRow(cbUseDefautRSA);
    Label14 = new QLabel(QStringLiteral("将本公钥填入支付宝商户开放平台的RSA公钥。"), this);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label15 = new QLabel(this);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->setWordWrap(true);
    Label15->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Button7 = new QPushButton(QStringLiteral("拷贝RSA公钥到剪贴板"), this);
    Button7->setObjectName(QStringLiteral("Button7"));
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    fAli->addRow(Label14);
    fAli->addRow(Label15);
    fAli->addRow(Button7);
    lblPrivateKey = new QLabel(QStringLiteral("开发者私钥\nPKCS8格式"), this);
    lblPrivateKey->setObjectName(QStringLiteral("Label9"));
    mPrivatekey = new QPlainTextEdit(this);
    mPrivatekey->setObjectName(QStringLiteral("mPrivatekey"));
    // This textChanged signal carries no text, so the handler reads the box itself. oneLine()
    // matters here because a pasted key often spans several lines, while an ini value has just
    // one.
    connect(mPrivatekey, &QPlainTextEdit::textChanged, this, [this] { m_s.cfg.AliPrivateKey = oneLine(mPrivatekey->toPlainText()); });
    fAli->addRow(lblPrivateKey, mPrivatekey);
    mPublickey = new QPlainTextEdit(this);
    mPublickey->setObjectName(QStringLiteral("mPublickey"));
    mPublickey->setVisible(false);
    connect(mPublickey, &QPlainTextEdit::textChanged, this, [this] { m_s.cfg.AliPublicKey = oneLine(mPublickey->toPlainText()); });
    tabs->addTab(tAli, QStringLiteral("直通-支付宝"));

    // Relay, WeChat Pay.
    auto* tWx = new QWidget;
    auto* fWx = new QFormLayout(tWx);
    fWx->addRow(QStringLiteral("商户号"), edit("edtWxShopID", &c.WXShopID));
    fWx->addRow(QStringLiteral("ShopKey"), edit("edtWxShopKey", &c.WXShopKey));
    fWx->addRow(QStringLiteral("APPID"), edit("edtWXAPPID", &c.WXAPPID));
    cbWeiXin = box("cbWeiXin", QStringLiteral("启用直通微信支付"));
    fWx->addRow(cbWeiXin);
    tabs->addTab(tWx, QStringLiteral("直通-微信支付"));

    // Saobei.
    auto* tLc = new QWidget;
    auto* vLc = new QVBoxLayout(tLc);
    auto* gLc = new QGroupBox(QStringLiteral("支付设置(扫呗)"), tLc);
    auto* fLc = new QFormLayout(gLc);
    fLc->addRow(QStringLiteral("令牌："), edit("edtWosAppKey", &c.WSAPPKEY));
    fLc->addRow(QStringLiteral("商户号"), edit("edtWosStoreID", &c.WSSTOREID));
    fLc->addRow(QStringLiteral("终端号"), edit("edtWosAppid", &c.WSAPPID));
    vLc->addWidget(gLc);
    cbLcAli = box("cbLcAli", QStringLiteral("启用支付宝"));
    cbLcWeiXin = box("cbLcWeiXin", QStringLiteral("启用微信支付"));
    vLc->addWidget(cbLcAli);
    vLc->addWidget(cbLcWeiXin);
    vLc->addStretch();
    tabs->addTab(tLc, QStringLiteral("扫呗聚合支付"));

    // Aggregator library.
    auto* tOvt = new QWidget;
    auto* fOvt = new QFormLayout(tOvt);
    fOvt->addRow(QStringLiteral("商户号"), edit("edtovtShopid", &c.OVSTOREUID));
    fOvt->addRow(QStringLiteral("ApiKey"), edit("edtovtApiKey", &c.OVAPPKEY));
    cbovtAli = box("cbovtAli", QStringLiteral("启用支付宝"));
    cbovtWeiXin = box("cbovtWeiXin", QStringLiteral("启用微信支付"));
    fOvt->addRow(cbovtAli);
    fOvt->addRow(cbovtWeiXin);
    tabs->addTab(tOvt, QStringLiteral("rw52聚合支付"));

    // Bank.
    auto* tAbc = new QWidget;
    tAbc->setObjectName(QStringLiteral("tsAbcSz"));
    auto* fAbc = new QFormLayout(tAbc);
    fAbc->addRow(QStringLiteral("商户"), edit("edtsendsite", &c.ABCSENDSITE));
    fAbc->addRow(QStringLiteral("门店"), edit("edtAbcStoreID", &c.ABCSTOREID));
    fAbc->addRow(QStringLiteral("CKey"), edit("edtAbcCkey", &c.ABCCKEY));
    fAbc->addRow(QStringLiteral("Ckey16"), edit("edtAbcCkey16", &c.ABCCKEY16));
    cbAbcSzAli = box("cbAbcSzAli", QStringLiteral("启用支付宝"));
    cbAbcSzWeiXIn = box("cbAbcSzWeiXIn", QStringLiteral("启用微信"));
    fAbc->addRow(cbAbcSzAli);
    fAbc->addRow(cbAbcSzWeiXIn);
    tabs->addTab(tAbc, QStringLiteral("苏州农行"));
    root->addWidget(tabs, 1);

    auto* bottom = new QHBoxLayout;
    auto button = [this, bottom](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Without this, Enter typed in a line edit could press one of these buttons, such as the
        // test payment.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    auto* btTestPay = button("btTestPay", QStringLiteral("支付测试"));
    btTestCancel = button("btTestCancel", QStringLiteral("退微信"));
    btCancelAli = button("btCancelAli", QStringLiteral("退支付宝"));
    bottom->addStretch();
    auto* btSave = button("btSave", QStringLiteral("保存"));
    auto* Button4 = button("Button4", QStringLiteral("取消"));
    root->addLayout(bottom);
    connect(btTestPay, &QPushButton::clicked, this, [this] { btTestPayClick(); });
    connect(btTestCancel, &QPushButton::clicked, this, [this] { btTestCancelClick(btTestCancel); });
    connect(btCancelAli, &QPushButton::clicked, this, [this] { btTestCancelClick(btCancelAli); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });

    // All controls must exist by now. loadControls() sets cbUseDefautRSA through setChecked(),
    // which does not emit clicked, so its handler is called by hand to show the rows that match.
    loadControls();
    cbUseDefautRSAClick();
    resize(560, 460);
}

void TfrmCashMain::loadControls()
{
    const PayConfig& c = m_s.cfg;
    for (auto& [e, target] : m_edits)
        e->setText(*target);
    cbLocalPrint->setChecked(c.LocalPrint);
    cbUseDefautRSA->setChecked(c.usedefaultrsa);
    // Copies are needed: setPlainText() fires textChanged, and the handler assigns to the very
    // config field that would otherwise be passed in by reference.
    const QString priv = c.AliPrivateKey, pub = c.AliPublicKey;
    mPrivatekey->setPlainText(priv);
    mPublickey->setPlainText(pub);
    Label15->setText(c.DefaultPublicKey.isEmpty() ? QStringLiteral("（安装时未提供默认公钥）") : c.DefaultPublicKey);
    Button7->setEnabled(!c.DefaultPublicKey.isEmpty());
}

// The eight boxes that cbPayModClick() clears together. A box for a further channel belongs here
// and also in the ordered lists of that method.
QList<QCheckBox*> TfrmCashMain::payModBoxes() const
{
    return {cbAliPay, cbovtAli, cbLcAli, cbAbcSzAli, cbWeiXin, cbovtWeiXin, cbLcWeiXin, cbAbcSzWeiXIn};
}

void TfrmCashMain::showEvent(QShowEvent* e)
{
    // A null sender matches no box, so the session's modes stay as they are and are merely copied
    // to the config and shown.
    cbPayModClick(nullptr);
    // Index 4 is the bank page, the fifth tab added; a tab put in before it would shift the
    // number. Its boxes still take part in the mode handling while the page is hidden.
    tabs->setTabVisible(4, false);
    QDialog::showEvent(e);
}

// Makes the boxes act as two radio groups, one for each wallet. All are cleared, the sender
// changes the mode of its own wallet, and then the box of each mode is ticked, so a click on a
// ticked box just ticks it again. With modes 0 and 2, a click on cbovtAli sets Ali_Mod to 1,
// leaves WeiX_Mod at 2 and ends with cbovtAli and cbLcWeiXin ticked.
void TfrmCashMain::cbPayModClick(QCheckBox* sender)
{
    if (bPayModChanging)
        return;
    bPayModChanging = true;
    for (QCheckBox* b : payModBoxes()) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    if (sender == cbovtAli) m_s.Ali_Mod = amOVT;
    else if (sender == cbLcAli) m_s.Ali_Mod = amLC;
    else if (sender == cbAliPay) m_s.Ali_Mod = amAliPay;
    else if (sender == cbAbcSzAli) m_s.Ali_Mod = amAbcSz;
    if (sender == cbovtWeiXin) m_s.WeiX_Mod = wmOVT;
    else if (sender == cbLcWeiXin) m_s.WeiX_Mod = wmLC;
    else if (sender == cbWeiXin) m_s.WeiX_Mod = wmWeiXin;
    else if (sender == cbAbcSzWeiXIn) m_s.WeiX_Mod = wmABCSZ;
    m_s.cfg.AliPay_Mod = m_s.Ali_Mod;
    m_s.cfg.WeiXPay_Mod = m_s.WeiX_Mod;
    lbPayMod->setText(QStringLiteral("支付宝通道: ") + payModName(m_s.Ali_Mod) + QStringLiteral("      微信通道: ")
                      + payModName(m_s.WeiX_Mod));
    // The mode is the index into these lists, so their order must equal the enum values: amOVT is
    // 1 and finds cbovtAli. A mode above 3 has no box, and none is ticked for it.
    const QList<QCheckBox*> ali{cbAliPay, cbovtAli, cbLcAli, cbAbcSzAli};
    const QList<QCheckBox*> wx{cbWeiXin, cbovtWeiXin, cbLcWeiXin, cbAbcSzWeiXIn};
    if (m_s.Ali_Mod < ali.size()) {
        const QSignalBlocker block(ali[m_s.Ali_Mod]);
        ali[m_s.Ali_Mod]->setChecked(true);
    }
    if (m_s.WeiX_Mod < wx.size()) {
        const QSignalBlocker block(wx[m_s.WeiX_Mod]);
        wx[m_s.WeiX_Mod]->setChecked(true);
    }
    bPayModChanging = false;
}

// Shows either the default public key with its copy button or the edit for the merchant's own
// private key, and records the choice. The hidden edit keeps its text, so an own key is still
// there after switching to the default and back.
void TfrmCashMain::cbUseDefautRSAClick()
{
    const bool on = cbUseDefautRSA->isChecked();
    m_s.cfg.usedefaultrsa = on;
    Label14->setVisible(on);
    Label15->setVisible(on);
    Button7->setVisible(on);
    lblPrivateKey->setVisible(!on);
    mPrivatekey->setVisible(!on);
}

void TfrmCashMain::Button7Click()
{
    if (!m_s.cfg.DefaultPublicKey.isEmpty())
        QApplication::clipboard()->setText(m_s.cfg.DefaultPublicKey);
}

void TfrmCashMain::btSaveClick()
{
    // The title is looked at only when one of the wallets uses mode 0, the relay channel. The
    // message is a notice, and the save follows it.
    if ((m_s.Ali_Mod == amAliPay || m_s.WeiX_Mod == wmWeiXin) && m_s.cfg.OrderTitle.isEmpty())
        showMessage(QStringLiteral("提示"), QStringLiteral("订单名称不能为空！"));
    TIniFile ini = m_s.ini();
    QString error;
    if (!savePayConfig(ini, m_s.cfg, &error))
        showMessage(QStringLiteral("提示"), error);
    accept();
}

void TfrmCashMain::Button4Click() { reject(); }

// Charges 1 fen, the 0.01 yuan named in the prompt, to the wallet whose code is entered.
// walletOfCode() derives the wallet from the code, not from the tab in view, and PayWay must be
// set to it before CodePay() runs. The caption is built earlier and so shows the PayWay from
// before.
void TfrmCashMain::btTestPayClick()
{
    m_s.xiaofid.clear();
    m_s.PayAmt = 1;
    QString code;
    if (!inputBox(m_s.PayWay + QStringLiteral("支付测试0.01元"), QStringLiteral("请输入钱包付款码"), code) || code.isEmpty())
        return;
    const QString wallet = walletOfCode(code);
    if (wallet.isEmpty()) {
        showMessage(QStringLiteral("UlmPayDLL"), QStringLiteral("请输入正确的支付码！") + code.left(8));
        return;
    }
    m_s.PayWay = wallet;
    QString msg;
    if (m_s.CodePay(code, msg))
        showMessage(QStringLiteral("提示"), QStringLiteral("测试成功：") + msg);
    else
        showMessage(QStringLiteral("提示"), QStringLiteral("测试失败：") + msg + QLatin1Char('\n') + msg);
}

// Refunds 1 fen of a payment whose number is entered. xiaofid becomes "test" and the 14 digits of
// the current time, so tests in different seconds get different numbers.
void TfrmCashMain::btTestCancelClick(QPushButton* sender)
{
    m_s.xiaofid = QStringLiteral("test") + compactStamp(now());
    m_s.PayAmt = 1;
    QString id;
    if (!inputBox(m_s.PayWay + QStringLiteral("支付退款"), QStringLiteral("请输入支付单号"), id) || id.isEmpty())
        return;
    // One leading A, G, S or W is taken off, so "W123" goes on as "123"; a lower-case letter
    // stays. Empty input has already returned above, which makes at(0) valid.
    if (QStringLiteral("AGSW").contains(id.at(0)))
        id.remove(0, 1);
    // The button pressed decides the wallet, whatever letter the number began with.
    m_s.PayWay = sender == btCancelAli ? QStringLiteral("AliPay") : QStringLiteral("WeiXinPay");
    if (m_s.CancelPay(id) == 1)
        showMessage(QStringLiteral("提示"), QStringLiteral("退款成功：") + m_s.LogMsg);
    else
        showMessage(QStringLiteral("提示"), QStringLiteral("退款失败：") + m_s.LogMsg + QLatin1Char('\n'));
}
