#pragma once

#include <QQuickView>

// The launch window: 666x480, titled "Orvane", not resizable. It is made hidden at start-up and
// nothing shows it.
class LaunchWindow : public QQuickView
{
    Q_OBJECT
public:
    static constexpr QSize contentSize{666, 480};

    explicit LaunchWindow(QQmlEngine *engine);
};
