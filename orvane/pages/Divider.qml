import QtQuick

// A thin line across the width it is given.
Rectangle {
    implicitHeight: 1
    color: Qt.rgba(1, 1, 1, 0.15)
}
