import QtQuick

// The length groups of a search result as a row of tabs; the selected one is filled. A row
// wider than the screen scrolls sideways, and a fading edge with an arrow shows that more
// tabs lie that way.
Flickable {
    id: root

    readonly property bool moreToTheRight: contentWidth > width + 1 && contentX + width < contentWidth - 1
    readonly property bool moreToTheLeft: contentX > 1

    property var items: []
    property int selectedIndex: 0
    signal tap(var model)

    implicitHeight: items.length > 0 ? row.implicitHeight : 0
    height: implicitHeight
    visible: items.length > 0
    contentWidth: row.implicitWidth
    contentHeight: row.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        spacing: 8

        Repeater {
            model: root.items
            delegate: Item {
                id: tab
                required property var modelData
                readonly property bool selected: modelData.index === root.selectedIndex

                width: selected ? filled.implicitWidth : outlined.implicitWidth
                height: filled.implicitHeight

                EKycStepTwoSelectButtonAction {
                    id: filled
                    objectName: "stepTwo.tab:" + tab.modelData.title
                    visible: tab.selected
                    text: tab.modelData.title
                    onPressed: root.tap(tab.modelData)
                }

                EKycStepTwoSelectButtonActionNoBg {
                    id: outlined
                    objectName: "stepTwo.tab:" + tab.modelData.title
                    visible: !tab.selected
                    text: tab.modelData.title
                    onPressed: root.tap(tab.modelData)
                }
            }
        }
    }

    // Drawn over the row, fixed to the view (outside the moving content).
    Rectangle {
        objectName: "stepTwo.tabsMoreRight"
        parent: root
        anchors.right: parent.right
        width: 40
        height: root.height
        visible: root.moreToTheRight
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#00FFFFFF" }
            GradientStop { position: 0.6; color: "#FFFFFFFF" }
        }
        Image {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: "qrc:/assets/images/ic_arrow_right.png"
        }
    }
    Rectangle {
        objectName: "stepTwo.tabsMoreLeft"
        parent: root
        anchors.left: parent.left
        width: 24
        height: root.height
        visible: root.moreToTheLeft
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#FFFFFFFF" }
            GradientStop { position: 1.0; color: "#00FFFFFF" }
        }
    }
}
