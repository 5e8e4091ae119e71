#pragma once

#include <QList>
#include <QString>

// A person's name as the catalogue keeps it: surname, and forenames apart.
struct AuthorName
{
    QString surname;
    QString forenames;

    // "Tolkien, J. R. R." is kept as written; "J. R. R. Tolkien" is turned round; particles
    // that begin a surname stay with it ("Ludwig van Beethoven" -> "van Beethoven", "Ludwig");
    // a generation ("Jr.", "III") follows the forenames ("King", "Martin Luther, Jr."); two
    // Spanish or Portuguese surnames stay together ("Gabriel García Márquez" -> "García
    // Márquez", "Gabriel"). A single word is a surname.
    static AuthorName split(const QString& name);
    // Several people's names in one text, each split as split() does: "Pratchett, Terry & Gaiman,
    // Neil", "Terry Pratchett and Neil Gaiman", "Tolkien, J. R. R.; Tolkien, Christopher", and
    // "Ellen Blackstone, Emily Poole" (commas between names of more than one word each).
    static QList<AuthorName> splitList(const QString& names);

    // "Tolkien, J. R. R.", or the surname alone.
    QString sortForm() const;
    // Whether `other` may be the same person: the same surname, and forenames that agree as far
    // as both go, initials standing for names ("J.R.R." matches "John Ronald Reuel").
    bool mayBe(const AuthorName& other) const;
};
