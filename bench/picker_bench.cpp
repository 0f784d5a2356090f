// The picker end to end through the client on 100,000 wares (form set up, loaded and filled,
// never shown): the root level, every ware of the tree in the stock layout, a pinyin-prefix
// quick search (aim < 5 ms), and a direct look-up by barcode through SelectBasic (aim < 2 ms,
// no form made); beside each the SELECT that finds the same rows by index, stepped directly in
// SQLite in the same run, and the ratio. Also the grid fill alone for the 100,000 rows.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "MasterDataFixture.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TempHome.h"
#include "uSelectBasicForm.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uExEdit.h"
#include <QApplication>
#include <QComboBox>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

using bench::bestMs;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TempHome home;
    SetExeDir(home.path());
    testkit::TestServer server;
    constexpr int kWares = 100000;
    const testkit::MasterDataFixture fx = testkit::buildMasterDataFixture(server, kWares);
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "cannot log in to the test server\n");
        return 1;
    }

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    qint64 sink = 0;
    auto step = [&](const QString& sql, const QStringList& binds) { return bench::stepEveryCell(direct.handle(), sql, binds, &sink); };

    // A picker form set up as SelectBasic sets it up.
    auto newForm = [&](QChar kind, bool stock) {
        SysConfigCache[9] = stock;
        auto f = std::make_unique<TfrmSelectBasic>();
        f->FCompanyID = QStringLiteral("00000");
        f->Inidata(kind, QLatin1Char('0'), QString(), QString(), QString(), 0x0005);
        f->InitPickerGrid();
        return f;
    };
    // The form SelectBasic keeps for a kind, started afresh as every later run of that kind starts it.
    std::unique_ptr<TfrmSelectBasic> keptForm;
    auto reusedForm = [&](QChar kind, bool stock) {
        SysConfigCache[9] = stock;
        if (!keptForm)
            keptForm = std::make_unique<TfrmSelectBasic>();
        else
            keptForm->ResetRun();
        TfrmSelectBasic* f = keptForm.get();
        f->FCompanyID = QStringLiteral("00000");
        f->Inidata(kind, QLatin1Char('0'), QString(), QString(), QString(), 0x0005);
        f->InitPickerGrid();
        return f;
    };
    const QString live = QStringLiteral("T.SelfID <> '00000' AND T.Deleted = 0 AND T.isStop = 0");
    const QString pinyin = fx.warePinyin.left(2);
    QString pinyinEnd = pinyin.toUpper();
    pinyinEnd.back() = QChar(pinyinEnd.back().unicode() + 1);
    auto pinyinSearch = [&](TfrmSelectBasic* f) {
        f->cbxFiltr->setCurrentIndex(0);
        f->edtFiltrValue->setText(pinyin);
        f->edtFiltrValueButtonClick();
        return f->BasicDataSet->RecordCount();
    };
    const QString pinyinSql = QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE %1 AND upper(rtrim(T.Bopomofo, ' ')) >= ?1 "
                                             "AND upper(rtrim(T.Bopomofo, ' ')) < ?2 ORDER BY T.ParentID, T.OrderNo, T.SelfID")
                                  .arg(live);
    struct Case
    {
        const char* name;
        std::function<int()> client;
        QString sql;
        QStringList binds;
    };
    const Case cases[] = {
        {"root level (set-up, load, fill)",
         [&] {
             auto f = newForm(QLatin1Char('P'), false);
             f->LoadPickerData();
             return f->BasicDataSet->RecordCount();
         },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE %1 AND T.ParentID = ? ORDER BY T.OrderNo, T.SelfID").arg(live),
         {QStringLiteral("00000")}},
        {"every ware, stock layout",
         [&] {
             auto f = newForm(QLatin1Char('P'), true);
             f->cbxFiltr->setCurrentIndex(0);
             f->edtFiltrValueButtonClick();   // the search with blank texts lists every ware
             return f->BasicDataSet->RecordCount();
         },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE %1 AND T.NodeSum = 0 ORDER BY T.ParentID, T.OrderNo, T.SelfID").arg(live),
         {}},
        {"pinyin prefix quick search", [&] { return pinyinSearch(newForm(QLatin1Char('P'), false).get()); }, pinyinSql,
         {pinyin.toUpper(), pinyinEnd}},
        {"pinyin prefix search, kept form", [&] { return pinyinSearch(reusedForm(QLatin1Char('P'), false)); }, pinyinSql,
         {pinyin.toUpper(), pinyinEnd}},
        {"direct look-up by barcode (SelectBasic)",
         [&] {
             // The whole entry as a bill calls it: the one record comes back without a form.
             TBaseArray rec;
             return SelectBasic(QLatin1Char('P'), QLatin1Char('8'), fx.wareBarcode, QString(), QString(), 0, 0, rec) ? int(rec.size())
                                                                                                                    : 0;
         },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE T.BarCode = ? AND T.NodeSum = 0 AND T.isStop = 0 AND T.Deleted = 0"),
         {fx.wareBarcode}},
    };
    std::printf("picker end to end on %d wares (best of 5)\n", kWares);
    // The form itself (created, set up, grid laid out), part of every end-to-end case below.
    newForm(QLatin1Char('P'), false);
    const double formMs = bestMs(5, [&] { newForm(QLatin1Char('P'), false); });
    std::printf("%-34s %8.2f ms (included in each case that lists rows)\n", "form creation and set-up", formMs);
    reusedForm(QLatin1Char('P'), false);
    const double keptMs = bestMs(5, [&] { reusedForm(QLatin1Char('P'), false); });
    std::printf("%-34s %8.2f ms (a later run of the same kind)\n", "kept form reset and set-up", keptMs);
    for (const Case& k : cases) {
        int rows = 0, directRows = 0;
        k.client();
        const double clientMs = bestMs(5, [&] { rows = k.client(); });
        const double directMs = bestMs(5, [&] { directRows = step(k.sql, k.binds); });
        std::printf("%-34s %6d rows %8.2f ms   direct SQLite %6d rows %8.2f ms   ratio %.2f (%.2f without the form)\n", k.name,
                    rows, clientMs, directRows, directMs, clientMs / std::max(directMs, 1e-3),
                    std::max(clientMs - formMs, 0.0) / std::max(directMs, 1e-3));
    }

    // The grid fill alone, the rows already in the dataset: the first screens written at once
    // (what the user waits for), and the whole pass completed (what an action on every row waits
    // for; the rest is otherwise written while the program is idle). Baseline: the same records'
    // fields read from the dataset without a grid.
    {
        auto f = newForm(QLatin1Char('P'), true);
        f->cbxFiltr->setCurrentIndex(0);
        f->edtFiltrValueButtonClick();
        const int rows = f->BasicDataSet->RecordCount();
        const double firstMs = bestMs(5, [&] { f->FillPickerGrid(); });
        const double passMs = bestMs(3, [&] {
            f->FillPickerGrid();
            f->CompleteFill();
        });
        std::vector<TField*> fields;
        for (const char* n : {"SelfID", "ParentID", "NodeIndex", "NodeSum", "IndexID", "CodeName", "LongName", "Quantity",
                              "UnitQuantity", "ReferQuantity", "PrepPrice1", "PriceRetail", "IntoPrice", "StandardPrice",
                              "ComeTaxRate", "OutTaxRate", "UnitName", "Standard", "WareType", "BrandName", "ProducingArea",
                              "BarCode", "Memo", "CarTypeName", "IsServiceWare", "IsComboWare"})
            if (TField* fld = f->BasicDataSet->FindField(QString::fromLatin1(n)))
                fields.push_back(fld);
        const double readMs = bestMs(5, [&] {
            for (f->BasicDataSet->First(); !f->BasicDataSet->Eof(); f->BasicDataSet->Next())
                for (TField* fld : fields)
                    sink += fld->AsString().size();
        });
        std::printf("%-34s %6d rows %8.2f ms   dataset read alone %8.2f ms   ratio %.3f (aim < 100 ms)\n",
                    "grid fill, first screens", rows, firstMs, readMs, firstMs / std::max(readMs, 1e-3));
        std::printf("%-34s %6d rows %8.2f ms   dataset read alone %8.2f ms   ratio %.2f (clearing the previous rows included)\n",
                    "grid fill, whole pass", rows, passMs, readMs, passMs / std::max(readMs, 1e-3));
    }
    benchmark::DoNotOptimize(sink);
    testkit::disconnectClient();
    SetExeDir(QString());
    return 0;
}
