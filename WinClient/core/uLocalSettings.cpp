/*
 * Fixes the program's identity at start-up and reads and writes its settings as single values in
 * INI files beside the executable. InitBranding fills the globals that the file name, icon and
 * title functions later build on, so it has to run before them. Each INI call builds its own
 * TIniFile, so no parsed copy is held between calls and a value written by one call is found by
 * the next. The client INI adds a protection step for two password keys; the other two files are
 * read as plain text. The title and icon functions combine those globals with values from these
 * files.
 */
#include "uLocalSettings.h"

#include "MerxSecret.h"
#include "uIniFile.h"
#include "uMathPublic.h"
#include "uSysHelpers.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QLocale>

int BrandMode = 1;
QString MakerCode;
QString GraphicsName;
QString ServerAppName;
QString OemName;
TMakerInfo MakerInfo;
QString ClientIniName;
QString EditionCode = QStringLiteral("QN");
QString ClientVersion;
QString ProductTitle = QStringLiteral("Merxdesk");
QChar RunMode;

// ClientIconFile derives its name from GraphicsName, which is empty until this has run; the icon
// would then be sought as just "QN.ico".
bool InitBranding()
{
    BrandMode = 2;
    MakerCode = QStringLiteral("Tarvo");
    GraphicsName = QStringLiteral("TarvoGraphics");
    ServerAppName = QStringLiteral("TarvoServer");
    OemName = QStringLiteral("VornOem");
    MakerInfo.CompanyName = QStringLiteral("Tarvo软件");
    MakerInfo.Telephone = QString();
    MakerInfo.ServiceTelephone = QString();
    MakerInfo.WebAddress = QString();
    MakerInfo.ShortName = QStringLiteral("Tarvo");
    MakerInfo.BrandText = QStringLiteral("Merxdesk");
    QString exe = QFileInfo(GetExeFileName()).fileName();
    // Guarantees a non-empty base name, so that the settings file gets a usable name even when the
    // executable's path is not known.
    if (exe.isEmpty())
        exe = QStringLiteral("Merxdesk");
    // completeBaseName drops just the last suffix: "Merx.desk.exe" gives "Merx.desk.dat".
    ClientIniName = QFileInfo(exe).completeBaseName() + QStringLiteral(".dat");
    // Numbers are written with '.', dates as YYYY-MM-DD, whatever the desktop's locale.
    QLocale::setDefault(QLocale::c());
    return true;
}

// ---- INI access ----------------------------------------------------------------

QString ClientIniFile()
{
    // Derives the name on first use when InitBranding has not set it, and keeps it in the global
    // for later calls.
    if (ClientIniName.isEmpty())
        ClientIniName = QFileInfo(GetExeFileName()).completeBaseName() + QStringLiteral(".dat");
    return GetExeDir() + ClientIniName;
}

// Ignores case because TIniFile finds keys without regard to case; an exact comparison would let
// "shop_homepass" reach the same entry without the protection step.
bool IsProtectedIniKey(const QString& ident)
{
    return ident.compare(QLatin1String("SHOP_HomePass"), Qt::CaseInsensitive) == 0 ||
           ident.compare(QLatin1String("HTTP_SMS_PWD"), Qt::CaseInsensitive) == 0;
}

QString ReadClientIni(const QString& ident, const QString& def, const QString& section)
{
    TIniFile ini(ClientIniFile());
    // Tells a missing key from an empty one: a missing key gives def, while a key stored with an
    // empty value gives the empty text.
    if (!ini.ValueExists(section, ident))
        return def;
    const QString stored = ini.ReadString(section, ident, def);
    if (!IsProtectedIniKey(ident) || stored.isEmpty())
        return stored;
    bool ok = true;
    // Plain values from older files pass through here as well; whether the stored text was
    // protected is checked afterwards.
    const QString plain = unprotectSecret(stored, &ok);
    if (!ok) {
        qWarning().noquote() << "client settings:" << ident << "cannot be opened:" << lastSecretError();
        return def;
    }
    // Rewrites the entry in protected form. The caller gets the plain value whether or not the
    // rewriting succeeds.
    if (!isProtectedSecret(stored)) { // written in the clear by an older version
        bool sealed = false;
        const QString prot = protectSecret(plain, &sealed);
        if (sealed)
            ini.WriteString(section, ident, prot);
    }
    return plain;
}

bool WriteClientIni(const QString& ident, const QString& value, const QString& section)
{
    QString stored = value;
    // An empty value is stored as it is, which matches ReadClientIni: it returns an empty entry
    // without trying to open it.
    if (IsProtectedIniKey(ident) && !value.isEmpty()) {
        bool ok = false;
        stored = protectSecret(value, &ok);
        if (!ok) {
            qWarning().noquote() << "client settings:" << ident << "not saved:" << lastSecretError();
            return false; // never fall back to the clear text
        }
    }
    // The file is opened after protection has succeeded, so a failure above leaves the old entry
    // in place.
    TIniFile ini(ClientIniFile());
    const bool ok = ini.WriteString(section, ident, stored);
    if (!ok)
        qWarning().noquote() << "client settings: cannot write" << ini.fileName() << ini.lastError();
    return ok;
}

namespace {
QString dovrasenFile()
{
    return GetExeDir() + QStringLiteral("Dovrasen.Dat");
}
} // namespace

QString ReadDovrasenIni(const QString& ident, const QString& def, const QString& section)
{
    return TIniFile(dovrasenFile()).ReadString(section, ident, def);
}

bool WriteDovrasenIni(const QString& ident, const QString& value, const QString& section)
{
    TIniFile ini(dovrasenFile());
    return ini.WriteString(section, ident, value);
}

QString ReadSetupOptionIni(const QString& ident, const QString& def, const QString& section)
{
    return TIniFile(GetExeDir() + QStringLiteral("SetupOption.ini")).ReadString(section, ident, def);
}

// ---- window title ------------------------------------------------------------------

QString GetBuildText()
{
    return QStringLiteral("Build 9.23");
}

// Upper and lower case letters are equal here. An unset or unknown letter gives an empty text, so
// the title simply lacks the mode. For 'y' the name can be replaced by CloudServiceName in the
// client INI.
QString GetRunModeName()
{
    switch (RunMode.toLower().unicode()) {
    case 'd': return QStringLiteral("单机版");
    case 'w': return QStringLiteral("网络版");
    case 'y': return ReadClientIni(QStringLiteral("CloudServiceName"), QStringLiteral("云服务版"), QStringLiteral("ClientConfig"));
    case 'o': return QStringLiteral("远程版");
    case 'e': return QStringLiteral("WEB版");
    case 'c': return QStringLiteral("查询版");
    case 'm': return QStringLiteral("门店版");
    case 'j': return QStringLiteral("加盟版");
    case 'b': return QStringLiteral("批发版");
    case 'p': return QStringLiteral("POS零售版");
    case 'l': return QStringLiteral("离线专用");
    default: return QString();
    }
}

QString GetSoftTitle()
{
    // SoftTitle is an optional addition inside the brackets. Without it, mode 'd' gives
    // "《Merxdesk》单机版(Build 9.23)".
    const QString soft = ReadDovrasenIni(QStringLiteral("SoftTitle"), QString(), QStringLiteral("ClientConfig"));
    const QString bracket = soft.isEmpty() ? ProductTitle : ProductTitle + soft;
    return QStringLiteral("《") + bracket + QStringLiteral("》") + GetRunModeName() + QStringLiteral("(") +
           GetBuildText() + QStringLiteral(")");
}

namespace {
// "MV9.23" -> major 9, minor 23; the two edition letters are skipped.
void splitVersion(const QString& version, int& major, double& minor)
{
    const QString rest = version.mid(2);
    const int dot = rest.indexOf(QLatin1Char('.'));
    major = StrToIntDef0(dot < 0 ? rest : rest.left(dot));
    // The minor part is the number after the point, not a decimal fraction: "MV9.5" gives 5 and
    // "MV9.23" gives 23. Without a point it is 0.
    minor = dot < 0 ? 0.0 : StrToFloatDef0(rest.mid(dot + 1));
}
} // namespace

// The major number decides first, and the minor one counts only when the majors are equal. With
// client "MV9.5", server "MV9.23" is newer because 23 > 5. Equal versions give false, and
// differing edition letters have no effect.
bool IsNewerVersion(const QString& version)
{
    int serverMajor = 0, clientMajor = 0;
    double serverMinor = 0, clientMinor = 0;
    splitVersion(version, serverMajor, serverMinor);
    splitVersion(ClientVersion, clientMajor, clientMinor);
    if (serverMajor != clientMajor)
        return serverMajor > clientMajor;
    return serverMinor > clientMinor;
}

QString ClientIconFile()
{
    // "TarvoGraphics" with edition "QN" becomes "TarvoClientQN.ico".
    QString name = GraphicsName;
    name.replace(QStringLiteral("Graphics"), QStringLiteral("Client"));
    return GetExeDir() + name + EditionCode + QStringLiteral(".ico");
}

QIcon BuiltInClientIcon()
{
    // The program's own picture: a blue tile with a white "M", at the sizes the desktop asks for.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x2B, 0x57, 0x9A));
        p.setPen(Qt::NoPen);
        // Corner radius and letter height scale with the tile: at 48 pixels the radius is 8 and
        // the letter 32 pixels high.
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont f;
        f.setBold(true);
        f.setPixelSize(size * 2 / 3);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("M"));
        // Ends painting before the pixmap is handed to the icon, so the finished picture is what
        // gets added.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// Needs an existing QGuiApplication, since the fallback icon is painted on QPixmaps. False means
// that the built-in icon was set, not that the window has none.
bool LoadClientIcon()
{
    const QString file = ClientIconFile();
    const QIcon icon = QFileInfo::exists(file) ? QIcon(file) : QIcon();
    if (icon.isNull()) {
        // Without an icon file of the edition the program still shows its own.
        QGuiApplication::setWindowIcon(BuiltInClientIcon());
        return false;
    }
    QGuiApplication::setWindowIcon(icon);
    return true;
}
