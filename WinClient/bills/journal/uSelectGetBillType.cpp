/*
 * Lets the user pick a bill type and a company in a modal dialog and hands both back to the
 * caller. SelectCopyBillType builds the dialog, and Load must succeed before it is shown. Load
 * reads companies and bill types from the server once and keeps the types in m_types. FillTypes
 * then rebuilds the visible list from that copy for the current Category, so switching the
 * category needs no server call. A bill type of 0 means that nothing was chosen.
 */
#include "uSelectGetBillType.h"
#include "uListHelpers.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

// Letters other than A and G fall to the default and admit nothing, so a list filtered by them
// stays empty. For example, type 114 passes under A but not under G, because the set holds 113 and
// 115 but not 114.
bool IsBillTypeOfClass(QChar Category, int BillType)
{
    static const QSet<int> logistics{112, 113, 115, 116, 121, 122, 133, 134, 136, 137, 138, 141, 142, 143,
                                     148, 149, 151, 153, 155, 157, 195, 222, 223, 224, 225, 226, 227};
    switch (Category.toLatin1()) {
    case 'A': return true;
    case 'G': return logistics.contains(BillType);
    default: return false;
    }
}

TfrmSelectGetBillType::TfrmSelectGetBillType()
{
    setObjectName(QStringLiteral("frmSelectGetBillType"));
    setWindowTitle(QStringLiteral("选择单据类型"));
    auto* root = new QVBoxLayout(this);
    cbVchCategory = new QComboBox(this);
    cbVchCategory->setObjectName(QStringLiteral("cbVchCategory"));
    cbVchCategory->addItem(QStringLiteral("[所有单据]"), QStringLiteral("A"));
    cbVchCategory->addItem(QStringLiteral("[物流单据]"), QStringLiteral("G"));
    cbVchCategory->addItem(QStringLiteral("[其他单据]"), QStringLiteral("O"));
    cbVchCategory->addItem(QStringLiteral("[钱流单据]"), QStringLiteral("M"));
    cbVchCategory->addItem(QStringLiteral("[会计凭证]"), QStringLiteral("V"));
    root->addWidget(cbVchCategory);
    lbBillType = new QListWidget(this);
    lbBillType->setObjectName(QStringLiteral("lbBillType"));
    root->addWidget(lbBillType);
    auto* company = new QHBoxLayout;
    lblCompany = new QLabel(QStringLiteral("选择公司"), this);
    cbxCompany = new QComboBox(this);
    cbxCompany->setObjectName(QStringLiteral("cbxCompany"));
    company->addWidget(lblCompany);
    company->addWidget(cbxCompany, 1);
    root->addLayout(company);
    const auto buttons = AddButtonRow(this, root, {{QStringLiteral("btnOk"), QStringLiteral("确定(&O)")}, {QStringLiteral("btnCancel"), QStringLiteral("取消(&C)")}});
    btnOk = buttons[0];
    btnOk->setDefault(true);
    btnCancel = buttons[1];
    dstGetBillType = new TClientDataSet(this, QStringLiteral("dstGetBillType"));
    dstGetBillType->ProviderName = QStringLiteral("QueryProvider2");
    // Shared by the button and the double click, so both refuse to close the dialog while no row
    // is current.
    auto ok = [this] {
        if (lbBillType->currentRow() < 0) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("请选择一种单据类型！"), QStringLiteral("myok"));
            return;
        }
        accept();
    };
    connect(btnOk, &QPushButton::clicked, this, ok);
    connect(lbBillType, &QListWidget::itemDoubleClicked, this, ok);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the items were added, so filling the combo box in this constructor does not
    // run the handler. The item data holds the one-letter category that FillTypes filters by.
    connect(cbVchCategory, &QComboBox::currentIndexChanged, this, [this] {
        Category = cbVchCategory->currentData().toString().at(0);
        FillTypes();
    });
    resize(320, 400);
}

// Can be called again, since it clears the earlier companies and types first. A failed company
// query does not make it return false; only an empty type list does.
bool TfrmSelectGetBillType::Load(QChar ACategory, const QString& CompanyID)
{
    Category = ACategory;
    CompanyIDs.clear();
    cbxCompany->clear();
    if (DataModule1) {
        QVariant result = -1;
        const QString op = GetOperatorID();
        TClientDataSet ds(this, QStringLiteral("CompanyDataSet"));
        ds.ProviderName = QStringLiteral("BasicProvider");
        ds.RemoteServer = DataModule1->ComConnect;
        // The rows are read only if the call went through, the server's result is not negative and
        // the dataset opened. Otherwise CompanyIDs stays empty and ChosenCompany falls back to the
        // operator's own company.
        if (DataModule1->TryCall(disp::OpenBasicQuery, op, GetCompanyID(),
                                 QStringLiteral(" AAAAAMT(") + services::Lit(op) + QStringLiteral(") Where (SelfID <> '00000') And (Deleted = 0)"),
                                 Var(result))
            && result.toInt() >= 0 && DataModule1->TryOpen(&ds))
            for (ds.First(); !ds.Eof(); ds.Next()) {
                // CompanyIDs and the combo box are filled in step, so a combo index is also the
                // index of the company's id.
                CompanyIDs << ds.FieldByName(QStringLiteral("SelfID"))->AsString();
                cbxCompany->addItem(ds.FieldByName(QStringLiteral("LongName"))->AsString());
            }
    }
    // With one company or none there is nothing to choose, so the selector is hidden.
    // ChosenCompany still reads its current index.
    const bool many = CompanyIDs.size() > 1;
    lblCompany->setVisible(many);
    cbxCompany->setVisible(many);
    // An id that is not in the list gives -1, and the first company is selected instead.
    const int at = CompanyIDs.indexOf(CompanyID);
    cbxCompany->setCurrentIndex(at >= 0 ? at : 0);
    m_types.clear();
    dstGetBillType->RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    // Only result 0 means that rows arrived. On another result m_types stays empty, the list has
    // no entries and Load returns false.
    if (services::ExecSQLInto(dstGetBillType, QStringLiteral("Select BillType, ShortName, LongName From AAAAABQ")) == 0)
        for (dstGetBillType->First(); !dstGetBillType->Eof(); dstGetBillType->Next())
            m_types << qMakePair(dstGetBillType->FieldByName(QStringLiteral("BillType"))->AsInteger(),
                                 dstGetBillType->FieldByName(QStringLiteral("ShortName"))->AsString());
    dstGetBillType->Close();
    // Keeps setCurrentIndex from running the category handler, which would reassign Category and
    // fill the list a second time; FillTypes is called explicitly below.
    const QSignalBlocker block(cbVchCategory);
    cbVchCategory->setCurrentIndex(std::max(0, cbVchCategory->findData(QString(Category))));
    // The user may switch category only when the caller asked for A. Called with G, the dialog
    // stays fixed on the logistics types.
    cbVchCategory->setEnabled(Category == QLatin1Char('A'));
    FillTypes();
    return lbBillType->count() > 0;
}

void TfrmSelectGetBillType::FillTypes()
{
    lbBillType->clear();
    // Types of zero or below are skipped because 0 stands for no choice in ChosenType. The number
    // is stored with the item, as the row position depends on the filter.
    for (const auto& [type, name] : m_types)
        if (type > 0 && IsBillTypeOfClass(Category, type)) {
            auto* item = new QListWidgetItem(name, lbBillType);
            item->setData(Qt::UserRole, type);
        }
    if (lbBillType->count() > 0)
        lbBillType->setCurrentRow(0);
}

int TfrmSelectGetBillType::ChosenType() const
{
    const QListWidgetItem* i = lbBillType->currentItem();
    return i ? i->data(Qt::UserRole).toInt() : 0;
}

QString TfrmSelectGetBillType::ChosenCompany() const
{
    return CompanyIDs.isEmpty() ? GetCompanyID() : CompanyIDs.value(cbxCompany->currentIndex());
}

// CompanyID goes in as the company to preselect and comes out as the chosen one. When loading
// fails or the user cancels the dialog, it keeps its value and BillType is 0.
bool SelectCopyBillType(QChar Category, int& BillType, QString& CompanyID)
{
    TfrmSelectGetBillType f;
    BillType = 0;
    if (!f.Load(Category, CompanyID)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("装入单据类型失败！"), QStringLiteral("myok"));
        return false;
    }
    seam::ModalRequest req{QStringLiteral("SelectCopyBillType"), f.windowTitle(), QString(), QString(), QString(), {}};
    QStringList listed;
    for (int i = 0; i < f.lbBillType->count(); ++i)
        listed << f.lbBillType->item(i)->text();
    req.extra.insert(QStringLiteral("types"), listed);
    req.extra.insert(QStringLiteral("categoryEnabled"), f.cbVchCategory->isEnabled());
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (seam::modalScripted()) {
        // A script answers the bill type to choose (0: cancelled).
        BillType = answer.toInt();
        CompanyID = f.ChosenCompany();
        return BillType != 0;
    }
    if (!answer.toBool())
        return false;
    BillType = f.ChosenType();
    CompanyID = f.ChosenCompany();
    return BillType != 0;
}
