#pragma once
// The member-card statistics windows: the stored-value and points logs, points by card, cards
// issued, card consumption, the stored-value overview, birthdays and the counted free items.
// Each asks its range, then shows the server's rows on the query base (print, export, find).
#include "uBaseQueryForm.h"

class TfrmQueryMemberStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    // Kind: 'C' stored-value log, 'I' points log, 'P' points, 'N' cards issued, 'S' consumption,
    // 'O' stored-value overview, 'B' birthdays, 'L' free items by ware, 'D' free items in detail.
    TfrmQueryMemberStat(QChar Kind, QWidget* Parent = nullptr);
    bool CanShow() override;
    bool LoadData() override;
    void OpenDetail() override;
    void tbDateClick();
    QChar Kind;
    QString CardNo;              // empty: every card
    QString StartDate, EndDate;  // asked unless set before the window shows
    int Days = 7;
    bool RangeGiven = false;     // true: StartDate, EndDate and Days are not asked
};

// The entries. Each returns the window, or nullptr when it was cancelled, refused or failed (told).
TfrmQueryMemberStat* ShowStoredValueCardLog(const QString& CardNo);
TfrmQueryMemberStat* ShowMemberIntegralLog(const QString& CardNo);
TfrmQueryMemberStat* ShowMemberIntegralStat(int RightID);
TfrmQueryMemberStat* ShowQuerySendCarStat(int RightID);
TfrmQueryMemberStat* ShowMemberFreeWareQuery(int RightID, QChar Mode);
// The statistics modes of the card list: 'S' consumption, 'O' stored-value overview, 'B' birthdays.
TfrmQueryMemberStat* ShowVIPCardStatistics(int RightID, QChar Mode);
