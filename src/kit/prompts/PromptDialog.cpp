#include "PromptDialog.h"

#include "Prompts.h"
#include "window/ChildWindow.h"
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

PromptDialog::PromptDialog(QWidget* parent, const char* settingKey, QString designCaption, QList<Text> texts,
                           const QString& okCaption, const QString& cancelCaption, bool withPicture)
    : QDialog(parent), m_settingKey(settingKey), m_designCaption(std::move(designCaption)),
      m_texts(std::move(texts))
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, [this] { finish(Prompts::answerYes); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Prompts::answerNo); });
    connect(m_showAgain, &QCheckBox::clicked, this, &PromptDialog::showAgainClicked);
}

const PromptDialog::Text* PromptDialog::textOf(const QString& caller) const
{
    for (const Text& text : m_texts) {
        if (text.caller == caller)
            return &text;
    }
    return nullptr;
}

void PromptDialog::setCallerName(const QString& name)
{
    m_callerName = name;
    m_showAgain->setChecked(false);
    const Text* text = textOf(name);
    setWindowTitle(text ? text->caption : m_designCaption);
    m_text->setText(text ? linesFor(*text).join(QStringLiteral("\r\n")) : QString());
}

void PromptDialog::setVisible(bool visible)
{
    QWidget* owner = parentWidget();
    if (visible && owner && owner->isVisible()) {
        QWidget* ownerFrame = owner;
        if (auto* screen = qobject_cast<ChildWindow*>(owner); screen && screen->subWindow()) {
            ownerFrame = screen->subWindow();
            ownerFrame->raise();
        }
        // The screen finishes its layout (a screen that starts adding hides its link grids)
        // and draws it, before the prompt's own event loop holds everything else up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ownerFrame->repaint();
        adjustSize();
        const QRect ownerArea(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        // Centred on the part of the screen in sight, within the desktop.
        QRect place(QPoint(0, 0), frameGeometry().size());
        place.moveCenter(ownerArea.intersected(owner->window()->geometry()).center());
        if (const QScreen* desktop = owner->screen()) {
            const QRect available = desktop->availableGeometry();
            place.moveLeft(
                std::max(available.left(), std::min(place.left(), available.right() - place.width())));
            place.moveTop(
                std::max(available.top(), std::min(place.top(), available.bottom() - place.height())));
        }
        move(place.topLeft());
    }
    QDialog::setVisible(visible);
}

void PromptDialog::finish(int answer)
{
    // A caller the dialog does not know gets no answer.
    if (textOf(m_callerName))
        Prompts::answer(m_callerName, parentWidget(), answer);
    done(answer);
}

void PromptDialog::showAgainClicked(bool ticked)
{
    if (m_callerName.isEmpty())
        return;
    // Stored at once: it holds even when the prompt is then cancelled.
    if (ticked) {
        Settings::save(m_callerName, QLatin1String(m_settingKey), QStringLiteral("N"));
        Prompts::clearMenuMark("mnuOn");
    } else {
        Settings::save(m_callerName, QLatin1String(m_settingKey), QStringLiteral("Y"));
        Prompts::clearMenuMark("mnuOff");
    }
}
