#include "QtPrinters.h"
#include "SpinnerButtonViewModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Mode = SpinnerButtonViewModel::LoopMode;

// One step: set the loading flag, or (-1) let the main queue run.
constexpr int turn = -1;

void run(SpinnerButtonViewModel &model, std::initializer_list<int> steps)
{
    for (int s : steps) {
        if (s == turn)
            QCoreApplication::processEvents();
        else
            model.setIsAnimating(s != 0);
    }
}

} // namespace

TEST(SpinnerButtonViewModel, LoopsWhileLoadingAndPlaysOnceAfter)
{
    const struct { const char *name; std::initializer_list<int> steps; Mode mode; } cases[] = {
        // Made idle (a popover's content made again over a feed at rest): nothing spins.
        {"made idle: at rest", {0, turn}, Mode::PlayOnce},
        {"made loading", {1, turn}, Mode::Loop},
        {"loading ends: the pass plays out", {1, 0, turn}, Mode::PlayOnce},
        {"play once waits for the next turn", {1, 0}, Mode::Loop},
        {"loading starts again: loop at once", {1, 0, turn, 1}, Mode::Loop},
        {"idle, loading, idle", {0, 1, turn, 0, turn}, Mode::PlayOnce},
        // A load that starts again before the queued play-once runs keeps the spinner looping.
        {"restart within one turn", {1, 0, 1, turn}, Mode::Loop},
        {"repeated flag is no change", {1, 1, turn}, Mode::Loop},
    };
    for (const auto &c : cases) {
        SpinnerButtonViewModel model;
        run(model, c.steps);
        EXPECT_EQ(model.loopMode(), c.mode) << c.name;
    }
}

TEST(SpinnerButtonViewModel, ReportsEachModeChangeOnce)
{
    SpinnerButtonViewModel model;
    run(model, {0}); // made idle: at rest
    QSignalSpy spy(&model, &SpinnerButtonViewModel::loopModeChanged);
    run(model, {1, 0, turn, 0, turn, 1, turn});
    EXPECT_EQ(spy.count(), 3); // loop, play once, then loop again
}

TEST(SpinnerButtonViewModel, APendingPlayOnceDiesWithTheButton)
{
    auto model = std::make_unique<SpinnerButtonViewModel>();
    run(*model, {1, 0});
    model.reset();
    QCoreApplication::processEvents(); // must not touch the destroyed model
}
