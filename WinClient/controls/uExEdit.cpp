/*
 * Reads typed dates, times and amounts, and runs a line edit that keeps a typed value behind its
 * text. ReadValue turns the text into the field chosen by m_editType and ShowValue writes that
 * field back through a mask; RefreshValue does both when focus leaves. Modified links them: a text
 * change sets it, and ShowValue clears it after writing with signals blocked. In money mode
 * TMoneyKeys edits a string of digits and paintMoney draws the cells. It works on its own copy of
 * the text, which must be refreshed from text() before a key or a paint.
 */
#include "uExEdit.h"
#include "uMathPublic.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

// ---------------------------------------------------------------- date and time readers

double DateTimeToDays(const QDateTime& Value)
{
    // Day 0 is 1899-12-30 and the fraction is the time of day, so noon on 1899-12-31 is 1.5. An
    // invalid value also gives 0, which ShowValue treats as no date.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return Value.isValid() ? double(epoch.msecsTo(Value)) / 86400000.0 : 0;
}

QDateTime DaysToDateTime(double Days)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // Rounded to whole milliseconds, because a fraction of a day is seldom exact in binary and
    // would otherwise fall just short of the time meant.
    return epoch.addMSecs(qint64(std::llround(Days * 86400000.0)));
}

namespace {

// Tokens: runs of letters or of digits; everything else separates.
QStringList tokens(const QString& Text)
{
    // "2024-3-5" gives 2024, 3, 5 and "5PM" gives 5, PM: a change of kind ends a token even
    // without a separator. Tokens are not empty, so callers may look at their first character.
    QStringList out;
    QString cur;
    int kind = 0; // 1 letters, 2 digits
    for (QChar ch : Text) {
        const int k = ch.isDigit() ? 2 : ch.isLetter() ? 1 : 0;
        if (k != kind && !cur.isEmpty()) {
            out << cur;
            cur.clear();
        }
        kind = k;
        if (k)
            cur += ch;
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

int monthOfName(const QString& Word)
{
    // The user's locale is tried before English, in short and long form. Word must already be in
    // upper case; 0 means that it names no month.
    const QLocale locales[] = {QLocale(), QLocale(QLocale::English, QLocale::UnitedStates)};
    for (const QLocale& loc : locales)
        for (int m = 1; m <= 12; ++m)
            for (auto fmt : {QLocale::ShortFormat, QLocale::LongFormat})
                if (Word == loc.monthName(m, fmt).toUpper() || Word == loc.standaloneMonthName(m, fmt).toUpper())
                    return m;
    return 0;
}

} // namespace

QDateTime ParseDateText(const QString& Text)
{
    const QString t = Text.trimmed().toUpper();
    if (t.isEmpty())
        return QDateTime();
    // The program's long date format is year-month-day.
    QString order = QStringLiteral("YMD");
    const QDate today = QDate::currentDate();
    // Parts that the text leaves out keep today's values, so "2024-3" means today's day in March
    // 2024.
    int y = today.year(), m = today.month(), d = today.day();
    QStringList toks = tokens(t);
    // Each pass uses up one number. Words in front of it are dropped, and a month name among them
    // sets m and takes M out of the order: "2024 MAR 5" reads 2024 as the year, then MAR, then 5
    // as the day.
    for (int pass = 0; pass < 3; ++pass) {
        int numeric = -1;
        for (int i = 0; i < toks.size(); ++i) {
            if (toks[i].at(0).isLetter()) {
                if (const int mm = monthOfName(toks[i])) {
                    m = mm;
                    order.remove(u'M');
                }
                toks.removeAt(i--);
                continue;
            }
            numeric = i;
            break;
        }
        if (numeric < 0 || order.isEmpty())
            continue;
        // Nine digits at most, so the conversion cannot overflow an int.
        const int n = toks[numeric].left(9).toInt();
        toks.removeAt(numeric);
        QChar letter = order.at(0);
        // The size of a number can overrule the expected order: in "2024 15 3" the 15 cannot be a
        // month and becomes the day, which leaves 3 for the month. A letter already used up falls
        // back to the next one in the order.
        if (n >= 1000)
            letter = u'Y';
        else if (n > 12 && letter != u'Y')
            letter = u'D';
        if (!order.contains(letter))
            letter = order.at(0);
        if (letter == u'Y') y = n;
        else if (letter == u'M') m = n;
        else d = n;
        order.remove(letter);
    }
    // Reached when a large number had only the month left to go to: "2024 15 20" gives d = 15 and
    // m = 20, and m becomes 1.
    if (m > 12) {
        if (d > 12)
            m = 1;
        else
            std::swap(m, d);
    }
    // 49 becomes 2049 and 50 becomes 1950.
    if (y < 100)
        y += (y < 50 ? 2000 : 1900); // two-digit years by the usual century window
    const QDate date(y, m, d);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QDateTime ParseTimeText(const QString& Text)
{
    const QString t = Text.trimmed().toUpper();
    if (t.isEmpty())
        return QDateTime();
    QString order = QStringLiteral("HNS"); // hh:nn:ss
    int h = 0, n = 0, s = 0, z = 0;
    int ampm = 0; // 1 am, 2 pm
    QStringList toks = tokens(t);
    // Up to four numbers are taken as hour, minute, second and millisecond; missing ones stay 0.
    // The fourth pass also picks up a marker that follows the seconds, as in "1:02:03 PM".
    for (int pass = 0; pass < 4; ++pass) {
        int numeric = -1;
        for (int i = 0; i < toks.size(); ++i) {
            if (toks[i].at(0).isLetter()) {
                const QString w = toks[i];
                // The first marker found decides; other words are dropped without effect.
                if (!ampm && (w == QLocale().amText().toUpper() || w == QLatin1String("AM") || w == QLatin1String("A")))
                    ampm = 1;
                else if (!ampm && (w == QLocale().pmText().toUpper() || w == QLatin1String("PM") || w == QLatin1String("P")))
                    ampm = 2;
                toks.removeAt(i--);
                continue;
            }
            numeric = i;
            break;
        }
        if (numeric < 0)
            continue;
        const int v = toks[numeric].left(9).toInt();
        toks.removeAt(numeric);
        // Once H, N and S are used up, the next number is the milliseconds.
        const QChar letter = order.isEmpty() ? u'Z' : order.at(0);
        if (letter == u'H') h = v;
        else if (letter == u'M' || letter == u'N') n = v;
        else if (letter == u'S') s = v;
        else z = v;
        if (!order.isEmpty())
            order.remove(0, 1);
    }
    if (ampm == 2 && h <= 12)
        h += 12;
    while (h > 23)
        h -= 24;
    // Keeps the first three digits of a longer fraction: 123456 becomes 123.
    while (z >= 1000)
        z /= 10;
    // Minutes or seconds out of range become 0 and do not make the whole text invalid.
    if (n >= 60) n = 0;
    if (s >= 60) s = 0;
    const QTime time(h, n, s, z);
    // Placed on day 0, so DateTimeToDays returns the bare fraction: 6:00 gives 0.25.
    return time.isValid() ? QDateTime(QDate(1899, 12, 30), time) : QDateTime();
}

// ---------------------------------------------------------------- money keys

namespace {

// The amount's digits (no point) with the point put back before the last Decimals of them.
QString withPoint(QString Digits, int Decimals)
{
    // Zeros are added until at least one digit stands before the point: "5" with two decimals
    // becomes "005" and then "0.05".
    while (Digits.size() <= Decimals)
        Digits.prepend(u'0');
    Digits.insert(Digits.size() - Decimals, u'.');
    return Digits;
}

} // namespace

void TMoneyKeys::SetDigits(int Value)
{
    if (Value < 1 || Value > 4)
        return;
    Digits = Value;
    // C is the caret's cell counted from the right, 1 being the last decimal, so Digits + 1 is the
    // units cell.
    C = Digits + 1;
    SyncDigits();
}

// Derives Negative, S (the digits without sign and point) and L (their count) from Text. The other
// key methods index S through L, so this runs before they use it. A formatted amount of more than
// 17 characters leaves S and L as they were.
void TMoneyKeys::SyncDigits()
{
    const double v = TextToFloatDef(Text, 0);
    Negative = v < 0;
    QString s = FormatFloat(MakeFloatMask(true, Digits), std::fabs(v));
    if (s.size() <= 17) {
        s.remove(u'.');
        S = s;
        L = int(S.size());
    }
}

void TMoneyKeys::setFromDigits(const QString& Digits_)
{
    // The point goes back before the last Digits digits; the sign stays with the amount.
    const double v = TextToFloatDef(withPoint(Digits_, Digits), 0);
    // Digits_ carries no sign, so the one found by the last SyncDigits is put back, though not on
    // a zero. Formatting also drops leading zeros: "0700" with two decimals becomes 7.00.
    Text = (Negative && v != 0 ? QStringLiteral("-") : QString()) + FormatFloat(MakeFloatMask(true, Digits), v);
    SyncDigits();
}

// Returns true when the key is used up. The caret counts from the right, so it keeps its place
// relative to the point while whole digits come and go.
bool TMoneyKeys::KeyDown(int Key)
{
    SyncDigits();
    const int D = Digits;
    switch (Key) {
    case Qt::Key_Home:
        // One cell beyond the leading digit, where KeyChar puts a new digit in front of the
        // number. Left stops at the leading digit itself.
        C = qMin(L + 1, 18);
        return false;
    case Qt::Key_End:
        C = 1;
        return false;
    case Qt::Key_Left:
        if (C < L) {
            ++C;
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (C > 1) {
            --C;
            return true;
        }
        return false;
    case Qt::Key_Delete: {
        if (C > L)
            return true; // nothing left of the number to delete
        QString s = S;
        const int idx = L - C;
        // Whole part: with S = "1250", two decimals and C = 4, the 1 goes and 2.50 remains. A
        // single whole digit turns into 0, so the units cell does not disappear.
        if (C > D) {
            if (L == D + 1)
                s[0] = u'0';
            else
                s.remove(idx, 1);
        } else {
            // Decimals: later ones move left and a zero fills the end, which keeps the length and
            // so the point. From 12.50 with C = 2 the 5 goes and 12.00 remains.
            s.remove(idx, 1);
            s += u'0';
        }
        setFromDigits(s);
        C = qMin(C, L);
        return true;
    }
    case Qt::Key_Backspace: {
        if (C > L)
            return true;
        QString s = S;
        // Works on the digit to the left of the caret, at index L - C - 1. In the whole part C
        // stays, because the digits to its right have not moved.
        if (C > D) {
            if (L == D + 1)
                s[0] = u'0';
            else if (C < L)
                s.remove(L - C - 1, 1);
            else
                return true;
        } else if (C < D) {
            // As with Delete, a zero is added at the end; C moves one cell left to where the
            // removed digit stood.
            s.remove(L - C - 1, 1);
            s += u'0';
            ++C;
        } else {
            return true; // Backspace does not cross the decimal point
        }
        setFromDigits(s);
        // An amount emptied to zero puts the caret back on the units cell, ready for a new number.
        if (Text.isEmpty() || TextToFloatDef(Text, 0) == 0)
            C = D + 1;
        return true;
    }
    default:
        return false;
    }
}

bool TMoneyKeys::KeyChar(QChar Ch)
{
    SyncDigits();
    const int D = Digits;
    if (Ch == u'.') {
        C = D; // at the first decimal already: nothing to do
        return true;
    }
    if (Ch == u'-') {
        // The sign toggles; the amount itself stays.
        const double v = std::fabs(TextToFloatDef(Text, 0));
        Text = (Negative ? QString() : QStringLiteral("-")) + FormatFloat(MakeFloatMask(true, D), v);
        SyncDigits();
        return true;
    }
    // False lets the caller handle the character elsewhere. The point and the sign are dealt with
    // above the size limit, so they still work on an amount that takes no more digits.
    if (Ch < u'0' || Ch > u'9')
        return false;
    if (std::fabs(TextToFloatDef(Text, 0)) > 9999999999999.0)
        return true;
    QString s = S;
    // The last decimal is overwritten and the caret stays, as there is no cell further right.
    if (C == 1) {
        s[s.size() - 1] = Ch;
    } else if (C <= D) {
        const int idx = L - C;
        // The last decimal drops out to make room: 7 typed into 12.50 at C = 2 gives "125", then
        // "1275", so 12.75, and the caret moves on to C = 1.
        s.chop(1);
        s.insert(idx, Ch);
        --C;
    } else {
        // The digit goes in just after the caret's cell: 7 typed into 12.50 at C = 3 gives
        // "12750", so 127.50. C stays on the units cell, which now holds the 7, so typing goes on
        // from there.
        const int idx = qMax(0, L - C + 1);
        s.insert(qMin(idx, int(s.size())), Ch);
    }
    // A result that reaches the limit is thrown away, yet the key still counts as used.
    if (std::fabs(TextToFloatDef(withPoint(s, D), 0)) < 99999999999999.0)
        setFromDigits(s);
    return true;
}

// ---------------------------------------------------------------- the button settings

QString TButtonClass::Caption() const { return m_edit->SpeedButton()->text(); }

void TButtonClass::SetCaption(const QString& Value)
{
    m_edit->SpeedButton()->setText(Value);
    // Caption and glyph exclude each other, so the icon and the stored glyph name are cleared.
    m_edit->SpeedButton()->setIcon(QIcon());
    m_glyph.clear();
}

void TButtonClass::SetVisible(bool Value)
{
    m_visible = Value;
    m_edit->UpdateTextRect();
    m_edit->PlaceButton(true);
}

bool TButtonClass::Enabled() const { return m_edit->SpeedButton()->isEnabled(); }
void TButtonClass::SetEnabled(bool Value) { m_edit->SpeedButton()->setEnabled(Value); }

void TButtonClass::SetGlyphMode(TButtonGlyphMode Value)
{
    // The range test relies on bmDETAIL and bmDOWN being the lowest and highest modes. The current
    // mode returns early, so choosing it again does not replace a text set by SetCaption.
    if (Value == m_mode || Value < bmDETAIL || Value > bmDOWN)
        return;
    m_mode = Value;
    m_glyph = Value == bmDETAIL ? QStringLiteral("EDIT_DETAIL") : Value == bmDOWN ? QStringLiteral("EDIT_DOWN")
                                                                                   : QStringLiteral("EDIT_SEARCH");
    m_edit->SpeedButton()->setText(Value == bmDETAIL ? QStringLiteral("…") : Value == bmDOWN ? QStringLiteral("▾")
                                                                                              : QStringLiteral("⌕"));
}

// ---------------------------------------------------------------- the edit

TCustomExEdit::TCustomExEdit(QWidget* Parent)
    : QLineEdit(Parent)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("SpeedButton"));
    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::ArrowCursor);
    // A click on the button must not take the focus from the edit, since losing it makes the edit
    // read and rewrite its text.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setText(QStringLiteral("⌕"));
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &TCustomExEdit::DoButtonClick);
    m_caretTimer = new QTimer(this);
    m_caretTimer->setInterval(220);
    // Blinks the money caret by flipping m_caretPhase, which paintMoney tests. The timer runs only
    // between focus in and focus out in money mode.
    connect(m_caretTimer, &QTimer::timeout, this, [this] {
        if (isReadOnly())
            return;
        m_caretPhase = !m_caretPhase;
        update();
    });
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::textChanged, this, [this] { Modified = true; });
    MeasureCells();
    PlaceButton(false);
}

TCustomExEdit::~TCustomExEdit()
{
    // The button and the timer are children that outlive this body and go in the base class
    // destructor, so they are silenced before this class's part is gone.
    m_caretTimer->stop();
    disconnect(m_button, nullptr, this, nullptr);
}

void TCustomExEdit::SetEditType(TEditType Value)
{
    if (Value == m_editType)
        return;
    m_editType = Value;
    // The new type is already set, so text changed since the last ShowValue is read as the new
    // type.
    RefreshValue();
}

void TCustomExEdit::SetFormat(const QString& Value)
{
    if (Value == m_format)
        return;
    // Typed text has to reach its field first, because ShowValue overwrites the text from that
    // field.
    ReadValue();
    m_format = Value;
    ShowValue();
}

void TCustomExEdit::SetAsString(const QString& Value)
{
    clear();
    m_editType = etString;
    setText(Value);
}

void TCustomExEdit::SetAsInteger(int Value)
{
    clear();
    m_int = Value;
    m_editType = etInteger;
    ShowValue();
}

void TCustomExEdit::SetAsFloat(double Value)
{
    clear();
    m_float = Value;
    m_editType = etFloat;
    ShowValue();
}

// One number holds both parts: 45000.75 is date 45000 and time 0.75.
double TCustomExEdit::AsDate() const { return std::trunc(m_dateTime); }
double TCustomExEdit::AsTime() const { return m_dateTime - std::trunc(m_dateTime); }

void TCustomExEdit::SetAsDate(double Value)
{
    clear();
    m_dateTime = Value;
    m_editType = etDate;
    ShowValue();
}

void TCustomExEdit::SetAsTime(double Value)
{
    clear();
    m_dateTime = Value;
    m_editType = etTime;
    ShowValue();
}

void TCustomExEdit::ReadValue()
{
    // Unedited text is not read back, so a value shown rounded keeps its full precision: 1.23456
    // shown as 1.23 stays 1.23456. Money mode reads the text each time, since SetDrawCurrency
    // writes it with signals blocked and that does not set Modified.
    if (!Modified && !m_money)
        return;
    Modified = false;
    const QString t = text();
    switch (m_editType) {
    case etInteger: {
        m_int = 0;
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        if (ok)
            m_int = v;
        else {
            // Text such as "12.7" is no int and is rounded to 13. What is no number, or too large
            // for an int, leaves 0.
            const double f = t.trimmed().toDouble(&ok);
            if (ok && std::fabs(f) < 2147483647.0)
                m_int = int(std::lround(f));
        }
        break;
    }
    case etFloat: m_float = TextToFloatDef(t, 0); break;
    case etTime: m_dateTime = DateTimeToDays(ParseTimeText(t)); break;
    case etDate: m_dateTime = DateTimeToDays(ParseDateText(t)); break;
    case etString: break;
    }
}

void TCustomExEdit::ShowValue()
{
    if (m_editType == etString)
        return;
    QString mask = m_format;
    // m_format applies only while the edit lacks focus; with focus a plain mask that the readers
    // understand is used.
    if (mask.isEmpty() || hasFocus()) {
        switch (m_editType) {
        case etInteger: mask = QStringLiteral("0"); break;
        case etFloat: mask = MakeFloatMask(false, m_keys.Digits); break;
        case etTime: mask = QStringLiteral("t"); break;
        case etDate: mask = QStringLiteral("ddddd"); break;
        default: break;
        }
    }
    QString t;
    switch (m_editType) {
    case etInteger: t = FormatFloat(mask, m_int); break;
    case etFloat: t = FormatFloat(mask, m_float); break;
    case etTime: t = FormatDateTime(mask, DaysToDateTime(m_dateTime)); break;
    case etDate:
        // A zero date shows today's date, but m_dateTime itself stays 0.
        t = m_dateTime != 0 ? FormatDateTime(mask, DaysToDateTime(m_dateTime))
                            : FormatDateTime(QStringLiteral("ddddd"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        break;
    default: break;
    }
    // With signals blocked the program's own text does not set Modified or reach textChanged
    // listeners. The former state is put back in case signals were already blocked.
    const bool block = blockSignals(true);
    setText(t);
    blockSignals(block);
    if (m_money)
        m_keys.Text = t;
    Modified = false;
}

void TCustomExEdit::RefreshValue()
{
    if (m_editType == etString)
        return;
    ReadValue();
    ShowValue();
}

void TCustomExEdit::DoButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

void TCustomExEdit::UpdateTextRect()
{
    const int right = m_buttonSettings.Visible() ? m_button->width() + 2 : 0;
    setTextMargins(0, 0, right, 0);
}

void TCustomExEdit::PlaceButton(bool Show)
{
    // Show is only a request: a button switched off in its settings, or money mode, still hides
    // it.
    if (Show && m_buttonSettings.Visible() && !m_money) {
        const int w = m_buttonSettings.GlyphMode() == bmSEARCH ? 16 : 14;
        m_button->setGeometry(width() - w - 2, 2, w, height() - 4);
        m_button->show();
    } else {
        m_button->setGeometry(width() + 1, 0, 0, 0);
        m_button->hide();
    }
}

void TCustomExEdit::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    setAlignment(Value == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                 : Value == taCenter     ? Qt::AlignHCenter | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
}

void TCustomExEdit::SetShowDownLine(bool Value)
{
    if (Value == m_showDownLine)
        return;
    m_showDownLine = Value;
    // Frame and bottom line exclude each other; FixNoDownLine brings the frame back and keeps
    // paintEvent from drawing the line.
    setFrame(!(Value && !m_fixNoDownLine));
    update();
}

void TCustomExEdit::SetFixNoDownLine(bool Value)
{
    m_fixNoDownLine = Value;
    setFrame(!(m_showDownLine && !m_fixNoDownLine));
    update();
}

void TCustomExEdit::SetDrawCurrency(bool Value)
{
    if (Value == m_money)
        return;
    m_money = Value;
    if (Value) {
        m_buttonSettings.m_visible = false;
        PlaceButton(false);
        // An empty edit starts as a formatted zero, so there are digits to draw and a units cell
        // for the caret.
        m_keys.Text = text().isEmpty() ? FormatFloat(MakeFloatMask(true, m_keys.Digits), 0) : text();
        m_keys.SyncDigits();
        m_keys.C = m_keys.Digits + 1;
        const bool block = blockSignals(true);
        setText(m_keys.Text);
        blockSignals(block);
    }
    update();
}

void TCustomExEdit::SetCurrencySymbol(const QString& Value)
{
    m_symbol = Value;
    update();
}

void TCustomExEdit::SetDigits(int Value)
{
    if (Value < 1 || Value > 4)
        return;
    m_keys.Text = text();
    m_keys.SetDigits(Value);
    update();
}

void TCustomExEdit::MeasureCells()
{
    // Measured with a fresh default font, so the cells do not follow the edit's own font.
    const QFontMetrics fm{QFont()};
    const int w0 = fm.horizontalAdvance(u'0');
    const int h = fm.boundingRect(QStringLiteral("分")).height();
    // Half a digit and two pixels of room: a digit 7 pixels wide gives 7 + 3 + 2 = 12.
    m_cellWidth = qMax(8, w0 + w0 / 2 + 2);
    m_cellHeight = qMax(10, h);
}

bool TCustomExEdit::AcceptChar(QChar Ch) const
{
    if (Ch == u'\b' || Ch == u'\r' || Ch == u'\x1b')
        return true;
    switch (m_editType) {
    case etInteger: return Ch.isDigit() || Ch == u'-';
    case etFloat:
        return Ch.isDigit() || Ch == u'-' || Ch == u'+' || Ch == u'e' || Ch == u'E' || Ch == QLocale().decimalPoint().at(0)
               || Ch == u'.';
    case etTime: {
        // Digits and separators pass; of the letters only those of AM and PM do.
        if (!Ch.isLetter())
            return true;
        const QChar u = Ch.toUpper();
        return u == u'A' || u == u'M' || u == u'P';
    }
    default: return true;
    }
}

void TCustomExEdit::keyPressEvent(QKeyEvent* e)
{
    if (m_money && !isReadOnly()) {
        m_keys.Text = text();
        bool used = m_keys.KeyDown(e->key());
        if (!used && !e->text().isEmpty() && e->key() != Qt::Key_Backspace && e->key() != Qt::Key_Delete) {
            const QChar ch = e->text().at(0);
            if (ch.isDigit() || ch == u'.' || ch == u'-')
                used = m_keys.KeyChar(ch);
        }
        // Written back only when it differs, so caret keys do not emit textChanged or set
        // Modified.
        if (m_keys.Text != text())
            setText(m_keys.Text);
        m_caretPhase = true;
        update();
        // KeyDown returns false for Home and End although it moved the caret, so they are named
        // here and QLineEdit does not move its own cursor as well. Other unused keys go on to the
        // handling below.
        if (used || e->key() == Qt::Key_Home || e->key() == Qt::Key_End || e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
            e->accept();
            return;
        }
    }
    if (!m_buttonSettings.ShortCutKey.isEmpty()
        && QKeySequence(e->keyCombination()) == m_buttonSettings.ShortCutKey) {
        DoButtonClick();
        e->accept();
        return;
    }
    const QString t = e->text();
    // A refused character is accepted as an event, so it goes neither into the text nor to the
    // parent. Control characters, such as those of Ctrl+C, are not printable and pass on to
    // QLineEdit.
    if (!t.isEmpty() && t.at(0).isPrint() && !AcceptChar(t.at(0))) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        e->ignore(); // offered to the form: its default button reacts
}

void TCustomExEdit::mousePressEvent(QMouseEvent* e)
{
    if (m_money && e->button() == Qt::LeftButton) {
        // Counts cells from the right like C: in an edit 100 wide with cells of 12, x = 70 gives
        // 30 / 12 + 1 = 3, the units cell for two decimals. The cell in front of the number is
        // allowed too.
        const int c = (width() - int(e->position().x())) / m_cellWidth + 1;
        if (c >= 1 && c <= m_keys.L + 1 && c != m_keys.C) {
            m_keys.C = c;
            update();
        }
        if (m_caretTimer->isActive())
            return;
    }
    QLineEdit::mousePressEvent(e);
}

void TCustomExEdit::applyColor(const QColor& c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
}

void TCustomExEdit::focusInEvent(QFocusEvent* e)
{
    // Remembered before the focus colour covers it, so that focusOutEvent can put it back.
    m_savedColor = palette().color(QPalette::Base);
    applyColor(m_focusColor);
    if (m_money) {
        m_keys.Text = text();
        m_keys.SyncDigits();
        m_keys.C = m_keys.Digits + 1;
        m_caretTimer->start();
    }
    if (m_showDownLine)
        PlaceButton(true);
    QLineEdit::focusInEvent(e);
}

void TCustomExEdit::focusOutEvent(QFocusEvent* e)
{
    m_caretTimer->stop();
    m_caretPhase = false;
    if (m_savedColor.isValid())
        applyColor(m_savedColor);
    if (m_showDownLine)
        PlaceButton(false);
    QLineEdit::focusOutEvent(e);
    // Last, because QLineEdit may emit editingFinished above, while the text is still as typed.
    // The focus is gone by now, so ShowValue applies m_format.
    RefreshValue();
}

void TCustomExEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    UpdateTextRect();
    PlaceButton(true);
}

void TCustomExEdit::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        MeasureCells();
    else if (e->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
}

void TCustomExEdit::paintEvent(QPaintEvent* e)
{
    if (!m_money) {
        QLineEdit::paintEvent(e);
        if (m_showDownLine && !m_fixNoDownLine) {
            QPainter p(this);
            p.setPen(Qt::black);
            p.drawLine(0, height() - 1, width(), height() - 1);
        }
        return;
    }
    QPainter p(this);
    paintMoney(p);
}

void TCustomExEdit::paintMoney(QPainter& p)
{
    // Read afresh for each paint, as setText may have changed the text without going through
    // m_keys.
    m_keys.Text = text();
    m_keys.SyncDigits();
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Base));
    p.setPen(BorderColor);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const int D = m_keys.Digits;
    const int cw = m_cellWidth;
    // Separators from the right edge: red before the decimals, grey between digits, darker every three.
    int x = r.right(), i = 0;
    while (x > 0) {
        const QColor c = i == D ? DecimalColor : ((i - D) % 3 != 0 ? SpliterColor : KiloBitColor);
        // The right border is skipped, and so is a line less than half a cell from the left.
        if (x != r.right() && x >= cw / 2) {
            p.setPen(c);
            p.drawLine(x, 1, x, r.bottom() - 1);
        }
        x -= cw;
        ++i;
    }
    p.setFont(font());
    const QFontMetrics fm(font());
    // The minus sign is not drawn, because S holds no sign; red alone marks a negative amount.
    p.setPen(m_keys.Negative ? QColor(Qt::red) : QColor(Qt::black));
    for (int k = 1; k <= m_keys.L; ++k) {
        // Cell k from the right takes S at L - k, so k = 1 is the last decimal. The same count
        // serves the symbol in cell L + 1 and the caret in cell C.
        const QRect cell(r.right() - k * cw + 1, r.top(), cw, r.height());
        p.drawText(cell, Qt::AlignCenter, QString(m_keys.S.at(m_keys.L - k)));
    }
    if (!m_symbol.isEmpty()) {
        const QRect cell(r.right() - (m_keys.L + 1) * cw + 1, r.top(), cw, r.height());
        p.drawText(cell, Qt::AlignCenter, m_symbol);
    }
    if (m_caretTimer->isActive() && m_caretPhase) {
        const int left = r.right() - m_keys.C * cw + 2;
        // The caret is a bar just under the digits, held inside the border when the edit is low.
        const int top = qMin(r.bottom() - 3, (r.top() + r.bottom() + fm.height()) / 2 + 1);
        p.fillRect(QRect(left, top, cw - 3, 2), CursorColor);
    }
}

TExEdit::TExEdit(QWidget* Parent)
    : TCustomExEdit(Parent)
{
    setFrame(true);
}

void TExEdit::SetBorderCtl3D(bool Value)
{
    m_ctl3D = Value;
    // The frame stays on for either value.
    setFrame(true);
    update();
}
