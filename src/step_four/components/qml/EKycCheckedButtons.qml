import QtQuick

// A row of exclusive choice boxes. A tap keeps the choice on the row, then reports the
// item; parents make the row anew on every build, so it starts from their value.
Row {
    id: root

    property var items: []
    property int selectedIndex: -1
    signal changed(var item)

    spacing: 12

    Repeater {
        model: root.items
        delegate: EKycCheckedButton {
            required property int index
            required property var modelData

            objectName: root.objectName + "." + index
            width: (root.width - root.spacing * (root.items.length - 1)) / root.items.length
            model: modelData
            isChecked: modelData.index === root.selectedIndex
            isLast: index === root.items.length - 1
            onTapped: (item) => {
                root.selectedIndex = item.index
                root.changed(item)
            }
        }
    }
}
