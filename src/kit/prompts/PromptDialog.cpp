/*
 * Runs a prompt with two answers for a calling screen that is known by its name. The constructor
 * builds the widgets once; setCallerName then looks up that screen's description and fills in
 * caption and text, so it must run before the dialog is shown. setVisible places the dialog over
 * its owner. A button press ends in finish, which hands the answer to the caller and closes, while
 * the check box stores the screen's setting as soon as it is clicked.
 */
#include "PromptDialog.h"

#include "Prompts.h"
#include "window/ChildWindow.h"
#include "window/DialogPlacement.h"
#include "window/ScreenHost.h"
#include "window/Settings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// settingKey is kept as a bare pointer, so the string must outlive the dialog. With the member
// pointer prompt the derived class picks which prompt of a description is shown.
PromptDialog::PromptDialog(QWidget* parent, const char* settingKey, PromptOf prompt, QString designCaption,
                           const QString& okCaption, const QString& cancelCaption, bool withPicture)
    : QDialog(parent), m_settingKey(settingKey), m_designCaption(std::move(designCaption)), m_prompt(prompt)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(m_designCaption);
    setModal(true);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblAddPrompt"));
    m_text->setTextFormat(Qt::PlainText);
    m_showAgain = new QCheckBox(QStringLiteral("Don't show this prompt again."), this);
    m_showAgain->setObjectName(QStringLiteral("chkShowAgain"));
    m_showAgain->setToolTip(
        QStringLiteral("Click here to de-activate this prompt, and prevent it appearing."));
    m_ok = new QPushButton(okCaption, this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(cancelCaption, this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* textRow = new QHBoxLayout;
    if (withPicture) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Picture1"));
        picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
        picture->setAlignment(Qt::AlignTop);
        textRow->addWidget(picture);
    } else {
        m_text->setAlignment(Qt::AlignCenter);
    }
    textRow->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_showAgain);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(textRow);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // This constraint ties the dialog to its size hint, so it resizes when the next caller's text
    // is longer or shorter.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, [this] { finish(Prompts::answerYes); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Prompts::answerNo); });
    // Connected to clicked, not toggled: setCallerName unticks the box from code, which emits no
    // clicked and so stores no setting.
    connect(m_showAgain, &QCheckBox::clicked, this, &PromptDialog::showAgainClicked);
}

// Gives null for an unknown screen and for one without this prompt; otherwise points into the
// description itself, not to a copy.
const ScreenDescription::Prompt* PromptDialog::promptOf(const QString& caller) const
{
    const ScreenDescription* screen = ScreenDescriptions::find(caller);
    if (!screen || !(screen->*m_prompt))
        return nullptr;
    return &*(screen->*m_prompt);
}

QWidget* PromptDialog::opener() const
{
    if (m_callerName.isEmpty())
        return nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->objectName() == m_callerName)
            return w;
    }
    // Opened without its caller as parent: the frame's screen of that name.
    ScreenHost* host = ScreenHost::instance();
    return host ? host->screen(m_callerName) : nullptr;
}

void PromptDialog::setCallerName(const QString& name)
{
    // Set before the text is built, because a linesFor override may call opener(), which searches
    // by this name.
    m_callerName = name;
    m_showAgain->setChecked(false);
    const ScreenDescription::Prompt* prompt = promptOf(name);
    setWindowTitle(prompt ? prompt->caption : m_designCaption);
    m_text->setText(prompt ? linesFor(*prompt).join(QStringLiteral("\r\n")) : QString());
}

void PromptDialog::setVisible(bool visible)
{
    QWidget* owner = parentWidget();
    if (visible && owner && owner->isVisible()) {
        QWidget* ownerFrame = owner;
        // A screen inside an MDI area is framed by its subwindow, so that frame has to be raised
        // and repainted, not the screen widget.
        if (auto* screen = qobject_cast<ChildWindow*>(owner); screen && screen->subWindow()) {
            ownerFrame = screen->subWindow();
            ownerFrame->raise();
        }
        // The screen finishes its layout (a screen that starts adding hides its link grids)
        // and draws it, before the prompt's own event loop holds everything else up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ownerFrame->repaint();
        // Sized to the new text first, so that the centring works with the final size.
        adjustSize();
        centreOnRaisingScreen(this, owner);
    }
    QDialog::setVisible(visible);
}

void PromptDialog::finish(int answer)
{
    // A caller the dialog does not know gets no answer.
    if (promptOf(m_callerName)) {
        // Written before done() ends the event loop, so the caller can read the answer as soon as
        // exec() returns.
        if (QWidget* caller = opener())
            caller->setProperty("PromptAnswer", answer);
    }
    done(answer);
}

void PromptDialog::showAgainClicked(bool ticked)
{
    if (m_callerName.isEmpty())
        return;
    // Stored at once: it holds even when the prompt is then cancelled.
    if (ticked) {
        Settings::save(m_callerName, QLatin1String(m_settingKey), QStringLiteral("N"));
        // With one prompt off, the menu's On mark no longer holds for every screen; the Off mark
        // goes likewise when one is switched on.
        Prompts::clearMenuMark("mnuOn");
    } else {
        Settings::save(m_callerName, QLatin1String(m_settingKey), QStringLiteral("Y"));
        Prompts::clearMenuMark("mnuOff");
    }
}
