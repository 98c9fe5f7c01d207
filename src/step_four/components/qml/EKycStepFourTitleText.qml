import QtQuick

// A section heading of step 4.
Text {
    color: ekycKit.brandColor
    font.family: ekycKit.boldFamily
    font.pixelSize: 16
    font.bold: true
    horizontalAlignment: Text.AlignLeft
    wrapMode: Text.Wrap
}
