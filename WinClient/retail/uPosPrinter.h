#pragma once
// Receipts from plain-text templates: "#H" header, "#D" detail (once per record) and "#F"
// footer lines whose cells (split at ";") are filled from tag lists and padded to their width in
// GBK bytes; "[OPENBOX]" and "[CUTTING]" lines become the drawer and cut commands. The filled
// receipt goes to a port or file, or as raw jobs to a printer of the print system, through one
// print queue per destination, so receipts printed in quick succession come out whole and in
// order while the till goes on.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TClientDataSet;
class TField;

class TPosPrinter
{
public:
    TPosPrinter();
    ~TPosPrinter();

    TClientDataSet* DataSet = nullptr;
    QStringList HeaderTags;   // "tag;value"
    QStringList DetailTags;   // "tag;field name"
    QStringList TemplateLines, HeaderLines, DetailLines, FooterLines, OutputLines;
    QString TemplateFile;
    QString PrintPort;
    int PrintMode = 0;        // 0 port or file, 1 raw jobs to a printer
    int Copies = 1;
    // Runs on the print thread once the lines were sent (or given up after an error).
    std::function<void()> OnSent;

    static QString LocalPath();
    void SetTemplateFile(const QString& FileName) { TemplateFile = FileName; }
    void SetPrintPort(const QString& Port) { PrintPort = Port; }
    void SetDataSet(TClientDataSet* Set) { DataSet = Set; }

    void Print(const QString& FileName = QString());
    bool LoadTemplate(const QString& FileName = QString());
    void FillTemplate();
    void RunPrintThread();
    void EditTemplate(const QString& FileName = QString());

    static QString FullString(const QString& Text, QChar Filler, int Width); // width in GBK bytes
    static QString StringReplace(const QString& Text, const QString& Old, const QString& New);
    static QStringList SplitString(const QString& Text, QChar Separator);

private:
    struct TTag
    {
        QString Tag, Value;
        TField* Field;
    };
    QList<TTag> parseTags(const QStringList& Tags, bool Detail) const;
    QString fillCell(QString Cell, const QList<TTag>& Tags, const QStringList& Values) const;
    QString fillContent(const QString& Content, const QList<TTag>& Tags, const QStringList& Values) const;
};

// A text's width in GBK bytes, counted as EncodeGbk would write it.
int GbkWidth(const QString& Text);

// The number text of receipts: decimals 0 rounds as an amount; otherwise the shortest decimal
// text with its fraction padded with zeros (never cut) to Decimals places.
QString FormatDecimals(int Decimals, double Value);

// One raw job to a printer of the print system, titled "零售单打印". On failure the message
// "API打印出错，错误代码:" with lp's status and text is shown; false.
bool PrintRawToPrinter(const QString& PrinterName, const QByteArray& Data);

// A file below the program folder, each part of the relative name matched without regard to
// case ("report\posmodal.txt" finds "Report/POSMODAL.TXT"); the name as given when none exists.
QString FindProgramFile(const QString& Relative);

// The filled lines of one receipt as one destination gets them.
QByteArray PortBytes(const QStringList& Lines);        // every line + CR LF
QByteArray RawJobBytes(const QStringList& Lines);      // every line + LF

// Waits (running the event loop) until every print queue is empty; false on the time-out.
bool WaitPrintQueuesIdle(int TimeoutMs);
