/*
 * Turns one sale bill into a block of GBK bytes and appends it to a file. SpaceTaxBlock is the
 * entry point: it checks header and lines, then joins the texts that SpaceTaxHeaderText and
 * SpaceTaxLineText build from the two field formatters. Nothing is rendered until every check has
 * passed, and AppendSpaceTaxBlock receives finished bytes that it doesn't inspect. Widths are
 * counted in encoded bytes, not characters, throughout.
 */
#include "uConvertSpaceTaxRules.h"
#include "CodePageCut.h"
#include "uMathPublic.h"
#include "uSysHelpers.h"
#include <QDir>
#include <QFile>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray kMarks = QByteArrayLiteral("~~");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

// A loaded header or line item: cut to its byte width on a character boundary.
QString cut(const QString& s, int width) { return DecodeGbk(CutCodePageBytes(EncodeGbk(s), width)); }

} // namespace

// The quotes count towards the width and the marks don't: "ab cdefgh" at width 8 is cut to "ab
// cde" and becomes 8 bytes with its quotes, followed by "~~". A blank text is still written as a
// quoted field, so the fields after it keep their position.
QByteArray FormatSpaceTaxText(const QString& Text, int Width)
{
    const bool quoted = isBlank(Text) || Text.contains(QLatin1Char(' '));
    if (!quoted)
        return CutCodePageBytes(EncodeGbk(Text), Width) + kMarks;
    return '"' + CutCodePageBytes(EncodeGbk(Text), std::max(0, Width - 2)) + '"' + kMarks;
}

QByteArray FormatSpaceTaxNumber(double Value, int Width, int Decimals)
{
    // Decimals outside 2 to 7 are pulled to the nearer bound. Reading the rounded text back makes
    // the later formatting start from the rounded value: 123.456 at 2 places goes on as 123.46.
    const int d = qBound(2, Decimals, 7);
    const double back = QString::number(Value, 'f', d).toDouble();
    return CutCodePageBytes(RoundToKindStr(3, back).toLatin1(), Width) + kMarks;
}

// Reports the first blank item only, and text made of spaces counts as blank. Buyer has no check
// here; ExportSpaceTaxBill tests it before building the header.
QString SpaceTaxHeaderError(const TSpaceTaxHeader& H)
{
    if (isBlank(H.Number))
        return QStringLiteral("单据编号不能为空！");
    if (isBlank(H.TaxNumber))
        return QStringLiteral("购货单位的纳税登记号不能为空！");
    if (isBlank(H.AddressPhone))
        return QStringLiteral("购货单位的地址电话不能为空！");
    if (isBlank(H.Bank))
        return QStringLiteral("购货单位的开户银行及账号不能为空！");
    return {};
}

QString SpaceTaxLineError(const TSpaceTaxLine& L)
{
    // Compared with a tolerance because the rates are binary fractions: 0.170004 passes as 17%,
    // while 0.1701, 0 and an undivided 17 are refused.
    for (const double rate : {0.17, 0.13, 0.06})
        if (std::fabs(L.TaxRate - rate) <= 0.00001)
            return {};
    return QStringLiteral("商品的税率不合法，只能是17%，13%，6%！");
}

QByteArray SpaceTaxHeaderText(const TSpaceTaxHeader& H)
{
    QByteArray b = FormatSpaceTaxText(cut(H.Number, 20), 20) + FormatSpaceTaxText(QString::number(H.RowCount), 4)
                   + FormatSpaceTaxText(cut(H.Buyer, 50), 50) + FormatSpaceTaxText(cut(H.TaxNumber, 15), 15)
                   + FormatSpaceTaxText(cut(H.AddressPhone, 50), 50) + FormatSpaceTaxText(cut(H.Bank, 50), 50);
    // An empty optional item is left out together with its "~~", so a header has between six and
    // nine fields. A memo of blanks alone isn't empty and is written as a quoted field.
    if (!H.Memo.isEmpty())
        b += FormatSpaceTaxText(cut(H.Memo, 70), 70);
    if (!H.CheckMan.isEmpty())
        b += FormatSpaceTaxText(cut(H.CheckMan, 8), 8);
    if (!H.MoneyMan.isEmpty())
        b += FormatSpaceTaxText(cut(H.MoneyMan, 8), 8);
    return b;
}

QByteArray SpaceTaxLineText(const TSpaceTaxLine& L)
{
    return FormatSpaceTaxText(cut(L.Name, 30), 30) + FormatSpaceTaxText(cut(L.Unit, 6), 6) + FormatSpaceTaxText(cut(L.Spec, 16), 16)
           + FormatSpaceTaxNumber(L.Quantity, 16, 6) + FormatSpaceTaxNumber(L.Amount, 14, 2) + FormatSpaceTaxNumber(L.TaxRate, 4, 2)
           + FormatSpaceTaxText(QStringLiteral("1234"), 5);
}

QByteArray SpaceTaxBlock(const TSpaceTaxHeader& H, const QList<TSpaceTaxLine>& Lines, bool KeepMarks, QString* Error)
{
    QString e = SpaceTaxHeaderError(H);
    // Stops at the first refusal, so a header error hides any line error, and the earliest bad
    // line is the one reported.
    for (int i = 0; e.isEmpty() && i < Lines.size(); ++i)
        e = SpaceTaxLineError(Lines[i]);
    if (!e.isEmpty()) {
        if (Error)
            *Error = e;
        // An empty result can only mean a refusal, since a valid block begins with CR LF; both
        // exports rely on this to tell the two apart.
        return {};
    }
    // Removes just the final "~~" of a text; the marks between its fields stay.
    auto trim = [KeepMarks](QByteArray b) { return KeepMarks ? b : b.left(b.size() - kMarks.size()); };
    QByteArray block = kCrLf + EncodeGbk(QStringLiteral("//单据：")) + kCrLf + trim(SpaceTaxHeaderText(H)) + kCrLf;
    for (const TSpaceTaxLine& l : Lines)
        block += trim(SpaceTaxLineText(l)) + kCrLf;
    return block;
}

QString StoredSpaceTaxNumber(const QString& Number)
{
    // Positions count from 0, and mid() past the end gives an empty string, so a number of three
    // characters or fewer yields "" and is refused by the header check.
    const QString joined = Number.mid(3, 4) + Number.mid(8, 2) + Number.mid(11, 2) + Number.mid(14, 6);
    return cut(joined, 20);
}

bool AppendSpaceTaxBlock(const QString& Path, const QByteArray& Block, QString* Error)
{
    const QByteArray path = QFile::encodeName(Path);
    // Has to be asked before open(), because O_CREAT may make the file and the message could no
    // longer tell a failed creation from a failed opening.
    const bool existed = QFile::exists(Path);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (Error)
            *Error = QStringLiteral("文件") + Path + (existed ? QStringLiteral("打开错误！") : QStringLiteral("创建错误！"));
        return false;
    }
    // One write under the lock: a second export waits and then appends after this block.
    ::flock(fd, LOCK_EX);
    qsizetype done = 0;
    bool ok = true;
    // write() may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from the bytes already written and repeats on EINTR; the lock is held until it ends.
    while (done < Block.size()) {
        const ssize_t n = ::write(fd, Block.constData() + done, size_t(Block.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        done += n;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    if (!ok && Error)
        *Error = QStringLiteral("文件") + Path + QStringLiteral("打开错误！");
    return ok;
}

QString SpaceTaxFilePath() { return QDir(GetExeDir()).filePath(QStringLiteral("航天金税.txt")); }
