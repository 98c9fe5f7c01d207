import QtQuick
import "qrc:/ekyc/components/qml"

// Province, district and ward pickers with a detail line. The rows follow `block` (the
// block's own state, which outlives rebuilds); the detail text and the error flags come
// from the parent on every build.
Column {
    id: root

    property QtObject block
    property string address
    property bool isProvinceError: false
    property bool isDistrictError: false
    property bool isWardError: false
    property bool isAddressError: false

    spacing: 12

    EKycPickerRow {
        objectName: root.objectName + ".province"
        width: root.width
        label: "Tỉnh/ Thành phố"
        text: root.block ? root.block.provinceText : ""
        isError: root.isProvinceError
        onTap: if (root.block) root.block.chooseProvince()
    }

    Row {
        width: root.width
        spacing: 12

        EKycPickerRow {
            objectName: root.objectName + ".district"
            width: (root.width - 12) / 2
            label: "Quận huyện"
            text: root.block ? root.block.districtText : ""
            isError: root.isDistrictError
            reserveErrorLine: true
            onTap: if (root.block) root.block.chooseDistrict()
        }

        EKycPickerRow {
            objectName: root.objectName + ".ward"
            width: (root.width - 12) / 2
            label: "Phường xã"
            text: root.block ? root.block.wardText : ""
            isError: root.isWardError
            reserveErrorLine: true
            onTap: if (root.block) root.block.chooseWard()
        }
    }

    Column {
        width: root.width
        spacing: 6

        EKycMediumText {
            width: root.width
            text: "Địa chỉ chi tiết"
            color: "#4B5563"
        }

        EKycTextInput {
            id: detail
            objectName: root.objectName + ".detail"
            width: root.width
            maximumLength: 70
            placeholderText: "Nhập địa chỉ chi tiết"
            showErrorOutline: root.isAddressError && !activeFocus
            Component.onCompleted: text = root.address
            onTextEdited: if (root.block) root.block.addressChanged(text)
            // Also when the field goes with a rebuild; the block then judges the line later.
            onActiveFocusChanged: if (!activeFocus && root.block) root.block.addressFocusLost()
        }

        EKycErrorLine {
            objectName: root.objectName + ".detailError"
            width: root.width
            text: root.isAddressError ? "Vui lòng nhập trường này" : ""
        }
    }
}
