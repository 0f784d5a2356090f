/*
 * Lists the wares that have sales limits and lets the user add, change or remove them, one server
 * call for each change. AddLimit and EditLimit both pass through the EditSaleQtyLimits dialog and
 * then StoreLimits, while DeleteLimit stores four zeros. After a successful store the list is
 * loaded again instead of being patched. The four limits travel as an array in one fixed order,
 * which the captions, the grid columns and the server call all share.
 */
#include "uQueryWareSaleQtyLimit.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Indexed like the Limits array: per bill, per day, per named buyer, special price. The dialog
// labels, its error message and the grid headings all take their text from here, so a change of
// order must be made in the array users as well.
const char16_t* const kLimitCaptions[4] = {u"每单限量", u"每日限量", u"实名每日限量", u"特价商品限量"};
}

// Shows the limits in four fields and checks them when OK is pressed. The typed numbers are
// gathered apart and copied to Limits only after the dialog was accepted, so neither a cancel nor
// a bad entry touches the caller's values.
bool EditSaleQtyLimits(const QString& WareName, std::array<double, 4>& Limits)
{
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("dlgSaleQtyLimit"));
    d.setWindowTitle(QStringLiteral("销售限量"));
    auto* layout = new QVBoxLayout(&d);
    auto* ware = new QLabel(QStringLiteral("商品：") + WareName, &d);
    layout->addWidget(ware);
    auto* form = new QFormLayout;
    std::array<QLineEdit*, 4> edits{};
    for (int i = 0; i < 4; ++i) {
        edits[size_t(i)] = new QLineEdit(RoundToKindStr(1, Limits[size_t(i)]), &d);
        edits[size_t(i)]->setObjectName(QStringLiteral("edtLimit%1").arg(i + 1));
        form->addRow(QString::fromUtf16(kLimitCaptions[i]) + QStringLiteral("："), edits[size_t(i)]);
    }
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("0 表示不限量"), &d);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Enter in a field is OK, never another button.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    layout->addWidget(buttons);
    // Declared before the handler that captures it by reference, and filled there. It outlives
    // exec, after which it is read.
    std::array<double, 4> typed{};
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Checks the fields from the top and stops at the first bad one, naming it and selecting its
    // text while the dialog stays open. Accept is reached only when all four have passed.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            const QString t = edits[size_t(i)]->text().trimmed();
            // An empty field means 0, that is no limit. The flag stays false in that case, which
            // is why the test below looks at it only when there is text.
            const double v = t.isEmpty() ? 0 : t.toDouble(&ok);
            if ((!t.isEmpty() && !ok) || !std::isfinite(v) || v < 0 || v > 99999999.9999) {
                ShowMsg(QStringLiteral("提示信息"), QString::fromUtf16(kLimitCaptions[i]) + QStringLiteral("必须是不小于0的数量！"),
                        QStringLiteral("myok"));
                edits[size_t(i)]->setFocus();
                edits[size_t(i)]->selectAll();
                return;
            }
            typed[size_t(i)] = v;
        }
        d.accept();
    });
    d.resize(320, d.sizeHint().height());
    if (d.exec() != QDialog::Accepted)
        return false;
    Limits = typed;
    return true;
}

// Offers each action by toolbar and by keyboard, both ending in the same three methods. The
// toolbar handlers first run the base form's own click method.
TfrmQueryWareSaleQtyLimit::TfrmQueryWareSaleQtyLimit()
{
    setObjectName(QStringLiteral("frmQueryWareSaleQtyLimit"));
    FormTitle = QStringLiteral("商品销售限量设置");
    SetCaption(FormTitle);
    lblCaption->setText(FormTitle);
    QueryOptions = qoLoadOnShow;
    for (TTBItem* i : {tbAdd, tbEdit, tbDel, tbRefresh, tbExit})
        i->setVisible(true);
    tbAdd->setText(QStringLiteral("增加"));
    tbEdit->setText(QStringLiteral("修改"));
    tbDel->setText(QStringLiteral("删除"));
    connect(tbAdd, &QAction::triggered, this, [this] {
        tbAddClick();
        AddLimit();
    });
    connect(tbEdit, &QAction::triggered, this, [this] {
        tbEditClick();
        EditLimit();
    });
    connect(tbDel, &QAction::triggered, this, [this] {
        tbDelClick();
        DeleteLimit();
    });
    // Setting the key to 0 tells the grid that it was dealt with. Other keys return early with
    // their value intact and keep their usual effect.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        switch (Key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: EditLimit(); break;
        case Qt::Key_Insert: AddLimit(); break;
        case Qt::Key_Delete: DeleteLimit(); break;
        default: return;
        }
        Key = 0;
    };
    MainGrid->OnDblClick = [this] {
        // A row without a ware id is a blank one, so a double-click there starts a new entry.
        if (CurrentWareID().isEmpty())
            AddLimit();
        else
            EditLimit();
    };
}

// Columns are placed by their enum value, not by their order in the table below. ColCount is 9,
// which covers column 0 and the eight listed ones.
void TfrmQueryWareSaleQtyLimit::AddIndustryColumns()
{
    ColumnCount = ColCount;
    const struct
    {
        int col;
        const char16_t* caption;
        const char* field;
        bool number;
    } cols[] = {
        {ColCode, u"商品编号", "CodeName", false},   {ColName, u"商品全名", "LongName", false},
        {ColStandard, u"规格", "Standard", false},   {ColUnit, u"单位", "UnitName0", false},
        {ColPerBill, kLimitCaptions[0], "PerBill", true}, {ColPerDay, kLimitCaptions[1], "PerDay", true},
        {ColPerBuyer, kLimitCaptions[2], "PerBuyerDay", true}, {ColSpecial, kLimitCaptions[3], "SpecialPrice", true},
    };
    for (const auto& c : cols) {
        ColCaptions[size_t(c.col)] = QString::fromUtf16(c.caption);
        ColFieldNames[size_t(c.col)] = QString::fromLatin1(c.field);
        ColDataTypes[size_t(c.col)] = c.number ? dpQuantity : dpString;
    }
    // The link arrays must reach index 19, where LinkWareID keeps the ware id, hence 20 columns
    // for a single named field.
    LinkColumnCount = 20;
    LinkFieldNames[size_t(LinkWareID)] = QStringLiteral("WareID");
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Empties the grid, closes the old data and clears its filter before asking the server, so a
// failed call leaves an empty list and not an outdated one.
bool TfrmQueryWareSaleQtyLimit::LoadData()
{
    if (!TfrmBaseQueryForm::LoadData())
        return false;
    MainGrid->ClearData();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    // A negative start value, so an answer that never arrives counts as a failure.
    QVariant result = -9;
    if (!DataModule1 || !DataModule1->TryCall(disp::QuerySaleLimits, GetOperatorID(), ::GetCompanyID(), Var(result)))
        return false;
    if (result.toInt() < 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("读取销售限量失败！") + ResultCodeMessage(result.toInt()), QStringLiteral("myok"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    ShowDataSet = QueryDataSet;
    return DataModule1->TryOpen(QueryDataSet);
}

// Gives an empty string for a row without a ware, which edit, delete and double-click all use as
// their test.
QString TfrmQueryWareSaleQtyLimit::CurrentWareID() const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->Cells(LinkWareID, MainGrid->Row()).trimmed() : QString();
}

// Returns true only for result 0. The limits go out as four separate arguments in array order, and
// -1 gets its own message because it means that the chosen entry cannot carry limits.
bool TfrmQueryWareSaleQtyLimit::StoreLimits(const QString& WareID, const std::array<double, 4>& Limits)
{
    QVariant result = -9;
    if (!DataModule1 || !DataModule1->TryCall(disp::SaveSaleLimit, GetOperatorID(), ::GetCompanyID(), WareID, Limits[0], Limits[1],
                                              Limits[2], Limits[3], Var(result)))
        return false;
    const int r = result.toInt();
    if (r == 0)
        return true;
    ShowMsg(QStringLiteral("提示信息"),
            r == -1 ? QStringLiteral("所选商品不存在或是商品类，不能设置销售限量！")
                    : QStringLiteral("保存销售限量失败！") + ResultCodeMessage(r),
            QStringLiteral("myok"));
    return false;
}

// Takes only the first ware picked and starts the dialog from four zeros. Cancelling the picker,
// cancelling the dialog or a refused store each end it without a refresh.
void TfrmQueryWareSaleQtyLimit::AddLimit()
{
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('P'), QLatin1Char(' '), QString(), QStringLiteral("00000"), QString(), 0, 0, chosen) || chosen.empty())
        return;
    const QString ware = chosen[0].SelfID.trimmed();
    std::array<double, 4> limits{};
    if (!EditSaleQtyLimits(chosen[0].LongName, limits) || !StoreLimits(ware, limits))
        return;
    PostRefresh();
}

void TfrmQueryWareSaleQtyLimit::EditLimit()
{
    const QString ware = CurrentWareID();
    if (ware.isEmpty())
        return;
    // The row is noted once, so the limits and the name shown in the dialog come from the same
    // line as the id read above.
    const int row = MainGrid->Row();
    std::array<double, 4> limits{};
    // Puts the grid columns into the order of the Limits array. An empty cell reads as 0 and so
    // appears in the dialog as no limit.
    const int cols[4] = {ColPerBill, ColPerDay, ColPerBuyer, ColSpecial};
    for (int i = 0; i < 4; ++i)
        limits[size_t(i)] = StrToFloatDef0(MainGrid->GetCellByColID(cols[i], row));
    if (!EditSaleQtyLimits(MainGrid->GetCellByColID(ColName, row), limits) || !StoreLimits(ware, limits))
        return;
    PostRefresh();
}

void TfrmQueryWareSaleQtyLimit::DeleteLimit()
{
    const QString ware = CurrentWareID();
    if (ware.isEmpty())
        return;
    if (!AskYes(QStringLiteral("确认"), QStringLiteral("您确信要删除所选商品的销售限量吗？"), QString(), QStringLiteral("question")))
        return;
    // The empty braces make an array of four zeros, which is how a ware's limits are removed.
    if (StoreLimits(ware, {}))
        PostRefresh();
}

void ShowWareSaleQtyLimit(int RightID, const QString&)
{
    // The form frees itself on closing, so nothing here keeps or deletes it.
    auto* f = new TfrmQueryWareSaleQtyLimit;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightID, QString(), QString(), QStringLiteral("00000"));
}
