#pragma once

#include "Env.h"
#include "FixtureService.h"
#include "Network.h"
#include "Preferences.h"
#include "ServiceAddress.h"
#include "Shared.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Points the service client at a fresh fixture service for one test: ORVANE_SERVICE_URL names the
// fixture, settings live in a file of their own, Network starts anew, the build number is 123.
class ServiceTestScope
{
public:
    ServiceTestScope()
    {
        EXPECT_TRUE(service.start());
        qputenv(ServiceAddress::environmentVariable, base().toUtf8());
        m_preferences = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("orvane.conf")));
        Shared<Preferences>::replace(m_preferences.get());
        Shared<Network>::reset();
        Env::shared()->appBuildNumber = 123;
    }
    ~ServiceTestScope()
    {
        Shared<Network>::reset();
        Shared<Preferences>::reset();
        qunsetenv(ServiceAddress::environmentVariable);
    }

    // "http://127.0.0.1:<port>"
    QString base() const { return service.baseUrl().toString(); }
    Preferences &preferences() { return *m_preferences; }

    FixtureService service;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
};
