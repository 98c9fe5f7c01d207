import QtQuick
import "qrc:/ekyc/components/qml"

// A box with a dashed border around its content. The dashes are plain items, so they stay
// inside whatever clips the box (a scrolling page under its app bar).
Item {
    id: root
    default property alias content: inner.data
    implicitHeight: inner.implicitHeight + 24

    EKycDashedSeperator { width: root.width }
    EKycDashedSeperator { y: root.height - 1; width: root.width }
    // The sides: a separator as long as the box is high, turned upright.
    Repeater {
        model: [0, root.width - 1]
        delegate: EKycDashedSeperator {
            required property real modelData
            width: root.height
            // Turned about its top-left corner it runs down from (x, 0) on its left: one
            // point on, it lies inside the box.
            x: modelData + 1
            transform: Rotation { angle: 90 }
        }
    }
    Column {
        id: inner
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8
    }
}
