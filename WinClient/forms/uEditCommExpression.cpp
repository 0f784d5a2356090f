#include "uEditCommExpression.h"
#include "Dispatch.h"
#include "uFormsData.h"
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

// Runs "SELECT <expr> As GS" and reads GS; false when the server refused it or gave no value.
bool serverValue(const QString& Expr, double& Value)
{
    Value = 0;
    if (!IsSafeScalarExpression(Expr) || !DataModule1)
        return false;
    TClientDataSet ds(nullptr, QStringLiteral("FormulaDataSet"));
    ds.ProviderName = QStringLiteral("QueryProvider2");
    ds.RemoteServer = DataModule1->ComConnect;
    int result = -1;
    if (!DataModule1->TryCall(disp::ExecSQL, QStringLiteral("SELECT ") + Expr + QStringLiteral(" As GS"), Var(result)) ||
        result < 0)
        return false;
    if (!DataModule1->TryOpen(&ds) || ds.IsEmpty())
        return false;
    TField* f = ds.FindField(QStringLiteral("GS"));
    // A division by zero has no value: SQL Server refuses it, SQLite answers NULL.
    if (!f || f->IsNull())
        return false;
    Value = f->AsFloat();
    return true;
}
} // namespace

bool IsSafeScalarExpression(const QString& Expr)
{
    static const QStringList functions = {QStringLiteral("ROUND"), QStringLiteral("ABS"), QStringLiteral("FLOOR"),
                                          QStringLiteral("CEILING")};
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
            i = j;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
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
    if ((Memo1->toPlainText() + QLatin1Char(' ') + Item).size() >= kMaxFormula)
        return;
    insertAtCaret(Item + QLatin1Char(' '));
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
    double v = 0;
    if (serverValue(SubstituteFormulaItems(Memo1->toPlainText(), items), v))
        return true;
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
    Confirmed = a.isNull() ? QString() : a.toString();
    if (!Confirmed.isEmpty())
        Formula = Confirmed;
}

double EvalFormula(const QString& Expr)
{
    double v = 0;
    serverValue(Expr, v);
    return v;
}
