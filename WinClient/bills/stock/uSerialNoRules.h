#pragma once
// The serial-number queries and the drug-supervision documents without widgets: what each list
// asks the server (the seventeen arguments of QuerySerialNumbers), its columns, the delete rule,
// the bill codes, how ticked rows become documents, the document's text, the upload parameter and
// the platform's answer.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The conditions of the serial-number status, tracking and supervision lists.
struct TConditionInfo
{
    QString StockID, StockName;
    QString WareID, WareName;
    QString ClientID, ClientName;
    QString StaffID, StaffName;
    QString SerialNo;                // mode 5: the supervision code
    QString StartDate, EndDate;      // "YYYY-MM-DD"
    int WithOpening = 0, WithRed = 0, WithIn = 0, WithOut = 0;
    bool Confirmed = false;
};

// The conditions of the ware serial-number query, kept between queries.
struct TWareSerialCondition
{
    QString SerialNo, ClientID, StockID, StaffID;
    int FlowKind = 0;                // 0 all, 1 inflow, 2 outflow
};

namespace serialno {

// The modes of QuerySerialNumbers.
enum : int { mdStock = 1, mdTrack = 2, mdFlow = 3, mdSupervise = 5, mdBill = 6 };

// The arguments of QuerySerialNumbers before its by-reference result: the status (1), tracking
// (2) and supervision (5) lists; the ware serial-number query (mode 3); one bill's codes (6).
QVariantList ListQueryArgs(int Mode, const TConditionInfo& C, const QString& OperatorID, const QString& CompanyID, int UploadState);
QVariantList WareFlowQueryArgs(const TWareSerialCondition& C, const QString& OperatorID, const QString& CompanyID);
QVariantList BillCodesQueryArgs(const QString& OperatorID, const QString& CompanyID, int BillType, qint64 BillID);

// A list of n rows keeps a grid of n + 2 rows, at least 28.
int GridRowsFor(int Rows);
// "入库" for Tag 2, "出库" for 3, "其它" otherwise.
QString MovementText(int Tag);

// The status lists: the caption and the column captions by mode (1, 2, 5).
QString ListCaption(int Mode);
QStringList ListColumns(int Mode);
// The ware serial-number query's columns.
QStringList WareSerialColumns();

// A tracking row may be deleted when the year of its date (the first four characters of the
// trimmed text, compared as text) lies before `Year`; an empty date compares lower.
bool MayDeleteTrackRow(const QString& DateText, int Year);

// Whether the operator may change rows of the company chosen in a list: the administrator
// ("00000") any, everyone else only his own company's ("全部公司" is no company of his).
bool MayChangeCompanyRows(const QString& OperatorID, const QString& ChosenCompany, const QString& OwnCompany);

// "零售(POS)单" / "零售退货单" for a retail sale or return, else the bill type's name.
QString SuperviseTypeText(int IsRetailBill, int BillType, const QString& TypeName);
// The platform's code of a bill: by its type, the retail flag and the direction of the codes
// ("入库" / "出库"); "" for a bill the platform has no code for.
QString SuperviseBillCode(int BillType, int IsRetailBill, const QString& Status);

// One row of codes as the list or a bill gives it.
struct TSuperviseRow
{
    QString ID;                      // the serial row's ID (what is marked exported or uploaded)
    qint64 BillID = 0;
    int BillType = 0, IsRetailBill = 0;
    QString Number, Date, Actor, CorpID, Status, Code;
};
// One Event of a document: one bill's codes of one direction.
struct TSuperviseEvent
{
    qint64 BillID = 0;
    QString Name, Number, Date, Actor, CorpID, Status;
    QStringList Codes, RowIDs;
};
// Rows grouped by bill and direction in the order they first appear, so a bill met again after
// another still makes one event, and a transfer's out and in codes make two.
QList<TSuperviseEvent> GroupSuperviseRows(const QList<TSuperviseRow>& Rows);
// The document: XML 1.0 declared "utf-8", one element per line, one tab per level, CR LF ends.
QString SuperviseXml(const QList<TSuperviseEvent>& Events);
// The file an event is exported to inside Folder: "<code>_<bill number>.xml", with characters
// that would leave the folder or no file system takes replaced by "_".
QString SuperviseFileName(const QString& Folder, const TSuperviseEvent& Event);
// The upload's parameter text: {"fileContent":"…"} with every character outside ASCII as \u.
QByteArray SuperviseUploadParam(const QString& Xml);

// The platform's answer to an upload.
struct TSuperviseAnswer
{
    bool Accepted = false;
    QString Message;                 // what to show when not accepted
};
// CallOk false: the library's failure text ("失败:" and its error) becomes "上传失败：" and the
// error; otherwise "retCode" 100 accepts and another code shows "retMessage".
TSuperviseAnswer ReadSuperviseAnswer(bool CallOk, const QString& Answer);

} // namespace serialno
