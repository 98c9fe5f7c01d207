import QtQuick
import "qrc:/ekyc/components/qml"

// Province, district and branch pickers; the chosen branch's address shows below while known.
Column {
    id: root

    property QtObject block
    property bool isBranchError: false

    spacing: 12

    EKycPickerRow {
        objectName: root.objectName + ".province"
        width: root.width
        label: "Tỉnh/ Thành phố"
        text: root.block ? root.block.provinceText : ""
        onTap: if (root.block) root.block.chooseProvince()
    }

    EKycPickerRow {
        objectName: root.objectName + ".district"
        width: root.width
        label: "Quận huyện"
        text: root.block ? root.block.districtText : ""
        reserveErrorLine: true
        onTap: if (root.block) root.block.chooseDistrict()
    }

    EKycPickerRow {
        objectName: root.objectName + ".branch"
        width: root.width
        label: "Chi nhánh"
        text: root.block ? root.block.branchText : ""
        isError: root.isBranchError
        onTap: if (root.block) root.block.chooseBranch()
    }

    Column {
        width: root.width
        spacing: 6
        visible: root.block !== null && root.block.shownAddress !== ""

        EKycMediumText {
            width: root.width
            text: "Địa chỉ chi tiết"
            color: "#4B5563"
        }

        EKycMediumText {
            objectName: root.objectName + ".address"
            width: root.width
            text: root.block ? root.block.shownAddress : ""
        }
    }
}
