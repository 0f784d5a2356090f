/*
 * Feeds scanned barcodes into the rows of a bill form through a small box with two steps. In the
 * ware step an Enter looks the text up and keeps the hits in m_found; depending on the settings
 * and the bill it then either adds the ware at once or switches to the serial step, where the next
 * Enter completes the record already held. Both ways meet in the same serial check and the same
 * AddWareRow call, and then return to the ware step. Setup has to run before the first Enter,
 * since it supplies the form and the bill type.
 */
#include "uBillBarCodeInput.h"
#include "uBaseBillForm.h"
#include "uBaseQueryForm.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

std::function<void(const QString& FileName)> PlayWaveFileProc;
int BarcodeWarningCount = 0;

// The beep covers both a machine without the player and a missing sound file. The player is
// started detached, so scanning does not wait for the sound to end.
void PlayWaveFile(const QString& FileName)
{
    const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (!player.isEmpty() && QFileInfo::exists(FileName))
        QProcess::startDetached(player, {QStringLiteral("-q"), FileName});
    else
        QApplication::beep();
}

TfrmBillBarCodeInput::TfrmBillBarCodeInput(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmBillBarCodeInput"));
    SetCaption(QStringLiteral("条码录入框"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    lblBarCode = new QLabel(QStringLiteral("条码："), this);
    lblBarCode->setObjectName(QStringLiteral("lblBarCode"));
    edtBarCode = new QLineEdit(this);
    edtBarCode->setObjectName(QStringLiteral("edtBarCode"));
    lblQuantity = new QLabel(QStringLiteral("数量："), this);
    edtQuantity = new QLineEdit(QStringLiteral("1"), this);
    edtQuantity->setObjectName(QStringLiteral("edtQuantity"));
    // Whole numbers only, from 0 to 999999999.
    edtQuantity->setValidator(new QIntValidator(0, 999999999, edtQuantity));
    edtQuantity->setFixedWidth(70);
    cbxLock = new QCheckBox(this);
    cbxLock->setObjectName(QStringLiteral("cbxLock"));
    cbxLock->setToolTip(QStringLiteral("锁定数量不变"));
    // Flat edits drawn with an underline only.
    const QString flat = QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid #404040; background: transparent; }");
    edtBarCode->setStyleSheet(flat);
    edtQuantity->setStyleSheet(flat);
    edtBarCode->setMinimumWidth(200);
    row->addWidget(lblBarCode);
    row->addWidget(edtBarCode, 1);
    row->addWidget(lblQuantity);
    row->addWidget(edtQuantity);
    row->addWidget(cbxLock);
    setFixedHeight(40);
    resize(420, 40);
    connect(edtBarCode, &QLineEdit::returnPressed, this, [this] { edtBarCodeEnter(); });
    // Enter in the quantity only moves back to the barcode; a row is added by Enter in the barcode
    // edit alone.
    connect(edtQuantity, &QLineEdit::returnPressed, this, [this] { edtBarCode->setFocus(); });
}

void TfrmBillBarCodeInput::Setup(TfrmBaseBillForm* Form, int Type)
{
    m_form = Form;
    m_billType = Type;
    wareStep();
    edtBarCode->setFocus();
}

// Resets the step and its label but not m_found, which is emptied at the next lookup.
void TfrmBillBarCodeInput::wareStep()
{
    m_serialStep = false;
    lblBarCode->setText(QStringLiteral("条码："));
    lblBarCode->setStyleSheet(QString());
}

// Empties the edit but leaves the step as it is, so each caller follows with wareStep(). The hook
// is tested first because calling an empty std::function throws.
void TfrmBillBarCodeInput::warn(const QString& Text)
{
    ++BarcodeWarningCount;
    if (PlayWaveFileProc)
        PlayWaveFileProc(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Sound/NotFindWare.wav")));
    ShowMsg(QStringLiteral("提示信息"), Text, QStringLiteral("myok"));
    edtBarCode->clear();
}

void TfrmBillBarCodeInput::edtBarCodeEnter()
{
    const QString text = edtBarCode->text().trimmed();
    bool found = false;
    // The text is now a serial number for the ware held since the previous Enter. An empty one is
    // accepted here, which lets a ware without the serial requirement through; the StrictSerial
    // check below stops the others.
    if (m_serialStep) {
        if (!m_found.empty())
            m_found.front().MatchedSerialNo = TBaseRecord::Fit(text, 50);
        found = !m_found.empty();
    } else {
        if (text.isEmpty())
            return;
        m_found.clear();
        // Item 77 chooses between the two lookups. Either must leave at least one record as well
        // as report success, since front() is used below.
        if (GetSysConfig(77))
            found = FindWareRecords(QString(), text, QString(), 1, m_found) && !m_found.empty();
        else
            found = SelectBasic(QLatin1Char('P'), QLatin1Char('1'), text, QStringLiteral("00000"), QString(), m_billType, 0,
                                m_found)
                    && !m_found.empty();
        // Returns without adding a row: m_found carries the ware over to the next Enter.
        if (found && GetSysConfig(78) && GetBillStockDirection(m_billType) == 1) {
            m_serialStep = true;
            edtBarCode->clear();
            lblBarCode->setText(SerialNoWord + QStringLiteral(":"));
            lblBarCode->setStyleSheet(QStringLiteral("color: red;"));
            return;
        }
    }
    if (!found) {
        warn(QStringLiteral("未找到指定商品，请重新输入！"));
        wareStep();
        return;
    }
    TBaseRecord& w = m_found.front();
    // Without a serial step the number can only be one the lookup itself put into the record.
    if (w.StrictSerial == 1 && w.MatchedSerialNo.trimmed().isEmpty()) {
        warn(QStringLiteral("条码录入模式强制序列商品只能录入") + SerialNoWord + QStringLiteral("！"));
        wareStep();
        return;
    }
    const double qty = StrToFloatDef0(edtQuantity->text());
    if (m_form && m_form->AddWareRow(m_form->MainGrid, m_form->Rows, m_found, qty, false, false, false, 0,
                                     w.MatchedSerialNo.trimmed(), false)) {
        // Quantity and barcode are reset only after the row was taken; if AddWareRow refuses, both
        // stay for another try. The lock keeps the quantity for the next scan.
        if (!cbxLock->isChecked())
            edtQuantity->setText(QStringLiteral("1"));
        edtBarCode->clear();
    }
    wareStep();
}

// The box may overlap the form's lower edge. With the bottom left corner at (100, 800) and a
// height of 40 it goes to (102, 783), or to (102, 823) with the second toolbar.
void TfrmBillBarCodeInput::PlaceOver(QWidget* Form, bool SecondToolbar)
{
    if (!Form)
        return;
    const QPoint bottomLeft = Form->mapToGlobal(QPoint(0, Form->height()));
    const int lower = SecondToolbar ? 63 : 23;
    move(bottomLeft.x() + 2, bottomLeft.y() + lower - height());
}

void TfrmBillBarCodeInput::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F3:
        reject();
        return;
    // Both arrows do the same: from the barcode to the quantity, from anywhere else to the
    // barcode.
    case Qt::Key_Up:
    case Qt::Key_Down:
        (edtBarCode->hasFocus() ? static_cast<QWidget*>(edtQuantity) : edtBarCode)->setFocus();
        return;
    default:
        TfrmBaseForm::keyPressEvent(e);
    }
}

void ShowBarcodeInputBox(TfrmBaseBillForm* BillForm, int BillType)
{
    seam::ModalRequest req{QStringLiteral("ShowBarcodeInputBox"), QStringLiteral("条码录入框"), QString(), QString(),
                           QString(), {{QStringLiteral("billType"), BillType}}};
    seam::askModal(req, [&] {
        TfrmBillBarCodeInput box(BillForm);
        // Setup and PlaceOver come before exec(), which returns only when the box is closed.
        box.Setup(BillForm, BillType);
        box.PlaceOver(BillForm, QuickBarVisible);
        box.exec();
        return QVariant();
    });
}

void TfrmBaseBillForm::tbInputBarCodeClick()
{
    // A bill whose grid cannot be edited gets no box.
    if (!CanEditGrid)
        return;
    ShowBarcodeInputBox(this, BillType);
}
