import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"
import "qrc:/ekyc/step_four/components/qml"
import "qrc:/ekyc/step_four/components/choose_address/qml"

// Step 4.1: gender, United States person, permanent and current address, purpose.
Rectangle {
    id: page

    property QtObject screenState
    readonly property QtObject notifier: screenState.notifier
    readonly property bool loaded: notifier.isLoadedFourPointOne

    objectName: "EKycStepFourPointOne"
    color: "white"

    // Taps beside the scrolling area (the insets' strips) also take the keyboard focus away.
    EKycTapOutside { focusTarget: page }

    // Inside the safe area: nothing under the status bar or the home indicator.
    Flickable {
        id: flickable
        objectName: "stepFourOne.scroll"
        anchors.fill: parent
        anchors.topMargin: safeArea.top
        anchors.bottomMargin: safeArea.bottom
        contentHeight: Math.max(height, content.implicitHeight + 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true  // nothing of it under the status bar or the home indicator

        // A tap outside the fields takes the keyboard focus away.
        EKycTapOutside { focusTarget: page }

        Column {
            id: content
            width: parent.width
            spacing: 16

            EKycStepIndicator {
                id: indicator
                width: parent.width
                step: 4
                onBack: page.screenState.back()
            }

            // Made anew whenever the step's state changes, so every row shows its current value.
            Repeater {
                model: [page.notifier.revision]
                delegate: Column {
                    x: 16
                    width: content.width - 32
                    spacing: 14

                    EKycMediumText {
                        text: "4.1   Thông tin bổ sung"
                        fontSize: 16
                        font.family: ekycKit.semiboldFamily
                    }

                    EKycStepFourTitleText {
                        width: parent.width
                        text: "I. Thông tin bổ sung"
                    }

                    EKycMediumText {
                        text: "Giới tính"
                    }
                    EKycCheckedButtons {
                        objectName: "stepFourOne.gender"
                        width: parent.width
                        items: page.screenState.genderItems
                        selectedIndex: page.screenState.genderIndex
                        onChanged: (item) => page.screenState.chooseGender(item.tag)
                    }
                    EKycErrorLine {
                        objectName: "stepFourOne.genderError"
                        width: parent.width
                        text: page.notifier.errorGender ? "Vui lòng nhập trường này" : ""
                    }

                    EKycMediumText {
                        width: parent.width
                        text: "Là công dân Hoa Kỳ, có thẻ thường trú nhân tại Hoa Kỳ (Thẻ Xanh) hoặc là cá nhân cư trú tại Hoa Kỳ?"
                    }
                    EKycCheckedButtons {
                        objectName: "stepFourOne.usCitizen"
                        width: parent.width
                        items: page.screenState.usCitizenItems
                        selectedIndex: page.screenState.usCitizenIndex
                        onChanged: (item) => page.screenState.chooseUsCitizen(item.tag)
                    }

                    EKycStepFourTitleText {
                        width: parent.width
                        text: "II. Thông tin địa chỉ"
                    }

                    EKycMediumText {
                        text: "1. Địa chỉ thường trú"
                        font.family: ekycKit.boldFamily
                        font.bold: true
                    }
                    EKycChooseAddressLoading {
                        objectName: "stepFourOne.permanentLoading"
                        width: parent.width
                        visible: !page.screenState.permanentAddress
                    }
                    EKycChooseAddress {
                        objectName: "stepFourOne.permanent"
                        width: parent.width
                        visible: !!page.screenState.permanentAddress
                        block: page.screenState.permanentAddress
                        address: page.screenState.permanentStreet
                        isAddressError: page.notifier.residentalFourPointOneAddressError
                    }

                    EKycMediumText {
                        text: "2. Địa chỉ nơi ở hiện tại"
                        font.family: ekycKit.boldFamily
                        font.bold: true
                    }
                    Item {
                        objectName: "stepFourOne.useSameAddress"
                        width: parent.width
                        height: Math.max(24, sameLabel.implicitHeight)

                        Image {
                            id: checkBox
                            objectName: "stepFourOne.useSameAddress.icon"
                            width: 24
                            height: 24
                            anchors.verticalCenter: parent.verticalCenter
                            source: page.notifier.usePermantAddressAsCurrentAddress
                                    ? "qrc:/assets/images/ic_checkbox_checked.png"
                                    : "qrc:/assets/images/ic_checkbox_unchecked.png"
                        }
                        EKycMediumText {
                            id: sameLabel
                            anchors.left: checkBox.right
                            anchors.leftMargin: 8
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Sử dụng địa chỉ thường trú làm địa chỉ hiện tại"
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: page.screenState.toggleUsePermanentAddress()
                        }
                    }
                    EKycChooseAddress {
                        objectName: "stepFourOne.current"
                        width: parent.width
                        visible: !!page.screenState.currentAddress
                        block: page.screenState.currentAddress
                        address: page.screenState.currentStreet
                        isAddressError: page.notifier.currentFourPointOneAddressError
                    }

                    EKycStepFourTitleText {
                        width: parent.width
                        text: "III. Thông tin giao dịch"
                    }
                    EKycMediumText {
                        text: "Mục đích sử dụng tài khoản Zabrel"
                    }
                    EKycDropDownButton {
                        objectName: "stepFourOne.purpose"
                        width: parent.width
                        items: page.screenState.purposeItems
                        selectedIndex: page.notifier.selectedUsesIndex
                        onChanged: (index) => page.screenState.choosePurpose(index)
                    }
                }
            }

            EKycButtonAction {
                objectName: "stepFourOne.submit"
                x: 16
                width: parent.width - 32
                text: "Tiếp tục"
                isEnable: page.loaded
                isLoading: page.notifier.isLoading
                onPressed: page.screenState.submit()
            }
        }
    }

    // The loader overlay over the content; the step indicator's back stays reachable.
    Rectangle {
        objectName: "stepFourOne.loader"
        visible: page.screenState.overlayShown
        x: 0
        y: flickable.y + indicator.y + indicator.height + 8
        width: page.width
        height: page.height - y
        color: "#B3FFFFFF"

        MouseArea {
            anchors.fill: parent  // takes the taps meant for the content below
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: !page.screenState.loadFailed
            running: visible
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 16
            visible: page.screenState.loadFailed

            EKycMediumText {
                objectName: "stepFourOne.loadError"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Đã có lỗi xảy ra vui lòng thử lại sau"
            }
            EKycButtonAction {
                objectName: "stepFourOne.retry"
                width: parent.width
                text: "Thử lại"
                onPressed: page.screenState.reload()
            }
        }
    }
}
