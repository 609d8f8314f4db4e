pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Feed
import Qt.labs.lottieqt

// The black round refresh button of a photo feed: a 32-point circle with the "3loading" animation
// (44 points, not clipped) over it, looping while `isAnimating` (the feed's loading flag) and
// finishing its pass once loading ends. The feed handles `tapped`.
Item {
    id: root

    required property bool isAnimating

    signal tapped()

    implicitWidth: 32
    implicitHeight: 32

    SpinnerButtonViewModel {
        id: viewModel
        isAnimating: root.isAnimating
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "black"
    }

    LottieAnimation {
        id: animation
        objectName: "animation"
        anchors.centerIn: parent
        width: 44
        height: 44
        source: Bundle.animation("3loading")
        // The drawing has 30 frames a second; it plays at 1.5 times its speed.
        frameRate: 45
        // A button made over an idle feed plays one pass and rests, as an earlier one did once
        // its feed stopped loading.
        autoPlay: true
        loops: viewModel.loopMode === SpinnerButtonViewModel.Loop ? LottieAnimation.Infinite : 1
    }

    Connections {
        target: viewModel
        // A finished single pass has stopped the player: looping again starts it anew.
        function onLoopModeChanged() {
            if (viewModel.loopMode === SpinnerButtonViewModel.Loop)
                animation.play();
        }
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
