#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The interface language for views: `language` follows Preferences' currentLanguage and notifies
// when it changes; `languages` are the ones the program has tables for.
class L10n : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QStringList languages READ languages CONSTANT)

public:
    static L10n *shared();
    static L10n *create(QQmlEngine *, QJSEngine *);

    QString language() const;
    void setLanguage(const QString &language);
    QStringList languages() const;

    Q_INVOKABLE QString text(const QString &key) const;

signals:
    void languageChanged();

private:
    // Not default-constructible from outside: QML would otherwise make its own instance instead
    // of asking create() for the shared one.
    L10n();
};
