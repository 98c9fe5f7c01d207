import QtQuick

// Content of the toast sheet: the message centred in white on a translucent box.
Item {
    id: root

    property QtObject screenState
    property string message
    property bool error: false

    objectName: "toast"
    implicitHeight: box.height + 48

    Rectangle {
        id: box
        objectName: "toast.box"
        anchors.centerIn: parent
        width: parent.width - 32
        height: text.implicitHeight + 32
        radius: 8
        color: ekycKit.toastColor(root.error)

        Text {
            id: text
            objectName: "toast.message"
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.message
            color: "white"
            font.family: ekycKit.mediumFamily
            font.pixelSize: 14
        }
    }
}
