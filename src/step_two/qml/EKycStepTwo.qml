import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"

// Step 2: the account number — the phone number, or a special number found by its tail digits.
Rectangle {
    id: page

    property QtObject screenState
    readonly property QtObject notifier: screenState.notifier
    readonly property bool phoneWay: notifier.isPhoneNumberType

    objectName: "EKycStepTwo"
    color: "white"

    // Taps beside the scrolling area (the insets' strips) also take the keyboard focus away.
    EKycTapOutside { focusTarget: page }

    // Inside the safe area: nothing under the status bar or the home indicator.
    Flickable {
        id: flickable
        objectName: "stepTwo.scroll"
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

            EKycBanner {
                width: parent.width
            }

            EKycStepIndicator {
                width: parent.width
                step: 2
                onBack: page.screenState.back()
            }

            Column {
                x: 16
                width: content.width - 32
                spacing: 14

                EKycMediumText {
                    objectName: "stepTwo.intro"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Zabrel tặng bạn 1 số tài khoản như ý: số ngày sinh nhật, số điện thoại"
                }

                Text {
                    objectName: "stepTwo.feeDetails"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Chi tiết biểu phí"
                    padding: 6
                    color: ekycKit.brandColor
                    font.family: ekycKit.semiboldFamily
                    font.pixelSize: 15
                    font.underline: true

                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.screenState.openFeeTable()
                    }
                }

                EKycRadio {
                    objectName: "stepTwo.phoneRadio"
                    width: parent.width
                    isSelected: page.phoneWay
                    title: "Tôi muốn chọn số điện thoại làm số tài khoản"
                    onTap: page.screenState.choosePhoneNumber()
                }

                // Made anew on every change of the step's state, like every field of the flow.
                Repeater {
                    model: [page.notifier.revision]
                    delegate: EKycEditText {
                        objectName: "stepTwo.phone"
                        width: parent.width
                        enabled: false
                        text: page.screenState.phoneNumber
                    }
                }

                EKycRadio {
                    objectName: "stepTwo.tailRadio"
                    width: parent.width
                    isSelected: !page.phoneWay
                    title: "Chọn đuôi số tài khoản mong muốn"
                    onTap: page.screenState.chooseTailNumber()
                }

                // Kept across rebuilds so typing keeps the focus; its text follows the notifier.
                EKycTextInput {
                    id: tailField
                    objectName: "stepTwo.tail"
                    width: parent.width
                    maximumLength: 15
                    inputMethodHints: Qt.ImhDigitsOnly
                    placeholderText: "Ví dụ: 686868"

                    function showStoredDigits() {
                        if (text === page.notifier.tailNumber) return
                        text = page.notifier.tailNumber
                        cursorPosition = text.length
                    }

                    Component.onCompleted: showStoredDigits()
                    onTextEdited: page.screenState.tailNumberEdited(text)
                    onActiveFocusChanged: page.screenState.tailFieldFocusChanged(activeFocus)

                    Connections {
                        target: page.notifier
                        function onChanged() { tailField.showStoredDigits() }
                    }
                }

                EKycMediumText {
                    objectName: "stepTwo.tailHint"
                    width: parent.width
                    color: "#6B7280"
                    fontSize: 13
                    text: "Nhập dãy số từ 3 đến 15 ký tự "
                }

                Column {
                    objectName: "stepTwo.rangeSection"
                    width: parent.width
                    spacing: 8
                    visible: !page.phoneWay

                    EKycMediumText {
                        width: parent.width
                        text: "Chọn độ dài số tài khoản"
                    }

                    EKycDropDownButton {
                        objectName: "stepTwo.range"
                        width: parent.width
                        items: page.notifier.tailNumberTypes
                        selectedIndex: page.notifier.selectedTailNumberType
                        onChanged: (index) => page.screenState.rangeChosen(index)
                    }
                }

                EKycButtonAction {
                    objectName: "stepTwo.submit"
                    width: parent.width
                    text: page.screenState.actionText
                    isLoading: page.notifier.isLoading
                    onPressed: {
                        page.forceActiveFocus()
                        page.screenState.submit()
                    }
                }

                EKycStepTwoSelectButtons {
                    objectName: "stepTwo.tabs"
                    width: parent.width
                    items: page.notifier.selectButtonModels
                    selectedIndex: page.notifier.selectedEKycStepTwoSelectButtonIndex
                    onTap: (model) => page.screenState.selectTab(model.index)
                }

                EKycAccountList {
                    objectName: "stepTwo.accounts"
                    width: parent.width
                    screenState: page.screenState
                }

                Item {
                    width: parent.width
                    height: 40

                    Item {
                        objectName: "stepTwo.decline"
                        anchors.centerIn: parent
                        width: declineRow.implicitWidth
                        height: declineRow.implicitHeight
                        visible: !page.notifier.isLoadingUnselectedAccount

                        Row {
                            id: declineRow
                            spacing: 6

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Tôi không muốn sử dụng số đẹp"
                                color: "#1F2A37"
                                font.family: ekycKit.mediumFamily
                                font.pixelSize: 14
                                font.underline: true
                            }

                            Image {
                                anchors.verticalCenter: parent.verticalCenter
                                source: "qrc:/assets/images/ic_arrow_right.png"
                                width: 20
                                height: 20
                            }
                        }

                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -8
                            onClicked: page.screenState.declineSpecialNumbers()
                        }
                    }

                    BusyIndicator {
                        objectName: "stepTwo.declineProgress"
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        visible: page.notifier.isLoadingUnselectedAccount
                        running: visible
                    }
                }
            }
        }
    }
}
