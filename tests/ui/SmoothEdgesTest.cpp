// Every outline the interface draws is smooth: no QML Shape drawn straight onto the scene with a
// curve or a slant, no painter drawing a curve with its antialiasing off, unless the list of
// outlines kept square holds it with its reason. The check reads the sources (SmoothEdges.h).
#include "SmoothEdges.h"

#include <gtest/gtest.h>

namespace {

QString summary(const QList<SmoothEdges::Edge> &edges)
{
    QStringList out;
    for (const SmoothEdges::Edge &e : edges)
        out << e.where;
    return out.join(QStringLiteral("; "));
}

QString qml(const char *text)
{
    return summary(SmoothEdges::qmlEdges(QStringLiteral("View.qml"), QString::fromUtf8(text)));
}

QString cpp(const char *text)
{
    return summary(SmoothEdges::cppEdges({{QStringLiteral("src/ui/X.cpp"), QString::fromUtf8(text)}}));
}

} // namespace

// A Shape's curves and slants need a multisampled layer, its own or an item's round it; lines
// along the axes need none, however the view writes them; a Canvas is smooth unless turned off.
TEST(SmoothEdges, ReadsWhichShapesAreSmooth)
{
    const struct
    {
        const char *name;
        const char *qml;
        const char *edges;
    } cases[] = {
        {"a ring straight onto the scene, and one through a multisampled layer", R"(
            Item {
                Shape { id: bare; ShapePath { PathAngleArc { radiusX: 4; radiusY: 4; sweepAngle: 360 } } }
                Shape { id: smooth; layer.enabled: true; layer.samples: 4
                    ShapePath { PathAngleArc { radiusX: 4; radiusY: 4; sweepAngle: 360 } } }
                Shape { id: grouped; layer { enabled: true; samples: 8 }
                    ShapePath { PathSvg { path: "M 0 0 Q 4 0 4 4" } } }
            })",
         "Item/bare"},
        {"a layer without samples, and samples on a layer that is off, draw no smoother", R"(
            Item {
                Shape { id: single; layer.enabled: true; ShapePath { PathArc { x: 4; radiusX: 2; radiusY: 2 } } }
                Shape { id: off; layer.samples: 4; ShapePath { PathCubic { x: 4; y: 4 } } }
            })",
         "Item/single; Item/off"},
        {"a multisampled item round the Shape smooths it", R"(
            Item {
                layer.enabled: true
                layer.samples: 4
                Item { Shape { ShapePath { PathQuad { x: 4; y: 4 } } } }
            })",
         ""},
        {"lines along the axes, written as lines, moves or a polyline (a gradient is no element); a filled polyline "
         "closed by a slant",
         R"(
            Item {
                id: box
                Shape { id: rect
                    ShapePath {
                        fillGradient: RadialGradient { centerX: 2; GradientStop { position: 0; color: "red" } }
                        startX: 0; startY: 0
                        PathLine { x: box.width; y: 0 }
                        PathLine { y: box.height }
                        PathLine { x: 0 }
                        PathLine { x: 0; y: 0 }
                    }
                }
                Shape { id: poly
                    ShapePath { PathPolyline { path: [Qt.point(0, 0), Qt.point(box.width, 0), Qt.point(box.width, box.height)] } }
                    ShapePath { strokeColor: "white"; fillColor: "transparent"; PathMove { x: 4 } PathLine { y: 9 } }
                }
            })",
         "box/poly"},
        {"a slanted line, an open fill closed by a slant, a canvas turned off", R"(
            Item {
                Shape { id: slant; ShapePath { fillColor: "transparent"; PathLine { x: 4; y: 4 } } }
                Shape { id: tent; ShapePath { startX: 0; startY: 4; PathLine { x: 0; y: 0 } PathLine { x: 4 } } }
                Shape { id: open; ShapePath { fillColor: "transparent"; PathLine { x: 4 } PathLine { y: 4 } } }
                Canvas { id: canvas; antialiasing: false }
                Canvas { id: plain }
            })",
         "Item/slant; Item/tent; Item/canvas"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qml(c.qml), QString::fromUtf8(c.edges)) << c.name;

    // A file the reader cannot follow is a fault, not a pass.
    EXPECT_EQ(qml("Item {\n Shape {\n"), QStringLiteral("(the reader)"));
}

// A painter draws smoothly once its antialiasing is on before the call, in the paint() of an item
// whose constructor turns antialiasing on, or when every caller hands it in smooth.
TEST(SmoothEdges, FollowsEachPaintersAntialiasing)
{
    EXPECT_EQ(cpp(R"(
        QImage picture()
        {
            QImage img(4, 4, QImage::Format_ARGB32);
            QPainter early(&img);
            early.drawEllipse(QRectF(0, 0, 4, 4)); // before the hint
            early.setRenderHint(QPainter::Antialiasing);
            early.drawEllipse(QRectF(0, 0, 4, 4));
            early.setRenderHints(QPainter::TextAntialiasing); // not the shapes'
            early.fillPath(path, Qt::red);
            early.setRenderHint(QPainter::Antialiasing, false);
            early.drawLine(0, 0, 4, 4);
            early.fillRect(QRect(0, 0, 1, 1), Qt::red); // no curve
            return img;
        })"),
              QStringLiteral("picture early.drawEllipse; picture early.drawLine"));

    // Items: the painter paint() is given is smooth when the constructor says so.
    EXPECT_EQ(cpp(R"(
        Smooth::Smooth(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }
        void Smooth::paint(QPainter *painter) { painter->drawPath(outline()); }
        Plain::Plain(QQuickItem *parent) : QQuickPaintedItem(parent), m_x(QStringLiteral("{")) {}
        void Plain::paint(QPainter *p) const { p->drawPath(outline()); }
        void Hinted::paint(QPainter *p) { p->setRenderHint(QPainter::Antialiasing); p->strokePath(outline(), pen); }
        )"),
              QStringLiteral("Plain::paint p->drawPath"));

    // Helpers take the antialiasing of every painter handed to them.
    EXPECT_EQ(cpp(R"(
        namespace {
        void ring(QPainter &p, const QRectF &r) { p.drawArc(r, 0, 5760); }
        void disc(int n, QPainter *p) { p->drawEllipse(QRectF(0, 0, n, n)); }
        void never(QPainter &p) { p.drawPie(QRectF(), 0, 1); }
        } // namespace
        void Item::paint(QPainter *painter)
        {
            painter->setRenderHint(QPainter::Antialiasing);
            ring(*painter, boundingRect());
            if (true) {
                QPainter raw(&image);
                disc(3, &raw);
            }
        })"),
              QStringLiteral("disc p->drawEllipse; never p.drawPie"));

    // A painter the reader cannot name is a fault, not a pass.
    EXPECT_EQ(cpp("void f() { m_painter->drawPath(path); }"), QStringLiteral("f m_painter->drawPath"));
}

// The list keeps an outline only with its reason, and an entry that matches nothing is a fault.
TEST(SmoothEdges, TheListKeepsOutlinesWithTheirReasons)
{
    for (const char *text : {"keep: src/ui/A.qml ring\n", "keep: src/ui/A.qml ring\nwhy:\n",
                             "square: src/ui/A.qml ring\nwhy: x\n", "keep: src/ui/A.qml\nwhy: x\n"})
        EXPECT_FALSE(SmoothEdges::parse(QString::fromUtf8(text)).error.isEmpty()) << text;
    const QList<SmoothEdges::Edge> edges{{QStringLiteral("src/ui/A.qml"), 3, QStringLiteral("Item/ring"), QStringLiteral("x")},
                                         {QStringLiteral("src/ui/A.qml"), 9, QStringLiteral("Item/tick"), QStringLiteral("x")}};
    const SmoothEdges::List list = SmoothEdges::parse(QStringLiteral("keep: src/ui/A.qml Item/ring\nwhy: a map, not a picture\n"
                                                                     "keep: src/ui/A.qml Item/gone\nwhy: removed since\n"));
    ASSERT_TRUE(list.error.isEmpty()) << qPrintable(list.error);
    const QStringList found = SmoothEdges::faults(edges, list);
    ASSERT_EQ(found.size(), 2) << qPrintable(found.join(QLatin1Char('\n')));
    EXPECT_TRUE(found.at(0).contains(QLatin1String("src/ui/A.qml:9: Item/tick"))) << qPrintable(found.at(0));
    EXPECT_TRUE(found.at(1).contains(QLatin1String("line 3 keeps src/ui/A.qml Item/gone"))) << qPrintable(found.at(1));
}

// The test-only views and painter: the jagged ring, the unsmoothed item and the helper handed a
// raw painter fail the check; their smooth twins pass.
TEST(SmoothEdges, PlantedJaggedOutlinesFailAndTheirTwinsPass)
{
    const QList<SmoothEdges::Edge> edges = SmoothEdges::edgesUnder(QStringLiteral(SARVEL_SOURCE_DIR),
                                                                   {QStringLiteral("tests/ui/planted")});
    const QStringList found = SmoothEdges::faults(edges, SmoothEdges::projectList()).filter(QStringLiteral("tests/ui/planted/"));
    ASSERT_EQ(found.size(), 3) << qPrintable(found.join(QLatin1Char('\n')));
    EXPECT_TRUE(found.at(0).contains(QLatin1String("PlantedJaggedPainter.cpp:20: PlantedDisc::paint painter->drawEllipse")))
        << qPrintable(found.at(0));
    EXPECT_TRUE(found.at(1).contains(QLatin1String("PlantedJaggedPainter.cpp:43: plantedRing p.drawArc")))
        << qPrintable(found.at(1));
    EXPECT_TRUE(found.at(2).contains(QLatin1String("PlantedJaggedShape.qml:9: Item/Shape"))) << qPrintable(found.at(2));
    EXPECT_TRUE(found.filter(QStringLiteral("PlantedSmooth")).isEmpty());
}

TEST(SmoothEdges, EveryOutlineTheInterfaceDrawsIsSmooth)
{
    ASSERT_TRUE(SmoothEdges::projectList().error.isEmpty()) << qPrintable(SmoothEdges::projectList().error);
    const QList<SmoothEdges::Edge> edges = SmoothEdges::edgesUnder(QStringLiteral(SARVEL_SOURCE_DIR),
                                                                   {QStringLiteral("src/ui"), QStringLiteral("src/app")});
    const QStringList found = SmoothEdges::faults(edges, SmoothEdges::projectList());
    EXPECT_TRUE(found.isEmpty()) << found.size() << " faults:\n" << qPrintable(found.join(QLatin1Char('\n')));
}
