/*
 * Holds the lookups and conversions that the car-repair forms share. The server reads go through
 * DataModule1: a TryCall prepares the rows and brings back a result code, then TryOpen fetches
 * them. GetAccountType, LoadCarInfo and OpenRepairLookupList all work in the one BasicDataSet, so
 * each closes what the one before left open and a caller has to finish with its rows first. The
 * caption routines are plain switches, and they differ in whether an unknown code clears the
 * out-value or leaves it alone.
 */
#include "uSysPublic_RZ.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillResult.h"
#include "uDataModule.h"
#include "uExComboBox.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_DataSets.h"
#include <QLocale>

bool IsRepairType(int BillType) { return BillType >= 251 && BillType <= 255; }

void GetBillStepName(int BillType, int Step, QString& Name)
{
    // Steps without a caption leave Name empty, so a caller can tell an unknown step by the empty
    // text.
    Name.clear();
    switch (BillType) {
    case 251:
        switch (Step) {
        case 1: Name = QStringLiteral("报价"); break;
        case 2: Name = QStringLiteral("接车"); break;
        case 3: Name = QStringLiteral("完工"); break;
        case 5: Name = QStringLiteral("已结算"); break;
        case 7: Name = QStringLiteral("已收银"); break;
        case 9: Name = QStringLiteral("已出厂"); break;
        default: break;
        }
        break;
    case 253:
    case 254:
        // For these two types step 9 is the confirmed state, while 0, 1, 2, 3, 5 and 7 share one
        // unconfirmed caption. Steps 4, 6 and 8 stay empty.
        if (Step == 9)
            Name = QStringLiteral("已确认");
        else if (Step >= 0 && Step <= 7 && Step != 4 && Step != 6)
            Name = QStringLiteral("未确认");
        break;
    case 255:
        switch (Step) {
        case 1: Name = QStringLiteral("报价"); break;
        case 2:
        case 3:
        case 5:
        case 7: Name = QStringLiteral("接车"); break;
        case 9: Name = QStringLiteral("已结算"); break;
        default: break;
        }
        break;
    default: break;
    }
}

void FillBillStepCombo(TExComboBox* Combo, int BillType)
{
    if (!Combo)
        return;
    // The columns are set up before the bill type is looked at, so a type without steps returns
    // with the column in place and its rows untouched.
    Combo->SetExStyle(ecsGrid);
    Combo->SetColCount(1);
    Combo->SetColText(QStringLiteral("BillStepName"));
    Combo->SetColValue(QStringLiteral("BillStepID"));
    TStringExGrid* grid = Combo->DropGrid();
    TGridCol* col = grid->GridCols()->Items(0);
    col->ColName = QStringLiteral("BillStepName");
    col->FieldName = QStringLiteral("BillStepName");
    col->SetCaption(QStringLiteral("工单状态"));
    QList<int> steps;
    // Types 253 and 254 need just two rows: their steps below 9 share one caption, and step 2
    // stands for them.
    if (BillType == 251 || BillType == 255)
        steps = {1, 2, 3, 5, 7, 9};
    else if (BillType == 253 || BillType == 254)
        steps = {2, 9};
    else
        return;
    // The link grid is asked for before LinkGrid() is read. It carries the step number beside the
    // caption, and the null checks below keep the captions working without it.
    Combo->SetCreateLinkGrid(true);
    // One row more than there are steps, because row 0 is the heading; step i goes to row i + 1 in
    // both grids, so caption and id stay paired.
    grid->SetRowCount(int(steps.size()) + 1);
    TStringExGridCore* link = grid->LinkGrid();
    if (link) {
        TGridCol* id = link->GridCols()->Items(0);
        id->ColName = QStringLiteral("BillStepID");
        id->SetCaption(QStringLiteral("BillStepID"));
        link->SetRowCount(int(steps.size()) + 1);
    }
    for (int i = 0; i < steps.size(); ++i) {
        QString name;
        GetBillStepName(BillType, steps[i], name);
        grid->SetCells(0, i + 1, name);
        if (link)
            link->SetCells(0, i + 1, QString::number(steps[i]));
    }
}

bool OpenRepairBasicRows(TClientDataSet* DataSet, QChar Kind, int Boundary, int Mode, const QString& Condition, int& Result)
{
    // Set before the first return, so a caller that looks at Result after a failed call finds -1
    // and not an old code.
    Result = -1;
    if (!DataModule1 || !DataSet)
        return false;
    DataSet->Close();
    if (!DataModule1->TryCall(disp::OpenRepairBasic, GetOperatorID(), GetCompanyID(), QString(Kind), Boundary, Mode, Condition, Var(Result)))
        return false;
    // With another code the routine still returns true, but the dataset stays closed. True
    // therefore means that the server answered, and a caller must test Result before it touches
    // the rows.
    if (Result != 0 && Result != -108)
        return true;
    DataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(DataSet);
}

bool GetAccountType(const QString& AccountCode, int& IndexID, QString& CodeName, QString& LongName)
{
    int result = -1;
    // The letter is the caller's text: quoted as a literal, never spliced as it stands.
    QString literal = AccountCode;
    // Doubling the quote keeps it inside the SQL literal: the text A'B becomes 'A''B' in the
    // condition.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    TClientDataSet* ds = DataModule1 ? DataModule1->BasicDataSet : nullptr;
    // A missing data module arrives here as a null dataset, which OpenRepairBasicRows refuses, so
    // ds is not used below in that case. The result must be exactly 0: -108 also opens the rows
    // but counts as not found here.
    if (!OpenRepairBasicRows(ds, QLatin1Char('V'), 0, 1, QStringLiteral(" AND AccountCode = '") + literal + QLatin1Char('\''), result) || result != 0)
        return false;
    if (ds->IsEmpty())
        return false;
    ds->First();
    IndexID = FieldText(ds, "IndexID").toInt();
    CodeName = FieldText(ds, "CodeName");
    LongName = FieldText(ds, "LongName");
    return true;
}

void GetDefaultAccountCode(int BillType, QString& Code)
{
    // There is no clearing first, unlike in GetBillStepName: a caller can preset Code and keep it
    // for a type that is not listed.
    switch (BillType) {
    case 251:
    case 252:
    case 255: Code = QStringLiteral("C"); break;
    case 253: Code = QStringLiteral("W"); break;
    case 254: Code = QStringLiteral("P"); break;
    default: break;
    }
}

TClientDataSet* OpenRepairLookupList(const QString& ListName, QChar Mode)
{
    if (!DataModule1)
        return nullptr;
    // The returned dataset is the data module's own, not a new one. The caller must not free it,
    // and the next LoadCarInfo or GetAccountType closes its rows.
    TClientDataSet* ds = DataModule1->BasicDataSet;
    ds->Close();
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenCustomFields, GetOperatorID(), GetCompanyID(), QString(Mode), ListName, Var(result)))
        return nullptr;
    // -109 is tested first so that it never reaches ShowBillResultMessage; the dataset is then
    // opened as for a success.
    if (result != -109 && !ShowBillResultMessage(result))
        return nullptr;
    ds->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(ds))
        return nullptr;
    // Hidden fields remain in the dataset and can still be read by name. The match ignores case,
    // and for "_VALUE" it is enough that the name contains it.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        const QString name = f->FieldName();
        if (name.compare(QLatin1String("IndexID"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("SysRow"), Qt::CaseInsensitive) == 0
            || name.contains(QLatin1String("_VALUE"), Qt::CaseInsensitive))
            f->SetVisible(false);
    }
    return ds;
}

bool LoadCarInfo(int CarID, TCarInfoRecord& Car)
{
    int result = -1;
    TClientDataSet* ds = DataModule1 ? DataModule1->BasicDataSet : nullptr;
    // The condition names the column through the alias A, so it depends on the server's query for
    // kind 'Y' using that alias.
    if (!OpenRepairBasicRows(ds, QLatin1Char('Y'), 0, 1, QStringLiteral(" AND A.IndexID = ") + QString::number(CarID) + QLatin1Char(' '), result))
        return false;
    // The result is judged before IsEmpty, because after a refusal the dataset was never opened.
    // An unknown CarID ends here too, without rows.
    if (!ShowBillResultMessage(result) || ds->IsEmpty())
        return false;
    ds->First();
    // Read whole into a copy first: a failure half way leaves the caller's record as it was.
    TCarInfoRecord c;
    TFieldReader r(ds);
    auto t = [&](const char* name) { return r.Text(name); };
    auto d = [&](const char* name) { return r.Real(name); };
    // toInt gives 0 for a blank or non-numeric text, which is also the id of an empty record.
    c.IndexID = t("IndexID").toInt();
    c.VinNumber = t("VinNumber");
    c.LongName = t("LongName");
    c.OwnNumber = t("OwnNumber");
    c.ClientID = t("ClientID");
    c.cCodeName = t("cCodeName");
    c.cLongName = t("cLongName");
    c.LinkMan = t("LinkMan");
    c.LinkManSex = t("LinkManSex");
    c.LinkManTelephone = t("LinkManTelephone");
    c.LinkManMovephone = t("LinkManMovephone");
    c.LinkManAddress = t("LinkManAddress");
    c.Address = t("Address");
    c.PostalCode = t("PostalCode");
    c.Telephone = t("Telephone");
    c.Movephone = t("Movephone");
    c.ApplyPriceMode = t("ApplyPriceMode").toInt();
    c.PreReceiveSumTo = d("PreReceiveSumTo");
    c.ReceiveSumTo = d("ReceiveSumTo");
    c.CarTypeName = t("CarTypeName");
    c.FactoryName = t("FactoryName");
    c.BrandName = t("BrandName");
    c.CarClassName = t("CarClassName");
    c.CarColorName = t("CarColorName");
    c.CarYearName = t("CarYearName");
    c.EngineType = t("EngineType");
    c.EngineNo = t("EngineNo");
    c.CarcaseCode = t("CarcaseCode");
    c.SaleDate = t("SaleDate");
    c.MileageOnSale = d("MileageOnSale");
    c.BoxNo = t("BoxNo");
    c.LastInDate = t("LastInDate");
    c.LastInMileage = d("LastInMileage");
    c.ShouldMaintDate = t("ShouldMaintDate");
    c.ShouldMaintMileage = d("ShouldMaintMileage");
    c.SaleCompany = t("SaleCompany");
    c.InsureID = t("InsureID");
    c.iLongName = t("iLongName");
    c.InsureNo = t("InsureNo");
    c.LinkManCertNo = t("LinkManCertNo");
    c.EconomyManID = t("EconomyManID");
    c.EconomyMan = t("EconomyMan");
    c.ReceiveManID = t("ReceiveManID");
    c.ReceiveManName = t("ReceiveManName");
    c.DriverName = t("DriverName");
    c.DriverMovephone = t("DriverMovephone");
    c.InsurePersonID = t("InsurePersonID");
    c.InsurePersonName = t("InsurePersonName");
    c.InsurePersonphone = t("InsurePersonphone");
    Car = c;
    return true;
}

void GetRepairBasicTable(QChar Kind, QString& TableName)
{
    // The picker kinds are characters, digits among them: '3' is the character and not the number
    // 3. An unknown kind clears the name, so an old table name cannot survive.
    switch (Kind.unicode()) {
    case '3': TableName = QStringLiteral("AAAABZO"); break;
    case '4': TableName = QStringLiteral("AAAABZW"); break;
    case 'J': TableName = QStringLiteral("AAAACAI"); break;
    case 'N': TableName = QStringLiteral("AAAABZQ"); break;
    case 'Q': TableName = QStringLiteral("AAAACAR"); break;
    case 'V': TableName = QStringLiteral("AAAABXD"); break;
    case 'W': TableName = QStringLiteral("AAAAAFT"); break;
    case 'X': TableName = QStringLiteral("AAAACAE"); break;
    case 'Y': TableName = QStringLiteral("AAAABZI"); break;
    default: TableName.clear(); break;
    }
}

void GetFreeTypeName(int FreeType, QString& Name)
{
    // An unknown kind gives an empty caption.
    Name.clear();
    switch (FreeType) {
    case 0: Name = QStringLiteral("有限次"); break;
    case 1: Name = QStringLiteral("无限次"); break;
    case 2: Name = QStringLiteral("每月次"); break;
    default: break;
    }
}

void GetServiceTypeName(int PlanType, QString& Name)
{
    // Unlike GetFreeTypeName this does not clear Name, so an unknown plan type keeps the text the
    // caller passed in.
    switch (PlanType) {
    case 0: Name = QStringLiteral("保养"); break;
    case 1: Name = QStringLiteral("保修"); break;
    case 2: Name = QStringLiteral("首保"); break;
    case 3: Name = QStringLiteral("年审"); break;
    case 4: Name = QStringLiteral("其它"); break;
    default: break;
    }
}

namespace {

QDateTime parseDateTime(const QString& Text)
{
    // The formats are tried in order and the first that fits the whole text wins. "2024-03-05"
    // fails on those with a time and is taken as midnight of that day by "yyyy-MM-dd"; "2024-3-5"
    // needs the single-letter forms at the end.
    const QString t = Text.trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd",
                          "yyyy-M-d H:mm:ss", "yyyy-M-d"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    // The last resort takes the ISO form with a T, such as 2024-03-05T08:30:00. If this fails as
    // well the result is invalid, which the callers test.
    return QDateTime::fromString(t, Qt::ISODate);
}

} // namespace

QDateTime StrToDateTimeDefNow(const QString& Text)
{
    const QDateTime d = parseDateTime(Text);
    return d.isValid() ? d : QDateTime::currentDateTime();
}

void FormatDateTimeStr(const QString& Format, QString& Text, const QDateTime& Value) { Text = Value.toString(Format); }

void FormatDateTextOrNow(const QString& DateText, const QString& Format, QString& Text)
{
    // Blank and unreadable are kept apart: blank means now, while a text that cannot be read gives
    // an empty result and does not pass for a real time.
    if (DateText.trimmed().isEmpty()) {
        Text = QDateTime::currentDateTime().toString(Format);
        return;
    }
    const QDateTime d = parseDateTime(DateText);
    Text = d.isValid() ? d.toString(Format) : QString();
}

// The result is signed and keeps fractions: 08:00 to 09:30 gives 5400000 / 3600000 = 1.5, and the
// reverse order gives -1.5.
double HoursBetween(const QDateTime& From, const QDateTime& Till) { return double(From.msecsTo(Till)) / 3600000.0; }

void GridToDataSet(TStringExGrid* Grid, std::unique_ptr<TClientDataSet>& DataSet)
{
    TFieldDefs defs;
    QList<int> ids;
    // Goes by column id and not by position, so the field order stays the same when the columns
    // are moved on screen. Id 0 is left out, as are ids without a column or without a caption.
    for (int id = 1; id < Grid->ColCount(); ++id) {
        const int col = Grid->IndexOfColID(id);
        if (col < 0)
            continue;
        const QString name = Grid->GridCols()->Items(col)->Caption();
        if (name.isEmpty())
            continue;
        wire::FieldDef f;
        f.name = name;
        f.type = wire::FieldType::String;
        f.size = 50;
        defs << f;
        // ids grows together with defs, so the values appended below line up with the fields even
        // where columns were skipped.
        ids << id;
    }
    // The assignment releases a dataset the caller's pointer still held.
    DataSet = CloneDataSetStruct(&defs);
    TStringExGridCore* link = Grid->LinkGrid();
    for (int row = 1; row < Grid->RowCount(); ++row) {
        // The first row with a blank hidden value ends the copy, even if filled rows follow.
        // Without a link grid the dataset keeps its fields but gets no rows.
        if (!link || link->GetCells(0, row).trimmed().isEmpty())
            break;
        QVariantList values;
        for (int id : ids)
            values << Grid->GetCellByColID(id, row);
        DataSet->AppendRecord(values);
    }
}
