#pragma once
// The routines every car-repair form shares: the car record and its loader, the work-order step
// captions per bill type, the payer kinds, the look-up lists of the drop-downs, the tables of
// the picker kinds, the free-item and plan kinds, date conversions and a grid copied into a
// dataset for printing. No state apart from the default car owner (core/uSysConfig).
#include <QDateTime>
#include <QString>
#include <memory>

class TClientDataSet;
class TExComboBox;
class TStringExGrid;

// One car with its owner, insurer and agents, as LoadCarInfo fills it from the columns of the
// same names. A zeroed record is an empty car (IndexID 0).
struct TCarInfoRecord
{
    int IndexID = 0;
    QString VinNumber, LongName, OwnNumber, ClientID, cCodeName, cLongName, LinkMan, LinkManSex, LinkManTelephone,
        LinkManMovephone, LinkManAddress, Address, PostalCode, Telephone, Movephone;
    int ApplyPriceMode = 0;
    double PreReceiveSumTo = 0, ReceiveSumTo = 0;
    QString CarTypeName, FactoryName, BrandName, CarClassName, CarColorName, CarYearName, EngineType, EngineNo, CarcaseCode, SaleDate;
    double MileageOnSale = 0;
    QString BoxNo, LastInDate;
    double LastInMileage = 0;
    QString ShouldMaintDate;
    double ShouldMaintMileage = 0;
    QString SaleCompany, InsureID, iLongName, InsureNo, LinkManCertNo, EconomyManID, EconomyMan, ReceiveManID, ReceiveManName,
        DriverName, DriverMovephone, InsurePersonID, InsurePersonName, InsurePersonphone;
};

// The car-repair bill types 251 (work order) to 255 (quick service).
bool IsRepairType(int BillType);
// Caption of a work-order step for a bill type; Name is cleared first.
void GetBillStepName(int BillType, int Step, QString& Name);
// The drop-down of the steps of a bill type ("BillStepName" shown, "BillStepID" the value).
void FillBillStepCombo(TExComboBox* Combo, int BillType);
// One account type by its payer letter; false (no message) on a refusal or a failed read, the
// out-values then as they were.
bool GetAccountType(const QString& AccountCode, int& IndexID, QString& CodeName, QString& LongName);
// The payer kind of a bill type: 251, 252, 255 "C", 253 "W", 254 "P"; other types leave Code.
void GetDefaultAccountCode(int BillType, QString& Code);
// A look-up list in the data module's BasicDataSet, its ids, system marks and value columns
// hidden; null when the server refused (its message shown; -109 is an empty list, silent).
TClientDataSet* OpenRepairLookupList(const QString& ListName, QChar Mode);
// OpenRepairBasic (10000) into DataSet: closed first, opened on the prepared rows when the server
// answers 0 or -108; Result the server's code. False when the call or the fetch failed.
bool OpenRepairBasicRows(TClientDataSet* DataSet, QChar Kind, int Boundary, int Mode, const QString& Condition, int& Result);
// One car; false (the refusal's message shown, or a failed read) leaves Car as it was.
bool LoadCarInfo(int CarID, TCarInfoRecord& Car);
// The table of a picker kind ("" for none).
void GetRepairBasicTable(QChar Kind, QString& TableName);
// Captions of a member free-item kind and of a maintenance-plan kind.
void GetFreeTypeName(int FreeType, QString& Name);
void GetServiceTypeName(int PlanType, QString& Name);
// The car-repair forms' date-and-time format.
inline const char* const kRepairDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
// Blank or a text that does not convert: now.
QDateTime StrToDateTimeDefNow(const QString& Text);
void FormatDateTimeStr(const QString& Format, QString& Text, const QDateTime& Value);
// Blank: now formatted; a text that does not convert: empty.
void FormatDateTextOrNow(const QString& DateText, const QString& Format, QString& Text);
double HoursBetween(const QDateTime& From, const QDateTime& Till);
// A new dataset (the caller owns it) of one text field per column id 1 … count − 1, named by the
// column's caption, with the grid's rows up to the first without a hidden value.
void GridToDataSet(TStringExGrid* Grid, std::unique_ptr<TClientDataSet>& DataSet);
