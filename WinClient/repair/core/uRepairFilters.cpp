/*
 * Turns a search mode and a typed text into an SQL condition for the picker. TColumnFilter does
 * the work from a list of captions and columns; the classes derived from it supply only that list
 * and the presets, matched by index. FillFilterModes sets up the mode box and the search box, and
 * GetFilterSQL is later given the box's index, so the box must keep the order of m_modes.
 */
#include "uRepairFilters.h"
#include "uServiceCalls.h"
#include <QComboBox>
#include <QLineEdit>

TColumnFilter::TColumnFilter(QList<TMode> Modes, QStringList Presets) : Presets(std::move(Presets)), m_modes(std::move(Modes))
{
    // The parameter of the same name has been moved from by now, so this-> is needed to read the
    // member.
    Preset = this->Presets.value(0);
}

void TColumnFilter::FillFilterModes(QComboBox* Modes, QLineEdit* Search)
{
    TBasicFilter::FillFilterModes(Modes, Search);
    if (!Modes)
        return;
    for (const TMode& m : m_modes)
        Modes->addItem(m.Caption);
    // The last preset that is not empty stays in the search box. A car filter with only the plate
    // set leaves the plate there, while the box ends on mode 0, whose columns include the plate's.
    for (int i = 0; i < m_modes.size(); ++i) {
        const QString preset = Presets.value(i);
        if (preset.isEmpty())
            continue;
        Modes->setCurrentIndex(i);
        if (Search)
            Search->setText(preset);
    }
    Modes->setCurrentIndex(m_modes.isEmpty() ? -1 : 0);
}

void TColumnFilter::GetFilterSQL(int ModeIndex, const QString& Text, QString& Clause) const
{
    Clause.clear();
    // An empty clause adds no restriction to the query.
    if (ModeIndex < 0 || ModeIndex >= m_modes.size() || m_modes[ModeIndex].Columns.isEmpty())
        return;
    const QString pattern = services::Lit(QLatin1Char('%') + Text + QLatin1Char('%'));
    QStringList likes;
    for (const QString& c : m_modes[ModeIndex].Columns)
        likes << c + QStringLiteral(" Like ") + pattern;
    // The parentheses keep the OR group together when it follows other conditions: two columns
    // give " And (A.LongName Like … or A.Bopomofo Like …) ".
    Clause = likes.size() == 1 ? QStringLiteral(" And ") + likes.first() + QLatin1Char(' ')
                               : QStringLiteral(" And (") + likes.join(QStringLiteral(" or ")) + QStringLiteral(") ");
}

namespace {

using M = TColumnFilter::TMode;

// Puts a mode with the columns of all the others in front, each column once. The given modes move
// up by one, so presets must start with the one for the quick search.
QList<M> withQuick(const QList<M>& modes)
{
    QStringList all;
    for (const M& m : modes)
        for (const QString& c : m.Columns)
            if (!all.contains(c))
                all << c;
    return QList<M>{{QStringLiteral("快速查询"), all}} + modes;
}

} // namespace

TCarFilter::TCarFilter(const QString& Quick, const QString& FileNo, const QString& Plate, const QString& Vin, const QString& ClientName)
    : TColumnFilter(withQuick({{QStringLiteral("档案号"), {QStringLiteral("A.CodeName")}},
                               {QStringLiteral("车牌号"), {QStringLiteral("A.LongName")}},
                               {QStringLiteral("识别号"), {QStringLiteral("VinNumber")}},
                               {QStringLiteral("客户名称"), {QStringLiteral("C.LongName")}}}),
                    {Quick, FileNo, Plate, Vin, ClientName})
{
}

TRepairFilter::TRepairFilter(const QString& Quick, const QString& Code, const QString& Name)
    : TColumnFilter(withQuick({{QStringLiteral("项目编号"), {QStringLiteral("A.CodeName")}},
                               {QStringLiteral("项目全名"), {QStringLiteral("A.LongName"), QStringLiteral("A.Bopomofo")}}}),
                    {Quick, Code, Name})
{
}

TTroubleFilter::TTroubleFilter(const QString& Quick, const QString& Code, const QString& Name)
    : TColumnFilter(withQuick({{QStringLiteral("项目编号"), {QStringLiteral("A.CodeName")}},
                               {QStringLiteral("项目全名"), {QStringLiteral("A.LongName")}}}),
                    {Quick, Code, Name})
{
}

TPlusFilter::TPlusFilter(const QString& Quick, const QString& Code, const QString& Name)
    : TColumnFilter(withQuick({{QStringLiteral("项目编号"), {QStringLiteral("A.CodeName")}},
                               {QStringLiteral("项目全名"), {QStringLiteral("A.LongName")}}}),
                    {Quick, Code, Name})
{
}

TBillFilter::TBillFilter(const QString& Quick, const QString& Number, const QString& Plate)
    : TColumnFilter({{QStringLiteral("快速查询"), {QStringLiteral("A.Number")}},
                     {QStringLiteral("单据编号"), {QStringLiteral("A.Number")}},
                     {QStringLiteral("车牌号"), {QStringLiteral("c.LongName")}}},
                    {Quick, Number, Plate})
{
}

std::unique_ptr<TBasicFilter> CreateBasicFilter(QChar Kind)
{
    // The caller owns the filter. Null for other kinds means that the picker loads without a
    // search clause.
    if (Kind == QLatin1Char('J'))
        return std::make_unique<TRepairFilter>();
    if (Kind == QLatin1Char('Y'))
        return std::make_unique<TCarFilter>();
    return nullptr;
}
