#pragma once

#include "PromptDialog.h"

// The confirmation prompt before deleting a book, author, topic or publisher.
class dlgDelPrompt final : public PromptDialog
{
    Q_OBJECT
public:
    explicit dlgDelPrompt(QWidget* parent);
};
