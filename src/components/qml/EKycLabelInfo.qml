import QtQuick

// A grey label above its value.
Column {
    id: root

    property string label
    property string value
    property color valueColor: "#1F2A37"

    spacing: 4

    EKycMediumText {
        objectName: root.objectName + ".label"
        width: root.width > 0 ? root.width : implicitWidth
        text: root.label
        color: "#6B7280"
        fontSize: 13
    }

    EKycMediumText {
        objectName: root.objectName + ".value"
        width: root.width > 0 ? root.width : implicitWidth
        text: root.value
        color: root.valueColor
    }
}
