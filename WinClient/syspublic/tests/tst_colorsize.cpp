// Colour and size groups of a ware: its groups with their sizes, the members of its group as a
// dataset (any group or a given one), the largest group and a group's only member.
#include "ClientDataSet.h"
#include "LookupFixture.h"
#include "uSysPublic_ColorSize.h"

using ColorSizeTest = LookupFixture;

TEST_F(ColorSizeTest, GroupsOfAWare)
{
    QString g;
    int n = -1;
    ASSERT_TRUE(GetWareColorGroup(QStringLiteral("0000100001"), g, n));
    EXPECT_EQ(g, QStringLiteral("CG1"));
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(GetWareSizeGroup(QStringLiteral("0000100002"), g, n));
    EXPECT_EQ(g, QString());
    EXPECT_EQ(n, 0);
}

TEST_F(ColorSizeTest, MemberDataSets)
{
    auto ds = OpenWareSizeDataSet(QStringLiteral("0000100001"), QStringLiteral("99999"));
    ASSERT_TRUE(ds);
    ASSERT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("LongName"))->AsString(), QStringLiteral("S"));
    ds->Next();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("LongName"))->AsString(), QStringLiteral("M"));
    EXPECT_TRUE(OpenWareColorDataSet(QStringLiteral("0000100001"), QStringLiteral("CG1")));
    EXPECT_FALSE(OpenWareColorDataSet(QStringLiteral("0000100001"), QStringLiteral("CG2")));
}

TEST_F(ColorSizeTest, LargestAndSingle)
{
    EXPECT_EQ(GetMaxSizeCount(), 2);
    EXPECT_EQ(GetMaxColorCount(), 2);
    QString id = QStringLiteral("x"), name = QStringLiteral("y");
    EXPECT_FALSE(GetSingleSize(QStringLiteral("SG1"), id, name));
    EXPECT_EQ(id + name, QString());
    EXPECT_TRUE(GetSingleSize(QStringLiteral("SG2"), id, name));
    EXPECT_EQ(id, QStringLiteral("S1"));
    EXPECT_EQ(name, QStringLiteral("S"));
    sql(QStringLiteral("DELETE FROM AAAAAEA"));
    EXPECT_EQ(GetMaxSizeCount(), 0);
}
