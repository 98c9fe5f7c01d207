import QtQuick
import "qrc:/ekyc/components/qml"

Rectangle {
    property QtObject screenState
    property int selected: 1
    color: "white"

    Column {
        width: parent.width
        spacing: 12

        EKycBanner { width: parent.width }
        EKycDashedSeperator { objectName: "dashes"; width: 335; dashHeight: 1; color: "#C4C4C4" }
        EKycRadio { objectName: "radioOn"; width: parent.width; title: "Nam"; isSelected: true; onTap: screenState.record("radio", "on") }
        EKycRadio { objectName: "radioOff"; width: parent.width; title: "Nữ"; isSelected: false; onTap: screenState.record("radio", "off") }
        EKycDropDownButton {
            objectName: "dropDown"
            width: parent.width
            items: screenState.dropDownItems
            selectedIndex: screenState.dropDownSelected
            onChanged: (index) => screenState.record("dropDown", index)
        }
        EKycLabelInfoCMND { objectName: "placeOfIssue"; label: "Nơi cấp"; value: "Cục Cảnh sát quản lý hành chính về trật tự xã hội" }
    }
}
