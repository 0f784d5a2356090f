#pragma once
// The grid's column model: one `TGridCol` per column position in a `TGridCols`.
// `ColIndex` is the column's identity; moving a column carries it to another item.
//
// Attributes whose writes have rules (captions, data type, decimals, read-only …) are
// reached through getters and Set… methods; plain attributes are public fields.
#include "Packet.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TDataTypePro {
    dpString,
    dpInteger,
    dpDecimal,
    dpQuantity,
    dpPrice,
    dpCurrency,
    dpDiscount,
    dpTaxRate,
    dpDate,
    dpDateTime,
    dpDateMonth,
    dpCode,
    dpOrderNo
};

enum TControlType { ctDefault, ctButton, ctCheck, ctCombo, ctDate, ctCurrency };

// A column's database field type is the client datasets' field type; 0 means not known.
using TFieldType = wire::FieldType;
inline constexpr TFieldType ftUnknown = TFieldType(0);
inline constexpr TFieldType ftString = TFieldType::String;
inline constexpr TFieldType ftInteger = TFieldType::Integer;
inline constexpr TFieldType ftFloat = TFieldType::Float;
inline constexpr TFieldType ftBoolean = TFieldType::Boolean;
inline constexpr TFieldType ftDateTime = TFieldType::DateTime;
inline constexpr TFieldType ftBlob = TFieldType::Blob;

// dpDecimal … dpTaxRate: the number types whose display follows decimals.
inline bool IsNumberType(TDataTypePro t) { return t >= dpDecimal && t <= dpTaxRate; }

// A font with the text colour forms give it (invalid: the normal text colour): row fonts and
// column title fonts.
class TGridFont : public QFont
{
public:
    TGridFont() = default;
    explicit TGridFont(const QFont& Font, const QColor& TextColor = QColor()) : QFont(Font), Color(TextColor) {}
    QColor Color;
};

class TGridCols;

class TGridCol
{
public:
    explicit TGridCol(TGridCols* Collection = nullptr);

    int Width = 64;
    TAlignment Alignment = taLeftJustify;
    int ColIndex = 0;
    int ImeMode = 0;
    QString ImeName;
    bool EditReadOnly = false;
    QObject* PopupMenu = nullptr;
    TFieldType DataType = ftUnknown;
    TGridFont TitleFont;
    QString CurValue;
    bool ShowZero = false;
    bool AutoEnter = false;
    QString CheckValue = QStringLiteral("1");
    bool IsSystemID = false;
    bool IsFixedVisible = false;
    bool ColSumFooter = true;
    int DoubleHeaderHeight = 0;
    bool SaveColCustom = true;
    int PrintFlag = 0;
    bool GetUniteHeader = false;
    bool FixColSumValue = false;
    QString ColSumValue;
    int HiddenWidth = 0;
    QString FieldName;
    QString ColName = QStringLiteral("GridCol");
    QString DefaultCaption;
    std::function<void()> OnChange; // stored only
    int HeaderLeft = 0;             // written while the header is laid out
    int HeaderTop = 0;

    QString Caption() const { return m_caption; }
    QString Caption1() const { return m_caption1; }
    QString Caption2() const { return m_caption2; }
    void SetCaption(const QString& Value);
    void SetCaption1(const QString& Value);
    void SetCaption2(const QString& Value);
    QString GetUpperCaptionText(const QString& Separator) const;
    QString GetCaptionText(const QString& Separator) const;

    TDataTypePro DataTypePro() const { return m_dataTypePro; }
    void SetDataTypePro(TDataTypePro Value);
    TControlType ControlType() const { return m_controlType; }
    void SetControlType(TControlType Value);
    int DataWidth() const { return m_dataWidth; }
    void SetDataWidth(int Value);
    // Effective decimals: the collection's setting for the type, else the column's own.
    int GetDataDec() const;
    int DataDec() const { return GetDataDec(); }
    int OwnDataDec() const { return m_dataDec; }
    void SetDataDec(int Value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value);
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString& Value);
    const QStringList& ComboItems() const { return m_comboItems; }
    void SetComboItems(const QStringList& Items) { m_comboItems = Items; }

    int Index() const;
    int GetLeftPos() const;
    int GetRightPos() const { return GetLeftPos() + Width; }
    void Assign(const TGridCol& Source);
    QString GetDisplayName() const;
    TGridCols* Collection() const { return m_collection; }

private:
    friend class TGridCols;
    friend class TExGridCore;
    void changed();

    TGridCols* m_collection = nullptr;
    QString m_caption, m_caption1, m_caption2;
    TDataTypePro m_dataTypePro = dpString;
    TControlType m_controlType = ctDefault;
    int m_dataWidth = 0;
    int m_dataDec = 0;
    bool m_readOnly = false;
    QString m_editMask;
    QStringList m_comboItems;
};

class TGridCols
{
public:
    TGridCols() = default;
    TGridCols(const TGridCols&) = delete;
    TGridCols& operator=(const TGridCols&) = delete;

    int Count() const { return int(m_items.size()); }
    TGridCol* Items(int i) const { return m_items.at(size_t(i)).get(); }
    TGridCol* operator[](int i) const { return Items(i); }
    TGridCol* Add();
    void Delete(int i);
    int IndexOf(const TGridCol* Item) const;

    std::function<void()> OnChange;
    // Change of one column's look (or of all when null); the grid hooks it to repaint.
    std::function<void(TGridCol*)> OnUpdate;
    void Update(TGridCol* Item) const
    {
        if (OnUpdate)
            OnUpdate(Item);
    }

    int DefaultDecimal = -1;
    int DecimalQTY = -1;
    int DecimalPRI = -1;
    int DecimalSUM = -1;
    int DecimalDIS = -1;
    int DecimalTAX = -1;

private:
    std::vector<std::unique_ptr<TGridCol>> m_items;
};

// Captions are limited to 255 bytes of the program's text.
QString LimitCaption(const QString& Text);
