#pragma once

#include <QTranslator>

// Resolves the keys of qsTr("ui.key") through the localization tables in the interface language
// (Preferences' currentLanguage). A key that no table holds is left to the other translators, so
// that Qt's own texts keep their translations; in the end it shows as itself.
class LocalizeTranslator : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
