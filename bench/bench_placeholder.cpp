// Makes photo placeholders (BlurHash images) the way a feed card does, on the calling thread: an
// ordinary 3:2 photo against sizes a service could claim (1 x 300000 and the reverse). Prints
// the median time of each and the ratio of the worst claimed size to the ordinary one; a
// placeholder costs the same few pixels whatever size it is given.
#include "PlaceholderViewModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

double medianMs(double width, double height)
{
    std::vector<double> runs;
    for (int i = 0; i < 21; ++i) {
        PlaceholderViewModel model;
        model.setBlurHash(QStringLiteral("LKO2?U%2Tw=w]~RBVZRi};RPxuwH"));
        QElapsedTimer timer;
        timer.start();
        model.setPhotoWidth(width);
        model.setPhotoHeight(height);
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const double ordinary = medianMs(6000, 4000);
    const double tall = medianMs(1, 300000);
    const double wide = medianMs(300000, 1);
    out << "ordinary 6000 x 4000 photo: " << QString::number(ordinary, 'f', 3) << " ms\n";
    out << "claimed 1 x 300000: " << QString::number(tall, 'f', 3) << " ms\n";
    out << "claimed 300000 x 1: " << QString::number(wide, 'f', 3) << " ms\n";
    out << "ratio worst claimed / ordinary: " << QString::number(std::max(tall, wide) / ordinary, 'f', 2) << '\n';
    return 0;
}
