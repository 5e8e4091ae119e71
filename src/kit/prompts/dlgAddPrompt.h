#pragma once

#include "PromptDialog.h"

// The guidance prompt before adding a record, and the search's question whether to show
// its hits (reading the opening search's HitCount).
class dlgAddPrompt final : public PromptDialog
{
    Q_OBJECT
public:
    explicit dlgAddPrompt(QWidget* parent);

protected:
    QStringList linesFor(const ScreenDescription::Prompt& prompt) const override;
};
