/*
 * Shows help topics in a text browser beside a tree of contents and keeps the two in step. Tree
 * clicks, the Contents action and outside callers go through showTopic, while links, Back and
 * Forward act in the browser itself; in both cases sourceChanged leads to onSourceChanged, which
 * updates the title and the tree. The constructor creates the tree and browser before the toolbar
 * and contents that use them, and connects the signals once the actions exist.
 */
#include "HelpWindow.h"

#include "Help.h"

#include <QAction>
#include <QFont>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Topic items keep their file name under this role in column 0. Section headings have none, which
// is how the two are told apart.
constexpr int fileRole = Qt::UserRole;

// Reduces "qrc:/help/search.html#x" to "search.html", so a page opened at an anchor still matches
// its contents entry.
QString fileOf(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).fileName();
}

// The platform's own keys for going back or forward, and Alt+arrow on every platform, as
// browsers have it.
QList<QKeySequence> withAltArrow(QKeySequence::StandardKey standard, Qt::Key arrow)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    const QKeySequence altArrow(Qt::ALT | arrow);
    // The platform's list may already hold Alt+arrow; the test keeps it from being listed twice.
    if (!keys.contains(altArrow))
        keys.prepend(altArrow);
    return keys;
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Not a screen of the catalogue: never listed for printing.
    setProperty("tag", QStringLiteral("Ignore"));
    setWindowTitle(QStringLiteral("Tomekeep Help"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/Help.png")));

    auto* splitter = new QSplitter(this);
    m_contents = new QTreeWidget(splitter);
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_contents->setHeaderHidden(true);
    m_browser = new QTextBrowser(splitter);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setSearchPaths({QStringLiteral(":/help")});
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    // Only the topic pane takes up extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 720});
    setCentralWidget(splitter);

    buildToolBar();
    buildContents();

    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::onSourceChanged);
    // The browser reports when its history has a step to go to; the two actions start disabled and
    // follow these signals.
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    // Activation covers the keyboard and clicking covers the mouse. Where one click raises both
    // signals, the second request ends in showTopic because the topic is already shown.
    connect(m_contents, &QTreeWidget::itemActivated, this, &HelpWindow::onContentsItemClicked);
    connect(m_contents, &QTreeWidget::itemClicked, this, &HelpWindow::onContentsItemClicked);

    resize(1000, 680);
}

void HelpWindow::buildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setObjectName(QStringLiteral("helpToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    m_back->setObjectName(QStringLiteral("actBack"));
    m_back->setShortcuts(withAltArrow(QKeySequence::Back, Qt::Key_Left));
    m_back->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);

    m_forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    m_forward->setObjectName(QStringLiteral("actForward"));
    m_forward->setShortcuts(withAltArrow(QKeySequence::Forward, Qt::Key_Right));
    m_forward->setEnabled(false);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);

    m_home = bar->addAction(QIcon(QStringLiteral(":/icons/OpenBook.png")), QStringLiteral("Contents"));
    m_home->setObjectName(QStringLiteral("actContents"));
    connect(m_home, &QAction::triggered, this, [this] { showTopic(Help::topicFile(Help::contentsContext)); });

    // A viewer is dismissed as other viewers are: Esc, or Ctrl+W like a document.
    auto* close = new QAction(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("actClose"));
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    // The action is on no toolbar or menu, so its shortcuts work only because it is added to the
    // window here.
    addAction(close);
}

void HelpWindow::buildContents()
{
    QTreeWidgetItem* section = nullptr;
    for (const Help::Topic& topic : Help::topics()) {
        // Only the latest heading is compared, so the topics of a section must stand together in
        // the list; a section resumed further down would get a second heading.
        if (!section || section->text(0) != topic.section) {
            section = new QTreeWidgetItem(m_contents, {topic.section});
            // Enabled but not selectable: a heading can be folded but not selected.
            section->setFlags(Qt::ItemIsEnabled);
            QFont bold = section->font(0);
            bold.setBold(true);
            section->setFont(0, bold);
            section->setExpanded(true);
        }
        auto* item = new QTreeWidgetItem(section, {topic.title});
        item->setData(0, fileRole, topic.file);
    }
}

void HelpWindow::showTopic(const QString& file)
{
    const QUrl url = Help::topicUrl(file);
    // Showing the topic already shown would only reload it; keep the history clean.
    if (m_browser->source() == url)
        return;
    m_browser->setSource(url);
}

QString HelpWindow::currentTopic() const
{
    return fileOf(m_browser->source());
}

void HelpWindow::onSourceChanged(const QUrl& source)
{
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Tomekeep Help")
                                   : QStringLiteral("Tomekeep Help - ") + title);

    const QString file = fileOf(source);
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        if ((*it)->data(0, fileRole).toString() == file) {
            // This raises neither the click nor the activation signal, so following the browser
            // does not start another load.
            m_contents->setCurrentItem(*it);
            return;
        }
    }
    // A page that is not in the contents must not leave the previous topic marked.
    m_contents->clearSelection();
}

void HelpWindow::onContentsItemClicked(QTreeWidgetItem* item)
{
    const QString file = item->data(0, fileRole).toString();
    if (!file.isEmpty())
        showTopic(file);
}
