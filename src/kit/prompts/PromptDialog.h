#pragma once

#include "window/ScreenDescription.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

// What the add and delete prompts share: the text label, the "Don't show this prompt
// again." box that switches the prompt off for the calling screen at once, and the two
// buttons that write 6 or 7 into the caller's PromptAnswer before closing. The caller is the
// dialog's opener: its parent (or a parent of that) whose window name is CallerName, else the
// frame's screen of that name. The caption and lines come from the caller's description.
class PromptDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag)
    Q_PROPERTY(QString CallerName READ callerName WRITE setCallerName)
public:
    QString tag() const { return QStringLiteral("Ignore"); }
    QString callerName() const { return m_callerName; }
    // Picks the caption and text for the caller; must be set again before each showing.
    void setCallerName(const QString& name);

    QLabel* textLabel() const { return m_text; }

    // Shown over the screen that asked, centred on it; that screen comes to the front with it.
    void setVisible(bool visible) override;

protected:
    // Which prompt of a screen description the dialog shows.
    using PromptOf = std::optional<ScreenDescription::Prompt> ScreenDescription::*;

    PromptDialog(QWidget* parent, const char* settingKey, PromptOf prompt, QString designCaption,
                 const QString& okCaption, const QString& cancelCaption, bool withPicture);

    // The lines for a caller whose text depends on its state (the search's hit count).
    virtual QStringList linesFor(const ScreenDescription::Prompt& prompt) const { return prompt.lines; }
    // The screen that opened the dialog, null when it has none of that name.
    QWidget* opener() const;

private:
    const ScreenDescription::Prompt* promptOf(const QString& caller) const;
    void finish(int answer);
    void showAgainClicked(bool ticked);

    const char* m_settingKey;
    QString m_designCaption;
    PromptOf m_prompt;
    QString m_callerName;
    QLabel* m_text = nullptr;
    QCheckBox* m_showAgain = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
