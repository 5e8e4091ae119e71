#pragma once

#include <QDialog>

class QLineEdit;

// A borrower's name and contact details, for a new borrower or one being changed. It stores
// nothing itself: whoever opened it writes what was accepted.
class BorrowerDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit BorrowerDialog(QWidget* parent = nullptr, const QString& name = {}, const QString& contact = {});

    QString name() const;
    QString contact() const;

    void accept() override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_contact = nullptr;
};
