/*
 * Edits six default header records for one bill type and keeps them in the client settings.
 * EditBillDefaults builds the dialog, Load fills it from the settings, and Save writes back the
 * ids in IDs; the texts in the edits are just the looked-up names. One index k ties a key of
 * BillDefaultKeys() to its edit and its id, so the orders must agree. Load must run before Save,
 * because it sets the BillType that names the settings section.
 */
#include "uEditBillDefaultConfig.h"
#include "uBillToolRules.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace billtools;

namespace {
// Position k here belongs to entry k of BillDefaultKeys(), which supplies the label, so reordering
// one list without the other puts an edit under the wrong key.
const char* const kEditNames[6] = {"edtClient", "edtFreight", "edtStock", "edtPerson", "edtBranch", "edtAccount"};
}

TfrmEditBillDefaultConfig::TfrmEditBillDefaultConfig(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditBillDefaultConfig"));
    SetCaption(QStringLiteral("设置单据默认值"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (int k = 0; k < 6; ++k) {
        auto* e = new TPickEdit(this);
        e->setObjectName(QString::fromLatin1(kEditNames[k]));
        e->OnPick = [this, k] { Pick(k); };
        e->installEventFilter(this);
        Edits[size_t(k)] = e;
        form->addRow(QString::fromUtf8(BillDefaultKeys()[size_t(k)].Label), e);
    }
    edtClient = Edits[0], edtFreight = Edits[1], edtStock = Edits[2];
    edtPerson = Edits[3], edtBranch = Edits[4], edtAccount = Edits[5];
    root->addLayout(form);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bbSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    bbCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bar->addWidget(bbSave);
    bar->addWidget(bbCancel);
    root->addLayout(bar);
    // The blank check runs over the six edits before saving, so an emptied text drops its id even
    // if that edit has had no focus-out event.
    connect(bbSave, &QPushButton::clicked, this, [this] {
        for (int k = 0; k < 6; ++k)
            EditLeft(k);
        Save();
        accept();
    });
    connect(bbCancel, &QPushButton::clicked, this, [this] { reject(); });
    FormCreate();
}

void TfrmEditBillDefaultConfig::Load(int Type)
{
    BillType = Type;
    const QString section = BillDefaultsSection(GetLoginDBName(), Type);
    for (int k = 0; k < 6; ++k) {
        const TBillDefaultKey& key = BillDefaultKeys()[size_t(k)];
        // A key that was not stored reads as an empty id, which skips the lookup and leaves the
        // edit blank.
        IDs[size_t(k)] = ReadClientIni(QString::fromLatin1(key.Key), QString(), section).trimmed();
        QString name;
        if (!IDs[size_t(k)].isEmpty())
            GetLongName(QString::fromLatin1(key.Table), IDs[size_t(k)], name);
        Edits[size_t(k)]->setText(name);
    }
    edtClient->setFocus();
}

void TfrmEditBillDefaultConfig::Pick(int k)
{
    // SelectBasicProc is a hook that may be unset; the user is then told and the default stays as
    // it was.
    if (!SelectBasicProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("选择基本资料的功能暂不可用。"));
        return;
    }
    const TBillDefaultKey& key = BillDefaultKeys()[size_t(k)];
    TPickRequest req;
    req.Kind = QLatin1Char(key.Kind);
    req.Mode = QLatin1Char('0');
    req.RootID = key.Kind == 'A' ? QStringLiteral("0000100004") : QStringLiteral("00000");
    QList<TPickedRecord> picked;
    if (!SelectBasicProc(req, picked) || picked.isEmpty())
        return;
    // Id and name are replaced together, and a cancelled or empty pick returns before this point,
    // so the edit keeps matching its id.
    IDs[size_t(k)] = picked.first().SelfID;
    Edits[size_t(k)]->setText(picked.first().LongName);
}

void TfrmEditBillDefaultConfig::EditLeft(int k)
{
    if (Edits[size_t(k)]->text().trimmed().isEmpty())
        IDs[size_t(k)].clear();
}

void TfrmEditBillDefaultConfig::Save()
{
    const QString section = BillDefaultsSection(GetLoginDBName(), BillType);
    // Empty ids are written as well, so clearing a default overwrites the stored value.
    for (int k = 0; k < 6; ++k)
        WriteClientIni(QString::fromLatin1(BillDefaultKeys()[size_t(k)].Key), IDs[size_t(k)], section);
}

bool TfrmEditBillDefaultConfig::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut)
        for (int k = 0; k < 6; ++k)
            if (o == Edits[size_t(k)])
                EditLeft(k);
    // The event still goes on to the base class, so the edit does its own focus handling after the
    // check.
    return TfrmBaseForm::eventFilter(o, e);
}

bool EditBillDefaults(int BillType)
{
    TfrmEditBillDefaultConfig f(QApplication::activeWindow());
    f.Load(BillType);
    seam::ModalRequest req{QStringLiteral("EditBillDefaults"), f.windowTitle(), QString::number(BillType), QString(), QString(), {}};
    // A scripted answer: a list of six ids is saved as given, anything else cancels.
    const QVariant a = seam::askModal(req, [&] {
        if (f.exec() != QDialog::Accepted)
            return QVariant();
        return QVariant(true);
    });
    // This path does not go through the save button, so it calls Save itself. A list of fewer than
    // six ids leaves the remaining defaults as Load read them, and extra entries are ignored.
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList ids = a.toList();
        for (int k = 0; k < 6 && k < ids.size(); ++k)
            f.IDs[size_t(k)] = ids[k].toString();
        f.Save();
        return true;
    }
    // An accepted dialog has already saved in the button's handler; a cancelled one gives an empty
    // QVariant, which converts to false.
    return a.toBool();
}
