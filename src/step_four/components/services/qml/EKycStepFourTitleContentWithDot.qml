import QtQuick
import "qrc:/ekyc/components/qml"

// "• title (*)" with the value in bold on the right.
Item {
    id: root
    property string title
    property string content
    property bool isRequired: false
    property bool hideDot: false

    implicitHeight: Math.max(label.implicitHeight, value.implicitHeight)

    Text {
        id: label
        width: root.width * 0.5
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        text: (root.hideDot ? "" : "<b>•</b> ") + root.title.replace(/\n/g, "<br>")
              + (root.isRequired ? "<font color=\"#E10700\"> (*)</font>" : "")
        color: "#4B5563"
        font.family: ekycKit.mediumFamily
        font.pixelSize: 14
    }
    Text {
        id: value
        objectName: root.objectName + ".value"
        anchors.right: parent.right
        width: root.width * 0.5 - 8
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        text: root.content
        color: "#1F2A37"
        font.family: ekycKit.boldFamily
        font.pixelSize: 14
        font.bold: true
    }
}
