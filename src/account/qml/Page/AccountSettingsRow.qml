import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// One row of an account card: icon, title, value and accessory.
Item {
    id: row
    property string icon: ""
    property string title: ""
    property string value: ""
    property int accessory: AccountRowAccessory.None
    property bool danger: false
    readonly property color tint: danger ? AccountColor.accountDangerColor : TovrinColor.text

    implicitHeight: Math.max(52, layout.implicitHeight)
    implicitWidth: layout.implicitWidth + 32

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14

        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            TovrinIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: row.icon
                color: row.tint
            }
        }
        Text {
            text: row.title
            textFormat: Text.PlainText
            font: TovrinFont.font(16)
            color: row.tint
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: row.value === ""
            Layout.minimumWidth: Math.min(implicitWidth, 140)
        }
        Item {
            visible: row.value !== ""
            Layout.fillWidth: true
            Layout.minimumWidth: 12
        }
        Text {
            visible: row.value !== ""
            text: row.value
            textFormat: Text.PlainText
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
            maximumLineCount: 1
            elide: Text.ElideMiddle
            horizontalAlignment: Text.AlignRight
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
        }
        TovrinIcon {
            visible: row.accessory === AccountRowAccessory.Chevron || row.accessory === AccountRowAccessory.External
                     || row.accessory === AccountRowAccessory.Menu
            name: row.accessory === AccountRowAccessory.Chevron ? "chevron.right"
                : row.accessory === AccountRowAccessory.External ? "arrow.up.right" : "chevron.up.chevron.down"
            color: TovrinColor.secondaryText
            opacity: 0.7
            Layout.preferredWidth: row.accessory === AccountRowAccessory.Chevron ? 13 : 12
            Layout.preferredHeight: row.accessory === AccountRowAccessory.Chevron ? 13 : 12
        }
        AccountSpinner {
            objectName: "rowProgress"
            visible: row.accessory === AccountRowAccessory.Progress
            color: TovrinColor.secondaryText
            opacity: 0.7
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
    }
}
