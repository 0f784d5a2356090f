/*
 * Turns ware fields into bytes for the terminal and takes its count lines apart again. One number
 * picks the layout both ways: WidthOf makes a setting's text into a byte width or -1, and
 * FormatField and SplitLine read a negative width as the separator layout. CheckWidthText asks the
 * same WidthOf, so a text it accepts is never taken for the separator layout.
 */
#include "uStockTerminalRules.h"
#include "CodePage.h"

namespace terminal {

const std::array<TField, 9>& Fields()
{
    // The position in the table is the place in the line; ColID is a separate number. LongName
    // stands at place 1 but has ColID 2.
    static const std::array<TField, 9> all{{
        {"BarCode", "Count_BarCode_Empty", 0, "商品条码"},
        {"LongName", "Count_FullName_Empty", 2, "商品全名"},
        {"CodeName", "Count_UserCode_Empty", 1, "商品编号"},
        {"Unit", "Count_Unit_Empty", 3, "基本单位"},
        {"IntoPrice", "Count_IntoPrice_Empty", 4, "商品进价"},
        {"SellPrice", "Count_SellPrice_Empty", 5, "商品售价"},
        {"Stock", "Count_Stock_Empty", 6, "商品库存"},
        {"Client", "Count_Client_Empty", 7, "供应商"},
        {"Standard", "Count_Standard_Empty", 8, "商品规格"},
    }};
    return all;
}

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

QByteArray FormatField(const QString& Text, int Width, const QByteArray& Separator)
{
    QByteArray bytes = EncodeGbk(Text);
    if (Width < 0)
        return bytes + Separator;
    // Width 6 and the text AB give the two letters and four spaces.
    if (bytes.size() <= Width)
        return bytes + QByteArray(Width - bytes.size(), ' ');
    bytes.truncate(Width);
    int leads = 0;
    for (char c : bytes)
        leads += IsLeadByte(static_cast<unsigned char>(c));
    if (leads % 2 == 1)
        bytes[Width - 1] = ' ';
    return bytes;
}

int WidthOf(const QString& Text)
{
    bool ok = false;
    const int w = Text.trimmed().toInt(&ok);
    // Zero, a negative, a fraction and plain words all give -1.
    return ok && w > 0 ? w : -1;
}

bool HasBarcode(const QString& BarCode)
{
    const QString b = BarCode.trimmed();
    return !b.isEmpty() && b != QLatin1String("0");
}

QString CheckWidthText(const QString& Text)
{
    if (Text.trimmed().isEmpty())
        return QStringLiteral("盘点机字符长度不能为空！");
    bool ok = false;
    const double v = Text.trimmed().toDouble(&ok);
    if (!ok || v == 0)
        return QStringLiteral("请正确输入盘点机字符长度！");
    // A width is a whole number of bytes: a fraction or a negative cannot lay a line out.
    if (WidthOf(Text) < 0)
        return QStringLiteral("请正确输入盘点机字符长度！");
    return QString();
}

bool SplitLine(const QByteArray& Line, const QByteArray& Separator, int Width, QString& BarCode, QString& Quantity)
{
    if (Width >= 0) {
        BarCode = DecodeGbk(Line.left(Width)).trimmed();
        Quantity = DecodeGbk(Line.mid(Width)).trimmed();
        return true;
    }
    if (Separator.isEmpty())
        return false;
    const qsizetype first = Line.indexOf(Separator);
    if (first < 0)
        return false;
    // With ~ as the separator, 6901~x~12 gives 6901 and 12, and the middle is dropped. With a
    // single separator first and last are the same place. Neither text is trimmed in this layout.
    const qsizetype last = Line.lastIndexOf(Separator);
    BarCode = DecodeGbk(Line.left(first));
    Quantity = DecodeGbk(Line.mid(last + Separator.size()));
    return true;
}

QList<QByteArray> FileLines(const QByteArray& Bytes)
{
    QByteArray t = Bytes;
    // CR LF goes first; otherwise each pair would become two line ends with an empty line between
    // them.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    QList<QByteArray> lines = t.split('\n');
    // Just one empty line is dropped, so blank lines further up stay in the list. Empty input
    // gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString RefusalMessage(int Result, const QString& BarCode, const QString& StoreName, const QString& StoreCode)
{
    const QString q = QStringLiteral("\"");
    switch (Result) {
    case -6:
        return q + BarCode + q + QStringLiteral("的条码，未在商品资料中查询到，\r请检查该条码是否存在再导入数据");
    case -5:
        return QStringLiteral("条码是：") + q + BarCode + q + QStringLiteral("的商品已有盘点数据，\r请删除该商品的盘点数据后再导入数据");
    case -4:
        return QStringLiteral("仓库全名是：") + q + StoreName + q + QStringLiteral("仓库编码是") + q + StoreCode + q
             + QStringLiteral("的仓库不存在。");
    default:
        return QStringLiteral("导入盘点机数据失败（错误代码%1），本次导入的数据未保存。").arg(Result);
    }
}

} // namespace terminal
