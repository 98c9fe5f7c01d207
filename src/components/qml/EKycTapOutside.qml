import QtQuick

// Lies under a page's fields and controls and fills what it stands in: the page, or a scrolling
// area's content. A tap that reaches it, beside every field, takes the keyboard focus away, so
// the field left runs its check when it loses the focus.
MouseArea {
    // What takes the focus instead: the page.
    required property Item focusTarget

    anchors.fill: parent
    onClicked: focusTarget.forceActiveFocus()
}
