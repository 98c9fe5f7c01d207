import QtQuick
import QtWebView
import "qrc:/ekyc/components/qml"

// The applicant's registration form and contract, as the backend renders it, in a web view.
Rectangle {
    id: page

    property QtObject screenState

    objectName: "EKycContract"
    color: "white"

    EKycTapOutside { focusTarget: page }

    // Below the status bar (or notch).
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: safeArea.top + 24
        spacing: 16

        Text {
            objectName: "contract.title"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Thông tin hợp đồng"
            font.family: ekycKit.boldFamily
            font.pixelSize: 17
            font.bold: true
            color: "#1F2A37"
        }

        Rectangle {
            id: box
            objectName: "contract.box"
            width: page.width * 0.9
            height: page.height * 0.7
            border.width: 1
            border.color: "#C4C4C4"
            color: "white"

            // Made once the address is known. Nothing else is drawn over the view: on phones it
            // is a native view above the scene.
            Loader {
                id: viewLoader
                anchors.fill: parent
                anchors.margins: 1
                active: page.screenState.isLoadedContractUrl
                sourceComponent: WebView {
                    objectName: "contract.webView"
                    url: page.screenState.contractUrl
                    Component.onCompleted: page.screenState.watchWebView(this)
                    // The load's status tells success; its error text is set in every case.
                    onLoadingChanged: (request) => {
                        if (request.status === WebView.LoadSucceededStatus) page.screenState.pageLoaded(true, title)
                        else if (request.status === WebView.LoadFailedStatus) page.screenState.pageLoaded(false, "")
                    }
                }
            }

            // The page could not be shown: why, and a way to try again.
            Column {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 16
                visible: page.screenState.problem !== ""

                EKycMediumText {
                    objectName: "contract.problem"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: page.screenState.problem
                }
                EKycButtonAction {
                    objectName: "contract.retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 160
                    visible: page.screenState.canRetry
                    text: "Thử lại"
                    isEnable: true
                    isLoading: false
                    onPressed: page.screenState.retry()
                }
            }
        }

        EKycButtonAction {
            objectName: "contract.agree"
            width: box.width
            text: "Đồng ý"
            isEnable: true
            isLoading: false
            onPressed: page.screenState.agree()
        }
    }
}
