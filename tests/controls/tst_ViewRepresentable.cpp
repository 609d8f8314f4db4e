#include "QtPrinters.h"
#include "ViewRepresentable.h"

#include <gtest/gtest.h>

namespace {

// A view type with a size of its own, made with no arguments.
class Swatch : public QQuickItem
{
public:
    Swatch() { setImplicitSize(30, 10); }
};

// Adopts every default.
struct SwatchView : ViewRepresentable<Swatch>
{
};

} // namespace

// Without a make step of its own an adopting type embeds a plain view, which keeps to its own size
// in both orientations (centred in a larger host), and `configure` reaches that view at every
// update.
TEST(ViewRepresentable, DefaultsThroughAnAdoptingType)
{
    ViewRepresentableHost host;
    host.setSize({100, 50});
    SwatchView adopting;
    QList<Swatch *> configured;
    adopting.configure = [&](Swatch *view) { configured << view; };

    Swatch *view = adopting.makeItem(host);
    ASSERT_TRUE(view);
    EXPECT_EQ(host.view(), view);
    EXPECT_EQ(view->parentItem(), &host);
    for (const Qt::Orientation o : {Qt::Vertical, Qt::Horizontal})
        EXPECT_EQ(host.contentHuggingPriority(o), ViewRepresentableHost::defaultHighPriority) << o;
    EXPECT_EQ(QRectF(view->position(), view->size()), QRectF(35, 20, 30, 10));
    EXPECT_EQ(QSizeF(host.implicitWidth(), host.implicitHeight()), QSizeF(30, 10));

    host.updateView();
    EXPECT_EQ(configured, (QList<Swatch *>{view, view})) << "once when made, once for the update";
}
