// The client and supplier, business licence, staff and colour-group editors against a real
// server: each adds, reopens, changes and shows its record; a copy proposes the next code; refused
// names and balances are stopped before sending, a refused or failing save changes no table and
// keeps the dialog's input; a stored type the list cannot show is kept; a licence that could not
// be read is never written back; a staff photo and a licence scan round-trip; a group's members
// are stored in the order shown, all of them or none.
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "LxSettings.h"
#include "uBasicBusinessLicense.h"
#include "uBasicInfoClient.h"
#include "uBasicInfoPerson.h"
#include "uBasicInfoSimpleGroup.h"
#include "uBasicPicture.h"
#include "uDataModule.h"
#include "uEditorLinks.h"
#include "uExEdit.h"
#include "uFormPrintInstall.h"
#include "uPrintTypes.h"
#include "uReportInstall.h"
#include "uMasterDataInstall.h"
#include "uMathPublic.h"
#include "uPickerServices.h"
#include <tuple>
#include "uSysIdentity.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QTimer>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include "ServerSuite.h"
#include <gtest/gtest.h>

using PartnerEditorsTest = ServerSuite<5>;

namespace {

// Gathers the arguments that Prepare takes. The tests pass mode 'F' with "00000" for a new record,
// 'A' with copyFlag 1 for a copy, 'M' for a change and 'R' for showing only; the defaults mean no
// copy and client type 0.
TBasicEditorCall call(const QString& id, QChar mode, int copyFlag = 0, int clientType = 0)
{
    TBasicEditorCall c;
    c.RecordID = id;
    c.Mode = mode;
    c.CopyFlag = copyFlag;
    c.ClientType = clientType;
    return c;
}

// Fetches one stored record for a form's Prepare. The kind and id go only into the
// OpenRecordPicture call, and the data set itself names no record, so the call has to come before
// TryOpen. The caller owns the result and must keep it alive while a form uses the pointer. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<TClientDataSet> loaded(QChar kind, const QString& id)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("BasicDataSet"));
    ds->ProviderName = QStringLiteral("BasicProvider");
    int result = -1;
    EXPECT_TRUE(DataModule1->TryCall(disp::OpenRecordPicture, GetOperatorID(), GetCompanyID(), QString(kind), id, Var(result)));
    ds->RemoteServer = DataModule1->ComConnect;
    EXPECT_TRUE(DataModule1->TryOpen(ds.get()));
    return ds;
}

// Writes a one-colour JPEG and returns its path as UTF-8, which the callers turn back with
// fromUtf8. The file goes away with dir, so dir must outlive the LoadFile call; a failed write
// shows up there, where the result is asserted.
QByteArray jpegFile(const QTemporaryDir& dir, const QString& name, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    const QString path = dir.filePath(name);
    img.save(path, "JPG");
    return path.toUtf8();
}

// The folder is relative to the working directory, and mkpath also succeeds when it exists
// already. grab renders the widget even if it was never shown.
void shot(QWidget* w, const char* name)
{
    QDir().mkpath(QStringLiteral("shots"));
    w->grab().save(QStringLiteral("shots/%1.png").arg(QString::fromLatin1(name)));
}

} // namespace

// One partner runs through the whole test: the id that the first form saves is what the change,
// copy and view forms open, so the steps cannot be reordered or run alone.
TEST_F(PartnerEditorsTest, ClientAddsReopensChangesAndRefuses)
{
    TfrmBasicInfoClient add;
    auto c = call(QStringLiteral("00000"), QLatin1Char('F'), 0, 2);
    ASSERT_TRUE(add.Prepare(c));
    EXPECT_EQ(add.cbxUnitType->currentText(), QStringLiteral("供应商"));
    // The blanks around the reserved name show that it is compared after trimming.
    add.LongNameEdit->setText(QStringLiteral("  往来单位 "));
    // The answer is queued before the save because the message is asked inside SaveRecord.
    // takeAsked also empties the list, so value(0) is the message of the latest step; if nothing
    // was asked, value(0) yields an empty entry and the comparison fails instead of crashing.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(add.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("全名不能为往来单位!"));
    add.LongNameEdit->setText(QStringLiteral("东方贸易有限公司"));
    // A blank short name is no reason to refuse: the successful save below fills it in.
    add.NameEdit->setText(QStringLiteral("   "));
    add.CodeNameEdit->setText(QStringLiteral("GYS009"));
    add.TelEdit->setText(QStringLiteral("010-1234"));
    add.edt_skqx->setText(QStringLiteral("30"));
    add.edtChangeRate->setText(QStringLiteral("2.5"));
    add.cbxBalanceMode->setCurrentIndex(2);
    add.cbxLevyDeduct->setCurrentIndex(3);
    // The members are plain QLineEdit pointers, so the cast shows whether the numeric edit really
    // stands behind each one; it gives null for an ordinary line edit.
    for (QLineEdit* e : {add.ArSumToEdit, add.ApSumToEdit, add.PreArSumToEdit, add.PreApSumToEdit, add.edt_skqx, add.Editcredit,
                         add.edtChangeDay, add.edtChangeRate})
        EXPECT_TRUE(qobject_cast<TExEdit*>(e)) << e->objectName().toStdString();
    EXPECT_EQ(qobject_cast<TExEdit*>(add.edt_skqx)->EditType(), etInteger);
    EXPECT_EQ(qobject_cast<TExEdit*>(add.Editcredit)->EditType(), etFloat);
    // Opening balances: both sides, then a negative one, are refused before sending.
    const int before = server->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABY")).toInt();
    using Balance = std::tuple<const char*, const char*, const char*>;
    // 5 and 3 break the first rule. -0.01 with 0 has only one side filled, so it passes that rule
    // and reaches the one against negatives. The row count taken before the loop shows that
    // neither attempt added a partner.
    for (auto [ar, ap, text] : std::initializer_list<Balance>{{"5", "3", "[应收款]和[应付款]不能同时为非零值！"}, {"-0.01", "0", "[应收款]和[应付款]不能为负数！"}}) {
        add.ArSumToEdit->setText(QString::fromLatin1(ar));
        add.ApSumToEdit->setText(QString::fromLatin1(ap));
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_FALSE(add.SaveRecord());
        EXPECT_EQ(seam::takeAsked().value(0).text, QString::fromUtf8(text));
    }
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABY")).toInt(), before);
    // A tiny remainder counts as zero: 0.000005 beside 5 is strictly two non-zero sides, yet the
    // save goes through and 5.0 is stored as the payable.
    add.ArSumToEdit->setText(QStringLiteral("0.000005"));
    add.ApSumToEdit->setText(QStringLiteral("5"));
    add.PreArSumToEdit->setText(QStringLiteral("30"));
    ASSERT_TRUE(add.SaveRecord());
    // The blank short name was taken from the full name, here its first four characters.
    EXPECT_EQ(add.NameEdit->text(), QStringLiteral("东方贸易"));
    const QString id = add.NewID;
    ASSERT_FALSE(id.isEmpty());
    // Six columns are joined into one text so that a single read checks them all. A NULL in one of
    // them would make the whole SQL result NULL and fail the comparison. The two list choices are
    // stored as their indexes, 2 and 3.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT LongName || '/' || CodeName || '/' || isClient || '/' || ReceiveTimeLimit || '/' || "
                                            "SelBalanceMode || '/' || LevyDeductMode FROM AAAAABY WHERE SelfID = ?"),
                             {id})
                  .toString(),
              QStringLiteral("东方贸易有限公司/GYS009/2/30/2/3"));
    // The four opening balances are the head office's opening twins and move the current sums.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT InitPayableSumTo || '/' || InitPreReceiveSumTo || '/' || InitPrePayableSumTo || '/' || "
                                            "PreReceiveSumTo FROM AAAAABW WHERE ClientID = ?"),
                             {id})
                  .toString(),
              QStringLiteral("5.0/30.0/0.0/30.0"));
    // The current advance is held on the partner's own row as well as in AAAAABW, so the opening
    // 30 has to arrive in both.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT PreReceiveSumTo FROM AAAAABY WHERE SelfID = ?"), {id}).toDouble(), 30.0);

    // Reopened for a change: every field comes back; a stored type 3 shows as "供应商" and is kept.
    server->sql(QStringLiteral("UPDATE AAAAABY SET isClient = 3 WHERE SelfID = '%1'").arg(id));
    TfrmBasicInfoClient change;
    auto m = call(id, QLatin1Char('M'));
    ASSERT_TRUE(change.Prepare(m));
    EXPECT_EQ(change.LongNameEdit->text(), QStringLiteral("东方贸易有限公司"));
    EXPECT_EQ(change.TelEdit->text(), QStringLiteral("010-1234"));
    EXPECT_EQ(change.edt_skqx->text(), QStringLiteral("30"));
    EXPECT_EQ(change.cbxBalanceMode->currentIndex(), 2);
    EXPECT_EQ(change.cbxUnitType->currentText(), QStringLiteral("供应商"));
    EXPECT_EQ(change.ModifyFlag, 1);
    // Amounts are compared as numbers, so the way the edit formats 30 does not matter. The opening
    // advance and the current one are separate fields and both show it.
    EXPECT_EQ(StrToFloatDef0(change.PreArSumToEdit->text()), 30.0);
    EXPECT_EQ(StrToFloatDef0(change.edtPreReceive->text()), 30.0);
    change.AddressEdit->setText(QStringLiteral("北京路1号"));
    ASSERT_TRUE(change.SaveRecord());
    // The type stays 3 although the list shows the entry that this form opened with for client
    // type 2, so saving an unrelated change does not rewrite the type from the list.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT isClient || '/' || Address FROM AAAAABY WHERE SelfID = ?"), {id}).toString(),
              QStringLiteral("3/北京路1号"));
    shot(&change, "client_editor");

    // A copy beside it proposes the next code; the duplicate code is refused with the input kept.
    TfrmBasicInfoClient copy;
    // The code's number counts up with its width kept: GYS009 gives GYS010, the carry taking one
    // of the zeros. The full name is copied but the short name is left blank.
    auto a = call(id, QLatin1Char('A'), 1);
    ASSERT_TRUE(copy.Prepare(a));
    EXPECT_EQ(copy.CodeNameEdit->text(), QStringLiteral("GYS010"));
    EXPECT_TRUE(copy.NameEdit->text().isEmpty());
    copy.CodeNameEdit->setText(QStringLiteral("GYS009"));
    // The digest is taken just before the refused save. Unlike a row count, it would also reveal a
    // changed value in an existing row.
    const QByteArray digest = server->rowsDigest();
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(copy.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("数据库中已经有相同的记录！"));
    EXPECT_EQ(server->rowsDigest(), digest);
    EXPECT_EQ(copy.LongNameEdit->text(), QStringLiteral("东方贸易有限公司"));
    // NewID is filled by a successful save, so it stays empty here; the licence step below relies
    // on this form still having no stored partner.
    EXPECT_TRUE(copy.NewID.isEmpty());

    // Shown read-only; the licence of an unsaved partner is refused with a message.
    TfrmBasicInfoClient view;
    auto r = call(id, QLatin1Char('R'));
    ASSERT_TRUE(view.Prepare(r));
    EXPECT_FALSE(view.Ok_Button->isEnabled());
    EXPECT_TRUE(view.LongNameEdit->isReadOnly());
    seam::queueAnswer(QStringLiteral("myok"));
    // The copy form is used because its save was refused, which leaves it without a partner to
    // attach a licence to.
    copy.bbBusinessClick();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("请先保存往来单位信息再录入营业执照！"));
    // A record that is not there opens no form.
    TfrmBasicInfoClient none;
    auto missing = call(QStringLiteral("99999"), QLatin1Char('M'));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(none.Prepare(missing));
    // The message's text is not checked, only taken off the list so that it cannot be mistaken for
    // that of a later step.
    seam::takeAsked();
    // Entry numbers, list positions and stored types are three different numberings: entry 5 sits
    // at position 4, entry 3 at position 3, and position 3 is stored as type 4. Mixing them up
    // would save a wrong type without an error.
    EXPECT_EQ(clientedit::TypeItemOfEntry(5), 4);
    EXPECT_EQ(clientedit::TypeItemOfEntry(3), 3);
    EXPECT_EQ(clientedit::StoredOfTypeItem(3), 4);
}

// Each dialog gets its ClientID before LoadLicense, which decides whether SaveLicense may write at
// all. The first dialog stores a licence, the second reads it back, and the third fails to load.
TEST_F(PartnerEditorsTest, LicenceRoundTripsAndIsNeverWrittenBlind)
{
    QTemporaryDir dir;
    const QString partner = fx.clients.value(0);
    TfrmBasicBusinessLicense first;
    first.ClientID = partner;
    // A partner without a licence still loads successfully, with today's date and blank fields.
    // That differs from the failed load at the end, which blocks saving.
    ASSERT_TRUE(first.LoadLicense());
    EXPECT_EQ(first.dtpValidDate->date(), seam::now().date());
    EXPECT_TRUE(first.edtBusinessNo->text().isEmpty());
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(first.SaveLicense());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("单位全名不能为空!"));
    first.edtLongName->setText(QStringLiteral("东方贸易有限公司"));
    first.edtBusinessNo->setText(QStringLiteral("91110000-X"));
    first.edtEnterpriseType->setCurrentText(QStringLiteral("批发企业"));
    first.dtpValidDate->setDate(QDate(2030, 6, 30));
    ASSERT_TRUE(first.imgBusinessImage->LoadFile(QString::fromUtf8(jpegFile(dir, QStringLiteral("scan.jpg"), 80, 60))));
    // The picture is taken from the control after loading, not from the file, so the later
    // comparison covers exactly the bytes handed to the save.
    const QByteArray scan = first.imgBusinessImage->Picture();
    ASSERT_TRUE(first.SaveLicense());
    shot(&first, "business_licence");

    TfrmBasicBusinessLicense again;
    again.ClientID = partner;
    ASSERT_TRUE(again.LoadLicense());
    EXPECT_EQ(again.edtBusinessNo->text(), QStringLiteral("91110000-X"));
    EXPECT_EQ(again.edtEnterpriseType->currentText(), QStringLiteral("批发企业"));
    EXPECT_EQ(again.dtpValidDate->date(), QDate(2030, 6, 30));
    EXPECT_EQ(again.imgBusinessImage->Picture(), scan);
    again.SetReadOnly();
    EXPECT_FALSE(again.bbSave->isEnabled());
    // Read-only is enforced in SaveLicense as well as on the button, so a direct call is refused
    // too.
    EXPECT_FALSE(again.SaveLicense());

    // A licence that could not be read (no such partner) only shows: nothing is written.
    const QByteArray digest = server->rowsDigest();
    TfrmBasicBusinessLicense blind;
    blind.ClientID = QStringLiteral("99999");
    EXPECT_FALSE(blind.LoadLicense());
    // The name is filled in so that the blank-name rule cannot be what stops this save; only the
    // failed load is left as the reason.
    blind.edtLongName->setText(QStringLiteral("x"));
    EXPECT_FALSE(blind.SaveLicense());
    EXPECT_EQ(server->rowsDigest(), digest);
}

TEST_F(PartnerEditorsTest, LicencePrintsItsFieldsThroughTheFormPrinter)
{
    // Printing onto the PDF-file printer of the program folder.
    LxSetProgramFolder(home->path());
    LxReloadSettings();
    InstallReport();
    InstallFormPrint();
    struct Back
    {
        // Runs on every way out, including a failed ASSERT, which returns from the test at once,
        // so the hook and program folder do not leak into later tests. As back is declared before
        // the dialog, the dialog is destroyed first.
        ~Back()
        {
            CreatePrintMenuProc = nullptr;
            LxSetProgramFolder(QString());
            LxReloadSettings();
        }
    } back;
    TfrmBasicBusinessLicense d;
    d.ClientID = fx.clients.value(1);
    ASSERT_TRUE(d.LoadLicense());
    // Asserted rather than expected, because the next line reads through the pointer.
    ASSERT_TRUE(d.PrintPopupMenu1);
    EXPECT_EQ(d.PrintPopupMenu1->FormMode, fmInfo);
    EXPECT_TRUE(d.PrintButton1->isEnabled());
    EXPECT_TRUE(qobject_cast<TExEdit*>(d.edtRegisterCapital));
    d.edtLongName->setText(QStringLiteral("NANFANG HARDWARE"));
    d.edtBusinessNo->setText(QStringLiteral("GS-QX-A"));
    d.edtRegisterCapital->setText(QStringLiteral("350"));
    d.dtpValidDate->setDate(QDate(2030, 6, 30));
    d.resize(760, 480);
    d.show();   // what the user sees is what prints
    d.PrintButton1->click();
    QStringList jobs;
    // Each PDF found in the folder is turned into text. The "-" argument makes pdftotext write to
    // standard output, and the wait lets it finish before the output is read.
    const QDir dir(home->file(QStringLiteral("pdf")));
    for (const QString& f : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {dir.filePath(f), QStringLiteral("-")});
        p.waitForFinished();
        jobs << QString::fromUtf8(p.readAllStandardOutput());
    }
    // Exactly one job must exist: a click prints once, and jobs[0] is read below.
    ASSERT_EQ(jobs.size(), 1);
    // (pdftotext reads the printed Chinese as compatibility forms, and loses the digits of texts
    // that mix them with letters: the values compared are Latin or numbers alone.)
    for (const char* value : {"NANFANG HARDWARE", "GS-QX-A", "350", "2030-06-30"})
        EXPECT_TRUE(jobs[0].contains(QString::fromUtf8(value))) << value << "\n" << jobs[0].toStdString();
    // With no printer set up the PDF-file printer says where it wrote, and nothing else is asked.
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    // The message must name the very file found in the folder, not just any path.
    EXPECT_TRUE(asked.first().text.contains(dir.filePath(dir.entryList({QStringLiteral("*.pdf")}, QDir::Files).value(0))))
        << asked.first().text.toStdString();
}

// The id of the person saved first is reopened by the change, copy and view forms, so the order
// matters here too.
TEST_F(PartnerEditorsTest, StaffPhotoDatesAndRefusals)
{
    QTemporaryDir dir;
    TfrmBasicInfoPerson add;
    auto f = call(QStringLiteral("00000"), QLatin1Char('F'));
    ASSERT_TRUE(add.Prepare(f));
    EXPECT_TRUE(qobject_cast<TExEdit*>(add.edtBasicWage) && qobject_cast<TExEdit*>(add.edtSaleBounty));
    using Refusal = std::pair<const char*, const char*>;
    // The reserved name is refused despite the blanks around it, and a name of blanks alone counts
    // as empty.
    for (auto [name, text] : std::initializer_list<Refusal>{{" 管理员 ", "全名不能为管理员!"}, {"  ", "全名不能为空!"}}) {
        add.EditFull->setText(QString::fromUtf8(name));
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_FALSE(add.SaveRecord());
        EXPECT_EQ(seam::takeAsked().value(0).text, QString::fromUtf8(text));
    }
    add.EditFull->setText(QStringLiteral("张小明"));
    add.EditCode->setText(QStringLiteral("ZY007"));
    add.cbxSex->setCurrentText(QStringLiteral("女"));
    // 100.01 is refused and 100 is accepted below, so the limit itself is allowed.
    add.edtSaleBounty->setText(QStringLiteral("100.01"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(add.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("销售提成比率不能大于100，请重新录入！"));
    add.edtSaleBounty->setText(QStringLiteral("100"));
    add.EditBDay->setDate(QDate(1990, 5, 17));
    add.cbxSalePriceMode->setCurrentIndex(7);
    add.cbxAbdicate->setChecked(true);
    ASSERT_TRUE(add.Image1->LoadFile(QString::fromUtf8(jpegFile(dir, QStringLiteral("photo.jpg"), 90, 120))));
    const QByteArray photo = add.Image1->Picture();
    ASSERT_TRUE(add.SaveRecord());
    const QString id = add.NewID;
    // The two slashes after the birthday enclose an empty WorkDate. It has to be an empty text and
    // not NULL, since NULL would wipe out the whole joined result. The price mode is stored as its
    // list index, 7.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT LongName || '/' || Sex || '/' || BIRTHDAY || '/' || WorkDate || '/' || SalePriceMode "
                                            "|| '/' || Abdicate FROM AAAAADG WHERE SelfID = ?"),
                             {id})
                  .toString(),
              QStringLiteral("张小明/女/1990-05-17//7/1"));

    // A birthday stored in another form shows 1900-01-01 and goes back unchanged.
    server->sql(QStringLiteral("UPDATE AAAAADG SET BIRTHDAY = '1990/05/17' WHERE SelfID = '%1'").arg(id));
    TfrmBasicInfoPerson change;
    auto m = call(id, QLatin1Char('M'));
    ASSERT_TRUE(change.Prepare(m));
    EXPECT_EQ(change.EditBDay->date(), QDate(1900, 1, 1));
    EXPECT_EQ(change.Image1->Picture(), photo);
    EXPECT_TRUE(change.cbxAbdicate->isChecked());
    change.EditTelephone->setText(QStringLiteral("139"));
    ASSERT_TRUE(change.SaveRecord());
    // The stored birthday has slashes of its own: 1990/05/17 is the date and 139 the telephone.
    // The 1900-01-01 on screen is therefore not written back when the user leaves the date alone.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT BIRTHDAY || '/' || Telephone FROM AAAAADG WHERE SelfID = ?"), {id}).toString(),
              QStringLiteral("1990/05/17/139"));
    shot(&change, "staff_editor");
    QString text;
    // Column 16 turns the ticked cbxAbdicate into a word for the list row, where the table holds
    // 1.
    ASSERT_TRUE(change.RowValue(0, 16, text));
    EXPECT_EQ(text, QStringLiteral("离职"));

    // A copy takes the photo and flags and the next code; read-only locks the save.
    TfrmBasicInfoPerson copy;
    auto a = call(id, QLatin1Char('A'), 1);
    ASSERT_TRUE(copy.Prepare(a));
    EXPECT_EQ(copy.EditCode->text(), QStringLiteral("ZY008"));
    EXPECT_EQ(copy.Image1->Picture(), photo);
    TfrmBasicInfoPerson view;
    auto r = call(id, QLatin1Char('R'));
    ASSERT_TRUE(view.Prepare(r));
    EXPECT_FALSE(view.Ok_Button->isEnabled());
    EXPECT_TRUE(view.Image1->ReadOnly);
    // A well-formed date can fall back as well: 2100-01-01 becomes 1900-01-01.
    EXPECT_EQ(personedit::NormalizeDateText(QStringLiteral("2100-01-01")), QStringLiteral("1900-01-01"));
}

// Three colours are added first, and the later steps count on exactly that number. The group saved
// by the second form is then reopened twice from one loaded record.
TEST_F(PartnerEditorsTest, ColourGroupStoresMembersInOrderOrNothing)
{
    server->sql(QStringLiteral("INSERT INTO AAAAACC (SelfID, ParentID, CodeName, LongName) VALUES ('00101', '00000', 'R1', '红'), "
                               "('00102', '00000', 'G1', '绿'), ('00103', '00000', 'B1', '蓝')"));
    // The preset group "00001" is shown but never changed.
    server->sql(QStringLiteral("INSERT OR IGNORE INTO AAAAACB (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'MR', '默认')"));
    {
        // The data set is declared before the form that receives its pointer, so it is destroyed
        // after it. Mode 'M' would normally allow saving; here the preset's record is what locks
        // the buttons.
        auto preset = loaded(QLatin1Char('1'), QStringLiteral("00001"));
        TfrmBasicInfoSimpleGroup shown(QLatin1Char('1'));
        ASSERT_TRUE(shown.Prepare(true, 0, QLatin1Char('M'), preset.get(), 0));
        EXPECT_FALSE(shown.Ok_Button->isEnabled());
        EXPECT_FALSE(shown.bt_SelectOne->isEnabled());
    }
    TfrmBasicInfoSimpleGroup add(QLatin1Char('1'));
    EXPECT_EQ(add.windowTitle(), QStringLiteral("基本信息-颜色组录入框"));
    // A new group has no record to read, hence false and a null data set; the reopened groups pass
    // true and their loaded record.
    ASSERT_TRUE(add.Prepare(false, 0, QLatin1Char('F'), nullptr, 0));
    // The grid is filled up with blank rows. Selecting all of it below yields just 3 ids, so blank
    // rows are not taken for members.
    EXPECT_GE(add.AllGrid->rowCount(), 12);
    add.EditName->setText(QStringLiteral("春季色"));
    add.EditCode->setText(QStringLiteral("CJ1"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(add.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("必须至少录入一条数据!"));
    add.bt_SelectAll->click();
    EXPECT_EQ(add.SelectedIDs().size(), 3);
    // The last row dragged to the top is stored first.
    QHeaderView* h = add.SelectGrid->verticalHeader();
    const QString last = add.SelectedIDs().last();
    // moveSection takes visual positions and moves only the header section; the items stay in
    // their logical rows. Rows A, B, C now read C, A, B, so SelectedIDs has to follow the visual
    // order for the drag to count.
    h->moveSection(h->visualIndex(2), 0);
    EXPECT_EQ(add.SelectedIDs().first(), last);
    ASSERT_TRUE(add.SaveRecord());
    const QString group = add.NewID;
    // The inner query sorts by ColOrder before the ids are joined, so the text shows the stored
    // order and is compared with the order on screen.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT group_concat(ColorID, ',') FROM (SELECT ColorID FROM AAAAACA WHERE GroupID = ? "
                                            "ORDER BY ColOrder)"),
                             {group})
                  .toString(),
              add.SelectedIDs().join(QLatin1Char(',')));
    shot(&add, "colour_group_editor");

    // Reopened: the members in their order; a member written twice fails the save, and the
    // group and its members stay as they were.
    auto rec = loaded(QLatin1Char('1'), group);
    TfrmBasicInfoSimpleGroup change(QLatin1Char('1'));
    ASSERT_TRUE(change.Prepare(true, 0, QLatin1Char('M'), rec.get(), 0));
    EXPECT_EQ(change.SelectedIDs(), add.SelectedIDs());
    EXPECT_EQ(change.EditName->text(), QStringLiteral("春季色"));
    change.EditName->setText(QStringLiteral("夏季色"));
    // The last grid row receives a second item with the first member's id. The id is held in
    // Qt::UserRole, while the "9" is only what the cell displays. setItem hands the item over to
    // the grid, which deletes it.
    const int row = change.SelectGrid->rowCount() - 1;
    auto* twice = new QTableWidgetItem(QStringLiteral("9"));
    twice->setData(Qt::UserRole, change.SelectedIDs().first());
    change.SelectGrid->setItem(row, 0, twice);
    // The name was changed as well, so an unchanged digest shows that neither the group's row nor
    // part of its member list survived the failed save.
    const QByteArray digest = server->rowsDigest();
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(change.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("数据库操作失败！"));
    EXPECT_EQ(server->rowsDigest(), digest);
    EXPECT_EQ(change.EditName->text(), QStringLiteral("夏季色"));

    // Used by a ware: members can only be added.
    server->sql(QStringLiteral("UPDATE AAAAAFT SET ColorGroupID = '%1' WHERE SelfID = '%2'").arg(group, fx.ware));
    TfrmBasicInfoSimpleGroup used(QLatin1Char('1'));
    // Queued before Prepare, because this notice comes while the form opens. It does not stop the
    // opening: Prepare still returns true.
    seam::queueAnswer(QStringLiteral("myok"));
    ASSERT_TRUE(used.Prepare(true, 0, QLatin1Char('M'), rec.get(), 0));
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("注意：当前颜色组已被商品使用，所以只能新增已选颜色，不能删除已选颜色！"));
    EXPECT_FALSE(used.bt_CancelOne->isEnabled());
    EXPECT_TRUE(used.bt_SelectOne->isEnabled());
}

// Checks only that installing fills the registrations; no dialog is opened here.
TEST_F(PartnerEditorsTest, DispatcherOpensTheEditors)
{
    // Kinds with an editor are installed; the licence entry is set.
    InstallMasterData();
    for (QChar k : QStringLiteral("BE12"))
        EXPECT_TRUE(HasBasicEditor(k)) << QString(k).toStdString();
    EXPECT_TRUE(bool(ShowBusinessLicenseProc));
}

// Two event loops are nested: picker.exec runs the first, and the editor opened from a timer
// inside it runs the second. A look from within the second loop records which window is on top.
TEST_F(PartnerEditorsTest, EditorsOpenedOverAModalPickerTakeTheInput)
{
    // A picker is a modal dialog; an editor it opens must be the modal window on top, or every
    // click and key of the user goes to the picker behind it.
    InstallMasterData();
    // Each kind gets a fresh picker and title, so one editor's result cannot stand in for
    // another's.
    for (QChar kind : QStringLiteral("BEP12")) {
        QDialog picker;
        picker.setWindowTitle(QStringLiteral("picker"));
        QString topTitle;
        // With a delay of 0 this runs once picker.exec is processing events, so the picker is
        // already modal when the editor opens.
        QTimer::singleShot(0, &picker, [&] {
            // Scheduled before the editor is opened, since that call does not return until the
            // editor closes. The 50 ms give it time to appear.
            QTimer::singleShot(50, [&] {
                QWidget* top = QApplication::activeModalWidget();
                topTitle = top ? top->windowTitle() : QString();
                // The widget level and the window level must agree on the modal window, as input
                // is blocked by window. Without a modal widget both sides are null.
                EXPECT_EQ(QGuiApplication::modalWindow(), top ? top->windowHandle() : nullptr);
                // Closes the editor and any other visible dialog so that OpenBasicInfoEditor can
                // return; without this the test would hang. The picker is left out because the
                // outer timer closes it.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w); d && d != &picker && d->isVisible())
                        d->reject();
            });
            QString newId;
            OpenBasicInfoEditor(QStringLiteral("00000"), 0, kind, QLatin1Char('F'), 0, newId, 0);
            // Reached only after the editor has closed; it ends picker.exec and lets the loop go
            // on.
            picker.reject();
        });
        picker.exec();
        EXPECT_NE(topTitle, QStringLiteral("picker")) << QString(kind).toStdString();
        // An empty title would pass the check above, so this one proves that an editor was really
        // on top.
        EXPECT_TRUE(topTitle.contains(QStringLiteral("录入框"))) << topTitle.toStdString();
    }
}
