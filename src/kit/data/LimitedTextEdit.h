#pragma once

#include <QPlainTextEdit>

// A multi-line text box with a typing limit, as a single-line box's maximum length: typing or
// pasting stops at `limit` characters. A longer text given to it (a stored value, say a
// converted memo) is shown whole and stays whole until the user changes it; only what the user
// adds is held to the limit.
class LimitedTextEdit final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LimitedTextEdit(int limit, QWidget* parent = nullptr);

    int limit() const { return m_limit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // How many characters may still be added in place of the selection.
    qsizetype room() const;

    int m_limit;
};
