#include "frmOpen.h"

#include "CatalogueFile.h"
#include "ExchangeCommands.h"
#include "FileSystem.h"
#include "JetCatalogueOpen.h"
#include "MDIForm1.h"
#include "ProgramFiles.h"
#include "backup/Backups.h"
#include "books/frmBookMaintenance.h"
#include "jet/JetFile.h"
#include "search/frmBookListing.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "store/KeptThreads.h"
#include "window/BasRoutines.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// One title for the wrong name, missing file and failed open messages.
const QString openErrorTitle = QStringLiteral("Database Open Error");

// The book screen that follows an open, and the list a user asks for next, read their rows
// while the file is checked and the open's messages wait.
void beginScreenReads(BegunReads& reads, const QString& connectionString)
{
    frmBookMaintenance::beginReads(reads, connectionString);
    frmBookListing::beginRead(reads, connectionString);
}

} // namespace

frmOpen::frmOpen(QWidget* parent)
    : ChildWindow(QStringLiteral("frmOpen"), QStringLiteral("Open Book Catalogue"), parent)
{
    setTag(QStringLiteral("Ignore"));
    setFixedBorder(true);

    m_label = new QLabel(QStringLiteral("Database Location:"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_txtDataBase = new QLineEdit(this);
    m_txtDataBase->setObjectName(QStringLiteral("txtDataBase"));
    m_txtDataBase->setToolTip(
        QStringLiteral("Type location ofcatalogue here or click the elipse button on the right"));
    m_txtDataBase->setMinimumWidth(420);
    m_cmdFind = new QPushButton(QStringLiteral("..."), this);
    m_cmdFind->setObjectName(QStringLiteral("cmdFind"));
    m_cmdFind->setFixedWidth(32);
    m_cmdOpen = new QPushButton(QStringLiteral("Open"), this);
    m_cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    m_cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("Exit"), ButtonRole::Exit);
    m_cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(m_cmdHelp, helpContextId());

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0, 1, 2);
    layout->addWidget(m_txtDataBase, 1, 0);
    layout->addWidget(m_cmdFind, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOpen);
    buttons->addWidget(m_cmdExit);
    buttons->addWidget(m_cmdHelp);
    layout->addLayout(buttons, 2, 0, 1, 2);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each call places its second widget right after its first, so the pairs must follow the
    // chain: Exit, path box, "...", Open, Help.
    setTabOrder(m_cmdExit, m_txtDataBase);
    setTabOrder(m_txtDataBase, m_cmdFind);
    setTabOrder(m_cmdFind, m_cmdOpen);
    setTabOrder(m_cmdOpen, m_cmdHelp);
    // Focus given to the window goes to Exit, the head of that chain.
    setFocusProxy(m_cmdExit);

    m_txtDataBase->setText(proposedPath());
    blockTyping(m_txtDataBase);
    // Without the filter, eventFilter would not see the box's focus changes and the focus would
    // not return to it after a wrong name.
    m_txtDataBase->installEventFilter(this);

    connect(m_cmdFind, &QPushButton::clicked, this, &frmOpen::findClicked);
    connect(m_cmdOpen, &QPushButton::clicked, this, &frmOpen::openClicked);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmOpen::close);
}

// Only joins folder and file name; whether the file exists is found out when Open is pressed.
QString frmOpen::proposedPath()
{
    // Beside the program; an installed program's catalogue is in the user's data folder.
    return ProgramFiles::catalogueFolder() + QStringLiteral("/") +
           QLatin1String(CurrentCatalogue::catalogueFileName);
}

// Leaving the path box for Open validates its text (the other buttons do not validate). The
// check itself runs with Open's click, so the message is shown once; the focus then goes
// back to the box.
bool frmOpen::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has already moved the focus when it sends FocusOut, so focusWidget() names the widget
    // that receives it. Going to any other widget clears the flag, as does coming back to the box.
    if (watched == m_txtDataBase && event->type() == QEvent::FocusOut)
        m_leftPathBoxForOpen = QApplication::focusWidget() == m_cmdOpen;
    else if (watched == m_txtDataBase && event->type() == QEvent::FocusIn)
        m_leftPathBoxForOpen = false;
    // The filter only watches: the events go on to the base class, so the box still handles its
    // focus as usual.
    return ChildWindow::eventFilter(watched, event);
}

void frmOpen::showIncorrectName(QWidget* parent)
{
    MsgBox::show(parent,
                 MsgBox::lines({QStringLiteral("Incorrect database name. "),
                                QStringLiteral("Please try again or 'Exit'")}),
                 MsgBox::Ok, MsgBox::NoIcon, openErrorTitle);
}

void frmOpen::findClicked()
{
    QFileDialog dialog(this, QString(), ProgramFiles::catalogueFolder(),
                       QStringLiteral("Database Files (*.mdb)"));
    dialog.setObjectName(QStringLiteral("cdgOpenDatabase"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    // A wrong name is told at once, yet the chosen path still goes into the box. The check that
    // decides is the one in openCatalogue.
    if (QFileInfo(chosen).fileName() != QLatin1String(CurrentCatalogue::catalogueFileName))
        showIncorrectName(this);
    m_txtDataBase->setText(chosen);
}

void frmOpen::openClicked()
{
    QString path = m_txtDataBase->text();
    const bool opened = openCatalogue(this, path);
    // Written back on failure too: if a Jet file was converted but the result could not be opened,
    // the box shows the converted file.
    m_txtDataBase->setText(path);
    if (!opened) {
        // The focus returns to the box only for a wrong name, and only if the user came to Open
        // straight from it. After other failures it is left alone.
        if (!CatalogueFile::hasCatalogueName(path) && m_leftPathBoxForOpen)
            m_txtDataBase->setFocus(Qt::OtherFocusReason);
        return;
    }
    MsgBox::show(this, QStringLiteral("Tomekeep Sucessfully opened"), MsgBox::Ok, MsgBox::NoIcon,
                 QLatin1String(MDIForm1::title));
    // The main window hears of the new catalogue before this window closes; without a main window
    // only the closing remains.
    if (MDIForm1* main = MDIForm1::instance())
        main->catalogueOpened();
    close();
}

bool frmOpen::openCatalogue(QWidget* parent, QString& path)
{
    if (!CatalogueFile::hasCatalogueName(path)) {
        showIncorrectName(parent);
        return false;
    }
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile()) {
        MsgBox::show(parent,
                     MsgBox::lines({QStringLiteral("Database does not exist!"),
                                    QStringLiteral("Please try again or 'Exit'")}),
                     MsgBox::Ok, MsgBox::NoIcon, openErrorTitle);
        return false;
    }
    // A catalogue kept by the classic program as a Jet file opens once converted.
    if (JetFile::isJet(path)) {
        const QString converted = JetCatalogueOpen::offerConversion(parent, path);
        if (converted.isEmpty())
            return false;
        path = converted;
    }
    MDIForm1* const main = MDIForm1::instance();
    // Whether today's backup copy is still to be made, looked up beside the open's own work.
    std::future<bool> dailyCopyDue;
    try {
        // The book screen that follows the open makes its controls while the file is checked.
        CatalogueFile::open(path, beginScreenReads, [main, &dailyCopyDue, path] {
            dailyCopyDue = KeptThreads::run([path] { return Backups::dailyCopyDue(path); });
            if (main)
                main->prepareBookScreen();
        });
    } catch (const DbError& error) {
        if (main)
            main->dropPreparedBookScreen();
        const QString reason = error.number == DbError::InvalidFormat
                                   ? QStringLiteral("The file is not a Tomekeep catalogue:")
                                   : QStringLiteral("The catalogue could not be opened:");
        const QString text =
            MsgBox::lines({reason, path, error.description, QStringLiteral("Please try again or 'Exit'")});
        if (error.number != DbError::Damaged || !main) {
            MsgBox::show(parent, text, MsgBox::Ok, MsgBox::Exclamation, openErrorTitle);
            return false;
        }
        // A damaged catalogue is restored without being opened: from here, or from the File
        // menu while no other catalogue is open.
        main->setRefusedCatalogue(path);
        if (MsgBox::showOffering(parent, text, QStringLiteral("Restore From Backup…"), MsgBox::Exclamation,
                                 openErrorTitle)) {
            // Once this open has returned: the restore closes every window, the open screen too.
            QTimer::singleShot(0, main, [main] { ExchangeCommands::restoreBackup(*main); });
        }
        return false;
    }
    // Opened all the same, to look at, print and export; told once here, and each refused
    // change says so again.
    if (!FileSystem::canWrite(path))
        MsgBox::show(parent, Connection::readOnlyText(path), MsgBox::Ok, MsgBox::Information,
                     QLatin1String(MDIForm1::title));
    ExchangeCommands::backUpOnFirstOpenOfDay(parent, dailyCopyDue.valid() ? dailyCopyDue.get()
                                                                          : Backups::dailyCopyDue(path));
    return true;
}
