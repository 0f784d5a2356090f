#pragma once
// Rules of the after-sale record list, its three editors, the client service status query and
// the CRM client editor, without widgets: filters, time stamps, record numbers, fees, the repair
// hint, the status query's SQL and the CRM editor's checks and row values.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace servicerecords {

// ---- the record list
// Caption, right module and column count of a kind ("C", "B", "S"); empty caption for another kind.
QString KindCaption(const QString& Kind);
int KindModule(const QString& Kind);
// The field the list restricts to the given id: ClientID for "C", SenderID for "S", none for "B"
// or a blank id.
QString FilterFieldOf(const QString& Kind, const QString& ID);
// The solved filter of cbxFinish's item (0 全部, 1 已解决, 2 未解决); kind "S" has none.
QString FinishFilter(const QString& Kind, int Item);
// The whole dataset filter: the solved filter and the field equal to the id, the id a quoted literal.
QString ListFilter(const QString& Kind, int FinishItem, const QString& Field, const QString& ID);
// "TRUE"/"FALSE" in any case as 是/否; other texts unchanged.
QString CellText(const QString& Value);

// ---- the editors
// "YYYY-MM-DD hh:nn:ss" of a date and a time; empty when unchecked.
QString TimeStamp(bool Checked, const QDate& Date, const QTime& Time);
// The time of characters 12 to 19 of a stored stamp; invalid when it has none.
QTime TimeOfStamp(const QString& Stamp);
QDate DateOfStamp(const QString& Stamp);
// A picked id counts as chosen unless blank or "0".
bool Chosen(const QString& ID);

// The repair number one above the highest "WX" number among Numbers ("WX" and at least six digits).
QString NextRepairNumber(const QStringList& Numbers);
// An amount rounded to the amount decimals (blank or not a number: 0).
QString FeeText(const QString& Text);
// The total of the two rounded fees.
QString FeeSum(const QString& Material, const QString& Manual);
// The repair hint for a count of records with the machine's serial; empty for a blank serial.
QString RepairHint(const QString& Serial, int Count);
// The SQL counting the records with a serial (the serial a quoted literal).
QString SerialCountSql(const QString& Serial);

// ---- the client service status query
enum TComplexionItem { ciAll, ciFreeLeft, ciTermOnly, ciCountOnly, ciBoth };
QStringList ConditionItems();
// The condition text of a filter item on the business date; empty for 全部.
QString ConditionText(int Item, const QString& LoginDate);
// The company prefix of the LIKE pattern: the id; "%" (every company) when it is blank or "00000".
QString CompanyPattern(const QString& CompanyID);
// The query of a mode (1 clients, 2 a client's sale bills, 3 service-call bills).
QString ComplexionSql(int Mode, const QString& Condition, const QString& ClientID, const QString& SaleBillID,
                      const QString& CompanyID);

// ---- the CRM client editor
// The parent of a record id: the id less its last five characters, "00000" for a top record.
QString ParentOf(const QString& RecordID);
// The first four characters (not bytes) of the long name.
QString ShortNameOf(const QString& LongName);
// The refusal of the names and amounts, with the control to focus; empty when they pass.
struct TCheck
{
    QString Title, Text, Icon, Focus;
    bool Passed() const { return Text.isEmpty(); }
};
TCheck CheckCRMClient(const QString& LongName, const QString& ShortName, const QString& Receive, const QString& Payable);
// The message of a SaveCRMClient result; empty for success or a code without one.
QString CRMResultText(int Code);
// The list row values: key columns (Part 1) and shown columns (Part 0); false for an unknown column.
struct TCRMRow
{
    QString NewID, ParentID, CodeName, LongName, ShortName, Telephone, MovePhone, Faxes, Linkman, PostalCode, TaxNumber,
        BankAcount, Address, AreaName, ReceiveSumTo, PayableSumTo, Memo;
};
bool CRMRowValue(const TCRMRow& Row, int Part, int Col, QString& Text);

} // namespace servicerecords
