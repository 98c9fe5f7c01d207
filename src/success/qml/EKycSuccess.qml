import QtQuick
import "qrc:/ekyc/components/qml"

// The success summary: the opened account, the services, the help link and the way back to the host.
Rectangle {
    id: page

    property QtObject screenState

    objectName: "EKycSuccess"
    color: "white"

    // Taps beside the scrolling area (the insets' strips) also take the keyboard focus away.
    EKycTapOutside { focusTarget: page }

    Flickable {
        id: flickable
        objectName: "success.scroll"
        // Inside the safe area, with the screen's own space above the picture.
        anchors.fill: parent
        anchors.topMargin: safeArea.top + 24
        anchors.bottomMargin: safeArea.bottom
        contentHeight: Math.max(height, content.implicitHeight + 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true  // nothing of it under the status bar or the home indicator

        EKycTapOutside { focusTarget: page }

        Column {
            id: content
            x: 16
            width: parent.width - 32
            spacing: 16

            Image {
                objectName: "success.picture"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                source: "qrc:/assets/images/ic_success.png"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Image {
                    width: 24
                    height: 24
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/assets/images/ic_check_success.png"
                }
                Text {
                    objectName: "success.title"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Đăng ký thành công"
                    color: ekycKit.brandColor
                    font.family: ekycKit.boldFamily
                    font.pixelSize: 18
                    font.bold: true
                }
            }
            EKycMediumText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Thông tin về hợp đồng đã được gửi tới email của bạn"
            }

            Rectangle {
                width: parent.width
                height: rowsColumn.implicitHeight + 32
                radius: 12
                color: "white"
                border.width: 1
                border.color: "#E5E7EB"

                Column {
                    id: rowsColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12

                    Repeater {
                        model: page.screenState.rows
                        delegate: Loader {
                            required property var modelData
                            required property int index
                            width: rowsColumn.width
                            sourceComponent: modelData.separator ? dash : label
                            Component {
                                id: dash
                                EKycDashedSeperator {
                                    width: rowsColumn.width
                                }
                            }
                            Component {
                                id: label
                                EKycLabelInfo {
                                    objectName: "success.row" + index
                                    width: rowsColumn.width
                                    label: modelData.label
                                    value: modelData.value
                                    valueColor: modelData.colour === "brand" ? ekycKit.brandColor
                                              : modelData.colour === "red" ? ekycKit.errorRed : "#1F2A37"
                                }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "success.note"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.RichText
                text: "Lưu ý: Tài khoản số đẹp, dịch vụ ngân hàng điện tử chỉ được mở và kích hoạt sau khi quý khách đăng ký và thanh toán đầy đủ phí mở tài khoản số đẹp."
                      + "<a href=\"help\" style=\"color:" + ekycKit.brandColor + "\"><u> Xem hướng dẫn</u></a>"
                font.family: ekycKit.mediumFamily
                font.pixelSize: 13
                color: "#4B5563"
                onLinkActivated: page.screenState.openSupportLink()
            }

            EKycButtonAction {
                objectName: "success.login"
                width: parent.width
                text: "Đăng nhập Zabrel IXO"
                isEnable: true
                isLoading: false
                onPressed: page.screenState.successReturn()
            }
        }
    }
}
