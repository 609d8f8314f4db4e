#pragma once

#include <QWidget>

// The title row of the status menu: the product name in "Lexend-Regular" at 18 points, 15 points
// in from the sides, 12 from the top and 15 from the bottom. A click on it is `clicked`.
class MenuTitleItemView : public QWidget
{
    Q_OBJECT
public:
    explicit MenuTitleItemView(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
