#pragma once
// Print datasets that bill and master-data forms hand to the report path: a client's receivables
// around a bill, a client's or carrier's address block, the payment accounts of a bill and the
// rules of a member-card type. Field names are the captions report templates refer to. Each
// returns a one-row (or few-row) dataset the caller owns; none when creating it failed.
#include <QString>
#include <memory>

class TClientDataSet;
class TStringExGridCore;

std::unique_ptr<TClientDataSet> GetClientReceivableDataSet(const QString& clientId, int billType, int billId,
                                                           double billReceivable, double billBalance);
std::unique_ptr<TClientDataSet> GetPayAccountDataSet(TStringExGridCore* grid);
std::unique_ptr<TClientDataSet> GetClientInfoDataSet(const QString& clientId);
std::unique_ptr<TClientDataSet> GetClientContactDataSet(const QString& carrierId);
std::unique_ptr<TClientDataSet> GetMemberTypeDataSet(int memberTypeId);
