#include "TestSupport.h"

#include "catalogue/CatalogueGenerator.h"
#include "store/CurrentCatalogue.h"
#include "store/Schema.h"
#include "window/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace TestSupport {

void initEnvironment()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Static, so that the folder outlasts this call and settings can be written to it until the
    // program ends.
    static QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QStandardPaths::setTestModeEnabled(true);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

ReadOnlyFile::ReadOnlyFile(const QString& path) : m_path(path)
{
    const QByteArray file = QFile::encodeName(path);
    if (::geteuid() == 0)
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    else
        ::chmod(file.constData(), 0444);
    // Measured rather than inferred from chattr or chmod, either of which can fail on some file
    // systems.
    m_readOnly = ::access(file.constData(), W_OK) != 0;
}

// Undoes whichever means the constructor used. Without the chattr -i even the superuser could not
// delete the file, nor the temporary folder around it.
ReadOnlyFile::~ReadOnlyFile()
{
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    else
        ::chmod(QFile::encodeName(m_path).constData(), 0644);
}

TempCatalogue::TempCatalogue(Content content)
{
    m_path = QDir(m_dir.path()).filePath(QString::fromLatin1(CurrentCatalogue::catalogueFileName));
    Schema::createCatalogue(m_path, QStringLiteral("Test Catalogue"));
    if (content == Demo) {
        auto connection = connect();
        CatalogueGenerator::fillDemo(*connection);
    }
}

QString TempCatalogue::connectionString() const
{
    return CurrentCatalogue::connectionStringFor(m_path);
}

std::unique_ptr<Connection> TempCatalogue::connect() const
{
    auto connection = std::make_unique<Connection>(connectionString());
    connection->open();
    return connection;
}

void TempCatalogue::exec(const QString& statement, const QVariantList& values) const
{
    connect()->execute(statement, values);
}

QVariant TempCatalogue::scalar(const QString& query, const QVariantList& values) const
{
    // Declared before the query, so that the query is destroyed first and the connection is still
    // there when it goes.
    auto connection = connect();
    QSqlQuery rows = connection->select(query, values);
    return rows.next() ? rows.value(0) : QVariant();
}

namespace {

// SQLite keeps last_insert_rowid() per connection, so the insert and the select must share one;
// going through exec() and scalar() would lose the number.
int insertAndReturnId(const TempCatalogue& catalogue, const QString& statement, const QVariantList& values)
{
    auto connection = catalogue.connect();
    connection->execute(statement, values);
    QSqlQuery last = connection->select(QStringLiteral("select last_insert_rowid()"));
    last.next();
    return last.value(0).toInt();
}

} // namespace

int TempCatalogue::addBook(const QString& title, double price, int year) const
{
    return insertAndReturnId(
        *this,
        QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, BookCover,"
                       " BookCondition, BookPrice, BookWhenPublished, BookPagesText)"
                       " values (?, 1, 'Soft Back', 'Good', ?, ?, 100)"),
        {title, price, year});
}

int TempCatalogue::addAuthor(const QString& firstName, const QString& surname) const
{
    return insertAndReturnId(
        *this, QStringLiteral("insert into tblAuthor (AuthorFirstName, AuthorSurname) values (?, ?)"),
        {firstName, surname});
}

int TempCatalogue::addTopic(const QString& description, const QString& notes) const
{
    return insertAndReturnId(
        *this, QStringLiteral("insert into tblTopic (TopicDescription, TopicNotes) values (?, ?)"),
        {description, notes});
}

int TempCatalogue::addPublisher(const QString& name, const QString& place) const
{
    // An empty place is stored as null, not as an empty string.
    return insertAndReturnId(
        *this, QStringLiteral("insert into tblPublisher (PublisherName, PublisherPlace) values (?, ?)"),
        {name, place.isEmpty() ? QVariant() : QVariant(place)});
}

void fillBooks(const TempCatalogue& catalogue, int count)
{
    auto connection = catalogue.connect();
    // One transaction for all rows, which spares SQLite a commit to disk for each insert.
    connection->inTransaction([&] {
        for (int i = 0; i < count; ++i)
            connection->execute(
                QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, BookNotes)"
                               " values (?, 1, ?)"),
                {QStringLiteral("Book %1").arg(i, 5, 10, QLatin1Char('0')), QString(400, QLatin1Char('n'))});
    });
}

void damageMiddle(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Rounded down to a multiple of 4096: a file of 1000000 bytes gives 500000 / 4096 = 122, so
    // the zeros start at 499712. The file should hold at least 32 KiB, or the 16 KiB written here
    // can run past its end and lengthen it.
    const qint64 middle = (file.size() / 2) / 4096 * 4096;
    QVERIFY(file.seek(middle));
    QCOMPARE(file.write(QByteArray(16 * 1024, '\0')), qint64(16 * 1024));
}

SmallDisk::SmallDisk(qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes);
    m_mounted = m_dir.isValid() && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                                           options.constData()) == 0;
}

// Runs before m_dir removes its folder, which could not be deleted while it is a mount point.
// MNT_DETACH lets the unmount succeed even if a file on the disk is still open.
SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill(qint64 free)
{
    QFile filler(filePath(QStringLiteral("filler")));
    // Append lets a later call add to the same filler, and Unbuffered makes each write reach the
    // disk before statvfs() measures it again.
    if (!filler.open(QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    struct statvfs disk
    {
    };
    while (::statvfs(QFile::encodeName(path()).constData(), &disk) == 0 &&
           qint64(disk.f_bavail) * qint64(disk.f_frsize) > free) {
        // The last block is cut to what is left. With 16384 bytes available and free at 10000,
        // left is 6384, so 4096 bytes go first and then 2288. A write that fails ends the loop, as
        // on a disk already full.
        const qint64 left = qint64(disk.f_bavail) * qint64(disk.f_frsize) - free;
        if (filler.write(block.constData(), std::min<qint64>(left, block.size())) <= 0)
            break;
    }
}

void SmallDisk::empty()
{
    QFile::remove(filePath(QStringLiteral("filler")));
}

QByteArray fileChecksum(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

void acceptFileDialog(QFileDialog* dialog, const QString& path)
{
    // "fileNameEdit" is the name box of Qt's own dialog; selectFile() serves where there is none.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    else
        dialog->selectFile(path);
    // Called by name because accept() is protected in QFileDialog.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

QStringList focusOrder(const QWidget* window, const QStringList& names)
{
    QStringList reached;
    if (names.isEmpty())
        return reached;
    QWidget* const first = requiredChild<QWidget>(window, names.first());
    QWidget* next = first;
    // The focus chain is a ring, so the walk ends on coming back to the first widget, or sooner
    // once every name is found. A name that is not in the ring is left out of the result.
    do {
        if (names.contains(next->objectName()) && !reached.contains(next->objectName()))
            reached << next->objectName();
        next = next->nextInFocusChain();
    } while (next != first && reached.size() < names.size());
    return reached;
}

void pressMessageBoxButton(QMessageBox* box, int answer)
{
    QMessageBox::StandardButton button = QMessageBox::Ok;
    switch (answer) {
    case MsgBox::Cancel:
        button = QMessageBox::Cancel;
        break;
    case MsgBox::Yes:
        button = QMessageBox::Yes;
        break;
    case MsgBox::No:
        button = QMessageBox::No;
        break;
    default:
        break;
    }
    // MsgBox::OK and unlisted answers look for the Ok button. A box without the wanted button gets
    // its first one pressed, so that it still closes and the test does not hang.
    QAbstractButton* target = box->button(button);
    if (!target)
        target = box->buttons().value(0);
    if (target)
        target->click();
}

ModalAnswerer::ModalAnswerer(int answer)
{
    start([answer](QWidget* widget) {
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            pressMessageBoxButton(box, answer);
        else
            widget->close();
    });
}

ModalAnswerer::ModalAnswerer(std::function<void(QWidget*)> handler)
{
    start(std::move(handler));
}

// Only lowers the flag; the timer sees it on its next tick and deletes itself.
ModalAnswerer::~ModalAnswerer()
{
    *m_alive = false;
}

void ModalAnswerer::start(std::function<void(QWidget*)> handler)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // The lambda holds shared copies of the logs and the flag, not a pointer to this object, so a
    // tick after the answerer's end touches nothing destroyed.
    QObject::connect(
        timer, &QTimer::timeout, timer,
        [timer, handler = std::move(handler), texts = m_texts, titles = m_titles, alive = m_alive] {
            if (!*alive) {
                timer->deleteLater();
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            // Recorded before the handler runs, since closing may destroy the dialog. A dialog
            // that is no message box puts its title in both lists, which keeps them equally long.
            // One left open by the handler is recorded and handed over again on the next tick.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts->append(box->text());
                titles->append(box->windowTitle());
            } else {
                texts->append(modal->windowTitle());
                titles->append(modal->windowTitle());
            }
            handler(modal);
        });
    timer->start();
}

} // namespace TestSupport
