/*
 * Puts a line of advice and up to three buttons on the book screen for the kinds of row a
 * catalogue lacks. The caller passes three flags to showFor, which words the text through
 * missingKinds and shows the matching buttons, or hides the whole widget. Clicks are passed on as
 * signals; nothing is created here.
 */
#include "BookStartGuide.h"

#include "window/ButtonColours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

BookStartGuide::BookStartGuide(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraGettingStarted"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblGettingStarted"));
    m_text->setWordWrap(true);
    m_publisher = makeButton(this, QStringLiteral("cmdGuideNewPublisher"), QStringLiteral("New Publisher…"),
                             ButtonRole::Add, QStringLiteral("Click to make a publisher"));
    m_author = makeButton(this, QStringLiteral("cmdGuideNewAuthor"), QStringLiteral("New Author…"),
                          ButtonRole::Add, QStringLiteral("Click to make an author"));
    m_topic = makeButton(this, QStringLiteral("cmdGuideNewTopic"), QStringLiteral("New Topic…"),
                         ButtonRole::Add, QStringLiteral("Click to make a topic"));
    // Signal to signal: the owner decides what each click opens.
    connect(m_publisher, &QPushButton::clicked, this, &BookStartGuide::newPublisher);
    connect(m_author, &QPushButton::clicked, this, &BookStartGuide::newAuthor);
    connect(m_topic, &QPushButton::clicked, this, &BookStartGuide::newTopic);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 4);
    layout->addWidget(m_text, 1);
    for (QPushButton* button : {m_publisher, m_author, m_topic})
        layout->addWidget(button);
    // A child hidden explicitly stays hidden when its parent is shown, so the guide waits for
    // showFor.
    hide();
}

// Keeps a fixed order, whatever is missing.
QString BookStartGuide::missingKinds(bool noPublishers, bool noAuthors, bool noTopics)
{
    QStringList kinds;
    if (noPublishers)
        kinds << QStringLiteral("publishers");
    if (noAuthors)
        kinds << QStringLiteral("authors");
    if (noTopics)
        kinds << QStringLiteral("topics");
    // None gives an empty string, which showFor takes as nothing to say; one gives its bare name.
    if (kinds.size() < 2)
        return kinds.join(QString());
    // The last kind is taken off so that "or" precedes it alone: publishers and topics become
    // "publishers or topics".
    const QString last = kinds.takeLast();
    return kinds.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

void BookStartGuide::showFor(bool noPublishers, bool noAuthors, bool noTopics)
{
    const QString missing = missingKinds(noPublishers, noAuthors, noTopics);
    if (missing.isEmpty()) {
        hide();
        return;
    }
    m_text->setText(QStringLiteral("This catalogue has no %1 yet. A book needs a publisher; its authors "
                                   "and topics are linked to it once it has been added (Confirm Add). "
                                   "Make the ones you need here, or with New… beside the lists.")
                        .arg(missing));
    // Set on every call, because an earlier call may have left other buttons showing.
    m_publisher->setVisible(noPublishers);
    m_author->setVisible(noAuthors);
    m_topic->setVisible(noTopics);
    show();
}
