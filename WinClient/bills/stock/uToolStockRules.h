#pragma once
// The tool store's rules, without widgets: the checks of the add and the scrap/lose dialogs, the
// reference quantity a scrap or loss takes, the company guard and what a server answer means.
#include <QString>

namespace toolstock {

inline const char* const kStockType = "00002";
inline const char* const kOtherCompany = "不可以操作其他公司资料，请选择本公司再试！";
inline const char* const kNetError = "连接服务器失败，请检查网络是否正确连接。";

// The word of an operation: "报废" for 3, "丢失" for 4.
QString OperationWord(int Operation);

// Where a dialog's check sends the focus.
enum class Focus { None, Staff, Quantity };

struct Check
{
    QString Message;   // empty: passed
    Focus Where = Focus::None;
    bool ok() const { return Message.isEmpty(); }
};

// The add dialog's quantity (already rounded): not 0, and below 0 only when the stock type's
// negative flag is not "0".
Check CheckNewToolQuantity(double Quantity, const QString& NegativeFlag);
// The scrap/lose dialog: a responsible staff member, a quantity above 0 and at most the row's.
Check CheckScrapLose(int Operation, const QString& StaffID, double Quantity, double RowQuantity);

// The reference quantity a scrap or loss of Taken of a row's RowQuantity takes out: the row's
// reference in proportion, as the server scales the row's own; all of it when the row goes.
double TakenReference(double RowReference, double RowQuantity, double Taken);

// The first guard of a change: the administrator passes, any other operator only on the own
// company. The guard of the server call: the own company for everyone.
bool MayChangeCompany(const QString& OperatorID, const QString& Filter, const QString& OwnCompany);
bool MaySendForCompany(const QString& Filter, const QString& OwnCompany);

// The message of a refused add (-130 the reference quantity, else the save failure).
QString AddRefusal(int Result);

} // namespace toolstock
