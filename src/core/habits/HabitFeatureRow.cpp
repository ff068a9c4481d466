/*
 * Describes the four optional features as table rows and drives the two cards that switch them.
 * Each row carries a pointer to the HabitFeatures member it controls, so the list model reads and
 * writes switches without a case per feature. Both cards own a HabitFeatureListModel: the
 * first-run card keeps flips to itself until finish(), while the settings card passes each one to
 * the store and takes the store's changes back. setFeatures() does not emit edited, which keeps
 * values coming from the store from being sent back to it.
 */
#include "HabitFeatureRow.h"

#include "HabitStore.h"

const QList<HabitFeatureRow> &HabitFeatureRow::all()
{
    // Built on first use and shared from then on. A row's position is also its model index, so
    // reordering the list moves the switches on screen.
    static const QList<HabitFeatureRow> rows{
        {&HabitFeatures::today, QStringLiteral("today"), QStringLiteral("checkmark.circle"), QStringLiteral("Today view"),
         QStringLiteral("A quick strip of today's habits with a progress ring.")},
        {&HabitFeatures::history, QStringLiteral("history"), QStringLiteral("flame"), QStringLiteral("Streaks & history"),
         QStringLiteral("Browse past weeks and see a 12-week map for each habit.")},
        {&HabitFeatures::autoTracking, QStringLiteral("autoTracking"), QStringLiteral("wand.and.stars"),
         QStringLiteral("Auto-tracking"), QStringLiteral("Habits that tick themselves from focus sessions or social-media time.")},
        {&HabitFeatures::reminders, QStringLiteral("reminders"), QStringLiteral("bell"), QStringLiteral("Reminders"),
         QStringLiteral("A nudge at a time you pick, only on days it's still not done.")},
    };
    return rows;
}

// --- HabitFeatureListModel

HabitFeatureListModel::HabitFeatureListModel(QObject *parent) : QAbstractListModel(parent)
{}

int HabitFeatureListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(HabitFeatureRow::all().size());
}

QHash<int, QByteArray> HabitFeatureListModel::roleNames() const
{
    return {{KeyRole, "key"}, {SymbolRole, "symbol"}, {TitleRole, "title"}, {DetailRole, "detail"}, {CheckedRole, "checked"}};
}

QVariant HabitFeatureListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HabitFeatureRow &r = HabitFeatureRow::all().at(index.row());
    switch (role) {
    case KeyRole:
        return r.key;
    case SymbolRole:
        return r.symbol;
    case TitleRole:
    case Qt::DisplayRole:
        return r.title;
    case DetailRole:
        return r.detail;
    case CheckedRole:
        // Reads the bool the row's member pointer selects; for row 0 that is m_features.today.
        return m_features.*(r.id);
    default:
        return {};
    }
}

void HabitFeatureListModel::setFeatures(const HabitFeatures &features)
{
    if (m_features == features)
        return;
    m_features = features;
    // Only the switch state can differ here; the texts and symbols come from the fixed table.
    emit dataChanged(index(0), index(rowCount() - 1), {CheckedRole});
}

void HabitFeatureListModel::setChecked(int row, bool on)
{
    if (row < 0 || row >= rowCount())
        return;
    // Works on a copy, so the comparison below can tell a real flip from a repeated value and stay
    // silent for the latter.
    HabitFeatures f = m_features;
    f.*(HabitFeatureRow::all().at(row).id) = on;
    if (f == m_features)
        return;
    // The model takes the new value first, so a listener to edited that reads features() sees it
    // too.
    setFeatures(f);
    emit edited(f);
}

// --- HabitSetupModel

HabitSetupModel::HabitSetupModel(HabitStore *store, QObject *parent)
    : QObject(parent), m_store(store), m_rows(new HabitFeatureListModel(this)), m_start(startOptions().first())
{
    // Whatever the store holds, the card opens with every feature on.
    HabitFeatures f;
    f.today = f.history = f.autoTracking = f.reminders = true;
    f.hasOnboarded = false;
    m_rows->setFeatures(f);
}

QStringList HabitSetupModel::startOptions()
{
    return {QStringLiteral("Start with examples"), QStringLiteral("Start empty")};
}

void HabitSetupModel::setStart(const QString &start)
{
    if (m_start == start)
        return;
    m_start = start;
    emit startChanged();
}

void HabitSetupModel::finish()
{
    // The choice is recognised by its text: only the first option asks for examples. Without a
    // store this does nothing.
    if (m_store)
        m_store->completeOnboarding(m_rows->features(), m_start == startOptions().first());
}

// --- HabitFeaturesCardModel

HabitFeaturesCardModel::HabitFeaturesCardModel(HabitStore *store, QObject *parent)
    : QObject(parent), m_store(store), m_rows(new HabitFeatureListModel(this))
{
    // The store must exist at construction, as its switches are read here at once.
    m_rows->setFeatures(m_store->features());
    connect(m_store, &HabitStore::featuresChanged, this, [this] { m_rows->setFeatures(m_store->features()); });
    connect(m_rows, &HabitFeatureListModel::edited, this, [this](const HabitFeatures &f) {
        // The rows can outlive the store, hence the check. The false means a flip in settings does
        // not ask for examples.
        if (m_store)
            m_store->completeOnboarding(f, false);
    });
}
