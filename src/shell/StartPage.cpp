/*
 * Lays out a centred card of buttons on the document area and keeps it as large as that area. The
 * buttons own no behaviour: they trigger the actions, open the menu or call the function handed
 * over in Commands, and a null action or menu leaves its button out. The constructor builds the
 * fixed part and an empty box for recent catalogues, which showRecent() fills again at each call.
 * An event filter on the parent area passes its size changes on to the page.
 */
#include "StartPage.h"

#include <QAction>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Number 1 and the path /home/books/Tomekeep2000.mdb give "&1  books
// /home/books/Tomekeep2000.mdb", where the ampersand makes Alt+1 press the button. Folder and path
// go in through one arg() call, so a "%3" inside a folder name is not taken for a place to fill.
QString recentText(int number, const QString& path, bool present)
{
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).fileName();
    QString text = QStringLiteral("&%1  %2   %3").arg(number).arg(folder, QDir::toNativeSeparators(path));
    if (!present)
        text += QStringLiteral("   (missing)");
    return text;
}

} // namespace

// The parameter is moved from before the body starts, so the body reads m_commands only.
StartPage::StartPage(QWidget* area, Commands commands) : QWidget(area), m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("StartPage"));
    setAccessibleName(QStringLiteral("Start page"));

    // A card in the window's own colours, so its text reads as well in a dark scheme as in a
    // light one; around it the document area's background shows.
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("StartPageCard"));
    m_card->setFrameShape(QFrame::StyledPanel);
    m_card->setBackgroundRole(QPalette::Window);
    m_card->setAutoFillBackground(true);
    m_card->setMaximumWidth(640);

    auto* heading = new QLabel(QStringLiteral("Tomekeep"), m_card);
    heading->setObjectName(QStringLiteral("lblStartHeading"));
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    heading->setFont(big);
    auto* intro = new QLabel(QStringLiteral("Open a catalogue to begin, or make a new one."), m_card);
    intro->setObjectName(QStringLiteral("lblStartIntro"));
    intro->setWordWrap(true);

    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(heading);
    layout->addWidget(intro);
    addCommand(layout, m_commands.open, QStringLiteral("cmdStartOpen"),
               QStringLiteral("A catalogue you keep: its file Tomekeep2000.mdb."));
    addCommand(layout, m_commands.newCatalogue, QStringLiteral("cmdStartNew"),
               QStringLiteral("An empty catalogue in a folder you choose."));
    addCommand(layout, m_commands.openDemo, QStringLiteral("cmdStartDemo"),
               QStringLiteral("About fifty real books, for a first look."));
    // The button opens the menu by itself, so no clicked connection is needed. setMenu() does not
    // take ownership: the menu still belongs to whoever passed it in.
    if (m_commands.import) {
        auto* import = new QCommandLinkButton(
            QStringLiteral("Import"),
            QStringLiteral("Books from a CSV file, or a catalogue kept as a Jet file."), m_card);
        import->setObjectName(QStringLiteral("cmdStartImport"));
        import->setMenu(m_commands.import);
        layout->addWidget(import);
    }

    m_recentBox = new QWidget(m_card);
    m_recentBox->setObjectName(QStringLiteral("StartPageRecent"));
    auto* recentLayout = new QVBoxLayout(m_recentBox);
    recentLayout->setContentsMargins(0, 8, 0, 0);
    auto* recentHeading = new QLabel(QStringLiteral("Recent catalogues"), m_recentBox);
    QFont bold = recentHeading->font();
    bold.setBold(true);
    recentHeading->setFont(bold);
    recentLayout->addWidget(recentHeading);
    // The entries have a layout of their own so that showRecent() can empty it without removing
    // the heading above.
    m_recentList = new QVBoxLayout;
    m_recentList->setSpacing(0);
    recentLayout->addLayout(m_recentList);
    layout->addWidget(m_recentBox);

    if (m_commands.reopenLast) {
        m_reopenLast = new QCheckBox(QStringLiteral("Open the last catalogue again at start"), m_card);
        m_reopenLast->setObjectName(QStringLiteral("chkReopenLast"));
        // Set before the connections exist, so copying the action's state does not echo back to
        // it.
        m_reopenLast->setChecked(m_commands.reopenLast->isChecked());
        connect(m_reopenLast, &QCheckBox::toggled, m_commands.reopenLast, &QAction::setChecked);
        // The box and the action follow each other. This does not loop, because setChecked() emits
        // toggled only when the state really changes.
        connect(m_commands.reopenLast, &QAction::toggled, m_reopenLast, &QCheckBox::setChecked);
        layout->addWidget(m_reopenLast);
    }

    auto* page = new QGridLayout(this);
    page->addWidget(m_card, 1, 1);
    // The card sits in the middle cell and the empty cells around it share the spare room. With
    // 300 pixels of height to spare, 100 go above the card and 200 below; the sides get equal
    // shares.
    page->setRowStretch(0, 1);
    page->setRowStretch(2, 2);
    page->setColumnStretch(0, 1);
    page->setColumnStretch(2, 1);

    area->installEventFilter(this);
    // The filter reports only later resizes, so the present size is taken here.
    setGeometry(area->rect());
}

// The label is the action's text without its mnemonic mark, "&Open" becoming "Open". It is copied
// once, so a later change of the action's text does not reach the button.
void StartPage::addCommand(QVBoxLayout* layout, QAction* action, const QString& name,
                           const QString& description)
{
    if (!action)
        return;
    auto* button = new QCommandLinkButton(QString(action->text()).remove(u'&'), description, m_card);
    button->setObjectName(name);
    connect(button, &QCommandLinkButton::clicked, action, &QAction::trigger);
    layout->addWidget(button);
}

void StartPage::showRecent(const QStringList& paths)
{
    // takeAt() returns null once the layout is empty. Deleting a layout item leaves its widget
    // alive, so both are deleted.
    while (QLayoutItem* item = m_recentList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int number = 1;
    for (const QString& path : paths) {
        const bool present = QFileInfo(path).isFile();
        auto* entry = new QPushButton(recentText(number, path, present), m_recentBox);
        entry->setObjectName(QStringLiteral("cmdRecent%1").arg(number));
        entry->setFlat(true);
        entry->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px;"));
        entry->setToolTip(QDir::toNativeSeparators(path));
        entry->setEnabled(present);
        // The path is captured by value, since the reference ends with the loop. Calling an empty
        // std::function would throw, hence the test.
        connect(entry, &QPushButton::clicked, this, [this, path] {
            if (m_commands.openRecent)
                m_commands.openRecent(path);
        });
        m_recentList->addWidget(entry);
        ++number;
    }
    // Hides the heading along with the list when there is nothing to show.
    m_recentBox->setVisible(!paths.isEmpty());
}

// The area already has its new size when the resize event arrives, so rect() is current. The event
// is passed on, not consumed, and the area handles it as usual.
bool StartPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
