/*
 * Exports sale bills as text blocks appended to a tax file, and edits the settings those exports
 * use. Both exports follow one path: read the settings, fill a header and a list of lines, let
 * SpaceTaxBlock check and render them, then append the result through writeBlock.
 * ExportSpaceTaxBill takes its figures from the open form, after the settings dialog is confirmed;
 * ExportSpaceTaxBills loads a stored bill from the server and shows no settings dialog. Dialog and
 * exports share no object, only the client ini keys, so the dialog has to save before an export
 * reads.
 */
#include "uConvertSpaceTax.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillGrid.h"
#include "uBill_SellBuy.h"
#include "uConvertSpaceTaxRules.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog writes and ReadSpaceTaxSettings reads the same three keys in this section; moving one
// side alone would make the exports miss what was confirmed.
const QString kSection = QStringLiteral("ClientConfig");

void tell(const QString& text) { ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok")); }

// Client SQL of one record by id: the id's quotes doubled.
QString quoted(const QString& id) { return QLatin1Char('\'') + QString(id).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// The first row of a client SQL text, by field name (empty when it failed or found none).
QVariantMap firstRow(const QString& sql)
{
    QVariantMap out;
    // Starts at -1 so that a call which leaves the variable alone counts as failed; the rows are
    // opened on exactly 0.
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) || result != 0)
        return out;
    TClientDataSet ds;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    ds.RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(&ds) || ds.Eof())
        return out;
    ds.First();
    // Keys are lower-cased because QVariantMap lookups respect case: a field TaxNumber is found as
    // "taxnumber", and a lookup written in mixed case would come back empty.
    for (int i = 0; i < ds.FieldCount(); ++i)
        out.insert(ds.Fields(i)->FieldName().toLower(), ds.Fields(i)->AsString());
    return out;
}

// An unknown id gives an empty map, not an error; the blank tax number that follows from it is
// then refused by SpaceTaxHeaderError.
QVariantMap partnerOf(const QString& id)
{
    return firstRow(QStringLiteral("select * from AAAAAMR('%1') where SelfID=%2").arg(GetOperatorID(), quoted(id)));
}

// Address and telephone are joined with nothing between them, so one of the two is enough to pass
// the header check. h.Buyer is left to the caller, because the open bill takes the name from its
// edit field and the stored bill from the partner record.
void buyerFrom(const QVariantMap& p, TSpaceTaxHeader& h)
{
    h.TaxNumber = p.value(QStringLiteral("taxnumber")).toString();
    h.AddressPhone = p.value(QStringLiteral("address")).toString() + p.value(QStringLiteral("telephone")).toString();
    h.Bank = p.value(QStringLiteral("bankacount")).toString();
}

// Appends the checked block; the message of a failure (nothing written) or of success.
bool writeBlock(const QByteArray& block, bool systemBoxes)
{
    // AppendSpaceTaxBlock fills this on failure; systemBoxes only picks the style of the box, the
    // error box for the stored-bill export and the plain notice for the open bill.
    QString error;
    if (!AppendSpaceTaxBlock(SpaceTaxFilePath(), block, &error)) {
        if (systemBoxes)
            ShowMsg(QStringLiteral("错误"), error, QStringLiteral("myok"), QString(), QStringLiteral("error"));
        else
            tell(error);
        return false;
    }
    return true;
}

} // namespace

TfrmEditSpaceTaxSetup::TfrmEditSpaceTaxSetup(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditSpaceTaxSetup"));
    setWindowTitle(QStringLiteral("航天金穗配置"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtCheckMan = new QLineEdit(this);
    edtCheckMan->setObjectName(QStringLiteral("edtCheckMan"));
    edtMoneyMan = new QLineEdit(this);
    edtMoneyMan->setObjectName(QStringLiteral("edtMoneyMan"));
    form->addRow(QStringLiteral("复核人"), edtCheckMan);
    form->addRow(QStringLiteral("收款人"), edtMoneyMan);
    root->addLayout(form);
    cbxUseMemo = new QCheckBox(QStringLiteral("是否使用销售单中的备注"), this);
    cbxUseMemo->setObjectName(QStringLiteral("cbxUseMemo"));
    root->addWidget(cbxUseMemo);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    // Saving comes before accept() because ExportSpaceTaxBill reads the settings back from the ini
    // once the dialog returns; cancelling writes nothing.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        SaveSettings();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, since it writes into the edits and the check box created above.
    LoadSettings();
}

void TfrmEditSpaceTaxSetup::LoadSettings()
{
    edtCheckMan->setText(ReadClientIni(QStringLiteral("SpaceTaxCheckMan"), QString(), kSection));
    edtMoneyMan->setText(ReadClientIni(QStringLiteral("SpaceTaxMoneyMan"), QString(), kSection));
    // The dialog shows an absent key unticked.
    cbxUseMemo->setChecked(TextToBool(ReadClientIni(QStringLiteral("SpaceTaxUseBillMemo"), QStringLiteral("False"), kSection)));
}

void TfrmEditSpaceTaxSetup::SaveSettings()
{
    WriteClientIni(QStringLiteral("SpaceTaxCheckMan"), edtCheckMan->text(), kSection);
    WriteClientIni(QStringLiteral("SpaceTaxMoneyMan"), edtMoneyMan->text(), kSection);
    WriteClientIni(QStringLiteral("SpaceTaxUseBillMemo"), BoolToText(cbxUseMemo->isChecked()), kSection);
}

TSpaceTaxSettings ReadSpaceTaxSettings()
{
    TSpaceTaxSettings s;
    s.CheckMan = ReadClientIni(QStringLiteral("SpaceTaxCheckMan"), QString(), kSection);
    s.MoneyMan = ReadClientIni(QStringLiteral("SpaceTaxMoneyMan"), QString(), kSection);
    // An absent key counts as "True" here while the dialog shows it unticked. Once the dialog has
    // been confirmed the key exists and both read the same value, so the default matters to a
    // stored-bill export made before that.
    s.UseBillMemo = TextToBool(ReadClientIni(QStringLiteral("SpaceTaxUseBillMemo"), QStringLiteral("True"), kSection));
    return s;
}

bool EditSpaceTaxSetup()
{
    const seam::ModalRequest req{QStringLiteral("EditSpaceTaxSetup"), QStringLiteral("航天金穗配置"), QString(), QString(), QString(), {}};
    // The dialog is built inside the callback, so it exists only while askModal runs it. An answer
    // that holds no boolean converts to false and is treated as a cancel.
    return seam::askModal(req, [] {
               TfrmEditSpaceTaxSetup f(QApplication::activeWindow());
               return QVariant(f.exec() == QDialog::Accepted);
           })
        .toBool();
}

// Works from what the form shows now, saved or not. Each refusal shows one message and returns
// before the file is touched.
void ExportSpaceTaxBill(TfrmBillSellBuy* Form)
{
    if (!Form || !EditSpaceTaxSetup())
        return;
    // Read only after the dialog was confirmed, so this export uses the values just entered.
    const TSpaceTaxSettings settings = ReadSpaceTaxSettings();
    QLineEdit* partner = Form->HeadEdit(QStringLiteral("object_edit"));
    QLineEdit* summary = Form->HeadEdit(QStringLiteral("base_edit"));
    if (Form->edtBillNumber->text().trimmed().isEmpty())
        return tell(QStringLiteral("单据编号不能为空！"));
    if (!partner || partner->text().trimmed().isEmpty())
        return tell(QStringLiteral("购方单位不能为空！"));
    TSpaceTaxHeader h;
    h.Number = Form->edtBillNumber->text();
    h.Buyer = partner->text();
    buyerFrom(partnerOf(Form->ClientID), h);
    // The condition groups as (UseBillMemo and summary exists): a form without that edit gives an
    // empty memo, and SpaceTaxHeaderText then leaves the field out.
    h.Memo = settings.UseBillMemo && summary ? summary->text() : QString();
    h.CheckMan = settings.CheckMan;
    h.MoneyMan = settings.MoneyMan;
    QList<TSpaceTaxLine> lines;
    TStringExGrid* grid = Form->MainGrid;
    // Grid row r and Form->Rows[r] describe the same line, and index 0 is skipped in both. The
    // loop stops at the shorter of the two, so neither is read past its end.
    for (int r = 1; r < grid->RowCount() && size_t(r) < Form->Rows.size(); ++r) {
        const QString ware = Form->Rows[size_t(r)].WareID.trimmed();
        if (ware.isEmpty())
            continue;
        TSpaceTaxLine l;
        l.Name = grid->GetCellByColID(BillColName, r);
        // A column id of 99 or more is treated as a column the grid lacks: the text stays blank
        // and the numbers below become 0. Without a tax column the rate is therefore 0, which
        // SpaceTaxLineError refuses.
        l.Unit = BillColUnit < 99 ? grid->GetCellByColID(BillColUnit, r) : QString();
        // The specification comes from the ware's record, not the grid, at the cost of one server
        // query for each ware row.
        l.Spec = firstRow(QStringLiteral("select * from AAAAANV('%1') where SelfID=%2").arg(GetOperatorID(), quoted(ware)))
                     .value(QStringLiteral("standard"))
                     .toString();
        l.Quantity = BillColQuantity < 99 ? StrToFloatDef0(grid->GetCellByColID(BillColQuantity, r)) : 0;
        l.Amount = BillColSumTo < 99 ? StrToFloatDef0(grid->GetCellByColID(BillColSumTo, r)) : 0;
        // The grid holds a percentage and the block wants a fraction: 17 becomes 0.17, the form
        // SpaceTaxLineError compares with.
        l.TaxRate = BillColTax < 99 ? StrToFloatDef0(grid->GetCellByColID(BillColTax, r)) / 100 : 0;
        lines << l;
    }
    if (lines.isEmpty())
        return tell(QStringLiteral("没有有效数据！"));
    // Counted from the collected lines, so skipped blank rows don't make the header promise more
    // lines than follow.
    h.RowCount = int(lines.size());
    // Every line is checked before a byte is written: a refused rate leaves the file as it was.
    QString error;
    const QByteArray block = SpaceTaxBlock(h, lines, true, &error);
    if (block.isEmpty())
        return tell(error);
    if (!writeBlock(block, false))
        return;
    tell(QStringLiteral("数据已经成功转出！\r文件名称：") + SpaceTaxFilePath() + QLatin1Char('\r'));
}

// The settings are used as stored, without asking. The bill, its partner and its detail rows are
// fetched in that order, because the partner is looked up by the bill's clientid.
void ExportSpaceTaxBills(int BillID)
{
    const TSpaceTaxSettings settings = ReadSpaceTaxSettings();
    // A bill that isn't found leaves the map empty; its number is then blank and the header check
    // below refuses it.
    const QVariantMap bill = firstRow(QStringLiteral("select * from AAAAABG where BillID=%1").arg(BillID));
    const QVariantMap partner = partnerOf(bill.value(QStringLiteral("clientid")).toString());
    TSpaceTaxHeader h;
    h.Number = StoredSpaceTaxNumber(bill.value(QStringLiteral("number")).toString());
    h.Buyer = partner.value(QStringLiteral("longname")).toString();
    buyerFrom(partner, h);
    // The stored bill's memo is its summary, as the open bill's is.
    h.Memo = settings.UseBillMemo ? bill.value(QStringLiteral("summary")).toString() : QString();
    h.CheckMan = settings.CheckMan;
    h.MoneyMan = settings.MoneyMan;
    // SpaceTaxBlock makes the same check again; doing it here as well spares fetching the detail
    // rows for a header that would be refused.
    if (const QString e = SpaceTaxHeaderError(h); !e.isEmpty())
        return tell(e);
    QList<TSpaceTaxLine> lines;
    QString tag;
    // The tag is filled by reference and passed to OpenBillDetail below, so this call has to come
    // first.
    GetBillTableTag(QLatin1Char('D'), 115, tag);
    int result = -1;
    TClientDataSet rows;
    rows.ProviderName = QStringLiteral("VchProvider");
    if (DataModule1 && DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, BillID, Var(result)) && result >= 0) {
        rows.RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(&rows))
            for (rows.First(); !rows.Eof(); rows.Next()) {
                // The goods rows: the ledger lines that follow them carry no quantity.
                if (FieldText(&rows, "WareID").trimmed().isEmpty() || StrToFloatDef0(FieldText(&rows, "Quantity")) == 0)
                    continue;
                // Posted sale rows carry the stock sign; the file wants them as entered, in the row's unit.
                const double rate = StrToFloatDef0(FieldText(&rows, "UnitRate"));
                TSpaceTaxLine l;
                l.Name = FieldText(&rows, "PLongName");
                l.Unit = FieldText(&rows, "uLongName");
                l.Spec = FieldText(&rows, "STANDARD");
                // Flips the stock sign and converts to the row's unit: a stored -24 with UnitRate
                // 12 is written as 2. A rate of 0 or less is replaced by 1, which also avoids a
                // division by zero.
                l.Quantity = -StrToFloatDef0(FieldText(&rows, "Quantity")) / (rate > 0 ? rate : 1);
                l.Amount = -StrToFloatDef0(FieldText(&rows, "SumTo"));
                // Taken as it stands, unlike the grid's percentage in ExportSpaceTaxBill: the
                // field has to hold a fraction such as 0.17 to pass the rate check.
                l.TaxRate = StrToFloatDef0(FieldText(&rows, "TAX"));
                lines << l;
            }
    }
    // Only the rows that hold a ware count, as the open bill counts them.
    h.RowCount = int(lines.size());
    QString error;
    // Passing false drops the "~~" at the end of the header and of each line, the one difference
    // in form from the open bill's block.
    const QByteArray block = SpaceTaxBlock(h, lines, false, &error);
    if (block.isEmpty())
        return tell(error);
    if (!writeBlock(block, true))
        return;
    ShowMsg(QStringLiteral("成功"), QStringLiteral("数据已经成功转出！\r\n文件名称：") + SpaceTaxFilePath(), QStringLiteral("myok"), QString(),
            QStringLiteral("info"));
}
