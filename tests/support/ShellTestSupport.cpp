/*
 * Answers modal message boxes and file dialogs for a test from queued replies, and keeps what each
 * box said. The answering runs in a handler that the ModalAnswerer's timer calls while the dialog
 * blocks the test. A child window with counted close checks and a helper that makes a new
 * catalogue file complete the set.
 */
#include "ShellTestSupport.h"

#include "TestSupport.h"
#include "store/Schema.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

DialogAnswerer::DialogAnswerer() : m_answerer([this](QWidget* modal) { answer(modal); }) {}

QStringList DialogAnswerer::texts() const
{
    QStringList texts;
    for (const Shown& box : m_shown)
        texts.append(box.text);
    return texts;
}

void DialogAnswerer::answer(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        m_shown.append({box->windowTitle(), box->text(), box->icon()});
        QAbstractButton* button = nullptr;
        // A queued button is used up even when this box lacks it; button() then gives null and the
        // default button is tried next.
        if (!m_buttons.isEmpty())
            button = box->button(m_buttons.takeFirst());
        if (!button)
            button = box->defaultButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().constFirst();
        if (button)
            button->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        const QString file = m_files.isEmpty() ? QString() : m_files.takeFirst();
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        TestSupport::acceptFileDialog(dialog, file);
    }
}

TestScreen::TestScreen(const QString& windowName)
    : ChildWindow(windowName, windowName + QStringLiteral(" caption"))
{
    resize(300, 200);
}

bool TestScreen::queryClose()
{
    ++closeChecks;
    return allowClose;
}

QString makeTestCatalogue(const QTemporaryDir& dir, const QString& fileName, const QString& catalogueName)
{
    const QString path = dir.filePath(fileName);
    Schema::createCatalogue(path, catalogueName);
    return path;
}
