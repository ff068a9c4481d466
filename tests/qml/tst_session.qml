import QtQuick
import QtTest
import Sarvel

TestCase {
    name: "SessionState"

    function cleanup() {
        MeboAppStateManager.cancelCommitment()
        MeboAppStateManager.resetTimer()
        if (MeboAppStateManager.completedSession !== undefined && MeboAppStateManager.completedSession !== null)
            MeboAppStateManager.dismissCelebration()
        MeboAppStateManager.isCommitmentModeOn = true
        MeboAppStateManager.selectedTab = "dashboard"
    }

    function test_defaults_and_declared_properties() {
        compare(MeboAppStateManager.isLocalOnlyMode, true)
        compare(typeof MeboAppStateManager.timerTotalSeconds, "number")
        compare(MeboAppStateManager.isSessionSetupPresented, false)
        verify(MeboAppStateManager.readinessStateLabel.length > 0)
        compare(MeboAppStateManager.focusSecondsThisWeek.length, 7)
    }

    function test_start_pause_behind_the_gate_resume_and_end() {
        MeboAppStateManager.startFocus("Read chapter 4", 25, false)
        compare(MeboAppStateManager.isTimerActive, true)
        compare(MeboAppStateManager.isCountdownPresented, true)
        compare(MeboAppStateManager.selectedTab, "focus")
        compare(MeboAppStateManager.timerSecondsRemaining, 1500)
        compare(CheckInWindowManager.isSessionActive, true)

        MeboAppStateManager.toggleTimer()
        compare(MeboAppStateManager.commitmentRequest, MeboAppStateManager.Pause)
        MeboAppStateManager.confirmCommitment()
        compare(MeboAppStateManager.isPauseReasonPresented, true)
        compare(MeboAppStateManager.isTimerActive, true)

        MeboAppStateManager.confirmPause(MeboAppStateManager.Other, "asdf jkl")
        compare(MeboAppStateManager.isTimerActive, true, "a mashed note does not pause")
        MeboAppStateManager.confirmPause(MeboAppStateManager.Other, "my phone rang twice")
        compare(MeboAppStateManager.isTimerActive, false)
        compare(MeboAppStateManager.isGoalDefined, true)
        compare(MeboAppStateManager.stats.otherPauseNotes[MeboAppStateManager.stats.otherPauseNotes.length - 1],
                "my phone rang twice")

        MeboAppStateManager.toggleTimer()
        compare(MeboAppStateManager.isTimerActive, true)
        MeboAppStateManager.isCommitmentModeOn = false
        MeboAppStateManager.requestStop(MeboAppStateManager.End)
        compare(MeboAppStateManager.isTimerActive, false)
        compare(MeboAppStateManager.completedSession.endedEarly, true)
        compare(MeboAppStateManager.completedSession.goal, "Read chapter 4")
        MeboAppStateManager.dismissCelebration()
        compare(MeboAppStateManager.completedSession, undefined)
    }

    function test_steps_fall_back_to_the_plan_without_an_ai_key() {
        MeboAppStateManager.startFocus("Essay intro", 25, true)
        compare(MeboAppStateManager.isSessionIntroPlaying, true)
        tryCompare(MeboAppStateManager, "isCreatingMilestones", false)
        compare(MeboAppStateManager.milestones.length, 3)
        compare(MeboAppStateManager.milestones[1].text, "Work on Essay intro")
        verify(MeboAppStateManager.milestonesNote.indexOf("Planned by time. ") === 0)
        MeboAppStateManager.toggleMilestone(MeboAppStateManager.milestones[0].id)
        compare(MeboAppStateManager.milestones[0].isDone, true)
        MeboAppStateManager.finishSessionIntro(true)
        compare(MeboAppStateManager.isTimerActive, true)
    }

    function test_notes() {
        const before = MeboAppStateManager.notes.length
        MeboAppStateManager.addNote()
        const id = MeboAppStateManager.selectedNoteId
        compare(MeboAppStateManager.notes.length, before + 1)
        compare(MeboAppStateManager.notes[0].id, id)
        MeboAppStateManager.updateNote(id, "Title", "Body")
        compare(MeboAppStateManager.notes[0].title, "Title")
        MeboAppStateManager.deleteNote(id)
        compare(MeboAppStateManager.notes.length, before)
        compare(MeboAppStateManager.selectedNoteId, "")
    }

    function test_rules_the_prompts_show() {
        compare(MeboAppStateManager.otherPauseReasonProblem("tired"), "Write a few words about why you're pausing.")
        compare(MeboAppStateManager.otherPauseReasonProblem("my phone rang twice"), "")
        compare(MeboAppStateManager.adaptedRemainingForViews(600, 900, 1500, 20), 2400)
        compare(MeboAppStateManager.adaptedRemainingForViews(0, 900, 1500, 20), undefined)
    }
}
