import QtQuick

// The red line under a field; shown only while it has a text.
Text {
    visible: text !== ""
    color: ekycKit.errorRed
    wrapMode: Text.Wrap
    font.family: ekycKit.mediumFamily
    font.pixelSize: 12
}
