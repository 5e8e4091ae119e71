/*
 * Shows a small form with a name and a contact and hands back what was typed, without the spaces
 * around it. OK goes through the accept override, which keeps the form open while the name is
 * empty; the opener reads name and contact once exec has returned Accepted.
 */
#include "BorrowerDialog.h"

#include "window/MessageBox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

BorrowerDialog::BorrowerDialog(QWidget* parent, const QString& name, const QString& contact) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgBorrower"));
    setWindowTitle(name.isEmpty() ? QStringLiteral("New Borrower") : QStringLiteral("Borrower"));
    m_name = new QLineEdit(name, this);
    m_name->setObjectName(QStringLiteral("txtBorrowerName"));
    m_name->setMaxLength(100);
    m_contact = new QLineEdit(contact, this);
    m_contact->setObjectName(QStringLiteral("txtBorrowerContact"));
    m_contact->setMaxLength(250);
    m_contact->setPlaceholderText(QStringLiteral("telephone, e-mail or address (optional)"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so OK runs the override below with its check of the name.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("&Name:"), m_name);
    layout->addRow(QStringLiteral("&Contact:"), m_contact);
    layout->addRow(buttons);
    setMinimumWidth(380);
}

QString BorrowerDialog::name() const
{
    return m_name->text().trimmed();
}

QString BorrowerDialog::contact() const
{
    return m_contact->text().trimmed();
}

void BorrowerDialog::accept()
{
    // The trimmed name is tested, so one made only of spaces is refused too.
    if (name().isEmpty()) {
        MsgBox::show(this, QStringLiteral("Please enter the borrower's name."), MsgBox::Ok,
                     MsgBox::Exclamation, windowTitle());
        m_name->setFocus();
        return;
    }
    QDialog::accept();
}
