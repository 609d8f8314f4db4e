/*
 * Moves web page items between card holders and a hidden keeper. attach reuses the newest kept
 * page with the same key or makes a new one. detach hides the page under the keeper and trims the
 * kept list from its oldest end. m_keys maps each page to its address-and-type key, and m_holders
 * maps each attached page to the connections tying it to its holder. Every URL change of a pooled
 * page is recorded under its key.
 */
#include "WebCardPool.h"

#include "Logging.h"
#include "WebCardAddresses.h"
#include "WebPagePolicy.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>

namespace {
QString keyOf(const QUrl &url, const QString &pageType)
{
    // A fully encoded URL cannot contain a raw newline, so two different address-and-type pairs
    // never share a key.
    return url.toString(QUrl::FullyEncoded) + u'\n' + pageType;
}
} // namespace

WebCardPool::WebCardPool(QObject *parent)
    : QObject(parent)
{
}

void WebCardPool::setKeeper(QQuickItem *keeper)
{
    if (m_keeper == keeper)
        return;
    m_keeper = keeper;
    emit keeperChanged();
}

WebCardAddresses *WebCardPool::addresses() const
{
    return m_addresses;
}

void WebCardPool::setAddresses(WebCardAddresses *addresses)
{
    if (m_addresses == addresses)
        return;
    m_addresses = addresses;
    emit addressesChanged();
}

QQuickItem *WebCardPool::attach(QQuickItem *holder, const QUrl &url, const QString &pageType)
{
    // Without a keeper there would be nowhere to put the page when it is detached, so nothing is
    // made.
    if (!holder || !m_keeper)
        return nullptr;
    const QString key = keyOf(url, pageType);
    QQuickItem *page = nullptr;
    // The search runs from the newest end, so the most recently kept match is reused. An entry
    // whose page was destroyed while kept is skipped and left in the list.
    for (qsizetype i = m_kept.size() - 1; i >= 0; --i) {
        if (m_kept.at(i).key == key && m_kept.at(i).page) {
            page = m_kept.takeAt(i).page;
            emit keptCountChanged();
            break;
        }
    }
    if (!page)
        page = makePage(m_addresses ? m_addresses->address(key, url) : url, pageType);
    if (!page)
        return nullptr;
    m_keys.insert(page, key);
    page->setParentItem(holder);
    page->setSize(holder->size());
    page->setVisible(true);
    QPointer<QQuickItem> kept(page);
    auto resize = [holder, kept] {
        if (kept)
            kept->setSize(holder->size());
    };
    // These connections are dropped in detach, so a kept page stops following its old holder's
    // size and end.
    m_holders[page] = {
        connect(holder, &QQuickItem::widthChanged, page, resize),
        connect(holder, &QQuickItem::heightChanged, page, resize),
        // The card may go without saying so (a view dropping its delegate): keep the page then too.
        connect(holder, &QObject::destroyed, this, [this, kept] {
            if (kept)
                detach(kept);
        }),
    };
    return page;
}

void WebCardPool::detach(QQuickItem *page)
{
    // A page that is not attached (already kept, or unknown) is ignored, so a second detach does
    // nothing.
    if (!page || !m_holders.contains(page))
        return;
    for (const auto &c : m_holders.take(page))
        disconnect(c);
    if (!m_keeper) {
        // With the keeper gone the page cannot be kept, so it is deleted instead.
        page->deleteLater();
        return;
    }
    page->setVisible(false);
    page->setParentItem(m_keeper);
    m_kept.append({m_keys.value(page), page});
    // Trims to keptPages entries from the front, so a fourth kept page drops the oldest. Entries
    // whose page is already gone still count until they are trimmed.
    while (m_kept.size() > keptPages) {
        const Kept oldest = m_kept.takeFirst();
        if (oldest.page) {
            m_keys.remove(oldest.page);
            oldest.page->deleteLater();
        }
    }
    emit keptCountChanged();
}

QQuickItem *WebCardPool::makePage(const QUrl &url, const QString &pageType)
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    QQmlComponent component(engine);
    // The page is built from inline QML. The URL only names the component for relative imports and
    // error messages.
    component.setData("import Orvane.Feed\nWebPageView {}\n", QUrl(QStringLiteral("qrc:/orvane/WebCardPage.qml")));
    QObject *object = component.createWithInitialProperties({{QStringLiteral("pageUrl"), url},
                                                             {QStringLiteral("pageType"), pageType}},
                                                            qmlContext(this));
    auto *page = qobject_cast<QQuickItem *>(object);
    if (!page) {
        qCWarning(lcUi).noquote() << "web card: cannot make its page:" << component.errorString();
        delete object;
        return nullptr;
    }
    // The keeper owns every page, shown or kept; it goes with the feed page.
    QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
    page->setParent(m_keeper);
    // Every address the page goes to is noted: links and redirects inside the card included.
    QQmlProperty(page, QStringLiteral("url")).connectNotifySignal(this, SLOT(pageMoved()));
    return page;
}

void WebCardPool::pageMoved()
{
    auto *page = qobject_cast<QQuickItem *>(sender());
    const QString key = m_keys.value(page);
    const QUrl url = page ? page->property("url").toUrl() : QUrl();
    // A page made for a card has its key from then on; only what a card may show is noted.
    if (m_addresses && !key.isEmpty() && WebPagePolicy::mayShow(url))
        m_addresses->setAddress(key, url);
}
