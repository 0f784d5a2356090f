/*
 * Generates many storage positions in one go for a chosen store. The window collects letter ranges
 * for area and shelf and number ranges for floor and cell; Ranges gathers them, the shelf
 * functions count them and build the names, and CreatePositions sends one save per name. Created
 * counts what the server made and lives as long as the window, so positions made before a refusal
 * or a cancel are still reported to the caller of ShowBatchPosition. StockID and ParentID must be
 * set before positions are created.
 */
#include "uBatchPosition.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uDataModule.h"
#include "uEnterMovesFocus.h"
#include "uSelectDialogs.h"
#include "uPinyin.h"
#include "uResultCode.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Offers the numbers that fit into the given digits: 2 digits give 10^2 - 1 = 99, so "1" to "99".
// The entries carry no leading zeros; the digit count goes into the ranges separately.
void fillNumbers(QComboBox* Box, int Digits)
{
    Box->clear();
    const int last = int(std::pow(10, Digits)) - 1;
    QStringList items;
    items.reserve(last);
    for (int i = 1; i <= last; ++i)
        items.append(QString::number(i));
    // Added in one call, since four digits already mean 9999 entries. Selecting the first entry
    // afterwards means that a change of digits puts both ends of the range back to 1.
    Box->addItems(items);
    Box->setCurrentIndex(0);
}

QComboBox* list(QWidget* Parent, const char* Name)
{
    auto* b = new QComboBox(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    return b;
}

} // namespace

TfrmBatchPosition::TfrmBatchPosition(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBatchPosition"));
    setWindowTitle(QStringLiteral("生成") + PosName);
    auto* root = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    edtWareStock = new TPickEdit(panel);
    edtWareStock->setObjectName(QStringLiteral("edtWareStock"));
    edtWareStock->OnPick = [this] { ChooseStore(QString()); };
    connect(edtWareStock, &QLineEdit::returnPressed, this, [this] { ChooseStore(edtWareStock->text().trimmed()); });
    // Emptying the field drops the store, so btnCreateClick asks for one again and does not use
    // the earlier pick.
    connect(edtWareStock, &QLineEdit::editingFinished, this, [this] {
        if (edtWareStock->text().trimmed().isEmpty())
            StockID.clear();
    });
    grid->addWidget(new QLabel(QStringLiteral("仓库"), panel), 0, 0);
    grid->addWidget(edtWareStock, 0, 1, 1, 4);
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.append(QString(QLatin1Char(c)));
    cboAreaStartNo = list(panel, "cboAreaStartNo");
    cboAreaEndNo = list(panel, "cboAreaEndNo");
    cboShelfStartNo = list(panel, "cboShelfStartNo");
    cboShelfEndNo = list(panel, "cboShelfEndNo");
    for (QComboBox* b : {cboAreaStartNo, cboAreaEndNo, cboShelfStartNo, cboShelfEndNo})
        b->addItems(letters);
    cboFloorStartNo = list(panel, "cboFloorStartNo");
    cboFloorEndNo = list(panel, "cboFloorEndNo");
    cboCellStartNo = list(panel, "cboCellStartNo");
    cboCellEndNo = list(panel, "cboCellEndNo");
    // The lists start with one digit, which agrees with the digit boxes below: setRange lifts a
    // QSpinBox from its default 0 to the minimum 1. Their signals are connected only after that,
    // so the lists are not filled a second time.
    for (QComboBox* b : {cboFloorStartNo, cboFloorEndNo, cboCellStartNo, cboCellEndNo})
        fillNumbers(b, 1);
    edtFloorNoBit = new QSpinBox(panel);
    edtFloorNoBit->setObjectName(QStringLiteral("edtFloorNoBit"));
    edtFloorNoBit->setRange(1, 3);
    edtCellNoBit = new QSpinBox(panel);
    edtCellNoBit->setObjectName(QStringLiteral("edtCellNoBit"));
    edtCellNoBit->setRange(1, 4);
    // Both ends of a range are refilled together, so they offer the same span of numbers.
    connect(edtFloorNoBit, &QSpinBox::valueChanged, this, [this](int v) {
        fillNumbers(cboFloorStartNo, v);
        fillNumbers(cboFloorEndNo, v);
    });
    connect(edtCellNoBit, &QSpinBox::valueChanged, this, [this](int v) {
        fillNumbers(cboCellStartNo, v);
        fillNumbers(cboCellEndNo, v);
    });
    // Lays out one range line as from, "~" and to. Area and shelf are letters and pass no digit
    // box.
    auto row = [&](int r, const QString& caption, QComboBox* from, QComboBox* to, QSpinBox* digits) {
        grid->addWidget(new QLabel(caption, panel), r, 0);
        grid->addWidget(from, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("~"), panel), r, 2);
        grid->addWidget(to, r, 3);
        if (digits) {
            grid->addWidget(digits, r, 4);
            grid->addWidget(new QLabel(QStringLiteral("位"), panel), r, 5);
        }
    };
    row(1, QStringLiteral("区"), cboAreaStartNo, cboAreaEndNo, nullptr);
    row(2, QStringLiteral("架"), cboShelfStartNo, cboShelfEndNo, nullptr);
    row(3, QStringLiteral("层"), cboFloorStartNo, cboFloorEndNo, edtFloorNoBit);
    row(4, QStringLiteral("位"), cboCellStartNo, cboCellEndNo, edtCellNoBit);
    root->addWidget(panel, 1);
    auto* buttons = new QHBoxLayout;
    btnCreate = new QPushButton(QStringLiteral("生成"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCancle = new QPushButton(QStringLiteral("取消"), this);
    btnCancle->setObjectName(QStringLiteral("btnCancle"));
    buttons->addStretch();
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancle);
    root->addLayout(buttons);
    connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    connect(btnCancle, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 274);
    FormCreate();
    SetEnterMovesFocus(this);
}

// A cancelled or empty selection keeps the former store. The id "00000" is accepted here and shown
// as all stores.
void TfrmBatchPosition::ChooseStore(const QString& Filter)
{
    TBaseArray picked;
    if (!SelectBasic(QLatin1Char('K'), QLatin1Char('2'), Filter, QStringLiteral("00000"), QString(), 0, 0x11, picked) || picked.empty())
        return;
    StockID = picked.front().SelfID;
    edtWareStock->setText(StockID == QLatin1String("00000") ? QStringLiteral("全部仓库") : picked.front().LongName);
}

// Reads the boxes into plain values. An empty letter box counts as 'A', because taking the first
// character of an empty text is not allowed; a number box without a number gives 0.
shelf::TBatchRanges TfrmBatchPosition::Ranges() const
{
    auto letter = [](QComboBox* b) { return b->currentText().isEmpty() ? QLatin1Char('A') : b->currentText().at(0); };
    auto number = [](QComboBox* b) { return b->currentText().trimmed().toInt(); };
    shelf::TBatchRanges r;
    r.AreaFrom = letter(cboAreaStartNo);
    r.AreaTo = letter(cboAreaEndNo);
    r.ShelfFrom = letter(cboShelfStartNo);
    r.ShelfTo = letter(cboShelfEndNo);
    r.FloorFrom = number(cboFloorStartNo);
    r.FloorTo = number(cboFloorEndNo);
    r.FloorDigits = edtFloorNoBit->value();
    r.CellFrom = number(cboCellStartNo);
    r.CellTo = number(cboCellEndNo);
    r.CellDigits = edtCellNoBit->value();
    return r;
}

// The store is checked here and not in CreatePositions, so code that calls the latter directly
// must have set StockID. The window closes only after a full run; after a refusal or a cancel it
// stays open for another try.
void TfrmBatchPosition::btnCreateClick()
{
    if (StockID.isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("仓库不能为空，请选择仓库！"), QStringLiteral("myok"));
        return;
    }
    if (CreatePositions())
        accept();
}

// Returns true when the whole range was worked through and false when the user declined, cancelled
// or the server refused. Positions made before a stop stay on the server and in Created.
bool TfrmBatchPosition::CreatePositions()
{
    const shelf::TBatchRanges ranges = Ranges();
    // The count is worked out before the names are built, so a range that is too large is turned
    // away without making the list. An empty range counts as done and closes the window.
    const qint64 count = shelf::BatchCount(ranges);
    if (count == 0)
        return true;
    if (count > shelf::MaxBatchCount) {
        ShowMsg(QStringLiteral("提示信息"),
                QStringLiteral("将生成%1个%2，一次最多生成%3个，请缩小范围！").arg(count).arg(PosName).arg(shelf::MaxBatchCount),
                QStringLiteral("myok"));
        return false;
    }
    if (!AskYes(QStringLiteral("提示信息"), QStringLiteral("将生成%1个%2，是否继续？").arg(count).arg(PosName)))
        return false;
    const QStringList names = shelf::BatchNames(ranges);
    std::unique_ptr<QProgressDialog> progress;
    // If CancelRequested is set, it alone decides about stopping and no progress window is made.
    // Otherwise the cancel button of the progress window is asked; the lambda refers to the local
    // pointer and must not outlive this method.
    std::function<bool()> cancelled = CancelRequested;
    if (!cancelled) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在生成") + PosName + QStringLiteral("..."), QStringLiteral("取消"), 0,
                                                     int(names.size()), this);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
        cancelled = [&progress] { return progress->wasCanceled(); };
    }
    // The saves go out in runs sent without waiting between calls, so a large batch costs about
    // one round trip per run rather than per position. Runs start at one position and double up
    // to 64: an early refusal (every position shares its parent and store, so the first refused
    // is refused for the same reason as the rest) stops after little was sent, and cancelling
    // takes effect within one run.
    int run = 1;
    // The step adds the old run before doubling it, so the order of the two expressions matters.
    // Ten names go out from index 0, 1, 3 and 7 in runs of 1, 2, 4 and 3, the last cut off by the
    // end of the list.
    for (int i = 0; i < names.size(); i += run, run = std::min(run * 2, 64)) {
        if (progress) {
            progress->setValue(i);
            // Lets a click on the cancel button come in before it is asked for below; while a run
            // is being sent it is not looked at.
            QApplication::processEvents();
        }
        if (cancelled())
            return false;
        QList<QVariantList> calls;
        const int end = std::min<int>(i + run, int(names.size()));
        for (int k = i; k < end; ++k) {
            const QString& name = names.at(k);
            // The arguments follow the order of the editor's CallSave: the name serves as both
            // full name and code, short name and memo stay empty, and the cell is 0,0. The last
            // two are filled by the server.
            calls.append(QVariantList{GetOperatorID(), GetCompanyID(), 0, ParentID, QStringLiteral("AAAAADI"), name, QString(), name,
                                      QString(), GetPinYinCode(name), 0, StockID, 0, 0, QString(), -1});
        }
        std::vector<TSocketConnection::Answer> answers;
        // 14 and 15 are the places of the new id and the result in the list above; adding an
        // argument there moves both, and the reads of place 15 below with them.
        const bool sent = DataModule1 && DataModule1->TryCallEach(disp::SavePosition, calls, {14, 15}, answers);
        for (int k = 0; k < calls.size(); ++k) {
            // Starts as a failure, so a run that was not sent, a missing answer and a fault all
            // end as -1, the message for a failed database operation.
            int result = -1;
            if (sent && size_t(k) < answers.size() && !answers[size_t(k)].fault)
                result = answers[size_t(k)].args.value(15, -1).toInt();
            // Skipping an existing name without counting it lets the same range be run again, or a
            // wider one over it, with only the missing positions added.
            if (result == -4)
                continue;   // a position of that name exists already
            // The first other refusal ends the batch with one message; codes without a text of
            // their own go to CheckResultCode.
            if (result < 0) {
                switch (result) {
                case -8: ShowMsg(QStringLiteral("提示信息"), QStringLiteral("此记录已经过账，不能再分类！"), QStringLiteral("myok")); break;
                case -3: ShowMsg(QStringLiteral("提示信息"), QStringLiteral("父亲ID号不存在！"), QStringLiteral("myok")); break;
                case -2:
                    ShowMsg(QStringLiteral("提示信息"), QStringLiteral("此记录还有库存商品或草稿中有数据,不能再分类！"), QStringLiteral("myok"));
                    break;
                case -1: ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库操作失败！"), QStringLiteral("myok")); break;
                default: CheckResultCode(result);
                }
                // Positions after the refused one in the same run were sent already: count the
                // ones the server made, so the caller's count matches the store.
                for (int later = k + 1; later < calls.size(); ++later)
                    if (sent && size_t(later) < answers.size() && !answers[size_t(later)].fault
                        && answers[size_t(later)].args.value(15, -1).toInt() >= 0)
                        ++Created;
                return false;
            }
            ++Created;
        }
    }
    return true;
}

// An empty parent means the root "00000". Returns true also when the window was cancelled after
// some positions were made, so the caller learns that the data changed; true does not mean the
// whole range exists.
bool ShowBatchPosition(const QString& ParentID)
{
    TfrmBatchPosition f;   // no parent: a window closed under the modal run must not free it
    f.ParentID = ParentID.isEmpty() ? QStringLiteral("00000") : ParentID;
    const bool ok = f.exec() == QDialog::Accepted;
    return ok || f.Created > 0;
}
