#include "HabitViewSupport.h"
#include "habits/HabitTodayModel.h"
#include "habits/HabitWeekModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <functional>
#include <memory>

// The today and week cards rebuild their rows on every change of the store. While the same
// habits stand in the same order the rows change in place, so the views keep their delegates
// (and a pill's animation); a habit added, archived or removed resets the list.
class HabitRowsTest : public HabitViewTest
{
protected:
    struct Card
    {
        const char *name;
        std::function<std::unique_ptr<HabitRowsModel>(HabitStore *)> make;
    };
    static std::vector<Card> cards()
    {
        return {{"today", [](HabitStore *s) { return std::make_unique<HabitTodayModel>(s); }},
                {"week", [](HabitStore *s) { return std::make_unique<HabitWeekModel>(s); }}};
    }
};

TEST_F(HabitRowsTest, ChangesInPlaceWhileTheSameHabitsStandAndResetsOtherwise)
{
    for (const Card &card : cards()) {
        SCOPED_TRACE(card.name);
        store.activate(QStringLiteral("rows-") + QLatin1String(card.name));
        store.completeOnboarding(HabitFeatures{}, false);
        Habit read = added(habit("Read"));
        Habit walk = added(habit("Walk"));
        const std::unique_ptr<HabitRowsModel> model = card.make(&store);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_EQ(model->rowCount(), 2);
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);

        store.toggle(stored(read), clock.now());
        read.name = QStringLiteral("Read a chapter");
        store.update(read);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_GE(changes.count(), 2);
        EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole).toString(), "Read a chapter");

        const Habit stretch = added(habit("Stretch"));
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(model->rowCount(), 3);
        store.archive(stored(walk));
        EXPECT_EQ(resets.count(), 2);
        store.remove(stored(stretch));
        EXPECT_EQ(resets.count(), 3);
        ASSERT_EQ(model->rowCount(), 1);
        EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole).toString(), "Read a chapter");
        EXPECT_EQ(model->habitId(0), read.id.toString(QUuid::WithoutBraces));
        EXPECT_EQ(model->habitId(1), QString());
    }
}
