#pragma once
// The quick-search filters of the car-repair picker: the modes its mode box offers, the text it
// opens with and the AND clause a mode and a search text give. The text goes into the clause as
// a quoted literal (every quote doubled); a mode outside the filter's gives an empty clause.
#include "uBaseRecord.h"
#include <QStringList>
#include <memory>

// A filter over named columns: mode 0 the quick search over the columns of the other modes,
// each further mode one caption and its columns (several columns: one OR group).
class TColumnFilter : public TBasicFilter
{
public:
    struct TMode
    {
        QString Caption;
        QStringList Columns;
    };
    TColumnFilter(QList<TMode> Modes, QStringList Presets);
    void FillFilterModes(QComboBox* Modes, QLineEdit* Search) override;
    void GetFilterSQL(int ModeIndex, const QString& Text, QString& Clause) const override;
    const QList<TMode>& Modes() const { return m_modes; }
    // The preset of each mode (empty: none), in mode order.
    QStringList Presets;

private:
    QList<TMode> m_modes;
};

// Presets: quick search, file number, plate, VIN, client name.
class TCarFilter : public TColumnFilter
{
public:
    TCarFilter(const QString& Quick = {}, const QString& FileNo = {}, const QString& Plate = {}, const QString& Vin = {},
               const QString& ClientName = {});
    // The plate preset (the third text).
    QString Plate() const { return Presets.value(2); }
};
// Presets: quick search, item code, item name.
class TRepairFilter : public TColumnFilter
{
public:
    TRepairFilter(const QString& Quick = {}, const QString& Code = {}, const QString& Name = {});
};
class TTroubleFilter : public TColumnFilter
{
public:
    TTroubleFilter(const QString& Quick = {}, const QString& Code = {}, const QString& Name = {});
};
class TPlusFilter : public TColumnFilter
{
public:
    TPlusFilter(const QString& Quick = {}, const QString& Code = {}, const QString& Name = {});
};
// Presets: quick search, bill number, plate. The quick search is the bill number only.
class TBillFilter : public TColumnFilter
{
public:
    TBillFilter(const QString& Quick = {}, const QString& Number = {}, const QString& Plate = {});
};
// What the picker hands to the standard ware picker for kind W.
class TPartFilter : public TBasicFilter
{
public:
    TPartFilter(QChar Mode, const QString& FilterText, const QString& ContextID, int SubMode)
        : Mode(Mode), FilterText(FilterText), ContextID(ContextID), SubMode(SubMode) {}
    QChar Mode;
    QString FilterText, ContextID;
    int SubMode = 0;
};

// The picker's default filter of a kind: J a repair filter, Y a car filter, none otherwise.
std::unique_ptr<TBasicFilter> CreateBasicFilter(QChar Kind);
