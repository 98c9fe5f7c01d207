import QtQuick
import QtQuick.Shapes

// A box with a dashed border around its content.
Item {
    id: root
    default property alias content: inner.data
    implicitHeight: inner.implicitHeight + 24

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "#C4C4C4"
            strokeWidth: 1
            fillColor: "transparent"
            strokeStyle: ShapePath.DashLine
            dashPattern: [4, 3]
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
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
