import QtQuick

// Five numbered circles for the steps, the step title under them, the back icon at the left.
Column {
    id: root

    property int step: 1
    signal back()

    objectName: "stepIndicator"
    spacing: 12

    Row {
        anchors.horizontalCenter: parent.horizontalCenter

        Repeater {
            model: 5
            delegate: Row {
                required property int index
                readonly property int circle: index + 1

                Rectangle {
                    objectName: "stepConnector" + circle
                    visible: circle > 1
                    width: 32
                    height: 2
                    anchors.verticalCenter: parent.verticalCenter
                    color: ekycKit.stepConnectorColor(root.step, circle, ekycKit.brandColor)
                }
                Rectangle {
                    objectName: "stepCircle" + circle
                    width: 28
                    height: 28
                    radius: 14
                    color: ekycKit.stepCircleColor(root.step, circle, ekycKit.brandColor)

                    Text {
                        anchors.centerIn: parent
                        text: circle
                        color: "white"
                        font.family: ekycKit.semiboldFamily
                        font.pixelSize: 14
                    }
                }
            }
        }
    }

    Item {
        width: root.width
        height: Math.max(title.implicitHeight, 24)

        Image {
            objectName: "stepIndicator.back"
            source: "qrc:/assets/images/ic_back.png"
            width: 24
            height: 24
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter

            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: root.back()
            }
        }

        Text {
            id: title
            objectName: "stepIndicator.title"
            anchors.centerIn: parent
            width: parent.width - 96
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ekycKit.stepTitle(root.step)
            color: ekycKit.brandColor
            font.family: ekycKit.semiboldFamily
            font.pixelSize: 16
        }
    }
}
