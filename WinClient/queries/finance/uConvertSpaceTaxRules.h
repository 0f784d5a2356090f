#pragma once
// The golden-tax invoice file ("航天金税.txt"): what a block of one sale bill holds, in the GBK
// bytes the invoicing program reads. A block is a separator line, a header line with the buyer's
// tax data and one line per ware row; fields end in "~~" and their widths count bytes, so a cut
// keeps whole characters and a quoted text keeps both its quotes. A block is built whole and
// checked before a byte of it is written, and goes into the file in one write.
#include <QByteArray>
#include <QList>
#include <QString>

struct TSpaceTaxHeader
{
    QString Number;       // the bill number
    int RowCount = 0;     // rows that hold a ware
    QString Buyer, TaxNumber, AddressPhone, Bank;
    QString Memo;         // empty: no field
    QString CheckMan;     // reviewer; empty: no field
    QString MoneyMan;     // payee; empty: no field
};

struct TSpaceTaxLine
{
    QString Name, Unit, Spec;
    double Quantity = 0, Amount = 0;
    double TaxRate = 0; // a fraction (0.17)
};

// A text field: quoted when blank or holding a space (the quotes inside the width: the text is
// cut to width - 2 bytes first), else cut to width bytes; on character boundaries; then "~~".
QByteArray FormatSpaceTaxText(const QString& Text, int Width);
// A number field: the value to `Decimals` places, read back and written at the amount decimals
// without trailing zeros, cut to width bytes; then "~~".
QByteArray FormatSpaceTaxNumber(double Value, int Width, int Decimals);

// What refuses the header or the line (the message shown), or empty.
QString SpaceTaxHeaderError(const TSpaceTaxHeader& H);
QString SpaceTaxLineError(const TSpaceTaxLine& L);

QByteArray SpaceTaxHeaderText(const TSpaceTaxHeader& H);
QByteArray SpaceTaxLineText(const TSpaceTaxLine& L);

// The whole block: CR LF, "//单据：", CR LF, the header and each line with CR LF. `KeepMarks` false
// drops the header's and the lines' last "~~" (the stored-bill export's form). Empty with the
// first refusal in *Error when the header or a line fails its check.
QByteArray SpaceTaxBlock(const TSpaceTaxHeader& H, const QList<TSpaceTaxLine>& Lines, bool KeepMarks, QString* Error);

// The stored number's characters 4–7, 9–10, 12–13 and 15–20 joined, cut to 20 bytes: a number
// "XS-2024-03-05-000012" gives "20240305000012".
QString StoredSpaceTaxNumber(const QString& Number);

// Appends the block at the end of the file (made when missing) in one write under an exclusive
// lock, so two exports never interleave. False with the message of the Part's wording in *Error
// ("文件…创建错误！" or "文件…打开错误！") when the file cannot be made or opened.
bool AppendSpaceTaxBlock(const QString& Path, const QByteArray& Block, QString* Error);

// The file beside the program.
QString SpaceTaxFilePath();
