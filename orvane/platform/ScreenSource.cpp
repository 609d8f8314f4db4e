#include "ScreenSource.h"

#include "QtScreenSource.h"
#include "Shared.h"

ScreenSource *ScreenSource::shared()
{
    return Shared<ScreenSource>::instance([] { return std::make_unique<QtScreenSource>(); });
}
