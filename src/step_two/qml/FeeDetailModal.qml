import QtQuick
import "qrc:/ekyc/components/qml"

// The bank's fee table for special numbers, over a translucent black background.
Rectangle {
    id: page

    property QtObject screenState
    readonly property QtObject notifier: screenState.notifier
    readonly property real columnWidth: (card.width - 2) / 3

    objectName: "FeeDetailModal"
    color: "#B3000000"

    // The layer covers the whole screen; its close and table stay inside the safe area.
    Flickable {
        objectName: "feeDetail.scroll"
        anchors.fill: parent
        anchors.topMargin: safeArea.top
        anchors.bottomMargin: safeArea.bottom
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true  // nothing of it under the status bar or the home indicator

        Column {
            id: content
            x: 16
            y: 24
            width: page.width - 32
            spacing: 12

            Item {
                objectName: "feeDetail.close"
                anchors.right: parent.right
                width: closeRow.implicitWidth
                height: closeRow.implicitHeight

                Row {
                    id: closeRow
                    spacing: 6

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Đóng"
                        color: "white"
                        font.family: ekycKit.semiboldFamily
                        font.pixelSize: 16
                    }

                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/assets/images/ic_close.png"
                        width: 22
                        height: 22
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    onClicked: page.screenState.close()
                }
            }

            Rectangle {
                id: card
                width: parent.width
                height: table.implicitHeight + 2
                radius: 8
                clip: true
                color: "white"

                Column {
                    id: table
                    x: 1
                    y: 1
                    width: card.width - 2

                    Row {
                        objectName: "feeDetail.header"
                        Repeater {
                            model: ["Gói", "Phí đăng ký", "Ví dụ"]
                            delegate: Text {
                                required property string modelData
                                width: page.columnWidth
                                height: 44
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: modelData
                                color: ekycKit.brandColor
                                font.family: ekycKit.semiboldFamily
                                font.pixelSize: 14
                            }
                        }
                    }

                    Repeater {
                        model: page.notifier.rows
                        delegate: Rectangle {
                            id: row
                            required property var modelData
                            required property int index

                            objectName: "feeDetail.row" + index
                            width: table.width
                            height: Math.max(48, examples.implicitHeight + 16)
                            color: modelData.striped ? "#F1F2F4" : "white"

                            Text {
                                objectName: row.objectName + ".package"
                                width: page.columnWidth
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: row.modelData.packageNameDescription
                                color: "#1F2A37"
                                font.family: ekycKit.mediumFamily
                                font.pixelSize: 13
                            }

                            Rectangle {
                                x: page.columnWidth + (page.columnWidth - width) / 2
                                anchors.verticalCenter: parent.verticalCenter
                                width: feeText.implicitWidth + 20
                                height: 26
                                radius: 13
                                color: ekycKit.brandColor

                                Text {
                                    id: feeText
                                    objectName: row.objectName + ".fee"
                                    anchors.centerIn: parent
                                    text: row.modelData.fee
                                    color: "white"
                                    font.family: ekycKit.semiboldFamily
                                    font.pixelSize: 12
                                }
                            }

                            Column {
                                id: examples
                                objectName: row.objectName + ".examples"
                                x: 2 * page.columnWidth
                                width: page.columnWidth
                                anchors.verticalCenter: parent.verticalCenter

                                Repeater {
                                    model: row.modelData.exampleLines
                                    delegate: Text {
                                        required property string modelData
                                        width: examples.width
                                        horizontalAlignment: Text.AlignHCenter
                                        wrapMode: Text.Wrap
                                        text: modelData
                                        color: "#1F2A37"
                                        font.family: ekycKit.mediumFamily
                                        font.pixelSize: 12
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Image {
                objectName: "feeDetail.picture"
                width: parent.width
                fillMode: Image.PreserveAspectFit
                source: "qrc:/assets/images/img_bieuphi.png"
            }
        }
    }
}
