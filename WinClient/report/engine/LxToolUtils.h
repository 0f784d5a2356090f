#pragma once
// Small text helpers of the report tool and the Chinese capital-money texts.
#include <QString>

QString LxStrRight(const QString& s, int count);
QString LxSpace(int count);
QString LxComputerName();
// 1005 -> "壹仟零伍元整"; amounts whose integer part needs more than 13 characters raise
// ELxExprError.
QString CapitalMoneyText(double amount);
// The amount in fen as capital digits, each followed by `separator`; empty for 0 or less.
QString CapitalMoneyDigits(double amount, const QString& separator);
