#pragma once

#include "FoldingCardViewModel.h"

#include <QtQml/qqmlregistration.h>

// The notch card: its fold (see FoldingCardViewModel; the title option hides the notch), and the
// two notch options' reactions. A switch by the user stores the option and has the engine set the
// current pictures again at once (once per switch); switching the title option on unfolds the
// card, switching it off folds it.
class NotchPreferencesViewModel : public FoldingCardViewModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit NotchPreferencesViewModel(QObject *parent = nullptr);

    Q_INVOKABLE void switchMakeTheNotchDisappear(bool on);
    Q_INVOKABLE void switchEnableOnMacBookScreenOnly(bool on);
};
