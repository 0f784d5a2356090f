// Result codes: success is silent, each failure shows its own text (or the generic one with the
// number), -109 is silent.
#include "uResultCode.h"
#include "uSeams.h"
#include <gtest/gtest.h>

// Every failing code must raise exactly one box with title 提示信息 and the single button myok, and
// CheckResultCode must return false for it. Codes without a text of their own append their number
// to the generic one, so -150 ends in "错误代码:-150". Codes -102 and -101 share the texts of -1 and
// -2.
TEST(ResultCode, MessagesByCode)
{
    const QString generic = QStringLiteral("系统操作数据库失败，错误代码:");
    const QList<QPair<int, QString>> cases = {
        {-1, QStringLiteral("数据库未能查询到符合条件的记录！")},
        {-2, QStringLiteral("数据库查询数据失败，请再试一次！")},
        {-102, QStringLiteral("数据库未能查询到符合条件的记录！")},
        {-101, QStringLiteral("数据库查询数据失败，请再试一次！")},
        {-108, QStringLiteral("初次使用，请先添加数据!")},
        {-200, QStringLiteral("此记录为总部基本信息，不能进行此操作！")},
        {-8, QStringLiteral("收付款金额不等！")},
        {-150, generic + QStringLiteral("-150")},
        {-201, generic + QStringLiteral("-201")},
        {-250, generic + QStringLiteral("-250")},
        {-3, generic + QStringLiteral("-3")},
    };
    seam::scriptModal(true);
    for (const auto& [code, text] : cases) {
        // The answer has to be queued before the call, because the box is asked inside
        // CheckResultCode.
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_FALSE(CheckResultCode(code));
        const auto asked = seam::takeAsked();
        // Must be an ASSERT: the next lines read asked[0], which an empty list does not have.
        ASSERT_EQ(asked.size(), 1) << code;
        EXPECT_EQ(asked[0].text, text) << code;
        EXPECT_EQ(asked[0].title, QStringLiteral("提示信息"));
        EXPECT_EQ(asked[0].buttons, QStringLiteral("myok"));
    }
    // No answer is queued from here on. The one takeAsked further down covers these codes as well
    // as -109.
    for (int ok : {0, 1, 123456}) {
        EXPECT_TRUE(CheckResultCode(ok));
    }
    EXPECT_FALSE(CheckResultCode(-109));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    seam::scriptModal(false);
}
