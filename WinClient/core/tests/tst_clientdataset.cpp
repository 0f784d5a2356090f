// Client datasets on their own: field conversions, navigation, Locate, IndexFieldNames sorting and
// the Filter expressions forms use, the data module's after-close reset, and fields found by name
// in any case when two names differ only in case and after the fields change.
#include "ClientDataSet.h"
#include "uDataModule.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

// Builds a four-row local table used by several tests below: two top rows under ParentID 00000,
// the first with two children, which its NodeSum of 2 counts. The rows stay in the order appended,
// and the RecNo, sorting and filter expectations rest on that order and on these exact values, so
// changing a row here means rechecking them.
std::unique_ptr<TClientDataSet> makeWares()
{
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("Wares"));
    ds->AddFieldDef(QStringLiteral("SelfID"), TFieldType::String, 25);
    ds->AddFieldDef(QStringLiteral("ParentID"), TFieldType::String, 25);
    ds->AddFieldDef(QStringLiteral("NodeSum"), TFieldType::Integer);
    ds->AddFieldDef(QStringLiteral("数量"), TFieldType::Float);
    ds->AddFieldDef(QStringLiteral("LongName"), TFieldType::String, 60);
    // The fields must be defined before this call and the rows appended after it; AppendRecord
    // takes its values in the order the fields were added.
    ds->CreateDataSet();
    ds->AppendRecord({QStringLiteral("00001"), QStringLiteral("00000"), 2, 0.0, QStringLiteral("配件")});
    ds->AppendRecord({QStringLiteral("0000100001"), QStringLiteral("00001"), 0, 5.0, QStringLiteral("机油滤清器")});
    ds->AppendRecord({QStringLiteral("0000100002"), QStringLiteral("00001"), 0, 0.0, QStringLiteral("Air Filter")});
    // The quantity here is Null, not 0 as in the first and third rows, so the tests can tell a
    // missing number from a stored zero.
    ds->AppendRecord({QStringLiteral("00002"), QStringLiteral("00000"), 0, QVariant(), QStringLiteral("O'Brien 轮胎")});
    return ds;
}

// Collects the SelfID of the visible records in their current order, so one comparison checks both
// filtering and sorting. It moves the cursor: afterwards the dataset stands at Eof and the
// caller's position is lost.
QStringList ids(TClientDataSet& ds)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(QStringLiteral("SelfID"))->AsString();
    return out;
}

} // namespace

TEST(ClientDataSet, FieldConversions)
{
    auto ds = makeWares();
    ds->First();
    // The second record, 0000100001, is the one row with a quantity other than zero or Null: 5.0,
    // which reads as the text 5 without a decimal part.
    ds->Next();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("selfid"))->AsString(), QStringLiteral("0000100001"));   // any case
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("数量"))->AsFloat(), 5.0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("数量"))->AsInteger(), 5);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("数量"))->AsString(), QStringLiteral("5"));
    // The last record's quantity is Null. It reads as 0.0 and as empty text, so IsNull is what
    // tells it from a real zero.
    ds->Last();
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("数量"))->IsNull());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("数量"))->AsFloat(), 0.0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("数量"))->AsString(), QString());
    // The two look-ups differ on a missing name: FieldByName throws, while FindField answers
    // nullptr and leaves the check to its caller.
    EXPECT_THROW(ds->FieldByName(QStringLiteral("NoSuchField")), EDatabaseError);
    EXPECT_EQ(ds->FindField(QStringLiteral("NoSuchField")), nullptr);
}

// A name finds the first field it matches regardless of case, whichever spelling is asked, with
// spaces around it ignored; new fields are found by their own names, old ones no more.
// Cells of fetched rows read as text straight from the packet read as the same cells turned into
// values do: texts (empty, Chinese, long), null, whole and fractional numbers near the edge where
// the 15 digits give way to an exponent, negative zero, integers and flags.
TEST(ClientDataSet, FetchedCellsReadAsTextAsTheirValuesDo)
{
    struct Cell
    {
        std::function<void(wire::PacketWriter&)> write;
        QString text;
    };
    // The edge of the 15 digits in numbers: 999999999999999 has exactly 15 and is written out,
    // while 1e15 would need 16 and becomes 1e+15. The position in this list is also the field
    // number, which the checks on fields 0, 1, 3 and 4 below depend on.
    const std::vector<Cell> cells = {
        {[](wire::PacketWriter& w) { w.text(QStringLiteral("机油滤清器")); }, QStringLiteral("机油滤清器")},
        {[](wire::PacketWriter& w) { w.text(QString()); }, QString()},
        {[](wire::PacketWriter& w) { w.text(QString(300, QLatin1Char('x'))); }, QString(300, QLatin1Char('x'))},
        {[](wire::PacketWriter& w) { w.null(); }, QString()},
        {[](wire::PacketWriter& w) { w.real(3); }, QStringLiteral("3")},
        {[](wire::PacketWriter& w) { w.real(-7); }, QStringLiteral("-7")},
        {[](wire::PacketWriter& w) { w.real(2.5); }, QStringLiteral("2.5")},
        {[](wire::PacketWriter& w) { w.real(0.1); }, QStringLiteral("0.1")},
        {[](wire::PacketWriter& w) { w.real(-0.0); }, QStringLiteral("0")},
        {[](wire::PacketWriter& w) { w.real(999999999999999.0); }, QStringLiteral("999999999999999")},
        {[](wire::PacketWriter& w) { w.real(1e15); }, QStringLiteral("1e+15")},
        {[](wire::PacketWriter& w) { w.real(123456.000001); }, QStringLiteral("123456.000001")},
        {[](wire::PacketWriter& w) { w.integer(-42); }, QStringLiteral("-42")},
        {[](wire::PacketWriter& w) { w.boolean(true); }, QStringLiteral("True")},
    };
    QList<wire::FieldDef> fields;
    // All fields are declared as String although the cells hold numbers, a flag and Null as well,
    // so the text has to follow what a cell holds and not the field's declared type.
    for (size_t i = 0; i < cells.size(); ++i)
        fields << wire::FieldDef{QStringLiteral("F%1").arg(i), wire::FieldType::String, 0};
    wire::PacketWriter w(fields);
    // Cells are written row after row in field order with no mark between rows. The 14 cells
    // written twice make 28, which the 14 fields divide into the two records expected below.
    for (int row = 0; row < 2; ++row)
        for (const Cell& c : cells)
            c.write(w);
    TClientDataSet ds(nullptr, QStringLiteral("Fetched"));
    ds.LoadPacket(wire::decodePacket(w.finish()));
    ASSERT_EQ(ds.RecordCount(), 2);
    for (ds.First(); !ds.Eof(); ds.Next())
        for (size_t i = 0; i < cells.size(); ++i) {
            // Nothing has been changed yet, so these reads come from the packet's cells and not
            // from values.
            EXPECT_EQ(ds.Fields(int(i))->AsString(), cells[i].text) << i;
            EXPECT_EQ(ds.Fields(int(i))->AsString().isEmpty(), ds.Fields(int(i))->DisplayText().isEmpty()) << i;
        }
    // Read like the row above: the same text is that text itself, shared; another is read anew.
    ds.Last();
    // The second text is the beginning of the first, so a comparison that stops at the end of the
    // shorter one would wrongly take them for equal.
    const QString above = QStringLiteral("机油滤清器"), other = QStringLiteral("机油");
    const QString same = ds.Fields(0)->AsStringLike(above);
    EXPECT_EQ(same, above);
    // Equal characters alone would not show sharing. QString copies share their buffer, so the
    // same data address means no new text was made.
    EXPECT_EQ(same.constData(), above.constData());
    EXPECT_EQ(ds.Fields(0)->AsStringLike(other), above);
    EXPECT_EQ(ds.Fields(4)->AsStringLike(QStringLiteral("4")), QStringLiteral("3"));
    EXPECT_EQ(ds.Fields(3)->AsStringLike(other), QString());
    // Once changed, the rows are values and read the same.
    ds.First();
    // The first write makes setCell turn the whole packet into values, not just this cell. The
    // reads that follow therefore take the other path through cell() and must still give the same
    // texts.
    ds.Fields(1)->SetValue(QStringLiteral("改"));
    EXPECT_EQ(ds.Fields(1)->AsString(), QStringLiteral("改"));
    const QString changed = QStringLiteral("改");
    EXPECT_EQ(ds.Fields(1)->AsStringLike(changed).constData(), changed.constData());
    // Starts at 2 because field 1 no longer holds its original text.
    for (size_t i = 2; i < cells.size(); ++i)
        EXPECT_EQ(ds.Fields(int(i))->AsString(), cells[i].text) << i;
}

// A cell read like another text answers exactly what AsString does, and that other text itself
// when the two are equal: texts of every UTF-8 length (CJK, a character outside the BMP, ASCII)
// against equal, shorter, longer and nearly equal texts, bytes that are no UTF-8, numbers against
// their digits and others.
TEST(ClientDataSet, ACellReadLikeAnotherTextIsWhatItReads)
{
    // Four bytes in UTF-8 but two UTF-16 units in a QString, so neither byte counts nor character
    // counts can be compared one to one.
    const QString far = QString::fromUtf8("\xF0\x9F\x94\xA7"); // a character outside the BMP
    const QStringList texts{QStringLiteral("机油滤清器"), QStringLiteral("B1"), QStringLiteral("é-2"), far + QStringLiteral("扳手"),
                            QStringLiteral("往来单位12"), QString()};
    QList<wire::FieldDef> fields;
    // Six fields more than there are texts, for the four numbers and two malformed texts written
    // after them. All 12 cells form a single row.
    for (int i = 0; i < texts.size() + 6; ++i)
        fields << wire::FieldDef{QStringLiteral("F%1").arg(i), wire::FieldType::String, 0};
    wire::PacketWriter w(fields);
    for (const QString& t : texts)
        w.text(t);
    w.real(5);
    w.real(-12);
    w.real(2.5);
    w.integer(9007199254);
    w.textUtf8("ab\xE6\x9Cx", 5);   // a character cut short
    w.textUtf8("\xC0\xAF\xE6\x9C\xBA", 5); // an overlong form before a good one
    TClientDataSet ds(nullptr, QStringLiteral("Fetched"));
    ds.LoadPacket(wire::decodePacket(w.finish()));
    ds.First();
    // Near misses for the cells above: one character short, one too many, or the same length with
    // a different last character. The digits do the same, with 12 against -12 and 50 against 5. A
    // null and an empty string are both here because they compare equal but are different objects.
    QStringList likes{QString(), QStringLiteral(""), QStringLiteral("机油滤清"), QStringLiteral("机油滤清器器"), QStringLiteral("机油滤清噐"),
                      QStringLiteral("B2"), QStringLiteral("B"), QStringLiteral("é-3"), QStringLiteral("e-2"), far, far + QStringLiteral("扳"),
                      QString::fromUtf8("\xF0\x9F\x94\xA8") + QStringLiteral("扳手"), QStringLiteral("往来单位13"), QStringLiteral("5"),
                      QStringLiteral("-12"), QStringLiteral("12"), QStringLiteral("2.5"), QStringLiteral("9007199254"), QStringLiteral("50")};
    likes += texts;
    for (int f = 0; f < ds.FieldCount(); ++f) {
        const QString plain = ds.Fields(f)->AsString();
        // The extra text is built from the characters, which makes a separate buffer. Each cell
        // thus meets at least one equal text, and a shared address can only come from that text,
        // not from the earlier read.
        for (const QString& like : likes + QStringList{QString(plain.constData(), plain.size())}) {
            const QString read = ds.Fields(f)->AsStringLike(like);
            EXPECT_EQ(read, plain) << f << " like " << like.toStdString();
            // Sharing is required just when the texts are equal; for a different text the
            // comparison with the plain read above is the whole check.
            if (read == like) {
                EXPECT_EQ(read.constData(), like.constData()) << f << " like " << like.toStdString() << " is not shared";
            }
        }
    }
    // The loop compares two ways of reading with each other, so both could be wrong alike. These
    // fixed texts pin down the numbers; fields 6, 7 and 9 follow the six texts.
    EXPECT_EQ(ds.Fields(texts.size())->AsString(), QStringLiteral("5"));
    EXPECT_EQ(ds.Fields(texts.size() + 1)->AsString(), QStringLiteral("-12"));
    EXPECT_EQ(ds.Fields(texts.size() + 3)->AsString(), QStringLiteral("9007199254"));
}

TEST(ClientDataSet, FieldsFoundByNameInAnyCase)
{
    TClientDataSet ds(nullptr, QStringLiteral("Rows"));
    // The first three names are the same apart from case, so the field added first must win, even
    // when a later one is spelled exactly as asked.
    for (const char* name : {"Memo", "MEMO", "memo", "Qty", "Straße"})
        ds.AddFieldDef(QString::fromUtf8(name), TFieldType::String, 20);
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("4"), QStringLiteral("s")});
    struct Case
    {
        const char* asked;
        const char* found;   // nullptr: no field
    };
    // A name has to match as a whole: Mem and the empty name find nothing. STRASSE does not find
    // Straße, since ß is not taken for SS, while straße differs only in the case of its first
    // letter.
    const Case cases[] = {
        {"Memo", "first"}, {"MEMO", "first"}, {"memo", "first"}, {"mEmO", "first"}, {" Memo ", "first"},
        {"qty", "4"},      {"QTY", "4"},      {"STRASSE", nullptr}, {"straße", "s"}, {"Mem", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        const TField* f = ds.FindField(QString::fromUtf8(c.asked));
        if (!c.found)
            EXPECT_EQ(f, nullptr) << c.asked;
        else
            EXPECT_EQ(f ? f->AsString() : QStringLiteral("(none)"), QString::fromUtf8(c.found)) << c.asked;
    }
    // The look-ups above have filled the name index, so clearing the fields has to make it out of
    // date. The next look-up then runs on an empty field list, and adding fields must renew the
    // index once more.
    ds.ClearFieldDefs();
    EXPECT_EQ(ds.FindField(QStringLiteral("Memo")), nullptr);
    ds.AddFieldDef(QStringLiteral("Price"), TFieldType::String, 20);
    ds.AddFieldDef(QStringLiteral("memo"), TFieldType::String, 20);
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("9"), QStringLiteral("new")});
    // memo was found at position 0 before and is now at position 1; an index kept from the old
    // fields would give 9 here.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("MEMO"))->AsString(), QStringLiteral("new"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("price"))->AsString(), QStringLiteral("9"));
    EXPECT_EQ(ds.FindField(QStringLiteral("Qty")), nullptr);
}

TEST(ClientDataSet, NavigationAndLocate)
{
    auto ds = makeWares();
    EXPECT_EQ(ds->RecordCount(), 4);
    ds->First();
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ids(*ds).size(), 4);
    EXPECT_TRUE(ds->Eof());

    // The walk above left the cursor at Eof, so finding the third record shows that Locate does
    // not search onwards from the current position.
    EXPECT_TRUE(ds->Locate(QStringLiteral("LongName"), QStringLiteral("air filter"), loCaseInsensitive));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SelfID"))->AsString(), QStringLiteral("0000100002"));
    // Key fields are separated by semicolons and matched with the list's values in order. Record 1
    // also has ParentID 00000 but its NodeSum is 2, so the match is record 4.
    EXPECT_TRUE(ds->Locate(QStringLiteral("ParentID;NodeSum"), QVariantList{QStringLiteral("00000"), 0}));
    EXPECT_EQ(ds->RecNo(), 4);
    // With loPartialKey the value need only begin the field's text. Both children begin with
    // 000010000, and the first in the current order, record 2, is taken.
    EXPECT_TRUE(ds->Locate(QStringLiteral("SelfID"), QStringLiteral("000010000"), loPartialKey));
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_FALSE(ds->Locate(QStringLiteral("SelfID"), QStringLiteral("99999")));
}

TEST(ClientDataSet, IndexFieldNamesSortsStably)
{
    auto ds = makeWares();
    ds->SetIndexFieldNames(QStringLiteral("NodeSum"));
    // Three rows tie on NodeSum 0 and must keep the order they were appended in; 00001 with its 2
    // comes last.
    EXPECT_EQ(ids(*ds), (QStringList{"0000100001", "0000100002", "00002", "00001"}));
    ds->SetIndexFieldNames(QStringLiteral("ParentID;LongName"));
    // Both top rows share ParentID 00000, so the second key decides: O'Brien sorts before the
    // Chinese name. Clearing the names afterwards brings back the stored order.
    EXPECT_EQ(ids(*ds).first(), QStringLiteral("00002"));
    ds->SetIndexFieldNames(QString());
    EXPECT_EQ(ids(*ds).first(), QStringLiteral("00001"));
}

TEST(ClientDataSet, FilterExpressions)
{
    // Each expression is paired with the SelfIDs it lets through, in stored order. A Null quantity
    // passes neither <> 0 nor > 1; IS NULL finds it. LIKE '00001%' also matches 00001 itself. In
    // the number comparisons 0000100001 reads as 100001 and passes SelfID > 1.5, while 00001 reads
    // as 1 and does not.
    const QList<QPair<QString, QStringList>> cases = {
        {QStringLiteral("ParentID LIKE '00001%' AND NodeSum = 0"), {"0000100001", "0000100002"}},
        {QStringLiteral("[数量] <> 0"), {"0000100001"}},
        {QStringLiteral("数量 > 1"), {"0000100001"}},
        {QStringLiteral("nodesum=2 or LongName='Air Filter'"), {"00001", "0000100002"}},
        {QStringLiteral("NOT (NodeSum = 0)"), {"00001"}},
        {QStringLiteral("LongName = 'O''Brien 轮胎'"), {"00002"}},
        {QStringLiteral("[数量] IS NULL"), {"00002"}},
        {QStringLiteral("SelfID IN ('00001', '00002')"), {"00001", "00002"}},
        {QStringLiteral("LongName LIKE '%滤%'"), {"0000100001"}},
        {QStringLiteral("SelfID = '00001' AND (NodeSum > 0 OR 数量 < -1)"), {"00001"}},
        // A code against a bare number (a class tree's filter) is compared as the number it reads.
        {QStringLiteral("ParentID=00001"), {"0000100001", "0000100002"}},
        {QStringLiteral("ParentID = 0"), {"00001", "00002"}},
        {QStringLiteral("SelfID > 1.5"), {"0000100001", "0000100002", "00002"}},
        {QStringLiteral("SelfID <= -0.5 OR SelfID = 2"), {"00002"}},
    };
    for (const auto& [expr, expected] : cases) {
        auto ds = makeWares();
        // Setting the expression and switching it on are separate steps, and switching it off
        // again must bring back all four records.
        ds->SetFilter(expr);
        ds->SetFiltered(true);
        EXPECT_EQ(ids(*ds), expected) << expr.toStdString();
        ds->SetFiltered(false);
        EXPECT_EQ(ds->RecordCount(), 4) << expr.toStdString();
    }
    auto ds = makeWares();
    // Errors surface when the expression is set, before any filtering: an unknown field, a text
    // without its closing quote, and a comparison without a right side.
    EXPECT_THROW(ds->SetFilter(QStringLiteral("NoField = 1")), EDatabaseError);
    EXPECT_THROW(ds->SetFilter(QStringLiteral("SelfID = 'open")), EDatabaseError);
    EXPECT_THROW(ds->SetFilter(QStringLiteral("SelfID = ")), EDatabaseError);
}

TEST(ClientDataSet, SharedAfterCloseResetsAllButVchDataSet)
{
    TDataModule1 dm;
    // Both datasets get the same parameter, filter and order, so a difference after Close comes
    // from how the data module treats them. The filter is set after CreateDataSet because an
    // unknown field name would throw.
    for (TClientDataSet* ds : {dm.QueryDataSet, dm.VchDataSet}) {
        ds->AddFieldDef(QStringLiteral("A"), TFieldType::String);
        ds->CreateDataSet();
        ds->Params.ParamByName(QStringLiteral("p")).Value = 1;
        ds->SetFilter(QStringLiteral("A = 'x'"));
        ds->SetFiltered(true);
        ds->SetIndexFieldNames(QStringLiteral("A"));
        ds->Close();
    }
    EXPECT_EQ(dm.QueryDataSet->Params.Count(), 0);
    EXPECT_FALSE(dm.QueryDataSet->Filtered());
    EXPECT_TRUE(dm.QueryDataSet->Filter().isEmpty());
    EXPECT_TRUE(dm.QueryDataSet->IndexFieldNames().isEmpty());
    EXPECT_EQ(dm.VchDataSet->Params.Count(), 1);
    EXPECT_TRUE(dm.VchDataSet->Filtered());
    EXPECT_EQ(dm.VchDataSet->Filter(), QStringLiteral("A = 'x'"));
    EXPECT_EQ(dm.VchDataSet->IndexFieldNames(), QStringLiteral("A"));
}

TEST(ClientDataSet, BookmarksAndDisplayLabels)
{
    auto ds = makeWares();
    ds->SetIndexFieldNames(QStringLiteral("LongName"));
    ds->First();
    ds->Next();
    // A bookmark is the index of the stored record, not RecNo, which is why it still leads to the
    // same row after the order changes.
    const TClientDataSet::TBookmark mark = ds->GetBookmark();
    const QString name = ds->FieldByName(QStringLiteral("LongName"))->AsString();
    ds->Last();
    EXPECT_TRUE(ds->GotoBookmark(mark));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("LongName"))->AsString(), name);
    // a bookmark survives another order; a record hidden by a filter cannot be reached
    ds->SetIndexFieldNames(QStringLiteral("SelfID"));
    EXPECT_TRUE(ds->GotoBookmark(mark));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("LongName"))->AsString(), name);
    ds->SetFilter(QStringLiteral("SelfID = '00002'"));
    ds->SetFiltered(true);
    // The filter leaves just the O'Brien row visible, so the bookmark should be valid exactly when
    // it marks that row. Written this way, the check does not depend on which row came second in
    // the LongName order.
    EXPECT_EQ(ds->BookmarkValid(mark), name == QStringLiteral("O'Brien 轮胎"));
    EXPECT_FALSE(ds->GotoBookmark(-1));
    // The caption falls back to the field name until one is set.
    TField* f = ds->FieldByName(QStringLiteral("NodeSum"));
    EXPECT_EQ(f->DisplayLabel(), QStringLiteral("NodeSum"));
    f->SetDisplayLabel(QStringLiteral("节点数"));
    EXPECT_EQ(f->DisplayLabel(), QStringLiteral("节点数"));
}
