#pragma once
// Toolbar items that can be mirrored by bottom buttons and popup-menu items.
//
// A `TTBItem` is an action on a `TTBToolbar`; besides the action's own state it knows the
// panel that holds its mirror (`LinkedPanel`) and calls `OnLinkChange` after every change of
// its state, so the mirror follows. A `TTBSubmenuItem` also carries a drop-down menu of
// sub-items. `TXpBitBtn` is the plain bottom button; `TPopMenuButton` drops down a menu from
// its arrow; `TPrintButton` is the drop-down print button.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <functional>

class TTBItem : public QAction
{
    Q_OBJECT
public:
    explicit TTBItem(QObject* Owner, const QString& Name = QString(), const QString& Caption = QString(),
                     const QKeySequence& ShortCut = QKeySequence());

    int Tag = 0;
    QWidget* LinkedPanel = nullptr;
    std::function<void(QWidget* Panel, TTBItem* Item)> OnLinkChange;
    // Called when a submenu item's drop-down is about to open (tbExportPopup and the like).
    std::function<void(TTBItem* Item)> OnPopup;

    // The caption's part after the first tab, else the shortcut key's text, else empty.
    QString ShortcutText() const;
    // Hint as the mirrors show it: (hint, or caption when empty) + " " + shortcut text.
    QString MirrorHint() const;
    QString Hint() const { return m_hint; }
    void SetHint(const QString& h);
    // A base form's spare command put to a form's own use: the caption given, shown.
    void ShowAs(const QString& Caption)
    {
        setText(Caption);
        setVisible(true);
    }

private:
    QString m_hint;
};

class TTBSubmenuItem : public TTBItem
{
    Q_OBJECT
public:
    explicit TTBSubmenuItem(QObject* Owner, const QString& Name = QString(), const QString& Caption = QString(),
                            const QKeySequence& ShortCut = QKeySequence());
    // The sub-items, in order.
    QList<TTBItem*> Items() const;
    TTBItem* AddItem(TTBItem* Item);
    QMenu* SubMenu() const { return m_menu; }

private:
    QMenu* m_menu;
};

// A toolbar that holds TTBItems (and separators).
class TTBToolbar : public QToolBar
{
    Q_OBJECT
public:
    explicit TTBToolbar(QWidget* Parent = nullptr, const QString& Name = QString());
    TTBItem* AddItem(TTBItem* Item);
    // The items in order, separators included (they are not TTBItems).
    QList<QAction*> Items() const { return actions(); }
};

class TXpBitBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit TXpBitBtn(QWidget* Parent = nullptr);
    int Tag = 0;
    // The width measured from the caption; a drop-down button is wider by its arrow.
    int BaseWidth = 0;
    virtual int ExtraWidth() const { return 0; }
    void SetBaseWidth(int w);

protected:
    void paintEvent(QPaintEvent* e) override;
    // The part of the button the caption is centred in.
    virtual QRect captionRect() const { return rect(); }
};

class TPopMenuButton : public TXpBitBtn
{
    Q_OBJECT
public:
    explicit TPopMenuButton(QWidget* Parent = nullptr);
    QMenu* DropdownMenu = nullptr;
    // Width of the arrow part at the right that drops the menu down.
    static constexpr int ArrowWidth = 12;
    int ExtraWidth() const override { return DropdownMenu ? ArrowWidth : 0; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    QRect captionRect() const override { return DropdownMenu ? rect().adjusted(0, 0, -ArrowWidth, 0) : rect(); }
};

class TPrintButton : public TPopMenuButton
{
    Q_OBJECT
public:
    explicit TPrintButton(QWidget* Parent = nullptr);
};
