import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"

// The full-screen chooser: a back row, a search field and the matching rows.
Rectangle {
    id: page

    property QtObject screenState

    objectName: "EKycSearchableList"
    color: "white"

    // A tap outside the field takes the keyboard focus away.
    EKycTapOutside { focusTarget: page }

    // Inside the safe area: the back row below the status bar, the rows above the home indicator.
    Column {
        id: header
        width: parent.width
        spacing: 12
        topPadding: safeArea.top + 16

        Item {
            objectName: "searchableList.back"
            x: 16
            width: backRow.implicitWidth
            height: 32

            Row {
                id: backRow
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter

                Image {
                    source: "qrc:/assets/images/ic_back.png"
                    width: 24
                    height: 24
                    anchors.verticalCenter: parent.verticalCenter
                }
                EKycMediumText {
                    // Written with a combining dot below.
                    text: "Quay la\u0323i"
                    fontSize: 16
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: page.screenState.back()
            }
        }

        EKycTextInput {
            objectName: "searchableList.search"
            x: 16
            width: page.width - 32
            // Written with combining accents.
            placeholderText: "Ti\u0300m kie\u0302\u0301m"
            onTextEdited: page.screenState.search(text)
        }
    }

    ListView {
        objectName: "searchableList.rows"
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: safeArea.bottom
        width: parent.width
        clip: true
        model: page.screenState.names
        delegate: Item {
            required property int index
            required property string modelData

            objectName: "searchableList.row" + index
            width: ListView.view.width
            height: Math.max(48, label.implicitHeight + 24)

            EKycMediumText {
                id: label
                objectName: "searchableList.rowText" + index
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                text: modelData
                fontSize: 15
            }
            Rectangle {
                x: 16
                width: parent.width - 32
                height: 1
                anchors.bottom: parent.bottom
                color: "#E5E7EB"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.screenState.choose(index)
            }
        }
    }
}
