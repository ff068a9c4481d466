import QtQuick
import QtTest
import Sarvel

// A digest's block draws the one delegate its kind names, and an unknown kind draws as prose.
TestCase {
    id: test
    name: "AIDigestBlocks"
    visible: true
    when: windowShown
    width: 500
    height: 300

    Component {
        id: blockComponent
        AIDigestBlockView {
            width: 400
            blockText: "Words"
            blockMarker: "1."
            tableHeader: ["A", "B"]
            tableRows: [["1", "2"]]
        }
    }

    readonly property var delegates: ["digestHeading", "digestParagraph", "digestBullet", "digestNumbered",
                                      "digestQuote", "digestTable", "digestRule"]

    function test_each_kind_draws_its_own_delegate_data() {
        return [
            { tag: "heading", kind: AIDigestBlockModel.Heading, shown: "digestHeading" },
            { tag: "paragraph", kind: AIDigestBlockModel.Paragraph, shown: "digestParagraph" },
            { tag: "bullet", kind: AIDigestBlockModel.Bullet, shown: "digestBullet" },
            { tag: "numbered", kind: AIDigestBlockModel.Numbered, shown: "digestNumbered" },
            { tag: "quote", kind: AIDigestBlockModel.Quote, shown: "digestQuote" },
            { tag: "table", kind: AIDigestBlockModel.Table, shown: "digestTable" },
            { tag: "rule", kind: AIDigestBlockModel.Rule, shown: "digestRule" },
            { tag: "unknown", kind: 99, shown: "digestParagraph" },
        ]
    }

    function test_each_kind_draws_its_own_delegate(data) {
        const block = createTemporaryObject(blockComponent, test, { blockKind: data.kind })
        verify(block)
        for (const name of test.delegates)
            compare(findChild(block, name) !== null, name === data.shown, name)
    }
}
