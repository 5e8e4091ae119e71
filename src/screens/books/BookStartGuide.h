#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Said in plain words on the book screen while the catalogue lacks publishers, authors or
// topics (a new catalogue has only the publisher "UnKnown"): what a book needs, and a button to
// make each kind that is missing. Hidden once there are some of each.
class BookStartGuide final : public QWidget
{
    Q_OBJECT
public:
    explicit BookStartGuide(QWidget* parent);

    // Shown, with its text and buttons, for the kinds that have no rows.
    void showFor(bool noPublishers, bool noAuthors, bool noTopics);

    // "publishers, authors or topics": the missing kinds in words (empty when none).
    static QString missingKinds(bool noPublishers, bool noAuthors, bool noTopics);

signals:
    void newPublisher();
    void newAuthor();
    void newTopic();

private:
    QLabel* m_text = nullptr;
    QPushButton* m_publisher = nullptr;
    QPushButton* m_author = nullptr;
    QPushButton* m_topic = nullptr;
};
