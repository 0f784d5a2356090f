/*
 * Fills a text receipt template from tags and a data set and sends the result to a port, file or
 * spooler printer in the background. Print loads the template, builds OutputLines and hands a
 * self-contained job to TQueues, where a worker thread per destination sends jobs in order.
 * Workers share the queues, the running flags and the busy count under one mutex, and bring their
 * questions to the GUI thread. WaitPrintQueuesIdle lets a caller wait for the jobs while still
 * serving those questions.
 */
#include "uPosPrinter.h"
#include "ClientDataSet.h"
#include "PosDriver.h"
#include "uMathPublic.h"
#include "uPortMap.h"
#include "uRawPrint.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"

#include "CodePage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Runs a modal question on the GUI thread (the print thread has no windows of its own).
QVariant askOnGuiThread(const std::function<QVariant()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to one's own thread would deadlock, so the GUI thread runs the
    // function directly. From a worker the call waits until the GUI thread's event loop has run
    // it, which is also why capturing locals by reference works.
    if (!app || QThread::currentThread() == app->thread())
        return fn();
    QVariant out;
    QMetaObject::invokeMethod(app, [&] { out = fn(); }, Qt::BlockingQueuedConnection);
    return out;
}

void showPrintError(const QString& Text)
{
    askOnGuiThread([&] {
        ShowMsg(QStringLiteral("提示"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return QVariant();
    });
}

// Abort / Retry / Ignore with Retry the default: "myabort", "myretry" or "myignore".
QString askRetry()
{
    return askOnGuiThread([] {
               seam::ModalRequest req{QStringLiteral("MessageBox"), QStringLiteral("提示"), QStringLiteral("打印收银条时出现错误"),
                                      QStringLiteral("myabortretryignore"), QStringLiteral("stop"), {}};
               return seam::askModal(req, [] {
                   QMessageBox box(QMessageBox::Critical, QStringLiteral("提示"), QStringLiteral("打印收银条时出现错误"),
                                   QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
                   box.setDefaultButton(QMessageBox::Retry);
                   const int r = box.exec();
                   return QVariant(r == QMessageBox::Retry ? QStringLiteral("myretry")
                                   : r == QMessageBox::Abort ? QStringLiteral("myabort") : QStringLiteral("myignore"));
               });
           })
        .toString();
}

// Surrounding spaces are ignored, but the name must otherwise match exactly, including upper case.
bool isCommand(const QString& Line, const char* Name) { return Line.trimmed() == QLatin1String(Name); }

QByteArray lineBytes(const QString& Line)
{
    if (isCommand(Line, "[OPENBOX]"))
        return DrawerCommand();
    if (isCommand(Line, "[CUTTING]"))
        return CutCommand();
    return EncodeGbk(Line);
}

struct TPrintJob
{
    QList<QStringList> Copies;
    int Mode = 0;
    QString Port;
    // Empty in mode 1, where Port holds the printer name.
    QString Path;      // mode 0: the device or file
    int TimeoutMs = 2000;
    std::function<void()> Sent;
};

// Mode 0: the whole receipt to the port or file; a device is written with bounded writes.
bool sendToPort(const TPrintJob& Job)
{
    QByteArray all;
    for (const QStringList& copy : Job.Copies)
        all += PortBytes(copy);
    const QFileInfo info(Job.Path);
    // Something that exists but is no regular file is treated as a device. Any other path is a
    // plain file, created if needed and overwritten by each job.
    if (info.exists() && !info.isFile()) {
        TDevicePort port;
        return port.Open(Job.Path, nullptr) && port.Write(all, Job.TimeoutMs);
    }
    QFile f(Job.Path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // QFile buffers its writes, so the flush is needed for a late failure such as a full disk to
    // count as an error.
    return f.write(all) == all.size() && f.flush();
}

bool printRaw(const QString& PrinterName, const QByteArray& Data, int TimeoutMs)
{
    QString error;
    if (RawPrintJob(PrinterName, QStringLiteral("零售单打印"), Data, TimeoutMs, error))
        return true;
    showPrintError(QStringLiteral("API打印出错，错误代码:") + error);
    return false;
}

void runJob(const TPrintJob& Job)
{
    if (Job.Mode == 1) {
        // One raw job per copy: the spooler keeps a receipt's lines together.
        for (const QStringList& copy : Job.Copies)
            printRaw(Job.Port, RawJobBytes(copy), Job.TimeoutMs);
        return;
    }
    // A retry sends the whole job again, including copies that may already have come out. Abort
    // and Ignore both end the job.
    while (!sendToPort(Job)) {
        if (askRetry() != QLatin1String("myretry"))
            return;
    }
}

// One queue, and one worker thread while it has work, per destination.
struct TQueues
{
    std::mutex m;
    std::condition_variable idle;
    std::map<QString, std::deque<TPrintJob>> queues;
    std::map<QString, bool> running;
    // Jobs waiting or being sent, over all destinations; it falls only after a job has ended, so 0
    // means nothing is left.
    int busy = 0;

    static TQueues& get()
    {
        static TQueues* q = new TQueues; // lives for the program: workers may outlast main()
        return *q;
    }

    void push(const QString& Key, TPrintJob Job)
    {
        std::lock_guard<std::mutex> lock(m);
        queues[Key].push_back(std::move(Job));
        ++busy;
        // The flag is tested under the same lock in which a worker finds its queue empty and
        // clears it. A new job is therefore either seen by the running worker or starts a new one,
        // and is never left lying.
        if (running[Key])
            return;
        running[Key] = true;
        // The lambda holds its own copy of Key, because the thread outlives the caller's string.
        std::thread([this, Key] { work(Key); }).detach();
    }

    void work(const QString& Key)
    {
        for (;;) {
            TPrintJob job;
            {
                std::lock_guard<std::mutex> lock(m);
                auto& q = queues[Key];
                if (q.empty()) {
                    running[Key] = false;
                    return;
                }
                // The job is taken out under the lock but sent without it, so a slow printer or an
                // open question does not hold up push or the other destinations.
                job = std::move(q.front());
                q.pop_front();
            }
            runJob(job);
            // Sent is called on the worker thread, so it must not touch widgets directly. It runs
            // before busy falls, which makes WaitPrintQueuesIdle wait for it too.
            if (job.Sent)
                job.Sent();
            std::lock_guard<std::mutex> lock(m);
            --busy;
            idle.notify_all();
        }
    }
};

} // namespace

// ---- helpers ------------------------------------------------------------------------------

QString FormatDecimals(int Decimals, double Value)
{
    // Zero decimals go through the shared rounding helper. Otherwise zeros are only added and
    // digits are not cut: with 2 decimals, 5 gives "5.00", 12.5 gives "12.50" and 12.345 stays
    // "12.345".
    if (Decimals == 0)
        return RoundToKindStr(3, Value);
    QString text = QString::number(Value, 'g', 15);
    // Very large or small values come out with an exponent, which the split at the point cannot
    // handle; these are written in fixed notation and rounded to Decimals.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        text = QString::number(Value, 'f', qMax(Decimals, 0));
    const int dot = int(text.indexOf(QLatin1Char('.')));
    const QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QStringLiteral("0") : text.mid(dot + 1);
    while (fraction.size() < Decimals)
        fraction += QLatin1Char('0');
    return whole + QLatin1Char('.') + fraction;
}

// Sends at once on the calling thread, past the queues, so it can block for the write and can
// overtake receipts still waiting for the same printer.
bool PrintRawToPrinter(const QString& PrinterName, const QByteArray& Data) { return printRaw(PrinterName, Data, PosWriteTimeoutMs()); }

QString FindProgramFile(const QString& Relative)
{
    QString dir = QDir::cleanPath(GetExeDir());
    // Accepts both slash styles and walks the path part by part from the program folder, so names
    // written with other upper and lower case are still found on a case-sensitive file system.
    const QStringList parts = QString(Relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QDir d(dir);
        QString found;
        if (d.exists(part)) {
            found = part;
        } else {
            for (const QString& e : d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
        }
        // A part that is not found is kept as written. The result is then a path that does not
        // exist but can be shown in an error message.
        dir = d.filePath(found.isEmpty() ? part : found);
    }
    return dir;
}

QByteArray PortBytes(const QStringList& Lines)
{
    QByteArray out;
    // Command lines get the line end as well here, unlike in RawJobBytes.
    for (const QString& line : Lines)
        out += lineBytes(line) + "\r\n";
    return out;
}

QByteArray RawJobBytes(const QStringList& Lines)
{
    QByteArray out;
    for (const QString& line : Lines) {
        // Commands go out bare, since a line feed after them would move the paper; text lines end
        // in a single line feed.
        if (isCommand(line, "[OPENBOX]") || isCommand(line, "[CUTTING]"))
            out += lineBytes(line);
        else
            out += EncodeGbk(line) + '\n';
    }
    return out;
}

bool WaitPrintQueuesIdle(int TimeoutMs)
{
    TQueues& q = TQueues::get();
    QElapsedTimer t;
    t.start();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(q.m);
            if (q.busy == 0)
                return true;
        }
        if (t.elapsed() > TimeoutMs)
            return false;
        // Events are served while waiting because a worker may be blocked on a question to this
        // thread; a plain wait would then hold until the timeout. User input is handled too, so
        // callers must expect other code to run in between.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// ---- TPosPrinter --------------------------------------------------------------------------

TPosPrinter::TPosPrinter() : TemplateFile(FindProgramFile(QStringLiteral("REPORT/POSMODAL.TXT"))) {}

TPosPrinter::~TPosPrinter()
{
    if (DataSet)
        DataSet->Close();
}

QString TPosPrinter::LocalPath() { return GetExeDir(); }

void TPosPrinter::Print(const QString& FileName)
{
    if (!DataSet)
        return;
    // Checked before the template is read, so an empty bill gives its own message and queues
    // nothing. Print returns once the job is queued, not when the paper is out.
    if (DataSet->RecordCount() == 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("零售单没有明细数据,不能打印！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    if (!LoadTemplate(FileName))
        return;
    FillTemplate();
    RunPrintThread();
}

bool TPosPrinter::LoadTemplate(const QString& FileName)
{
    QString name = FileName.isEmpty() ? TemplateFile : FileName;
    // A relative name is tried against the working folder first and only then against the program
    // folder.
    if (!QFileInfo::exists(name) && QDir::isRelativePath(name))
        name = FindProgramFile(name);
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("Pos打印模板不存在,请检查:") + name, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    // Cleared only once the file is open, so a failed load leaves the previous template in place.
    TemplateLines.clear();
    HeaderLines.clear();
    DetailLines.clear();
    FooterLines.clear();
    QString text = DecodeUtf8OrGbk(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TemplateLines = text.split(QLatin1Char('\n'));
    // The line end that closes the file yields one empty piece after the split, which is no
    // template line.
    if (!TemplateLines.isEmpty() && TemplateLines.last().isEmpty())
        TemplateLines.removeLast();
    // The two-character marker decides the section and is cut off. A line without a marker stays
    // in TemplateLines but is not printed.
    for (const QString& line : TemplateLines) {
        if (line.startsWith(QLatin1String("#H")))
            HeaderLines << line.mid(2);
        else if (line.startsWith(QLatin1String("#D")))
            DetailLines << line.mid(2);
        else if (line.startsWith(QLatin1String("#F")))
            FooterLines << line.mid(2);
    }
    return true;
}

int GbkWidth(const QString& Text)
{
    // As EncodeGbk counts: one byte for ASCII and for a character GBK lacks ('?'), two for the rest.
    const std::vector<quint16>& codes = GbkDoubleByteCodes();
    int n = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t u = Text.at(i).unicode();
        // For "A中" this gives 1 + 2 = 3. A surrogate pair is a single character outside the table,
        // so both halves are consumed and counted as one byte.
        if (u < 0x80) {
            ++n;
        } else if (QChar::isHighSurrogate(u) && i + 1 < Text.size() && QChar::isLowSurrogate(Text.at(i + 1).unicode())) {
            ++i;
            ++n;
        } else {
            n += codes[u] ? 2 : 1;
        }
    }
    return n;
}

QString TPosPrinter::FullString(const QString& Text, QChar Filler, int Width)
{
    const int bytes = GbkWidth(Text);
    // Pads by printed width, not by character count: "中" filled to 4 gets two spaces. Text that is
    // already too wide is returned uncut.
    return bytes >= Width ? Text : Text + QString(Width - bytes, Filler);
}

QString TPosPrinter::StringReplace(const QString& Text, const QString& Old, const QString& New)
{
    // An empty search text would match at every position and scatter New through the line.
    if (Old.isEmpty())
        return Text;
    QString out = Text;
    out.replace(Old, New, Qt::CaseInsensitive);
    return out;
}

QStringList TPosPrinter::SplitString(const QString& Text, QChar Separator) { return Text.split(Separator); }

// Only the text between the first and the second ";" of an entry is its value (or field name);
// an entry without ";" fills nothing.
QList<TPosPrinter::TTag> TPosPrinter::parseTags(const QStringList& Tags, bool Detail) const
{
    QList<TTag> out;
    for (const QString& entry : Tags) {
        const QStringList parts = entry.split(QLatin1Char(';'));
        if (parts.size() < 2 || parts.at(0).isEmpty())
            continue;
        TTag t{parts.at(0), parts.at(1), nullptr};
        // The field is looked up once per fill and not per row; a name the data set lacks leaves a
        // null field, which prints as empty text.
        if (Detail)
            t.Field = DataSet ? DataSet->FindField(parts.at(1)) : nullptr;
        out << t;
    }
    return out;
}

QString TPosPrinter::fillCell(QString Cell, const QList<TTag>& Tags, const QStringList& Values) const
{
    // The width is taken before replacing, so the spaces typed in the template set the column.
    // "@Qty  " is 6 wide: the value 3 is padded back to 6, while 1234567 makes it 9 wide and
    // pushes the later columns right.
    const int width = GbkWidth(Cell);
    for (qsizetype i = 0; i < Tags.size(); ++i) {
        // Replacing a tag and padding again changes nothing where the tag does not occur.
        if (!Cell.contains(Tags.at(i).Tag, Qt::CaseInsensitive))
            continue;
        Cell = FullString(StringReplace(Cell, Tags.at(i).Tag, Values.at(i)), QLatin1Char(' '), width);
    }
    return Cell;
}

QString TPosPrinter::fillContent(const QString& Content, const QList<TTag>& Tags, const QStringList& Values) const
{
    QString out;
    // The semicolons only separate cells and are not printed. Splitting comes before replacing, so
    // a semicolon inside a value does not start a new cell.
    for (const QString& cell : SplitString(Content, QLatin1Char(';')))
        out += fillCell(cell, Tags, Values);
    return out;
}

void TPosPrinter::FillTemplate()
{
    OutputLines.clear();
    const QList<TTag> header = parseTags(HeaderTags, false);
    // Values run parallel to the tags, index by index, as fillCell expects. The header tags also
    // fill the footer lines below.
    QStringList headerValues;
    for (const TTag& t : header)
        headerValues << t.Value;
    for (const QString& c : HeaderLines)
        OutputLines << fillContent(c, header, headerValues);
    if (DataSet && DataSet->RecordCount() > 0) {
        const QList<TTag> detail = parseTags(DetailTags, true);
        QStringList values;
        // Each record prints all detail lines. The loop moves the data set's own cursor and leaves
        // it at the end.
        DataSet->First();
        while (!DataSet->Eof()) {
            values.clear();
            for (const TTag& t : detail)
                values << (t.Field ? t.Field->AsString() : QString());
            for (const QString& c : DetailLines)
                OutputLines << fillContent(c, detail, values);
            DataSet->Next();
        }
    }
    for (const QString& c : FooterLines)
        OutputLines << fillContent(c, header, headerValues);
}

void TPosPrinter::RunPrintThread()
{
    TPrintJob job;
    // The lines and settings are copied into the job, so the printer object may be refilled or
    // destroyed while the job is still waiting.
    for (int i = 0; i < Copies; ++i)
        job.Copies << OutputLines;
    job.Mode = PrintMode;
    job.Port = PrintPort;
    job.TimeoutMs = PosWriteTimeoutMs();
    job.Sent = OnSent;
    job.Path = PrintMode == 1 ? QString() : MapPortPath(PrintPort, PosSettingsFile(), GetExeDir());
    // The key uses the mapped path, so two port names that lead to the same device share one queue
    // and their receipts do not mix. The mode prefix keeps a printer name apart from an equal
    // path.
    const QString key = QString::number(PrintMode) + QLatin1Char('|') + (PrintMode == 1 ? PrintPort : job.Path);
    TQueues::get().push(key, std::move(job));
}

void TPosPrinter::EditTemplate(const QString& FileName)
{
    // Without a name this opens TemplateFile, which the constructor has already looked up in the
    // program folder.
    const QString name = FileName.isEmpty() ? TemplateFile : FileName;
    if (!QFileInfo::exists(name)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("Pos打印模板不存在,请检查:") + name, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    ShellOpen(name);
}
