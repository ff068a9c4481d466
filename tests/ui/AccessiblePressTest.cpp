// Every item a view tells a screen reader is a button (or a check box, a tab, a link) answers the
// screen reader's press: it is a control that presses itself (a ButtonBase, a Qt Quick control)
// or it says what its press does (`Accessible.onPressAction`, `onToggleAction`). An item with a
// TapHandler or a MouseArea alone answers the pointer and nothing else: the update banner's
// "What's new" did nothing when a screen reader pressed it.
#include "QmlSource.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The kinds of Qt Quick control that press themselves when a screen reader asks.
const QStringList kPressableBases{
    QStringLiteral("T.AbstractButton"), QStringLiteral("T.Button"),      QStringLiteral("T.CheckBox"),
    QStringLiteral("T.ItemDelegate"),   QStringLiteral("T.MenuItem"),    QStringLiteral("T.TabButton"),
    QStringLiteral("T.ComboBox"),       QStringLiteral("T.Switch"),      QStringLiteral("T.RadioButton"),
    QStringLiteral("Basic.Button"),     QStringLiteral("Basic.CheckBox"), QStringLiteral("Basic.ComboBox"),
    QStringLiteral("Basic.MenuItem"),   QStringLiteral("Button"),        QStringLiteral("CheckBox"),
    QStringLiteral("ComboBox"),         QStringLiteral("MenuItem"),      QStringLiteral("TabButton"),
    QStringLiteral("ItemDelegate"),     QStringLiteral("Switch"),        QStringLiteral("RadioButton"),
    QStringLiteral("ToolButton"),       QStringLiteral("RoundButton"),    QStringLiteral("AbstractButton"),
};

// The roles a screen reader offers to press.
const QRegularExpression kPressedRole(
    QStringLiteral(R"(\bAccessible\.role\s*:\s*Accessible\.(Button|ButtonMenu|ButtonDropDown|CheckBox|RadioButton|PageTab|Link|MenuItem)\b)"));
const QRegularExpression kPressHandler(QStringLiteral(R"(\bAccessible\.on(Press|Toggle)Action\s*:)"));
const QRegularExpression kIgnored(QStringLiteral(R"(\bAccessible\.ignored\s*:\s*true\b)"));

struct Object
{
    QString type;
    int line = 0;
    QString own; // its text without the text of the objects and blocks inside it
};

// The QML objects of `code` (comments and strings already out), each with its own text.
QList<Object> objectsOf(const QString &code)
{
    QList<Object> done;
    struct Frame
    {
        int object = -1; // index in `open`, or -1 for a script block or a literal
    };
    QList<Object> open;
    QList<Frame> frames;
    int line = 1;
    static const QRegularExpression typeBefore(QStringLiteral(R"(([A-Za-z_][\w]*(?:\.[A-Za-z_][\w]*)*)\s*$)"));
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('\n'))
            ++line;
        if (c == QLatin1Char('{')) {
            // An object is a type name (its last part capitalised) before its brace.
            const QString before = code.mid(std::max<qsizetype>(0, i - 120), std::min<qsizetype>(i, 120));
            const QRegularExpressionMatch m = typeBefore.match(before);
            const QString name = m.hasMatch() ? m.captured(1) : QString();
            const QString last = name.section(QLatin1Char('.'), -1);
            const bool isObject = !last.isEmpty() && last.at(0).isUpper() && last != QLatin1String("Qt");
            if (isObject) {
                open.append({name, line, {}});
                frames.append(Frame{int(open.size() - 1)});
            } else {
                frames.append(Frame{-1});
            }
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (!frames.isEmpty()) {
                const Frame f = frames.takeLast();
                if (f.object >= 0)
                    done.append(open.at(f.object));
            }
            continue;
        }
        if (!frames.isEmpty() && frames.last().object >= 0)
            open[frames.last().object].own += c;
    }
    return done;
}

} // namespace

TEST(AccessiblePress, EveryItemToldAsAButtonAnswersTheScreenReadersPress)
{
    // The root type of each view file, to tell whether a type presses itself.
    QHash<QString, QString> rootOf;
    QHash<QString, QString> codeOf;
    for (QDirIterator it(QStringLiteral(SARVEL_SOURCE_DIR "/src/ui"), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QString code = QmlSource::codeOnly(QString::fromUtf8(f.readAll()));
        codeOf.insert(path, code);
        const QList<Object> objects = objectsOf(code);
        // The root is the one that closes last.
        if (!objects.isEmpty())
            rootOf.insert(QFileInfo(path).completeBaseName(), objects.last().type);
    }
    ASSERT_GT(codeOf.size(), 100);
    const auto pressesItself = [&](QString type) {
        for (int depth = 0; depth < 10; ++depth) {
            if (kPressableBases.contains(type) || type == QLatin1String("ButtonBase") || type == QLatin1String("CheckBase"))
                return true;
            if (!rootOf.contains(type))
                return false;
            type = rootOf.value(type);
        }
        return false;
    };

    QStringList found;
    for (auto it = codeOf.cbegin(); it != codeOf.cend(); ++it) {
        for (const Object &o : objectsOf(it.value())) {
            const QRegularExpressionMatch role = kPressedRole.match(o.own);
            if (!role.hasMatch() || kPressHandler.match(o.own).hasMatch() || kIgnored.match(o.own).hasMatch() ||
                pressesItself(o.type))
                continue;
            found << QStringLiteral("%1:%2 %3, told as a %4: its accessibility press does nothing")
                         .arg(it.key().mid(int(qstrlen(SARVEL_SOURCE_DIR)) + 1))
                         .arg(o.line)
                         .arg(o.type, role.captured(1));
        }
    }
    found.sort();
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
}

// The reader itself: a planted item told as a button with a pointer handler alone is found; one
// that says what its press does, a ButtonBase and a button made of one are not.
TEST(AccessiblePress, TheReaderFindsAPlantedButtonThatIgnoresThePress)
{
    const QString code = QmlSource::codeOnly(QStringLiteral(R"(Item {
    Text {
        text: "What's new {"
        Accessible.role: Accessible.Button
        TapHandler { onTapped: { view.showWhatsNew() } }
    }
    Item {
        Accessible.role: Accessible.Button
        Accessible.onPressAction: view.dismiss()
        MouseArea { onClicked: view.dismiss() }
    }
})"));
    const QList<Object> objects = objectsOf(code);
    QStringList pressed;
    for (const Object &o : objects)
        if (kPressedRole.match(o.own).hasMatch())
            pressed << QStringLiteral("%1:%2:%3").arg(o.type).arg(o.line).arg(kPressHandler.match(o.own).hasMatch());
    EXPECT_EQ(pressed, (QStringList{QStringLiteral("Text:2:0"), QStringLiteral("Item:7:1")}));
}
