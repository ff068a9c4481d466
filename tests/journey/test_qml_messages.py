"""The journeys' check of the application's log: the project's list reads, a planted QML error in a
log fails, an allowed one with its reason passes, and a list entry without its reason is refused."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qml_messages  # noqa: E402

LOG = """Sarvel 1.0 starting
qrc:/Sarvel/Admin/AdminUsersTone.qml:9: ReferenceError: AdminTone is not defined
qml: the page was built
QML Text: Binding loop detected for property "width"
kf.notifications: no server
"""


class LogCheck(unittest.TestCase):
    def test_the_projects_list_reads_and_finds_the_planted_errors(self):
        rules = qml_messages.load()
        self.assertEqual(qml_messages.failing_lines(rules, LOG), [
            "qrc:/Sarvel/Admin/AdminUsersTone.qml:9: ReferenceError: AdminTone is not defined",
            'QML Text: Binding loop detected for property "width"',
        ])

    def test_an_allowed_message_passes_and_the_rest_still_fail(self):
        rules = qml_messages.parse("fail: ReferenceError\nfail: Binding loop\n"
                                   "allow: AdminTone is not defined\nwhy: a planted case\n")
        self.assertEqual(qml_messages.failing_lines(rules, LOG),
                         ['QML Text: Binding loop detected for property "width"'])

    def test_a_log_file_names_itself(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "app-1.log")
            with open(path, "w") as f:
                f.write(LOG)
            found = qml_messages.failing_in_files([path, os.path.join(d, "missing.log")])
        self.assertEqual(len(found), 2)
        self.assertTrue(found[0].startswith("app-1.log: qrc:/Sarvel/Admin/AdminUsersTone.qml:9: ReferenceError"))

    def test_a_list_that_does_not_read_is_refused(self):
        for text in ("allow: ReferenceError\nfail: x\n",       # no reason
                     "allow: ReferenceError\nwhy:\nfail: x\n",  # an empty reason
                     "fail: (\n",                                # a pattern that does not read
                     "ReferenceError\n",                         # neither fail nor allow
                     "# only a comment\n"):                      # nothing to fail on
            with self.subTest(text=text), self.assertRaises(ValueError):
                qml_messages.parse(text)


if __name__ == "__main__":
    unittest.main()
