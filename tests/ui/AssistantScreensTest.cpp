/*
 * Drives the assistant page in two ways: key events sent to its Escape filter, and the real QML
 * page loaded in a window, photographed and read back. The Escape tests put the assistant in a
 * known phase through its fake AI, then check both the filter's answer and the phase that follows.
 * The screen fixture builds the assistant's collaborators on fakes and publishes them as shared
 * instances before a page is loaded, and takes them away in TearDown after the scene is closed.
 * Time stands still except where a test advances the clock or scheduler by hand, so replies,
 * speech and pauses happen when the test says so. Most screen tests repeat their checks at both
 * window sizes, and a page that is replaced ends a running conversation, which decides whether a
 * test starts talking before or after loading.
 */
#include "../core/assistant/AssistantTestSupport.h"
#include "StandInServices.h"
#include "FakeEventStore.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"
#include "StateServices.h"

#include "AssistantEscapeFilter.h"
#include "assistant/AssistantPageModel.h"
#include "assistant/ElevenLabsVoice.h"
#include "calendar/AppleCalendarBridge.h"
#include "guards/SessionGuards.h"
#include "session/MeboAppStateManager.h"

#include <QKeyEvent>
#include <QWindow>

// --- Escape

// Escape reaches the page's filter as a window receives it; only while the assistant thinks or
// speaks is it used up.
class AssistantEscape : public AssistantFixture
{};

TEST_F(AssistantEscape, SwallowedOnlyWhileThinkingOrSpeakingAndOnlyWhileInstalled)
{
    // The two null entries are services these tests do without; the assistant, its AI and the
    // input state come from the fixture.
    AssistantPageModel page({assistant.get(), ai.get(), nullptr, &input, nullptr});
    AssistantEscapeFilter filter;
    filter.setModel(&page);
    QWindow window;
    QObject item; // a control the key is delivered to after the window
    // Delivers the key through Qt, so the filter sees it just when it is installed. What happened
    // is read from the assistant's phase.
    const auto press = [](QObject *to) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &escape);
    };
    // Calls the filter directly, installed or not, to read its return value: true means the key is
    // used up. The call has its full effect, so an interrupt happens here as well.
    const auto filtered = [&](QObject *to) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        return filter.eventFilter(to, &escape);
    };

    // The fake AI answers when the test calls reply(), so after send() the assistant stays in
    // thinking for as long as the test needs.
    assistant->send(QStringLiteral("what's next?"));
    ASSERT_EQ(assistant->phase(), Phase::thinking);
    // Not installed: the key goes on and nothing is interrupted.
    press(&window);
    EXPECT_EQ(assistant->phase(), Phase::thinking);

    filter.install();
    filter.install(); // a second appearance installs nothing more
    EXPECT_TRUE(filter.isInstalled());
    // Qt can hand one key press to the window first and then to an item inside it. Acting on both
    // would handle a single press twice, so delivery to a plain object must be let through even
    // while the assistant thinks.
    EXPECT_FALSE(filtered(&item)) << "only the window's delivery is looked at";
    EXPECT_EQ(assistant->phase(), Phase::thinking);
    press(&window);
    EXPECT_EQ(assistant->phase(), Phase::idle) << "interrupted while thinking";
    assistant->send(QStringLiteral("again"));
    ASSERT_EQ(assistant->phase(), Phase::thinking);
    EXPECT_TRUE(filtered(&window)) << "used up while thinking";

    // The direct call above has already interrupted the last question, so a new one is needed to
    // reach speaking: send, then a reply whose "say" text is spoken.
    assistant->send(QStringLiteral("and then?"));
    ai->reply(QStringLiteral("{\"say\":\"Read chapter two.\"}"));
    ASSERT_EQ(assistant->phase(), Phase::speaking);
    EXPECT_TRUE(filtered(&window));
    EXPECT_NE(assistant->phase(), Phase::speaking);

    // Idle or listening: passed on unchanged; other keys too.
    EXPECT_FALSE(filtered(&window));
    // Listening is a busy phase too, but Escape does not belong to the assistant there: the key
    // passes and the phase must stay as it was.
    listen(false);
    EXPECT_FALSE(filtered(&window));
    EXPECT_EQ(assistant->phase(), Phase::listening);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_FALSE(filter.eventFilter(&window, &other));

    filter.remove();
    EXPECT_FALSE(filter.isInstalled());
    // A fresh question after remove() makes the last check count: in idle, an unchanged phase
    // would prove nothing about the filter being gone.
    assistant->send(QStringLiteral("one more"));
    ASSERT_EQ(assistant->phase(), Phase::thinking);
    press(&window);
    EXPECT_EQ(assistant->phase(), Phase::thinking) << "removed with the page";
}

// The interrupt is the page's: beside the history panel Escape still interrupts; under a sheet
// or a session guard Escape goes on to them and the assistant keeps thinking.
TEST_F(AssistantEscape, UnderASheetOrAGuardEscapeIsTheirs)
{
    using L = SessionGuards::Layer;
    AssistantPageModel page({assistant.get(), ai.get(), nullptr, &input, nullptr});
    MeboAppStateManager state(stateServices(Clock::system()));
    SessionGuards guards(&state);
    AssistantEscapeFilter filter;
    filter.setModel(&page);
    // With guards set, the filter has to look at what covers the page before it interrupts. The
    // first test leaves them unset, and Escape works there without them.
    filter.setGuards(&guards);
    QWindow window;
    struct Case
    {
        const char *what;
        // Puts the cover in place before the question is sent. It captures the test's locals by
        // reference, so it may run only while they live, as it does in the loop below.
        std::function<void()> cover;
        // True when Escape should reach the assistant; it is compared with the filter's answer
        // and, negated, with whether the assistant still thinks.
        bool interrupts;
    };
    // Holds the layer a case has opened; 0 stands for none, as in the first and last cases.
    int token = 0;
    const QList<Case> cases{
        {"the page alone", [] {}, true},
        {"the history panel open", [&] { token = guards.openLayer(L::Panel); }, true},
        {"a sheet open", [&] { token = guards.openLayer(L::Sheet); }, false},
        {"the commitment gate up",
         [&] {
             // The order matters: the mode is switched on and a 25-minute session started before
             // the stop is requested, because it is the request to quit a committed session that
             // brings the gate up.
             state.setIsCommitmentModeOn(true);
             state.startFocus(QStringLiteral("Essay draft"), 25, false);
             state.requestStop(MeboAppStateManager::Quit);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.cover();
        assistant->send(QStringLiteral("what's next?"));
        ASSERT_EQ(assistant->phase(), Phase::thinking);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_EQ(filter.eventFilter(&window, &escape), c.interrupts);
        // Ties phase and answer together both ways: a key used up without an interrupt fails, and
        // so does an interrupt whose key is still passed on.
        EXPECT_EQ(assistant->phase() == Phase::thinking, !c.interrupts);
        // Cleans up after whichever case ran. exchange() hands over the token and sets it back to
        // 0, so the sheet's token is not closed a second time after the gate case. The reset then
        // gives the next case an assistant without a pending question.
        guards.closeLayer(std::exchange(token, 0));
        state.cancelCommitment();
        assistant->reset();
    }
}

// --- Screens

// The assistant page where the window puts it, on fakes for the assistant's devices and AI, at
// the window's smallest size and a wide one. Pictures are kept where SARVEL_ASSISTANT_SHOT_DIR
// points.
class AssistantScreens : public ScreenshotTest
{
protected:
    AssistantScreens() : ScreenshotTest("SARVEL_WEB_PAGES_TEST", "SARVEL_ASSISTANT_SHOT_DIR") { shotSettleMs = 900; }

    // Builds in order of dependence: the AI takes the age gate, and the assistant takes the AI and
    // the fakes. When the base class reports that the test is not running, nothing is built, and
    // TearDown makes the same check before undoing anything.
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        state = std::make_unique<SharedAppState>(&clock);
        state->setSelectedTab(QStringLiteral("assistant"));
        gate = std::make_unique<AgeGate>(&clock, prefs(), standInAccount(), nullptr);
        AgeGate::setShared(gate.get());
        ai = std::make_unique<FakeAssistantAI>(
            AITaskFormatter::Services{prefs(), &clock, &scheduler, gate.get(), *standInKeychain(), *standInAccount()});
        ai->setProvider(true);
        AITaskFormatter::setShared(ai.get());
        // Access and the linked setting are in place before the bridge is built on them, so the
        // page is shown as for a student whose Apple calendar is already linked.
        events.eventAuth = EventStore::Authorization::FullAccess;
        prefs()->setValue(AppleCalendarBridge::appleCalendarLinkedKey, true);
        calendar = std::make_unique<AppleCalendarBridge>(&events, &clock, prefs());
        AppleCalendarBridge::setShared(calendar.get());
        voices = std::make_unique<ElevenLabsVoice>(prefs(), &scheduler, *standInKeychain(), standInAccount());
        ElevenLabsVoice::setShared(voices.get());
        InputState::setShared(&input);

        world.clock = &clock;
        // Services holds plain pointers: the assistant owns none of these, so the fixture must
        // keep them alive until the assistant is gone.
        VoiceAssistant::Services s;
        s.prefs = prefs();
        s.scheduler = &scheduler;
        s.clock = &clock;
        s.ai = ai.get();
        s.history = &history;
        s.world = &world;
        s.recognizer = &recognizer;
        s.capture = &capture;
        s.synthesizer = &synth;
        s.player = &player;
        s.engine = &engine;
        s.input = &input;
        s.worker = &worker;
        assistant = std::make_unique<VoiceAssistant>(s);
        VoiceAssistant::setShared(assistant.get());
    }
    // The scene goes first, because its QML uses the shared objects. Each shared pointer is then
    // cleared before its object is destroyed, so none is left dangling, and users go before what
    // they use: the assistant before the AI, the AI before the age gate.
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        VoiceAssistant::setShared(nullptr);
        assistant.reset();
        InputState::setShared(nullptr);
        ElevenLabsVoice::setShared(nullptr);
        voices.reset();
        AppleCalendarBridge::setShared(nullptr);
        calendar.reset();
        AITaskFormatter::setShared(nullptr);
        ai.reset();
        AgeGate::setShared(nullptr);
        gate.reset();
        state.reset();
        standInAccount()->setUserID(std::nullopt);
        ScreenshotTest::TearDown();
    }
    void loadPage(QSize size)
    {
        // Leaves 236 on the left and 18 on the other three sides: a window of 1140 by 740 gives a
        // page of 886 by 704, and one of 1600 by 1000 gives 1346 by 964.
        load("AssistantView { objectName: 'assistantPage'; x: 236; y: 18; width: parent.width - 254; "
             "height: parent.height - 36 }",
             size);
    }
    // Advances the scheduler by no time at all, so work queued for right now can run while longer
    // timers keep waiting.
    void settle() { scheduler.advance(0); }
    // A typed question and its spoken reply, in the running conversation.
    void holdAReply()
    {
        assistant->send(QStringLiteral("What should I start with?"));
        ai->reply(QStringLiteral("{\"say\":\"Start with the lab report: it's due tomorrow at 9, and the outline is half done.\"}"));
        // Reports the fake speech as finished. Without it the assistant would still be speaking
        // when the page is loaded.
        synth.finish();
        settle();
    }
    // Seen at once: the named item lies within the page's first screen, above its bottom fade.
    void expectInFirstScreen(const char *name)
    {
        // The page's first child is its scrolling item, and contentY 0 shows that nobody has
        // scrolled yet. At 1140 by 740 the page's last row is 721 (18 + 704 - 1), and the item
        // must end at least the fade's height above it. The ASSERT leaves this helper only; the
        // calling test goes on.
        const QRect page = rectOf("assistantPage");
        const QRect item = rectOf(name);
        ASSERT_FALSE(item.isEmpty()) << name;
        EXPECT_EQ(named("assistantPage")->childItems().value(0)->property("contentY").toReal(), 0.0);
        EXPECT_LE(item.bottom(), page.bottom() - AssistantPageModel::kBottomFade) << name << " is under the fade or below";
    }
    // Scrolls the page so that the named item starts near the top.
    void scrollTo(const char *name) { scrollPageTo("assistantPage", name); }
    // Gives for example "1140x740". It ends the picture names, so the shots of the two sizes do
    // not overwrite each other.
    static QString sizeName(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

    const QList<QSize> sizes{QSize(1140, 740), QSize(1600, 1000)};
    using Phase = VoiceAssistant::Phase;

    // Fixed, because the ages in the age test are worked out from this date.
    ManualClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 30))};
    ManualWebScheduler scheduler;
    InlineWorker worker{InlineWorker::Delivery::Direct};
    std::unique_ptr<SharedAppState> state;
    std::unique_ptr<AgeGate> gate;
    std::unique_ptr<FakeAssistantAI> ai;
    FakeEventStore events;
    std::unique_ptr<AppleCalendarBridge> calendar;
    std::unique_ptr<ElevenLabsVoice> voices;
    AssistantHistoryStore history{standInAccount()};
    FakeAssistantWorld world;
    FakeSpeechRecognizer recognizer;
    FakeAudioCapture capture;
    FakeSpeechSynthesizer synth;
    FakeSpeechPlayer player;
    FakeVoiceEngine engine;
    FakeInputState input;
    // Declared last, so it would be destroyed first even without TearDown: it holds pointers to
    // the fakes above.
    std::unique_ptr<VoiceAssistant> assistant;
};

TEST_F(AssistantScreens, NoKeyShowsTheNoticeAndNoMicrophoneOrField)
{
    ai->setProvider(false);
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        loadPage(size);
        const QImage shot = shootWhenShown(QStringLiteral("assistant-no-key-") + sizeName(size));
        const QRect notice = rectOf("noKeyNotice");
        ASSERT_FALSE(notice.isEmpty());
        // A rectangle proves only that the item has a size; the count of inked pixels proves that
        // something was painted in it. The smaller items in other tests have lower limits.
        EXPECT_GT(inkedPixels(shot, notice), 1500);
        EXPECT_TRUE(rectOf("micArea").isEmpty());
        EXPECT_TRUE(rectOf("typeField").isEmpty());
        // No button is promised where there is none.
        EXPECT_EQ(named("statusLine")->property("text").toString(), QStringLiteral("The microphone is off."));
        expectInFirstScreen("noticeAction");
        checkScreen({"Assistant",
                     "Talk to Sarvel about your work. It plans and starts sessions, knows what's due, and keeps you going.",
                     "History", "The microphone is off.",
                     "The assistant thinks with your Claude, ChatGPT or Gemini key. Add one in Settings to start talking.",
                     "Open Settings"});
        scrollTo("optionsCard");
        shoot(QStringLiteral("assistant-no-key-options-") + sizeName(size));
        checkScreen({"Let the assistant add calendar events",
                     "It asks before adding each one. Google calendars added to your calendar work too.",
                     "This computer's built-in voice speaks the replies: Sarvel's natural voice isn't offered in this copy. "
                     "What you say is turned into text on this computer too; only that text goes to your AI provider."});
    }
    // "Open Settings" takes the student to the settings page.
    QMetaObject::invokeMethod(named("noKeyNotice"), "triggered");
    // The settings page goes by the tab name "customize".
    EXPECT_EQ(state->selectedTab(), QStringLiteral("customize"));
}

// Today is 10 March 2026. A student of 15 is told why the assistant is not hers, with no key to
// add and nothing to open; one of 19 without a key is sent to settings; one with a key talks.
TEST_F(AssistantScreens, AStudentOf15OneOf19WithoutAKeyAndOneWithAKey)
{
    standInAccount()->setUserID(QStringLiteral("acct-1"));
    const QString ageNotice = QStringLiteral("AI features are for people 18 and older, because Claude's and Gemini's terms "
                                             "require it. Everything else in Sarvel works without them.");
    // The student of 15 has a key, so a missing key cannot be what hides the microphone. The two
    // of 19 differ only in the key, which separates the age rule from the key rule.
    const struct
    {
        const char *who;
        int birthYear;
        bool key;
    } students[] = {{"15", 2010, true}, {"19-no-key", 2006, false}, {"19-with-key", 2006, true}};
    for (const auto &student : students) {
        // Born in month 6, each student has yet to have this year's birthday on 10 March 2026:
        // 2010 gives 15 and not 16, 2006 gives 19 and not 20.
        gate->save(6, student.birthYear);
        ai->setProvider(student.key);
        for (const QSize size : sizes) {
            SCOPED_TRACE(std::string(student.who) + " at " + sizeName(size).toStdString());
            loadPage(size);
            const QImage shot =
                shootWhenShown(QStringLiteral("assistant-age-%1-").arg(QLatin1String(student.who)) + sizeName(size));
            if (student.birthYear == 2010) {
                const QRect notice = rectOf("noKeyNotice");
                ASSERT_FALSE(notice.isEmpty());
                EXPECT_GT(inkedPixels(shot, notice), 1500);
                expectInFirstScreen("noKeyNotice");
                EXPECT_TRUE(rectOf("noticeAction").isEmpty()) << "no settings to send her to";
                for (const char *gone : {"micArea", "typeField", "optionsCard", "historyButton"})
                    EXPECT_TRUE(rectOf(gone).isEmpty()) << gone << " is offered";
                checkScreen({"Assistant", "The microphone is off.", ageNotice});
            } else if (!student.key) {
                expectInFirstScreen("noticeAction");
                EXPECT_TRUE(rectOf("micArea").isEmpty());
                checkScreen({"The assistant thinks with your Claude, ChatGPT or Gemini key. Add one in Settings to start talking.",
                             "Open Settings", "History"});
            } else {
                expectInFirstScreen("micArea");
                expectInFirstScreen("typeField");
                EXPECT_TRUE(rectOf("noKeyNotice").isEmpty());
                checkScreen({"Start Listening", "Or type here and press Return", "History"});
            }
            // Checked for all three students, also where the notice is hidden: the age text must
            // be there for the student of 15 and must not be left over for the other two.
            EXPECT_EQ(named("noticeText")->property("text").toString() == ageNotice, student.birthYear == 2010);
        }
    }
}

TEST_F(AssistantScreens, EmptyConversationWithAKey)
{
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        loadPage(size);
        const QImage shot = shootWhenShown(QStringLiteral("assistant-empty-") + sizeName(size));
        const QRect mic = rectOf("micButton");
        ASSERT_FALSE(mic.isEmpty());
        EXPECT_GT(inkedPixels(shot, mic), 400);
        EXPECT_FALSE(rectOf("typeField").isEmpty());
        // Nothing has been said yet, so there must be no empty card taking up room.
        EXPECT_TRUE(rectOf("conversationCard").isEmpty());
        expectInFirstScreen("micArea");
        expectInFirstScreen("typeField");
        checkScreen({"Assistant", "The microphone is off. Press the button to talk.", "Start Listening", "or hold Left Alt",
                     "Or type here and press Return"});
    }
}

TEST_F(AssistantScreens, ListeningShowsWhatIsHeard)
{
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        loadPage(size);
        // Started after the page is loaded, since the previous page ends the conversation as it
        // leaves. Starting before the load would leave the second size without a listening phase.
        assistant->startConversation(false);
        settle();
        ASSERT_EQ(assistant->phase(), Phase::listening);
        // A partial result is text still being heard. It must show on the page at once, without
        // waiting for the final one.
        recognizer.partial(QStringLiteral("what do I have due this week"));
        const QImage shot = shootWhenShown(QStringLiteral("assistant-listening-") + sizeName(size));
        const QRect status = rectOf("statusLine");
        ASSERT_FALSE(status.isEmpty());
        EXPECT_GT(inkedPixels(shot, status), 100);
        checkScreen({"what do I have due this week", "Pause Listening", "or hold Left Alt"});
        assistant->endConversation();
    }
}

TEST_F(AssistantScreens, AReplyInTheConversationCard)
{
    // Held once, before the loop: the exchange lives in the assistant and not in the page, so both
    // loaded pages must show it.
    holdAReply();
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        loadPage(size);
        scrollTo("typeField");
        const QImage shot = shootWhenShown(QStringLiteral("assistant-reply-") + sizeName(size));
        const QRect card = rectOf("conversationCard");
        ASSERT_FALSE(card.isEmpty());
        // After scrolling, the card may reach past the window's edge. Only the part inside the
        // picture has pixels to count.
        EXPECT_GT(inkedPixels(shot, card.intersected(QRect(QPoint(0, 0), size))), 1500);
        checkScreen({"You", "What should I start with?", "Sarvel",
                     "Start with the lab report: it's due tomorrow at 9, and the outline is half done.", "New chat"});
    }
}

TEST_F(AssistantScreens, AProposalCardInPlaceOfTheMicrophone)
{
    // A spoken turn whose reply proposes a session; a long goal wraps.
    assistant->startConversation(false);
    settle();
    recognizer.final(QStringLiteral("start a session"));
    // The final text has been heard; letting 2.1 pass on the scheduler covers the pause after it,
    // and by then the words must have gone to the AI as a turn.
    scheduler.advance(2.1);
    ASSERT_EQ(int(assistant->phase()), int(Phase::thinking));
    ai->reply(QStringLiteral("{\"say\":\"Shall we?\",\"action\":{\"type\":\"start_session\",\"goal\":\"Writing the essay "
                             "outline for history class, with sources and the three main arguments\",\"minutes\":25}}"));
    ASSERT_TRUE(assistant->proposal());
    // The card's question is put together from the action's goal and minutes, not from the "say"
    // text: minutes 25 becomes "a 25-minute session".
    const QString question = QStringLiteral("Start a 25-minute session on Writing the essay outline for history class, with sources "
                                            "and the three main arguments?");
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        loadPage(size); // the page before leaves first, ending the conversation
        const bool conversationOn = assistant->isConversationOn();
        // At the first size no page has left yet, so the conversation started above is still on.
        // Loading the second size removes the first page, which ends it.
        EXPECT_EQ(conversationOn, size == sizes.first());
        const QImage shot = shootWhenShown(QStringLiteral("assistant-proposal-") + sizeName(size));
        const QRect card = rectOf("proposalCard");
        ASSERT_FALSE(card.isEmpty());
        // The long goal must wrap: the card stays within 460 in the wide window as well.
        EXPECT_LE(card.width(), 460);
        EXPECT_GT(inkedPixels(shot, card), 1500);
        EXPECT_TRUE(rectOf("micArea").isEmpty());
        if (conversationOn)
            checkScreen({question, "Say yes or no, or click.", "Not now", "Start Session"});
        else
            checkScreen({question, "Not now", "Start Session"});
        // The hint asks for a spoken yes or no, which makes sense only while the conversation is
        // on, so the two must go together.
        EXPECT_EQ(rectOf("proposalHint").isEmpty(), !conversationOn);
    }
    // The first page's leaving ended the conversation; the proposal still waits.
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_TRUE(world.log.isEmpty()) << "nothing before a yes";
    // Escape leaves the card in place; "Not now" takes it away and does nothing.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(assistant->proposal());
    QMetaObject::invokeMethod(named("proposalCard"), "declined");
    EXPECT_FALSE(assistant->proposal());
    EXPECT_FALSE(rectOf("micArea").isEmpty()) << "the microphone is back";
    EXPECT_TRUE(world.log.isEmpty());
}

TEST_F(AssistantScreens, ReturnConfirmsTheCardUnlessTheFieldHasTheKeys)
{
    assistant->send(QStringLiteral("help me start"));
    ai->reply(QStringLiteral("{\"say\":\"Shall we?\",\"action\":{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":30}}"));
    synth.finish();
    settle();
    loadPage(QSize(1140, 740));
    shoot(QStringLiteral("assistant-proposal-typed"), 300);
    EXPECT_TRUE(rectOf("proposalHint").isEmpty()) << "typed: no spoken-answer hint";
    checkScreen({"Start a 30-minute session on Essay?", "Not now", "Start Session"});

    // Shortcuts act in the active window.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Return in the type field belongs to the field.
    QQuickItem *field = named("typeInput");
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(assistant->proposal());
    EXPECT_TRUE(world.log.isEmpty());

    // Focus has to leave the field before Return can mean the card; otherwise the key would again
    // go to the field.
    field->setFocus(false);
    window->contentItem()->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    // The second Return finds no proposal to confirm. The log must hold a single start, with the
    // goal and the 30 minutes from the reply, or a double press would start the session twice.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_FALSE(assistant->proposal());
    EXPECT_EQ(world.log, QStringList{QStringLiteral("startFocus Essay 30 1")}) << "once";
}

TEST_F(AssistantScreens, AnErrorLineAndTheDownloadlessVoiceRow)
{
    // Starting a conversation now fails for want of a recognizer. It is started after each load,
    // so the error line belongs to the page being looked at.
    recognizer.available = false;
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        loadPage(size);
        assistant->startConversation(false);
        settle();
        const QImage shot = shootWhenShown(QStringLiteral("assistant-error-") + sizeName(size));
        const QRect error = rectOf("errorLine");
        ASSERT_FALSE(error.isEmpty());
        EXPECT_GT(inkedPixels(shot, error), 200);
        checkScreen({VoiceAssistant::kRecognizerNotReady});
        assistant->endConversation();
    }
}

// The voice row while the voice downloads: the spinner beside its line, and no button.
TEST_F(AssistantScreens, TheVoiceRowWhileTheVoiceDownloads)
{
    loadPage(sizes.first());
    scrollTo("optionsCard");
    // Both items exist while hidden, so their visibility can be read before and after the change.
    // This check comes first because the lines below use them without looking for null.
    ASSERT_TRUE(named("voiceSpinner") && named("downloadVoice"));
    EXPECT_FALSE(named("voiceSpinner")->isVisible());
    // Sets the state by hand; no download runs, so the row stays in this state while it is
    // photographed.
    assistant->setVoiceState(VoiceAssistant::VoiceState::downloading);
    settle();
    shoot(QStringLiteral("assistant-voice-downloading"));
    EXPECT_TRUE(named("voiceSpinner")->isVisible());
    EXPECT_FALSE(named("downloadVoice")->isVisible());
    checkScreen({"Getting Sarvel's voice ready (103 MB)\u2026"});
}

// The history panel's place: a panel handed in opens over the trailing edge with the History
// button, fresh each time, and closing itself closes the slot.
TEST_F(AssistantScreens, HistoryPanelSlotOpensFreshAndClosesFromInside)
{
    load("AssistantView { objectName: 'assistantPage'; anchors.fill: parent;\n"
         "  historyPanel: Component { Rectangle { objectName: 'panelStandIn'; property bool isOpen: true;\n"
         "    property string search: ''; width: 320; color: '#222' } } }",
         QSize(1140, 740));
    auto *model = qobject_cast<AssistantPageModel *>(named("assistantPage")->property("viewModel").value<QObject *>());
    ASSERT_TRUE(model);
    // The component is handed over but not yet created; the panel comes into being when history is
    // opened.
    EXPECT_FALSE(named("panelStandIn"));
    model->toggleHistory();
    QQuickItem *panel = waitForItem("panelStandIn", 3000);
    ASSERT_TRUE(panel);
    settleUntil([&] { return named("historySlot")->opacity() > 0.99; }, 3000);
    const QImage shot = shoot(QStringLiteral("assistant-history-open"), 100);
    const QRect rect = rectOf("panelStandIn");
    // QRect::right() is the last column inside the rectangle, hence the extra 1: 1140 - 12 - 1 =
    // 1127.
    EXPECT_EQ(rect.right(), 1140 - 12 - 1) << "inset 12 from the trailing edge";
    EXPECT_GT(inkedPixels(shot, rect), 1000);
    // Leaves a mark on this instance. If closing merely hid the panel, "lab" would still be there
    // when it opens again.
    panel->setProperty("search", QStringLiteral("lab"));

    // The panel closes itself.
    panel->setProperty("isOpen", false);
    EXPECT_FALSE(model->historyOpen());
    // Waits until the item can no longer be found, not just until it is invisible, since the panel
    // must be discarded to start fresh.
    settleUntil([&] { return named("panelStandIn") == nullptr; }, 3000);
    EXPECT_FALSE(named("panelStandIn"));

    model->toggleHistory();
    panel = waitForItem("panelStandIn", 3000);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->property("search").toString(), QString()) << "fresh each time";
    EXPECT_TRUE(panel->property("isOpen").toBool());
}

// The history panel stands opaque over the page: scrolling what lies under it changes nothing
// inside it.
TEST_F(AssistantScreens, TheHistoryPanelHidesThePageUnderIt)
{
    // Puts a conversation on the page, so there is content to move under the panel.
    holdAReply();
    loadPage(QSize(1140, 740));
    shootWhenShown(QStringLiteral("assistant-before-history"));
    auto *model = qobject_cast<AssistantPageModel *>(named("assistantPage")->property("viewModel").value<QObject *>());
    ASSERT_TRUE(model);
    model->toggleHistory();
    ASSERT_TRUE(waitForItem("assistantHistoryPanel", 3000));
    // Fading and sliding must both be over. A panel still moving would differ between the two
    // pictures for reasons other than the scrolling.
    ASSERT_TRUE(settleUntil([&] { return named("historySlot")->opacity() > 0.99 && isStill(named("historySlot")); }, 3000));
    // Inside its rounded corners.
    const QRect inside = rectOf("assistantHistoryPanel").adjusted(24, 24, -24, -24);
    // An empty area would compare no pixels, count no changes and pass without testing anything.
    ASSERT_GT(inside.width(), 200);
    const QImage before = shoot(QStringLiteral("assistant-history-over-page"));

    QObject *scroll = named("assistantPage")->childItems().value(0);
    ASSERT_TRUE(scroll && scroll->property("contentY").isValid());
    // Moves the page directly, without wheel or mouse events that the panel over it might take.
    scroll->setProperty("contentY", 240);
    const QImage after = shoot(QStringLiteral("assistant-history-over-scrolled-page"));
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
            // Adds up the differences of the three channels, so slight noise is ignored: 8 in each
            // makes 24 and does not count, 9 in each makes 27 and does. Fewer than 60 such pixels
            // are tolerated over the whole area.
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24)
                ++changed;
        }
    }
    EXPECT_LT(changed, 60) << "the page shows through the panel";
    checkScreen({"History", "New chat"});
}
