import QtQuick
import QtQuick.Controls

// Selector over `items` (each with index, title, value); reports the chosen item's index.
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
