import QtQuick

// Body text in the medium family; size 14, regular, start-aligned unless told otherwise.
Text {
    property real fontSize: 14

    font.family: ekycKit.mediumFamily
    font.pixelSize: fontSize
    color: "#1F2A37"
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft
}
