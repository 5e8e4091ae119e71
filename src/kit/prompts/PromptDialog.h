#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

// What the add and delete prompts share: the text label, the "Don't show this prompt
// again." box that switches the prompt off for the calling screen at once, and the two
// buttons that write 6 or 7 into the caller's PromptAnswer before closing.
class PromptDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag)
    Q_PROPERTY(QString CallerName READ callerName WRITE setCallerName)
public:
    // The caption and lines shown for one calling screen.
    struct Text
    {
        QString caller;
        QString caption;
        QStringList lines;
    };

    QString tag() const { return QStringLiteral("Ignore"); }
    QString callerName() const { return m_callerName; }
    // Picks the caption and text for the caller; must be set again before each showing.
    void setCallerName(const QString& name);

    QLabel* textLabel() const { return m_text; }

    // Shown over the screen that asked, centred on it; that screen comes to the front with it.
    void setVisible(bool visible) override;

protected:
    PromptDialog(QWidget* parent, const char* settingKey, QString designCaption, QList<Text> texts,
                 const QString& okCaption, const QString& cancelCaption, bool withPicture);

    // The text of a caller whose lines depend on its state (the search's hit count).
    virtual QStringList linesFor(const Text& text) const { return text.lines; }

private:
    const Text* textOf(const QString& caller) const;
    void finish(int answer);
    void showAgainClicked(bool ticked);

    const char* m_settingKey;
    QString m_designCaption;
    QList<Text> m_texts;
    QString m_callerName;
    QLabel* m_text = nullptr;
    QCheckBox* m_showAgain = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
