/*
 * Declares the settings dialog's controls and handlers around a payment session that it borrows.
 * The session is held by reference and handed out again by session(), so its owner must keep it
 * alive for as long as the dialog exists. The handlers are ordinary public methods, which lets
 * code call them directly as well as through a connected signal.
 */
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace tb { class PaySession; }

// The payment form as the settings dialog: merchant data, one channel per wallet,
// test payment and refund, save. The call state it carries is the PaySession.
class TfrmCashMain : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCashMain(tb::PaySession& session, QWidget* parent = nullptr);

    tb::PaySession& session() { return m_s; }

    void cbPayModClick(QCheckBox* sender);
    void cbUseDefautRSAClick();
    void Button7Click();
    void btSaveClick();
    void Button4Click();
    void btTestPayClick();
    void btTestCancelClick(QPushButton* sender);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* edit(const char* name, QString* target);
    void loadControls();
    QList<QCheckBox*> payModBoxes() const;

    tb::PaySession& m_s;
    bool bPayModChanging = false;

    QTabWidget* tabs;
    QLabel* lbPayMod;
    QCheckBox* cbLocalPrint;
    QCheckBox* cbAliPay; QCheckBox* cbovtAli; QCheckBox* cbLcAli; QCheckBox* cbAbcSzAli;
    QCheckBox* cbWeiXin; QCheckBox* cbovtWeiXin; QCheckBox* cbLcWeiXin; QCheckBox* cbAbcSzWeiXIn;
    QCheckBox* cbUseDefautRSA;
    QLabel* Label14; QLabel* Label15; QLabel* lblPrivateKey;
    QPushButton* Button7;
    QPlainTextEdit* mPrivatekey;
    QPlainTextEdit* mPublickey;
    QPushButton* btTestCancel; QPushButton* btCancelAli;
    // The string pointers are raw, so their targets must stay in place while this list is used.
    QList<QPair<QLineEdit*, QString*>> m_edits;
};
