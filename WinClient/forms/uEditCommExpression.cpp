/*
 * Works out arithmetic formulas over named items and runs the dialog in which a user builds one. A
 * recursive descent parser turns the text into postfix steps, TFormula keeps them, and Eval
 * replays them on a stack with one set of item values. The dialog checks a formula by parsing it
 * and evaluating it once with sample values, and a formula that passes is stored in
 * ConfirmedFormula. EditFormula opens the dialog through the modal seam and copies the result out
 * before the dialog is destroyed.
 */
#include "uEditCommExpression.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include <QApplication>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kMaxFormula = 100;
const QString kFormulaError = QStringLiteral("你输入的公式出错，请检查后重新输入！");

// The recursive descent of TFormula::Parse, writing postfix steps.
class FormulaParser
{
public:
    // Keeps references only, so text and names must outlive the parser; TFormula::Parse uses it as
    // a temporary within one expression.
    FormulaParser(const QString& text, const QStringList& names) : m_text(text), m_names(names) {}
    bool parse(std::vector<std::pair<int, double>>& out)
    {
        m_out = &out;
        if (!expression())
            return false;
        // expression stops at the first thing it cannot use, so leftover text such as the second
        // number in "1 2" is caught only by comparing the position with the end.
        skipBlanks();
        return m_pos == m_text.size();
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Each pass writes the operator after both its operands, so + and - group from the left:
    // "8-3-2" becomes 8 3 Sub 2 Sub, that is 3.
    bool expression()
    {
        if (!term())
            return false;
        for (;;) {
            if (take(QLatin1Char('+'))) {
                if (!term())
                    return false;
                // The bare numbers 0 to 6 written by this class are the values of TFormula::Op in
                // declaration order (2 is Add, 3 is Sub), and TFormula::Parse casts them back.
                // Reordering that enum changes what the steps mean.
                m_out->push_back({2, 0});
            } else if (take(QLatin1Char('-'))) {
                if (!term())
                    return false;
                m_out->push_back({3, 0});
            } else {
                return true;
            }
        }
    }
    bool term()
    {
        if (!factor())
            return false;
        for (;;) {
            if (take(QLatin1Char('*'))) {
                if (!factor())
                    return false;
                m_out->push_back({4, 0});
            } else if (take(QLatin1Char('/'))) {
                if (!factor())
                    return false;
                m_out->push_back({5, 0});
            } else {
                return true;
            }
        }
    }
    bool factor()
    {
        // Signs and brackets recurse through here, so this bounds the stack use for a text of
        // thousands of "(". A number inside 199 brackets is the 200th level and still parses; one
        // bracket more fails.
        if (++m_depth > 200)
            return false;
        // Lowers the depth on each return below, so only nesting counts and a long flat sum does
        // not reach the limit.
        struct Leave
        {
            int& d;
            ~Leave() { --d; }
        } leave{m_depth};
        if (take(QLatin1Char('+')))
            return factor();
        // The sign binds tighter than * and /: "-2*3" gives 2 Neg 3 Mul.
        if (take(QLatin1Char('-'))) {
            if (!factor())
                return false;
            m_out->push_back({6, 0});
            return true;
        }
        if (take(QLatin1Char('('))) {
            if (!expression())
                return false;
            return take(QLatin1Char(')'));
        }
        skipBlanks();
        // The longest name that starts here.
        int best = -1;
        // Names are tried before numbers, so an item whose name begins with a digit is still
        // found. Of two equal names the first wins, because the sizes are compared with >. An
        // empty name would match anywhere without moving m_pos, so it is skipped.
        for (int i = 0; i < m_names.size(); ++i)
            if (!m_names[i].isEmpty() && QStringView(m_text).mid(m_pos).startsWith(m_names[i])
                && (best < 0 || m_names[i].size() > m_names[best].size()))
                best = i;
        if (best >= 0) {
            m_pos += m_names[best].size();
            // The step's value is the item's index in Names, kept as a double; Eval turns it back
            // into an index into Values.
            m_out->push_back({1, double(best)});
            return true;
        }
        const int start = m_pos;
        bool dot = false;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || (m_text[m_pos] == QLatin1Char('.') && !dot))) {
            dot = dot || m_text[m_pos] == QLatin1Char('.');
            ++m_pos;
        }
        bool ok = false;
        // Only ASCII digits make a number.
        const QString number = m_text.mid(start, m_pos - start);
        for (QChar c : number)
            if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
                return false;
        const double v = number.toDouble(&ok);
        if (!ok)
            return false;
        m_out->push_back({0, v});
        return true;
    }

    const QString& m_text;
    const QStringList& m_names;
    int m_pos = 0;
    int m_depth = 0;
    std::vector<std::pair<int, double>>* m_out = nullptr;
};
} // namespace

bool TFormula::Parse(const QString& Text, const QStringList& Names)
{
    // Cleared first and filled only after the whole text has parsed, so a failed Parse leaves
    // IsValid false even on an object that held a formula before.
    m_code.clear();
    std::vector<std::pair<int, double>> steps;
    if (!FormulaParser(Text, Names).parse(steps))
        return false;
    for (const auto& [op, v] : steps)
        m_code.push_back({Op(op), v});
    return true;
}

double TFormula::Eval(const std::vector<double>& Values, bool* DividedByZero) const
{
    if (DividedByZero)
        *DividedByZero = false;
    // The parser's postfix order puts the operands on the stack before their operator, which back
    // and pop_back rely on. "8/2-1" runs as push 8, push 2, Div leaves 4, push 1, Sub leaves 3.
    std::vector<double> stack;
    stack.reserve(m_code.size());
    for (const Step& s : m_code) {
        switch (s.op) {
        case Push: stack.push_back(s.value); break;
        case Var: {
            const size_t i = size_t(s.value);
            stack.push_back(i < Values.size() ? Values[i] : 0.0);
            break;
        }
        case Neg: stack.back() = -stack.back(); break;
        default: {
            // The right operand was pushed last; the left one below it is overwritten with the
            // result.
            const double b = stack.back();
            stack.pop_back();
            double& a = stack.back();
            if (s.op == Add)
                a += b;
            else if (s.op == Sub)
                a -= b;
            else if (s.op == Mul)
                a *= b;
            else if (b == 0) {
                if (DividedByZero)
                    *DividedByZero = true;
                // One division by zero makes the whole result 0, not just that quotient: "5+1/0"
                // gives 0, not 5.
                return 0;
            } else {
                a /= b;
            }
        }
        }
    }
    return stack.empty() ? 0.0 : stack.back();
}

bool IsSafeScalarExpression(const QString& Expr)
{
    static const QStringList functions = {QStringLiteral("ROUND"), QStringLiteral("ABS"), QStringLiteral("FLOOR"),
                                          QStringLiteral("CEILING")};
    // A single -, / or * is allowed below, so the pairs that mark an SQL comment are refused
    // first. A doubled minus meant as a sign goes with them: "1--2" fails while "1- -2" passes.
    if (Expr.trimmed().isEmpty() || Expr.contains(QLatin1String("--")) || Expr.contains(QLatin1String("/*")) ||
        Expr.contains(QLatin1String("*/")))
        return false;
    int depth = 0;
    for (int i = 0; i < Expr.size();) {
        const QChar c = Expr[i];
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < Expr.size() && (Expr[j].isLetterOrNumber() || Expr[j] == QLatin1Char('_')))
                ++j;
            const QString word = Expr.mid(i, j - i).toUpper();
            if (!functions.contains(word))
                return false;
            // A function name must be followed by its bracket.
            int k = j;
            while (k < Expr.size() && Expr[k].isSpace())
                ++k;
            if (k >= Expr.size() || Expr[k] != QLatin1Char('('))
                return false;
            // Goes on right after the word, not after its bracket, so that the bracket is still
            // counted in depth.
            i = j;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Tested at each closing bracket, since ")1+2(" would come out at 0 in the end.
            if (--depth < 0)
                return false;
        } else if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                   c == QLatin1Char('*') || c == QLatin1Char('/') || c == QLatin1Char('%') || c == QLatin1Char(',') ||
                   c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')))
            return false;
        ++i;
    }
    return depth == 0;
}

QString SubstituteFormulaItems(const QString& Formula, const QStringList& Items)
{
    QString s = Formula;
    for (int i = 0; i < Items.size(); ++i)
        if (!Items[i].isEmpty())
            s.replace(Items[i], QLatin1Char(' ') + RoundToKindStr(1, i));
    return s;
}

TfrmEditCommExpression::TfrmEditCommExpression(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditCommExpression"));
    setWindowTitle(QStringLiteral("通用公式生成器"));
    resize(460, 320);
    auto* root = new QVBoxLayout(this);
    auto* memoBox = new QGroupBox(QStringLiteral("用户自定义公式"), this);
    auto* ml = new QVBoxLayout(memoBox);
    Memo1 = new QPlainTextEdit(memoBox);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(60);
    ml->addWidget(Memo1);
    root->addWidget(memoBox);
    auto* mid = new QHBoxLayout;
    auto* itemBox = new QGroupBox(QStringLiteral("可用项目"), this);
    auto* il = new QVBoxLayout(itemBox);
    ListBox = new QListWidget(itemBox);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    il->addWidget(ListBox);
    mid->addWidget(itemBox, 1);
    auto* opBox = new QGroupBox(QStringLiteral("运算符"), this);
    auto* ol = new QGridLayout(opBox);
    // b refers to the form's member, which is set before the click is wired. The inner lambda
    // copies the pointer, as the reference ends with this call.
    auto op = [this, opBox, ol](QToolButton*& b, const char* name, const char* text, int r, int c) {
        b = new QToolButton(opBox);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setAutoRaise(true);
        b->setFixedSize(32, 26);
        ol->addWidget(b, r, c);
        connect(b, &QToolButton::clicked, this, [this, b] { InsertOperator(b->text()); });
    };
    op(sbAdd, "sbAdd", "+", 0, 0);
    op(sbEec, "sbEec", "-", 0, 1);
    op(sbMul, "sbMul", "*", 1, 0);
    op(sbDiv, "sbDiv", "/", 1, 1);
    op(sbLeft, "sbLeft", "(", 2, 0);
    op(sbRight, "sbRight", ")", 2, 1);
    mid->addWidget(opBox);
    root->addLayout(mid, 1);
    auto* bl = new QHBoxLayout;
    auto btn = [this, bl](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bl->addWidget(b);
    };
    btn(sbCheck, "sbCheck", QStringLiteral("公式检查"));
    bl->addStretch(1);
    btn(bbYes, "bbYes", QStringLiteral("确　定"));
    btn(bbClear, "bbClear", QStringLiteral("清空公式"));
    btn(bbExit, "bbExit", QStringLiteral("取  消"));
    root->addLayout(bl);
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { InsertItem(it->text()); });
    connect(sbCheck, &QPushButton::clicked, this, [this] { CheckClick(); });
    connect(bbYes, &QPushButton::clicked, this, [this] { YesClick(); });
    connect(bbClear, &QPushButton::clicked, this, [this] { Memo1->clear(); });
    // Cleared before closing, so that EditFormula finds an empty ConfirmedFormula after a cancel;
    // Escape does the same.
    connect(bbExit, &QPushButton::clicked, this, [this] {
        ConfirmedFormula.clear();
        reject();
    });
    FormCreate();
}

void TfrmEditCommExpression::insertAtCaret(const QString& t)
{
    Memo1->textCursor().insertText(t);
}

void TfrmEditCommExpression::InsertItem(const QString& Item)
{
    // The added blank stands for the one inserted after the item. With 90 characters in the memo
    // an item of 8 makes 99 and goes in; one of 9 makes 100 and is dropped without a message.
    if ((Memo1->toPlainText() + QLatin1Char(' ') + Item).size() >= kMaxFormula)
        return;
    insertAtCaret(Item + QLatin1Char(' '));
    // The double click moved the focus to the list; this gives it back, so that typing goes on
    // behind the item.
    Memo1->setFocus();
}

void TfrmEditCommExpression::InsertOperator(const QString& Op)
{
    if (Memo1->toPlainText().size() < kMaxFormula)
        insertAtCaret(Op);
}

bool TfrmEditCommExpression::CheckFormula()
{
    QStringList items;
    for (int i = 0; i < ListBox->count(); ++i)
        items << ListBox->item(i)->text();
    // Each item stands for its position in the list (the first for 0), as the formula's check
    // has always tried it; a division by one of them at those values fails the check.
    TFormula f;
    bool divided = false;
    if (f.Parse(Memo1->toPlainText(), items)) {
        std::vector<double> samples;
        for (int i = 0; i < items.size(); ++i)
            samples.push_back(i);
        // Only the division flag counts, the result is dropped. With the items A and B, "A/B" is
        // 0/1 and passes, while "B/A" is 1/0 and fails.
        f.Eval(samples, &divided);
        if (!divided)
            return true;
    }
    // A text that does not parse and a zero divisor both end in this message, so the callers add
    // none of their own.
    ShowMsg(QStringLiteral("错误"), kFormulaError, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    return false;
}

void TfrmEditCommExpression::CheckClick()
{
    if (CheckFormula())
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("公式正确。"), QStringLiteral("myok"));
}

void TfrmEditCommExpression::YesClick()
{
    // Tested before the check, because an empty text would fail there as well and get the general
    // error message.
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("请输入公式。"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    if (!CheckFormula())
        return;
    ConfirmedFormula = Memo1->toPlainText();
    accept();
}

void TfrmEditCommExpression::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        ConfirmedFormula.clear();
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

// When the dialog ran, Formula comes back as the memo's last text even after a cancel. Confirmed
// is empty unless the user confirmed, so callers go by that one.
void EditFormula(const QString& Items, QString& Formula, QString& Confirmed)
{
    seam::ModalRequest req{QStringLiteral("EditFormula"), QStringLiteral("通用公式生成器"), Formula, QString(), QString(),
                           {{QStringLiteral("items"), Items}}};
    const QVariant a = seam::askModal(req, [&] {
        TfrmEditCommExpression f(QApplication::activeWindow());
        for (const QString& s : Items.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            f.ListBox->addItem(s.trimmed());
        f.Memo1->setPlainText(Formula);
        f.exec();
        return QVariant(QVariantMap{{QStringLiteral("formula"), f.Memo1->toPlainText()},
                                    {QStringLiteral("confirmed"), f.ConfirmedFormula}});
    });
    if (a.typeId() == QMetaType::QVariantMap) {
        Formula = a.toMap().value(QStringLiteral("formula"), Formula).toString();
        Confirmed = a.toMap().value(QStringLiteral("confirmed")).toString();
        return;
    }
    // An answer that is no map is the confirmed text itself; a null one counts as a cancel and
    // leaves Formula untouched.
    Confirmed = a.isNull() ? QString() : a.toString();
    if (!Confirmed.isEmpty())
        Formula = Confirmed;
}

double EvalFormula(const QString& Expr)
{
    // Parses without names, so an item name in Expr gives 0, and so does a division by zero.
    TFormula f;
    return f.Parse(Expr) ? f.Eval() : 0.0;
}
