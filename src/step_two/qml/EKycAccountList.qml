import QtQuick
import "qrc:/ekyc/components/qml"

// The numbers of the selected length group with their fees and a "Chọn" each; nothing
// without a search result.
Rectangle {
    id: root

    property QtObject screenState
    readonly property real columnWidth: (width - 2) / 3

    visible: screenState.hasAccounts
    implicitHeight: visible ? table.implicitHeight + 2 : 0
    height: implicitHeight
    radius: 6

    Column {
        id: table
        x: 1
        y: 1
        width: root.width - 2

        Row {
            objectName: "stepTwo.accounts.header"
            height: 40

            Repeater {
                model: ["Số tài khoản", "Phí đăng ký", "Lựa chọn"]
                delegate: Text {
                    required property string modelData
                    width: root.columnWidth
                    height: 40
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    color: "#1F2A37"
                    font.family: ekycKit.semiboldFamily
                    font.pixelSize: 13
                }
            }
        }

        Repeater {
            model: root.screenState.shownAccounts
            delegate: Rectangle {
                id: row
                required property var modelData
                readonly property string prefix: "stepTwo.account:" + modelData.accountNumber

                objectName: prefix
                width: table.width
                height: 60
                color: "white"

                Rectangle {
                    width: parent.width
                    height: 1
                    color: "#E5E7EB"
                }

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.columnWidth
                    leftPadding: 8
                    spacing: 6

                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/assets/images/ic_account.png"
                        width: 20
                        height: 20
                    }

                    Text {
                        objectName: row.prefix + ".number"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.accountNumber
                        color: "#1F2A37"
                        font.family: ekycKit.semiboldFamily
                        font.pixelSize: 14
                    }
                }

                Column {
                    x: root.columnWidth
                    width: root.columnWidth
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    Text {
                        objectName: row.prefix + ".fee"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: row.modelData.feeText
                        color: row.modelData.isFree ? ekycKit.brandColor : "#1F2A37"
                        font.family: ekycKit.semiboldFamily
                        font.pixelSize: 13
                    }

                    Text {
                        objectName: row.prefix + ".feeOrigional"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: row.modelData.feeOrigionalText
                        color: "#9CA3AF"
                        font.family: ekycKit.mediumFamily
                        font.pixelSize: 12
                        font.strikeout: true
                    }
                }

                EKycAccountListButton {
                    objectName: row.prefix + ".select"
                    x: 2 * root.columnWidth + (root.columnWidth - width) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    isEnable: row.modelData.isEnable
                    isLoading: row.modelData.isLoading
                    onPressed: root.screenState.selectAccount(row.modelData.accountNumber)
                }
            }
        }
    }

    // The outline lies over the rows, so the last white row cannot paint over its rounded
    // bottom corners.
    Rectangle {
        objectName: "stepTwo.accounts.outline"
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.color: "#D1D5DB"
        border.width: 1
    }
}
