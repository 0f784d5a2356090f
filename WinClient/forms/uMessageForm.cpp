/*
 * Builds and runs a modal message box with one to four text labels, an icon and up to three
 * buttons, and returns the answer as a string. ShowMessageForm creates the form, has Setup fill it
 * and runs it. Setup passes the text and option strings through the free functions, which settle
 * button set, icon, text lines and positions without touching a widget, and then applies the
 * resulting layout to the widgets made in the constructor. Button clicks, Enter and Esc end in
 * finish, while the close box goes through closeEvent; both leave the answer in m_result. Setup
 * has to run before exec, because it sizes the form and picks the visible parts.
 */
#include "uMessageForm.h"
#include "uReadablePalette.h"
#include "uHtmlHelp.h"
#include "uMathPublic.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QStyle>
#include <cmath>

namespace {
int roundHalfEven(double x) { return int(std::nearbyint(x)); }
// These strings name the button slot, not its caption. In a "myyesno" box 是 answers "myok" and 否
// answers "mycancel"; in "myyesnocancel" 否 answers "myignore".
const QString kOk = QStringLiteral("myok");
const QString kCancel = QStringLiteral("mycancel");
const QString kIgnore = QStringLiteral("myignore");
constexpr int kMsgBottomMargin = 14;
} // namespace

// Matches the whole name without regard to case. An unrecognised name returns a set with known
// left unset and its other fields at their defaults, which ComputeMessageLayout takes as a sign to
// leave the button positions alone.
TMsgButtonSet MessageButtonSet(const QString& Buttons)
{
    const QString b = Buttons.toLower();
    const QString ok = QStringLiteral("确定(&O)"), yes = QStringLiteral("是(&Y)");
    const QString cancel = QStringLiteral("取消(&C)"), no = QStringLiteral("否(&N)");
    const QString ignore = QStringLiteral("忽略(&I)");
    // A null caption pointer means that the button is absent. n must equal the number of buttons a
    // row switches on, since the layout uses n to index the list of shown buttons.
    struct Row { const char* key; int n; const QString* okc; const QString* cc; bool ig; };
    const Row rows[] = {
        {"myok", 1, &ok, nullptr, false},           {"myyes", 1, &yes, nullptr, false},
        {"mycancel", 1, nullptr, &cancel, false},   {"myno", 1, nullptr, &no, false},
        {"myignore", 1, nullptr, nullptr, true},    {"myokcancel", 2, &ok, &cancel, false},
        {"myyesno", 2, &yes, &no, false},           {"myokignore", 2, &ok, nullptr, true},
        {"myyesignore", 2, &yes, nullptr, true},    {"mycancelignore", 2, nullptr, &cancel, true},
        {"myokcancelignore", 3, &ok, &cancel, true}, {"myyesnoignore", 3, &yes, &no, true},
    };
    if (b == QLatin1String("myyesnocancel")) {
        // A Yes/No/Cancel question: 是 | 否 | 取消. No is the Ignore button, so that Cancel, Esc
        // and the close box all cancel and only a click on 否 answers No.
        TMsgButtonSet s;
        s.known = true;
        s.n = 3;
        s.okCaption = yes;
        s.ignoreCaption = no;
        s.cancelCaption = cancel;
        s.noIsIgnore = true;
        return s;
    }
    TMsgButtonSet s;
    for (const Row& r : rows) {
        if (b != QLatin1String(r.key))
            continue;
        s.known = true;
        s.n = r.n;
        s.ok = r.okc != nullptr;
        s.cancel = r.cc != nullptr;
        s.ignore = r.ig;
        if (r.okc)
            s.okCaption = *r.okc;
        if (r.cc)
            s.cancelCaption = *r.cc;
        if (r.ig)
            s.ignoreCaption = ignore;
        return s;
    }
    return s;
}

TMsgIcon MessageIcon(const QString& Text, const QString& Icon)
{
    // Only the ASCII marks count, wherever they stand in the text: "Delete?" gives the question
    // icon, "Done!" the warning and "Really?!" the stop icon. An Icon argument that matches one of
    // the names below overrides this, and other values leave it as it is.
    const bool q = Text.contains(QLatin1Char('?')), x = Text.contains(QLatin1Char('!'));
    TMsgIcon icon = (q && x) ? miStop : q ? miQuestion : x ? miWarning : miInfo;
    const QString i = Icon.toLower();
    if (i == QLatin1String("stop"))
        icon = miStop;
    else if (i == QLatin1String("info"))
        icon = miInfo;
    else if (i == QLatin1String("question"))
        icon = miQuestion;
    else if (i == QLatin1String("j"))
        icon = miWarning;
    return icon;
}

// Cuts after each of the first three carriage returns, so the result has one to four entries,
// matching the four labels. The CR stays on its piece and a following LF opens the next: "a\r\nb"
// gives "a\r" and "\nb". An LF alone does not cut, and empty text gives one empty entry.
QStringList MessageLines(const QString& Text)
{
    QStringList lines;
    int start = 0;
    for (int breaks = 0; breaks < 3; ++breaks) {
        const int cr = Text.indexOf(QLatin1Char('\r'), start);
        if (cr < 0)
            break;
        lines.append(Text.mid(start, cr - start + 1));
        start = cr + 1;
    }
    lines.append(Text.mid(start));
    return lines;
}

// Looks for substrings, so the options can hold other words too. The tests run in order and the
// last match wins; 0 means that none was named, which showEvent treats like OK.
int MessageDefaultButton(const QString& Options)
{
    const QString o = Options.toLower();
    int d = 0;
    if (o.contains(QLatin1String("initiatok")))
        d = 1;
    if (o.contains(QLatin1String("initiatcancel")))
        d = 2;
    if (o.contains(QLatin1String("initiatignore")))
        d = 3;
    return d;
}

TMsgLayout ComputeMessageLayout(const QString& Text, const QString& Buttons, const QString& Options,
                                const QString& Icon, int MaxCharWidth, int TextHeight,
                                const std::function<int(const QString&)>& MeasuredWidth)
{
    TMsgLayout l;
    l.defaultButton = MessageDefaultButton(Options);
    l.center = Options.toLower().contains(QLatin1String("center"));
    l.lines = MessageLines(Text);
    l.icon = MessageIcon(Text, Icon);
    int longest = 0;
    for (const QString& s : l.lines)
        longest = std::max(longest, AnsiByteLength(s));
    // Estimates half of MaxCharWidth for each byte of the longest line: 20 bytes at a width of 12
    // give 120 pixels. The measured widths below can only raise this.
    l.labelWidth = longest * MaxCharWidth / 2;
    if (MeasuredWidth)
        for (const QString& s : l.lines)
            l.labelWidth = std::max(l.labelWidth, MeasuredWidth(s) + 2);
    l.set = MessageButtonSet(Buttons);
    const int n = l.set.n;
    const int gap = n == 2 ? 12 : 14;
    // The least width that holds the button row, so a short text cannot squeeze the buttons.
    const int R = n == 1 ? MsgButtonWidth + 60 : n * MsgButtonWidth + (n - 1) * gap + 60;
    int h = roundHalfEven(MsgButtonHeight * 5.5);
    double factor = 0.45;
    if (l.lines.size() == 3) {
        h = roundHalfEven(MsgButtonHeight * 5.55);
        factor = 0.55;
    } else if (l.lines.size() >= 4) {
        h = roundHalfEven(MsgButtonHeight * 6.55);
        factor = 0.65;
    }
    l.formHeight = h;
    l.buttonTop = roundHalfEven(h * factor) - 3;
    l.formWidth = std::max(l.labelWidth + 85, R);
    // The shift of 14 keeps the text clear of the icon, which ends at x = 42. A label 200 wide
    // gives a form of 285 and a left edge of 85 / 2 + 14 = 56, leaving 29 pixels on the right.
    l.labelLeft = (l.formWidth - l.labelWidth) / 2 + 14;
    if (l.lines.size() == 1) {
        l.labelTops = {roundHalfEven(h * 0.19)};
    } else {
        int top = roundHalfEven(h * 0.1);
        for (int i = 0; i < l.lines.size(); ++i) {
            l.labelTops.append(top);
            top += TextHeight + 5;
        }
    }
    const int W = l.formWidth, bw = MsgButtonWidth;
    if (!l.set.known)
        return l;   // the design buttons at their design places
    // Pointers to the position fields, in left-to-right order, let one formula serve any pair: for
    // "myokignore" shown[1] is ignoreLeft.
    QList<int*> shown;
    if (l.set.ok)
        shown.append(&l.okLeft);
    if (l.set.cancel)
        shown.append(&l.cancelLeft);
    if (l.set.ignore)
        shown.append(&l.ignoreLeft);
    if (n == 1) {
        *shown[0] = (W - bw) / 2;
    } else if (n == 2) {
        *shown[0] = W / 2 - gap - bw;
        *shown[1] = W / 2 + gap;
    } else if (l.set.noIsIgnore) {
        // No sits in the Ignore slot but belongs in the middle, so the row reads Yes, No, Cancel.
        l.ignoreLeft = (W - bw) / 2;
        l.okLeft = l.ignoreLeft - gap - bw;
        l.cancelLeft = l.ignoreLeft + bw + gap;
    } else {
        l.cancelLeft = (W - bw) / 2;
        l.okLeft = l.cancelLeft - gap - bw;
        l.ignoreLeft = l.cancelLeft + bw + gap;
    }
    return l;
}

TfrmMessageForm::TfrmMessageForm(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmMessageForm"));
    setWindowTitle(QStringLiteral("Form2"));
    UsePlatformTextColours(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(357, 146);
    const QStyle::StandardPixmap pix[4] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxCritical,
                                           QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning};
    // The order has to follow the TMsgIcon values counted from 1, because Setup shows image i when
    // i + 1 equals the icon.
    QLabel** images[4] = {&Image1, &Image2, &Image3, &Image4};
    for (int i = 0; i < 4; ++i) {
        QLabel* im = new QLabel(this);
        im->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        im->setGeometry(10, 8, 32, 32);
        im->setPixmap(style()->standardIcon(pix[i]).pixmap(32, 32));
        im->setVisible(false);
        *images[i] = im;
    }
    QLabel** labels[4] = {&Label1, &Label2, &Label3, &Label4};
    for (int i = 0; i < 4; ++i) {
        QLabel* lb = new QLabel(this);
        lb->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        QPalette p = lb->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        lb->setPalette(p);
        *labels[i] = lb;
    }
    auto mk = [this](const char* name, const QString& cap, int left) {
        auto* b = new QPushButton(cap, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 106, MsgButtonWidth, MsgButtonHeight);
        // Without auto-default a focused button leaves Enter unhandled, and the key reaches the
        // form's keyPressEvent.
        b->setAutoDefault(false);
        return b;
    };
    CancelBtn = mk("CancelBtn", QStringLiteral("取消"), 139);
    IgnoreBtn = mk("IgnoreBtn", QStringLiteral("忽略"), 227);
    OkBtn = mk("OkBtn", QStringLiteral("确定"), 51);
    connect(OkBtn, &QPushButton::clicked, this, [this] { finish(kOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { finish(kCancel); });
    connect(IgnoreBtn, &QPushButton::clicked, this, [this] { finish(kIgnore); });
    FormCreate();
}

void TfrmMessageForm::Setup(const QString& Title, const QString& Text, const QString& Buttons, const QString& Options,
                            const QString& Icon)
{
    // Drops an earlier answer; closeEvent fills in cancel only when the result is empty.
    m_result.clear();
    const QFontMetrics fm(Label1->font());
    const int maxChar = std::max(fm.maxWidth(), fm.horizontalAdvance(QStringLiteral("国")));
    // Removes the halves of the line break that MessageLines leaves at either end of a piece.
    auto display = [](QString s, bool last) {
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
        if (s.startsWith(QLatin1Char('\n')))
            s.remove(0, 1);
        // Only the last line can keep breaks (the rest of a long text); they show as new lines.
        if (last)
            s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return s;
    };
    m_layout = ComputeMessageLayout(Text, Buttons, Options, Icon, fm.horizontalAdvance(QStringLiteral("国")), fm.height(),
                                    [&](const QString& s) {
                                        int w = 0;
                                        // A piece can still hold several breaks, so its width is
                                        // that of its widest part, not of the whole string.
                                        for (const QString& part : display(s, true).split(QLatin1Char('\n')))
                                            w = std::max(w, fm.horizontalAdvance(part));
                                        return w;
                                    });
    Q_UNUSED(maxChar);
    const TMsgLayout& l = m_layout;
    DefaultButton = l.defaultButton;
    QLabel* images[4] = {Image1, Image2, Image3, Image4};
    for (int i = 0; i < 4; ++i)
        images[i]->setVisible(i + 1 == int(l.icon));
    QLabel* labels[4] = {Label1, Label2, Label3, Label4};
    for (int i = 0; i < 4; ++i) {
        QLabel* lb = labels[i];
        if (i < l.lines.size()) {
            const bool last = i == l.lines.size() - 1;
            lb->setText(display(l.lines[i], last));
            lb->setEnabled(true);
            lb->setAlignment(l.center ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
            // A left-aligned last label may show several lines, so its height comes from the size
            // hint.
            const int h = l.center ? fm.height() : lb->sizeHint().height();
            lb->setGeometry(l.labelLeft, l.labelTops[i], l.labelWidth, std::max(h, fm.height()));
            lb->setVisible(true);
        } else {
            lb->clear();
            lb->setEnabled(false);
            lb->setVisible(false);
        }
    }
    int buttonTop = l.buttonTop;
    // The sizes assume a 12-pixel font; a taller font (or the rest of a long text in the last
    // line) pushes the buttons below the text, and the box grows with them.
    const QLabel* lastLabel = labels[std::min<int>(int(l.lines.size()), 4) - 1];
    // QRect::bottom() is the last row inside the label, so adding 8 leaves 7 free pixels above the
    // buttons.
    const int textBottom = lastLabel->geometry().bottom() + 8;
    if (textBottom > buttonTop)
        buttonTop = textBottom;
    // The layout's form height is the outer height, title bar and frame included; the window
    // here is sized by its client area, so it ends a margin below the buttons instead of
    // leaving the title bar's height as a blank band.
    setFixedSize(l.formWidth, buttonTop + MsgButtonHeight + kMsgBottomMargin);
    setWindowTitle(QString());
    OkBtn->setVisible(l.set.ok);
    CancelBtn->setVisible(l.set.cancel);
    IgnoreBtn->setVisible(l.set.ignore);
    OkBtn->setText(l.set.okCaption);
    CancelBtn->setText(l.set.cancelCaption);
    IgnoreBtn->setText(l.set.ignoreCaption);
    OkBtn->move(l.okLeft, buttonTop);
    CancelBtn->move(l.cancelLeft, buttonTop);
    IgnoreBtn->move(l.ignoreLeft, buttonTop);
    setWindowTitle(Title);
    // Centre on the screen.
    TfrmBaseForm::FormCreate();
}

void TfrmMessageForm::showEvent(QShowEvent* e)
{
    TfrmBaseForm::showEvent(e);
    // Focus goes to the first button in this order that is not hidden, so a default missing from
    // the set falls back to another. Enter then clicks the focused button.
    QList<QPushButton*> order;
    switch (DefaultButton) {
    case 2: order = {CancelBtn, OkBtn, IgnoreBtn}; break;
    case 3: order = {IgnoreBtn, OkBtn, CancelBtn}; break;
    default: order = {OkBtn, CancelBtn, IgnoreBtn}; break;
    }
    for (QPushButton* b : order)
        if (!b->isHidden()) {
            b->setFocus(Qt::OtherFocusReason);
            break;
        }
}

// Enter clicks the focused button, or OK when the focus is elsewhere. Esc takes Cancel, else
// Ignore, so a "myokignore" box answers "myignore" to Esc but "mycancel" to the close box.
void TfrmMessageForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        auto* b = qobject_cast<QPushButton*>(focusWidget());
        if (b == OkBtn || b == CancelBtn || b == IgnoreBtn)
            b->click();
        else
            OkBtn->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        if (!CancelBtn->isHidden())
            CancelBtn->click();
        else if (!IgnoreBtn->isHidden())
            IgnoreBtn->click();
        return;   // a box with OK alone is not closed by Esc
    }
    TfrmBaseForm::keyPressEvent(e);
}

void TfrmMessageForm::closeEvent(QCloseEvent* e)
{
    // An answer already stored by finish is kept; only a close without one counts as cancel.
    if (m_result.isEmpty())
        m_result = kCancel;
    TfrmBaseForm::closeEvent(e);
}

void TfrmMessageForm::finish(const QString& r)
{
    // Stored before done, so the answer is in place whatever closing the dialog sets off.
    m_result = r;
    done(r == kOk ? QDialog::Accepted : QDialog::Rejected);
}

// Blocks until the box is closed. An empty result becomes "mycancel", so the caller gets a
// non-empty answer however the dialog ended.
QString ShowMessageForm(const QString& Title, const QString& Text, const QString& Buttons, const QString& Options,
                        const QString& Icon)
{
    TfrmMessageForm f(QApplication::activeWindow());
    f.Setup(Title, Text, Buttons, Options, Icon);
    f.exec();
    return f.Result().isEmpty() ? kCancel : f.Result();
}

// Points the two procedure hooks at this form and at the help display, so code that calls through
// the hooks needs no knowledge of either. Until this has run, the hooks keep their earlier values.
void InstallFormServices()
{
    ShowMsgProc = ShowMessageForm;
    ShowHtmlHelpProc = [](const QString& target) { ShowHelpTarget(target); };
}
