#pragma once

// Small fixtures of the shell tests; they may move to tests/common once shared.

#include "TestSupport.h"
#include "window/ChildWindow.h"

#include <QMessageBox>
#include <QStringList>

class QTemporaryDir;

// Answers every modal message box and file dialog while it lives, and records what the boxes
// said. Message boxes get the next queued button (else their default, else their first);
// file dialogs get the next queued file (an empty one cancels; none queued cancels).
class DialogAnswerer final
{
public:
    struct Shown
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    void queueButton(QMessageBox::StandardButton button) { m_buttons.append(button); }
    void queueFile(const QString& path) { m_files.append(path); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    void answer(QWidget* modal);

    QList<QMessageBox::StandardButton> m_buttons;
    QStringList m_files;
    QList<Shown> m_shown;
    // Last, so that it stops answering before the queues go.
    TestSupport::ModalAnswerer m_answerer;
};

// A stand-in screen for the command table: counts its hooks, refuses to close on request.
class TestScreen final : public ChildWindow
{
    Q_OBJECT

public:
    explicit TestScreen(const QString& windowName);

    bool allowClose = true;
    int closeChecks = 0;
    int unloads = 0;
    int activations = 0;

protected:
    bool queryClose() override;
    void unload() override { ++unloads; }
    void activate() override { ++activations; }
};

// A new empty catalogue named `catalogueName` at dir/fileName.
QString makeTestCatalogue(const QTemporaryDir& dir, const QString& fileName,
                          const QString& catalogueName = QStringLiteral("Test Collection"));
