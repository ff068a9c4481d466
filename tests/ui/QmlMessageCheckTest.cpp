// The test kit's QML message check: which printed messages fail a test, which pass with their
// reason, and a screen test that shows a view with a ReferenceError failing (run in a child
// process, as the planted case's failure is the point).
#include "QmlMessageCheck.h"
#include "ScreenshotChecks.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Both sides of the child run go through this one name: the parent test stores the view's type
// name under it, and ShowsAView reads it back to know what to load.
const char kPlantedVariable[] = "SARVEL_QML_PLANTED";

} // namespace

TEST(QmlMessageCheck, TheListSaysWhichMessagesFail)
{
    const QmlMessageCheck::Rules &rules = QmlMessageCheck::rules();
    // An assertion, not an expectation: if the list did not parse, the verdicts in the table below
    // would say nothing about it, so the test ends here.
    ASSERT_TRUE(rules.error.isEmpty()) << qPrintable(rules.error);
    for (const QmlMessageCheck::Allowed &a : rules.allowed)
        EXPECT_FALSE(a.reason.isEmpty()) << qPrintable(a.pattern.pattern());

    using V = QmlMessageCheck::Verdict;
    const struct
    {
        const char *category;
        const char *message;
        V verdict;
    } cases[] = {
        {"default", "qrc:/Sarvel/Admin/AdminUsersTone.qml:9: ReferenceError: AdminTone is not defined", V::Fails},
        {"default", "qrc:/Sarvel/Home/X.qml:12:5: TypeError: Cannot read property 'width' of null", V::Fails},
        {"default", "qrc:/Sarvel/Home/X.qml:3:1: QML Text: Binding loop detected for property \"width\"", V::Fails},
        {"default", "QML Rectangle: Binding loop detected for property \"height\"", V::Fails},
        {"default", "qrc:/Sarvel/Home/X.qml:7:9: Unable to assign [undefined] to QColor", V::Fails},
        {"default", "file:///t/Scene.qml:4:5: Cannot assign to non-existent property \"colour\"", V::Fails},
        {"default", "QQmlComponent: Component is not ready", V::Fails},
        {"default", "qrc:/Sarvel/Main.qml:2:1: module \"Sarvel.Missing\" is not installed", V::Fails},
        {"default", "qrc:/Sarvel/Main.qml:9:5: Type Missing unavailable", V::Fails},
        {"qml", "MainContentView: the page could not be built: qrc:/Sarvel/Notes/NotesPage.qml:4: Foo is not a type", V::Fails},
        {"default", "Cyclic dependency detected between \"qrc:/Sarvel/Admin/A.qml\" and \"qrc:/Sarvel/DesignSystem/Motion.qml\"",
         V::Fails},
        {"qt.qml.diskcache", "Error loading cached unit", V::Fails},
        {"default", "QQmlApplicationEngine failed to load component", V::Fails},
        // A line of a message of several lines is judged on its own.
        {"default", "Loading the page failed:\nqrc:/Sarvel/X.qml:1: ReferenceError: y is not defined", V::Fails},
        // Messages that are no QML error.
        {"default", "The keyring answered in 12 ms", V::NotQml},
        {"qml", "the page was built", V::NotQml},
        {"kf.notifications", "Could not find a notification server", V::NotQml},
    };
    // verdictOf judges the printed form, so each row first gets its category put in front: the row
    // "qml" with "the page was built" is judged as "qml: the page was built".
    for (const auto &c : cases) {
        const QString printed = QmlMessageCheck::printedForm(c.category, QString::fromUtf8(c.message));
        EXPECT_EQ(QmlMessageCheck::verdictOf(rules, printed), c.verdict) << qPrintable(printed);
    }
    // Pins the form the table relies on: a named category stands before a colon and a space, while
    // "default" adds nothing.
    EXPECT_EQ(QmlMessageCheck::printedForm("qml", QStringLiteral("x")), QStringLiteral("qml: x"));
    EXPECT_EQ(QmlMessageCheck::printedForm("default", QStringLiteral("x")), QStringLiteral("x"));
}

TEST(QmlMessageCheck, AnAllowedMessageNeedsItsReason)
{
    const QmlMessageCheck::Rules rules = QmlMessageCheck::parse(QStringLiteral(
        "# a comment\n\nfail: ReferenceError\nfail: Binding loop\nallow: AdminTone is not defined\nwhy: a planted case\n"));
    ASSERT_TRUE(rules.error.isEmpty()) << qPrintable(rules.error);
    ASSERT_EQ(rules.allowed.size(), 1);
    EXPECT_EQ(rules.allowed.first().reason, QStringLiteral("a planted case"));
    using V = QmlMessageCheck::Verdict;
    // Both messages match the "fail: ReferenceError" pattern, but only this one also matches the
    // allow pattern, so an allowance outranks a fail rule. The next line shows that it excuses no
    // other name.
    EXPECT_EQ(QmlMessageCheck::verdictOf(rules, QStringLiteral("x.qml:9: ReferenceError: AdminTone is not defined")), V::Allowed);
    EXPECT_EQ(QmlMessageCheck::verdictOf(rules, QStringLiteral("x.qml:9: ReferenceError: Other is not defined")), V::Fails);

    // The two allow cases also carry a valid fail line, so the missing or empty reason is what
    // parse must object to, not a list with nothing to fail on.
    for (const char *text : {"allow: ReferenceError\nfail: x\n", // no reason
                             "allow: ReferenceError\nwhy:\nfail: x\n", // an empty reason
                             "fail: (\n", // a pattern that does not read
                             "ReferenceError\n", // neither fail nor allow
                             "# only a comment\n"}) // nothing to fail on
        EXPECT_FALSE(QmlMessageCheck::parse(QString::fromUtf8(text)).error.isEmpty()) << text;
}

// The planted screen test: shows a test-only view, with a ReferenceError or without. It runs only
// in the child process below (its name is left out of the plain run).
class QmlMessagePlanted : public ScreenshotTest
{
protected:
    QmlMessagePlanted() : ScreenshotTest(nullptr, "SARVEL_QML_PLANTED_SHOT_DIR") {}
};

// Nothing in this body looks for QML messages. When the faulty view is shown, the failure the
// parent expects has to come from the test kit around it.
TEST_F(QmlMessagePlanted, ShowsAView)
{
    // qgetenv gives an empty array for an unset variable, so a run that does not come from the
    // parent test fails at the assertion instead of loading a nameless view.
    const QByteArray view = qgetenv(kPlantedVariable);
    ASSERT_FALSE(view.isEmpty()) << "runs in QmlMessageCheck's child process, with " << kPlantedVariable << " set";
    shareSession();
    // The variable's value becomes the root type, as in "PlantedClean { objectName: 'planted' }".
    // The import of the planted folder lets that type resolve, and the object name is what rectOf
    // looks up below.
    load(view + " { objectName: 'planted' }", QSize(200, 120), kPageBackground,
         "import \"file://" SARVEL_SOURCE_DIR "/tests/ui/planted\"\n");
    settleFor(50);
    EXPECT_FALSE(rectOf("planted").isEmpty());
}

TEST(QmlMessageCheck, APlantedReferenceErrorFailsTheScreenTestThatShowsIt)
{
    // Starts this same test program again, filtered to the planted test, and returns its exit
    // code. The filter must keep matching the fixture and test names above.
    const auto run = [](const char *view, QString *output) {
        QProcess child;
        // setProcessEnvironment replaces the child's whole environment, so the variable is added
        // to a copy of the parent's; otherwise the child would lose settings it inherits.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kPlantedVariable), QString::fromLatin1(view));
        child.setProcessEnvironment(env);
        // Puts standard error and standard output into one stream, so readAll returns the messages
        // and the test report together.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QmlMessagePlanted.ShowsAView")});
        const bool ended = child.waitForFinished(60000);
        *output = QString::fromUtf8(child.readAll());
        // A child that fails to start, crashes or outlasts the 60 seconds gives -1. That also
        // differs from 0, so the output checks below are what prove the planted test itself ran
        // and failed.
        return ended && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    };
    QString output;
    EXPECT_NE(run("PlantedReferenceError", &output), 0) << "the view's ReferenceError left the test green:\n"
                                                        << qPrintable(output);
    // The 8 is the line of the faulty read in PlantedReferenceError.qml, so moving that line means
    // changing this text too.
    EXPECT_TRUE(output.contains(QLatin1String("QML message: ")) &&
                output.contains(QLatin1String("PlantedReferenceError.qml:8: ReferenceError: PlantedMissingName is not defined")))
        << qPrintable(output);
    EXPECT_TRUE(output.contains(QLatin1String("[  FAILED  ] QmlMessagePlanted.ShowsAView"))) << qPrintable(output);

    // The control run: the same child setup with a sound view must exit with 0, which ties the
    // failure above to the ReferenceError. It overwrites the output of the first run.
    EXPECT_EQ(run("PlantedClean", &output), 0) << "the same view without the fault failed:\n" << qPrintable(output);
}
