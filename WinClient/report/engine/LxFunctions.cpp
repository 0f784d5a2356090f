// The built-in report functions: strings, mathematics, dates, aggregates over a data list,
// the system functions Cell and LineNo, and the capital-money texts.
#include "LxReport.h"
#include "LxSettings.h"
#include "LxToolUtils.h"
#include "CodePage.h"
#include "Rounding.h"
#include <QDate>
#include <cmath>

using namespace lxvar;

namespace {

// Registers the functions that cell expressions can call, each under a name with a handler that
// receives the report and up to three argument texts, not values. Plain functions go through the
// reg helpers, which calculate those texts with a copy of the report's parser and hand on the
// results. Aggregates keep the texts and calculate them again for every record they visit, feeding
// an Accumulator and then putting the dataset back where it was. Cell and LineNo read their
// arguments literally. Values that cannot be converted raise ELxExprError in the strict helpers,
// while some conversion functions answer 0 instead.
double roundCN(double x)
{
    // half away from zero on both sides (a negative value mirrors the positive one)
    const double t = std::trunc(x);
    // The sign is put back by the step of 1: -2.5 truncates to -2, differs by 0.5 and becomes -3,
    // just as 2.5 becomes 3.
    return std::fabs(x - t) >= 0.5 ? t + (x < 0 ? -1 : 1) : t;
}

// Text must be a whole integer, so "12.5" raises an error. Other values are rounded by nearbyint,
// which in the default mode sends halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4,
// unlike roundCN.
int toInt(const QVariant& v)
{
    if (IsText(v)) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw ELxExprError(QStringLiteral("\"%1\" 不是有效的整数").arg(v.toString()));
        return n;
    }
    return int(std::nearbyint(ToFloat(v)));
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (IsText(v)) {
        const QString t = v.toString().trimmed();
        // Each format has to match the entire text, so "2024-03-05 08:30" fails the first and is
        // read by the second. A date alone gets midnight.
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
            if (dt.isValid())
                return dt;
        }
        throw ELxExprError(QStringLiteral("\"%1\" 不是有效的日期").arg(t));
    }
    return FloatToDateTime(ToFloat(v));
}

// Reads the number at the start of a text and ignores what follows, so "12.5元" gives 12.5. Empty
// text, or text that does not start with a number, gives 0. A run that is collected but is no
// valid number, such as "1e2e3", raises an error.
double hzStrToFloat(const QString& s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return 0;
    int i = 0;
    QString run;
    if (i < t.size() && t[i] == '-')
        run += t[i++];
    const int start = i;
    bool dot = false;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            run += c;
        } else if (c == '.' && !dot) {
            dot = true;
            run += c;
        } else if ((c == 'e' || c == 'E') && i + 1 < t.size() &&
                   (t[i + 1] == '+' || t[i + 1] == '-' || (t[i + 1].isDigit() && t[i + 1].unicode() < 128))) {
            run += c;
            // The sign or digit after the exponent letter is taken in the same step, because a
            // sign would otherwise end the run. In "3e" nothing suitable follows, so the run stops
            // at 3.
            run += t[++i];
        } else {
            break;
        }
        ++i;
    }
    if (i == start || t[start] == 'e' || t[start] == 'E')
        return 0;
    bool ok = false;
    const double d = run.toDouble(&ok);
    if (!ok)
        throw ELxExprError(QStringLiteral("\"%1\" 不是有效的数值").arg(run));
    return d;
}

QString formatDate(QString f, const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    auto two = [](int v) { return QString::number(v).rightJustified(2, '0'); };
    // Longer patterns are replaced before their shorter forms, or "yyyy" would be used up as two
    // "yy". The inserted values are digits, so later passes cannot alter them. Here m is the month
    // and n the minute: for 5 March 2024, "yyyy-mm-dd" gives 2024-03-05 and "m/d" gives 3/5. These
    // letters are replaced wherever they occur in the format.
    f.replace(QStringLiteral("yyyy"), QString::number(d.year()).rightJustified(4, '0'));
    f.replace(QStringLiteral("yy"), two(d.year() % 100));
    f.replace(QStringLiteral("mm"), two(d.month()));
    f.replace(QStringLiteral("m"), QString::number(d.month()));
    f.replace(QStringLiteral("dd"), two(d.day()));
    f.replace(QStringLiteral("d"), QString::number(d.day()));
    f.replace(QStringLiteral("hh"), two(t.hour()));
    f.replace(QStringLiteral("h"), QString::number(t.hour()));
    f.replace(QStringLiteral("nn"), two(t.minute()));
    f.replace(QStringLiteral("n"), QString::number(t.minute()));
    f.replace(QStringLiteral("ss"), two(t.second()));
    f.replace(QStringLiteral("s"), QString::number(t.second()));
    return f;
}

// An accumulator per call: an aggregate inside an aggregate of the same kind has its own.
struct Accumulator
{
    // Has to stay the first member: aggregate() sets it through Accumulator{kind} and leaves the
    // rest at their defaults.
    enum Kind { Count, Sum, Avg, Max, Min, Get } kind;
    int count = 0;
    double sum = 0;
    QVariant value;
    void add(const QVariant& v)
    {
        switch (kind) {
        case Count: ++count; break;
        case Sum: if (!IsNull(v) && !ToText(v).isEmpty()) sum += ToFloat(v); break;
        // Null and empty values add nothing to the sum but still count as records: 10, Null and 20
        // average to 30 / 3 = 10.
        case Avg: ++count; if (!IsNull(v) && !ToText(v).isEmpty()) sum += ToFloat(v); break;
        case Max:
        case Min:
            if (IsNull(value)) {
                value = v;
            } else if (!IsNull(v) && !ToText(v).isEmpty()) {
                // Two texts are compared as strings, so "9" is bigger than "10"; any other pair is
                // compared as numbers.
                const bool bigger = IsText(v) && IsText(value) ? v.toString() > value.toString() : ToFloat(v) > ToFloat(value);
                const bool smaller = IsText(v) && IsText(value) ? v.toString() < value.toString() : ToFloat(v) < ToFloat(value);
                if ((kind == Max && bigger) || (kind == Min && smaller))
                    value = v;
            }
            break;
        // Keeps the first value that is not Null; later records do not change it.
        case Get: if (IsNull(value)) value = v; break;
        }
    }
    QVariant result() const
    {
        switch (kind) {
        case Count: return count;
        case Sum: return sum;
        // With no records the average is Null, whereas Count and Sum give 0.
        case Avg: return count > 0 ? QVariant(sum / count) : QVariant();
        default: return value;
        }
    }
};

// a1 names the data list. Without a condition a2 is the expression to accumulate; with one, a2 is
// the condition and a3 the expression. An unknown list, or a report without lists, gives Null
// rather than an error.
QVariant aggregate(TLxReport& rep, Accumulator::Kind kind, bool conditional, const QString& a1, const QString& a2,
                   const QString& a3)
{
    const QString table = a1.trimmed();
    TLxDataList* lists = rep.DataSets();
    TLxDataItem* item = nullptr;
    for (int i = 0; lists && i < lists->Count(); ++i) {
        TLxDataItem* it = lists->Items(i);
        // The display name and the dataset's object name both match, ignoring case, and the first
        // hit wins.
        if (it->DataSet() && (it->DispName().compare(table, Qt::CaseInsensitive) == 0 ||
                              it->DataSet()->objectName().compare(table, Qt::CaseInsensitive) == 0)) {
            item = it;
            break;
        }
    }
    if (!item)
        return QVariant();
    Accumulator acc{kind};
    // A copy, since the aggregate itself runs inside an expression and may meet further aggregates
    // in its arguments.
    TLxParser parser = rep.Parser;
    auto visit = [&] {
        if (conditional) {
            const QVariant c = parser.Calc(a2);
            // Only a numeric result equal to 1 admits the record; Null or any other number leaves
            // it out.
            if (!IsNull(c) && IsNumber(c) && ToFloat(c) == 1)
                acc.add(parser.Calc(a3));
        } else {
            acc.add(parser.Calc(a2));
        }
    };
    TClientDataSet* ds = item->DataSet();
    // A filtered list is walked through its kept records alone. The filter position is restored on
    // both the normal and the error path, because the surrounding expression goes on reading the
    // current record.
    if (item->IsFiltered()) {
        const int at = item->FilterIndex();
        try {
            for (item->First(); !item->Eof(); item->Next())
                visit();
        } catch (...) {
            item->GotoFiltered(at);
            throw;
        }
        item->GotoFiltered(at);
    } else {
        const int current = ds->GetBookmark();
        try {
            // A saved bookmark marks where the range begins; without one it starts at the first
            // record.
            if (item->HasSavedBookmark())
                item->GotoSavedBookmark();
            else
                ds->First();
            for (; !ds->Eof(); ds->Next()) {
                visit();
                // While the list is being iterated, the range ends with the record that was
                // current on entry, which gives running totals. The test follows visit(), so that
                // record is included: from the first record with the third current, records 1, 2
                // and 3 are added.
                if (item->Iterating && ds->GetBookmark() == current)
                    break;
            }
        } catch (...) {
            ds->GotoBookmark(current);
            throw;
        }
        ds->GotoBookmark(current);
    }
    return acc.result();
}

} // namespace

void LxRegisterFunctions()
{
    using A = Accumulator;
    struct Agg { const char* name; A::Kind kind; bool cond; };
    for (const Agg& g : {Agg{"count", A::Count, false}, Agg{"countIf", A::Count, true}, Agg{"sum", A::Sum, false},
                         Agg{"sumIf", A::Sum, true}, Agg{"avg", A::Avg, false}, Agg{"avgIf", A::Avg, true},
                         Agg{"max", A::Max, false}, Agg{"maxIf", A::Max, true}, Agg{"min", A::Min, false},
                         Agg{"minIf", A::Min, true}, Agg{"get", A::Get, false}, Agg{"getIf", A::Get, true}}) {
        const A::Kind kind = g.kind;
        const bool cond = g.cond;
        // kind and cond are captured by value, as the handler is called long after the loop
        // variable is gone.
        LxRegisterFunction(QString::fromLatin1(g.name), [kind, cond](TLxReport& r, const QString& a1, const QString& a2,
                                                                    const QString& a3) {
            return aggregate(r, kind, cond, a1, a2, a3);
        });
    }
    // Plain functions: the arguments are evaluated (last first) and passed on.
    using F1 = std::function<QVariant(const QVariant&)>;
    using F2 = std::function<QVariant(const QVariant&, const QVariant&)>;
    using F3 = std::function<QVariant(const QVariant&, const QVariant&, const QVariant&)>;
    auto reg0 = [](const char* n, std::function<QVariant()> f) {
        LxRegisterFunction(QString::fromLatin1(n), [f](TLxReport&, const QString&, const QString&, const QString&) { return f(); });
    };
    auto reg1 = [](const char* n, F1 f) {
        LxRegisterFunction(QString::fromLatin1(n), [f](TLxReport& r, const QString& a1, const QString&, const QString&) {
            // Each call works on its own parser copy, so nested function calls do not share one
            // parser object.
            TLxParser p = r.Parser;
            return f(p.Calc(a1));
        });
    };
    auto reg2 = [](const char* n, F2 f) {
        LxRegisterFunction(QString::fromLatin1(n), [f](TLxReport& r, const QString& a1, const QString& a2, const QString&) {
            TLxParser p = r.Parser;
            const QVariant v2 = p.Calc(a2);
            return f(p.Calc(a1), v2);
        });
    };
    auto reg3 = [](const char* n, F3 f) {
        LxRegisterFunction(QString::fromLatin1(n), [f](TLxReport& r, const QString& a1, const QString& a2, const QString& a3) {
            TLxParser p = r.Parser;
            const QVariant v3 = p.Calc(a3);
            const QVariant v2 = p.Calc(a2);
            return f(p.Calc(a1), v2, v3);
        });
    };
    reg3("SubStr", [](const QVariant& s, const QVariant& pos, const QVariant& len) -> QVariant {
        // Positions count from 1: SubStr("abcdef", 2, 3) gives "bcd". A start below 1 gives empty
        // text rather than being moved to 1.
        const int p = toInt(pos), n = toInt(len);
        return p < 1 || n <= 0 ? QString() : ToText(s).mid(p - 1, n);
    });
    reg3("SubStrByIndex", [](const QVariant& s, const QVariant& a, const QVariant& b) -> QVariant {
        // Both ends are inclusive, and a start below 1 is raised to 1: on "abcdef", 0 to 2 gives
        // "ab".
        const int from = std::max(1, toInt(a)), to = toInt(b);
        return to < from ? QString() : ToText(s).mid(from - 1, to - from + 1);
    });
    reg2("StrRight", [](const QVariant& s, const QVariant& n) -> QVariant { return LxStrRight(ToText(s), toInt(n)); });
    reg2("StrLeft", [](const QVariant& s, const QVariant& n) -> QVariant { const int k = toInt(n); return k <= 0 ? QString() : ToText(s).left(k); });
    reg1("Upper", [](const QVariant& s) -> QVariant {
        QString t = ToText(s);
        // Only the ASCII letters change case; everything else passes through.
        for (QChar& c : t) if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 32);
        return t;
    });
    reg1("Lower", [](const QVariant& s) -> QVariant {
        QString t = ToText(s);
        for (QChar& c : t) if (c >= 'A' && c <= 'Z') c = QChar(c.unicode() + 32);
        return t;
    });
    reg3("StrReplace", [](const QVariant& s, const QVariant& a, const QVariant& b) -> QVariant {
        const QString what = ToText(a);
        // An empty search text matches at every position in Qt, so it is caught here and the text
        // comes back unchanged.
        return what.isEmpty() ? ToText(s) : ToText(s).replace(what, ToText(b), Qt::CaseSensitive);
    });
    reg1("Space", [](const QVariant& n) -> QVariant { return LxSpace(toInt(n)); });
    // Counts GBK bytes, not characters: "中a" has length 3, while SubStr, StrLeft and Pos count it
    // as two.
    reg1("Len", [](const QVariant& s) -> QVariant { return int(EncodeGbk(ToText(s)).size()); });
    reg1("Trim", [](const QVariant& s) -> QVariant {
        QString t = ToText(s);
        int a = 0, b = int(t.size());
        while (a < b && t[a].unicode() <= 32) ++a;
        while (b > a && t[b - 1].unicode() <= 32) --b;
        return t.mid(a, b - a);
    });
    reg1("Str", [](const QVariant& v) -> QVariant { return ToText(v); });
    // indexOf answers -1 when nothing is found, so adding 1 gives 0 for that and a position from 1
    // otherwise.
    reg2("Pos", [](const QVariant& sub, const QVariant& s) -> QVariant { return int(ToText(s).indexOf(ToText(sub))) + 1; });
    reg1("INT", [](const QVariant& v) -> QVariant { return std::trunc(ToFloat(v)); });
    reg1("Round", [](const QVariant& v) -> QVariant { return roundCN(ToFloat(v)); });
    reg1("RoundCN", [](const QVariant& v) -> QVariant { return roundCN(ToFloat(v)); });
    reg2("RoundTo", [](const QVariant& x, const QVariant& n) -> QVariant {
        // n is the number of decimals and may be negative: 2.375 with 2 goes through 237.5 and 238
        // to 2.38, and 1270 with -2 through 12.7 and 13 to 1300.
        const double f = std::pow(10.0, toInt(n));
        return roundCN(ToFloat(x) * f) / f;
    });
    reg2("floor", [](const QVariant& x, const QVariant& n) -> QVariant {
        const double f = std::pow(10.0, toInt(n));
        // Cuts toward zero, also below zero: -2.75 with 1 decimal gives -2.7.
        return std::trunc(ToFloat(x) * f) / f;
    });
    reg2("power", [](const QVariant& a, const QVariant& b) -> QVariant { return std::pow(ToFloat(a), ToFloat(b)); });
    reg1("NZ", [](const QVariant& v) -> QVariant { return IsNull(v) ? QVariant(0.0) : v; });
    reg1("FloatToStr", [](const QVariant& v) -> QVariant { return lxvar::FloatToStr(ToFloat(v)); });
    // Unreadable text gives 0 here, where HZStrToFloat would still use a leading number.
    reg1("StrToFloat", [](const QVariant& v) -> QVariant { double d = 0; return TryStrToFloat(ToText(v), d) ? d : 0.0; });
    reg1("HZStrToFloat", [](const QVariant& v) -> QVariant { return hzStrToFloat(ToText(v)); });
    reg2("FormatFloat", [](const QVariant& f, const QVariant& v) -> QVariant { return FormatFloat(ToText(f), ToFloat(v)); });
    reg1("StrToInt", [](const QVariant& v) -> QVariant { bool ok = false; const int n = ToText(v).trimmed().toInt(&ok); return ok ? n : 0; });
    reg1("IntToStr", [](const QVariant& v) -> QVariant { return QString::number(toInt(v)); });
    reg0("Date", [] { return QVariant(QDateTime(QDate::currentDate(), QTime(0, 0))); });
    // Time, StrToTime and TimeOf put the same fixed date under the time, so their results differ
    // by time of day alone and can be compared.
    reg0("Time", [] { return QVariant(QDateTime(QDate(1899, 12, 30), QTime::currentTime())); });
    reg0("Now", [] { return QVariant(QDateTime::currentDateTime()); });
    reg1("StrToDate", [](const QVariant& v) -> QVariant { return QDateTime(toDateTime(v).date(), QTime(0, 0)); });
    reg1("StrToDateTime", [](const QVariant& v) -> QVariant { return toDateTime(v); });
    reg1("StrToTime", [](const QVariant& v) -> QVariant {
        const QString t = ToText(v).trimmed();
        QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (!tm.isValid()) tm = QTime::fromString(t, QStringLiteral("HH:mm"));
        if (!tm.isValid()) throw ELxExprError(QStringLiteral("\"%1\" 不是有效的时间").arg(t));
        return QDateTime(QDate(1899, 12, 30), tm);
    });
    reg2("FormatDate", [](const QVariant& f, const QVariant& d) -> QVariant { return formatDate(ToText(f), toDateTime(d)); });
    reg1("TimeOf", [](const QVariant& v) -> QVariant { return QDateTime(QDate(1899, 12, 30), toDateTime(v).time()); });
    reg1("DayOf", [](const QVariant& v) -> QVariant { return toDateTime(v).date().day(); });
    reg1("MonthOf", [](const QVariant& v) -> QVariant { return toDateTime(v).date().month(); });
    reg1("YearOf", [](const QVariant& v) -> QVariant { return toDateTime(v).date().year(); });
    reg2("MonthDiff", [](const QVariant& a, const QVariant& b) -> QVariant {
        const QDate x = toDateTime(a).date(), y = toDateTime(b).date();
        // Counts calendar months and ignores the day: from 31 January to 1 February is 1. An
        // earlier second date gives a negative result.
        return (y.year() - x.year()) * 12 + y.month() - x.month();
    });
    reg2("YearDiff", [](const QVariant& a, const QVariant& b) -> QVariant { return toDateTime(b).date().year() - toDateTime(a).date().year(); });
    reg2("DayDiff", [](const QVariant& a, const QVariant& b) -> QVariant {
        // Works on the full date-times rather than their date parts, and drops the fraction toward
        // zero.
        return int(std::trunc(DateTimeToFloat(toDateTime(b)) - DateTimeToFloat(toDateTime(a))));
    });
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, so the result runs from
    // Sunday 1 to Saturday 7.
    reg1("DayOfWeek", [](const QVariant& v) -> QVariant { return toDateTime(v).date().dayOfWeek() % 7 + 1; });
    reg1("DayOfWeekName", [](const QVariant& v) -> QVariant {
        static const char* names[7] = {"日", "一", "二", "三", "四", "五", "六"};
        return QString::fromUtf8(names[toDateTime(v).date().dayOfWeek() % 7]);
    });
    reg1("GetCMoney", [](const QVariant& v) -> QVariant { return CapitalMoneyText(ToFloat(v)); });
    reg2("GetCMoneyTAX", [](const QVariant& v, const QVariant& sep) -> QVariant { return CapitalMoneyDigits(ToFloat(v), ToText(sep)); });
    LxRegisterFunction(QStringLiteral("Cell"), [](TLxReport& r, const QString& a1, const QString& a2, const QString&) {
        bool ok1 = false, ok2 = false;
        // The arguments are taken as literal integers and not calculated. Row and column count
        // from 1, so Cell(2, 3) reads GetCell(1, 2); anything that is not an integer, or a cell
        // that does not exist, gives Null.
        const int row = a1.trimmed().toInt(&ok1), col = a2.trimmed().toInt(&ok2);
        const TLxReportCell* c = ok1 && ok2 ? r.GetCell(row - 1, col - 1) : nullptr;
        return c ? c->GetValue() : QVariant();
    });
    reg0("AppPath", [] {
        QString d = LxProgramFolder();
        if (!d.endsWith('/')) d += '/';
        return QVariant(d);
    });
    reg0("GetMachineName", [] { return QVariant(LxComputerName()); });
    LxRegisterFunction(QStringLiteral("LineNo"), [](TLxReport&, const QString& a1, const QString&, const QString&) {
        // The argument itself is the register name; it is trimmed but not evaluated.
        return QVariant(DataRecNo().GetValue(a1.trimmed()));
    });
    // reg3 has already calculated both branches, so an error in the one not chosen is still
    // raised. Only a condition that converts to 1 selects the first.
    reg3("iif", [](const QVariant& c, const QVariant& a, const QVariant& b) -> QVariant { return toInt(c) == 1 ? a : b; });
    // Answers a replacement value, not a yes or no: b if a is Null, otherwise a.
    reg2("IsNull", [](const QVariant& a, const QVariant& b) -> QVariant { return IsNull(a) ? b : a; });
}
