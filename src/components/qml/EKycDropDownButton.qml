import QtQuick
import QtQuick.Controls

// Selector over `items` (each with index, title, value); reports the chosen item's index.
// In the look of the flow's fields (the toolkit's own box and list are replaced).
ComboBox {
    id: root

    property var items: []
    property int selectedIndex: 0
    signal changed(var index)

    model: items
    textRole: "title"
    currentIndex: selectedIndex
    font.family: ekycKit.mediumFamily
    font.pixelSize: 14

    implicitHeight: 48

    background: Rectangle {
        objectName: root.objectName + ".box"
        radius: 8
        color: "#F3F4F6"
    }

    contentItem: Text {
        leftPadding: 12
        rightPadding: 40
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.displayText
        font: root.font
        color: "#1F2A37"
    }

    delegate: ItemDelegate {
        id: entry
        required property var modelData
        required property int index
        width: ListView.view ? ListView.view.width : root.width
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            text: entry.modelData.title
            font: root.font
            color: entry.index === root.currentIndex ? ekycKit.brandColor : "#1F2A37"
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle { color: entry.highlighted ? "#F3F4F6" : "white" }
    }

    popup: Popup {
        y: root.height + 4
        width: root.width
        implicitHeight: Math.min(contentItem.implicitHeight + 8, 320)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
        }
        background: Rectangle {
            radius: 8
            color: "white"
            border.color: "#E5E7EB"
            border.width: 1
        }
    }

    indicator: Image {
        objectName: root.objectName + ".arrow"
        source: "qrc:/assets/images/ic_arrow_down.png"
        width: 20
        height: 20
        x: root.width - width - 12
        anchors.verticalCenter: parent.verticalCenter
    }

    onActivated: (position) => {
        root.changed(position >= 0 && position < items.length ? items[position].index : undefined)
        // A pick moves the box's own index and drops the binding: the shown entry is always
        // the parent's selectedIndex, whatever the parent made of the pick.
        currentIndex = Qt.binding(() => root.selectedIndex)
    }
}
