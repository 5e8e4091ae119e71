#pragma once

#include "backup/Backups.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// Restore From Backup: the catalogue's copies, newest first, with the date and time each was
// made, why, its size and the number of books in it; a copy that is damaged is marked so and
// cannot be chosen. Accepting chooses the selected copy.
class dlgRestoreBackup final : public QDialog
{
    Q_OBJECT

public:
    explicit dlgRestoreBackup(const QString& cataloguePath, QWidget* parent = nullptr);

    // The chosen copy; empty when none is selected or the one selected is damaged.
    QString chosenPath() const;
    int copyCount() const { return int(m_entries.size()); }

private:
    QList<Backups::Entry> m_entries;
    QList<bool> m_whole; // per copy: read whole
    QTableWidget* m_list = nullptr;
    QPushButton* m_restore = nullptr;
};
