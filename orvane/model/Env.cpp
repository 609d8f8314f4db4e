#include "Env.h"

#include "Shared.h"

#include <QByteArray>

Env *Env::shared()
{
    return Shared<Env>::instance();
}

Env::Env()
{
    bool ok = false;
    const double build = QByteArray(ORVANE_BUILD_NUMBER).toDouble(&ok);
    appBuildNumber = ok ? build : -1;
}
