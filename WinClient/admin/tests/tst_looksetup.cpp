// This computer's look, title and navigation settings: the skin list from the "Skin" folder
// ("（默认界面）" first, stored as "（Windows默认界面）"), every key written and read back, "恢复默认";
// the program name and a start-up picture kept in its own format; the navigation flags with a
// section switched off, and their defaults.
#include "TempHome.h"
#include "uBaseForm.h"
#include "uEditCustomSetup.h"
#include "uEditSkinSetup.h"
#include "uLocalSettings.h"
#include "uLookSetupRules.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

TEST(LookSetup, SkinAndGridKeysRoundTrip)
{
    testkit::TempHome home;
    // The skin folder and the settings are looked for under the program folder, so it is moved to
    // a temporary one and the test leaves the real settings alone.
    SetExeDir(home.path());
    InitBranding();
    // Written in the wrong order on purpose: the list is sorted, so amber comes in row 2 and blue
    // in row 3, after the default look in row 1.
    home.write(QStringLiteral("Skin/blue.qss"), "QWidget { }");
    home.write(QStringLiteral("Skin/amber.qss"), "QWidget { }");
    EXPECT_EQ(ColorToText(QColor(Qt::white)), QStringLiteral("clWhite"));
    // Colours without a name are stored with blue first and red last: red D9, green EE, blue EE
    // becomes $00EEEED9. In the same way (1, 2, 3) is stored as $00030201 further down.
    EXPECT_EQ(ColorToText(QColor(0xD9, 0xEE, 0xEE)), QStringLiteral("$00EEEED9"));
    EXPECT_EQ(ColorFromText(ColorToText(QColor(1, 2, 3)), QColor()), QColor(1, 2, 3));
    {
        TfrmEditSkinSetup f;
        // The list is filled before the settings are loaded, because loading selects the row of
        // the stored skin.
        f.FillSkinList();
        f.LoadSettings();
        EXPECT_EQ(f.MainGrid->Cells(0, 1), QStringLiteral("（默认界面）"));
        EXPECT_EQ(f.MainGrid->Cells(0, 2), QStringLiteral("amber.qss"));
        EXPECT_GE(f.MainGrid->RowCount(), 14);
        // Row 3 is blue.qss, the name expected in the settings below.
        f.MainGrid->SetRow(3);
        f.cbxUseZebra->setChecked(false);
        f.cbxBaseTree->setChecked(true);
        f.rgpToolsMode->button(2)->setChecked(true);
        f.rgpNavigate->button(1)->setChecked(true);
        f.edtBackPicture->setText(QStringLiteral("/tmp/x.jpg"));
        f.ZebraColour = QColor(1, 2, 3);
        f.SaveSettings();
    }
    // The question mark is the value for a missing key, so a key that was never written cannot
    // pass for one stored as "False" or empty.
    auto key = [](const char* k) { return ReadClientIni(QString::fromLatin1(k), QStringLiteral("?"), QStringLiteral("ClientConfig")); };
    EXPECT_EQ(key("SkinFile"), QStringLiteral("blue.qss"));
    EXPECT_EQ(key("GridUseZebra"), QStringLiteral("False"));
    EXPECT_EQ(key("NoBaseTree"), QStringLiteral("True"));
    EXPECT_EQ(key("ToolShowMode"), QStringLiteral("2"));
    // The choice between two buttons is stored as a truth value: button 1 becomes "False". The
    // tool style above is stored as the button's number.
    EXPECT_EQ(key("UseWebNavigate"), QStringLiteral("False"));
    EXPECT_EQ(key("GridZebraColor"), QStringLiteral("$00030201"));
    EXPECT_EQ(key("BackPicture"), QStringLiteral("/tmp/x.jpg"));
    // Reads the written keys back into the running program, so the second form is filled from what
    // was stored.
    ReadLookSettings();
    {
        TfrmEditSkinSetup f;
        f.FillSkinList();
        f.LoadSettings();
        EXPECT_EQ(f.MainGrid->Row(), 3);
        EXPECT_FALSE(f.cbxUseZebra->isChecked());
        EXPECT_EQ(f.ZebraColour, QColor(1, 2, 3));
        EXPECT_EQ(TfrmEditSkinSetup::IndexOf(f.rgpNavigate), 1);
        // "恢复默认": the first row, money lines on, its own colours; the tool style stays.
        f.RestoreDefaults();
        f.SaveSettings();
    }
    EXPECT_EQ(key("SkinFile"), QStringLiteral("（Windows默认界面）"));
    EXPECT_EQ(key("GridUseCurrency"), QStringLiteral("True"));
    EXPECT_EQ(key("GridFooterColor"), QStringLiteral("$00EEEED9"));
    // Blue EC, green FF and red E8 in the stored order, the default that replaces the colour (1,
    // 2, 3) chosen above.
    EXPECT_EQ(key("GridZebraColor"), QStringLiteral("$00ECFFE8"));
    EXPECT_EQ(key("ToolShowMode"), QStringLiteral("2"));
    // A small screen keeps the auto-maximise box off.
    TShowMsgProc prev = ShowMsgProc;
    QString told;
    // The message procedure is a global. The replacement writes to a local variable, so the
    // earlier one has to be put back before this test ends.
    ShowMsgProc = [&](const QString&, const QString& t, const QString&, const QString&, const QString&) {
        told = t;
        return QStringLiteral("myok");
    };
    TfrmEditSkinSetup small;
    // The form keeps the screen size in a field, which lets the test pretend to have a small
    // screen.
    small.ScreenSize = QSize(800, 600);
    small.cbxMaxWindows->setChecked(true);
    // The handler is called after the box is ticked, as a click would do, and it takes the tick
    // away again before explaining why.
    small.MaxWindowsClicked();
    EXPECT_FALSE(small.cbxMaxWindows->isChecked());
    EXPECT_EQ(told, QStringLiteral("分辩率设为1024X768以下时只能最大化窗口，不能修改该选项！"));
    ShowMsgProc = prev;
    // An empty skin folder leaves the default row only.
    testkit::TempHome bare;
    // The new home has no Skin folder at all; the list must still offer the default look.
    EXPECT_EQ(SkinListRows(bare.file(QStringLiteral("Skin/"))), QStringList{QStringLiteral("（默认界面）")});
}

TEST(LookSetup, TitlePictureAndNavigation)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    InitBranding();
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString bmp = home.file(QStringLiteral("logo.bmp"));
    // Saved explicitly as a bitmap, since the check below looks for that format's first two
    // letters in the stored picture.
    ASSERT_TRUE(img.save(bmp, "BMP"));
    {
        TfrmEditCustomSoftTitle f;
        f.LoadSettings();
        f.edtShortName->setText(QStringLiteral("我的店"));
        f.cbxUseCustomPic->setChecked(true);
        // Loading only brings the picture into the form; SaveSettings is what writes it to the
        // program's own picture file.
        ASSERT_TRUE(f.LoadPicture(bmp));
        f.SaveSettings();
    }
    // The title is read through ReadDovrasenIni, while the look settings of the test above go
    // through ReadClientIni.
    EXPECT_EQ(ReadDovrasenIni(QStringLiteral("SoftTitle"), QString(), QStringLiteral("ClientConfig")), QStringLiteral("我的店"));
    QFile pic(TfrmEditCustomSoftTitle::PictureFile());
    ASSERT_TRUE(pic.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pic.readAll().startsWith("BM"));   // bitmap data under the ".jpg" name
    {
        TfrmEditCustomSoftTitle f;
        f.LoadSettings();
        EXPECT_EQ(f.edtShortName->text(), QStringLiteral("我的店"));
        EXPECT_TRUE(f.cbxUseCustomPic->isChecked());
    }

    QString flags;
    GetNavigateTop(flags);
    // One digit for each of the five sections, all switched on as long as nothing is stored.
    EXPECT_EQ(flags, QStringLiteral("11111"));
    // One digit for each entry of section 2. The middle 0 switches off the second, which is why
    // cbxLeft_2_2 comes up unticked below.
    WriteClientIni(QStringLiteral("Top2"), QStringLiteral("101"), QStringLiteral("NavigateConfig"));
    {
        TfrmEditCustomNavigate f;
        f.LoadSettings();
        EXPECT_FALSE(f.Box(QStringLiteral("cbxLeft_2_2"))->isChecked());
        QCheckBox* shop = f.Box(QStringLiteral("cbxTop_2"));
        shop->setChecked(false);
        // Called by hand after the box is changed, as its click would do. It disables the entries
        // below a section that is switched off.
        f.SetSectionBoxes(shop);
        EXPECT_FALSE(f.Box(QStringLiteral("cbxLeft_2_1"))->isEnabled());
        f.memVarMsg->setPlainText(QStringLiteral("请联系管理员"));
        f.SaveSettings();
    }
    GetNavigateTop(flags);
    // Only the second digit has changed, the one of the section unticked above.
    EXPECT_EQ(flags, QStringLiteral("10111"));
    GetNavigateSection(2, flags);
    // A section that is off reads as all zeros, whatever its entries were: the stored "101" no
    // longer shows. Section 1 keeps its nine ones.
    EXPECT_EQ(flags, QStringLiteral("000"));
    GetNavigateSection(1, flags);
    EXPECT_EQ(flags, QStringLiteral("111111111"));
    // Saving also reaches the running program: the text is in use without a restart.
    EXPECT_EQ(NotAvailableText, QStringLiteral("请联系管理员"));
    TfrmEditCustomNavigate f;
    f.LoadSettings();
    EXPECT_TRUE(f.Box(QStringLiteral("cbxLeft_2_1"))->isEnabled());   // loading leaves every box enabled
    f.Defaults();
    // The defaults have to tick every box again, including those of section 2, which was stored as
    // switched off.
    for (QCheckBox* b : f.Boxes)
        EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(f.memVarMsg->toPlainText(), kNotAvailableDefault);
}
