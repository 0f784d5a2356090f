/*
 * Lets the user list, add, open, save, re-annotate and delete the attachments of one bill in a
 * modal window. Relist fills the grid and, row for row, m_stored; the grid shows display name,
 * date and memo, while m_stored keeps the name the server knows. The row handlers turn the current
 * row into that stored name and send it through command(), where 0 means success and -201 another
 * edition. A successful change lists the folder again instead of patching the grid. FolderKey has
 * to be set before the first Relist.
 */
#include "uBillAnnexDocFile.h"
#include "Dispatch.h"
#include "uBillToolRules.h"
#include "uDataModule.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace billtools;

namespace {

const QString kTip = QStringLiteral("提示");
// Short listings are padded with blank rows, because a double-click on a blank row adds a file.
constexpr int kMinRows = 18;

QPushButton* button(QWidget* Parent, QHBoxLayout* Bar, const char* Name, const QString& Caption)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(QString::fromLatin1(Name));
    Bar->addWidget(b);
    return b;
}

// Kind "SaveFile" opens the save dialog with the proposed name; any other kind opens the file
// dialog and ignores the proposal. Cancelling gives an empty string, which both callers take as no
// choice.
QString pickFile(const QString& Kind, const QString& Title, const QString& Proposed)
{
    seam::ModalRequest req{Kind, Title, Proposed, QString(), QString(), {{QStringLiteral("filter"), QStringLiteral("*.*")}}};
    return seam::askModal(req, [&] {
               return QVariant(Kind == QLatin1String("SaveFile")
                                   ? QFileDialog::getSaveFileName(QApplication::activeWindow(), Title, Proposed, QStringLiteral("*.*"))
                                   : QFileDialog::getOpenFileName(QApplication::activeWindow(), Title, QString(), QStringLiteral("*.*")));
           })
        .toString();
}

// The listing of a folder: the bytes, or -201 for another edition (as a number).
QVariant folderListing(const QString& FolderKey)
{
    QVariant listing;
    if (!DataModule1)
        return listing;
    // The listing takes a path under the server's application folder, while command() sends one
    // that begins at the folder key.
    const QString path = GetServerAppDir() + QStringLiteral("\\\\") + FolderKey;
    if (!DataModule1->TryCall(disp::GetServerFolder, EditionCode, path, Var(listing)))
        return QVariant();
    return listing;
}

bool isEditionMismatch(const QVariant& v)
{
    // A QVariant of text or bytes also converts with toInt, so those types are ruled out first: a
    // listing that happened to read "-201" must not pass for the result code.
    return v.isValid() && v.typeId() != QMetaType::QByteArray && v.typeId() != QMetaType::QString && v.toInt() == -201;
}

} // namespace

TfrmBillAnnexDocFile::TfrmBillAnnexDocFile(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmBillAnnexDocFile"));
    SetCaption(QStringLiteral("单据附件管理"));
    auto* root = new QVBoxLayout(this);
    MainGrid = new QTableWidget(kMinRows, 3, this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->setHorizontalHeaderLabels({QStringLiteral("附件名称"), QStringLiteral("创建日期"), QStringLiteral("备注")});
    // Cells cannot be edited in place, since a memo only changes through the rename on the server
    // in bbRenMemoClick.
    MainGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MainGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MainGrid->setColumnWidth(0, 220);
    MainGrid->setColumnWidth(1, 140);
    MainGrid->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(MainGrid);
    auto* bar = new QHBoxLayout;
    bbAdd = button(this, bar, "bbAdd", QStringLiteral("新增附件"));
    bbOpen = button(this, bar, "bbOpen", QStringLiteral("打开附件"));
    BitBtn3 = button(this, bar, "BitBtn3", QStringLiteral("另存附件"));
    bbRenMemo = button(this, bar, "bbRenMemo", QStringLiteral("修改备注"));
    bbDelete = button(this, bar, "bbDelete", QStringLiteral("删除附件"));
    bar->addStretch();
    bbExit = button(this, bar, "bbExit", QStringLiteral("退出(&X)"));
    root->addLayout(bar);
    resize(600, 420);
    connect(bbAdd, &QPushButton::clicked, this, [this] { bbAddClick(); });
    connect(bbOpen, &QPushButton::clicked, this, [this] { bbOpenClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(bbRenMemo, &QPushButton::clicked, this, [this] { bbRenMemoClick(); });
    connect(bbDelete, &QPushButton::clicked, this, [this] { bbDeleteClick(); });
    connect(bbExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(MainGrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { cellDoubleClicked(r, c); });
    FormCreate();
}

// The grid and m_stored are emptied together and refilled in one loop, so row i and m_stored[i]
// stay the same file. After an edition mismatch both are left empty.
bool TfrmBillAnnexDocFile::Relist()
{
    // The row the user worked on stays current.
    const int current = std::max(0, MainGrid->currentRow());
    MainGrid->clearContents();
    m_stored.clear();
    const QVariant listing = folderListing(FolderKey);
    if (isEditionMismatch(listing)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("你当前连接的服务端和客户端不对应，不能备份数据！"));
        return false;
    }
    const QList<TAnnexLine> lines = ParseAnnexListing(listing.toByteArray());
    // One row more than there are files keeps a blank row at the end: 3 files give 18 rows, 18
    // files give 19.
    MainGrid->setRowCount(std::max(kMinRows, int(lines.size()) + 1));
    for (int i = 0; i < int(lines.size()); ++i) {
        const TAnnexLine& l = lines[i];
        MainGrid->setItem(i, 0, new QTableWidgetItem(AnnexDisplayName(l.Stored)));
        MainGrid->setItem(i, 1, new QTableWidgetItem(l.Date));
        MainGrid->setItem(i, 2, new QTableWidgetItem(AnnexMemo(l.Stored)));
        m_stored << l.Stored;
    }
    // The listing may have become shorter: coming from row 24 to a grid of 20 rows, the last row,
    // 19, becomes current.
    MainGrid->setCurrentCell(std::min(current, MainGrid->rowCount() - 1), 0);
    return true;
}

QString TfrmBillAnnexDocFile::StoredName(int Row) const
{
    // The grid has more rows than m_stored has names, and the current row is -1 when there is
    // none; both cases give the empty name on which the handlers stop.
    return Row >= 0 && Row < m_stored.size() ? m_stored.at(Row) : QString();
}

int TfrmBillAnnexDocFile::currentRow() const
{
    return MainGrid->currentRow();
}

// Data travels both ways: [ADD] sends the file's bytes in it and [GET] brings them back.
int TfrmBillAnnexDocFile::command(const QString& Command, const QString& Name, const QString& Name2, QVariant& Data)
{
    int result = -1;
    if (!DataModule1)
        return result;
    const QString folder = QStringLiteral("\\") + FolderKey;
    // Only [REN] passes a second name. For the other commands the argument stays empty rather than
    // becoming the bare folder path.
    const QString second = Name2.isEmpty() ? QString() : folder + QLatin1Char('\\') + Name2;
    if (!DataModule1->TryCall(disp::BillAttachment, EditionCode, Command, folder + QLatin1Char('\\') + Name, second, Var(Data), Var(result)))
        return -1;
    return result;
}

void TfrmBillAnnexDocFile::bbAddClick()
{
    const QString file = pickFile(QStringLiteral("OpenFile"), QString(), QString());
    if (!file.isEmpty())
        AddFile(file);
}

// Reads the whole file into memory before sending it. The return value tells whether the server
// accepted the file, not whether the listing afterwards worked.
bool TfrmBillAnnexDocFile::AddFile(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowMsg(kTip, QStringLiteral("添加附件文件失败！"));
        return false;
    }
    QVariant data = f.readAll();
    // Only the name without its local directory goes to the server, which places it under the
    // bill's folder.
    const int r = command(QStringLiteral("[ADD]"), QFileInfo(FileName).fileName(), QString(), data);
    if (r == 0)
        Relist();
    else if (r == -201)
        ShowMsg(kTip, QStringLiteral("你当前连接的服务端和客户端不对应！"));
    else
        ShowMsg(kTip, QStringLiteral("添加附件文件失败！"));
    return r == 0;
}

// The question comes before the download, so a refusal costs no transfer and leaves no copy on
// disk.
void TfrmBillAnnexDocFile::bbOpenClick()
{
    const QString stored = StoredName(currentRow());
    if (stored.isEmpty())
        return;
    const QString local = AnnexLocalName(stored);
    // Programs and scripts would run on opening: the user decides.
    if (!AnnexOpensWithoutAsking(local)
        && !AskYes(kTip, QStringLiteral("附件“%1”不是文档、图片或文本文件，打开它可能会运行其中的程序。确定要打开吗？").arg(local), QString(), QStringLiteral("question")))
        return;
    QVariant data;
    if (command(QStringLiteral("[GET]"), stored, QString(), data) != 0)
        return;
    const QString dir = QDir(GetExeDir()).absoluteFilePath(QStringLiteral("Temp"));
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = dir + QLatin1Char('/') + local;
    // NewOnly refuses an existing file, so the copy from an earlier opening has to go first;
    // creating the file anew is also what makes the given permissions apply.
    QFile::remove(path);
    QFile f(path);
    // Created owner-only: other users of the machine never see the bill's files.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return;
    const QByteArray bytes = data.toByteArray();
    // An incomplete copy is not handed to the desktop.
    if (f.write(bytes) != bytes.size())
        return;
    // Closing flushes the buffered bytes, so the program that opens the path finds the full
    // content.
    f.close();
    ShellOpen(path);
}

// Fetches before asking for a target, so that a failed download neither shows the dialog nor
// truncates an existing file.
void TfrmBillAnnexDocFile::BitBtn3Click()
{
    const int row = currentRow();
    const QString stored = StoredName(row);
    if (stored.isEmpty())
        return;
    QVariant data;
    if (command(QStringLiteral("[GET]"), stored, QString(), data) != 0)
        return;
    const QString target = pickFile(QStringLiteral("SaveFile"), QString(), AnnexDisplayName(stored));
    if (target.isEmpty())
        return;
    QFile f(target);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data.toByteArray());
}

// The memo is part of the stored name, so editing it means a [REN] from the old stored name to one
// built from the same display name and the new memo.
void TfrmBillAnnexDocFile::bbRenMemoClick()
{
    const QString stored = StoredName(currentRow());
    if (stored.isEmpty())
        return;
    QString memo = AnnexMemo(stored);
    if (InputStringBox(0, QStringLiteral("编辑备注"), QStringLiteral("请输入新的备注："), memo) != 1)
        return;
    // Checked before the name is built, because the text becomes part of a file name on the
    // server.
    if (!AnnexMemoAllowed(memo)) {
        ShowMsg(kTip, AnnexMemoRefusal());
        return;
    }
    const QString renamed = AnnexStoredName(AnnexDisplayName(stored), memo);
    // [REN] and [DEL] have no bytes to carry, but command() takes Data by reference and needs a
    // variable.
    QVariant data;
    const int r = command(QStringLiteral("[REN]"), stored, renamed, data);
    if (r == 0)
        Relist();
    else if (r == -201)
        ShowMsg(kTip, QStringLiteral("你当前连接的服务端和客户端不对应，不能修改备注！"));
    else
        ShowMsg(kTip, QStringLiteral("备注修改失败！"));
}

// Relist keeps the row number, so the file that followed the deleted one becomes current.
void TfrmBillAnnexDocFile::bbDeleteClick()
{
    const QString stored = StoredName(currentRow());
    if (stored.isEmpty())
        return;
    QVariant data;
    const int r = command(QStringLiteral("[DEL]"), stored, QString(), data);
    if (r == 0)
        Relist();
    else if (r == -201)
        ShowMsg(kTip, QStringLiteral("你当前连接的服务端和客户端不对应，不能删除！"));
    else
        ShowMsg(kTip, QStringLiteral("文件删除失败！"));
}

void TfrmBillAnnexDocFile::cellDoubleClicked(int Row, int Column)
{
    // The handlers called below read the current row, not the Row given here.
    MainGrid->setCurrentCell(Row, Column);
    const bool hasFile = !StoredName(Row).isEmpty();
    // The name column opens a file or, on a blank row, adds one; the memo column edits the memo of
    // an existing file; the date column does nothing.
    if (Column == 0)
        hasFile ? bbOpenClick() : bbAddClick();
    else if (Column == 2 && hasFile)
        bbRenMemoClick();
}

void ShowBillAttachments(const QString& FolderKey)
{
    TfrmBillAnnexDocFile f(QApplication::activeWindow());
    f.FolderKey = FolderKey;
    // Listing before exec() means the window appears already filled.
    if (!f.Relist())
        return;
    seam::ModalRequest req{QStringLiteral("BillAttachments"), f.windowTitle(), FolderKey, QString(), QString(),
                           {{QStringLiteral("files"), f.FileCount()}}};
    // The result is an empty value because every change has already gone to the server by the time
    // the window closes.
    seam::askModal(req, [&] {
        f.exec();
        return QVariant();
    });
}
