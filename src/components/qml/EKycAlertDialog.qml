import QtQuick
import QtQuick.Window

// A titled dialog: its lines, then its buttons side by side.
Rectangle {
    id: root

    property QtObject screenState

    objectName: "alertDialog"
    implicitHeight: content.implicitHeight + 40
    radius: 12
    color: "white"

    Column {
        id: content
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12

        Text {
            id: title
            objectName: "alertDialog.title"
            width: parent.width
            text: root.screenState.title
            font.family: ekycKit.boldFamily
            font.pixelSize: 18
            color: "#1F2A37"
        }

        // The lines scroll when they would push the buttons off the screen (a long message from
        // the backend, large text): a dialog that only its buttons close must keep them in reach.
        Flickable {
            objectName: "alertDialog.lines"
            readonly property real room: Window.height - safeArea.top - safeArea.bottom - 48 - 40
                                         - title.height - buttons.height - 2 * content.spacing
            width: parent.width
            height: Math.min(lines.implicitHeight, Math.max(96, room))
            contentHeight: lines.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: lines
                width: parent.width
                spacing: content.spacing

                Repeater {
                    model: root.screenState.lines
                    delegate: EKycMediumText {
                        required property string modelData
                        required property int index
                        objectName: "alertDialog.line" + index
                        width: content.width
                        text: modelData
                    }
                }
            }
        }

        // Side by side at the right while they fit; otherwise one under the other, each at the
        // right, so that none leaves the dialog (long captions, narrow phones).
        Grid {
            id: buttons
            readonly property real rowWidth: {
                let width = spacing * Math.max(0, buttonRepeater.count - 1)
                for (let i = 0; i < buttonRepeater.count; ++i) {
                    const button = buttonRepeater.itemAt(i)
                    if (button) width += button.implicitWidth
                }
                return width
            }
            anchors.right: parent.right
            columns: rowWidth <= content.width ? Math.max(1, buttonRepeater.count) : 1
            spacing: 8
            horizontalItemAlignment: Grid.AlignRight

            Repeater {
                id: buttonRepeater
                model: root.screenState.buttons
                delegate: Text {
                    required property string modelData
                    required property int index
                    objectName: "alertDialog.button:" + modelData
                    width: Math.min(implicitWidth, content.width)
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    text: modelData
                    padding: 10
                    color: ekycKit.brandColor
                    font.family: ekycKit.mediumFamily
                    font.pixelSize: 15

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.screenState.press(parent.index)
                    }
                }
            }
        }
    }
}
