/*
 * Checks what the assistant page, its options card and the Settings voice card say and do. The
 * rule tests call static functions with a phase and flags and compare the result with a table, so
 * they need no fixture. The fixture tests put a real model over the assistant and drive a turn by
 * hand: text goes in through send() or the recogniser, ai->reply() supplies the answer as JSON,
 * synth.finish() ends the speech, and the model's getters, world.log and ai->asks show what came
 * of it. Time moves through advance(), and settle() comes before checks on work that does not
 * finish within the call. The models keep plain pointers to the services they are given, so the
 * fixtures build services first and destroy the models first.
 */
#include "AssistantTestSupport.h"
#include "StandInServices.h"
#include "FakeEventStore.h"
#include "HttpTestServer.h"

#include "assistant/AssistantAurora.h"
#include "assistant/AssistantOptionsModel.h"
#include "assistant/AssistantPageModel.h"
#include "assistant/AssistantProposalText.h"
#include "assistant/ElevenLabsVoice.h"
#include "calendar/AppleCalendarBridge.h"
#include "design/MotionPreference.h"
#include "foundation/DateText.h"
#include "settings/AssistantVoiceCardModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using P = AssistantProposal;
using Phase = VoiceAssistant::Phase;
using HoldKey = VoiceAssistant::HoldKey;

// --- The proposal card's texts

class ProposalTextTest : public AssistantLocaleTest
{};

// One row per kind of proposal, with a second row where an optional value changes the wording: a
// reminder without a time drops the "for …" part, and a note without a title asks about "this"
// instead of quoting an empty name.
TEST_F(ProposalTextTest, EveryCaseAsksItsQuestionAndNamesItsButton)
{
    // 12 March 2026 is a Thursday and 15:00 is 3 PM, which is where "Thu, Mar 12, 3:00 PM" comes
    // from. The texts depend on the locale that the base fixture sets up.
    const QDateTime when(QDate(2026, 3, 12), QTime(15, 0));
    // ICU's en_US form of the card's date fields, with its narrow space before PM.
    const QString date = QStringLiteral("Thu, Mar 12, 3:00\u202FPM");
    // Asserted before the table because three rows splice this string into their question. If the
    // format differs, the test stops here with one clear failure instead of three that look like
    // wrong wording.
    ASSERT_EQ(AssistantProposalText::date(when), date);
    // The id goes into the step and habit proposals but must not show up in their questions, which
    // name the item by its title alone.
    const QUuid id = QUuid::createUuid();
    struct Row
    {
        P proposal;
        QString question;
        QString title;
    };
    // Values that the student should not have to read are left out of the expected text: the
    // note's body, the assignment and reminder ids and the page's key "usage". A new kind of
    // proposal needs a row here for both its question and its button.
    const QList<Row> rows{
        {P::startSession(QStringLiteral("writing an essay outline"), 25),
         QStringLiteral("Start a 25-minute session on writing an essay outline?"), QStringLiteral("Start Session")},
        {P::addEvent(QStringLiteral("Study group"), when, 1),
         QStringLiteral("Add Study group to your calendar, ") + date + QStringLiteral(" for 1 minutes?"),
         QStringLiteral("Add to Calendar")},
        {P::completeStep(id, QStringLiteral("Outline")), QStringLiteral("Mark the step “Outline” done?"),
         QStringLiteral("Mark Done")},
        {P::checkOffAssignment(QStringLiteral("c1"), QStringLiteral("Lab report")),
         QStringLiteral("Mark “Lab report” done? Only in Sarvel: nothing is sent to Canvas."), QStringLiteral("Mark Done")},
        {P::addReminder(QStringLiteral("Email Mr. Lee"), when),
         QStringLiteral("Add the reminder “Email Mr. Lee” for ") + date + QStringLiteral("?"), QStringLiteral("Add Reminder")},
        {P::addReminder(QStringLiteral("Email Mr. Lee"), std::nullopt), QStringLiteral("Add the reminder “Email Mr. Lee”?"),
         QStringLiteral("Add Reminder")},
        {P::completeHabit(id, QStringLiteral("Read")), QStringLiteral("Tick off “Read” for today?"), QStringLiteral("Mark Done")},
        {P::completeReminder(QStringLiteral("r1"), QStringLiteral("Pay fees")),
         QStringLiteral("Mark the reminder “Pay fees” done?"), QStringLiteral("Mark Done")},
        {P::moveReminder(QStringLiteral("r1"), QStringLiteral("Pay fees"), when),
         QStringLiteral("Move the reminder “Pay fees” to ") + date + QStringLiteral("?"), QStringLiteral("Move Reminder")},
        {P::addNote(QString(), QStringLiteral("body never shown")), QStringLiteral("Save this as a note?"),
         QStringLiteral("Save Note")},
        // A title of spaces is still a title; nothing is trimmed.
        {P::addNote(QStringLiteral("  "), QStringLiteral("x")), QStringLiteral("Save a note called “  ”?"),
         QStringLiteral("Save Note")},
        {P::openPage(QStringLiteral("usage"), QStringLiteral("Analytics")), QStringLiteral("Open Analytics?"),
         QStringLiteral("Open")},
        {P::musicCommand(P::MusicCommand::playPause), QStringLiteral("Play or pause your music?"), QStringLiteral("Do It")},
        {P::musicCommand(P::MusicCommand::next), QStringLiteral("Skip to the next song?"), QStringLiteral("Do It")},
        {P::musicCommand(P::MusicCommand::previous), QStringLiteral("Go back to the last song?"), QStringLiteral("Do It")},
        {P::pause(), QStringLiteral("Pause your focus session? You'll still get the short wait first."), QStringLiteral("Pause")},
        {P::resume(), QStringLiteral("Resume your focus session?"), QStringLiteral("Resume")},
    };
    for (const Row &r : rows) {
        // The expected question labels a failure, since the loop reports the same source line for
        // all rows.
        SCOPED_TRACE(r.question.toStdString());
        EXPECT_EQ(AssistantProposalText::question(r.proposal), r.question);
        EXPECT_EQ(AssistantProposalText::confirmTitle(r.proposal), r.title);
    }
}

// Guards against trimming, escaping and number formatting. The title ends in a space and holds an
// emoji joined from several code points, so a question that cuts, normalises or escapes its values
// would no longer match.
TEST_F(ProposalTextTest, ValuesGoInAsTheyAre)
{
    // Markup, quotes and an emoji stay as given: the card shows them as plain text.
    const QString title = QStringLiteral("<b>“Quoted”</b> 👩‍🔬 ");
    EXPECT_EQ(AssistantProposalText::question(P::completeReminder(QStringLiteral("r"), title)),
              QStringLiteral("Mark the reminder “") + title + QStringLiteral("” done?"));
    // 1234 is large enough that a locale-aware number format would write "1,234"; the question
    // must keep the bare digits.
    EXPECT_EQ(AssistantProposalText::question(P::startSession(QStringLiteral("x"), 1234)),
              QStringLiteral("Start a 1234-minute session on x?")); // no grouping
}

// --- Status line, microphone button, hold key

TEST(AssistantPageRules, StatusLineByPhase)
{
    // The two lists stand for a chat that has not begun and one that has. In the speaking phase
    // the line is the assistant's message from the second list, and it is empty when there is no
    // message to show.
    const QList<VoiceAssistant::Message> none;
    const QList<VoiceAssistant::Message> some{{QUuid::createUuid(), VoiceAssistant::Message::Role::student, QStringLiteral("Hi")},
                                              {QUuid::createUuid(), VoiceAssistant::Message::Role::assistant,
                                               QStringLiteral("Hello there.")}};
    struct Row
    {
        Phase phase;
        bool on;
        QString transcript;
        bool withMessages;
        bool hasKey;
        QString text;
    };
    // The phase decides first, then the flags. While idle, a conversation that is on gives "One
    // moment…" even without a key. While listening, a transcript wins; without one, an empty chat
    // gets the longer prompt and a chat with messages gets "Listening…". Thinking ignores the
    // transcript it is passed.
    const QList<Row> rows{
        {Phase::idle, true, {}, false, true, QStringLiteral("One moment…")},
        {Phase::idle, false, {}, true, true, QStringLiteral("The microphone is off. Press the button to talk.")},
        // Without a key the notice stands in the button's place: no button is promised.
        {Phase::idle, false, {}, false, false, QStringLiteral("The microphone is off.")},
        {Phase::idle, true, {}, false, false, QStringLiteral("One moment…")},
        {Phase::listening, true, QStringLiteral("what is due"), true, true, QStringLiteral("what is due")},
        {Phase::listening, true, {}, true, true, QStringLiteral("Listening…")},
        {Phase::listening, true, {}, false, true, QStringLiteral("Listening. Say what you're working on.")},
        {Phase::listening, true, {}, false, false, QStringLiteral("Listening. Say what you're working on.")},
        {Phase::thinking, false, QStringLiteral("ignored"), true, true, QStringLiteral("Thinking…")},
        {Phase::speaking, true, {}, true, true, QStringLiteral("Hello there.")},
        {Phase::speaking, true, {}, false, true, QString()},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        EXPECT_EQ(AssistantPageModel::statusText(r.phase, r.on, r.transcript, r.withMessages ? some : none, r.hasKey), r.text);
    }
}

// The order of the checks matters because the conversation can be on in any phase. Speaking and
// thinking are looked at before the on flag; if the flag came first, a press during a reply would
// be labelled "Pause Listening" although it interrupts.
TEST(AssistantPageRules, MicrophoneTitleAndSymbolFirstMatchWins)
{
    struct Row
    {
        Phase phase;
        bool on;
        const char *title;
        const char *symbol;
    };
    // Idle appears twice because there the flag alone decides: on gives "Pause Listening", off
    // gives "Start Listening". Speaking appears twice to show that the flag changes nothing there.
    const QList<Row> rows{
        {Phase::speaking, true, "Interrupt", "hand.raised.fill"},
        {Phase::speaking, false, "Interrupt", "hand.raised.fill"},
        {Phase::thinking, true, "Stop", "stop.fill"},
        {Phase::listening, true, "Pause Listening", "mic.slash.fill"},
        {Phase::idle, true, "Pause Listening", "mic.slash.fill"},
        {Phase::idle, false, "Start Listening", "mic.fill"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.title);
        const auto label = AssistantPageModel::micLabel(r.phase, r.on);
        EXPECT_EQ(label.title, QLatin1String(r.title));
        EXPECT_EQ(label.symbol, QLatin1String(r.symbol));
    }
}

// The keys keep their Mac names in the enum but are shown by their names on this platform: fn is
// Super, option is Alt, and both command and control are Ctrl. The hint says "hold" while idle or
// listening, where holding talks, and "press" while thinking or speaking.
TEST(AssistantPageRules, HoldKeyHintAndToolTipNameTheKeyAsSettingsDo)
{
    EXPECT_EQ(AssistantPageModel::holdHint(HoldKey::fn, Phase::idle), QStringLiteral("or hold Super"));
    EXPECT_EQ(AssistantPageModel::holdHint(HoldKey::fn, Phase::listening), QStringLiteral("or hold Super"));
    EXPECT_EQ(AssistantPageModel::holdHint(HoldKey::fn, Phase::thinking), QStringLiteral("or press Super"));
    EXPECT_EQ(AssistantPageModel::holdHint(HoldKey::leftOption, Phase::speaking), QStringLiteral("or press Left Alt"));
    EXPECT_EQ(AssistantPageModel::holdHint(HoldKey::rightCommand, Phase::idle), QStringLiteral("or hold Right Ctrl"));
    EXPECT_EQ(AssistantPageModel::micToolTip(HoldKey::leftControl), QStringLiteral("Or press and hold Left Ctrl"));
    EXPECT_EQ(AssistantPageModel::micToolTip(HoldKey::rightOption), QStringLiteral("Or press and hold Right Alt"));
    // With the hold key off there is nothing to name, so the hint is empty in all four phases, and
    // so is the tooltip.
    for (Phase p : {Phase::idle, Phase::listening, Phase::thinking, Phase::speaking})
        EXPECT_TRUE(AssistantPageModel::holdHint(HoldKey::off, p).isEmpty());
    EXPECT_TRUE(AssistantPageModel::micToolTip(HoldKey::off).isEmpty());
}

TEST(AssistantPageRules, AuroraGivesWayInAShortWindow)
{
    // The numbers fit view − rest − 96, kept between 160 and 320. 716 − 300 − 96 is exactly 320,
    // 704 − 300 − 96 is 308 and 704 − 440 − 96 is 168. 704 − 600 − 96 would be 8, so the lower
    // bound of 160 applies, as it does for a view of 0. A view that is not a number gives the full
    // 320.
    const struct
    {
        double view, rest, height;
    } cases[] = {
        {964, 300, 320},   // room to spare: full height
        {716, 300, 320},   // exactly room for it above the fade
        {704, 300, 308},   // the smallest window: the rest ends at the fade
        {704, 440, 168},   //   with a taller rest
        {704, 600, 160},   // never under its least height; the page scrolls instead
        {0, 0, 160},       // not laid out yet
        {std::nan(""), 0, 320},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(AssistantPageModel::auroraHeight(c.view, c.rest), c.height) << c.view << " " << c.rest;
}

// --- Aurora

TEST(AssistantAuroraRules, LevelInStepsOfFiveHundredthsWithAPoint)
{
    // Levels go to the nearest 0.05, with halves going up, and always get two decimals. 0.123 is
    // 2.46 steps and becomes 0.10, while 0.125 is 2.5 steps and becomes 0.15; 0.024 falls to 0.00
    // and 0.025 rises to 0.05. Values above 1 are not cut off, as 1.7 shows.
    const QList<std::pair<double, const char *>> rows{
        {0.123, "0.10"}, {0.125, "0.15"}, {0.33, "0.35"},  {0.0, "0.00"},
        {1.0, "1.00"},   {1.7, "1.70"},   {0.024, "0.00"}, {0.025, "0.05"},
    };
    for (const auto &[level, text] : rows) {
        SCOPED_TRACE(level);
        EXPECT_EQ(AssistantAurora::levelText(level), QLatin1String(text));
    }
    // The meter's float as the aurora gets it.
    EXPECT_EQ(AssistantAurora::props(Phase::listening, 0.33f), (QVariantMap{{QStringLiteral("level"), QStringLiteral("0.35")}}));
    // A locale with a decimal comma changes nothing.
    const QLocale before;
    // The default locale belongs to the whole process, so it has to be put back or later tests
    // would run in German. The check in between is an EXPECT and not an ASSERT, because an ASSERT
    // would return on failure before the locale is restored.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(AssistantAurora::levelText(0.5), QStringLiteral("0.50"));
    QLocale::setDefault(before);
}

// The same input level of 0.9 is given in each phase to show which ones pass a level on. Idle
// sends no properties, thinking sends 0.45 instead of the 0.90 it was handed, and speaking
// replaces the level with a flag. The values are strings, so a number in the map would not compare
// equal.
TEST(AssistantAuroraRules, PropsAndOpacityByPhase)
{
    EXPECT_TRUE(AssistantAurora::props(Phase::idle, 0.9f).isEmpty());
    EXPECT_EQ(AssistantAurora::props(Phase::thinking, 0.9f), (QVariantMap{{QStringLiteral("level"), QStringLiteral("0.45")}}));
    EXPECT_EQ(AssistantAurora::props(Phase::speaking, 0.9f), (QVariantMap{{QStringLiteral("speaking"), QStringLiteral("1")}}));
    EXPECT_DOUBLE_EQ(AssistantAurora::opacity(Phase::idle), 0.55);
    for (Phase p : {Phase::listening, Phase::thinking, Phase::speaking})
        EXPECT_DOUBLE_EQ(AssistantAurora::opacity(p), 1.0);
    // Passing true makes the fade take no time at all; false gives 300 ms.
    EXPECT_EQ(AssistantAurora::fadeMilliseconds(false), 300);
    EXPECT_EQ(AssistantAurora::fadeMilliseconds(true), 0);
}

// --- The page over the assistant

class AssistantPageTest : public AssistantFixture
{
protected:
    // The base SetUp has to run first, since it provides the assistant, the AI and the settings
    // whose pointers are taken here. No age gate is handed over, so the tests about age build a
    // page of their own.
    void SetUp() override
    {
        AssistantFixture::SetUp();
        motion = std::make_unique<MotionPreference>(prefs());
        page = std::make_unique<AssistantPageModel>(
            AssistantPageModel::Services{assistant.get(), ai.get(), nullptr, &input, motion.get()});
    }
    // Reverse of SetUp: the page goes first because it still points at the motion preference and
    // at the assistant owned by the base, and destroying a page can end a conversation on that
    // assistant.
    void TearDown() override
    {
        page.reset();
        motion.reset();
        AssistantFixture::TearDown();
    }
    // A typed turn whose reply proposes a session and is then spoken to its end.
    void proposeSession()
    {
        // The typed turn leaves the proposal waiting after the speech has ended. Without
        // synth.finish() the assistant would still be in the speaking phase, and tests that go on
        // from here would start in the middle of a reply.
        page->send(QStringLiteral("help me start"));
        ai->reply(
            QStringLiteral("{\"say\":\"Shall we?\",\"action\":{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":30}}"));
        synth.finish();
        settle();
    }
    std::unique_ptr<MotionPreference> motion;
    std::unique_ptr<AssistantPageModel> page;
};

// Shows the order in which the page picks its main control: a missing key outranks a waiting
// proposal. The proposal is set up first and checked with ASSERT, because otherwise the notice
// could appear simply for want of a competitor.
TEST_F(AssistantPageTest, NoKeyShowsTheNoticeEvenOverAProposalAndHidesTheField)
{
    proposeSession();
    ASSERT_TRUE(assistant->proposal());
    EXPECT_EQ(page->control(), AssistantPageModel::Control::Proposal);
    EXPECT_TRUE(page->showsTypeField());

    QSignalSpy changed(page.get(), &AssistantPageModel::stateChanged);
    ai->setProvider(false);
    // The signal is sent by hand after the fake's state has changed, so that the page reads the
    // new state when it reacts. In the other order it would look up the old provider.
    emit ai->providerChanged();
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(page->control(), AssistantPageModel::Control::Notice);
    EXPECT_FALSE(page->showsTypeField());
    EXPECT_EQ(page->statusText(), QStringLiteral("The microphone is off."));
    // Every provider a key can be for is named.
    using Provider = AITaskFormatter::Provider;
    // The provider names are taken from the formatter instead of being written out, so a renamed
    // provider is followed here while one left out of the notice still fails.
    for (Provider p : {Provider::Claude, Provider::OpenAI, Provider::Gemini})
        EXPECT_TRUE(page->noticeText().contains(AITaskFormatter::providerName(p))) << AITaskFormatter::providerName(p).toStdString();
}

TEST_F(AssistantPageTest, ProposalCardTextsAndATypedMessageBringTheMicrophoneBack)
{
    proposeSession();
    EXPECT_EQ(page->proposalText(), QStringLiteral("Start a 30-minute session on Essay?"));
    EXPECT_EQ(page->proposalButton(), QStringLiteral("Start Session"));
    // Typed: no conversation, so no spoken-answer hint.
    EXPECT_FALSE(page->showsProposalHint());
    EXPECT_TRUE(world.log.isEmpty()) << "nothing happens before a yes";

    // A new typed message drops the waiting proposal without carrying it out. The log must stay
    // empty, since moving on to another question does not count as a yes.
    page->send(QStringLiteral("actually, what's due?"));
    EXPECT_FALSE(assistant->proposal());
    EXPECT_EQ(page->control(), AssistantPageModel::Control::Mic);
    EXPECT_TRUE(world.log.isEmpty());
}

TEST_F(AssistantPageTest, NotNowAddsNothingAndTwoConfirmsActOnce)
{
    proposeSession();
    // The message count is taken after the proposal's own turn, so the comparison sees only what
    // declining adds, which must be nothing.
    const int before = int(assistant->messages().size());
    page->declineProposal();
    EXPECT_EQ(page->control(), AssistantPageModel::Control::Mic);
    EXPECT_EQ(assistant->messages().size(), before);
    EXPECT_TRUE(world.log.isEmpty());

    proposeSession();
    // The first confirm uses up the proposal, so the second finds none and does nothing. A double
    // click must not start two sessions, hence one log entry and not two.
    page->confirmProposal();
    page->confirmProposal();
    EXPECT_EQ(world.log, QStringList{QStringLiteral("startFocus Essay 30 1")});
    EXPECT_EQ(page->control(), AssistantPageModel::Control::Mic);
}

// The log line ends in goal, minutes and a flag for the intro. With reduced motion the flag is 0,
// where the same confirm without the setting logs "Essay 30 1".
TEST_F(AssistantPageTest, ConfirmPassesReduceMotionSoNoIntroPlays)
{
    motion->setReduceMotionOverride(QStringLiteral("on"));
    proposeSession();
    page->confirmProposal();
    EXPECT_EQ(world.log, QStringList{QStringLiteral("startFocus Essay 30 0")});
}

// The counterpart of the typed case: the same proposal reached by voice also shows the hint that
// it can be answered aloud. The speech is not finished here, so this also shows that the card is
// up while the reply is still being spoken.
TEST_F(AssistantPageTest, SpokenConversationShowsTheAnswerHint)
{
    listen(false);
    recognizer.final(QStringLiteral("start a session"));
    // Final text is not sent at once; 2.1 seconds without more speech are enough for the turn to
    // go out. The ASSERT after it makes sure that a question is open before a reply is supplied.
    advance(2.1);
    ASSERT_EQ(assistant->phase(), Phase::thinking);
    ai->reply(QStringLiteral("{\"say\":\"Shall we?\",\"action\":{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":30}}"));
    EXPECT_EQ(page->control(), AssistantPageModel::Control::Proposal);
    EXPECT_TRUE(page->showsProposalHint());
}

// Walks one button through its meanings on a single assistant: start, pause, start again, then
// stop a reply. The steps build on each other, so the phase left by one is the starting point of
// the next.
TEST_F(AssistantPageTest, MicrophoneButtonStartsPausesAndInterrupts)
{
    page->pressMic();
    settle();
    EXPECT_TRUE(assistant->isConversationOn());
    EXPECT_EQ(assistant->phase(), Phase::listening);
    EXPECT_FALSE(assistant->stopsAfterReply());
    EXPECT_EQ(page->micTitle(), QStringLiteral("Pause Listening"));
    EXPECT_EQ(page->micAccessibleValue(), QStringLiteral("Listening"));
    EXPECT_EQ(page->statusText(), QStringLiteral("Listening. Say what you're working on."));

    // Pausing drops what was heard: nothing is sent.
    recognizer.partial(QStringLiteral("half a sen"));
    EXPECT_EQ(page->statusText(), QStringLiteral("half a sen"));
    page->pressMic();
    settle();
    // Three seconds is longer than the 2.1 that send a finished sentence elsewhere in these tests.
    // If the pause had kept the half sentence, it would have gone out by now and ai->asks would
    // not be 0.
    advance(3);
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(ai->asks, 0);
    EXPECT_EQ(page->micTitle(), QStringLiteral("Start Listening"));

    // While thinking the button stops the reply and the conversation stays on.
    page->pressMic();
    settle();
    // The typing field is closed while a reply is being worked out and opens again after the stop.
    // Stopping differs from pausing: it ends the reply but leaves the conversation on, in the idle
    // phase.
    recognizer.final(QStringLiteral("what is due"));
    advance(2.1);
    ASSERT_EQ(assistant->phase(), Phase::thinking);
    EXPECT_EQ(page->micTitle(), QStringLiteral("Stop"));
    EXPECT_FALSE(page->typeFieldEnabled());
    page->pressMic();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_TRUE(assistant->isConversationOn());
    EXPECT_TRUE(page->typeFieldEnabled());
}

// The return value tells the caller whether the key was used. False lets Escape go on to whatever
// else handles it, so it must be false when there is no reply to stop; true comes with the reply
// being cancelled.
TEST_F(AssistantPageTest, EscapeIsUsedUpOnlyWhileThinkingOrSpeaking)
{
    EXPECT_FALSE(page->escapePressed()); // idle
    listen(false);
    EXPECT_FALSE(page->escapePressed()); // listening: the key goes on
    EXPECT_EQ(assistant->phase(), Phase::listening);

    // Typing works in the middle of a spoken conversation and goes straight to thinking, without
    // the silence that spoken text waits for. This is how the test reaches that phase with the
    // conversation still on.
    page->send(QStringLiteral("what's next?"));
    ASSERT_EQ(assistant->phase(), Phase::thinking);
    EXPECT_TRUE(page->escapePressed());
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_TRUE(assistant->isConversationOn());

    page->send(QStringLiteral("and then?"));
    ai->reply(QStringLiteral("{\"say\":\"Read chapter two.\"}"));
    ASSERT_EQ(assistant->phase(), Phase::speaking);
    EXPECT_EQ(page->statusText(), QStringLiteral("Read chapter two."));
    EXPECT_EQ(page->micTitle(), QStringLiteral("Interrupt"));
    EXPECT_TRUE(page->escapePressed());
    // Only the end of the speaking phase is required here. Which phase follows is left open,
    // because the conversation is still on after the interruption.
    EXPECT_NE(assistant->phase(), Phase::speaking);
}

// Leaving counts as a pause and not as the end of a sentence: the partial text is thrown away, and
// the three seconds afterwards give a send that was still pending time to show itself.
TEST_F(AssistantPageTest, LeavingThePageWhileListeningEndsTheConversationAndSendsNothing)
{
    page->appear();
    page->pressMic();
    settle();
    recognizer.partial(QStringLiteral("remind me to"));
    page->disappear();
    advance(3);
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(ai->asks, 0);
    EXPECT_GT(recognizer.unloads, 0) << "the recogniser's model is freed";

    // Back on the tab the button reads as at first; a page torn down ends it too.
    page = std::make_unique<AssistantPageModel>(
        AssistantPageModel::Services{assistant.get(), ai.get(), nullptr, &input, motion.get()});
    // The new page was built before the assignment destroyed the old one, so for a moment both
    // existed over the same assistant. The old page's end must not leave the new one with a wrong
    // button.
    page->appear();
    EXPECT_EQ(page->micTitle(), QStringLiteral("Start Listening"));
    page->pressMic();
    settle();
    // disappear() is not called this time, so it is the destructor alone that has to end the
    // conversation. Otherwise the microphone would stay in use with no page to turn it off.
    page.reset();
    EXPECT_FALSE(assistant->isConversationOn());
}

TEST_F(AssistantPageTest, NewChatEmptiesTheConversationCardAndKeepsTheHistory)
{
    page->send(QStringLiteral("hello"));
    ai->reply(QStringLiteral("{\"say\":\"Hi! What are you working on?\"}"));
    synth.finish();
    // The pointer is fetched once and used again after newChat(), so the page has to empty this
    // same list model. Replacing the object would leave a view that is bound to it with a dangling
    // pointer.
    AssistantConversationModel *list = page->conversation();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->data(list->index(0), AssistantConversationModel::SpeakerRole), QStringLiteral("You"));
    EXPECT_EQ(list->data(list->index(1), AssistantConversationModel::SpeakerRole), QStringLiteral("Sarvel"));
    EXPECT_EQ(list->data(list->index(1), AssistantConversationModel::TextRole), QStringLiteral("Hi! What are you working on?"));
    EXPECT_TRUE(page->showsConversation());

    page->newChat();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(page->showsConversation());
    // Starting a new chat clears what is on screen but not the record: the finished exchange
    // remains as one stored conversation.
    EXPECT_EQ(history.conversations().size(), 1);
}

TEST_F(AssistantPageTest, BlankTypedMessageSendsNothing)
{
    // The text is made of spaces and a line break, so a plain test for an empty string would let
    // it through. It must neither reach the AI nor add a message.
    page->send(QStringLiteral("   \n "));
    EXPECT_EQ(ai->asks, 0);
    EXPECT_FALSE(page->showsConversation());
}

// The hint depends on two things: a key has been chosen, and the input source can read it. Each is
// switched off in turn while the other holds, and either one alone is enough to hide the text.
TEST_F(AssistantPageTest, HoldKeyIsNamedOnlyWhereItCanBeRead)
{
    assistant->setHoldKey(HoldKey::fn);
    EXPECT_EQ(page->holdHint(), QStringLiteral("or hold Super"));
    EXPECT_EQ(page->micToolTip(), QStringLiteral("Or press and hold Super"));
    input.available = false; // Wayland
    EXPECT_TRUE(page->holdHint().isEmpty());
    EXPECT_TRUE(page->micToolTip().isEmpty());
    input.available = true;
    assistant->setHoldKey(HoldKey::off);
    EXPECT_TRUE(page->holdHint().isEmpty());
}

// Repeated signals would make the page update the aurora for each block of sound although its
// picture stays the same. The test counts signals against the count after the start, because
// starting to listen may itself send some.
TEST_F(AssistantPageTest, AuroraIsToldOnlyWhenItsStepChanges)
{
    QSignalSpy told(page.get(), &AssistantPageModel::auroraPropsChanged);
    EXPECT_TRUE(page->auroraProps().isEmpty());
    EXPECT_DOUBLE_EQ(page->auroraOpacity(), 0.55);
    listen(false);
    EXPECT_DOUBLE_EQ(page->auroraOpacity(), 1.0);
    const int afterStart = int(told.count());
    // Quiet readings at the same step tell the page nothing new.
    const QList<float> quiet(1600, 0.0f);
    // Five silent blocks all round to the same step as the one already shown, so the count must
    // not move.
    for (int i = 0; i < 5; ++i) {
        advance(0.05);
        capture.play(quiet);
    }
    // Each block holds 1600 samples. At the 16000 samples a second used for the tone below, that
    // is a tenth of a second of sound.
    EXPECT_EQ(told.count(), afterStart);
    // A loud block moves the level to a new step.
    QList<float> sine(1600);
    for (int i = 0; i < sine.size(); ++i)
        sine[i] = float(std::sin(2 * M_PI * 440.0 * i / 16000.0));
    // A full-scale 440 Hz tone takes the level to 1.00 in a single block. The jump passes over
    // many steps of 0.05 but is told once, which is why exactly one more signal is expected.
    advance(0.05);
    capture.play(sine);
    EXPECT_EQ(told.count(), afterStart + 1);
    EXPECT_EQ(page->auroraProps(), (QVariantMap{{QStringLiteral("level"), QStringLiteral("1.00")}}));
}

TEST_F(AssistantPageTest, HistoryButtonNamesWhatItDoes)
{
    EXPECT_EQ(page->historyAccessibleName(), QStringLiteral("Open conversation history"));
    page->toggleHistory();
    EXPECT_TRUE(page->historyOpen());
    EXPECT_EQ(page->historyAccessibleName(), QStringLiteral("Close conversation history"));
    // The panel can also close without the button, so the button's name has to follow the open
    // state and not the number of times it was pressed.
    page->setHistoryOpen(false); // the panel closing itself
    EXPECT_EQ(page->historyAccessibleName(), QStringLiteral("Open conversation history"));
}

// --- Options card

class AssistantOptionsTest : public AssistantFixture
{
protected:
    // Access is granted and the calendar marked as linked before the bridge is built, so that it
    // starts out usable. Tests that need it otherwise change it later through setCalendar().
    void SetUp() override
    {
        AssistantFixture::SetUp();
        events.eventAuth = EventStore::Authorization::FullAccess;
        prefs()->setValue(AppleCalendarBridge::appleCalendarLinkedKey, true);
        calendar = std::make_unique<AppleCalendarBridge>(&events, &clock, prefs());
        voices = std::make_unique<ElevenLabsVoice>(prefs(), &scheduler, *standInKeychain(), standInAccount());
    }
    // The options model points at the assistant, the calendar and the voices, so it goes first,
    // and the base, which owns the assistant, goes last.
    void TearDown() override
    {
        options.reset();
        voices.reset();
        calendar.reset();
        AssistantFixture::TearDown();
    }
    // The options over an assistant that offers the voice's download (from the loopback server,
    // which holds its answer) or offers none.
    AssistantOptionsModel &make(bool offered)
    {
        // The old options model is dropped before makeAssistant() runs, since it holds a pointer
        // to the assistant in use until then. For the same reason a reference returned by an
        // earlier make() must not be used after the next call.
        options.reset();
        if (offered) {
            // Port 0 means that the server has not been started. Tests that call make(true)
            // several times in a loop would otherwise start it again on each round.
            if (server.baseUrl().port() == 0) {
                EXPECT_TRUE(server.start());
            }
            server.on("GET", "/kokoro-models.tar.gz", {200, "archive", {}, 0, false, true});
            voiceRoot = root() + QStringLiteral("/voice");
            voiceFilesAddress = server.baseUrl().resolved(QUrl(QStringLiteral("/kokoro-models.tar.gz")));
            voiceFilesDigest = QStringLiteral("a").repeated(64);
        } else {
            // An offer left over from an earlier make(true) has to be cleared, because both values
            // are fields of the fixture and would carry over to the next assistant in the same
            // test.
            voiceFilesAddress = QUrl();
            voiceFilesDigest.clear();
        }
        // The address and digest are set above this call, so that the assistant starts out either
        // with a download to offer or with none.
        makeAssistant();
        options = std::make_unique<AssistantOptionsModel>(
            AssistantOptionsModel::Services{assistant.get(), calendar.get(), voices.get()});
        return *options;
    }
    void setCalendar(EventStore::Authorization auth)
    {
        // The new access is stored before the signal goes out, so a listener that reads it in
        // reply sees the new value.
        events.eventAuth = auth;
        emit events.changed();
    }

    FakeEventStore events;
    std::unique_ptr<AppleCalendarBridge> calendar;
    std::unique_ptr<ElevenLabsVoice> voices;
    std::unique_ptr<AssistantOptionsModel> options;
    HttpTestServer server;
};

// Hiding the switch must not wipe the student's choice. The option is turned on, access is taken
// away and an attempt to turn it off is ignored; when access returns, the switch comes back still
// on.
TEST_F(AssistantOptionsTest, CalendarSwitchComesAndGoesAndTheStoredOptionSurvives)
{
    AssistantOptionsModel &o = make(false);
    ASSERT_TRUE(o.showsCalendarSwitch());
    o.setMayAddCalendarEvents(true);
    EXPECT_TRUE(assistant->mayAddCalendarEvents());

    QSignalSpy changed(&o, &AssistantOptionsModel::calendarChanged);
    setCalendar(EventStore::Authorization::Denied);
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(o.showsCalendarSwitch());
    // Without a calendar the option is neither shown nor changed.
    o.setMayAddCalendarEvents(false);
    EXPECT_TRUE(assistant->mayAddCalendarEvents());

    setCalendar(EventStore::Authorization::FullAccess);
    EXPECT_TRUE(o.showsCalendarSwitch());
    EXPECT_TRUE(o.mayAddCalendarEvents());
}

// The order behind the table is: ElevenLabs, if there is a key and a chosen voice; then a ready
// voice; then a running download; and last, the offer to download or the note that there is none.
// A key without a choice, or a choice without a key, falls through to the assistant's own voice.
TEST_F(AssistantOptionsTest, VoiceRowFirstMatchWins)
{
    using VS = VoiceAssistant::VoiceState;
    using VR = AssistantOptionsModel::VoiceRow;
    struct Row
    {
        bool key;
        bool chosen;
        bool offered;
        VS state;
        VR row;
    };
    // A failed download leads back to the Download row so that it can be tried again, but only
    // where a download is offered. Otherwise it reads NotOffered, the same as if nothing had been
    // tried.
    const QList<Row> rows{
        {true, true, true, VS::notDownloaded, VR::ElevenLabs},
        {true, true, false, VS::notDownloaded, VR::ElevenLabs},
        {true, false, true, VS::ready, VR::Ready},
        {false, true, true, VS::ready, VR::Ready},
        // Files in place speak, whether or not this copy could download them.
        {false, false, false, VS::ready, VR::Ready},
        {false, false, true, VS::downloading, VR::Downloading},
        {false, false, true, VS::notDownloaded, VR::Download},
        {false, false, true, VS::failed, VR::Download},
        {false, false, false, VS::notDownloaded, VR::NotOffered},
        {false, false, false, VS::failed, VR::NotOffered},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(QMetaEnum::fromType<VR>().valueToKey(int(r.row)));
        // Each row gets a new assistant, since whether a voice is offered is settled by make().
        // The key and the choice are then set on the shared voices object in each round, so
        // nothing carries over from the row before.
        AssistantOptionsModel &o = make(r.offered);
        voices->setHasKey(r.key);
        voices->setSelectedID(r.chosen ? std::optional(ElevenLabsVoice::cloneIDs().first()) : std::nullopt);
        assistant->setVoiceState(r.state, QStringLiteral("The voice didn't download. Try again."));
        EXPECT_EQ(o.voiceRow(), r.row);
    }
}

TEST_F(AssistantOptionsTest, VoiceTextsAndTheDownloadButton)
{
    AssistantOptionsModel &o = make(true);
    ASSERT_EQ(assistant->voiceState(), VoiceAssistant::VoiceState::notDownloaded);
    EXPECT_EQ(o.voiceText(),
              QStringLiteral("Sarvel's natural voice is a one-time 103 MB download from GitHub (the open-source "
                             "Kokoro project). Until then, this computer's built-in voice speaks."));
    QSignalSpy changed(&o, &AssistantOptionsModel::voiceChanged);
    o.downloadVoice();
    EXPECT_EQ(assistant->voiceState(), VoiceAssistant::VoiceState::downloading);
    // Read straight after the call, without running the event loop: the row has to switch to
    // Downloading at once, with one signal, and not wait for the server.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(o.voiceRow(), AssistantOptionsModel::VoiceRow::Downloading);
    EXPECT_EQ(o.voiceText(), QStringLiteral("Getting Sarvel's voice ready (103 MB)\u2026"));
    // The first request has to arrive before the second press, or a count of 1 could just mean
    // that neither was seen yet. The server holds back its answer, so the download is still
    // running when the button is pressed again.
    ASSERT_TRUE(server.waitForRequests(1));
    o.downloadVoice();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1) << "no second download while one runs";

    // The failure text is shown as it was given, markup included. Once the voice is ready, the
    // message gives way to the fixed text.
    assistant->setVoiceState(VoiceAssistant::VoiceState::failed, QStringLiteral("Couldn't download: <b>404</b>"));
    EXPECT_EQ(o.voiceText(), QStringLiteral("Couldn't download: <b>404</b>"));
    assistant->setVoiceState(VoiceAssistant::VoiceState::ready);
    EXPECT_EQ(o.voiceText(), AssistantOptionsModel::kReadyText);

    // The voice is still ready at this point, so this also shows in the texts that a chosen
    // ElevenLabs voice comes before the assistant's own.
    voices->setHasKey(true);
    voices->setSelectedID(ElevenLabsVoice::cloneIDs().first());
    EXPECT_TRUE(o.voiceText().startsWith(QStringLiteral("Speaking with ") + voices->selectedName() +
                                         QStringLiteral(" from ElevenLabs: each reply")));
    EXPECT_TRUE(o.voiceText().endsWith(QStringLiteral("only that text goes to your AI provider. Change it in Settings.")));
}

// The Settings voice card says what the options row says: which voice speaks here, and which
// speaks when ElevenLabs can't be reached, as the voice becomes ready.
TEST_F(AssistantOptionsTest, TheVoiceCardSaysWhichVoiceSpeaksHere)
{
    const QString rest = QStringLiteral(
        " The other voices come from ElevenLabs and need your ElevenLabs API key: while one is picked, each reply "
        "Sarvel says is sent to ElevenLabs as text to turn into speech. Nothing else is shared, and if ElevenLabs "
        "can't be reached, ");
    const QString builtIn = QStringLiteral("this computer's built-in voice");
    const QString own = QStringLiteral("Sarvel's own voice");
    using VS = VoiceAssistant::VoiceState;
    // Each row pairs the opening sentence with the voice that steps in when ElevenLabs fails. The
    // fallback changes only once the voice is ready: an offered or failed download still means the
    // built-in voice.
    const struct
    {
        bool offered;
        VS state;
        QString first;
        QString fallback;
    } rows[] = {
        {false, VS::notDownloaded,
         "This computer's built-in voice speaks for Sarvel: Sarvel's natural voice isn't offered in this copy.", builtIn},
        {true, VS::notDownloaded,
         "Sarvel's natural voice is a one-time download on the Assistant page; until then, this computer's built-in "
         "voice speaks.",
         builtIn},
        {true, VS::failed,
         "Sarvel's natural voice is a one-time download on the Assistant page; until then, this computer's built-in "
         "voice speaks.",
         builtIn},
        {true, VS::ready, "Sarvel's own voice runs on this computer.", own},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.first.toStdString());
        make(r.offered);
        // The card is built before the state is set, so its text must follow later changes. It
        // lives for one round of the loop and is gone before the next make() replaces the
        // assistant it points at.
        AssistantVoiceCardModel card(voices.get(), assistant.get());
        assistant->setVoiceState(r.state, QStringLiteral("x"));
        EXPECT_EQ(card.subtitle(), r.first + rest + r.fallback + QStringLiteral(" speaks."));
        EXPECT_EQ(card.differentAccountText(),
                  "Key saved, but these voices belong to a different ElevenLabs account, so " + r.fallback + " will speak.");
        // The error text starts a sentence with the fallback, so its first letter may be a
        // capital. mid(1) drops that letter from the expected ending: "this computer's…" is
        // compared from "his computer's…" on.
        EXPECT_TRUE(ElevenLabsVoice::description(ElevenLabsVoice::VoiceError::unavailable, card.fallbackVoice())
                        .endsWith(r.fallback.mid(1) + " will speak until it's back."));
    }
    // The voice becoming ready while the card is up redraws it.
    make(true);
    AssistantVoiceCardModel shown(voices.get(), assistant.get());
    QSignalSpy changed(&shown, &AssistantVoiceCardModel::changed);
    assistant->setVoiceState(VS::ready);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(shown.subtitle().startsWith(QStringLiteral("Sarvel's own voice runs on this computer.")));
    // A copy with no assistant at all has only the built-in voice.
    AssistantVoiceCardModel alone(voices.get(), nullptr);
    EXPECT_TRUE(alone.subtitle().startsWith(QStringLiteral("This computer's built-in voice speaks for Sarvel")));
}

// With no archive address and digest in this copy, no row promises the voice and the button
// (were it pressed) fetches nothing.
TEST_F(AssistantOptionsTest, WithoutAReleaseTheVoiceIsNotOfferedAndNothingDownloads)
{
    AssistantOptionsModel &o = make(false);
    EXPECT_FALSE(assistant->voiceOffered());
    // Both states are tried because a failed download would normally invite another attempt. Here
    // neither may lead to one.
    for (auto s : {VoiceAssistant::VoiceState::notDownloaded, VoiceAssistant::VoiceState::failed}) {
        assistant->setVoiceState(s, QStringLiteral("x"));
        EXPECT_EQ(o.voiceRow(), AssistantOptionsModel::VoiceRow::NotOffered);
        EXPECT_EQ(o.voiceText(),
                  QStringLiteral("This computer's built-in voice speaks the replies: Sarvel's natural voice isn't offered "
                                 "in this copy. What you say is turned into text on this computer too; only that text "
                                 "goes to your AI provider."));
        // Pressed through the options model and then directly on the assistant, so that each has
        // to refuse by itself. An unchanged state shows that no download began, as a running one
        // would read downloading.
        o.downloadVoice();
        assistant->downloadVoice();
        EXPECT_EQ(assistant->voiceState(), s);
    }
}

// An engine that cannot run here offers nothing even with a release set, and files already in
// place are not taken for a voice.
TEST_F(AssistantOptionsTest, AnEngineThatCannotRunHereOffersNothing)
{
    // Set before make(), so the assistant is built over an engine that cannot run. The folder is
    // the same one that make(true) uses, so the file is already there when the assistant starts.
    engine.available = false;
    voiceRoot = root() + QStringLiteral("/voice");
    QDir().mkpath(voiceRoot);
    QFile f(voiceRoot + QStringLiteral("/model.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    AssistantOptionsModel &o = make(true);
    // Lets work handed to the worker finish before the state is read, so that a voice found late
    // would still be caught.
    worker.settle();
    EXPECT_FALSE(assistant->voiceOffered());
    EXPECT_EQ(assistant->voiceState(), VoiceAssistant::VoiceState::notDownloaded);
    EXPECT_EQ(o.voiceRow(), AssistantOptionsModel::VoiceRow::NotOffered);
}

} // namespace

// Today is 10 March 2026: born June 2010 is 15, born June 2006 is 19.
TEST_F(AssistantPageTest, AStudentUnder18IsToldWhyAndOfferedNoKeyOrAssistant)
{
    // An account is signed in before a gate is built, as the birth date is saved for an account.
    standInAccount()->setUserID(QStringLiteral("acct-1"));
    using C = AssistantPageModel::Control;
    struct Case
    {
        const char *who;
        std::optional<AgeGate::Birth> birth;
        bool key;
        C control;
        QString notice;
        QString action;
        bool assistantShown; // the type field, the options and the history button
    };
    // Age outranks the key: the two rows for a 15-year-old expect the same notice with no button,
    // although one has a key. From 18 on, or with no date known, the key alone decides between the
    // notice and the microphone.
    const QList<Case> cases{
        {"15, with a key stored before", AgeGate::Birth{6, 2010}, true, C::Notice, AssistantPageModel::kAgeNotice, {}, false},
        {"15, without a key", AgeGate::Birth{6, 2010}, false, C::Notice, AssistantPageModel::kAgeNotice, {}, false},
        {"19, without a key", AgeGate::Birth{6, 2006}, false, C::Notice, AssistantPageModel::kNoKeyNotice,
         QStringLiteral("Open Settings"), true},
        {"19, with a key", AgeGate::Birth{6, 2006}, true, C::Mic, AssistantPageModel::kNoKeyNotice, QStringLiteral("Open Settings"),
         true},
        // No birth date on record: the AI is still offered; settings ask for the date.
        {"no birth date, without a key", std::nullopt, false, C::Notice, AssistantPageModel::kNoKeyNotice,
         QStringLiteral("Open Settings"), true},
        {"no birth date, with a key", std::nullopt, true, C::Mic, AssistantPageModel::kNoKeyNotice, QStringLiteral("Open Settings"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        // The gate is declared before the page that takes its address, so at the end of each round
        // the page is destroyed first.
        AgeGate age(&clock, prefs(), standInAccount(), nullptr); // knows no birth date until one is saved
        if (c.birth)
            age.save(c.birth->month, c.birth->year);
        ai->setProvider(c.key);
        AssistantPageModel p({assistant.get(), ai.get(), nullptr, &input, motion.get(), &age});
        EXPECT_EQ(p.control(), c.control);
        // The notice texts in the rows that expect the microphone are not compared, since the page
        // shows no notice there.
        if (c.control == C::Notice) {
            EXPECT_EQ(p.noticeText(), c.notice);
            EXPECT_EQ(p.noticeAction(), c.action);
            EXPECT_EQ(p.statusText(), QStringLiteral("The microphone is off."));
        }
        // The field needs both a student who may use the assistant and a key, while the options
        // and the history button need only the first. A 19-year-old without a key therefore sees
        // the options but no field.
        EXPECT_EQ(p.showsTypeField(), c.assistantShown && c.key);
        EXPECT_EQ(p.showsOptions(), c.assistantShown);
        EXPECT_EQ(p.showsHistoryButton(), c.assistantShown);
    }
}

// The date is saved while the page is already up, so the page has to listen to the gate and not
// just ask it once when built. The ASSERT on the microphone proves that the assistant was on offer
// before.
TEST_F(AssistantPageTest, ABirthDateUnder18TakesTheAssistantAwayAtOnceAndNothingStarts)
{
    standInAccount()->setUserID(QStringLiteral("acct-1"));
    AgeGate age(&clock, prefs(), standInAccount(), nullptr);
    AssistantPageModel p({assistant.get(), ai.get(), nullptr, &input, motion.get(), &age});
    ASSERT_EQ(p.control(), AssistantPageModel::Control::Mic);
    QSignalSpy changed(&p, &AssistantPageModel::stateChanged);
    age.save(6, 2010);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(p.control(), AssistantPageModel::Control::Notice);
    EXPECT_TRUE(p.noticeAction().isEmpty()) << "no way to settings, where no key can be added";

    // Nothing the page still holds starts a turn: no listening, nothing asked.
    p.pressMic();
    p.send(QStringLiteral("what is due?"));
    settle();
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(ai->asks, 0);
}
