// The tool store's rules without a server: the add and scrap/lose dialogs' checks, the reference
// quantity a scrap takes, the company guards; and the add dialog's layout with and without
// reference quantities (item 24).
#include "uSeams.h"
#include "uSysConfig.h"
#include "uToolStockMaintain.h"
#include "uToolStockRules.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace toolstock;

namespace {
// Saves a picture of the widget into the folder named by MERX_SHOTS and does nothing when that
// variable is unset. The result of save is dropped, so a picture that cannot be written does not
// fail a test.
void shot(QWidget* w, const char* name)
{
    if (const char* dir = std::getenv("MERX_SHOTS"))
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}
} // namespace

TEST(ToolStockRules, NewToolQuantity)
{
    // Zero is judged with a tolerance: 0.000001 is refused like 0. A negative quantity depends on
    // the flag, where "0" forbids it and "1" allows it; " 0 " forbids it too, so blanks around the
    // flag do not count.
    const struct
    {
        double quantity;
        const char* flag;
        const char* message;
    } cases[] = {
        {0, "1", "【工具数量】不能为零!"},       {0.000001, "1", "【工具数量】不能为零!"},
        {-1, "0", "【工具数量】不允许为负数!"}, {-1, "1", ""},
        {-1, "", ""},                            {-1, " 0 ", "【工具数量】不允许为负数!"},
        {2, "0", ""},
    };
    for (const auto& c : cases) {
        const Check k = CheckNewToolQuantity(c.quantity, QString::fromUtf8(c.flag));
        EXPECT_EQ(k.Message, QString::fromUtf8(c.message)) << c.quantity << " " << c.flag;
        // A refusal has to name the quantity box as the place to return to, and a pass has to name
        // none.
        EXPECT_EQ(k.Where, k.ok() ? Focus::None : Focus::Quantity);
    }
}

TEST(ToolStockRules, ScrapAndLoss)
{
    // Operation 3 words the messages for scrapping and 4 for losing. The rows without staff carry
    // a valid quantity, so only the staff check can refuse them. The whole row may go (5 of 5),
    // but 5.5 of 5 may not.
    const struct
    {
        int operation;
        const char* staff;
        double quantity, row;
        const char* message;
        Focus where;
    } cases[] = {
        {3, "", 1, 5, "工具报废责任人不能为空!", Focus::Staff},
        {4, "  ", 1, 5, "工具丢失责任人不能为空!", Focus::Staff},
        {3, "E1", 0, 5, "工具报废数量不能小于或等于零!", Focus::Quantity},
        {4, "E1", -2, 5, "工具丢失数量不能小于或等于零!", Focus::Quantity},
        {3, "E1", 5.5, 5, "工具报废数量不能大于工具总数量!", Focus::Quantity},
        {3, "E1", 5, 5, "", Focus::None},
        {4, "E1", 2, 5, "", Focus::None},
    };
    for (const auto& c : cases) {
        const Check k = CheckScrapLose(c.operation, QString::fromUtf8(c.staff), c.quantity, c.row);
        EXPECT_EQ(k.Message, QString::fromUtf8(c.message)) << c.operation << " " << c.quantity;
        EXPECT_EQ(k.Where, c.where) << c.message;
    }
}

TEST(ToolStockRules, ReferenceTakenInProportion)
{
    // The reference leaves in the ratio taken / row: 10 * 2 / 5 = 4, and taking all 5 takes all
    // 10. A row quantity of 0 gives no ratio, so the full reference of 7 is expected.
    const struct
    {
        double reference, row, taken, expect;
    } cases[] = {{10, 5, 2, 4}, {10, 5, 5, 10}, {3, 3, 1, 1}, {7, 0, 0, 7}, {0, 4, 1, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TakenReference(c.reference, c.row, c.taken), c.expect) << c.reference << "/" << c.row << "/" << c.taken;
}

TEST(ToolStockRules, CompanyGuards)
{
    // Operator 00000 passes the first guard for another company such as 00002, but the second
    // guard ignores the operator and compares the filter with the own company 00001, so sending is
    // still refused.
    const struct
    {
        const char *op, *filter;
        bool first, send;
    } cases[] = {
        {"00001", "00001", true, true},  {"00001", "00002", false, false}, {"00001", "", false, false},
        {"00000", "00002", true, false}, {"00000", "", true, false},       {"00000", "00001", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MayChangeCompany(QLatin1String(c.op), QLatin1String(c.filter), QStringLiteral("00001")), c.first) << c.op << c.filter;
        EXPECT_EQ(MaySendForCompany(QLatin1String(c.filter), QStringLiteral("00001")), c.send) << c.op << c.filter;
    }
    EXPECT_EQ(AddRefusal(-130), QStringLiteral("此种商品不可以使用参考数量功能！"));
    EXPECT_EQ(AddRefusal(-1), QStringLiteral("保存数据失败，请检查网络是否正确连接。"));
}

// Item 24 off: no reference box, and the dialog 25 pixels less tall with what stood below moved up.
TEST(ToolStockRules, AddDialogWithoutReferenceQuantities)
{
    // The setting must be in place before each dialog is constructed. The first dialog keeps its
    // full height after the switch to false, so the layout is fixed at construction.
    SysConfigCache[24] = true;
    TfrmInsertToolStockMaintain with(QStringLiteral("0"));
    SysConfigCache[24] = false;
    TfrmInsertToolStockMaintain without(QStringLiteral("0"));
    EXPECT_EQ(with.size(), QSize(398, 318));
    EXPECT_EQ(without.size(), QSize(398, 293));
    // Neither dialog has been shown, so isVisible would be false for both; isHidden tells an
    // explicitly hidden box from one merely not shown yet.
    EXPECT_FALSE(with.Edit7->isHidden());
    EXPECT_TRUE(without.Edit7->isHidden());
    EXPECT_TRUE(without.Label7->isHidden());
    for (auto [a, b] : {std::pair<QWidget*, QWidget*>{with.btnOK, without.btnOK}, {with.btnCancel, without.btnCancel},
                        {with.Label8, without.Label8}, {with.Edit8, without.Edit8}})
        EXPECT_EQ(a->y() - b->y(), 25) << a->objectName().toStdString();
    // Edit6 must stay where it is; only what stood below the reference row moves up.
    EXPECT_EQ(with.Edit6->y(), without.Edit6->y());
    EXPECT_EQ(without.Edit9->text(), without.Edit4->text());
    EXPECT_EQ(without.Edit9->text(), seam::now().date().toString(QStringLiteral("yyyy-MM-dd")));
    shot(&with, "toolstock-add.png");
    shot(&without, "toolstock-add-noref.png");
}

// The dialogs' OK: a refused entry keeps them open with the message; a good one closes them.
TEST(ToolStockRules, DialogsOk)
{
    seam::scriptModal(true);
    SysConfigCache[24] = true;
    {
        TfrmInsertToolStockMaintain d(QStringLiteral("0"));
        d.Edit6->setText(QStringLiteral("-2"));
        // The answer is queued before the click because the message box is raised and answered
        // inside btnOKClick.
        seam::queueAnswer(QStringLiteral("myok"));
        d.btnOKClick();
        EXPECT_NE(d.result(), QDialog::Accepted);
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].text, QStringLiteral("【工具数量】不允许为负数!"));
        d.Edit6->setText(QStringLiteral("3"));
        d.Edit7->setText(QStringLiteral("1.5"));
        d.Edit5->setText(QStringLiteral(" B7 "));
        // The same dialog accepts the corrected entry, so a refusal leaves it usable. No answer is
        // queued, as a valid entry asks nothing.
        d.btnOKClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(d.Tool.Quantity, 3);
        EXPECT_DOUBLE_EQ(d.Tool.ReferQuantity, 1.5);
        EXPECT_EQ(d.Tool.BlockNumber, QStringLiteral("B7"));
        // The buttons never take Enter from a box.
        EXPECT_FALSE(d.btnOK->autoDefault() || d.btnCancel->autoDefault() || d.btnCancel->isDefault());
    }
    {
        // Operation 4 selects the wording for a loss, and 5 is the row's quantity, the most that
        // can be taken.
        TfrmToolStockUselessAndLose d(QStringLiteral("五金店"), QStringLiteral("扳手"), 4, 5);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("工具丢失"));
        EXPECT_EQ(d.Label8->text(), QStringLiteral("丢失日期："));
        EXPECT_EQ(d.Label6->text(), QStringLiteral("丢失数量："));
        EXPECT_FALSE(d.Edit1->isEnabled());
        EXPECT_EQ(d.Edit2->text(), QStringLiteral("扳手"));
        shot(&d, "toolstock-lose.png");
        d.Edit6->setText(QStringLiteral("5"));
        seam::queueAnswer(QStringLiteral("myok"));
        d.btnOKClick();
        EXPECT_NE(d.result(), QDialog::Accepted);
        // value(0) yields a default entry if nothing was asked, so the comparison fails instead of
        // reading past the end.
        EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("工具丢失责任人不能为空!"));
        // The staff check reads the id in Taken, so setting it there is enough to let the second
        // click pass.
        d.Taken.StaffID = QStringLiteral("E1");
        d.btnOKClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(d.Taken.Quantity, 5);
    }
    seam::scriptModal(false);
}
