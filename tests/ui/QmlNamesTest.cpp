// Every `Type.Name` our QML reads (an enum value such as `AppFont.Semibold` or `Text.PlainText`)
// names something the type has. A misspelt one is undefined at run time: QML only passes
// `undefined` on, so a font falls back to its default weight and nothing says why.
#include "FakeAuthManager.h"
#include "QmlSource.h"
#include "ShownCanvas.h"
#include "StateServices.h"
#include "TestEnvironment.h"

#include "account/AgeGate.h"
#include "foundation/Clock.h"
#include "guards/SessionGuards.h"
#include "home/AuthGateModel.h"
#include "session/MeboAppStateManager.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

struct Reads
{
    QString imports;
    QStringList names;
};

// The import lines of a QML file and the capitalised `Type.Name` pairs it reads.
Reads readsOf(const QString &source)
{
    static const QRegularExpression importLine(QStringLiteral("^\\s*import\\s[^\\n]*$"), QRegularExpression::MultilineOption);
    static const QRegularExpression typeName(QStringLiteral("(?<![\\w.])([A-Z]\\w*)\\.([A-Z]\\w*)\\b"));
    static const QRegularExpression bindingAfter(QStringLiteral("\\s*[{:]"));
    Reads reads;
    QString code = QmlSource::codeOnly(source);
    // The import lines keep their strings (a folder's path); the rest is read without them.
    for (auto m = importLine.globalMatch(source); m.hasNext();)
        reads.imports += m.next().captured(0).trimmed() + QLatin1Char('\n');
    code.remove(importLine);
    QSet<QString> seen;
    for (auto m = typeName.globalMatch(code); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        // An attached property's binding or group (`Layout.fillWidth: true`, `Accessible.Role {`)
        // starts its statement; a read may stand before a colon too (`case Tone.Red:`, `a ? Tone.Red : b`).
        const qsizetype start = match.capturedStart(0);
        const qsizetype statement = std::max({code.lastIndexOf(QLatin1Char('\n'), start - 1),
                                              code.lastIndexOf(QLatin1Char('{'), start - 1),
                                              code.lastIndexOf(QLatin1Char(';'), start - 1)});
        if (code.mid(statement + 1, start - statement - 1).trimmed().isEmpty() &&
            bindingAfter
                .match(code, match.capturedEnd(0), QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                .hasMatch())
            continue;
        const QString name = match.captured(0);
        if (!seen.contains(name)) {
            seen.insert(name);
            reads.names << name;
        }
    }
    return reads;
}

// Where the application loads the view at `path` (a file under src/ui) from: the module's
// resources.
QUrl moduleUrl(const QString &path)
{
    return QUrl(QStringLiteral("qrc:/Sarvel/") + path.section(QStringLiteral("/src/ui/"), 1));
}

// The names of `reads` that no type gives or that the types they belong to lack, read in a small
// component with the file's own imports, placed where the application loads the file from, so
// its folder's types and the module's singletons resolve as they do while the application runs.
// A name no import gives throws a ReferenceError there, as it does in the view.
QStringList unknownNames(QQmlEngine &engine, const QString &path, const Reads &reads)
{
    QByteArray body = reads.imports.toUtf8() + "QtObject {\n";
    for (qsizetype i = 0; i < reads.names.size(); ++i)
        body += "    property string n" + QByteArray::number(i) + ": { try { return typeof(" + reads.names.at(i).toUtf8() +
            ") } catch (e) { return \"missing\" } }\n";
    body += "}\n";
    QQmlComponent component(&engine);
    const QUrl probeUrl = moduleUrl(path + QStringLiteral(".names-check.qml"));
    component.setData(body, probeUrl);
    std::unique_ptr<QObject> probe(component.create());
    if (!probe)
        return {QStringLiteral("could not read the names of ") + path + QStringLiteral(": ") + component.errorString()};
    QStringList unknown;
    for (qsizetype i = 0; i < reads.names.size(); ++i) {
        const QString type = probe->property(("n" + QByteArray::number(i)).constData()).toString();
        if (type == QLatin1String("undefined") || type == QLatin1String("missing"))
            unknown << reads.names.at(i);
    }
    return unknown;
}

} // namespace

// Its own folders and preferences, for the singletons the views read enum values through.
class QmlNames : public SarvelTest
{
};

TEST_F(QmlNames, TheReaderFindsEnumValuesAndSkipsProseAndHandlers)
{
    const Reads reads = readsOf(QStringLiteral("import QtQuick\nimport Sarvel\n"
                                               "Text {\n"
                                               "    // AppFont.InAComment is prose\n"
                                               "    text: \"Account.Settings in a string\"\n"
                                               "    font: AppFont.appFont(10, AppFont.SemiBold)\n"
                                               "    textFormat: Text.PlainText\n"
                                               "    Keys.onEscapePressed: model.cancel()\n"
                                               "    Accessible.Role: 1\n"
                                               "    Item { Layout.fillWidth: true; Layout.Margins { } }\n"
                                               "    function tone(t) { switch (t) { case Tone.Red: return 1 }\n"
                                               "        return t ? Tone.Green : Tone.Text }\n"
                                               "}\n"));
    EXPECT_EQ(reads.imports, "import QtQuick\nimport Sarvel\n");
    EXPECT_EQ(reads.names, QStringList({"AppFont.SemiBold", "Text.PlainText", "Tone.Red", "Tone.Green", "Tone.Text"}));
}

TEST_F(QmlNames, EveryTypeNameOurQmlReadsExists)
{
    // An enum value read through a C++ singleton's name needs the singleton's instance.
    ShownCanvas canvas;
    CanvasAPIManager::setShared(&canvas);
    MeboAppStateManager state(stateServices(Clock::system(), prefs()));
    SessionGuards guards(&state);
    SessionGuards::setShared(&guards);
    FakeAuthManager auth;
    AuthGateModel gate(&auth, AgeGate::shared());
    AuthGateModel::setShared(&gate);
    const auto unshare = qScopeGuard([] {
        AuthGateModel::setShared(nullptr);
        SessionGuards::setShared(nullptr);
        CanvasAPIManager::setShared(nullptr);
    });
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The check itself: a misspelt weight is found, a right one is not.
    const QString here = QStringLiteral(SARVEL_SOURCE_DIR "/src/ui/DesignSystem/Probe");
    EXPECT_EQ(unknownNames(engine, here,
                           readsOf("import QtQml\nimport Sarvel\nQtObject { property int w: AppFont.SemiBold + AppFont.Semibold }")),
              QStringList{"AppFont.SemiBold"});
    // A singleton of the module's own folder reading a C++ enum without importing the module,
    // as the console's tone colours once did: the running view throws, and so does the check.
    const QString tone = QStringLiteral(SARVEL_SOURCE_DIR "/src/ui/Admin/AdminUsersTone.qml");
    EXPECT_EQ(unknownNames(engine, tone,
                           readsOf("pragma Singleton\nimport QtQuick\nQtObject {\n    function color(tone) {\n"
                                   "        switch (tone) {\n        case AdminTone.Red: return \"red\"\n"
                                   "        default: return \"white\"\n        }\n    }\n}\n")),
              QStringList{"AdminTone.Red"});

    QStringList unknown;
    int files = 0;
    for (QDirIterator it(QStringLiteral(SARVEL_SOURCE_DIR "/src/ui"), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const Reads reads = readsOf(QString::fromUtf8(file.readAll()));
        ++files;
        if (reads.names.isEmpty())
            continue;
        const QString shortPath = path.section(QStringLiteral("/src/ui/"), 1);
        for (const QString &name : unknownNames(engine, path, reads))
            unknown << shortPath + QStringLiteral(": ") + name;
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(unknown.isEmpty()) << qPrintable(unknown.join(QLatin1Char('\n')));
}
