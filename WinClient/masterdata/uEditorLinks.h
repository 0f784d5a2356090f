#pragma once
// A linked-record field of a record editor: an edit that shows the linked record's name and keeps
// its id. Enter opens the master-data picker filtered by the text, the edit's button or a double
// click opens it unfiltered; a choice takes the record's id and name; leaving the edit empty drops
// the link. Read-only links open nothing.
#include <QObject>
#include <QString>

class QLineEdit;

class TLinkEdit : public QObject
{
    Q_OBJECT
public:
    // `Edit` is parented and laid out by the caller. Enter and button modes as the picker knows
    // them ('2' filtered, '0' whole list); Options and SubMode passed unchanged.
    TLinkEdit(QLineEdit* Edit, QChar Kind, quint16 Options, int SubMode = 0, QChar EnterMode = QLatin1Char('2'),
              bool UseFilter = true);
    QLineEdit* Edit;
    QChar Kind;
    quint16 Options;
    int SubMode;
    QChar EnterMode;
    bool UseFilter;
    QString ID;
    void Set(const QString& Id, const QString& Name);
    // Opens the picker in the mode; true when a record was chosen.
    bool Pick(QChar Mode);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
