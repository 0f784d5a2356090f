#pragma once
// TfrmWebNavigate ("导航图"): the first MDI child of the main window, a page that shows the
// business-flow picture from the graphics archive of the program folder; its links
// "Open://《caption》" run the main window's menu item of that caption.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QTextBrowser;
class QUrl;

// The archive of the navigation page: program folder + GraphicsName + ".Dll", a ZIP archive
// protected by the password of ClientConfig "GraphicsPassword".
QString GraphicsArchiveFile();
QString GraphicsArchivePassword();
// Unpacks a (password-protected) ZIP archive into a folder; entries that would leave it are
// refused. False when the archive cannot be read.
bool UnzipArchive(const QString& ZipFile, const QString& DestDir, const QString& Password);
// The caption a link names: upper-cased, without "OPEN://" and "/"; "" when it names none.
QString NavigateLinkCaption(const QString& Url);

// Ctrl with a letter or digit: a key the page hands to the main window.
bool IsForwardedCtrlKey(int Key, Qt::KeyboardModifiers Modifiers);

class TfrmWebNavigate : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmWebNavigate(QWidget* Parent = nullptr);
    ~TfrmWebNavigate() override;

    // Runs the item whose "《caption》" equals the link; true when one matched.
    std::function<bool(const QString& Url)> RunMenuByCaption;
    QString PrivateFolder() const { return m_folder; }
    QTextBrowser* WebBrowser() const { return m_browser; }
    void LoadBackground();
    bool BrowserShown() const;
    bool LinkClicked(const QString& Href);   // true: navigation cancelled
    int ForwardedKeys() const { return m_forwardedKeys; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QString m_folder;
    QTextBrowser* m_browser;
    QWidget* m_panel;
    QLabel* m_back;
    int m_forwardedKeys = 0;
};

extern TfrmWebNavigate* frmWebNavigate;
