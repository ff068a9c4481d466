// One rounded rectangle for the whole interface: no view draws a circular corner unless the list
// of circular corners holds it with its reason. The check reads the sources (CircularCorners.h).
#include "CircularCorners.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using CircularCorners::Shape;

// Reads the text as a file named View.qml and returns what qmlShapes finds in it. The
// rectangleTypes set names types other than Rectangle that are drawn by one; left out, it is
// empty.
QList<Shape> shapesOf(const char *qml, const QSet<QString> &rectangleTypes = {})
{
    return CircularCorners::qmlShapes(QStringLiteral("View.qml"), QString::fromUtf8(qml), rectangleTypes);
}

// Folds the shapes into one line, so that a whole reading compares as a single string and a
// mismatch shows it all. An object at Item/tile whose radius can be 14 or 8 becomes "Item/tile
// [14,8]". Empty brackets mean that a shape was found but no radius could be worked out for it.
// Neither the file nor the line number is part of the text.
QString summary(const QList<Shape> &shapes)
{
    QStringList out;
    for (const Shape &s : shapes) {
        QStringList values;
        // QString::number drops a trailing ".0", so the tables can say 14 where the value is the
        // double 14.0.
        for (double v : s.values)
            values << QString::number(v);
        // The three strings go into one arg() call, which fills the places in a single pass.
        // Chained calls would also replace a "%2" that came in with an earlier value.
        out << QStringLiteral("%1 [%2]%3")
                   .arg(s.where, values.join(QLatin1Char(',')), s.circle ? QStringLiteral(" circle") : QString());
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

// The reader finds every Rectangle with a radius however the view writes it, tells what the
// radius can be from the sizes the object binds, and is not misled by script, strings, comments
// or groups.
TEST(CircularCorners, ReadsTheRadiiTheViewsBind)
{
    const struct
    {
        const char *name;
        // Where a size is bound to another, the reader has to follow the chain. For "half", width
        // is 30 / 2 = 15 and height is the width, so a radius of 8 passes half of both sides (7.5)
        // and makes a circle. "pill" is 40 by 24 with radius 12, half of only its height, so it is
        // none. "dot" fills a parent without a size, so its brackets stay empty.
        const char *qml;
        // Expected summary, in source order. A place is the path from the root object, with an
        // object's id standing in for its type name. An object whose radius is missing or only 0
        // is left out, but a 0 is kept beside another possible value, as in [2,0].
        const char *shapes;
    } cases[] = {
        {"a plain radius; none at 0", R"(
            import QtQuick
            Item {
                Rectangle { id: card; radius: 12 }
                Rectangle { radius: 0 }
                Rectangle { width: 4 }
            })",
         "Item/card [12]"},
        {"an inline background, a list and a state's objects", R"(
            Item {
                property Item bg: Rectangle { radius: 8; color: "red" }
                data: [ Rectangle { radius: 3 }, Text { text: "}" } ]
                Row { Rectangle { width: 6; height: 6; radius: 3 } }
            })",
         "Item/Rectangle [8]; Item/Rectangle [3]; Item/Row/Rectangle [3] circle"},
        {"sizes and radii bound to each other", R"(
            Item {
                Rectangle { id: knob; width: 28; height: width; radius: width / 2 }
                Rectangle { id: pill; width: 40; height: 24; radius: height / 2 }
                Rectangle { id: dot; anchors.fill: parent; radius: Math.min(width, height) / 2 }
                Rectangle { id: tile; width: 30; height: 30; radius: collapsed
                    ? 14 : 8 }
                Rectangle { id: bound; radius: parent.radius }
                Item {
                    width: 30; height: 30
                    Rectangle { id: filling; anchors.fill: parent; radius: width / 2 }
                    Rectangle { id: half; width: parent.width / 2; height: width; radius: 8 }
                    Control { background: Rectangle { id: background; anchors.fill: parent; radius: width / 2 } }
                }
            })",
         "Item/knob [14] circle; Item/pill [12]; Item/dot []; Item/tile [14,8]; Item/bound []; Item/Item/filling [15] circle; "
         "Item/Item/half [8] circle; Item/Item/Control/background []"},
        {"script, strings and comments that look like objects", R"(
            Item {
                // Rectangle { radius: 99 }
                property string s: "Rectangle { radius: 98 }"
                sequences: [StandardKey.Cancel, Qt.Key_A]
                function f(a) { if (a) { return { radius: 97 } } return null }
                onWidthChanged: { const o = { radius: 96 }; }
                /* Rectangle {
                   radius: 95 } */
                border { width: 1; color: "white" }
                Behavior on opacity { NumberAnimation { duration: 200 } }
                Rectangle { radius: cond ? 2 : 0; border { width: 1 } }
            })",
         "Item/Rectangle [2,0]"},
        {"an inline component and a module type drawn by a Rectangle", R"(
            Item {
                component Bar: Rectangle { radius: 3 }
                Bar { width: 10 }
                Bar { radius: 5 }
                FieldBackground { radius: 10 }
                FieldBackground { }
            })",
         "Item/Bar [3]; Item/Bar [5]; Item/FieldBackground [10]"},
        {"a Canvas's rounded rectangle and a Shape's arc", R"(
            Canvas {
                id: ring
                onPaint: { const ctx = getContext("2d"); ctx.roundedRect(0, 0, width, height, 4, 4); ctx.arc(1, 1, 1, 0, 1) }
                Shape { ShapePath { PathLine { x: 4 } PathArc { x: 10; radiusX: 3; radiusY: 3 } } }
            })",
         "ring roundedRect() []; ring/Shape/ShapePath/PathArc []"},
    };
    // Each case is read with FieldBackground as a known rectangle type, though only the inline
    // component case uses it. EXPECT rather than ASSERT lets the remaining cases run after one
    // fails.
    for (const auto &c : cases)
        EXPECT_EQ(summary(shapesOf(c.qml, {QStringLiteral("FieldBackground")})), QString::fromUtf8(c.shapes)) << c.name;

    // The module's types whose root is a Rectangle, through types built on them.
    const QHash<QString, QString> types{{QStringLiteral("Plate"), QStringLiteral("import QtQuick\nRectangle { }\n")},
                                        {QStringLiteral("WidePlate"), QStringLiteral("Plate { width: 90 }\n")},
                                        {QStringLiteral("Holder"), QStringLiteral("Item { Rectangle { } }\n")}};
    // WidePlate counts because its root, Plate, has a Rectangle as root. Holder does not, since
    // its Rectangle is only a child. A QHash has no fixed order, so the answer must not depend on
    // Plate being met before WidePlate.
    EXPECT_EQ(CircularCorners::rectangleTypes(types), (QSet<QString>{QStringLiteral("Plate"), QStringLiteral("WidePlate")}));

    // A file the reader cannot follow is a fault, not a pass.
    const QList<Shape> lost = shapesOf("Item {\n Rectangle { radius: 4\n");
    // Both braces are left open. The result must be one entry standing for the reader itself, not
    // an empty list, which would look like a file without circular corners.
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(lost.first().where, QStringLiteral("(the reader)"));
}

// The painter's rounded rectangles in C++, whatever their arguments.
TEST(CircularCorners, FindsThePaintersRoundedRectangles)
{
    const QList<Shape> found = CircularCorners::cppShapes(QStringLiteral("src/ui/X.cpp"), QStringLiteral(R"(
        void X::paint(QPainter *p) {
            p->drawRect(r);
            p->drawRoundedRect(bar.rect,
                               r, r);
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, w, h), m_radius, m_radius);
            path.addPath(cardShape(r, 4)); // continuous
        })"));
    ASSERT_EQ(found.size(), 2);
    // The call is reported on one line: the break and indent between its arguments shrink to a
    // single space.
    EXPECT_EQ(found.at(0).where, QStringLiteral("drawRoundedRect(bar.rect, r, r)"));
    EXPECT_EQ(found.at(0).line, 4);
    // The brackets of the inner QRectF must be matched, or the text would end at its closing one.
    EXPECT_EQ(found.at(1).where, QStringLiteral("addRoundedRect(QRectF(0, 0, w, h), m_radius, m_radius)"));
}

// Each entry gives its reason; a circle must be seen as one and a small radius as small; an entry
// that matches nothing any more is a fault too, so the list stays true.
TEST(CircularCorners, TheListHoldsShapesWithTheirReasons)
{
    // Each text breaks one rule of the list's format. The last shows that a list without a single
    // entry is an error too, not an empty list.
    for (const char *text : {"circle: src/ui/A.qml dot\n", // no reason
                             "circle: src/ui/A.qml dot\nwhy:\n", // an empty reason
                             "round: src/ui/A.qml dot\nwhy: x\n", // no such kind
                             "keep: src/ui/A.qml\nwhy: x\n", // no place in the file
                             "# only a comment\n"})
        EXPECT_FALSE(CircularCorners::parse(QString::fromUtf8(text)).error.isEmpty()) << text;

    const QList<Shape> shapes = CircularCorners::qmlShapes(QStringLiteral("src/ui/A.qml"), QStringLiteral(R"(
        Item {
            Rectangle { id: dot; width: 8; height: 8; radius: 4 }
            Rectangle { id: bar; width: 8; height: 30; radius: 4 }
            Rectangle { id: tick; width: 2; height: 10; radius: 1 }
            Rectangle { id: card; radius: 12 }
        })"),
                                                           {});
    ASSERT_EQ(shapes.size(), 4);
    // Two entries are true and three are wrong. The bar is 8 by 30, so its radius of 4 is half of
    // one side only, and the card's 12 is not small.
    const CircularCorners::List list = CircularCorners::parse(QStringLiteral("circle: src/ui/A.qml Item/dot\nwhy: a dot\n"
                                                                             "circle: src/ui/A.qml Item/bar\nwhy: not one\n"
                                                                             "small: src/ui/A.qml Item/tick\nwhy: a tick\n"
                                                                             "small: src/ui/A.qml Item/card\nwhy: not small\n"
                                                                             "keep: src/ui/A.qml Item/gone\nwhy: removed since\n"));
    ASSERT_TRUE(list.error.isEmpty()) << qPrintable(list.error);
    const QStringList found = CircularCorners::faults(shapes, list);
    // The true entries for the dot and the tick give nothing, and each wrong entry gives one
    // fault.
    ASSERT_EQ(found.size(), 3) << qPrintable(found.join(QLatin1Char('\n')));
    EXPECT_TRUE(found.at(0).contains(QLatin1String("listed as a circle at line 3")) && found.at(0).contains(QLatin1String("Item/bar")))
        << qPrintable(found.at(0));
    EXPECT_TRUE(found.at(1).contains(QLatin1String("too small to tell at line 7")) && found.at(1).contains(QLatin1String("Item/card")))
        << qPrintable(found.at(1));
    EXPECT_TRUE(found.at(2).contains(QLatin1String("line 9 lists src/ui/A.qml Item/gone"))) << qPrintable(found.at(2));

    // Only the dot is passed, because the other three shapes would each need an entry of their
    // own.
    EXPECT_TRUE(CircularCorners::faults(shapes.mid(0, 1),
                                        CircularCorners::parse(QStringLiteral("circle: src/ui/A.qml Item/dot\nwhy: a dot\n")))
                    .isEmpty());

    // A stock control's file is seen only on a screen: the sources never draw it, and it is no
    // stale entry for them.
    const CircularCorners::List stock = CircularCorners::parse(
        QStringLiteral("keep: QtQuick/Controls/Basic/ScrollBar.qml contentItem\nwhy: the platform's\n"));
    EXPECT_TRUE(CircularCorners::faults({}, stock).isEmpty());
    // The entry's path has no qrc prefix, yet it must match the full address of the file.
    // Slider.qml in the same folder must not match, so an entry covers one file and not its
    // neighbours.
    EXPECT_TRUE(
        CircularCorners::keepsStock(stock, QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Controls/Basic/ScrollBar.qml")));
    EXPECT_FALSE(
        CircularCorners::keepsStock(stock, QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Controls/Basic/Slider.qml")));
}

// A test-only view drawn with a Rectangle's radius fails the check; its twin in the card shape
// passes.
TEST(CircularCorners, APlantedCircularRectangleFailsAndItsTwinPasses)
{
    const QList<Shape> shapes = CircularCorners::shapesUnder(QStringLiteral(SARVEL_SOURCE_DIR),
                                                             {QStringLiteral("tests/ui/planted")});
    const QStringList found = CircularCorners::faults(shapes, CircularCorners::projectList());
    // Only the planted folder was read, so project entries for other folders match nothing here
    // and may be reported as stale. The filter sets those aside.
    const QStringList planted = found.filter(QStringLiteral("tests/ui/planted/"));
    ASSERT_EQ(planted.size(), 1) << qPrintable(found.join(QLatin1Char('\n')));
    EXPECT_TRUE(planted.first().contains(
        QLatin1String("tests/ui/planted/PlantedCircularCorner.qml:10: Item/Rectangle (radius: 16: radius 16)")))
        << qPrintable(planted.first());
    EXPECT_TRUE(found.filter(QStringLiteral("PlantedContinuousCorner")).isEmpty());
}

// The check on the real sources. It fails for a shape without a fitting entry as well as for an
// entry whose shape is gone, so removing a listed corner means removing its entry too.
TEST(CircularCorners, NoViewDrawsACircularCornerOffTheList)
{
    ASSERT_TRUE(CircularCorners::projectList().error.isEmpty()) << qPrintable(CircularCorners::projectList().error);
    // Both folders go into one reading, since an entry for a folder left out would count as stale.
    const QList<Shape> shapes = CircularCorners::shapesUnder(QStringLiteral(SARVEL_SOURCE_DIR),
                                                             {QStringLiteral("src/ui"), QStringLiteral("src/app")});
    const QStringList found = CircularCorners::faults(shapes, CircularCorners::projectList());
    EXPECT_TRUE(found.isEmpty()) << found.size() << " faults:\n" << qPrintable(found.join(QLatin1Char('\n')));
}
