import QtQuick

// Dashes 5 points long spread evenly across the given width, first and last at the edges.
Item {
    id: root

    property real dashHeight: 1
    property color color: "#C4C4C4"
    readonly property int dashCount: ekycKit.dashCount(width)

    implicitHeight: dashHeight

    Repeater {
        model: root.dashCount
        delegate: Rectangle {
            required property int index
            x: ekycKit.dashOffset(index, root.dashCount, root.width)
            width: 5
            height: root.dashHeight
            color: root.color
        }
    }
}
