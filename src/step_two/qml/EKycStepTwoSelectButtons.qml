import QtQuick

// The length groups of a search result as a row of tabs; the selected one is filled. A row
// wider than the screen scrolls sideways.
Flickable {
    id: root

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
}
