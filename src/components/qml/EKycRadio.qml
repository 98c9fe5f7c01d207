import QtQuick

// A tappable row with a radio icon; the parent decides which one is selected.
Item {
    id: root

    property bool isSelected: false
    property string title
    signal tap()

    implicitHeight: Math.max(icon.height, label.implicitHeight)
    implicitWidth: icon.width + 8 + label.implicitWidth

    Image {
        id: icon
        objectName: root.objectName + ".icon"
        source: ekycKit.radioIcon(root.isSelected)
        width: 24
        height: 24
        anchors.verticalCenter: parent.verticalCenter
    }

    EKycMediumText {
        id: label
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tap()
    }
}
