#include "dlgDelPrompt.h"

#include "Prompts.h"

namespace {

QList<PromptDialog::Text> deleteTexts()
{
    auto referenceLines = [](const QString& what) {
        return QStringList{QStringLiteral("Are you sure you wish to delete this %1, ").arg(what),
                           QStringLiteral("it will also delete the links to any books "),
                           QStringLiteral("that are classified against this %1?").arg(what)};
    };
    return {
        {QStringLiteral("frmBookMaintenance"),
         QStringLiteral("Delete Book"),
         {QStringLiteral("Delete will remove connections with the associated topics and "),
          QStringLiteral("authors, and remove the current book. Are you sure you wish to "),
          QStringLiteral("continue")}},
        {QStringLiteral("frmAuthor"), QStringLiteral("Delete Author"),
         referenceLines(QStringLiteral("author"))},
        {QStringLiteral("frmTopic"), QStringLiteral("Delete Topic"), referenceLines(QStringLiteral("topic"))},
        {QStringLiteral("frmPublisher"), QStringLiteral("Delete Publisher"),
         referenceLines(QStringLiteral("Publisher"))},
    };
}

} // namespace

dlgDelPrompt::dlgDelPrompt(QWidget* parent)
    : PromptDialog(parent, Prompts::deleteKey, QStringLiteral("Dialog Caption"), deleteTexts(),
                   QStringLiteral("Yes"), QStringLiteral("No"), false)
{
    setObjectName(QStringLiteral("dlgDelPrompt"));
}
