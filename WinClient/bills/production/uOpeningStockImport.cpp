/*
 * Turns a sheet of opening stock into stored rows in two stages. ReadImportRows copies the cells
 * into TImportRow records and settles price and amount; ImportRows then drops the rows it cannot
 * use, looks up the wares of the rest and stores them one after another inside a single save
 * group, stopping at the first refusal. TOutcome carries the result: SummaryText words the counts
 * and skipped rows, RefusalText a refused code and its row.
 */
#include "uOpeningStockImport.h"
#include "uBillGrid.h"
#include "uBillSave.h"
#include "uMathPublic.h"
#include "uSheetReader.h"
#include "uSysPublic_Lookups.h"
#include <QElapsedTimer>

namespace openingimport {

namespace {

const QString kQuantity = QStringLiteral("库存数量");
const QString kPrice = QStringLiteral("成本均价");
const QString kAmount = QStringLiteral("库存总额");

QString wareText(const TImportRow& Row)
{
    return QStringLiteral("商品[") + Row.Code + QLatin1Char('|') + Row.Name + QLatin1Char(']');
}

QString rowText(const TImportRow& Row)
{
    return QStringLiteral("第%1行：").arg(Row.SheetRow);
}

// The ware a row names: by barcode in the store, else by code, else by full name; class and
// deleted wares are found too, so that the store refuses them with their reason.
QString findWare(const TImportRow& Row, const QString& StoreID)
{
    // A barcode decides alone: when it finds nothing the row counts as unknown, even if its code
    // or name would match.
    if (!Row.Barcode.isEmpty()) {
        TBaseArray found;
        return FindWareRecords(QString(), Row.Barcode, StoreID, 1, found) && !found.empty() ? found.front().SelfID.trimmed() : QString();
    }
    QString id;
    if (!Row.Code.isEmpty())
        GetSelfIDByCodeName(QStringLiteral("AAAAAFT"), Row.Code, id);
    else if (!Row.Name.isEmpty())
        GetSelfIDByLongName(QStringLiteral("AAAAAFT"), Row.Name, id);
    return id.trimmed();
}

} // namespace

// With no price column, 3 pieces for 100 give a price of 33.333..., and quantity times price
// returns 100; a price cut to 33.33 would return 99.99. With both columns, 10 pieces at 5 and an
// amount of 60 end with an amount of 50.
void ApplyPriceRule(bool HasPrice, bool HasAmount, double Quantity, double& Price, double& Amount)
{
    // The derived price is kept unrounded, so that the amount it gives back is the amount given.
    if (!HasPrice && Quantity != 0)
        Price = Amount / Quantity;
    if (!HasAmount || Amount == 0)
        Amount = RoundToKind(3, Quantity * Price);
    // Skipped for a zero price, so an amount of 60 given beside a price of 0 stays 60 instead of
    // becoming 0.
    if (Price != 0)
        Amount = RoundToKind(3, Quantity * Price);
}

std::vector<TImportRow> ReadImportRows(const TSheet& Sheet, const TTerms& Terms)
{
    std::vector<TImportRow> rows;
    const bool hasPrice = Sheet.HasColumn(kPrice), hasAmount = Sheet.HasColumn(kAmount);
    for (int i = 0; i < int(Sheet.Rows.size()); ++i) {
        auto cell = [&](const QString& Caption) { return Sheet.Cell(i, Caption).trimmed(); };
        TImportRow r;
        // Without a recorded row number the data is taken to start right below the captions: index
        // 0 is sheet row 2.
        r.SheetRow = i < int(Sheet.RowNumbers.size()) ? Sheet.RowNumbers[size_t(i)] : i + 2;
        r.Barcode = cell(QStringLiteral("条码"));
        r.Code = cell(QStringLiteral("商品编号"));
        r.Name = cell(QStringLiteral("商品名称"));
        TOpeningStockRow& s = r.Stock;
        s.EntryFlag = -1;
        s.CostingMode = -1;
        s.Quantity = StrToFloatDef0(cell(kQuantity));
        s.ReferQuantity = StrToFloatDef0(cell(QStringLiteral("参考数量")));
        s.Price = StrToFloatDef0(cell(kPrice));
        s.Amount = StrToFloatDef0(cell(kAmount));
        ApplyPriceRule(hasPrice, hasAmount, s.Quantity, s.Price, s.Amount);
        // The two returns end the last serial number and give it an empty memo; a row without
        // serial numbers keeps an empty text, with no stray returns.
        const QString serials = cell(Terms.Serial);
        if (!serials.isEmpty())
            s.SerialText = GridTextToMemo(serials) + QStringLiteral("\r\r");
        s.BlockNumber = cell(QStringLiteral("批号"));
        s.ProduceDate = cell(QStringLiteral("生产日期"));
        s.OverdueDate = cell(QStringLiteral("失效日期"));
        s.BatchI = cell(Terms.BatchI);
        s.BatchII = cell(Terms.BatchII);
        s.Supplier = cell(QStringLiteral("供应商"));
        rows.push_back(std::move(r));
    }
    return rows;
}

QString QuestionText(const QString& SerialWord)
{
    return QStringLiteral("该操作会从Excel文件中导入数据到期初库存中，\r\n选择的Excel文件列头必须和表格中的列名相同。\r\n"
                          "[成本均价]和[库存总额]，Excel可只保留一列。\r\n提示[商品条码][")
        + SerialWord + QStringLiteral("]，") + SerialWord + QStringLiteral("以符号|分割。") + QStringLiteral("\r\n")
        + QStringLiteral("是否确定要执行该操作？");
}

QString RefusalText(int Code, const TImportRow& Row, const QString& SerialWord)
{
    switch (Code) {
    case -100: return QStringLiteral("期初建账已经完成，不能修改期初！");
    case -200: return rowText(Row) + wareText(Row) + QStringLiteral("是父类商品,不能导入期初！");
    case -130: return rowText(Row) + wareText(Row) + QStringLiteral("不可以使用参考数量功能！");
    case -52: return rowText(Row) + wareText(Row) + QStringLiteral("库存中已存在相同") + SerialWord + QStringLiteral("！");
    case -3: return rowText(Row) + wareText(Row) + QStringLiteral("库存数量不能小于零！");
    default: return rowText(Row) + wareText(Row) + QStringLiteral("：系统操作数据库失败，错误代码") + QString::number(Code);
    }
}

QString SummaryText(const TOutcome& Outcome)
{
    QString text = QStringLiteral("导入完成：存入%1行，跳过%2行。").arg(Outcome.Stored).arg(Outcome.Skipped.size());
    // A long list is cut: the first rows tell the user what to look for.
    constexpr int kShown = 20;
    // With 25 skipped rows the text lists 20 and ends in dots, while its first line still counts
    // all 25.
    for (int i = 0; i < Outcome.Skipped.size() && i < kShown; ++i)
        text += QStringLiteral("\r\n") + Outcome.Skipped.at(i);
    if (Outcome.Skipped.size() > kShown)
        text += QStringLiteral("\r\n……");
    return text;
}

TOutcome ImportRows(std::vector<TImportRow> Rows, const QString& CompanyID, const QString& StoreID, const QString& PositionID)
{
    TOutcome out;
    std::vector<TImportRow> found;
    found.reserve(Rows.size());
    for (TImportRow& r : Rows) {
        // Tested before the lookup, so a row without stock is reported for its quantity even when
        // its ware is unknown too.
        if (r.Stock.Quantity <= 0) {
            out.Skipped << rowText(r) + wareText(r) + QStringLiteral("：库存数量不大于零");
            continue;
        }
        r.Stock.WareID = findWare(r, StoreID);
        if (r.Stock.WareID.isEmpty()) {
            out.Skipped << rowText(r) + wareText(r) + QStringLiteral("：找不到商品");
            continue;
        }
        r.Stock.StoreID = StoreID;
        r.Stock.PositionID = PositionID;
        found.push_back(std::move(r));
    }
    if (found.empty())
        return out;
    int stored = 0;
    QElapsedTimer group;
    group.start();
    const bool kept = RunInSaveGroup([&] {
        for (const TImportRow& r : found) {
            // The first negative code ends the loop, and the false returned below tells the save
            // group not to keep the rows already stored.
            const int code = SaveOpeningStockRow(CompanyID, r.Stock);
            if (code < 0) {
                out.RefusedCode = code;
                out.RefusedRow = r;
                return false;
            }
            ++stored;
        }
        return true;
    });
    out.GroupMs = group.elapsed();
    // Three endings: kept, refused with a code, or neither, which means the group itself failed. A
    // call that did not reach the server comes back as -2 and so counts as refused, not as Failed.
    if (kept)
        out.Stored = stored;
    else if (out.RefusedCode == 0)
        out.Failed = true;
    return out;
}

} // namespace openingimport
