/*
 * Decides whether the program runs from an installed prefix and, if it does, copies the catalogues
 * into the user's folder. installedDataFolder() makes the decision and the other functions ask it;
 * an empty answer means that the program's own folder is used and nothing is copied. The overloads
 * without parameters pass in the running program's folder and the user's.
 */
#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramFiles {

namespace {

bool copyOnce(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        return true;
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    // Written beside its place and renamed, so that a copy cut short is never taken for a
    // catalogue.
    const QString part = to + QStringLiteral(".part");
    // QFile::copy() does not overwrite, so a part left by a run cut short would otherwise block
    // later copies.
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return false;
    // The installed file is read-only; the user's copy is theirs to change.
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // QFile::rename() does not overwrite either: if `to` has appeared meanwhile, this fails and
    // the part is removed.
    if (!QFile::rename(part, to)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

QString installedDataFolder(const QString& programFolder)
{
    const QDir program(programFolder);
    if (program.exists(QLatin1String(catalogueFileName)))
        return {};
    // For a program in /usr/bin this gives /usr/share/tomekeep.
    const QString data = QDir::cleanPath(program.filePath(QStringLiteral("../share/tomekeep")));
    if (!QFileInfo::exists(QDir(data).filePath(QLatin1String(catalogueFileName))))
        return {};
    return data;
}

QString catalogueFolder(const QString& programFolder, const QString& userDataFolder)
{
    return installedDataFolder(programFolder).isEmpty() ? programFolder : userDataFolder;
}

bool prepareUserCatalogues(const QString& programFolder, const QString& userDataFolder)
{
    const QString installed = installedDataFolder(programFolder);
    if (installed.isEmpty())
        return true;
    const QString name = QLatin1String(catalogueFileName);
    const QDir from(installed);
    const QDir to(userDataFolder);
    bool copied = copyOnce(from.filePath(name), to.filePath(name));
    // The demo is optional. copyOnce() stands before `&& copied`, so the demo is tried even when
    // the first copy failed.
    if (from.exists(QStringLiteral("demo/") + name))
        copied = copyOnce(from.filePath(QStringLiteral("demo/") + name),
                          to.filePath(QStringLiteral("demo/") + name)) &&
                 copied;
    return copied;
}

QString userDataFolder()
{
    // The path contains the application name, which main() sets first.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString catalogueFolder()
{
    return catalogueFolder(QCoreApplication::applicationDirPath(), userDataFolder());
}

bool prepareUserCatalogues()
{
    return prepareUserCatalogues(QCoreApplication::applicationDirPath(), userDataFolder());
}

} // namespace ProgramFiles
