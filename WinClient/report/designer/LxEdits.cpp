#include "LxEdits.h"
#include "LxReport.h"
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QChar kSep = QLatin1Char('.');

bool toNumber(const QString& t, double* out)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v)) {
        *out = v;
        return true;
    }
    return false;
}
}

TLxFloatEdit::TLxFloatEdit(QWidget* parent) : QLineEdit(parent)
{
    SetValue(0);
}

void TLxFloatEdit::showError()
{
    if (ErrorMessage != QStringLiteral("[No Text]"))
        LxShowWarning(ErrorMessage);
}

void TLxFloatEdit::SetDigits(int digits)
{
    digits = std::clamp(digits, 0, 18);
    if (digits == m_digits)
        return;
    const double v = Value();
    m_digits = digits;
    SetValue(v);
}

void TLxFloatEdit::SetMin(double v)
{
    if (v == m_min)
        return;
    if (v > m_max) {
        LxShowWarning(QStringLiteral("Min-Value has to be less than or equal to Max-Value !"));
        v = m_max;
    }
    const double cur = Value();
    m_min = v;
    SetValue(cur);
}

void TLxFloatEdit::SetMax(double v)
{
    if (v == m_max)
        return;
    if (v < m_min) {
        LxShowWarning(QStringLiteral("Max-Value has to be greater than or equal to Min-Value !"));
        v = m_min;
    }
    const double cur = Value();
    m_max = v;
    SetValue(cur);
}

double TLxFloatEdit::Value() const
{
    const QString t = text();
    if (t.isEmpty() || t == QStringLiteral("-") || t == QString(kSep))
        return 0;
    double v = 0;
    return toNumber(t, &v) ? v : m_min;
}

void TLxFloatEdit::SetValue(double x)
{
    if (x > m_max) {
        showError();
        x = m_max;
    }
    if (x < m_min) {
        showError();
        x = m_min;
    }
    setText(QString::number(x, 'f', m_digits));
}

bool TLxFloatEdit::FilterChar(QChar ch)
{
    if (ch.unicode() < 32)
        return true;
    const QString t = text();
    const int s = hasSelectedText() ? selectionStart() : cursorPosition();
    const int len = hasSelectedText() ? int(selectedText().size()) : 0;
    const QString rest = QString(t).remove(s, len);
    const bool minus = ch == QLatin1Char('-');
    const bool sep = ch == kSep;
    if (!ch.isDigit() && !minus && !sep)
        return false;
    if ((sep && rest.contains(kSep)) || (minus && rest.contains(QLatin1Char('-'))) || (minus && m_min >= 0) ||
        (sep && m_digits == 0))
        return false;
    const QString now = QString(t).replace(s, len, ch);
    const int at = int(now.indexOf(kSep));
    if (at >= 0 && now.size() - at - 1 > m_digits)
        return false;
    if (minus && now.indexOf(QLatin1Char('-')) != 0)
        return false;
    if (now == QStringLiteral("-")) {
        setText(QStringLiteral("-0"));
        setSelection(1, 1);
        return false;
    }
    if (now == QString(kSep)) {
        setText(QStringLiteral("0") + kSep + QStringLiteral("0"));
        setSelection(2, 1);
        return false;
    }
    return true;
}

void TLxFloatEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        SetValue(m_entered);
        selectAll();
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString t = e->text();
    if (t.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && t[0].unicode() >= 32) {
        if (!FilterChar(t[0])) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TLxFloatEdit::focusInEvent(QFocusEvent* e)
{
    m_entered = Value();
    QLineEdit::focusInEvent(e);
}

void TLxFloatEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    CheckOnExit();
}

bool TLxFloatEdit::CheckOnExit()
{
    double v = 0;
    if (!toNumber(text(), &v) || v < m_min || v > m_max) {
        showError();
        setText(QString::number(std::clamp(m_entered, m_min, m_max), 'f', m_digits));
        selectAll();
        setFocus();
        return false;
    }
    setText(QString::number(v, 'f', m_digits));
    return true;
}

// ---------------------------------------------------------------------------------------------
TLxListEdit::TLxListEdit(QWidget* parent)
    : QLineEdit(parent), m_button(new QToolButton(this)),
      m_btnWidth(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
    setToolTip(QStringLiteral("按Insert键可进行输入选择"));
    setMinimumHeight(20);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, [this] { ButtonAction(); });
    layoutButton();
}

int TLxListEdit::IntValue() const
{
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

void TLxListEdit::SetIntValue(int v) { setText(QString::number(v)); }

void TLxListEdit::SetBtnWidth(int w)
{
    m_btnWidth = std::max(1, w);
    layoutButton();
}

void TLxListEdit::ButtonAction()
{
    if (isReadOnly())
        return;
    if (OnBtnClick)
        OnBtnClick(this);
}

void TLxListEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Insert || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ButtonAction();
        e->accept();   // Enter never reaches the form
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TLxListEdit::mouseDoubleClickEvent(QMouseEvent*) { ButtonAction(); }

void TLxListEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    layoutButton();
}

void TLxListEdit::layoutButton()
{
    m_button->setGeometry(width() - m_btnWidth - 2, 2, m_btnWidth, std::max(1, height() - 4));
    setTextMargins(0, 0, m_btnWidth + 2, 0);
}

// ---------------------------------------------------------------------------------------------
TLxUpDown::TLxUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent), m_edit(associate), m_min(min), m_max(max)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (int k = 0; k < 2; ++k) {
        auto* b = new QToolButton(this);
        b->setArrowType(k == 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, k] { Step(k == 0 ? 1 : -1); });
        v->addWidget(b);
    }
    SetPosition(position);
}

int TLxUpDown::Position() const
{
    bool ok = false;
    const double v = m_edit->text().trimmed().toDouble(&ok);
    return std::clamp(ok ? int(std::lround(v)) : m_min, m_min, m_max);
}

void TLxUpDown::SetPosition(int p)
{
    p = std::clamp(p, m_min, m_max);
    if (auto* f = qobject_cast<TLxFloatEdit*>(m_edit))
        f->SetValue(p);
    else
        m_edit->setText(QString::number(p));
}

void TLxUpDown::Step(int delta) { SetPosition(Position() + delta); }
