/*
 * Implements grid columns and the collection that owns them: caption splitting, defaults that
 * follow a data type, effective decimals and horizontal positions. Setters apply a value's rules
 * before storing it, and those that call changed() reach the grid through the collection's Update
 * and its OnUpdate hook. A column without a collection notifies nobody, has index -1 and uses its
 * own decimals.
 */
#include "uGridCol.h"

// Counts UTF-8 bytes, not characters: 100 Chinese characters of 3 bytes each take 300 bytes, so
// the first 85 (255 bytes) are kept.
QString LimitCaption(const QString& Text)
{
    if (Text.toUtf8().size() <= 255)
        return Text;
    QString out;
    int bytes = 0;
    for (QChar c : Text) {
        const int n = QString(c).toUtf8().size();
        if (bytes + n > 255)
            break;
        bytes += n;
        out += c;
    }
    return out;
}

TGridCol::TGridCol(TGridCols* Collection)
    : m_collection(Collection)
{
    TitleFont = TGridFont(QFont());
}

int TGridCol::Index() const { return m_collection ? m_collection->IndexOf(this) : -1; }

void TGridCol::changed()
{
    if (m_collection)
        m_collection->Update(this);
}

void TGridCol::SetCaption(const QString& Value)
{
    m_caption = LimitCaption(Value);
    // Only the first bar separates upper and lower caption: "A|B|C" gives "A" and "B|C".
    const int bar = m_caption.indexOf(u'|');
    if (bar < 0) {
        m_caption1.clear();
        m_caption2 = m_caption;
    } else {
        m_caption1 = m_caption.left(bar);
        m_caption2 = m_caption.mid(bar + 1);
    }
    changed();
}

void TGridCol::SetCaption1(const QString& Value)
{
    m_caption1 = LimitCaption(Value);
    m_caption = LimitCaption(m_caption1.trimmed().isEmpty() ? m_caption2 : m_caption1 + u'|' + m_caption2);
    changed();
}

void TGridCol::SetCaption2(const QString& Value)
{
    m_caption2 = LimitCaption(Value);
    m_caption = LimitCaption(m_caption1.trimmed().isEmpty() ? m_caption2 : m_caption1 + u'|' + m_caption2);
    changed();
}

QString TGridCol::GetUpperCaptionText(const QString& Separator) const
{
    QString s = m_caption1;
    s.replace(u';', Separator);
    s.replace(u'-', u'_');
    return s;
}

QString TGridCol::GetCaptionText(const QString& Separator) const
{
    QString s = GetUniteHeader ? m_caption1 + m_caption2 : m_caption2;
    s.replace(u';', Separator);
    s.replace(u'-', u'_');
    return s;
}

// Defaults apply only when the type really changes, so an alignment or decimals set afterwards
// survive setting the same type again.
void TGridCol::SetDataTypePro(TDataTypePro Value)
{
    if (Value == m_dataTypePro)
        return;
    m_dataTypePro = Value;
    switch (Value) {
    case dpString:
        Alignment = taLeftJustify;
        break;
    case dpDecimal:
    case dpQuantity:
    case dpPrice:
    case dpDiscount:
        Alignment = taRightJustify;
        m_dataDec = 4;
        m_dataWidth = 15;
        break;
    case dpCurrency:
    case dpTaxRate:
        Alignment = taRightJustify;
        m_dataDec = 2;
        m_dataWidth = 15;
        break;
    case dpCode:
        DataType = ftString;
        m_dataDec = 0;
        m_editMask.clear();
        break;
    case dpOrderNo:
        Alignment = taLeftJustify;
        m_dataDec = 0;
        m_readOnly = true;
        break;
    default:
        break;
    }
    changed();
}

void TGridCol::SetControlType(TControlType Value)
{
    m_controlType = Value;
    if (Value == ctCurrency)
        SetDataTypePro(dpCurrency);
    changed();
}

void TGridCol::SetDataWidth(int Value)
{
    if (Value == m_dataWidth)
        return;
    // The width must hold the decimals plus one more character: with 4 decimals a width of 5
    // stays, while 4 becomes 6.
    m_dataWidth = Value < m_dataDec + 1 ? 6 : Value;
}

int TGridCol::GetDataDec() const
{
    if (!m_collection)
        return m_dataDec;
    int v = m_collection->DefaultDecimal;
    switch (m_dataTypePro) {
    case dpDecimal:
    case dpQuantity: v = m_collection->DecimalQTY; break;
    case dpPrice: v = m_collection->DecimalPRI; break;
    case dpCurrency: v = m_collection->DecimalSUM; break;
    case dpDiscount: v = m_collection->DecimalDIS; break;
    case dpTaxRate: v = m_collection->DecimalTAX; break;
    default: break;
    }
    // A negative collection setting means not set: a dpPrice column with own decimals 4 gets 2
    // when DecimalPRI is 2, and 4 when it is -1.
    return v < 0 ? m_dataDec : v;
}

void TGridCol::SetDataDec(int Value)
{
    if (Value == m_dataDec)
        return;
    // With width 15, a number type accepts 0 to 14 decimals; other values, and other types, end as
    // 0.
    if (IsNumberType(m_dataTypePro) && Value >= 0 && Value <= m_dataWidth - 1)
        m_dataDec = Value;
    else
        m_dataDec = 0;
    changed();
}

void TGridCol::SetReadOnly(bool Value)
{
    m_readOnly = m_dataTypePro == dpOrderNo ? true : Value;
}

void TGridCol::SetEditMask(const QString& Value)
{
    m_editMask = m_dataTypePro == dpOrderNo ? QString() : Value;
}

int TGridCol::GetLeftPos() const
{
    if (!m_collection)
        return 0;
    int x = 0;
    const int me = Index();
    for (int i = 0; i < me; ++i)
        x += m_collection->Items(i)->Width;
    return x;
}

void TGridCol::Assign(const TGridCol& Source)
{
    SetCaption(Source.Caption());
    Width = Source.Width;
    Alignment = Source.Alignment;
}

QString TGridCol::GetDisplayName() const
{
    return m_caption.isEmpty() ? QStringLiteral("TGridCol") : m_caption;
}

TGridCol* TGridCols::Add()
{
    // The collection owns the column. The returned pointer stays valid while more are added,
    // because the vector moves only the unique_ptrs. OnChange is copied now, so a hook set later
    // doesn't reach this column.
    auto item = std::make_unique<TGridCol>(this);
    item->ColIndex = int(m_items.size());
    item->OnChange = OnChange;
    m_items.push_back(std::move(item));
    if (OnChange)
        OnChange();
    return m_items.back().get();
}

void TGridCols::Delete(int i)
{
    // Destroys the column, so pointers to it dangle; i must be in range, and the other columns
    // keep their ColIndex.
    m_items.erase(m_items.begin() + i);
}

int TGridCols::IndexOf(const TGridCol* Item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == Item)
            return int(i);
    return -1;
}
