#pragma once

class QUrl;

// The rule for a web address, kept here so that everything down to the core (analytics) applies
// the same one: a valid http or https address with a non-empty host. platform/WebAddress is
// built on it for every address that comes from outside.
namespace WebAddressRule {

bool holds(const QUrl &url);

} // namespace WebAddressRule
