#pragma once
// Who is working and what they may do: accessors of the session identity kept in the data
// module, the company part of it loaded after login, and the checks against the operator's
// rights string.
#include <QString>

// Copies of the data module's identity fields (empty before the data module exists).
void GetOperatorID(QString& Text);
void GetOperatorName(QString& Text);
void GetCompanyID(QString& Text);
void GetCompanyName(QString& Text);
void GetShopID(QString& Text);
void GetHeadOfficeID(QString& Text);
QString GetOperatorID();
QString GetCompanyID();

// Fills CompanyID, CompanyName, HeadOfficeID, ShopID and ShopName from the server. Shows no
// message: a failing query leaves its fields as they were (the company falls back to the head
// office).
void LoadCompanyIdentity();

// Right module/operation of the operator. Module -1 always passes; module 0 is kept for the
// administrator. With ShowMessage a refusal beeps and says why.
bool CheckRight(int Module, int Operation, bool ShowMessage);
// One character of the rights string (1-based): '1' allows.
bool HasRightBit(int Position);
