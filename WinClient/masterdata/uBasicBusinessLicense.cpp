/*
 * Shows one partner's business licence in a modal dialog and writes it back through a single
 * server method that serves both reading and saving. ShowBusinessLicense sets ClientID, lets
 * LoadLicense fill the widgets, locks them with SetReadOnly when the load failed or the caller
 * wants viewing, and takes the number and expiry date from the widgets after closing. The edited
 * values live in the widgets, and SaveLicense sends them straight from there. Loaded and the
 * enabled state of bbSave together decide whether a save may run, so LoadLicense has to come
 * first.
 */
#include "uBasicBusinessLicense.h"
#include "uFieldText.h"
#include "uPrintTypes.h"
#include "uExEdit.h"
#include "uBasicInfoSimpleEdit.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicPicture.h"
#include "uDataModule.h"
#include "uDateLunar.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A stored "YYYY-MM-DD" date; today for an empty or unreadable one.
QDate storedDate(const QString& Text)
{
    // The first ten characters are enough, so a stored time part is dropped: "YYYY-MM-DD 00:00:00"
    // is read as its date.
    const QDate d = QDate::fromString(Text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : seam::now().date();
}

// What is sent stays in this pattern although the widgets display yyyy年M月d日. storedDate parses the
// same pattern, so a date survives saving and reloading.
QString dateText(const QDateEdit* e) { return e->date().toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

TfrmBasicBusinessLicense::TfrmBasicBusinessLicense(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicBusinessLicense"));
    setWindowTitle(QStringLiteral("营业执照信息"));
    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("营业执照信息"), this);
    QFont tf = title->font();
    // pointSizeF is -1 for a font sized in pixels. The 9 then takes its place, so the title gets
    // 13 points and not 3.
    tf.setPointSizeF((tf.pointSizeF() > 0 ? tf.pointSizeF() : 9.0) + 4);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    root->addWidget(title);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);
    auto* fields = new QGroupBox(this);
    auto* grid = new QGridLayout(fields);
    body->addWidget(fields, 3);
    // The lambdas below capture row by reference and share it. Each puts its label and its field
    // on the current row before it advances the counter, so label has to run before ++row.
    int row = 0;
    // A field's label names it to the form printer (caption and value side by side).
    auto label = [&](const char* name, const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, fields);
        // The prefix is put before the full field name: edtLongName gets the label lbledtLongName.
        l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name));
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };
    auto edit = [&](const char* name, const QString& caption, int limit, const QString& unit = QString()) {
        // The program's edits; the capital (the one field with a unit) a number edit.
        QLineEdit* e = unit.isEmpty() ? new TExEdit(fields) : NewNumberEdit(fields, QString::fromLatin1(name), vkSum);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(limit);
        label(name, caption, e);
        grid->addWidget(e, row, 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, fields), row, 2);
        ++row;
        return e;
    };
    edtLongName = edit("edtLongName", QStringLiteral("单位名称"), 200);
    edtBusinessNo = edit("edtBusinessNo", QStringLiteral("注册证号"), 200);
    edtLegalPerson = edit("edtLegalPerson", QStringLiteral("法人代表"), 200);
    edtRegisterCapital = edit("edtRegisterCapital", QStringLiteral("注册资金"), 30, QStringLiteral("万"));
    // This default remains when the partner has no licence yet, because LoadLicense then leaves
    // the widgets alone.
    edtRegisterCapital->setText(QStringLiteral("0"));
    edtRegisterCapital->setAlignment(Qt::AlignRight);
    edtOperationMode = edit("edtOperationMode", QStringLiteral("经营方式"), 200);
    edtRegisterAddress = edit("edtRegisterAddress", QStringLiteral("注册地址"), 200);
    edtLicenseAuthority = edit("edtLicenseAuthority", QStringLiteral("发照机关"), 200);
    edtEconomicNature = edit("edtEconomicNature", QStringLiteral("经济性质"), 200);
    auto date = [&](const char* name, const QString& caption) {
        auto* d = new QDateEdit(fields);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        d->setDate(seam::now().date());
        label(name, caption, d);
        grid->addWidget(d, row, 1);
        ++row;
        return d;
    };
    dtpValidDate = date("dtpValidDate", QStringLiteral("有效期至"));
    dtpLicensingDate = date("dtpLicensingDate", QStringLiteral("发照日期"));
    // Editable, so the five entries are suggestions. LoadLicense can show a stored type outside
    // the list, and SaveLicense sends the text, not the index.
    edtEnterpriseType = new QComboBox(fields);
    edtEnterpriseType->setObjectName(QStringLiteral("edtEnterpriseType"));
    edtEnterpriseType->setEditable(true);
    edtEnterpriseType->addItems({QStringLiteral("生产企业"), QStringLiteral("批发企业"), QStringLiteral("零售企业"), QStringLiteral("医疗机构"),
                                 QStringLiteral("连锁企业")});
    // Filling an empty combo box selects its first entry; -1 clears that, so an unset type is not
    // shown as "生产企业".
    edtEnterpriseType->setCurrentIndex(-1);
    label("edtEnterpriseType", QStringLiteral("企业类型"), edtEnterpriseType);
    grid->addWidget(edtEnterpriseType, row, 1);
    auto* pictureBox = new QGroupBox(QStringLiteral("图片"), this);
    auto* pl = new QVBoxLayout(pictureBox);
    imgBusinessImage = new TPictureBox(pictureBox);
    imgBusinessImage->setObjectName(QStringLiteral("imgBusinessImage"));
    imgBusinessImage->setMinimumSize(220, 260);
    imgBusinessImage->setToolTip(QStringLiteral("单击放大，右键选择图片文件"));
    pl->addWidget(imgBusinessImage);
    body->addWidget(pictureBox, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Prints the licence's fields as shown (the information-form menu; no data sets of its own).
    PrintButton1 = NewInfoPrintButton(this, QStringLiteral("打　印"), PrintPopupMenu1);
    PrintButton1->setObjectName(QStringLiteral("PrintButton1"));
    bbSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    bbCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    buttons->addWidget(PrintButton1);
    buttons->addWidget(bbSave);
    buttons->addWidget(bbCancel);
    root->addLayout(buttons);
    // The connection is still missing here; LoadLicense sets RemoteServer once it knows that
    // DataModule1 exists.
    BasicDataSetOne = new TClientDataSet(this, QStringLiteral("BasicDataSetOne"));
    BasicDataSetOne->ProviderName = QStringLiteral("BasicProvider");
    // A refused or failed save leaves the dialog open with the typed values still in it.
    connect(bbSave, &QPushButton::clicked, this, [this] {
        if (SaveLicense())
            accept();
    });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 440);
    FormCreate();
}

// Reading uses the saving method with 1 instead of 0 before ClientID. The blank values hold the
// places of the fields that SaveLicense sends, so both calls must keep the same argument order.
// The licence itself then arrives by opening BasicDataSetOne.
bool TfrmBasicBusinessLicense::LoadLicense()
{
    BasicDataSetOne->Close();
    int result = -1;
    // Evaluated from left to right: without DataModule1 nothing is called, and a call that went
    // through still fails on a negative result. Starting result at -1 makes an answer that was not
    // filled in fail too.
    Loaded = DataModule1
        && DataModule1->TryCall(disp::SaveBusinessLicense, GetOperatorID(), GetCompanyID(), 1, ClientID, QString(), QString(), QString(),
                                QString(), 0, QString(), QString(), QString(), QString(), QString(), QString(), QVariant(), Var(result))
        && result >= 0;
    if (!Loaded)
        return false;
    BasicDataSetOne->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(BasicDataSetOne)) {
        // The call above had already set Loaded. It is taken back so that SaveLicense cannot
        // replace a licence that did not reach the form.
        Loaded = false;
        return false;
    }
    TClientDataSet* d = BasicDataSetOne;
    if (d->IsEmpty())
        return true;   // no licence stored yet: the first save creates it
    d->First();
    edtLongName->setText(FieldText(d, "LongName"));
    edtBusinessNo->setText(FieldText(d, "BusinessNo"));
    edtLegalPerson->setText(FieldText(d, "LegalPerson"));
    edtEconomicNature->setText(FieldText(d, "EconomicNature"));
    edtRegisterCapital->setText(FieldText(d, "RegisterCapital"));
    edtOperationMode->setText(FieldText(d, "OperationMode"));
    edtEnterpriseType->setCurrentText(FieldText(d, "EnterpriseType"));
    edtRegisterAddress->setText(FieldText(d, "RegisterAddress"));
    edtLicenseAuthority->setText(FieldText(d, "LicenseAuthority"));
    // A QDateEdit always holds a date, so a missing one appears as today.
    dtpValidDate->setDate(storedDate(FieldText(d, "ValidDate")));
    dtpLicensingDate->setDate(storedDate(FieldText(d, "LicensingDate")));
    // A missing field gives an empty array, which SetPicture receives like an empty stored
    // picture.
    TField* img = d->FindField(QStringLiteral("BusinessImage"));
    imgBusinessImage->SetPicture(img ? img->Value().toByteArray() : QByteArray());
    return true;
}

// Disabling bbSave also closes SaveLicense, which tests the button before it does anything.
// Nothing here unlocks the form again; printing and cancelling stay available.
void TfrmBasicBusinessLicense::SetReadOnly()
{
    for (QLineEdit* e : {edtLongName, edtBusinessNo, edtLegalPerson, edtRegisterCapital, edtOperationMode, edtRegisterAddress,
                         edtLicenseAuthority, edtEconomicNature})
        e->setReadOnly(true);
    dtpValidDate->setReadOnly(true);
    dtpLicensingDate->setReadOnly(true);
    // QComboBox has no read-only state, so it is disabled as a whole.
    edtEnterpriseType->setEnabled(false);
    imgBusinessImage->ReadOnly = true;
    bbSave->setEnabled(false);
}

bool TfrmBasicBusinessLicense::SaveLicense()
{
    // What could not be read is never written back as blanks.
    if (!Loaded || !bbSave->isEnabled())
        return false;
    // Checked before the server is called, with the focus put back on the field to be filled in.
    if (IsBlank(edtLongName->text())) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("单位全名不能为空!"), QStringLiteral("myok"));
        edtLongName->setFocus();
        return false;
    }
    const QByteArray bytes = imgBusinessImage->Picture();
    int result = -1;
    // A missing data module and a failed call end alike: result goes back to -1, whatever the call
    // left in it, and the message below appears. An empty picture is sent as a null QVariant, not
    // as zero bytes.
    if (!DataModule1
        || !DataModule1->TryCall(disp::SaveBusinessLicense, GetOperatorID(), GetCompanyID(), 0, ClientID, edtLongName->text(),
                                 edtBusinessNo->text(), edtLegalPerson->text(), edtEconomicNature->text(), edtRegisterCapital->text(),
                                 dateText(dtpValidDate), edtOperationMode->text(), edtEnterpriseType->currentText(),
                                 edtRegisterAddress->text(), edtLicenseAuthority->text(), dateText(dtpLicensingDate),
                                 bytes.isEmpty() ? QVariant() : QVariant(bytes), Var(result)))
        result = -1;
    if (result == -1)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库操作失败！"), QStringLiteral("myok"));
    return result >= 0;
}

// ClientID must be set before LoadLicense, which passes it to the server. The dialog still opens
// after a failed load, but locked.
void ShowBusinessLicense(const QString& ClientID, QString& BusinessNo, QString& ValidDate, bool ReadOnly)
{
    TfrmBasicBusinessLicense f;
    f.ClientID = ClientID;
    const bool loaded = f.LoadLicense();
    if (!loaded)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("营业执照信息读取失败，只能查看，不能保存。"), QStringLiteral("myok"));
    if (ReadOnly || !loaded)
        f.SetReadOnly();
    f.exec();
    // Read while f still exists, and whichever way the dialog was closed.
    BusinessNo = f.edtBusinessNo->text();
    ValidDate = dateText(f.dtpValidDate);
}
