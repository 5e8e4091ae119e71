#pragma once

#include <QLatin1String>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

// "New…" where a publisher, author or topic is needed and not there yet: the reference screen
// opens with a new row begun, holding what the user typed in the list; once the user confirms
// it there, `chosen` is given its key, the reference screen closes again (if it was opened for
// this) and `caller` comes back to the front. Cancelled there, nothing is chosen.
namespace NewReferenceRow {

inline constexpr QLatin1String publisherScreen{"frmPublisher"};
inline constexpr QLatin1String authorScreen{"frmAuthor"};
inline constexpr QLatin1String topicScreen{"frmTopic"};

void open(QWidget* caller, const QString& windowName, const QString& typed,
          std::function<void(qint64 key)> chosen);

// The "New…" button of a list, named for a screen reader after what it makes ("New publisher").
QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption,
                        const QString& noun);

} // namespace NewReferenceRow
