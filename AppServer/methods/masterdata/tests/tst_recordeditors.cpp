// The record editors' server methods on a real server: the simple kinds' saves (add, change, copy
// under a class, duplicate codes, blank and reserved names), a whole ware stored in one save group
// (units, prices, formulas, options, set lines, car facts, picture) and undone whole when one call
// fails, the price and cost rights and record rights of raw calls, a used ware's fixed flags and
// unit rates, the stock figures, the business licence and the auxiliary data tables.
#include "RawClient.h"
#include "TestServer.h"
#include "helper_limited.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

// Drives the record editors' calls on a test server and checks both the result code and the rows
// left behind. Each call is a list of values told apart by position alone; the client reads the
// result from the last place, and SQL on the same server shows what was stored. The fixture seeds
// units, wares and one operator before the client opens its set, and its helpers build long
// argument lists, hand out rights and save a complete ware between BeginSaveGroup and
// EndSaveGroup. Most refusal checks take a digest of the rows first and compare it afterwards.
// Calls that open data are followed by a fetch from the named provider.
const QString kAdmin = QStringLiteral("00000");
const QString kWares = QStringLiteral("AAAAAFT");

// Builds an argument list of `count` places from its leading values: the gap is filled with
// integer 0, then single places are replaced from `at`. padded({op, kAdmin, id}, 64, {{4, 26.0}})
// gives 64 places with 0 in place 3, 26.0 in place 4 and -9 in place 63. Keys in `at` must be
// below the list's length, and a head longer than `count` is not cut.
QVariantList padded(QVariantList head, int count, const QHash<int, QVariant>& at = {})
{
    while (head.size() < count)
        head << 0;
    for (auto it = at.cbegin(); it != at.cend(); ++it)
        head[it.key()] = it.value();
    // Written after the overrides, so the result place holds -9 whatever `at` says. None of the
    // results expected here (0, -1, -3, -4, -10) equals it, so an untouched place cannot pass for
    // an answer.
    head.last() = -9;
    return head;
}

// googletest builds a new fixture object for each test, so the server member, its rows and the
// granted rights start afresh and the tests do not depend on their order.
class RecordEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The later tests lean on these ids: unit 00011 is the base unit of the saved ware and
        // 00012 to 00014 its extra units, the ten wares under class 00001 supply its ten set
        // lines, and operator 00001 needs a rights row here because grant() only updates one.
        server.sql(QStringLiteral(R"(
INSERT INTO AAAAAFN (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES
  ('00011', '00000', 1, 'U-1', '个'), ('00012', '00000', 1, 'U-2', '盒'), ('00013', '00000', 1, 'U-3', '箱'), ('00014', '00000', 1, 'U-4', '件');
INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 10, 1, 'PJ', '配件');
INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES
  ('0000100001', '00001', 2, 'P01', '零件1'), ('0000100002', '00001', 2, 'P02', '零件2'), ('0000100003', '00001', 2, 'P03', '零件3'),
  ('0000100004', '00001', 2, 'P04', '零件4'), ('0000100005', '00001', 2, 'P05', '零件5'), ('0000100006', '00001', 2, 'P06', '零件6'),
  ('0000100007', '00001', 2, 'P07', '零件7'), ('0000100008', '00001', 2, 'P08', '零件8'), ('0000100009', '00001', 2, 'P09', '零件9'),
  ('0000100010', '00001', 2, 'P10', '零件10');
INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'W5', '王五', '00001');
INSERT INTO AAAAACV (PersonID, "LIMIT") VALUES ('00001', '');
INSERT INTO AAAAABY (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 1, 'GY', '供应商甲');
)"));
        c = std::make_unique<RawClient>(server.port());
        c->openSet(server.accountSet());
    }
    // Finds the column by name without regard to case, then reads the flat cell array at row *
    // columns + column: with 4 columns, row 9 and column 2 is cell 38. The row is not checked
    // here, so tests assert rowCount first. A name the packet lacks gives an invalid QVariant,
    // which converts to 0 or an empty string.
    QVariant cell(const wire::PacketData& p, int row, const QString& field)
    {
        for (int f = 0; f < p.fields.size(); ++f)
            if (p.fields[f].name.compare(field, Qt::CaseInsensitive) == 0)
                return p.cell(size_t(row) * size_t(p.fields.size()) + size_t(f));
        return QVariant();
    }
    // Many queries join columns with ||, where a single NULL makes the whole result NULL. The text
    // is then empty and the comparison fails, so such a query also proves that none of its columns
    // is NULL.
    QString text(const QString& sql) { return server.scalar(sql).toString(); }
    int number(const QString& sql) { return server.scalar(sql).toInt(); }
    QByteArray digest() { return server.rowsDigest(); }
    // The limited operator's rights: operations of modules.
    void grant(const QList<QPair<int, int>>& rights)
    {
        // Rights are one string with seven characters per module, operations counted from 1. The
        // pair {308, 2} sets character 308 * 7 + 2 - 1 = 2157. Modules must stay within 0 to 699.
        // The string starts as all zeros, so each grant replaces the earlier rights and has to
        // repeat those that should stay.
        QString limit(700 * 7, QLatin1Char('0'));
        for (const auto& [m, op] : rights)
            limit[m * 7 + op - 1] = QLatin1Char('1');
        server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(limit));
    }
    // A ware saved whole in one save group: its 43-place record, then prices, options, 3 units,
    // 10 set lines, car facts.
    QString saveWholeWare(RawClient& cl, const QString& op, int* failedAt = nullptr, const QString& tag = QStringLiteral("01"))
    {
        // Numbers the calls inside the group, so a caller can tell which one was refused: 1 is the
        // ware record, 2 the prices, 3 the options, 4 the clearing of units, 5 to 7 the units, 8
        // the clearing of set lines, 9 to 18 the lines and 19 the car facts.
        int step = 0;
        auto ok = [&](int r) {
            ++step;
            // Only the first failure is kept, and it is recognised by the target still being 0, so
            // the caller must pass in a variable set to 0.
            if (r < 0 && failedAt && !*failedAt)
                *failedAt = step;
            return r >= 0;
        };
        EXPECT_EQ(cl.result(disp::BeginSaveGroup, {op, kAdmin, -9}), 0);
        const QByteArray jpeg("\xFF\xD8\xFF\xE0picture", 11);
        // Place 3 is the mode (0 adds), 4 the parent class and 5 the table name. The new id comes
        // back in place 41, just before the result in 42, and the later calls need it. The tag
        // goes into the code and the ware's own barcode, so a second ware with another tag does
        // not clash on those.
        const wire::Message m = cl.call(disp::SaveWare,
                                        padded({op, kAdmin, QStringLiteral("RZ"), 0, QStringLiteral("00001"), kWares, QStringLiteral("刹车片"),
                                                QStringLiteral("刹车"), QStringLiteral("SC-") + tag, QStringLiteral("前轮"), QStringLiteral("X1"),
                                                QStringLiteral("Brake pad"), QStringLiteral("T-9"), QStringLiteral("轿车"), QStringLiteral("广州"),
                                                QStringLiteral("00011"), QStringLiteral("0"), 0.95, 0.9, 0, 180, 0, 1, QStringLiteral("备注"),
                                                QStringLiteral("SCP"), QStringLiteral("7901234") + tag, 0, 0, 1, 2.0, jpeg},
                                               43, {{31, 3}, {37, QStringLiteral("00001")}, {39, 5.0}, {40, QStringLiteral("某厂")}}));
        const QString id = m.answer.args.value(41).toString();
        // From here on `good` guards the calls: && stops at the first false, so after a refusal
        // nothing more is sent until the group is closed, and the step count stops with it.
        bool good = ok(m.answer.args.last().toInt());
        QVariantList extra = padded({op, kAdmin, id, 0, 25.0, 22.0, 21.0, 20.0, 19.0, 18.0, 17.0, 9.0, 11.0, 23.0, 22.5, 12.5, 12.1, 12.2,
                                     12.3, 12.4, 3.0, 24.0, 23.5, 23.0, 22.5, 22.0},
                                    64);
        // Fills three runs of twelve places side by side: 26 to 37, 38 to 49 and 50 to 61. The
        // differing remainders and amounts let a check on one price notice values taken from a
        // neighbour's place.
        for (int n = 0; n < 12; ++n) {
            extra[26 + n] = n % 9;
            extra[38 + n] = n % 4;
            extra[50 + n] = 1.5 + n;
        }
        // Place 62 takes text, so the integer 0 left there by the padding is replaced with an
        // empty string.
        extra[62] = QString();
        good = good && ok(cl.result(disp::SaveWareExtra, extra));
        QVariantList options = padded({op, kAdmin, id, QStringLiteral("OEM-1"), QStringLiteral("博世"), QStringLiteral("A"), 13.0, 17.0, 2,
                                       QStringLiteral("进口"), 0, 12.0, 95.0, 96.0, 97.0, 98.0, 99.0, 1, 2.0, QStringLiteral("L1"), 2,
                                       100.0, 5.0, 20.0, 1, 3, 30, 0, 0, QString()},
                                      41);
        // Goes into places 30 to 39, right after the 30 leading values; place 40 stays the result.
        for (int i = 1; i <= 10; ++i)
            options[29 + i] = QStringLiteral("自定义%1").arg(i);
        good = good && ok(cl.result(disp::SaveWareOptions, options));
        good = good && ok(cl.result(disp::SaveWareUnit, padded({op, kAdmin, QStringLiteral("D"), id}, 30, {{18, QString()}})));
        const char* units[] = {"00012", "00013", "00014"};
        for (int u = 0; u < 3 && good; ++u) {
            QVariantList a = padded({op, kAdmin, QStringLiteral("I"), id, QString::fromLatin1(units[u]), u + 1, double(6 * (u + 1))}, 30);
            // Gives each price place its own value: in the first unit place 22 becomes 10 + 22 =
            // 32, in the second 20 + 22 = 42. This also writes place 18, so the barcode has to be
            // set after the loop.
            for (int i = 7; i <= 28; ++i)
                a[i] = 10.0 * (u + 1) + i;
            // The barcode depends on the unit's row and not on the tag. A second ware saved with
            // this helper therefore passes the first four calls and meets a taken barcode at the
            // fifth, which the undo test relies on.
            a[18] = QStringLiteral("69012340%1").arg(u);
            good = ok(cl.result(disp::SaveWareUnit, a));
        }
        good = good && ok(cl.result(disp::SaveWareComboLine, {op, kAdmin, QStringLiteral("D"), id, QString(), 0, 0, 0, QString(), 0, -9}));
        for (int line = 1; line <= 10 && good; ++line)
            good = ok(cl.result(disp::SaveWareComboLine, {op, kAdmin, QStringLiteral("I"), id, QStringLiteral("00001%1").arg(line, 5, 10, QLatin1Char('0')),
                                                         double(line), 2.0, 2.0 * line, QStringLiteral("行%1").arg(line), line, -9}));
        good = good && ok(cl.result(disp::SaveWareCarInfo, {op, kAdmin, id, QStringLiteral("博世"), QStringLiteral("BS"), QStringLiteral("桑塔纳"),
                                                            QStringLiteral("STN"), 1, 2, QStringLiteral("TY-1"), QStringLiteral("捷达"), 1, -9}));
        // Sent after a failure too, so the group never stays open: 1 keeps the calls made in it, 0
        // drops them all.
        EXPECT_EQ(cl.result(disp::EndSaveGroup, {op, kAdmin, good ? 1 : 0, -9}), 0);
        return good ? id : QString();
    }
    testkit::TestServer server;
    std::unique_ptr<RawClient> c;
};

} // namespace

// Runs one script of adds, a change and refusals over the simple kinds, then a shorter one over
// the kinds whose argument lists differ. Both are table driven, so a new kind needs a row with its
// argument count and, in the second table, the places of its mode and name.
TEST_F(RecordEditorsTest, SimpleKindsSaveAndRefuse)
{
    struct Kind { const char* what; int disp; int argc; const char* table; QHash<int, QVariant> extra; };
    // Add and change go through the same call for each kind and are told apart by the mode in
    // place 2, not by the name of the call. `extra` holds values for places the shared layout does
    // not cover.
    const Kind kinds[] = {
        {"unit", disp::AddUnitName, 11, "AAAAAFN", {}},
        {"workshop", disp::SaveWorkshop, 11, "AAAACDX", {}},
        {"department", disp::SaveDepartment, 11, "AAAAABS", {}},
        {"colour", disp::SaveSimpleRecord, 11, "AAAAACC", {}},
        {"size", disp::UpdateSimpleRecord, 11, "AAAAAEC", {}},
        {"summary", disp::SaveSummary, 11, "AAAAAFF", {}},
        {"area", disp::SaveArea, 11, "AAAAAAJ", {}},
        {"colour group", disp::SaveGroupRecord, 11, "AAAAACB", {}},
        {"size group", disp::UpdateGroupRecord, 11, "AAAAAEB", {}},
        {"service area", disp::SaveServiceArea, 12, "AAAAADR", {{6, 35.5}}},
        {"collect type", disp::SaveCollectPayType, 12, "AAAAADM", {{8, 1}}},
    };
    for (const Kind& k : kinds) {
        // Common layout: mode in 2, parent or record in 3, name in 4, code in 5, the id in the
        // last place but one and the result in the last.
        auto call = [&](int mode, const QString& ref, const QString& name, const QString& code, QString* id = nullptr) {
            QVariantList a = padded({kAdmin, kAdmin, mode, ref, name, code}, k.argc, k.extra);
            // A service area has its charge in place 6, so its memo moves to place 7. Writing the
            // memo to 6, as for the other kinds, would overwrite the 35.5 put there by `extra`.
            if (k.disp == disp::SaveServiceArea) {
                a[7] = QStringLiteral("memo");
            } else {
                a[6] = QStringLiteral("memo");
                a[7] = QStringLiteral("PY");
            }
            const wire::Message m = c->call(k.disp, a);
            if (id)
                *id = m.answer.args.value(k.argc - 2).toString();
            return m.answer.args.last().toInt();
        };
        QString id, child;
        ASSERT_EQ(call(0, kAdmin, QStringLiteral("第一"), QStringLiteral("K09"), &id), 0) << k.what;
        const QString table = QLatin1String(k.table);
        EXPECT_EQ(text(QStringLiteral("SELECT LongName || '/' || CodeName || '/' || Memo FROM %1 WHERE SelfID = '%2'").arg(table, id)),
                  QStringLiteral("第一/K09/memo")) << k.what;
        // A copy beside it, then the first child of it (it becomes a class), then a change.
        ASSERT_EQ(call(0, kAdmin, QStringLiteral("第二"), QStringLiteral("K10")), 0) << k.what;
        ASSERT_EQ(call(0, id, QStringLiteral("下级"), QStringLiteral("K11"), &child), 0) << k.what;
        // An id is the parent's id followed by five digits, so the first child of 00001 would be
        // 0000100001.
        EXPECT_EQ(child, id + QStringLiteral("00001")) << k.what;
        EXPECT_EQ(number(QStringLiteral("SELECT NodeSum FROM %1 WHERE SelfID = '%2'").arg(table, id)), 1) << k.what;
        // In mode 1 the reference is the record itself rather than a parent. It sends its own code
        // K11 again, which must not count as a duplicate.
        EXPECT_EQ(call(1, child, QStringLiteral("改名"), QStringLiteral("K11")), 0) << k.what;
        EXPECT_EQ(text(QStringLiteral("SELECT LongName FROM %1 WHERE SelfID = '%2'").arg(table, child)), QStringLiteral("改名")) << k.what;
        const QByteArray before = digest();
        // Starts as a non-empty value, so the check for emptiness proves that the refused call
        // really delivered an empty id.
        QString none = QStringLiteral("x");
        // The three refusals have their own codes: -4 for a code already taken, -1 for a name of
        // blanks alone and -3 for a parent that does not exist.
        EXPECT_EQ(call(0, kAdmin, QStringLiteral("第三"), QStringLiteral("K10"), &none), -4) << k.what;
        EXPECT_TRUE(none.isEmpty()) << k.what;
        EXPECT_EQ(call(0, kAdmin, QStringLiteral("  "), QStringLiteral("K12")), -1) << k.what;
        EXPECT_EQ(call(0, QStringLiteral("99999"), QStringLiteral("孤儿"), QStringLiteral("K13")), -3) << k.what;
        EXPECT_EQ(digest(), before) << k.what;
    }
    // Three rows per kind remain: the two at the top and the child. The child's change sent the
    // extra value again, so it still counts.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM AAAAADR WHERE SvrCharge = 35.5")), 3);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM AAAAADM WHERE NEGATIVE = 1")), 3);

    // The kinds with editors of their own; each refuses the name its list keeps for its root.
    struct Named { const char* what; int disp; int argc; int modePos; int namePos; const char* reserved; QHash<int, QVariant> extra; };
    const Named named[] = {
        {"store", disp::SaveStock, 18, 3, 6, "全部仓库", {{9, 2}, {14, 1}}},
        {"carrier", disp::SaveCarrier, 23, 2, 5, "运输单位", {}},
        {"branch", disp::SaveBranchCompany, 24, 2, 5, "总公司", {}},
        {"ware", disp::SaveWare, 43, 3, 6, "库存商品", {}},
        {"client", disp::SaveClient, 46, 3, 6, "往来单位", {}},
        {"staff", disp::SavePerson, 43, 3, 6, "管理员", {}},
    };
    for (const Named& n : named) {
        auto call = [&](const QString& name) {
            // Works on a copy of the extra values and adds the mode, the root as parent in the
            // place after it, and the name, since these places differ from kind to kind.
            QHash<int, QVariant> at = n.extra;
            at[n.modePos] = 0;
            at[n.modePos + 1] = kAdmin;
            at[n.namePos] = name;
            QVariantList a = padded({kAdmin, kAdmin}, n.argc, at);
            // Turns the padding zeros into empty strings so that unused text places do not hold
            // "0". Places named in `at` keep their numbers, as the store's 2 and 1 must, and the
            // last two places, id and result, are left alone.
            for (int i = 2; i < n.argc - 2; ++i)
                if (a[i].typeId() == QMetaType::Int && !at.contains(i))
                    a[i] = QString();
            return c->result(n.disp, a);
        };
        const QByteArray before = digest();
        // The reserved name is sent with a blank on either side, so the refusal must hold for the
        // trimmed name and not just for an exact match.
        EXPECT_EQ(call(QStringLiteral(" %1 ").arg(QString::fromUtf8(n.reserved))), -1) << n.what;
        EXPECT_EQ(call(QString()), -1) << n.what;
        EXPECT_EQ(digest(), before) << n.what;
        EXPECT_EQ(call(QStringLiteral("新的") + QString::fromUtf8(n.what)), 0) << n.what;
    }
    EXPECT_EQ(text(QStringLiteral("SELECT StockType || '/' || ForRetail FROM AAAAAEO WHERE LongName = '新的store'")), QStringLiteral("2/1"));
}

// Reads a saved ware back column by column against the values saveWholeWare sent, then repeats the
// save with another tag to show that a group closed with 0 leaves no trace.
TEST_F(RecordEditorsTest, WholeWareRoundTripsAndAFailedCallUndoesIt)
{
    const QString id = saveWholeWare(*c, kAdmin);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(text(QStringLiteral("SELECT LongName || '/' || UnitName0 || '/' || BuyDiscount || '/' || UsefulLifeDay || '/' || CostingMode "
                                  "|| '/' || CarType || '/' || DeductRate || '/' || ReferQtyRate FROM AAAAAFT WHERE SelfID = '%1'").arg(id)),
              QStringLiteral("刹车片/个/0.95/180/1/轿车/5.0/2.0"));
    // The last three values come from the twelfth formula, n = 11: 11 % 9 = 2, 11 % 4 = 3 and 1.5
    // + 11 = 12.5. The prices before them are places 11, 12, 15, 19 and 25 of the same call.
    EXPECT_EQ(text(QStringLiteral("SELECT InLimitPrice || '/' || MinPrice || '/' || IntoPrice || '/' || StandardPrice || '/' || "
                                  "MemberPrice5 || '/' || MemberPrice5Formula || '/' || MemberPrice5Symbol || '/' || MemberPrice5Add "
                                  "FROM AAAAAFT WHERE SelfID = '%1'").arg(id)),
              QStringLiteral("9.0/11.0/12.5/12.4/22.0/2/3/12.5"));
    EXPECT_EQ(text(QStringLiteral("SELECT OCodeName || '/' || FareType || '/' || WareSourceCode || '/' || RepairDate || '/' || WarningUP "
                                  "|| '/' || NearUsefulLifee || '/' || CustomField10 FROM AAAAAFT WHERE SelfID = '%1'").arg(id)),
              QStringLiteral("OEM-1/2/进口/12.0/100.0/30/自定义10"));
    // The member price shows the row it came from: place 22 was filled with 10 * row + 22, giving
    // 32, 42 and 52, while the rates are 6 * row.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(UnitRowNumber || ':' || UnitName || ':' || UnitRate || ':' || BarCode || ':' || MemberPrice1, ' ') "
                                  "FROM (SELECT * FROM AAAAAFX WHERE WareID = '%1' ORDER BY UnitRowNumber)").arg(id)),
              QStringLiteral("1:盒:6.0:690123400:32.0 2:箱:12.0:690123401:42.0 3:件:18.0:690123402:52.0"));
    // The first extra unit's rate is also kept on the ware's own row, so the two tables have to
    // agree.
    EXPECT_EQ(number(QStringLiteral("SELECT UnitRate1 FROM AAAAAFT WHERE SelfID = '%1'").arg(id)), 6);
    // The part type's name was never sent; the call carried the number 1, and the server supplies
    // the name for it.
    EXPECT_EQ(text(QStringLiteral("SELECT FactoryName || '/' || FactoryCode || '/' || PartTypeID || '/' || PartTypeName || '/' || RepairTypeID "
                                  "|| '/' || CurrencyCarType FROM AAAAAFT WHERE SelfID = '%1'").arg(id)),
              QStringLiteral("博世/BS/1/主厂/2/捷达"));
    // The set lines come back in line order with their amounts and memos; the picture as UserImage.
    ASSERT_EQ(c->result(disp::OpenWareCombo, {kAdmin, kAdmin, id, -9}), 0);
    // The open call reports just a result; its rows are collected afterwards by provider name.
    // Another open on the same provider has to wait until these are fetched.
    wire::PacketData lines = c->fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(lines.rowCount, 10);
    EXPECT_EQ(cell(lines, 9, QStringLiteral("PCodeName")).toString(), QStringLiteral("P10"));
    EXPECT_EQ(cell(lines, 9, QStringLiteral("SumTo")).toDouble(), 20.0);
    EXPECT_EQ(cell(lines, 0, QStringLiteral("Memo")).toString(), QStringLiteral("行1"));
    ASSERT_EQ(c->result(disp::OpenRecordPicture, {kAdmin, kAdmin, QStringLiteral("P"), id, -9}), 0);
    wire::PacketData pic = c->fetch(QStringLiteral("BasicProvider"));
    EXPECT_EQ(cell(pic, 0, QStringLiteral("UserImage")).toByteArray(), QByteArray("\xFF\xD8\xFF\xE0picture", 11));

    // A second ware whose save fails at a later call (a unit barcode the first ware has) leaves
    // nothing of its earlier calls.
    const QByteArray before = digest();
    int failedAt = 0;
    EXPECT_TRUE(saveWholeWare(*c, kAdmin, &failedAt, QStringLiteral("02")).isEmpty());
    // Call 5 is the first unit row, so the ware record, prices, options and the clearing of units
    // had all succeeded and there was something to undo.
    EXPECT_EQ(failedAt, 5);
    EXPECT_EQ(digest(), before);
}

// Repeats calls in a limited operator's own session while the rights grow step by step. The
// administrator's save supplies the stored prices and costs that the refused or partial calls must
// leave alone.
TEST_F(RecordEditorsTest, PriceCostAndRecordRightsHoldForRawCalls)
{
    const QString id = saveWholeWare(*c, kAdmin);
    ASSERT_FALSE(id.isEmpty());
    auto l = limitedSession(server, *c, QStringLiteral("00001"));
    const QString op = QStringLiteral("00001");
    // Module 308 alone lets the operator work on wares but not on prices, so both price calls
    // below return -10, even the one that would merely clear the unit rows.
    grant({{308, 1}, {308, 2}, {308, 3}});
    const QByteArray before = digest();
    EXPECT_EQ(l->result(disp::SaveWareExtra, padded({op, kAdmin, id}, 64, {{4, 1.0}})), -10);
    EXPECT_EQ(l->result(disp::SaveWareUnit, padded({op, kAdmin, QStringLiteral("D"), id}, 30)), -10);
    EXPECT_EQ(digest(), before);
    // Prices without the cost right: the costs sent as zeros leave the stored ones.
    grant({{308, 1}, {308, 2}, {308, 3}, {521, 1}, {521, 3}});
    // Place 4 carries the new retail price, while the cost places 15 and 19 hold the padding's 0.
    // The stored 12.5 and 12.4 must survive those zeros.
    EXPECT_EQ(l->result(disp::SaveWareExtra, padded({op, kAdmin, id}, 64, {{4, 26.0}, {62, QString()}})), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT PriceRetail || '/' || IntoPrice || '/' || StandardPrice FROM AAAAAFT WHERE SelfID = '%1'").arg(id)),
              QStringLiteral("26.0/12.5/12.4"));
    ASSERT_EQ(l->result(disp::SaveWareUnit, padded({op, kAdmin, QStringLiteral("D"), id}, 30)), 0);
    ASSERT_EQ(l->result(disp::SaveWareUnit, padded({op, kAdmin, QStringLiteral("I"), id, QStringLiteral("00012"), 1, 6.0}, 30, {{18, QString()}})), 0);
    // The costs survive even though the row was deleted and inserted again with zeros. 24 and 31
    // are the first save's values for unit 00012 (10 + 14 and 10 + 21), whereas the retail price
    // is no cost and takes the 0 sent.
    EXPECT_EQ(text(QStringLiteral("SELECT IntoPrice || '/' || StandardPrice || '/' || PriceRetail FROM AAAAAFX WHERE WareID = '%1'").arg(id)),
              QStringLiteral("24.0/31.0/0.0"));
    // With the cost right the costs are the ones sent.
    grant({{308, 1}, {308, 2}, {308, 3}, {521, 1}, {521, 3}, {529, 1}});
    EXPECT_EQ(l->result(disp::SaveWareExtra, padded({op, kAdmin, id}, 64, {{62, QString()}})), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT IntoPrice + StandardPrice FROM AAAAAFT WHERE SelfID = '%1'").arg(id)), 0);
    // A record the operator may not modify is refused by the ware's own save.
    server.sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanModify) VALUES ('00001', 'AAAAAFT', '%1', 0)").arg(id));
    // Taken after the INSERT above, since that row would otherwise count as a change.
    const QByteArray locked = digest();
    // Sends the costing mode and flags as stored (1, 0, 0) and the operator still holds the module
    // rights, so the refusal can only come from the record's own right.
    EXPECT_EQ(l->result(disp::SaveWare, padded({op, kAdmin, QString(), 1, id, kWares, QStringLiteral("改名")}, 43, {{22, 1}, {26, 0}, {27, 0}})),
              -10);
    EXPECT_EQ(digest(), locked);
}

// Puts a bill line on unit 00013 of a saved ware and then tries what may still change: flags,
// options and unit rates. The line is written by SQL, so no bill has to be saved first.
TEST_F(RecordEditorsTest, UsedWareKeepsItsFlagsAndUsedUnitRates)
{
    const QString id = saveWholeWare(*c, kAdmin);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(c->result(disp::CheckWareInUse, {kAdmin, kAdmin, id, -9}), 0);
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (7, 115, 2);"
                              "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, UnitID, Quantity) VALUES (1, 7, 115, '%1', '00013', -2)")
                   .arg(id));
    EXPECT_EQ(c->result(disp::CheckWareInUse, {kAdmin, kAdmin, id, -9}), -1);
    // A change of the ware with the costing mode in place 22 and a flag in 26 as the variables.
    // The stored pair is 1 and 0, so (0, 0) and (1, 1) each alter one of them and are refused,
    // while (1, 0) passes.
    auto modify = [&](int costing, int serial) {
        return c->result(disp::SaveWare, padded({kAdmin, kAdmin, QString(), 1, id, kWares, QStringLiteral("刹车片")}, 43,
                                                 {{8, QStringLiteral("SC-01")}, {15, QStringLiteral("00011")}, {22, costing}, {26, serial}, {27, 0}}));
    };
    const QByteArray before = digest();
    EXPECT_EQ(modify(0, 0), -1);
    EXPECT_EQ(modify(1, 1), -1);
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(modify(1, 0), 0);
    EXPECT_EQ(c->result(disp::SaveWareOptions, padded({kAdmin, kAdmin, id}, 41, {{27, 1}})), -1);
    // The unit a bill uses keeps its rate; the others may change.
    ASSERT_EQ(c->result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
    // The rows are gone from here on, yet the rate of a used unit must still be held to its old
    // value: 24 is refused below and the former 12 accepted.
    ASSERT_EQ(c->result(disp::SaveWareUnit, padded({kAdmin, kAdmin, QStringLiteral("D"), id}, 30)), 0);
    EXPECT_EQ(c->result(disp::SaveWareUnit, padded({kAdmin, kAdmin, QStringLiteral("I"), id, QStringLiteral("00012"), 1, 8.0}, 30, {{18, QString()}})), 0);
    EXPECT_EQ(c->result(disp::SaveWareUnit, padded({kAdmin, kAdmin, QStringLiteral("I"), id, QStringLiteral("00013"), 2, 24.0}, 30, {{18, QString()}})), -1);
    EXPECT_EQ(c->result(disp::SaveWareUnit, padded({kAdmin, kAdmin, QStringLiteral("I"), id, QStringLiteral("00013"), 2, 12.0}, 30, {{18, QString()}})), 0);
    // Refused as a repeat of a unit already in the list; the next call is refused alike because
    // 00011 is the ware's base unit. A rate of 0 gives -1 instead.
    EXPECT_EQ(c->result(disp::SaveWareUnit, padded({kAdmin, kAdmin, QStringLiteral("I"), id, QStringLiteral("00013"), 3, 12.0}, 30, {{18, QString()}})), -4);
    EXPECT_EQ(c->result(disp::SaveWareUnit, padded({kAdmin, kAdmin, QStringLiteral("I"), id, QStringLiteral("00011"), 3, 2.0}, 30, {{18, QString()}})), -4);
    EXPECT_EQ(c->result(disp::SaveWareUnit, padded({kAdmin, kAdmin, QStringLiteral("I"), id, QStringLiteral("00014"), 3, 0.0}, 30, {{18, QString()}})), -1);
    // Refused rows do not spoil the group: it is closed with 1 and keeps the two accepted ones.
    // Unit 00014 was cleared and not put back, so two rates remain.
    ASSERT_EQ(c->result(disp::EndSaveGroup, {kAdmin, kAdmin, 1, -9}), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(UnitRate, ' ') FROM (SELECT UnitRate FROM AAAAAFX WHERE WareID = '%1' ORDER BY UnitRowNumber)").arg(id)),
              QStringLiteral("8.0 12.0"));
}

// Checks the read side on a seeded ware first without and then with stock, afterwards the licence,
// and last the pictures of several kinds. Figures and pictures come as one row even when there is
// nothing to show, but a missing licence comes as no row.
TEST_F(RecordEditorsTest, StockFiguresLicenceAndPictures)
{
    const QString ware = QStringLiteral("0000100001");
    auto figures = [&](int disp) {
        EXPECT_EQ(c->result(disp, {kAdmin, kAdmin, ware, -9}), 0);
        return c->fetch(QStringLiteral("QueryProvider"));
    };
    wire::PacketData f = figures(disp::OpenWareStockSummary);
    ASSERT_EQ(f.rowCount, 1);
    for (const char* col : {"StockQuantity", "OrderSaleQuantity", "OrderBuyQuantity", "BorrowQuantity", "LendQuantity"})
        EXPECT_EQ(cell(f, 0, QLatin1String(col)).toDouble(), 0.0) << col;
    // Quantities chosen so that each figure differs: stock 10, an order of 5 with 1 already
    // delivered, which leaves 4 open, and two partner rows told apart by Code alone, 2 lent and 5
    // borrowed.
    server.sql(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', '%1', '00001', 10, 30);"
                              "INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (20, 114, 0);"
                              "INSERT INTO AAAAAAX (BillDetailID, BillID, WareID, Quantity, ToQuantity) VALUES (30, 20, '%1', 5, 1);"
                              "INSERT INTO tv_partner_stock (CompanyID, Code, ClientID, WareID, Quantity) VALUES "
                              "('00001', '9999999999', '00001', '%1', 2), ('00001', '9999999998', '00001', '%1', 5)")
                   .arg(ware));
    f = figures(disp::OpenWareStockSummary);
    EXPECT_EQ(cell(f, 0, QStringLiteral("StockQuantity")).toDouble(), 10.0);
    EXPECT_EQ(cell(f, 0, QStringLiteral("OrderSaleQuantity")).toDouble(), 4.0);
    EXPECT_EQ(cell(f, 0, QStringLiteral("LendQuantity")).toDouble(), 2.0);
    EXPECT_EQ(cell(f, 0, QStringLiteral("BorrowQuantity")).toDouble(), 5.0);
    f = figures(disp::OpenWareSafetyStock);
    ASSERT_EQ(f.rowCount, 1);
    EXPECT_EQ(cell(f, 0, QStringLiteral("PeriodCount")).toDouble(), 0.0);
    EXPECT_EQ(cell(f, 0, QStringLiteral("NeedQuantit")).toDouble(), 0.0);

    // The licence: none stored loads no row; a save stores it whole; the picture can be cleared.
    auto licence = [&](int mode, const QString& name, const QString& valid, const QVariant& picture) {
        return c->result(disp::SaveBusinessLicense, {kAdmin, kAdmin, mode, QStringLiteral("00001"), name, QStringLiteral("N-1"), QStringLiteral("张三"),
                                                     QStringLiteral("私营"), QStringLiteral("50"), valid, QStringLiteral("批发"), QStringLiteral("批发企业"),
                                                     QStringLiteral("某路1号"), QStringLiteral("工商局"), QStringLiteral("2020-01-02"), picture, -9});
    };
    ASSERT_EQ(licence(1, QString(), QString(), QVariant()), 0);
    EXPECT_EQ(c->fetch(QStringLiteral("BasicProvider")).rowCount, 0);
    // The length is given because the data has a zero byte in the middle; without it the array
    // would end after three bytes.
    const QByteArray bmp("BM\x10\x00picture", 11);
    const QByteArray before = digest();
    // Three refusals with the same code: a blank name, a date with slashes instead of dashes and a
    // picture of 5 MB. None of them may leave a row.
    EXPECT_EQ(licence(0, QStringLiteral(" "), QStringLiteral("2030-01-01"), bmp), -1);
    EXPECT_EQ(licence(0, QStringLiteral("甲公司"), QStringLiteral("2030/01/01"), bmp), -1);
    EXPECT_EQ(licence(0, QStringLiteral("甲公司"), QStringLiteral("2030-01-01"), QByteArray(5 * 1024 * 1024, 'x')), -1);
    EXPECT_EQ(digest(), before);
    ASSERT_EQ(licence(0, QStringLiteral("甲公司"), QStringLiteral("2030-01-01"), bmp), 0);
    ASSERT_EQ(licence(1, QString(), QString(), QVariant()), 0);
    wire::PacketData p = c->fetch(QStringLiteral("BasicProvider"));
    ASSERT_EQ(p.rowCount, 1);
    EXPECT_EQ(cell(p, 0, QStringLiteral("LongName")).toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(cell(p, 0, QStringLiteral("ValidDate")).toString(), QStringLiteral("2030-01-01"));
    EXPECT_EQ(cell(p, 0, QStringLiteral("BusinessImage")).toByteArray(), bmp);
    ASSERT_EQ(licence(0, QStringLiteral("甲公司"), QStringLiteral("2030-01-01"), QVariant()), 0);
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT BusinessImage FROM AAAAACK")).isNull());
    EXPECT_EQ(licence(1, QString(), QString(), QVariant()) , 0);
    EXPECT_EQ(c->result(disp::SaveBusinessLicense, padded({kAdmin, kAdmin, 1, QStringLiteral("99999")}, 17)), -1);

    // Pictures of every kind come back as UserImage: a staff photo kept in its own column too.
    server.sql(QStringLiteral("UPDATE AAAAADG SET UserImage = X'FFD8FF01' WHERE SelfID = '00001'"));
    struct Pic { const char* kind; const char* id; QByteArray bytes; };
    // The second and third records have no picture, and the call must still return their row, with
    // the right SelfID and an empty image.
    const Pic pics[] = {{"E", "00001", QByteArray("\xFF\xD8\xFF\x01", 4)}, {"K", "00000", QByteArray()}, {"3", "00011", QByteArray()}};
    for (const Pic& k : pics) {
        ASSERT_EQ(c->result(disp::OpenRecordPicture, {kAdmin, kAdmin, QLatin1String(k.kind), QLatin1String(k.id), -9}), 0) << k.kind;
        wire::PacketData r = c->fetch(QStringLiteral("BasicProvider"));
        ASSERT_EQ(r.rowCount, 1) << k.kind;
        EXPECT_EQ(cell(r, 0, QStringLiteral("UserImage")).toByteArray(), k.bytes) << k.kind;
        EXPECT_EQ(cell(r, 0, QStringLiteral("SelfID")).toString(), QLatin1String(k.id)) << k.kind;
    }
}

// Defines a table Duty through the definition tables and takes a record through add, duplicate,
// listing, change and delete. Seeded tables serve for the system rows, which must stay.
TEST_F(RecordEditorsTest, AuxiliaryTablesListStoreAndGuardTheirRecords)
{
    ASSERT_EQ(c->result(disp::OpenAuxTables, {kAdmin, kAdmin, -9}), 0);
    wire::PacketData t = c->fetch(QStringLiteral("QueryProvider"));
    // The ware editor's two lists on the common page, then the car-repair look-up lists on theirs.
    ASSERT_EQ(t.rowCount, 25);
    EXPECT_EQ(cell(t, 0, QStringLiteral("TableName")).toString(), QStringLiteral("FareTypeInfo"));
    EXPECT_EQ(cell(t, 2, QStringLiteral("PageID")).toInt(), 20);
    // A table with a department link, and a definition whose link names try to reach another table.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAADW (TableName, PageID, cnTableName) VALUES ('Duty', 0, '值班');"
        "INSERT INTO AAAAADZ (TableName, FieldName, cnFieldName, FieldType, LinkTableName, LinkFieldName, LinkShowFieldName, OrderNo) VALUES "
        "('Duty', 'CodeName', '编号', 0, '', '', '', 1), ('Duty', 'LongName', '名称', 0, '', '', '', 2),"
        "('Duty', 'CharFieldA', '部门', 4, 'D', 'SelfID', 'LongName', 3),"
        "('Duty', 'CharFieldB', '窃取', 4, 'D', 'SelfID', 'LongName FROM AAAAACV --', 4),"
        "('Duty', 'DoubleFieldA', '工时', 1, '', '', '', 5);"
        "INSERT INTO AAAAABS (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00007', '00000', 1, 'D7', '维修部')"));
    ASSERT_EQ(c->result(disp::OpenAuxFields, {kAdmin, kAdmin, QStringLiteral("Duty"), -9}), 0);
    EXPECT_EQ(c->fetch(QStringLiteral("QueryProvider")).rowCount, 5);
    EXPECT_EQ(c->result(disp::OpenAuxFields, {kAdmin, kAdmin, QStringLiteral("Nope"), -9}), -1);

    // Index 0 adds a record, another index changes that one. The department goes into places 6 and
    // 7, so both linked fields hold the same value and their listings can be compared.
    auto save = [&](qint64 index, const QString& code, const QString& name, const QString& dept) {
        QVariantList a = padded({kAdmin, kAdmin, index, QStringLiteral("Duty"), code, name, dept, dept}, 26);
        // Places 8 to 17 are the remaining text values and get empty strings, not zeros, so they
        // count as unset. Place 18 is the number shown as DoubleFieldA.
        for (int i = 8; i < 18; ++i)
            a[i] = QString();
        a[18] = 7.5;
        a[24] = QString();
        return c->result(disp::SaveAuxRecord, a);
    };
    ASSERT_EQ(save(0, QStringLiteral("Z1"), QStringLiteral("早班"), QStringLiteral("00007")), 0);
    EXPECT_EQ(save(0, QStringLiteral("Z1"), QStringLiteral("重复"), QString()), -4);
    EXPECT_EQ(save(0, QString(), QString(), QString()), 0);   // a number alone is a value
    // The save does not hand its index to the lambda's caller, so it is looked up by code for the
    // later change and deletes.
    const qint64 index = server.scalar(QStringLiteral("SELECT IndexID FROM AAAAADX WHERE CodeName = 'Z1'")).toLongLong();
    ASSERT_EQ(c->result(disp::OpenCustomFields, {kAdmin, kAdmin, QStringLiteral("C"), QStringLiteral("Duty"), -9}), 0);
    wire::PacketData r = c->fetch(QStringLiteral("QueryProvider"));
    // The full record and the one with just a number; the refused duplicate is not among them.
    ASSERT_EQ(r.rowCount, 2);
    EXPECT_EQ(cell(r, 0, QStringLiteral("IndexID")).toLongLong(), index);
    EXPECT_EQ(cell(r, 0, QStringLiteral("名称")).toString(), QStringLiteral("早班"));
    // A linked field is listed twice: under its display name with the name looked up in the linked
    // table, and under the same heading plus _Value with the stored id.
    EXPECT_EQ(cell(r, 0, QStringLiteral("部门")).toString(), QStringLiteral("维修部"));
    EXPECT_EQ(cell(r, 0, QStringLiteral("部门_Value")).toString(), QStringLiteral("00007"));
    EXPECT_EQ(cell(r, 0, QStringLiteral("窃取")).toString(), QStringLiteral("00007"));   // its names are no columns: the value stays
    EXPECT_EQ(cell(r, 0, QStringLiteral("工时")).toDouble(), 7.5);
    EXPECT_EQ(cell(r, 0, QStringLiteral("SysRow")).toInt(), 0);
    // System rows are neither changed nor deleted; the others are.
    const qint64 sys = server.scalar(QStringLiteral("SELECT MIN(IndexID) FROM AAAAADX WHERE SysRow = 1")).toLongLong();
    // A system row gives -3, which sets it apart from the -1 returned for a record that is already
    // gone.
    EXPECT_EQ(c->result(disp::DeleteAuxRecord, {kAdmin, kAdmin, QStringLiteral("FareTypeInfo"), sys, -9}), -3);
    // Saves the record under its own code again, so the duplicate check has to leave out the
    // record being changed.
    EXPECT_EQ(save(index, QStringLiteral("Z1"), QStringLiteral("晚班"), QString()), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT LongName FROM AAAAADX WHERE IndexID = %1").arg(index)), QStringLiteral("晚班"));
    EXPECT_EQ(c->result(disp::DeleteAuxRecord, {kAdmin, kAdmin, QStringLiteral("Duty"), index, -9}), 0);
    EXPECT_EQ(c->result(disp::DeleteAuxRecord, {kAdmin, kAdmin, QStringLiteral("Duty"), index, -9}), -1);
    // A seeded table lists its system rows.
    ASSERT_EQ(c->result(disp::OpenCustomFields, {kAdmin, kAdmin, QStringLiteral("C"), QStringLiteral("WareSourceInfo"), -9}), 0);
    EXPECT_EQ(c->fetch(QStringLiteral("QueryProvider")).rowCount, 5);
}
