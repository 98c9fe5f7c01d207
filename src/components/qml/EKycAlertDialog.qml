import QtQuick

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
            objectName: "alertDialog.title"
            width: parent.width
            text: root.screenState.title
            font.family: ekycKit.boldFamily
            font.pixelSize: 18
            color: "#1F2A37"
        }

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

        Row {
            anchors.right: parent.right
            spacing: 8

            Repeater {
                model: root.screenState.buttons
                delegate: Text {
                    required property string modelData
                    required property int index
                    objectName: "alertDialog.button:" + modelData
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
