// The car-repair core against a real TarvoServer: the car loader and the account-type read (and
// their failures, which leave the caller's values); the look-up lists with their hidden columns;
// the picker for every kind on fixture rows (caption, columns, the add and view rights, the shop
// role), paging ten at a time over 25 cars past both ends, the automatic pick, marks, type-ahead,
// a typed plate creating a car (default owner, a picked owner, cancelled), the window's geometry
// per kind; the edit base's
// modes and keys; the three small editors saving, reopening, copying and refusing a duplicate.
#include "../../../bills/base/tests/helper_session.h"
#include "ClientDataSet.h"
#include "TempHome.h"
#include "uBaseEditForm_RZ.h"
#include "uFieldText.h"
#include "uLocalSettings.h"
#include "uRepairCoreInstall.h"
#include "uRepairFilters.h"
#include "uSelectBasic_RZ.h"
#include "uSimpleSelect_RZ.h"
#include "uSmallEditors_RZ.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_RZ.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class RepairCore : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        InstallRepairCore();
        RunMode = QChar();
        DefaultCarMasterID.clear();
        server.sql(QStringLiteral(R"(
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, Telephone, Address) VALUES
  ('00001', '00000', 2, 1, 'KH', '客户', '', ''),
  ('0000100001', '00001', 0, 2, 'K01', '张三', '010-1', '北京东路1号'),
  ('0000100002', '00001', 0, 2, 'K02', '李四', '010-2', '');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25)
INSERT INTO AAAABZI (IndexID, CodeName, LongName, VINNumber, ClientID, FactoryName, LinkMan, LinkManTelePhone)
  SELECT i, printf('%03d', i), CASE WHEN i = 7 THEN '京A1007' WHEN i = 8 THEN '京A1008' ELSE printf('沪B%04d', i) END,
         printf('VIN%05d', i), CASE WHEN i % 2 = 0 THEN '0000100002' ELSE '0000100001' END, '大众', '联系人', '139' FROM n;
INSERT INTO AAAACAR (IndexID, CodeName, LongName) VALUES (1, 'G01', '发动机异响'), (2, 'G02', '刹车跑偏');
INSERT INTO AAAACAI (IndexID, CodeName, LongName, Bopomofo) VALUES (1, 'X01', '更换机油', 'GHJY'), (2, 'X02', '四轮定位', 'SLDW');
INSERT INTO AAAACAE (IndexID, CodeName, LongName, PlusCode, AccountId) VALUES (1, 'F01', '洗车', 'OP', '000030000300004');
INSERT INTO AAAABZW (IndexID, CodeName, LongName) VALUES (1, 'T01', '小保养');
INSERT INTO AAAABZO (IndexID, CarClassName, AllFit, RepairID, ExeStandard) VALUES (1, '朗逸', 1, 1, 2);
INSERT INTO AAAABZQ (IndexID, CarID, RepairID, PlanDate) VALUES (1, 3, 1, '2026-01-01');
INSERT INTO AAAACAG (IndexID, GroupName, RepairName, CheckOut1Per, Examine1Per) VALUES (1, '一组', '更换机油', 60, 40);
INSERT INTO AAAABZM (IndexID, CarID, TypeName, ClientID) VALUES (1, 5, '交强险', '0000100001');
INSERT INTO AAAAABG (BillID, BillType, Number, Date, ClientID, Draft) VALUES (501, 251, 'GD-001', '2026-01-02', '0000100001', 2);
INSERT INTO AAAABYW (STBillID, CarID, BillStep, OwnNumber, ServiceType) VALUES (501, 1, 9, 'Z1', '维修');
INSERT INTO AAAAACW (CardID, CardNo, CarID) VALUES (1, 'V1', 9);
INSERT INTO tv_repair_free_grant (IndexID, CardID, RepairID, FreeType, Quantity) VALUES (1, 1, 1, 2, 3);
)"));
    }
    void TearDown() override
    {
        seam::onAsk({});
        RunMode = QChar();
        BillSessionTest::TearDown();
    }
    // The picker's window as it shows, with what the test does while it is up; false: cancelled.
    bool pick(QChar kind, TBasicFilter* filter, int options, TBaseArray_RZ& out, const std::function<void(TfrmSelectBasic_RZ*)>& whileShown,
              const QString& extra = QString())
    {
        seam::onAsk([&](const seam::ModalRequest& r) {
            if (r.kind == QLatin1String("SelectBasic_RZ"))
                whileShown(qobject_cast<TfrmSelectBasic_RZ*>(r.extra.value(QStringLiteral("form")).value<QObject*>()));
        });
        seam::queueAnswer(0);
        const bool ok = SelectBasic_RZ(kind, filter, options, out, extra);
        seam::onAsk({});
        // An answer the run did not ask for is not left for the next one.
        while (seam::pendingAnswers() > 0)
            seam::askModal({QStringLiteral("drain")}, [] { return QVariant(); });
        return ok;
    }
    QList<int> ids(TfrmSelectBasic_RZ* f)
    {
        QList<int> out;
        for (int r = 1; r < f->MainGrid->RowCount(); ++r) {
            const QString id = f->MainGrid->LinkGrid()->GetCells(1, r);
            if (!id.isEmpty())
                out << id.toInt();
        }
        return out;
    }
    static QList<int> range(int a, int b)
    {
        QList<int> out;
        for (int i = a; i <= b; ++i)
            out << i;
        return out;
    }
    // The messages shown since the last call (the picker's own window is no message).
    static QStringList messages()
    {
        QStringList t;
        for (const seam::ModalRequest& r : seam::takeAsked())
            if (r.kind == QLatin1String("ShowMsg"))
                t << r.text;
        return t;
    }
    testkit::TempHome home;
};

TEST_F(RepairCore, CarLoaderAndAccountTypeReadAndTheirFailuresLeaveTheValues)
{
    TCarInfoRecord car;
    ASSERT_TRUE(LoadCarInfo(3, car));
    EXPECT_EQ(car.IndexID, 3);
    EXPECT_EQ(car.LongName, QStringLiteral("沪B0003"));
    EXPECT_EQ(car.cLongName, QStringLiteral("张三"));
    EXPECT_EQ(car.Address, QStringLiteral("北京东路1号"));
    EXPECT_EQ(car.LinkManTelephone, QStringLiteral("139"));
    TCarInfoRecord kept = car;
    EXPECT_FALSE(LoadCarInfo(999, kept));
    EXPECT_EQ(kept.IndexID, 3);

    int id = -1;
    QString code, name;
    ASSERT_TRUE(GetAccountType(QStringLiteral("W"), id, code, name));
    EXPECT_EQ(code, QStringLiteral("W"));
    EXPECT_GT(id, 0);
    id = -7;
    EXPECT_FALSE(GetAccountType(QStringLiteral("Z"), id, code, name));
    EXPECT_FALSE(GetAccountType(QStringLiteral("' OR 1=1 --"), id, code, name));
    EXPECT_EQ(id, -7);
    EXPECT_TRUE(messages().isEmpty());

    TClientDataSet* list = OpenRepairLookup(QStringLiteral("GroupInfo"), QLatin1Char('C'));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->FindField(QStringLiteral("班组名称")));
    EXPECT_FALSE(list->FindField(QStringLiteral("IndexID"))->Visible());
    EXPECT_FALSE(list->FindField(QStringLiteral("SysRow"))->Visible());
    EXPECT_TRUE(list->FindField(QStringLiteral("班组名称"))->Visible());
    // A list that is none: the server's refusal is shown and nothing comes back.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_EQ(OpenRepairLookup(QStringLiteral("NoSuchList"), QLatin1Char('C')), nullptr);
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(RepairCore, EveryKindShowsItsCaptionColumnsAndRights)
{
    struct Case
    {
        char kind;
        const char* caption;
        const char* column2;
        int rows;
    };
    const Case cases[] = {
        {'Y', "车辆选择框", "车牌号", 25}, {'J', "维修项目选择框", "项目全名", 2}, {'Q', "故障代码选择框", "故障全名", 2},
        {'X', "附加项目选择框", "附加全名", 1}, {'V', "账类代码选择框", "账类全名", 4}, {'4', "维修套餐选择框", "套餐全名", 1},
        {'3', "保养标准选择框", "全适用标志", 1}, {'N', "保养项目计划及跟踪提醒选择框", "项目代码", 1},
        {'A', "派工比例选择框", "项目", 1},    {'I', "代办保险选择框", "车主", 1},     {'5', "汽修单据选择框", "识别号", 1},
        {'F', "会员免费项目选择框", "项目全名", 1}, {'D', "维修项目选择框", "项目全名", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TBaseArray_RZ out;
        bool shown = false;
        EXPECT_FALSE(pick(QLatin1Char(c.kind), nullptr, 0, out, [&](TfrmSelectBasic_RZ* f) {
            shown = true;
            EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(f->MainGrid->GridCols()->Items(0)->Caption(), QStringLiteral("行号"));
            EXPECT_EQ(f->MainGrid->GridCols()->Items(2)->Caption(), QString::fromUtf8(c.column2));
            EXPECT_EQ(ids(f).size(), c.rows);
            EXPECT_GE(f->MainGrid->RowCount(), 28);
            EXPECT_EQ(f->tbAdd->isVisible(), c.kind != 'F' && c.kind != '5');
            if (f->tbAdd->isVisible())
                EXPECT_TRUE(f->tbAdd->isEnabled());
        }));
        EXPECT_TRUE(shown);
    }
    // The shown texts of the kinds that translate their values.
    TBaseArray_RZ out;
    pick(QLatin1Char('3'), nullptr, 0, out, [](TfrmSelectBasic_RZ* f) { EXPECT_EQ(f->MainGrid->GetCells(13, 1), QStringLiteral("按先到为准")); });
    pick(QLatin1Char('5'), nullptr, 0, out, [](TfrmSelectBasic_RZ* f) { EXPECT_EQ(f->MainGrid->GetCells(7, 1), QStringLiteral("已出厂")); });
    pick(QLatin1Char('F'), nullptr, 0, out, [](TfrmSelectBasic_RZ* f) { EXPECT_EQ(f->MainGrid->GetCells(3, 1), QStringLiteral("每月次")); });
    // The shop role hides 增加; without the rights 增加 and 查看 are off.
    RunMode = QLatin1Char('m');
    pick(QLatin1Char('Y'), nullptr, 0, out, [](TfrmSelectBasic_RZ* f) { EXPECT_FALSE(f->tbAdd->isVisible()); });
    RunMode = QChar();
    {
        testkit::OperatorRights none;
        pick(QLatin1Char('Y'), nullptr, 0, out, [](TfrmSelectBasic_RZ* f) {
            EXPECT_FALSE(f->tbAdd->isEnabled());
            EXPECT_FALSE(f->tbEdit->isEnabled());
        });
    }
    // A kind the server does not know opens empty and silent, under the designer's caption.
    bool shown = false;
    pick(QLatin1Char('K'), nullptr, 0, out, [&](TfrmSelectBasic_RZ* f) {
        shown = true;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("选择汽修基础信息"));
        EXPECT_TRUE(ids(f).isEmpty());
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(RepairCore, PagingTenOverTwentyFiveStaysFullPastEitherEnd)
{
    setSetting(QStringLiteral("BasicRowCount"), QStringLiteral("10"));
    TBaseArray_RZ out;
    pick(QLatin1Char('Y'), nullptr, 0, out, [&](TfrmSelectBasic_RZ* f) {
        EXPECT_EQ(ids(f), range(1, 10));
        f->tbNext->trigger();
        EXPECT_EQ(ids(f), range(11, 20));
        f->tbNext->trigger();
        EXPECT_EQ(ids(f), range(21, 25));
        f->tbNext->trigger();
        EXPECT_EQ(ids(f), range(16, 25));
        f->tbPrior->trigger();
        EXPECT_EQ(ids(f), range(6, 15));
        f->tbPrior->trigger();
        EXPECT_EQ(ids(f), range(1, 10));
        f->tbPrior->trigger();
        EXPECT_EQ(ids(f), range(1, 10));
    });
}

TEST_F(RepairCore, AutomaticPickMarksAndTypeAhead)
{
    // One hit for a typed search comes back without the window.
    TCarFilter plate(QString(), QString(), QStringLiteral("京A1007"));
    TBaseArray_RZ out;
    bool shown = false;
    ASSERT_TRUE(pick(QLatin1Char('Y'), &plate, 1, out, [&](TfrmSelectBasic_RZ*) { shown = true; }));
    EXPECT_FALSE(shown);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].IndexID, 7);
    EXPECT_EQ(out[0].LinkID, QStringLiteral("0000100001"));
    EXPECT_EQ(out[0].CodeName, QStringLiteral("007"));
    // 0x1000: the first row at once; without rows the (empty) window.
    ASSERT_TRUE(pick(QLatin1Char('J'), nullptr, 0x1000, out, [&](TfrmSelectBasic_RZ*) { shown = true; }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(out[0].LongName, QStringLiteral("更换机油"));
    EXPECT_FALSE(pick(QLatin1Char('J'), nullptr, 0x1000, out, [&](TfrmSelectBasic_RZ*) { shown = true; }, QStringLiteral(" AND A.IndexID = 99 ")));
    EXPECT_TRUE(shown);
    // Two marked rows come back in grid order, each with its own values.
    out.clear();
    ASSERT_TRUE(pick(QLatin1Char('Y'), nullptr, 0x20, out, [](TfrmSelectBasic_RZ* f) {
        f->ToggleMark(4);
        f->ToggleMark(2);
        f->ToggleMark(3);
        f->ToggleMark(3);
        EXPECT_EQ(f->MainGrid->GetCells(0, 2), QStringLiteral("2√"));
        EXPECT_EQ(f->MainGrid->GetCells(0, 3), QStringLiteral("3"));
        f->Choose();
    }));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].IndexID, 2);
    EXPECT_EQ(out[1].IndexID, 4);
    EXPECT_EQ(out[1].LinkID, QStringLiteral("0000100002"));
    // Without marks the current row.
    ASSERT_TRUE(pick(QLatin1Char('Q'), nullptr, 0x20, out, [](TfrmSelectBasic_RZ* f) {
        f->MainGrid->SetRow(2);
        f->Choose();
    }));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].CodeName, QStringLiteral("G02"));
    // Type-ahead: the characters go to the search box.
    pick(QLatin1Char('Y'), nullptr, 0, out, [](TfrmSelectBasic_RZ* f) {
        f->TypeAhead(QChar(0x4EAC));
        EXPECT_EQ(f->edtFiltrValue->text(), QStringLiteral("京"));
        f->Search();
        EXPECT_EQ(f->DataRows(), 2);
        f->edtFiltrValue->clear();
        f->TypeAhead(QLatin1Char('A'));
        f->TypeAhead(QLatin1Char('1'));
        EXPECT_EQ(f->edtFiltrValue->text(), QStringLiteral("A1"));
        f->Search();
        EXPECT_EQ(f->DataRows(), 2);
    });
    // Kind V of a warranty claim offers only the warranty payer.
    QString extra;
    GetAccountTypeFilter(253, QLatin1Char('V'), extra);
    pick(QLatin1Char('V'), nullptr, 0, out, [](TfrmSelectBasic_RZ* f) { EXPECT_EQ(f->DataRows(), 1); }, extra);
}

TEST_F(RepairCore, PartsGoToTheStandardWarePicker)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 2, 1, 'PJ', '配件');"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName, BarCode) VALUES "
                              "('0000100001', '00001', 2, 'P01', '机油滤芯', '690001'), ('0000100002', '00001', 2, 'P02', '空气滤芯', '690002')"));
    QChar kindShown;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("SelectBasic"))
            kindShown = r.extra.value(QStringLiteral("kind")).toString().front();
    });
    seam::queueAnswer(0);
    TBaseArray_RZ out;
    TPartFilter filter(QLatin1Char('2'), QStringLiteral("滤芯"), QString(), 0);
    SelectBasic_RZ(QLatin1Char('W'), &filter, 1, out, QString());
    seam::onAsk({});
    // The standard picker's window of wares (kind P) is what the user sees.
    EXPECT_EQ(kindShown, QLatin1Char('P'));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(RepairCore, ATypedPlateCreatesACarForTheDefaultOrAPickedOwner)
{
    TBaseArray_RZ out;
    // Cancelled: nothing is stored.
    TCarFilter plate(QString(), QString(), QStringLiteral("粤Z0001"));
    seam::queueAnswer(QStringLiteral("mycancel"));
    pick(QLatin1Char('Y'), &plate, 0x2000, out, [](TfrmSelectBasic_RZ*) {});
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAABZI WHERE LongName = '粤Z0001'")).toInt(), 0);
    // The default owner.
    DefaultCarMasterID = QStringLiteral("0000100002");
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    ASSERT_TRUE(pick(QLatin1Char('Y'), &plate, 0x2000 | 1, out, [](TfrmSelectBasic_RZ*) {}));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("系统未找到符合条件的车辆，是否自动创建车辆[粤Z0001]？")});
    ASSERT_EQ(out.size(), 1);   // the new car is the one row: picked at once
    EXPECT_EQ(out[0].LinkID, QStringLiteral("0000100002"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CodeName FROM AAAABZI WHERE LongName = '粤Z0001'")).toString(), QStringLiteral("26"));
    // Without a default owner, a picked client (the standard picker, scripted to cancel here).
    DefaultCarMasterID.clear();
    TCarFilter other(QString(), QString(), QStringLiteral("粤Z0002"));
    seam::queueAnswer(QStringLiteral("myok"));
    pick(QLatin1Char('Y'), &other, 0x2000, out, [](TfrmSelectBasic_RZ*) {});
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAABZI WHERE LongName = '粤Z0002'")).toInt(), 0);
}

TEST_F(RepairCore, GeometryIsKeptPerKind)
{
    TBaseArray_RZ out;
    pick(QLatin1Char('Y'), nullptr, 0, out, [&](TfrmSelectBasic_RZ* f) {
        f->show();
        QCoreApplication::processEvents();
        f->resize(620, 480);
        f->close();
    });
    EXPECT_EQ(ReadClientIni(QStringLiteral("SELECT_RZ_WIDTH_Y"), QString(), QStringLiteral("ClientConfig")), QStringLiteral("620"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("SELECT_RZ_WIDTH_J"), QStringLiteral("none"), QStringLiteral("ClientConfig")), QStringLiteral("none"));
    // The next window of that kind opens at the kept size.
    pick(QLatin1Char('Y'), nullptr, 0, out, [&](TfrmSelectBasic_RZ* f) {
        f->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(f->width(), 620);
        f->close();
    });
}

TEST_F(RepairCore, AKindsWindowIsKeptAndNothingOfOneRunReachesTheNext)
{
    ResetRepairPickers();
    TBaseArray_RZ out;
    TfrmSelectBasic_RZ* first = nullptr;
    // First run: a plate preset, several rows marked, a Ctrl click, the current row moved down,
    // a half-typed character and the window enlarged, closed by the choice.
    TCarFilter plate(QString(), QString(), QStringLiteral("京A"));
    ASSERT_TRUE(pick(QLatin1Char('Y'), &plate, 0x20, out, [&](TfrmSelectBasic_RZ* f) {
        first = f;
        f->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(f->edtFiltrValue->text(), QStringLiteral("京A"));
        ASSERT_EQ(ids(f), (QList<int>{7, 8}));
        f->MainGrid->SetRow(2);
        f->MainGrid->OnMouseDown(Qt::LeftButton, Qt::ControlModifier, f->MainGrid->ColWidths(0) + 20, 5);
        EXPECT_EQ(f->MainGrid->GetRowColor(2), QColor(0xFE, 0xE9, 0xFE));
        EXPECT_EQ(f->MainGrid->GetRowFont(2)->Color, QColor(Qt::white));
        f->TypeAheadBuffer = QStringLiteral("x");
        f->resize(700, 520);
        f->Choose();
    }));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].IndexID, 8);
    // Second run of the kind: the same window, with its own condition and nothing of the first.
    ASSERT_FALSE(pick(QLatin1Char('Y'), nullptr, 0, out, [&](TfrmSelectBasic_RZ* f) {
        EXPECT_EQ(f, first);
        f->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(f->edtFiltrValue->text(), QString());
        EXPECT_EQ(f->cbxFiltr->currentText(), QStringLiteral("快速查询"));
        EXPECT_EQ(ids(f), range(21, 25));
        EXPECT_EQ(f->FirstIndexID, 21);
        EXPECT_EQ(f->MainGrid->Row(), 1);
        EXPECT_EQ(f->MainGrid->FixedCols(), 1);
        for (int r = 1; r < f->MainGrid->RowCount(); ++r) {
            EXPECT_TRUE(f->MainGrid->LinkGrid()->GetCells(2, r).isEmpty()) << r;
            EXPECT_FALSE(f->MainGrid->HasRowColor(r)) << r;
            EXPECT_FALSE(f->MainGrid->HasRowFont(r)) << r;
        }
        EXPECT_EQ(f->MainGrid->GetCells(0, 2), QStringLiteral("2"));
        EXPECT_TRUE(f->TypeAheadBuffer.isEmpty());
        EXPECT_TRUE(f->FResult.isEmpty());
        EXPECT_FALSE(f->FOK);
        // The size the choice closed it at is the kind's; one never closed is not kept.
        EXPECT_EQ(f->size(), QSize(700, 520));
        EXPECT_EQ(f->FOptions & 0x20, 0);
        f->resize(300, 300);
    }, QStringLiteral(" AND A.IndexID > 20")));
    pick(QLatin1Char('Y'), nullptr, 0, out, [&](TfrmSelectBasic_RZ* f) {
        f->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(f->size(), QSize(700, 520));
        EXPECT_EQ(ids(f), range(1, 25));
    });
    // A kind without a default filter gets the designed modes back, not the last caller's.
    TTroubleFilter codes(QString(), QStringLiteral("G0"), QString());
    TfrmSelectBasic_RZ* faults = nullptr;
    pick(QLatin1Char('Q'), &codes, 0, out, [&](TfrmSelectBasic_RZ* f) {
        faults = f;
        EXPECT_NE(f, first);
        EXPECT_EQ(f->cbxFiltr->count(), 3);
        EXPECT_EQ(f->edtFiltrValue->text(), QStringLiteral("G0"));
        f->MainGrid->SetRow(2);
    });
    ASSERT_NE(faults, nullptr);
    pick(QLatin1Char('Q'), nullptr, 0, out, [&](TfrmSelectBasic_RZ* f) {
        EXPECT_EQ(f, faults);
        EXPECT_EQ(f->cbxFiltr->count(), 2);
        EXPECT_EQ(f->cbxFiltr->itemText(0), QStringLiteral("按编号过滤"));
        EXPECT_TRUE(f->edtFiltrValue->text().isEmpty());
        EXPECT_EQ(f->DataRows(), 2);
        EXPECT_EQ(f->MainGrid->Row(), 1);
    });
    EXPECT_EQ(KeptRepairPickers(), 2);
    ResetRepairPickers();
    EXPECT_EQ(KeptRepairPickers(), 0);
}

TEST_F(RepairCore, APickerOpenedFromInsideOneOfItsKindHasItsOwnWindow)
{
    QList<TfrmSelectBasic_RZ*> forms;
    QList<QList<int>> seen;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("SelectBasic_RZ"))
            return;
        auto* f = qobject_cast<TfrmSelectBasic_RZ*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        forms << f;
        if (forms.size() == 1) {
            seam::queueAnswer(0);
            TBaseArray_RZ inner;
            SelectBasic_RZ(QLatin1Char('Y'), nullptr, 0, inner, QStringLiteral(" AND A.IndexID < 5"));
        }
        seen << ids(f);
    });
    seam::queueAnswer(0);
    TBaseArray_RZ out;
    SelectBasic_RZ(QLatin1Char('Y'), nullptr, 0, out, QStringLiteral(" AND A.IndexID > 20"));
    seam::onAsk({});
    while (seam::pendingAnswers() > 0)
        seam::askModal({QStringLiteral("drain")}, [] { return QVariant(); });
    ASSERT_EQ(forms.size(), 2);
    EXPECT_NE(forms[0], forms[1]);
    // The inner run's rows in its own window; the outer one's still its own after it.
    EXPECT_EQ(seen[0], range(1, 4));
    EXPECT_EQ(seen[1], range(21, 25));
    // The kind's kept window serves the next run.
    pick(QLatin1Char('Y'), nullptr, 0, out, [&](TfrmSelectBasic_RZ* f) { EXPECT_EQ(f, forms[0]); });
}

TEST_F(RepairCore, CtrlClickWhitensTheMarkedRowAndADoubleClickInTheSearchBoxSearches)
{
    TBaseArray_RZ out;
    pick(QLatin1Char('Y'), nullptr, 0x20, out, [&](TfrmSelectBasic_RZ* f) {
        TStringExGrid* g = f->MainGrid;
        const QColor text = QApplication::palette().color(QPalette::ButtonText);
        // Ctrl click marks with a white font and unmarks back to the text colour.
        g->SetRow(3);
        g->OnMouseDown(Qt::LeftButton, Qt::ControlModifier, g->ColWidths(0) + 20, 5);
        EXPECT_EQ(g->LinkGrid()->GetCells(2, 3), QStringLiteral("Selected"));
        EXPECT_EQ(g->GetCells(0, 3), QStringLiteral("3√"));
        EXPECT_EQ(g->GetRowFont(3)->Color, QColor(Qt::white));
        g->OnMouseDown(Qt::LeftButton, Qt::ControlModifier, g->ColWidths(0) + 20, 5);
        EXPECT_TRUE(g->LinkGrid()->GetCells(2, 3).isEmpty());
        EXPECT_EQ(g->GetRowFont(3)->Color, text);
        // A click in the number column marks without touching the font.
        g->SetRow(4);
        g->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 2, 5);
        EXPECT_EQ(g->LinkGrid()->GetCells(2, 4), QStringLiteral("Selected"));
        EXPECT_FALSE(g->HasRowFont(4));
        // A whitened row unmarked by Space is readable again.
        g->SetRow(5);
        g->OnMouseDown(Qt::LeftButton, Qt::ControlModifier, g->ColWidths(0) + 20, 5);
        f->ToggleMark(5);
        EXPECT_EQ(g->GetRowFont(5)->Color, text);
        EXPECT_EQ(g->GetRowColor(5), QApplication::palette().color(QPalette::Base));
        // A double click in the search box runs the search of its text.
        f->edtFiltrValue->setText(QStringLiteral("京A"));
        EXPECT_EQ(f->DataRows(), 25);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), f->edtFiltrValue->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->edtFiltrValue, &dbl);
        EXPECT_EQ(ids(f), (QList<int>{7, 8}));
    });
}

// A dialog of the base with one grid, counting its steps.
class ProbeEditor : public TfrmBaseEditForm_RZ
{
public:
    ProbeEditor()
    {
        MainGrid = new TStringExGrid(this);
        MainGrid->setObjectName(QStringLiteral("MainGrid"));
        Other = new TStringExGrid(this);
        Other->setObjectName(QStringLiteral("RowsGrid"));
    }
    void InitForm() override { ++inits; }
    bool LoadRecord() override
    {
        loaded = FieldText(DataSet, "CodeName");
        return loadOk;
    }
    bool SaveRecord() override
    {
        ++saves;
        return saveOk;
    }
    void SetViewOnly() override { viewOnly = true; }
    bool key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return DialogKey(k, m); }
    TStringExGrid *MainGrid, *Other;
    int inits = 0, saves = 0;
    QString loaded;
    bool loadOk = true, saveOk = true, viewOnly = false;
};

TEST_F(RepairCore, EditBaseOpensByModeAndHandlesItsKeys)
{
    TClientDataSet ds;
    ds.RemoteServer = DataModule1->ComConnect;
    ds.ProviderName = QStringLiteral("QueryProvider");
    ASSERT_EQ(services::ExecSQLInto(&ds, QStringLiteral("SELECT IndexID, CodeName FROM AAAACAR ORDER BY IndexID")), 0);
    struct Case
    {
        char mode;
        int recNo, copy;
        int indexId;
        const char* loaded;
        bool viewOnly;
    };
    const Case cases[] = {
        {'A', 2, 0, 0, "", false},  {'A', 2, 1, 0, "G02", false}, {'F', 2, 0, 0, "", false},
        {'M', 2, 0, 2, "G02", false}, {'R', 1, 0, 1, "G01", true},
    };
    for (const Case& c : cases) {
        ProbeEditor e;
        e.Mode = QLatin1Char(c.mode);
        e.RecNo = c.recNo;
        e.CopyFlag = c.copy;
        e.DataSet = &ds;
        ds.SetRecNo(1);
        ASSERT_TRUE(e.Prepare());
        EXPECT_EQ(e.IndexID, c.indexId) << c.mode;
        EXPECT_EQ(e.loaded, QString::fromUtf8(c.loaded)) << c.mode;
        EXPECT_EQ(e.viewOnly, c.viewOnly) << c.mode;
        EXPECT_TRUE(e.MainGrid->AutoNext);
        EXPECT_EQ(e.MainGrid->Options().toInt(), 18079);
        if (c.mode == 'F')
            EXPECT_EQ(ds.RecNo(), 1);   // never touched
    }
    // A refused load: not shown, not saved.
    {
        ProbeEditor e;
        e.loadOk = false;
        EXPECT_FALSE(RunRepairEditor(e, 1, 0, QLatin1Char('M'), &ds));
        EXPECT_TRUE(seam::takeAsked().isEmpty());
    }
    // Esc: in view-only mode closes without a question; otherwise asks, and "是" saves.
    {
        ProbeEditor e;
        e.Mode = QLatin1Char('R');
        e.key(Qt::Key_Escape);
        EXPECT_TRUE(seam::takeAsked().isEmpty());
        EXPECT_FALSE(e.Saved);
        e.OkClick();   // OK in view-only mode is cancel
        EXPECT_EQ(e.saves, 0);
    }
    {
        ProbeEditor e;
        e.Mode = QLatin1Char('M');
        seam::queueAnswer(QStringLiteral("myok"));
        e.key(Qt::Key_Escape);
        const QList<seam::ModalRequest> asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, QStringLiteral("是否保存才编辑的基本信息？"));
        EXPECT_TRUE(e.Saved);
        ProbeEditor n;
        n.Mode = QLatin1Char('A');
        seam::queueAnswer(QStringLiteral("mycancel"));
        n.key(Qt::Key_Escape);
        EXPECT_EQ(n.saves, 0);
        EXPECT_FALSE(n.Saved);
    }
    // Ctrl+Delete: the grid named MainGrid keeps its row, another grid loses it.
    {
        ProbeEditor e;
        e.show();
        for (TStringExGrid* g : {e.MainGrid, e.Other}) {
            g->InitColumns(2, {}, {QStringLiteral("a"), QStringLiteral("b")});
            g->SetRowCount(4);
            g->SetCells(1, 1, QStringLiteral("first"));
            g->SetCells(1, 2, QStringLiteral("second"));
            g->SetRow(1);
            g->setFocus();
            QCoreApplication::processEvents();
            e.key(Qt::Key_Delete, Qt::ControlModifier);
        }
        EXPECT_EQ(e.MainGrid->GetCells(1, 1), QStringLiteral("first"));
        EXPECT_EQ(e.Other->GetCells(1, 1), QStringLiteral("second"));
        // Enter in a grid not on its last cell stays with the grid.
        e.Other->setFocus();
        e.Other->SetCol(0);
        EXPECT_FALSE(e.key(Qt::Key_Return));
        e.Other->SetCol(e.Other->ColCount() - 1);
        e.Other->SetRow(e.Other->RowCount() - 1);
        EXPECT_TRUE(e.key(Qt::Key_Return));
        e.hide();
    }
    // The row-append step and the save texts.
    ProbeEditor g;
    g.Other->SetRowCount(3);
    g.GrowGrid(1, g.Other);
    EXPECT_EQ(g.Other->RowCount(), 3);
    g.GrowGrid(2, g.Other);
    EXPECT_EQ(g.Other->RowCount(), 4);
    seam::takeAsked();
    g.ShowSaveError(-4);
    g.ShowSaveError(-10);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("数据库中已经有相同的记录！"), QStringLiteral("数据库操作失败，错误代码:-10")}));
}

TEST_F(RepairCore, EditBasicRecordOpensByRoleItem140AndRight3)
{
    QList<QChar> modes;
    *RepairEditorSlot(QLatin1Char('Q')) = [&](int, int, QChar Mode, TClientDataSet* ds) {
        modes << Mode;
        EXPECT_EQ(FieldText(ds, "CodeName"), QStringLiteral("G02"));
        return false;
    };
    SysConfigCache[140] = true;
    EXPECT_FALSE(EditBasicRecord_RZ(QLatin1Char('Q'), 2));
    RunMode = QLatin1Char('c');
    EditBasicRecord_RZ(QLatin1Char('Q'), 2);
    RunMode = QLatin1Char('m');
    EditBasicRecord_RZ(QLatin1Char('Q'), 2);
    RunMode = QChar();
    SysConfigCache[140] = false;
    EditBasicRecord_RZ(QLatin1Char('Q'), 2);
    SysConfigCache[140] = true;
    {
        testkit::OperatorRights viewer({{804, 1}, {804, 2}});
        EditBasicRecord_RZ(QLatin1Char('Q'), 2);
    }
    EXPECT_EQ(modes, (QList<QChar>{QLatin1Char('M'), QLatin1Char('R'), QLatin1Char('R'), QLatin1Char('R'), QLatin1Char('R')}));
    InstallRepairCore();
}

TEST_F(RepairCore, SmallEditorsSaveReopenCopyAndRefuseDuplicates)
{
    // A fault: added, then reopened from the list and changed.
    {
        TfrmBasicInfoTrouble_RZ e;
        e.Mode = QLatin1Char('F');
        ASSERT_TRUE(e.Prepare());
        e.SetValue(1, QStringLiteral("G03"));
        e.SetValue(2, QStringLiteral("漏油"));
        e.SetValue(3, QStringLiteral("随手写的类别"));
        e.OkClick();
        EXPECT_TRUE(e.Saved);
    }
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Class1 FROM AAAACAR WHERE CodeName = 'G03'")).toString(), QStringLiteral("随手写的类别"));
    TClientDataSet list;
    list.RemoteServer = DataModule1->ComConnect;
    list.ProviderName = QStringLiteral("QueryProvider");
    ASSERT_EQ(services::ExecSQLInto(&list, QStringLiteral("SELECT * FROM AAAACAR ORDER BY IndexID")), 0);
    {
        TfrmBasicInfoTrouble_RZ e;
        e.Mode = QLatin1Char('M');
        e.RecNo = 3;
        e.DataSet = &list;
        ASSERT_TRUE(e.Prepare());
        EXPECT_EQ(e.Values().value(0), QStringLiteral("G03"));
        e.SetValue(2, QStringLiteral("漏油严重"));
        e.OkClick();
        EXPECT_TRUE(e.Saved);
    }
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT LongName FROM AAAACAR WHERE IndexID = 3")).toString(), QStringLiteral("漏油严重"));
    // A copy is a new record; with the code unchanged the server refuses it, and the dialog says so.
    {
        TfrmBasicInfoTrouble_RZ e;
        e.Mode = QLatin1Char('A');
        e.CopyFlag = 1;
        e.RecNo = 3;
        e.DataSet = &list;
        ASSERT_TRUE(e.Prepare());
        EXPECT_EQ(e.IndexID, 0);
        seam::takeAsked();
        e.OkClick();
        EXPECT_FALSE(e.Saved);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("数据库中已经有相同的记录！")});
        e.SetValue(1, QStringLiteral("G04"));
        e.OkClick();
        EXPECT_TRUE(e.Saved);
    }
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACAR")).toInt(), 4);
    // An account type: "c" refused and emptied; a duplicate code refused with its text.
    {
        TfrmBasicInfoAccountType_RZ e;
        e.Mode = QLatin1Char('F');
        ASSERT_TRUE(e.Prepare());
        e.SetValue(1, QStringLiteral("K1"));
        e.SetValue(2, QStringLiteral("内部二"));
        e.SetValue(3, QStringLiteral("c"));
        seam::takeAsked();
        e.OkClick();
        EXPECT_FALSE(e.Saved);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("请选正确的项目代码！")});
        EXPECT_EQ(e.Values().value(2), QString());
        e.SetValue(1, QStringLiteral("C"));
        e.SetValue(3, QStringLiteral("I"));
        e.OkClick();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("数据库中已经有相同的记录！")});
        e.SetValue(1, QStringLiteral("K1"));
        e.OkClick();
        EXPECT_TRUE(e.Saved);
    }
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Formula FROM AAAABXD WHERE CodeName = 'K1'")).toString(), QStringLiteral("公式"));
    // An additional item: no account, then a duplicate, then stored with a blank price as 0.
    {
        TfrmBasicInfoPlusInfo_RZ e;
        e.Mode = QLatin1Char('F');
        ASSERT_TRUE(e.Prepare());
        e.SetValue(1, QStringLiteral("F01"));
        e.SetValue(2, QStringLiteral("洗车二"));
        e.SetValue(4, QStringLiteral("OP"));
        e.SetValue(7, QStringLiteral("12.5"));
        seam::takeAsked();
        e.OkClick();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("请选择对应科目！")});
        e.SetAccount(QStringLiteral("000030000300004"), QStringLiteral("维修收入"));
        e.OkClick();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("数据库中已经有相同的记录！")});
        e.SetValue(1, QStringLiteral("F02"));
        e.OkClick();
        EXPECT_TRUE(e.Saved);
    }
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CostPrice || '/' || Price FROM AAAACAE WHERE CodeName = 'F02'")).toString(), QStringLiteral("12.5/0.0"));
    // In view-only mode the grid does not edit.
    TClientDataSet plus;
    plus.RemoteServer = DataModule1->ComConnect;
    plus.ProviderName = QStringLiteral("QueryProvider");
    ASSERT_EQ(services::ExecSQLInto(&plus, QStringLiteral("SELECT A.*, '维修收入' AS AccountName FROM AAAACAE A ORDER BY IndexID")), 0);
    TfrmBasicInfoPlusInfo_RZ v;
    v.Mode = QLatin1Char('R');
    v.RecNo = 1;
    v.DataSet = &plus;
    ASSERT_TRUE(v.Prepare());
    EXPECT_TRUE(v.MainGrid->ReadOnly());
    EXPECT_EQ(v.AccountId(), QStringLiteral("000030000300004"));
    EXPECT_EQ(v.Values().value(2), QStringLiteral("维修收入"));
}

TEST_F(RepairCore, ConditionDialogKeepsPickedValuesAndDates)
{
    TSimpleSelectClass list;
    list.AddCondition(QStringLiteral("Y"), QString(), QStringLiteral("京A1007"), QStringLiteral("7"));
    list.AddCondition(QStringLiteral("BDT"), QString(), QStringLiteral("ignored"), QStringLiteral("2020-01-01"));
    list.AddCondition(QStringLiteral("Nonesuch"), QStringLiteral("其它"), QString(), QString());
    TfrmSimpleSelect_RZ f;
    f.LoadConditions(list);
    EXPECT_EQ(f.MainGrid->GetCells(0, 1), QStringLiteral("汽修客户信息"));
    EXPECT_EQ(f.MainGrid->GetCells(1, 2), QString());   // a date row opens empty
    f.MainGrid->SetCells(1, 2, QStringLiteral("2026/01/01"));
    // The picker row's text names one car: picked without a window.
    f.MainGrid->SetCells(1, 1, QStringLiteral("京A1008"));
    f.PickRow(1);
    EXPECT_EQ(f.Values(), (QStringList{QStringLiteral("8"), QStringLiteral("2026/01/01"), QString()}));
    // Cancel leaves the list as it was.
    seam::queueAnswer(false);
    EXPECT_FALSE(list.ShowSimpleSelect());
    QString v;
    list.GetValueByKind(QStringLiteral("Y"), v);
    EXPECT_EQ(v, QStringLiteral("7"));
}

} // namespace
