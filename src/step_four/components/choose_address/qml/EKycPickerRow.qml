import QtQuick
import "qrc:/ekyc/components/qml"

// One picker level: its label, a grey box with the chosen name (or the prompt) and the
// arrow; a tap opens the chooser. The red line shows under it while `isError`.
Column {
    id: root

    property string label
    property string text
    property bool isError: false
    // Keep the error line's height even without an error (rows that stand side by side).
    property bool reserveErrorLine: false
    property bool active: true
    signal tap()

    spacing: 6

    EKycMediumText {
        width: root.width
        text: root.label
        color: "#4B5563"
    }

    Rectangle {
        objectName: root.objectName + ".box"
        width: root.width
        height: 44
        radius: 8
        color: "#F3F4F6"

        Text {
            objectName: root.objectName + ".text"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: arrow.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: root.text
            color: "#1F2A37"
            font.family: ekycKit.mediumFamily
            font.pixelSize: 14
        }

        Image {
            id: arrow
            source: "qrc:/assets/images/ic_arrow_down.png"
            width: 20
            height: 20
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
        }

        MouseArea {
            anchors.fill: parent
            onClicked: if (root.active) root.tap()
        }
    }

    EKycErrorLine {
        objectName: root.objectName + ".error"
        width: root.width
        text: root.isError ? "Vui lòng nhập trường này" : ""
        visible: root.isError || root.reserveErrorLine
        height: root.isError || root.reserveErrorLine ? Math.max(implicitHeight, 16) : 0
    }
}
