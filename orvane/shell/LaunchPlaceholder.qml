import QtQuick

// Stands in for the launch window's content until LaunchView is part of the program.
Rectangle {
    implicitWidth: 666
    implicitHeight: 480
    color: "#222222"
}
