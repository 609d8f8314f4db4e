import QtQuick
import QtQuick.Controls.Basic
import Orvane.Controls

// A pop-up menu of texts in the popover's dark look. It shows the row `selectedIndex` (none for
// -1) as its owner binds it; choosing a row emits `chosen` and leaves storing the choice to the
// owner, whose binding then selects the row.
ComboBox {
    id: control

    property int selectedIndex: -1

    signal chosen(int index)

    currentIndex: selectedIndex
    implicitHeight: 24
    font.pixelSize: 12
    onActivated: index => {
        control.chosen(index);
        control.currentIndex = Qt.binding(() => control.selectedIndex);
    }

    palette.button: "#3a3f4a"
    palette.buttonText: Theme.text
    palette.window: "#2f3540"
    palette.base: "#2f3540"
    palette.text: Theme.text
    palette.windowText: Theme.text
    palette.highlight: Theme.blue
    palette.highlightedText: Theme.text
    palette.mid: "#4a505c"
    palette.light: "#4a505c"
    palette.dark: Theme.text
}
