// The expression editor and its pickers, and the designer's insert commands that use them.
#include "LxDesigner.h"
#include "LxExprForm.h"
#include "LxReportCtrl.h"
#include "LxSheetController.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
// Runs the expression editor and its pickers without a user. A test stores a callback with pick
// and queues an accept or cancel answer, then makes the call that opens the dialog; the callback
// fills in the form and the queued answer closes it. The handler, the queue and the modal
// scripting belong to the seam namespace and not to the fixture, so TearDown has to reset them
// between tests.
struct Expr : ::testing::Test
{
    // Declared before r, so it is destroyed after it; r is given only the raw pointer.
    std::unique_ptr<TClientDataSet> ds;
    TLxReport r;
    void SetUp() override
    {
        InstallReport();
        seam::scriptModal(true);
        ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("d"));
        ds->AddFieldDef(QStringLiteral("数量"), TFieldType::Float);
        ds->AddFieldDef(QStringLiteral("单价"), TFieldType::Float);
        ds->CreateDataSet();
        r.DataSets()->AddDataSet(QStringLiteral("明细数据1"), ds.get());
        // Both names lead to the same data set, so only the prefix of a picked field tells which
        // list was chosen.
        r.DataSets()->AddDataSet(QStringLiteral("明细数据2"), ds.get());
        r.Variants()->SetValue(QStringLiteral("单位"), QStringLiteral("公司"));
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
    }
    // Answers every picker: `fn` works on the form, then OK.
    void pick(const std::function<void(QDialog&)>& fn)
    {
        // fn is captured by value because the handler runs after pick has returned, when the
        // caller's temporary function is gone. It stays installed until the next pick or TearDown.
        seam::onAsk([fn](const seam::ModalRequest& q) {
            if (auto* d = qobject_cast<QDialog*>(q.extra.value(QStringLiteral("form")).value<QObject*>()))
                fn(*d);
        });
    }
};
}

TEST(BuildCall, EmptyMiddleArgumentKeepsItsPlace)
{
    // Trailing empty arguments are dropped, but one with a value after it keeps its slot: a,
    // empty, c gives two commas, while a, empty, empty gives just RoundTo(a).
    const struct { QStringList args; const char* call; } cases[] = {
        {{"单价", "2", ""}, "RoundTo(单价, 2)"},
        {{"a", "", "c"}, "RoundTo(a, , c)"},
        {{"", "", ""}, "RoundTo()"},
        {{"a", "", ""}, "RoundTo(a)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LxBuildCall(QStringLiteral("RoundTo"), c.args), QString::fromUtf8(c.call));
}

TEST_F(Expr, FieldPickerRemembersTheListAndInsertsWithABlank)
{
    pick([](QDialog& d) {
        auto* f = qobject_cast<TLxPickerForm*>(&d);
        ASSERT_TRUE(f);
        f->CategoryLB->setCurrentRow(1);
        f->FieldLB->setCurrentRow(0);
    });
    seam::queueAnswer(true);
    EXPECT_EQ(LxPickField(&r), QStringLiteral("明细数据2.数量"));
    pick([](QDialog& d) {
        auto* f = qobject_cast<TLxPickerForm*>(&d);
        EXPECT_EQ(f->CategoryLB->currentRow(), 1);   // remembered
        // Only the field row is set here, so the prefix in the result comes from the list chosen
        // in the previous dialog.
        f->FieldLB->setCurrentRow(1);
    });
    TLxExprForm e(&r);
    seam::queueAnswer(true);
    e.ExprMemo->clear();
    e.InsertPicked(LxPickField(&r));
    EXPECT_EQ(e.ExprMemo->toPlainText(), QStringLiteral("明细数据2.单价"));
    e.InsertOperator(QStringLiteral("*"));
    e.InsertPicked(QStringLiteral("2"));
    // The first pick went into an empty memo and got no leading blank; after the operator, two
    // blanks come before the 2.
    EXPECT_EQ(e.ExprMemo->toPlainText(), QStringLiteral("明细数据2.单价*  2"));
}

TEST_F(Expr, VariablePickerNeedsASelection)
{
    pick([](QDialog& d) {
        auto* f = qobject_cast<TLxPickerForm*>(&d);
        EXPECT_TRUE(f->R1->isChecked());
        EXPECT_EQ(f->FieldLB->count(), 1);
        // Row -1 clears the selection, so even an accepted dialog returns an empty string.
        f->FieldLB->setCurrentRow(-1);
    });
    seam::queueAnswer(true);
    EXPECT_EQ(LxPickVariable(&r), QString());
}

TEST_F(Expr, EditorReturnsNothingOnCancel)
{
    seam::queueAnswer(false);
    EXPECT_EQ(LxEditExpression(QStringLiteral("1+1"), &r), QString());
    seam::queueAnswer(true);
    EXPECT_EQ(LxEditExpression(QStringLiteral("1+1"), &r), QStringLiteral("1+1"));
}

TEST_F(Expr, DesignerInsertsAFieldAndAnExpression)
{
    TLxReport doc;
    doc.DataSets()->AddDataSet(QStringLiteral("明细数据1"), ds.get());
    TfrmDesignel f;
    f.OpenReport(&doc);
    f.Sheet()->Sheet().SelectCell(doc.GetCell(0, 0));
    pick([](QDialog& d) {
        if (auto* p = qobject_cast<TLxPickerForm*>(&d))
            p->FieldLB->setCurrentRow(0);
    });
    seam::queueAnswer(true);
    f.Run(QStringLiteral("N38"));
    EXPECT_EQ(doc.GetCell(0, 0)->Text, QStringLiteral("'明细数据1.数量"));
    pick([](QDialog& d) {
        if (auto* e = qobject_cast<TLxExprForm*>(&d)) {
            // The editor opens with the cell's text minus its leading apostrophe; accepting stores
            // the new text behind an equals sign.
            EXPECT_EQ(e->ExprMemo->toPlainText(), QStringLiteral("明细数据1.数量"));
            e->ExprMemo->setPlainText(QStringLiteral("明细数据1.数量*2"));
        }
    });
    seam::queueAnswer(true);
    f.Run(QStringLiteral("N41"));
    EXPECT_EQ(doc.GetCell(0, 0)->Text, QStringLiteral("=明细数据1.数量*2"));
    // Each of the two inserts counts as one undo step.
    EXPECT_EQ(f.Core().UndoCount(), 2);
    f.OpenReport(nullptr);
}

TEST_F(Expr, EditorInsertsAFunctionCall)
{
    TLxExprForm e(&r);
    e.ExprMemo->setPlainText(QStringLiteral("1 +"));
    // setPlainText leaves the cursor at the start, where the call would land before the 1.
    e.ExprMemo->moveCursor(QTextCursor::End);
    pick([](QDialog& d) {
        if (auto* f = qobject_cast<TLxGetFuncForm*>(&d))
            f->SelectFunction(QStringLiteral("Date"));
    });
    seam::queueAnswer(true);
    e.findChild<QPushButton*>(QStringLiteral("InsFuncBtn"))->click();
    EXPECT_EQ(e.ExprMemo->toPlainText(), QStringLiteral("1 + Date()"));
}
