#pragma once

#include "store/Connection.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace TestSupport {

// Pins the United Kingdom locale and points the settings store at a fresh temporary folder.
// Call once from initTestCase().
void initEnvironment();

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
// Writes `bytes` as the whole content of the file at `path`; a file that cannot be opened fails
// the test.
void writeFile(const QString& path, const QByteArray& bytes);

// A catalogue file "Tomekeep2000.mdb" in its own temporary folder, removed with the object.
class TempCatalogue final
{
public:
    enum Content
    {
        Empty,
        Demo
    };
    explicit TempCatalogue(Content content = Empty);

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    QString connectionString() const;
    // A new open connection to the file.
    std::unique_ptr<Connection> connect() const;
    // Runs one statement on a connection of its own.
    void exec(const QString& statement, const QVariantList& values = {}) const;
    // The first column of the first row of a query (null when no row).
    QVariant scalar(const QString& query, const QVariantList& values = {}) const;
    // Adds a book with the given title (and publisher "UnKnown") and returns its BookID.
    int addBook(const QString& title, double price = 0.0, int year = 0) const;
    int addAuthor(const QString& firstName, const QString& surname) const;
    int addTopic(const QString& description, const QString& notes = QStringLiteral("Notes")) const;
    int addPublisher(const QString& name, const QString& place = {}) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Makes a file read-only for this process while the object lives: its mode without write
// permission, or, for the superuser whom modes do not stop, the file marked immutable
// (chattr +i). isReadOnly() is false where neither works; the test then cannot run.
class ReadOnlyFile final
{
public:
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool isReadOnly() const { return m_readOnly; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_readOnly = false;
};

// Answers the next modal dialog that opens (a message box or any dialog), from a timer,
// as a user would. Keep the object alive across the call that opens the dialog.
class ModalAnswerer final
{
public:
    // Presses the message box button for `answer` (MsgBox::OK, Cancel, Yes, No).
    explicit ModalAnswerer(int answer);
    // Hands the modal widget to `handler`, which must close it.
    explicit ModalAnswerer(std::function<void(QWidget*)> handler);
    ~ModalAnswerer();

    // Every message text answered so far, in order; an answerer handles as many boxes as open.
    QStringList texts() const { return *m_texts; }
    QStringList titles() const { return *m_titles; }
    QString text() const { return m_texts->isEmpty() ? QString() : m_texts->last(); }
    int count() const { return int(m_texts->size()); }

private:
    void start(std::function<void(QWidget*)> handler);
    std::shared_ptr<QStringList> m_texts = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> m_titles = std::make_shared<QStringList>();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The child of `parent` named `name`. A missing one ends the test program: no check on the
// screen could go on without it.
template <typename T = QWidget> T* requiredChild(const QObject* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// The names of `names`, in the order Tab reaches them from the first of them in `window`.
QStringList focusOrder(const QWidget* window, const QStringList& names);

// Presses the button of a message box that stands for `answer`.
void pressMessageBoxButton(QMessageBox* box, int answer);

// Answers a file dialog with a full path, as typed into its name box. (Selecting a file in
// another folder lets the dialog change its folder later and resolve the name against it.)
void acceptFileDialog(QFileDialog* dialog, const QString& path);

// Adds `count` books with long notes, so that the file spans hundreds of pages.
void fillBooks(const TempCatalogue& catalogue, int count);
// Zeroes 16 KiB in the middle of the file, as a failing disk or a cut copy does.
void damageMiddle(const QString& path);

// A small file system of its own (a tmpfs of `bytes`) mounted on a temporary folder while the
// object lives, to see what writers do when the disk is full. Mounting needs the superuser;
// isMounted() is false elsewhere and the test then cannot run.
class SmallDisk final
{
public:
    explicit SmallDisk(qint64 bytes = 256 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Fills the disk with a file of its own until no more than `free` bytes are left.
    void fill(qint64 free = 0);
    // Removes what fill() wrote.
    void empty();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// The SHA-256 of a file's bytes (of nothing when it cannot be read): proves a file unchanged.
QByteArray fileChecksum(const QString& path);

} // namespace TestSupport
