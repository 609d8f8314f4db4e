/*
 * Stores the last address for each card key, and a new address replaces the earlier one.
 */
#include "WebCardAddresses.h"

WebCardAddresses::WebCardAddresses(QObject *parent)
    : QObject(parent)
{
}

void WebCardAddresses::setAddress(const QString &card, const QUrl &address)
{
    m_addresses.insert(card, address);
}
