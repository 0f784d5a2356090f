/*
 * Turns the text of a bill grid into in-memory datasets, one summing the amounts by a column's
 * values and one holding a record for each label to print, and offers helpers that copy, swap,
 * sort and search grid rows. Ware prices and custom fields come from the database through the
 * shared QueryDataSet2 and are matched to dataset fields by name. The label builder reads them
 * once per ware and reuses them for that ware's other rows. The row helpers see cell text only, so
 * bill records kept beside a grid are not moved with it.
 */
#include "uBillDataSets.h"
#include "ClientDataSet.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGridCore.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// The user is asked only above this number; exactly 10000 labels go through without a question.
constexpr qint64 kLabelsAsked = 10000;

double num4(const QString& t)
{
    const double v = StrToFloatDef0(t);
    return std::isfinite(v) ? RoundToDecimals(4, v) : 0.0;
}

QString header(TStringExGridCore* g, int col) { return g->GetCells(col, 0); }

// A column the grid does not have reads as empty text, which the numeric callers turn into 0.
QString cellOf(TStringExGridCore* g, int id, int row)
{
    return id >= 0 && id < 99 && g->IndexOfColID(id) >= 0 ? g->GetCellByColID(id, row) : QString();
}

// The ware's fields LoadWarePriceFieldsEx copies, by ware: field name -> value.
using WareFields = QList<QPair<QString, QVariant>>;
const QString kWareBarcode = QStringLiteral("\x01BarCode");

// Fills Out only after a successful read, so on false the caller's list is as it was. The shared
// query is closed on both ways out once it has been run.
bool readWareFields(const QString& WareID, WareFields& out)
{
    if (!DataModule1)
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    // The fields are read by index below, so the order of the SELECT list matters: 0 and 1 are the
    // code and retail price, 2 to 7 the preset prices, 8 to 12 the member prices, 13 to 22 the
    // custom fields, 23 the barcode.
    const int r = services::ExecSQLInto(
        ds, QStringLiteral("SELECT TrueCode, PriceRetail,prepPrice1,prepPrice2,prepPrice3,prepPrice4,prepPrice5,prepPrice6,"
                           "MemberPrice1,MemberPrice2,MemberPrice3,MemberPrice4,MemberPrice5,CustomField1,CustomField2,"
                           "CustomField3,CustomField4,CustomField5,CustomField6,CustomField7,CustomField8,CustomField9,"
                           "CustomField10, BarCode FROM AAAAAFT WHERE SelfID = %1")
                .arg(services::Lit(WareID)));
    if (r < 0 || !ds->Active() || ds->IsEmpty() || ds->FieldCount() < 24) {
        ds->Close();
        return false;
    }
    out.clear();
    out << qMakePair(QStringLiteral("商品图号"), QVariant(ds->Fields(0)->AsString()));
    out << qMakePair(QStringLiteral("零售价"), QVariant(RoundToDecimals(4, ds->Fields(1)->AsFloat())));
    for (int i = 0; i < 6; ++i)
        out << qMakePair(QStringLiteral("预设售价%1").arg(i + 1), QVariant(RoundToDecimals(4, ds->Fields(2 + i)->AsFloat())));
    for (int i = 0; i < 5; ++i)
        out << qMakePair(QStringLiteral("会员价%1").arg(i + 1), QVariant(RoundToDecimals(4, ds->Fields(8 + i)->AsFloat())));
    for (int i = 0; i < 10; ++i)
        out << qMakePair(QStringLiteral("自定义%1").arg(i + 1), QVariant(ds->Fields(13 + i)->AsString()));
    // The ware's own barcode, for a label whose row shows none; no print field has this name.
    out << qMakePair(kWareBarcode, QVariant(ds->Fields(23)->AsString().trimmed()));
    ds->Close();
    return true;
}

} // namespace

// Fields the dataset lacks are skipped, and a failed read leaves it unchanged.
void LoadWarePriceFieldsEx(TClientDataSet* DataSet, const QString& WareID)
{
    WareFields f;
    if (!DataSet || !readWareFields(WareID, f))
        return;
    for (const auto& p : f)
        if (TField* field = DataSet->FindField(p.first))
            field->SetValue(p.second);
}

// Groups rows by the text under Caption and sums four amount columns per group. An unknown caption
// gives null. Rows B 2, A 1, B 3 are sorted to A 1, B 2, B 3 and yield the records A 1 and B 5.
std::unique_ptr<TClientDataSet> SummarizeGridByColumn(TStringExGridCore* Grid, const QString& Caption)
{
    if (!Grid)
        return nullptr;
    const int key = FindGridColumnByCaption(Grid, Caption);
    if (key < 0)
        return nullptr;
    int values[4];
    const int ids[4] = {BillColQuantity, BillColSumTo, BillColDiscountSumTo, BillColTaxSumTo};
    for (int i = 0; i < 4; ++i) {
        const int idx = ids[i] >= 0 && ids[i] < 99 ? Grid->IndexOfColID(ids[i]) : -1;
        // A column that is missing or has an empty heading gets -1 and adds 0 to its sum.
        values[i] = idx >= 0 ? FindGridColumnByCaption(Grid, header(Grid, idx)) : -1;
    }
    struct Line
    {
        QString key;
        double v[4];
    };
    std::vector<Line> lines;
    for (int r = 1; r < Grid->RowCount(); ++r) {
        Line l{Grid->GetCells(key, r), {0, 0, 0, 0}};
        for (int i = 0; i < 4; ++i)
            l.v[i] = values[i] >= 0 ? StrToFloatDef0(Grid->GetCells(values[i], r)) : 0.0;
        lines.push_back(l);
    }
    // The grouping loop only compares a line with the one before, so equal keys must stand
    // together. The comparison is case-sensitive: "a" and "A" form two groups.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.key < b.key; });
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("SummaryDataSet"));
    ds->AddFieldDef(Caption, TFieldType::String, 100);
    for (const char16_t* n : {u"数量", u"金额", u"折后金额", u"含税金额"})
        ds->AddFieldDef(QString::fromUtf16(n), TFieldType::Float);
    ds->CreateDataSet();
    // For column 0 the caller gets the dataset with its fields but no records.
    if (key == 0)
        return ds;
    QString current;
    double sums[4] = {0, 0, 0, 0};
    // Stays false until the first non-empty key, so the first flush, and the last one when no row
    // had a key, writes nothing.
    bool open = false;
    auto flush = [&] {
        if (open)
            ds->AppendRecord({current, RoundToDecimals(4, sums[0]), RoundToDecimals(4, sums[1]),
                              RoundToDecimals(4, sums[2]), RoundToDecimals(4, sums[3])});
    };
    for (const Line& l : lines) {
        if (l.key.isEmpty())
            continue;
        if (!open || l.key != current) {
            flush();
            current = l.key;
            std::fill(std::begin(sums), std::end(sums), 0.0);
            open = true;
        }
        for (int i = 0; i < 4; ++i)
            sums[i] += std::isfinite(l.v[i]) ? l.v[i] : 0.0;
    }
    // The last group has no key change after it and is written here.
    flush();
    return ds;
}

std::unique_ptr<TClientDataSet> BuildPriceLabelDataSet(TStringExGridCore* Grid, const TBillRows& Rows)
{
    if (!Grid)
        return nullptr;
    // The last row present in both the grid and the records, so either can be indexed up to it.
    const int last = std::min(Grid->RowCount(), int(Rows.size())) - 1;
    qint64 total = 0;
    for (int r = 1; r <= last; ++r)
        if (!Rows[size_t(r)].WareID.isEmpty()) {
            const double q = std::fabs(StrToFloatDef0(cellOf(Grid, BillColQuantity, r)));
            // Converting a double outside qint64's range is undefined, hence the cap before the
            // cast.
            total += std::isfinite(q) && q < 1e15 ? qint64(q) : qint64(1e15);
        }
    if (total > kLabelsAsked
        && ShowMsg(QStringLiteral("提示"),
                   QStringLiteral("本次将生成%1张标签，数量较多，是否继续？").arg(total), QStringLiteral("myokcancel"))
               != QLatin1String("myok"))
        return nullptr;
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("LabelDataSet"));
    auto text = [&ds](const QString& n, int size) { ds->AddFieldDef(n, TFieldType::String, size); };
    auto real = [&ds](const QString& n) { ds->AddFieldDef(n, TFieldType::Float); };
    text(QStringLiteral("商品名称"), 100);
    text(QStringLiteral("商品条码"), 100);
    text(QStringLiteral("商品编号"), 60);
    text(QStringLiteral("规格"), 120);
    text(QStringLiteral("型号"), 120);
    text(QStringLiteral("品牌"), 60);
    text(QStringLiteral("产地"), 100);
    text(QStringLiteral("单位"), 50);
    text(QStringLiteral("生产日期"), 50);
    // Three fields take their names from the grid's headings, so a changed heading renames the
    // field, while its value is still filled in by position.
    auto captionOf = [Grid](int id) {
        const int idx = id >= 0 && id < 99 ? Grid->IndexOfColID(id) : -1;
        return idx >= 0 ? header(Grid, idx) : QString();
    };
    text(captionOf(BillColOverdueDate), 20);
    text(captionOf(BillColGermNumber), 20);
    text(captionOf(BillColInspectNO), 50);
    ds->AddFieldDef(QStringLiteral("保质天数"), TFieldType::Integer);
    ds->AddFieldDef(QStringLiteral("剩余次数"), TFieldType::Integer);
    text(QStringLiteral("批号"), 50);
    for (const char16_t* n : {u"单价", u"折扣", u"折后单价", u"税率", u"含税单价"})
        real(QString::fromUtf16(n));
    text(QStringLiteral("商品图号"), 30);
    real(QStringLiteral("零售价"));
    for (int i = 1; i <= 6; ++i)
        real(QStringLiteral("预设售价%1").arg(i));
    for (int i = 1; i <= 5; ++i)
        real(QStringLiteral("会员价%1").arg(i));
    text(SerialNoWord, 50);
    text(QStringLiteral("序列备注"), 50);
    text(QStringLiteral("备注"), 100);
    for (int i = 1; i <= 10; ++i)
        text(QStringLiteral("自定义%1").arg(i), 100);
    for (const char16_t* n : {u"商品种类", u"剂型", u"通用名", u"注册商标", u"批准文号", u"是否处方药", u"GSP属性", u"装箱规格", u"储藏条件"})
        text(QString::fromUtf16(n), 100);
    ds->CreateDataSet();
    const int fieldCount = ds->FieldCount();
    QHash<QString, WareFields> wares;
    // "\r\n" stands first so that it counts as one break; otherwise each such line end would add
    // an empty entry and shift the serial and remark pairs.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (int r = 1; r <= last; ++r) {
        const TBillDetailRecord& rec = Rows[size_t(r)];
        const double q = StrToFloatDef0(cellOf(Grid, BillColQuantity, r));
        if (rec.WareID.isEmpty() || q == 0 || !std::isfinite(q))
            continue;
        const QStringList serials = rec.SerialNumbers.split(lineBreak);
        const bool hasSerials = !rec.SerialNumbers.trimmed().isEmpty();
        if (!wares.contains(rec.WareID)) {
            // A failed read is stored as an empty list too, so the query is not repeated for every
            // row of that ware.
            WareFields f;
            readWareFields(rec.WareID, f);
            wares.insert(rec.WareID, f);
        }
        const WareFields& ware = wares[rec.WareID];
        const qint64 count = qint64(std::fabs(q));
        for (qint64 k = 0; k < count; ++k) {
            // Values go in by position and must follow the order of the AddFieldDef calls above:
            // twelve texts, two integers, the batch number, then five figures. A field inserted
            // among these needs its value at the same place here.
            QVariantList v;
            v.reserve(fieldCount);
            for (int id : {BillColName, BillColBarcode, BillColCode, BillColStandard, BillColWareType, BillColBrand,
                           BillColArea, BillColUnit, BillColProduceDate, BillColOverdueDate, BillColGermNumber,
                           BillColInspectNO})
                v << cellOf(Grid, id, r);
            v << StrToIntDef0(cellOf(Grid, BillColLifeDays, r)) << StrToIntDef0(cellOf(Grid, BillColRemainCount, r));
            v << cellOf(Grid, BillColBlockNumber, r);
            for (int id : {BillColPrice, BillColDiscount, BillColDiscountPrice, BillColTax, BillColTaxPrice})
                v << num4(cellOf(Grid, id, r));
            // The remaining fields start empty and are set by name once the record exists.
            while (v.size() < fieldCount)
                v << QVariant();
            ds->AppendRecord(v);
            if (hasSerials) {
                ds->FieldByName(SerialNoWord)->SetValue(serials.value(int(2 * k)));
                ds->FieldByName(QStringLiteral("序列备注"))->SetValue(serials.value(int(2 * k + 1)));
            }
            ds->FieldByName(QStringLiteral("备注"))->SetValue(cellOf(Grid, BillColMemo, r));
            // A row that shows no barcode (a bill opened again) prints its ware's: the one the row
            // was entered with, else the ware's own.
            if (cellOf(Grid, BillColBarcode, r).trimmed().isEmpty()) {
                QString code = rec.PBarcode.trimmed();
                for (const auto& p : ware)
                    if (code.isEmpty() && p.first == kWareBarcode)
                        code = p.second.toString();
                ds->FieldByName(QStringLiteral("商品条码"))->SetValue(code);
            }
            for (const auto& p : ware)
                if (TField* f = ds->FindField(p.first))
                    f->SetValue(p.second);
        }
    }
    return ds;
}

// Resizes Dest first so that every source cell has a place, then copies the text, headings
// included.
void CopyGridToStringGrid(TStringExGridCore* Dest, TStringExGridCore* Source)
{
    if (!Dest || !Source)
        return;
    Dest->SetColCount(Source->ColCount());
    Dest->SetRowCount(Source->RowCount());
    for (int r = 0; r < Source->RowCount(); ++r)
        for (int c = 0; c < Source->ColCount(); ++c)
            Dest->SetCells(c, r, Source->GetCells(c, r));
}

// Exchanges cell text only; a caller that keeps TBillRows beside the grid has to swap the two
// records itself. Equal or out-of-range rows change nothing.
void SwapGridRows(TStringExGridCore* Grid, int A, int B)
{
    if (!Grid || A == B || A < 0 || B < 0 || A >= Grid->RowCount() || B >= Grid->RowCount())
        return;
    for (int c = 0; c < Grid->ColCount(); ++c) {
        const QString t = Grid->GetCells(c, A);
        Grid->SetCells(c, A, Grid->GetCells(c, B));
        Grid->SetCells(c, B, t);
    }
}

// Sorts the rows below the fixed ones by the text of one column, so "10" comes before "9". The
// rows are copied out first and written back in the new order.
void SortGridRows(TStringExGridCore* Grid, int Col, bool Ascending)
{
    if (!Grid || Col < 0 || Col >= Grid->ColCount())
        return;
    const int first = Grid->FixedRows();
    std::vector<QStringList> rows;
    for (int r = first; r < Grid->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < Grid->ColCount(); ++c)
            cells << Grid->GetCells(c, r);
        rows.push_back(cells);
    }
    std::stable_sort(rows.begin(), rows.end(), [Col, Ascending](const QStringList& a, const QStringList& b) {
        // Descending swaps the operands instead of reversing the result, which keeps rows with
        // equal text in their former order both ways.
        return Ascending ? a[Col] < b[Col] : b[Col] < a[Col];
    });
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < Grid->ColCount(); ++c)
            Grid->SetCells(c, first + int(i), rows[i][c]);
}

// Returns the leftmost match in row 0, ignoring case, or -1; an empty caption never matches, even
// where a heading is blank.
int FindGridColumnByCaption(TStringExGridCore* Grid, const QString& Caption)
{
    if (!Grid || Caption.isEmpty())
        return -1;
    for (int c = 0; c < Grid->ColCount(); ++c)
        if (header(Grid, c).compare(Caption, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// A row counts as empty when the columns with ids 1, 2 and 3 hold no text; a column the grid lacks
// does not count against it. The result is also 1 when there is no grid or no free row, so 1 alone
// does not prove that row 1 is empty.
int FindFirstEmptyRow(TStringExGridCore* Grid)
{
    if (!Grid)
        return 1;
    for (int r = 1; r < Grid->RowCount(); ++r) {
        bool empty = true;
        for (int id : {1, 2, 3})
            if (Grid->IndexOfColID(id) >= 0 && !Grid->GetCellByColID(id, r).isEmpty())
                empty = false;
        if (empty)
            return r;
    }
    return 1;
}
