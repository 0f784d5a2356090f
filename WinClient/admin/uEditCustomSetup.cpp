/*
 * Edits two groups of client settings: the program title with its start-up picture, and the flags
 * that say which navigation sections and groups are shown. Each Show function creates its dialog,
 * calls LoadSettings and runs it; the OK button calls SaveSettings before accepting, so any other
 * way out writes nothing. The navigation dialog keeps all its boxes in one list and finds a box's
 * section in its "Tag" property and its position in the last digit of its object name. Loading and
 * saving both depend on that naming.
 */
#include "uEditCustomSetup.h"
#include "uFileDialogs.h"
#include "uLocalSettings.h"
#include "uLookSetupRules.h"
#include "uSysHelpers.h"
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("ClientConfig");
const QString kPictureFilter = QStringLiteral(
    "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg");
} // namespace

TfrmEditCustomSoftTitle::TfrmEditCustomSoftTitle(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditCustomSoftTitle"));
    setWindowTitle(QStringLiteral("用户个性化设置"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtShortName = new QLineEdit(this);
    form->addRow(QStringLiteral("软件名称："), edtShortName);
    v->addLayout(form);
    cbxUseCustomPic = new QCheckBox(QStringLiteral("使用自定义启动界面"), this);
    v->addWidget(cbxUseCustomPic);
    ImageLogin = new QLabel(this);
    ImageLogin->setFixedSize(360, 220);
    ImageLogin->setScaledContents(true);
    ImageLogin->setFrameShape(QFrame::Box);
    ImageLogin->setCursor(Qt::PointingHandCursor);
    ImageLogin->setToolTip(QStringLiteral("单击选择启动图片"));
    // A QLabel has no clicked signal, so the dialog watches the label's mouse events in
    // eventFilter.
    ImageLogin->installEventFilter(this);
    v->addWidget(ImageLogin);
    auto* b = new QHBoxLayout;
    bbYes = new QPushButton(QStringLiteral("确定(&S)"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    b->addStretch();
    b->addWidget(bbYes);
    b->addWidget(BitBtn2);
    v->addLayout(b);
    connect(bbYes, &QPushButton::clicked, this, [this] {
        SaveSettings();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// Only the last suffix is replaced: a program "Tool.v2.exe" gives "Tool.v2.jpg" in the same
// folder.
QString TfrmEditCustomSoftTitle::PictureFile()
{
    const QFileInfo fi(GetExeFileName());
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".jpg");
}

bool TfrmEditCustomSoftTitle::LoadPicture(const QString& File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QImage img;
    if (!img.loadFromData(bytes))   // by content: a bitmap under ".jpg" loads too
        return false;
    // Picture and bytes are replaced only after the content has decoded, so an unreadable file
    // leaves the earlier choice shown and still waiting to be saved. The raw bytes are kept
    // because saving the decoded image would encode it again.
    m_picture = bytes;
    ImageLogin->setPixmap(QPixmap::fromImage(img));
    return true;
}

void TfrmEditCustomSoftTitle::LoadSettings()
{
    edtShortName->setText(ReadDovrasenIni(QStringLiteral("SoftTitle"), QString(), kSection));
    cbxUseCustomPic->setChecked(ReadDovrasenIni(QStringLiteral("UseCustomPic"), QStringLiteral("False"), kSection) == QLatin1String("True"));
    if (QFile::exists(PictureFile())) {
        LoadPicture(PictureFile());
        m_picture.clear();   // already there: nothing new to write
    }
}

void TfrmEditCustomSoftTitle::SaveSettings()
{
    WriteDovrasenIni(QStringLiteral("SoftTitle"), edtShortName->text(), kSection);
    WriteDovrasenIni(QStringLiteral("UseCustomPic"), cbxUseCustomPic->isChecked() ? QStringLiteral("True") : QStringLiteral("False"), kSection);
    // Without a newly chosen picture the file on disk is left alone, even if the title or the
    // check box changed.
    if (!m_picture.isEmpty()) {
        // The picture keeps its own format whatever the name says.
        QFile f(PictureFile());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(m_picture);
    }
}

bool TfrmEditCustomSoftTitle::eventFilter(QObject* o, QEvent* e)
{
    if (o == ImageLogin && e->type() == QEvent::MouseButtonRelease) {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), QtFileFilter(kPictureFilter));
        if (!f.isEmpty())
            LoadPicture(f);
        // The release counts as handled even when the file dialog was cancelled; events of other
        // kinds or objects go on to the base class.
        return true;
    }
    return TfrmBaseForm::eventFilter(o, e);
}

void ShowCustomSoftTitle()
{
    TfrmEditCustomSoftTitle f;
    f.LoadSettings();
    f.exec();
}

// ---- navigation setup ----------------------------------------------------------------------------

TfrmEditCustomNavigate::TfrmEditCustomNavigate(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditCustomNavigate"));
    setWindowTitle(QStringLiteral("用户导航图设置"));
    auto* v = new QVBoxLayout(this);
    const QStringList tops{QStringLiteral("总部管理"), QStringLiteral("门店管理"), QStringLiteral("自营店管理"), QStringLiteral("加盟店管理"),
                           QStringLiteral("分公司管理")};
    // The lists stand in the order of tops. The place of a name in its list is its flag position,
    // so inserting or moving one would give the flags already stored to other groups.
    const QList<QStringList> sections{
        {QStringLiteral("进货管理"), QStringLiteral("销售管理"), QStringLiteral("库存管理"), QStringLiteral("钱流管理"), QStringLiteral("财务管理"),
         QStringLiteral("工资管理"), QStringLiteral("客户关系"), QStringLiteral("维修管理"), QStringLiteral("系统维护")},
        {QStringLiteral("配货管理"), QStringLiteral("零售管理"), QStringLiteral("库存管理")},
        {QStringLiteral("配货管理"), QStringLiteral("零售管理"), QStringLiteral("库存管理")},
        {QStringLiteral("配货管理"), QStringLiteral("零售管理"), QStringLiteral("库存管理")},
        {QStringLiteral("设置流程")},
    };
    auto* grid = new QGridLayout;
    for (int s = 1; s <= 5; ++s) {
        auto* group = new QGroupBox(this);
        auto* gl = new QVBoxLayout(group);
        auto* top = new QCheckBox(tops[s - 1], group);
        top->setObjectName(QStringLiteral("cbxTop_%1").arg(s));
        top->setProperty("Tag", s);
        gl->addWidget(top);
        Boxes << top;
        // The clicked signal comes only from the user, not from setChecked. LoadSettings and
        // Defaults can therefore set a top box without SetSectionBoxes overwriting the boxes under
        // it.
        connect(top, &QCheckBox::clicked, this, [this, top] { SetSectionBoxes(top); });
        for (int k = 1; k <= sections[s - 1].size(); ++k) {
            auto* b = new QCheckBox(sections[s - 1][k - 1], group);
            // The position is read back as a single digit, so a section can hold at most nine
            // groups, as the first one does: "cbxLeft_1_9" gives 9. A tenth would be read as 0.
            b->setObjectName(QStringLiteral("cbxLeft_%1_%2").arg(s).arg(k));
            b->setProperty("Tag", s);
            gl->addWidget(b);
            Boxes << b;
        }
        gl->addStretch();
        grid->addWidget(group, 0, s - 1);
    }
    v->addLayout(grid);
    v->addWidget(new QLabel(QStringLiteral("导航图上没有该功能时提示内容"), this));
    memVarMsg = new QPlainTextEdit(kNotAvailableDefault, this);
    memVarMsg->setFixedHeight(70);
    v->addWidget(memVarMsg);
    auto* b = new QHBoxLayout;
    bbDefault = new QPushButton(QStringLiteral("默认"), this);
    bbYes = new QPushButton(QStringLiteral("确定(&S)"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    b->addWidget(bbDefault);
    b->addStretch();
    b->addWidget(bbYes);
    b->addWidget(BitBtn2);
    v->addLayout(b);
    connect(bbDefault, &QPushButton::clicked, this, [this] { Defaults(); });
    connect(bbYes, &QPushButton::clicked, this, [this] {
        SaveSettings();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// Returns null for a name that no box has, so the result needs a check before use.
QCheckBox* TfrmEditCustomNavigate::Box(const QString& Name) const
{
    for (QCheckBox* b : Boxes)
        if (b->objectName() == Name)
            return b;
    return nullptr;
}

void TfrmEditCustomNavigate::LoadSettings()
{
    // Index 0 holds the flags of the five top boxes, and 1 to 5 those of the groups within each
    // section.
    QString flags[6];
    for (int s = 0; s <= 5; ++s)
        flags[s] = ReadNavigateFlags(s);
    for (QCheckBox* b : Boxes) {
        const int k = b->objectName().right(1).toInt();
        const bool top = b->objectName().startsWith(QLatin1String("cbxTop"));
        const QString& f = flags[top ? 0 : b->property("Tag").toInt()];
        // Positions count from 1 and the text from 0. With the flags "101" for section 2,
        // "cbxLeft_2_2" reads the character at index 1, a "0", and is unchecked. A text that is
        // too short gives an empty string, which also means unchecked.
        b->setChecked(f.mid(k - 1, 1) == QLatin1String("1"));
        b->setEnabled(true);
    }
    memVarMsg->setPlainText(NotAvailableText);
}

// Groups follow their section's top box: switching it off clears and disables them, and switching
// it on checks all of them, so an earlier selection within the section is not brought back.
void TfrmEditCustomNavigate::SetSectionBoxes(QCheckBox* Top)
{
    for (QCheckBox* b : Boxes)
        if (b != Top && b->property("Tag") == Top->property("Tag")) {
            b->setChecked(Top->isChecked());
            b->setEnabled(Top->isChecked());
        }
}

// Changes only what the dialog shows; nothing is stored until the OK button saves it.
void TfrmEditCustomNavigate::Defaults()
{
    for (QCheckBox* b : Boxes) {
        b->setChecked(true);
        b->setEnabled(true);
    }
    memVarMsg->setPlainText(kNotAvailableDefault);
}

QString TfrmEditCustomNavigate::GetTopFlags() const
{
    // One character for each of the five top boxes; the loop sets every position, so the zeros
    // only provide the length.
    QString f = QStringLiteral("00000");
    for (QCheckBox* b : Boxes)
        if (b->objectName().startsWith(QLatin1String("cbxTop")))
            f = SetFlag(f, b->objectName().right(1).toInt(), b->isChecked());
    return f;
}

QString TfrmEditCustomNavigate::GetSectionFlags(int Section) const
{
    // Starting from the section's default text keeps its characters at positions that have no box
    // here; only those with a box take the box's state. The top box has the same Tag and must be
    // left out, or it would overwrite a group's flag.
    QString f = NavigateDefault(Section);
    for (QCheckBox* b : Boxes)
        if (b->property("Tag").toInt() == Section && !b->objectName().startsWith(QLatin1String("cbxTop")))
            f = SetFlag(f, b->objectName().right(1).toInt(), b->isChecked());
    return f;
}

void TfrmEditCustomNavigate::SaveSettings()
{
    // "Top" holds the section flags and "Top1" to "Top5" the groups of each section. They are
    // written separately, so the groups' flags are stored for a section that is switched off as
    // well.
    WriteClientIni(QStringLiteral("Top"), GetTopFlags(), QStringLiteral("NavigateConfig"));
    for (int s = 1; s <= 5; ++s)
        WriteClientIni(QStringLiteral("Top%1").arg(s), GetSectionFlags(s), QStringLiteral("NavigateConfig"));
    // The message goes into the shared NotAvailableText, from which LoadSettings fills the field
    // the next time the dialog opens.
    NotAvailableText = memVarMsg->toPlainText();
}

void ShowCustomNavigate()
{
    TfrmEditCustomNavigate f;
    f.LoadSettings();
    f.exec();
}
