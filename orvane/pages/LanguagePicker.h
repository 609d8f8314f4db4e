#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The interface-language picker of the settings page and of the launch window: one row per
// language the program has tables for, each named by "language.<code>" in the language chosen now
// (so the names follow the choice), the choice stored in Preferences' currentLanguage. Choosing a
// language other than the current one stores it and starts the language change; choosing the
// current one does nothing.
class LanguagePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList codes READ codes CONSTANT)
    Q_PROPERTY(QStringList names READ names NOTIFY languageChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY languageChanged)

public:
    explicit LanguagePicker(QObject *parent = nullptr);

    QStringList codes() const { return m_codes; }
    QStringList names() const;
    // The row of the stored language; -1 when it has none.
    int currentIndex() const;

    // The user chose a row.
    Q_INVOKABLE void choose(int index);

    // The codes offered: the languages with tables, without the base table.
    static QStringList languageCodes();

signals:
    void languageChanged();

private:
    QStringList m_codes;
};
