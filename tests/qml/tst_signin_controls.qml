import QtQuick
import QtTest
import Sarvel

Item {
    id: root
    width: 600
    height: 400

    AgreementCheckbox {
        id: box
        width: 400
        label: SignInTexts.termsLabel
        accessibleText: SignInTexts.termsAccessibleText
    }
    SignalSpy { id: toggled; target: box; signalName: "toggled" }

    BirthMonthYearPicker {
        id: picker
        y: 100
        month: 4
        year: 2008
    }
    SignalSpy { id: picked; target: picker; signalName: "picked" }

    TestCase {
        name: "SignInControls"
        when: windowShown

        function test_box_toggles_only_from_the_box() {
            toggled.clear()
            // The label's plain words leave the box alone; the box itself asks to toggle.
            mouseClick(box, box.width - 40, 6)
            compare(toggled.count, 0)
            mouseClick(box, 8, 9)
            compare(toggled.count, 1)
            compare(box.checked, false, "the owner decides")
        }

        function test_label_carries_two_document_links() {
            verify(SignInTexts.termsLabel.indexOf('href="sarvel-legal:terms"') > 0)
            verify(SignInTexts.termsLabel.indexOf('href="sarvel-legal:privacy"') > 0)
            compare(SignInTexts.keyringFootnote, "Your session is kept in this computer's keyring.")
        }

        function test_picker_shows_the_bound_values_and_reports_choices() {
            const menus = Array.from(picker.children).filter(c => c.currentIndex !== undefined)
            compare(menus.length, 2)
            compare(menus[0].currentText, Qt.locale().standaloneMonthName(3, Locale.LongFormat))
            compare(menus[1].currentText, "2008")
            picked.clear()
            menus[0].activated(0)
            compare(picked.count, 1)
            compare(picked.signalArguments[0][0], 0)
            compare(picked.signalArguments[0][1], 2008)
        }
    }
}
