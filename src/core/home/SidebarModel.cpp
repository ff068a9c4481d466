#include "SidebarModel.h"

#include "design/SquircleTokens.h"
#include "foundation/Pages.h"
#include "session/MeboAppStateManager.h"
#include "admin/AdminManager.h"

#include <algorithm>
#include <cmath>

namespace {
struct HueSaturation
{
    double hue = 0;
    double saturation = 0;
};

// Hue and saturation of the HSB model; a grey has hue 0.
HueSaturation hsb(const Color &c)
{
    const double r = std::clamp(c.red, 0.0, 1.0), g = std::clamp(c.green, 0.0, 1.0), b = std::clamp(c.blue, 0.0, 1.0);
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    HueSaturation out;
    out.saturation = max > 0 ? delta / max : 0;
    if (delta <= 0)
        return out;
    double h;
    if (max == r)
        h = std::fmod((g - b) / delta, 6.0);
    else if (max == g)
        h = (b - r) / delta + 2;
    else
        h = (r - g) / delta + 4;
    h /= 6;
    if (h < 0)
        h += 1;
    out.hue = h;
    return out;
}
} // namespace

double LogoTint::rotationForHue(double hue)
{
    double d = hue - 0.72;
    if (d > 0.5)
        d -= 1;
    else if (d < -0.5)
        d += 1;
    return d * 360.0;
}

double LogoTint::saturationFor(double saturation)
{
    return std::clamp(saturation / 0.8, 0.15, 1.0);
}

double LogoTint::rotation(const QString &tab)
{
    return rotationForHue(hsb(SquircleTokens::accentColor(tab)).hue);
}

double LogoTint::saturation(const QString &tab)
{
    return saturationFor(hsb(SquircleTokens::accentColor(tab)).saturation);
}

QList<double> LogoTint::colorMatrix(double degrees, double saturation)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), sn = std::sin(a), k = saturation;
    const double hue[9] = {
        0.213 + c * 0.787 - sn * 0.213, 0.715 - c * 0.715 - sn * 0.715, 0.072 - c * 0.072 + sn * 0.928,
        0.213 - c * 0.213 + sn * 0.143, 0.715 + c * 0.285 + sn * 0.140, 0.072 - c * 0.072 - sn * 0.283,
        0.213 - c * 0.213 - sn * 0.787, 0.715 - c * 0.715 + sn * 0.715, 0.072 + c * 0.928 + sn * 0.072,
    };
    const double sat[9] = {
        0.213 + 0.787 * k, 0.715 - 0.715 * k, 0.072 - 0.072 * k, 0.213 - 0.213 * k, 0.715 + 0.285 * k,
        0.072 - 0.072 * k, 0.213 - 0.213 * k, 0.715 - 0.715 * k, 0.072 + 0.928 * k,
    };
    // Hue first, then saturation: sat x hue.
    QList<double> m(9, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            for (int i = 0; i < 3; ++i)
                m[r * 3 + col] += sat[r * 3 + i] * hue[i * 3 + col];
    return m;
}

QList<SidebarModel::Row> SidebarModel::rows(bool isAdmin)
{
    QList<Row> list;
    for (const Pages::Page &p : Pages::all()) {
        if (p.sidebarTitle.isEmpty() || (p.group == Pages::Group::Admin && !isAdmin))
            continue;
        QStringList marked{p.tabs[0]};
        if (!p.tabs[1].isEmpty())
            marked.append(p.tabs[1]);
        if (!p.markedBy.isEmpty())
            marked.append(p.markedBy);
        list.append({p.sidebarTitle, p.sidebarSymbol, marked, p.id, p.id});
        if (p.sidebarDividerAfter)
            list.append({QString(), QString(), {}, QString(), QString(), true});
    }
    return list;
}

QString SidebarModel::liveText(qint64 secondsRemaining)
{
    return QString::asprintf("%lld:%02lld", static_cast<long long>(secondsRemaining / 60),
                             static_cast<long long>(secondsRemaining % 60));
}

SidebarModel::SidebarModel(MeboAppStateManager *state, AdminManager *admin, QObject *parent)
    : QAbstractListModel(parent), m_state(state), m_admin(admin)
{
    m_rows = rows(m_admin && m_admin->isAdmin());
    m_tab = selectedTab();
    if (m_state) {
        m_liveText = m_state->isTimerActive() ? liveText(m_state->timerSecondsRemaining()) : QString();
        connect(m_state, &MeboAppStateManager::selectedTabChanged, this, &SidebarModel::refreshSelection);
        connect(m_state, &MeboAppStateManager::isTimerActiveChanged, this, &SidebarModel::refreshLiveText);
        connect(m_state, &MeboAppStateManager::timerSecondsRemainingChanged, this, &SidebarModel::refreshLiveText);
    }
    if (m_admin)
        connect(m_admin, &AdminManager::isAdminChanged, this, &SidebarModel::rebuildRows);
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return r.title;
    case IconRole:
        return r.icon;
    case IsSelectedRole:
        return r.highlightedFor.contains(m_tab);
    case AccentRole:
        return r.isDivider ? QString() : SquircleTokens::accentColor(r.accentTab).hexRGB();
    case LiveTextRole:
        return r.target == Pages::focus ? m_liveText : QString();
    case TargetRole:
        return r.target;
    case IsDividerRole:
        return r.isDivider;
    }
    return {};
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    return {{TitleRole, "title"},       {IconRole, "icon"},     {IsSelectedRole, "isSelected"}, {AccentRole, "accent"},
            {LiveTextRole, "liveText"}, {TargetRole, "target"}, {IsDividerRole, "isDivider"}};
}

QString SidebarModel::selectedTab() const
{
    return m_state ? m_state->selectedTab() : QString();
}

QString SidebarModel::headerAccent() const
{
    return SquircleTokens::accentColor(selectedTab()).hexRGB();
}

QVariantList SidebarModel::logoMatrix() const
{
    QVariantList out;
    for (double v : LogoTint::colorMatrix(logoRotation(), logoSaturation()))
        out.append(v);
    return out;
}

int SidebarModel::selectedRow() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).highlightedFor.contains(m_tab))
            return i;
    }
    return -1;
}

void SidebarModel::activate(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).isDivider || !m_state)
        return;
    m_state->setSelectedTab(m_rows.at(row).target);
}

void SidebarModel::rebuildRows()
{
    const QList<Row> next = rows(m_admin && m_admin->isAdmin());
    if (next.size() == m_rows.size())
        return;
    if (next.size() > m_rows.size()) {
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(next.size()) - 1);
        m_rows = next;
        endInsertRows();
        emit selectedRowChanged();
    } else {
        beginRemoveRows(QModelIndex(), int(next.size()), int(m_rows.size()) - 1);
        m_rows = next;
        endRemoveRows();
        emit selectedRowChanged();
    }
}

void SidebarModel::refreshSelection()
{
    const QString tab = selectedTab();
    if (tab == m_tab)
        return;
    m_tab = tab;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {IsSelectedRole});
    emit selectedTabChanged();
    emit selectedRowChanged();
}

int SidebarModel::focusRow() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).target == QLatin1String("focus"))
            return i;
    }
    return -1;
}

void SidebarModel::refreshLiveText()
{
    const QString text = m_state && m_state->isTimerActive() ? liveText(m_state->timerSecondsRemaining()) : QString();
    if (text == m_liveText)
        return;
    m_liveText = text;
    const int row = focusRow();
    if (row >= 0)
        emit dataChanged(index(row), index(row), {LiveTextRole});
}
