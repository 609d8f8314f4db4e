#pragma once

#include "ViewRepresentableHost.h"

#include <functional>
#include <memory>
#include <type_traits>

// Puts a view made in C++ (a Qt Quick item type that QML does not make) into a Qt Quick scene
// through a ViewRepresentableHost. An adopting type names its `ViewType`, may make the view itself
// (`makeView()`, by default a plain one) and sets `configure`, which is applied to the view at
// every update. The adopting value outlives the host it filled.
template <typename View>
class ViewRepresentable
{
    static_assert(std::is_base_of_v<QQuickItem, View>, "a ViewRepresentable embeds a Qt Quick item");

public:
    using ViewType = View;

    virtual ~ViewRepresentable() = default;

    // Applied to the embedded view on every update.
    std::function<void(ViewType *)> configure;

    // Makes the view.
    virtual std::unique_ptr<ViewType> makeView() { return std::make_unique<ViewType>(); }

    // The make step: the view from makeView(), hugging its own size at the default high priority
    // (vertically, then horizontally), put into `host`, which runs the update step from then on.
    ViewType *makeItem(ViewRepresentableHost &host)
    {
        std::unique_ptr<ViewType> view = makeView();
        ViewType *made = view.get();
        host.setContentHuggingPriority(ViewRepresentableHost::defaultHighPriority, Qt::Vertical);
        host.setContentHuggingPriority(ViewRepresentableHost::defaultHighPriority, Qt::Horizontal);
        host.setView(std::move(view), [this, made] { updateItem(made); });
        return made;
    }

    // The update step: `configure`, when set, with the view.
    void updateItem(ViewType *view)
    {
        if (configure)
            configure(view);
    }
};
