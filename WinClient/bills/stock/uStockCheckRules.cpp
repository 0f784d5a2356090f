/*
 * Turns the rows of a count sheet into displayed figures and draft rows, as plain functions over
 * texts and numbers that keep no state between calls. Captions and source columns come from one
 * table indexed by visible column. A row's book figures can first be moved back to the count date,
 * and its differences are then taken from book and counted values. Those differences, or the
 * marked serials of a serial ware, become draft lines, which are cut into drafts of limited
 * length. Counting and selecting serials both go through the same parser, so they see the same
 * triples.
 */
#include "uStockCheckRules.h"
#include "uMathPublic.h"
#include <QtMath>

namespace {

struct ViewColumn
{
    const char* caption;
    int source;
};

// An entry's position is its TCheckViewCol value, so the order here must follow that enum. The two
// empty captions are filled in by CheckViewCaptions, and -1 marks the four difference columns,
// which no working column holds.
const ViewColumn kView[vcCount] = {
    {"序号", wcNo},          {"商品编码", wcCode},    {"商品名称", wcName},      {"商品条码", wcBarcode},
    {"库存信息|库存量", wcBook}, {"库存信息|辅助数量", wcBookAux}, {"库存信息|参考库存量", wcBookRefer},
    {"库存信息|单价", wcPrice}, {"库存信息|金额", wcBookSum}, {"盘点信息|盘点数量", wcCounted},
    {"盘点信息|盘点辅助数量", wcCountedAux}, {"盘点信息|参考盘点数量", wcCountedRefer}, {"盘点信息|盈亏数量", -1},
    {"盘点信息|盈亏辅助数量", -1}, {"盘点信息|参考盈亏数量", -1}, {"盘点信息|盈亏金额", -1}, {"零售价", wcRetail},
    {"批次", wcOrder},       {"批号", wcBlock},       {"出厂日期", wcProduce},   {"", wcOverdue},
    {"规格", wcStandard},    {"型号", wcType},        {"产地", wcArea},          {"基本单位", wcUnit},
    {"", wcPosName},         {"原厂编码", wcParts},   {"商品图号", wcParts + 1}, {"商品厂牌", wcParts + 2},
    {"适用车型", wcParts + 3}, {"配件属性", wcParts + 4}, {"商品来源", wcParts + 5}, {"通用件号", wcParts + 6},
    {"通用车型", wcParts + 7},
};

} // namespace

QStringList CheckViewCaptions(const QString& ExpiryWord, const QString& PositionWord)
{
    QStringList out;
    for (int i = 0; i < vcCount; ++i)
        out << QString::fromUtf8(kView[i].caption);
    out[vcOverdue] = ExpiryWord;
    out[vcPosName] = PositionWord + QStringLiteral("全名");
    return out;
}

int CheckViewSource(int ViewCol)
{
    return ViewCol >= 0 && ViewCol < vcCount ? kView[ViewCol].source : -1;
}

// Entry i belongs to working column wcParts + i and visible column vcParts + i; a new field needs
// its place in all three.
const QStringList& CheckPartFields()
{
    static const QStringList f{QStringLiteral("oCodeName"),    QStringLiteral("TrueCode"),       QStringLiteral("FactoryName"),
                               QStringLiteral("CarTypeName"),  QStringLiteral("PartTypeName"),   QStringLiteral("WareSourceCode"),
                               QStringLiteral("CurrencyCode"), QStringLiteral("CurrencyCarType")};
    return f;
}

// Differences come from the unrounded inputs and are rounded last, so rounding errors do not add
// up. Kind 1 rounds quantities and kind 3 amounts: B = 10, C = 8, P = 2.5 give a difference of -2
// and a sum of -5.
TCheckFigures CalcCheckFigures(double B, double BR, double P, double C, double CR)
{
    TCheckFigures f;
    f.counted = RoundToKindStr(1, C);
    f.countedRefer = RoundToKindStr(1, CR);
    f.diff = RoundToKindStr(1, C - B);
    f.diffRefer = RoundToKindStr(1, CR - BR);
    f.diffSum = RoundToKindStr(3, (C - B) * P);
    return f;
}

QString CheckUnitPrice(const QString& Qty, const QString& Sum)
{
    const double q = StrToFloatDef0(Qty), s = StrToFloatDef0(Sum);
    return q != 0 && s != 0 ? RoundToKindStr(2, s / q) : QStringLiteral("0");
}

bool KeepByStock(int Item, double Book)
{
    return Item == 1 ? Book != 0 : Item == 2 ? Book == 0 : true;
}

// The tolerance absorbs floating-point noise, so 0.1 + 0.2 against 0.3 is no difference. An Item
// other than 1 or 2 keeps the row.
bool KeepByDifference(int Item, double Book, double Counted)
{
    const bool same = qAbs(Counted - Book) < 1e-9;
    return Item == 1 ? !same : Item == 2 ? same : true;
}

// The book cells must change first, because the counted cells and the price are derived from them.
// Book 10 worth 50 with F0 = 2 and F2 = 10 becomes 8 worth 40, at a price of 5.
void AdjustToCountDate(TCheckRow& r, double F0, double F1, double F2, bool KeepCounted)
{
    r[wcBook] = RoundToKindStr(1, StrToFloatDef0(r[wcBook]) - F0);
    r[wcBookRefer] = RoundToKindStr(1, StrToFloatDef0(r[wcBookRefer]) - F1);
    r[wcBookSum] = RoundToKindStr(3, StrToFloatDef0(r[wcBookSum]) - F2);
    if (!KeepCounted) {
        r[wcCounted] = r[wcBook];
        r[wcCountedRefer] = r[wcBookRefer];
    }
    r[wcPrice] = CheckUnitPrice(r[wcBook], r[wcBookSum]);
}

std::vector<TCountSerial> ParseCountSerials(const QString& Text)
{
    QString t = Text;
    // CR LF is folded before a lone LF; otherwise each pair would turn into two line ends and
    // shift the triples.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    QStringList lines = t.split(QLatin1Char('\r'));
    // Only the empty piece behind the final terminator is dropped. Other empty lines are real
    // empty memos or statuses and hold their place in the triple; value() fills a short last group
    // with empty texts.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::vector<TCountSerial> out;
    for (int i = 0; i < lines.size(); i += 3)
        out.push_back({lines.value(i), lines.value(i + 1), lines.value(i + 2)});
    return out;
}

QString CountSerialText(const std::vector<TCountSerial>& Serials)
{
    QString t;
    for (const TCountSerial& s : Serials)
        t += s.serial + QLatin1Char('\r') + s.memo + QLatin1Char('\r') + s.status + QLatin1Char('\r');
    return t;
}

int CountPresentSerials(const QString& Text)
{
    int n = 0;
    // Surplus serials count as present too: statuses "", "1" and "2" give 2.
    for (const TCountSerial& s : ParseCountSerials(Text))
        n += !s.serial.trimmed().isEmpty() && s.status.trimmed() != QLatin1String("1");
    return n;
}

int SelectDraftSerials(const QString& Text, int BillType, QString& Chosen)
{
    Chosen.clear();
    // A type other than 133 or 134 selects nothing and leaves Chosen empty.
    const QString wanted = BillType == 133 ? QStringLiteral("1") : BillType == 134 ? QStringLiteral("2") : QString();
    int n = 0;
    if (wanted.isEmpty())
        return 0;
    for (const TCountSerial& s : ParseCountSerials(Text)) {
        if (s.serial.trimmed().isEmpty() || s.status.trimmed() != wanted)
            continue;
        Chosen += s.serial + QLatin1Char('\r') + s.memo + QLatin1Char('\r');
        ++n;
    }
    return n;
}

int DraftRowLimit(const QString& BillRowCount)
{
    bool ok = false;
    const int n = BillRowCount.trimmed().toInt(&ok);
    return qMax(6, ok ? n : 50);
}

std::vector<TDraftLine> DraftLines(const std::vector<TCheckRow>& Rows, const std::vector<std::pair<double, double>>& Diffs, int BillType)
{
    std::vector<TDraftLine> out;
    const double sign = BillType == 133 ? -1 : BillType == 134 ? 1 : 0;
    if (sign == 0)
        return out;
    // Rows and Diffs are matched by index. A serial ware takes its quantity from its marked
    // serials and may appear in drafts of both types; any other ware fits one at most, since a
    // difference of -3 gives 3 for type 133 and -3, which is skipped, for 134.
    for (size_t i = 0; i < Rows.size() && i < Diffs.size(); ++i) {
        const TCheckRow& r = Rows[i];
        if (r.empty())
            continue;
        TDraftLine l;
        l.row = int(i);
        if (r.serialWare()) {
            l.qty = SelectDraftSerials(r[wcSerials], BillType, l.serials);
            if (l.qty <= 0.00001)
                continue;
        } else {
            l.qty = Diffs[i].first * sign;
            l.referQty = Diffs[i].second * sign;
            if (l.qty <= 0)
                continue;
            l.referRate = l.referQty / l.qty;
        }
        out.push_back(l);
    }
    return out;
}

std::vector<std::vector<TDraftLine>> SplitIntoDrafts(const std::vector<TDraftLine>& Lines, int Limit)
{
    std::vector<std::vector<TDraftLine>> out;
    // One place goes to the master, so a limit of 6 cuts 12 lines into 5, 5 and 2. The lower bound
    // of 1 keeps the loop advancing.
    const size_t per = size_t(qMax(1, Limit - 1));
    for (size_t i = 0; i < Lines.size(); i += per)
        out.emplace_back(Lines.begin() + long(i), Lines.begin() + long(qMin(Lines.size(), i + per)));
    return out;
}

std::pair<double, double> DraftBatchCost(int CostingMode, double Amount, double Price)
{
    return CostingMode == 3 ? std::make_pair(Amount, Price) : std::make_pair(0.0, 0.0);
}
