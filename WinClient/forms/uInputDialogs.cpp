/*
 * Asks the user for a text or number, one date, a date range or a set of ticked entries, and adds
 * a few helpers for dates, combo boxes, grids and strings. Each question builds a ModalRequest and
 * passes it to askModal with a lambda that runs the real dialog and packs its controls into a map.
 * The asking function then unpacks that map, or a scripted answer, into its reference parameters
 * and returns whether the user confirmed. The date range also depends on two server settings and
 * on a range remembered in globals between calls.
 */
#include "uInputDialogs.h"
#include "Dispatch.h"
#include "uDateLunar.h"
#include "uFormsData.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

// SelectDateRange takes this from its check box on each answered call and offers the two
// remembered texts again while it is set.
bool RememberDateRange = false;
QString RememberedStartDate, RememberedEndDate;

namespace {
const QString kDateFmt = QStringLiteral("yyyy-MM-dd");
QString dateText(const QDate& d) { return d.toString(kDateFmt); }
// Reads the first ten characters only, so "2024-03-05 08:00:00" gives its date. A text in another
// form gives an invalid QDate, which callers must test.
QDate parseDate(const QString& t) { return QDate::fromString(t.trimmed().left(10), kDateFmt); }
// A setting counts as off while no configItem hook is installed.
bool configItem(int item) { return DateTextSettings.configItem && DateTextSettings.configItem(item); }
} // namespace

QDate BusinessDate()
{
    // The login date goes first; a missing hook or an invalid date falls back to the current day
    // of the seam's clock.
    if (DateTextSettings.loginDate) {
        const QDate d = DateTextSettings.loginDate();
        if (d.isValid())
            return d;
    }
    return seam::now().date();
}

QString ReadServerSetting(const QString& Name, bool& Ok)
{
    QString value;
    // Without a data module the call is not tried and Ok is false. Callers should test Ok, since
    // an empty text may also be a setting's value.
    Ok = DataModule1 && DataModule1->TryCall(disp::GetConfigValue, Name, Var(value));
    return value;
}

// ---- input box -----------------------------------------------------------------------------

TfrmEditInputBox::TfrmEditInputBox(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditInputBox"));
    setFixedSize(300, 110);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 12, 268, 18);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 34, 268, 22);
    // Also cuts a longer text passed in by Setup to 120 characters.
    Edit1->setMaxLength(120);
    ok_button = new QPushButton(QStringLiteral("确认(&S)"), this);
    ok_button->setObjectName(QStringLiteral("ok_button"));
    ok_button->setGeometry(120, 72, 75, 25);
    cancel_button = new QPushButton(QStringLiteral("取消"), this);
    cancel_button->setObjectName(QStringLiteral("cancel_button"));
    cancel_button->setGeometry(209, 72, 75, 25);
    // With no automatic default button, Enter is left to keyPressEvent, which confirms.
    ok_button->setAutoDefault(false);
    cancel_button->setAutoDefault(false);
    // Answer is set before the dialog closes, because inputBox reads it as soon as exec returns.
    connect(ok_button, &QPushButton::clicked, this, [this] {
        Answer = 1;
        accept();
    });
    connect(cancel_button, &QPushButton::clicked, this, [this] {
        Answer = 0;
        reject();
    });
    FormCreate();
}

void TfrmEditInputBox::Setup(int Kind, const QString& Caption, const QString& Prompt, const QString& Value, bool Float)
{
    setWindowTitle(Caption);
    Label1->setText(Prompt);
    Edit1->setText(Value);
    // Limits typing to an optional minus, digits and one point. The pattern also matches an empty
    // text or a lone "-", so the caller still has to convert the text and handle a failure.
    if (Float)
        Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9]*\\.?[0-9]*$")), Edit1));
    // Kind 1 is a box with a single button: cancel is hidden and the OK button moves into its
    // place at 209, 72.
    cancel_button->setVisible(Kind != 1);
    if (Kind == 1)
        ok_button->move(209, 72);
}

void TfrmEditInputBox::showEvent(QShowEvent* e)
{
    TfrmBaseForm::showEvent(e);
    // With the proposed value selected, the first key typed replaces it.
    Edit1->setFocus();
    Edit1->selectAll();
}

void TfrmEditInputBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Answer = 1;
        accept();
        return;
    }
    // Escape answers 0 for Kind 1 too, although that box shows no cancel button.
    if (e->key() == Qt::Key_Escape) {
        Answer = 0;
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

// Answers 1 for confirmed and 0 for cancelled. After the real dialog Value holds the edit's text
// even when the user cancelled, so callers must go by the result and not by a change in Value.
static int inputBox(int Kind, const QString& Caption, const QString& Prompt, QString& Value, bool Float)
{
    seam::ModalRequest req{Float ? QStringLiteral("InputFloatBox") : QStringLiteral("InputStringBox"), Caption, Prompt,
                           QString(), QString(), {{QStringLiteral("kind"), Kind}, {QStringLiteral("value"), Value}}};
    const QVariant a = seam::askModal(req, [&] {
        TfrmEditInputBox f(QApplication::activeWindow());
        f.Setup(Kind, Caption, Prompt, Value, Float);
        f.exec();
        return QVariant(QVariantMap{{QStringLiteral("result"), f.Answer}, {QStringLiteral("value"), f.Edit1->text()}});
    });
    // A scripted answer is the confirmed text, or a map {result, value}; nothing cancels.
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = a.toMap();
        Value = m.value(QStringLiteral("value"), Value).toString();
        return m.value(QStringLiteral("result")).toInt();
    }
    // A plain answer counts as confirmed text; a null one leaves Value as it was and answers 0.
    if (a.isValid() && !a.isNull()) {
        Value = a.toString();
        return 1;
    }
    return 0;
}

int InputStringBox(int Kind, const QString& Caption, const QString& Prompt, QString& Value)
{
    return inputBox(Kind, Caption, Prompt, Value, false);
}

int InputFloatBox(int Kind, const QString& Caption, const QString& Prompt, QString& Value)
{
    return inputBox(Kind, Caption, Prompt, Value, true);
}

// ---- one date ------------------------------------------------------------------------------

TfrmSelectOneDate::TfrmSelectOneDate(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmSelectOneDate"));
    setWindowTitle(QStringLiteral("选择日期"));
    setFixedSize(240, 110);
    auto* lb = new QLabel(QStringLiteral("请选择日期："), this);
    lb->setGeometry(16, 12, 200, 18);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setGeometry(16, 34, 208, 22);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(60, 72, 75, 25);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(149, 72, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        Answer = true;
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        Answer = false;
        reject();
    });
    FormCreate();
}

// Date is both the proposal and the result. An empty one starts at the business date and comes
// back filled with a date even after a cancel, so only the return value tells whether the user
// chose it.
bool SelectOneDate(QString& Date)
{
    QDate start = BusinessDate();
    if (!Date.trimmed().isEmpty()) {
        start = parseDate(Date);
        // The length test is needed because parseDate looks at ten characters only: "2024-03-05
        // 08:00" would parse but is refused here. "2024-3-5" fails both tests.
        if (!start.isValid() || Date.trimmed().size() != 10) {
            // A text that is no date is reported and left as it was.
            ShowMsg(QStringLiteral("错误"), QStringLiteral("日期格式错误：") + Date + QStringLiteral("\r请按“YYYY-MM-DD”输入日期。"),
                    QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            return false;
        }
    }
    seam::ModalRequest req{QStringLiteral("SelectOneDate"), QStringLiteral("选择日期"), dateText(start), QString(), QString(), {}};
    const QVariant a = seam::askModal(req, [&] {
        TfrmSelectOneDate f(QApplication::activeWindow());
        f.DateTimePicker1->setDate(start);
        f.exec();
        return QVariant(QVariantMap{{QStringLiteral("ok"), f.Answer}, {QStringLiteral("date"), dateText(f.DateTimePicker1->date())}});
    });
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = a.toMap();
        Date = m.value(QStringLiteral("date"), dateText(start)).toString();
        return m.value(QStringLiteral("ok")).toBool();
    }
    // Reached for an answer that is no map: a null one hands back the start date with false, a
    // text replaces it and counts as confirmed.
    Date = dateText(start);
    if (a.isValid() && !a.isNull()) {
        Date = a.toString();
        return true;
    }
    return false;
}

// ---- date range ----------------------------------------------------------------------------

TfrmSelectDateWindow::TfrmSelectDateWindow(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmSelectDateWindow"));
    setWindowTitle(QStringLiteral("选择日期段"));
    setFixedSize(300, 170);
    auto* head = new QLabel(QStringLiteral("[日期范围]"), this);
    head->setGeometry(16, 10, 80, 18);
    cbxPresetDate = new QComboBox(this);
    cbxPresetDate->setObjectName(QStringLiteral("cbxPresetDate"));
    cbxPresetDate->addItems({QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("一周"), QStringLiteral("一月"),
                             QStringLiteral("三月"), QStringLiteral("半年"), QStringLiteral("一年")});
    // No preset is shown as chosen at the start, since the pickers get their dates from elsewhere.
    cbxPresetDate->setCurrentIndex(-1);
    cbxPresetDate->setGeometry(100, 8, 100, 22);
    auto* l1 = new QLabel(QStringLiteral("开始日期"), this);
    l1->setGeometry(16, 42, 60, 18);
    auto* l2 = new QLabel(QStringLiteral("结束日期"), this);
    l2->setGeometry(16, 72, 60, 18);
    auto mkDate = [this](const char* name, int y) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(kDateFmt);
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(1752, 9, 14));
        d->setGeometry(80, y, 110, 22);
        return d;
    };
    auto mkTime = [this](const char* name, int y) {
        auto* t = new QTimeEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        t->setGeometry(196, y, 88, 22);
        // The time fields stay hidden until SelectDateRange shows them for a range with times.
        t->setVisible(false);
        return t;
    };
    dtpStartDate = mkDate("dtpStartDate", 40);
    dtpEndDate = mkDate("dtpEndDate", 70);
    dtpStartTime = mkTime("dtpStartTime", 40);
    dtpEndTime = mkTime("dtpEndTime", 70);
    cbxSaveDate = new QCheckBox(QStringLiteral("保存时间条件"), this);
    cbxSaveDate->setObjectName(QStringLiteral("cbxSaveDate"));
    cbxSaveDate->setGeometry(16, 102, 200, 20);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(120, 134, 80, 25);
    btnOK->setDefault(true);
    bthCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bthCancel->setObjectName(QStringLiteral("bthCancel"));
    bthCancel->setGeometry(208, 134, 80, 25);
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(bthCancel, &QPushButton::clicked, this, [this] { reject(); });
    // A start after the end moves the end, an end before the start moves the start.
    connect(dtpStartDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d > dtpEndDate->date())
            dtpEndDate->setDate(d);
    });
    // The two handlers cannot chase each other. When a start of 10 May moves an end of 1 May to 10
    // May, this handler compares two equal dates and stops.
    connect(dtpEndDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d < dtpStartDate->date())
            dtpStartDate->setDate(d);
    });
    // textActivated comes only from the user's choice, and also when the same preset is chosen
    // again, so a preset can be applied anew after the dates were edited.
    connect(cbxPresetDate, &QComboBox::textActivated, this, [this](const QString& t) { ApplyPreset(t); });
    FormCreate();
}

void TfrmSelectDateWindow::ApplyPreset(const QString& Preset)
{
    // Presets count back from the clock's day, not from BusinessDate.
    const QDate today = seam::now().date();
    static const QList<QPair<QString, int>> spans = {{QStringLiteral("一周"), 7},  {QStringLiteral("一月"), 30},
                                                     {QStringLiteral("三月"), 90}, {QStringLiteral("半年"), 180},
                                                     {QStringLiteral("一年"), 365}};
    // Today is the result for any text that matches no case below. A preset's days are subtracted
    // from today and the end stays: 7 days on 2024-03-10 give 2024-03-03 to 2024-03-10.
    QDate s = today, e = today;
    if (Preset == QLatin1String("昨天"))
        s = e = today.addDays(-1);
    for (const auto& sp : spans)
        if (Preset == sp.first)
            s = today.addDays(-sp.second);
    // Both set without the pickers pushing each other around.
    dtpStartDate->blockSignals(true);
    dtpEndDate->blockSignals(true);
    dtpStartDate->setDate(s);
    dtpEndDate->setDate(e);
    dtpStartDate->blockSignals(false);
    dtpEndDate->blockSignals(false);
}

void TfrmSelectDateWindow::OkClick()
{
    // Set before accept, because accept runs done, which would otherwise overwrite the chosen
    // dates with the cancel values.
    Cancelled = false;
    // A picker holds a real calendar date, so what can fail here is the year range 1900 to 2999:
    // the pickers go back to 1752, and 1800 is refused.
    if (IsInvalidDateStr(dateText(dtpStartDate->date())) || IsInvalidDateStr(dateText(dtpEndDate->date()))) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("输入日期错误!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        // The dialog stays open after the message, and closing it from here counts as a cancel
        // again.
        Cancelled = true;
        return;
    }
    accept();
}

void TfrmSelectDateWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

// Both accept and reject end here, so this one place puts the cancel values into the pickers
// before SelectDateRange reads them.
void TfrmSelectDateWindow::done(int r)
{
    if (Cancelled) {
        // Cancelling hands back the account set's start date and today.
        const QDate s = parseDate(SettingStartDate);
        // With the signals live, a start date later than today would be pulled back to today when
        // the end is set; blocked, each picker keeps its own value.
        dtpStartDate->blockSignals(true);
        dtpEndDate->blockSignals(true);
        dtpStartDate->setDate(s.isValid() ? s : seam::now().date());
        dtpEndDate->setDate(seam::now().date());
        dtpStartDate->blockSignals(false);
        dtpEndDate->blockSignals(false);
    }
    TfrmBaseForm::done(r);
}

bool SelectDateRange(const QString& Caption, QString& StartDate, QString& EndDate, bool WithTime)
{
    bool ok1 = false, ok2 = false;
    const QString setStart = ReadServerSetting(QStringLiteral("StartDate"), ok1);
    const QString setEnd = ReadServerSetting(QStringLiteral("EndDate"), ok2);
    // Both settings must be readable; otherwise nobody is asked and the caller's dates stay
    // untouched.
    if (!ok1 || !ok2)
        return false;
    const QDate today = seam::now().date();
    StartDate = setStart;
    const QDate end = parseDate(setEnd);
    // The later of the set end date and today. On 2024-03-10 a setting of 2024-12-31 is kept,
    // while 2023-12-31 gives 2024-03-10.
    EndDate = (end.isValid() && end > today) ? dateText(end) : dateText(today);
    // A remembered range replaces both settings, but only as a whole: one blank half and the
    // settings stand.
    if (RememberDateRange && !IsBlank(RememberedStartDate) && !IsBlank(RememberedEndDate)) {
        StartDate = RememberedStartDate;
        EndDate = RememberedEndDate;
    }
    // Times need both the caller's wish and configuration item 98.
    const bool withTime = configItem(98) && WithTime;
    seam::ModalRequest req{QStringLiteral("SelectDateRange"), Caption, StartDate + QLatin1Char('|') + EndDate, QString(),
                           QString(), {{QStringLiteral("withTime"), withTime}, {QStringLiteral("save"), RememberDateRange}}};
    const QVariantMap a = seam::askModal(req, [&] {
                              TfrmSelectDateWindow f(QApplication::activeWindow());
                              f.setWindowTitle(Caption);
                              // Must be set before exec, because done reads it when the dialog is
                              // cancelled.
                              f.SettingStartDate = setStart;
                              f.cbxSaveDate->setChecked(RememberDateRange);
                              // The range handlers are live here and the end is set last, so an
                              // end before the start pulls the start back to it. Remembered texts
                              // with a time lose it in parseDate.
                              const QDate s = parseDate(StartDate), e = parseDate(EndDate);
                              if (s.isValid())
                                  f.dtpStartDate->setDate(s);
                              if (e.isValid())
                                  f.dtpEndDate->setDate(e);
                              if (withTime) {
                                  f.dtpStartTime->setVisible(true);
                                  f.dtpEndTime->setVisible(true);
                                  // The times start at the full day on each call; hours from a
                                  // remembered range are not restored.
                                  f.dtpStartTime->setTime(QTime(0, 0, 0));
                                  f.dtpEndTime->setTime(QTime(23, 59, 59));
                              }
                              f.dtpStartDate->setFocus();
                              f.exec();
                              // Read only after exec, so that a cancel returns the dates done has
                              // put in.
                              QString st = dateText(f.dtpStartDate->date()), en = dateText(f.dtpEndDate->date());
                              if (withTime) {
                                  st += QLatin1Char(' ') + f.dtpStartTime->time().toString(QStringLiteral("HH:mm:ss"));
                                  en += QLatin1Char(' ') + f.dtpEndTime->time().toString(QStringLiteral("HH:mm:ss"));
                              }
                              return QVariant(QVariantMap{{QStringLiteral("ok"), !f.Cancelled},
                                                          {QStringLiteral("start"), st},
                                                          {QStringLiteral("end"), en},
                                                          {QStringLiteral("save"), f.cbxSaveDate->isChecked()}});
                          })
                              .toMap();
    // An answer that is no map turns into an empty one here, which has no "ok" and so counts as a
    // cancel.
    const bool confirmed = a.value(QStringLiteral("ok")).toBool();
    if (confirmed) {
        StartDate = a.value(QStringLiteral("start"), StartDate).toString();
        EndDate = a.value(QStringLiteral("end"), EndDate).toString();
    } else {
        const QDate s = parseDate(setStart);
        // Without dates in the answer a cancel gives the set start date, or today if that is
        // unreadable, up to today.
        StartDate = a.value(QStringLiteral("start"), dateText(s.isValid() ? s : today)).toString();
        EndDate = a.value(QStringLiteral("end"), dateText(today)).toString();
    }
    // The check box is taken over even after a cancel, but the dates are remembered only when the
    // range was confirmed.
    RememberDateRange = a.value(QStringLiteral("save"), RememberDateRange).toBool();
    if (RememberDateRange && confirmed) {
        RememberedStartDate = StartDate;
        RememberedEndDate = EndDate;
    }
    return confirmed;
}

// Returns true for a bad date. It reads fixed positions, the year at 0, the month at 5 and the day
// at 8, and does not look at the separators. Missing or non-numeric parts count as 0 and fail.
bool IsInvalidDateStr(const QString& Text)
{
    bool ok = false;
    int year = Text.mid(0, 4).toInt(&ok);
    if (!ok)
        year = 0;
    const int month = Text.mid(5, 2).toInt();
    if (year < 1900 || year > 2999 || month < 1 || month > 12)
        return true;
    // With configuration item 167 on, the day is not checked, so "2023-02-31" passes; otherwise it
    // must exist in that month.
    if (configItem(167))
        return false;
    const int day = Text.mid(8, 2).toInt();
    return day < 1 || day > DaysInMonthOf(year, month);
}

// ---- check list ----------------------------------------------------------------------------

TfrmSelectListBoxValue::TfrmSelectListBoxValue(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmSelectListBoxValue"));
    resize(420, 300);
    auto* lay = new QVBoxLayout(this);
    cbxListBox = new QListWidget(this);
    cbxListBox->setObjectName(QStringLiteral("cbxListBox"));
    // Top to bottom with wrapping fills one column and then starts the next, each entry in a cell
    // of 128 by 22; Adjust lays them out again when the form is resized.
    cbxListBox->setFlow(QListView::TopToBottom);
    cbxListBox->setWrapping(true);
    cbxListBox->setResizeMode(QListView::Adjust);
    cbxListBox->setGridSize(QSize(128, 22));
    lay->addWidget(cbxListBox, 1);
    auto* row = new QHBoxLayout;
    sbAll = new QToolButton(this);
    sbAll->setObjectName(QStringLiteral("sbAll"));
    sbAll->setText(QStringLiteral("全选"));
    sbAll->setAutoRaise(true);
    sbUnAll = new QToolButton(this);
    sbUnAll->setObjectName(QStringLiteral("sbUnAll"));
    sbUnAll->setText(QStringLiteral("全消"));
    sbUnAll->setAutoRaise(true);
    bbYes = new QPushButton(QStringLiteral("确定"), this);
    bbYes->setObjectName(QStringLiteral("bbYes"));
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    row->addWidget(sbAll);
    row->addWidget(sbUnAll);
    row->addStretch(1);
    row->addWidget(bbYes);
    row->addWidget(bbCancel);
    lay->addLayout(row);
    // Shared by both tool buttons. They connect with copies of this lambda, since the local one
    // ends with the constructor.
    auto tickAll = [this](bool on) {
        for (int i = 0; i < cbxListBox->count(); ++i)
            cbxListBox->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(sbAll, &QToolButton::clicked, this, [tickAll] { tickAll(true); });
    connect(sbUnAll, &QToolButton::clicked, this, [tickAll] { tickAll(false); });
    connect(bbYes, &QPushButton::clicked, this, [this] {
        Answer = true;
        accept();
    });
    connect(bbCancel, &QPushButton::clicked, this, [this] { reject(); });
    FormCreate();
}

// Joins in list order, whatever order the user ticked in. The comma is free as a separator because
// SelectListBoxValues split the entries at commas.
QString TfrmSelectListBoxValue::TickedText() const
{
    QStringList out;
    for (int i = 0; i < cbxListBox->count(); ++i)
        if (cbxListBox->item(i)->checkState() == Qt::Checked)
            out << cbxListBox->item(i)->text();
    return out.join(QLatin1Char(','));
}

bool SelectListBoxValues(const QString& Caption, const QString& CommaList, QString& Ticked)
{
    seam::ModalRequest req{QStringLiteral("SelectListBoxValues"), Caption, CommaList, QString(), QString(), {}};
    const QVariant a = seam::askModal(req, [&] {
        TfrmSelectListBoxValue f(QApplication::activeWindow());
        f.setWindowTitle(Caption);
        for (const QString& s : CommaList.split(QLatin1Char(','))) {
            // Naming the list as parent both inserts the item and gives the list its ownership, so
            // it is not deleted here.
            auto* it = new QListWidgetItem(s, f.cbxListBox);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            // Qt draws a check box only for an item that has a check state, so even an unticked
            // one must be set.
            it->setCheckState(Qt::Unchecked);
        }
        f.exec();
        return QVariant(QVariantMap{{QStringLiteral("ok"), f.Answer}, {QStringLiteral("ticked"), f.TickedText()}});
    });
    // Ticked is overwritten after a cancel too; the return value decides whether it counts.
    if (a.typeId() == QMetaType::QVariantMap) {
        Ticked = a.toMap().value(QStringLiteral("ticked")).toString();
        return a.toMap().value(QStringLiteral("ok")).toBool();
    }
    // A plain answer is the ticked text and counts as confirmed, while a null one empties Ticked
    // and returns false.
    Ticked = a.isNull() ? QString() : a.toString();
    return a.isValid() && !a.isNull();
}

// ---- helpers -------------------------------------------------------------------------------

void SetComboEnabled(QComboBox* Combo, bool Enabled)
{
    // Combo must not be null. Field and button get the same colour, so that editable and fixed
    // combo boxes both show the state, white when enabled and light grey when not.
    Combo->setEnabled(Enabled);
    QPalette p = Combo->palette();
    const QColor c = Enabled ? QColor(Qt::white) : QColor(0xE3, 0xE3, 0xE3);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    Combo->setPalette(p);
}

// Checks the cells by column id from 0 to ColCount() - 1 and stops at the first one with content.
// A null grid or one without columns counts as empty.
bool IsGridRowEmpty(TStringExGrid* Grid, int Row)
{
    if (!Grid)
        return true;
    for (int id = 0; id < Grid->ColCount(); ++id)
        if (!Grid->GetCellByColID(id, Row).isEmpty())
            return false;
    return true;
}

void SplitAtSeparator(const QString& Text, const QString& Separator, QString& Left, QString& Right)
{
    // An empty separator counts as not found, since indexOf would otherwise match it at position
    // 0.
    const int i = Separator.isEmpty() ? -1 : Text.indexOf(Separator);
    if (i >= 0) {
        // Splits at the first occurrence only: "A=B=C" at "=" gives "A" and "B=C". Left is written
        // before Right is cut from Text, so Left must not be the same string as Text.
        Left = Text.left(i);
        Right = Text.mid(i + Separator.size());
        return;
    }
    Left.clear();
    Right = Text.mid(std::max(0, int(Separator.size()) - 1));
}
