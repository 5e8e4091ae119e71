/*
 * Rewrites the `&` joins of a statement as SQLite's `||` by splitting the text into atoms and
 * putting them together again. toSqlite() starts rewrite() on the whole statement; rewrite() gets
 * its atoms from atomsOf(), which calls rewrite() again for the inside of a parenthesised group.
 * They share one position in the text, which moves only forward: an inner call leaves it past its
 * closing parenthesis, and the outer one reads on from there. quoted() stands apart and builds
 * literals.
 */
#include "SqlDialect.h"

#include <QStringList>

namespace SqlDialect {
namespace {

enum class AtomKind
{
    Space,
    // Whatever is read as one piece beside a `&`: a name, number, literal, call or group. Keywords
    // are read as operands too.
    Operand,
    Ampersand,
    Other
};

struct Atom
{
    AtomKind kind;
    QString text;
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$';
}

// Reads a quoted run starting at `pos` (quote doubled inside stands for itself).
qsizetype quotedEnd(const QString& s, qsizetype pos)
{
    const QChar quote = s[pos];
    qsizetype i = pos + 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            // In 'O''Brien' the inner pair is stepped over and the last quote ends the run. A
            // back-quote has no doubled form here: the next one ends the name.
            if (i + 1 < s.size() && s[i + 1] == quote && quote != u'`') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

QString rewrite(const QString& s, qsizetype& pos, bool insideParens);

// Splits the text into atoms; a parenthesised group is one operand, rewritten inside.
QList<Atom> atomsOf(const QString& s, qsizetype& pos, bool insideParens)
{
    QList<Atom> atoms;
    while (pos < s.size()) {
        const QChar c = s[pos];
        // The parenthesis is left for rewrite() to step over; outside a group it is kept as an
        // ordinary character.
        if (c == u')' && insideParens)
            break;
        if (c.isSpace()) {
            const qsizetype start = pos;
            while (pos < s.size() && s[pos].isSpace())
                ++pos;
            atoms.append({AtomKind::Space, s.mid(start, pos - start)});
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[' || isNameChar(c)) {
            // A name chain such as tblAuthor.`Name` or a literal, optionally a call f(...).
            const qsizetype start = pos;
            while (pos < s.size()) {
                const QChar d = s[pos];
                if (d == u'\'' || d == u'"' || d == u'`') {
                    pos = quotedEnd(s, pos);
                } else if (d == u'[') {
                    const qsizetype close = s.indexOf(u']', pos);
                    pos = close < 0 ? s.size() : close + 1;
                } else if (isNameChar(d)) {
                    ++pos;
                } else {
                    break;
                }
            }
            QString text = s.mid(start, pos - start);
            // Only a parenthesis directly after the name makes a call: `trim(a)` is one operand,
            // but in `in (1)` the group is an atom of its own.
            if (pos < s.size() && s[pos] == u'(') {
                ++pos;
                text += u'(' + rewrite(s, pos, true) + u')';
            }
            atoms.append({AtomKind::Operand, text});
        } else if (c == u'(') {
            ++pos;
            atoms.append({AtomKind::Operand, u'(' + rewrite(s, pos, true) + u')'});
        } else if (c == u'&') {
            ++pos;
            atoms.append({AtomKind::Ampersand, QStringLiteral("&")});
        } else {
            ++pos;
            atoms.append({AtomKind::Other, QString(c)});
        }
    }
    return atoms;
}

AtomKind neighbourKind(const QList<Atom>& atoms, qsizetype i, int step)
{
    // Spaces are skipped, so `a&b` and `a & b` find the same neighbours; Space as the answer means
    // there is none.
    for (qsizetype j = i + step; j >= 0 && j < atoms.size(); j += step) {
        if (atoms[j].kind != AtomKind::Space)
            return atoms[j].kind;
    }
    return AtomKind::Space;
}

QString rewrite(const QString& s, qsizetype& pos, bool insideParens)
{
    const QList<Atom> atoms = atomsOf(s, pos, insideParens);
    if (insideParens && pos < s.size())
        ++pos; // the closing parenthesis
    QString out;
    out.reserve(s.size() + 16);
    for (qsizetype i = 0; i < atoms.size(); ++i) {
        const Atom& atom = atoms[i];
        if (atom.kind == AtomKind::Ampersand) {
            out += QStringLiteral("||");
        } else if (atom.kind == AtomKind::Operand && (neighbourKind(atoms, i, -1) == AtomKind::Ampersand ||
                                                      neighbourKind(atoms, i, +1) == AtomKind::Ampersand)) {
            // An operand between two joins is wrapped once: `a & b & c` gives ifnull(a,'') ||
            // ifnull(b,'') || ifnull(c,'').
            out += QStringLiteral("ifnull(") + atom.text + QStringLiteral(",'')");
        } else {
            out += atom.text;
        }
    }
    return out;
}

} // namespace

QString toSqlite(const QString& statement)
{
    if (!statement.contains(u'&'))
        return statement;
    qsizetype pos = 0;
    return rewrite(statement, pos, false);
}

QString quoted(const QString& text)
{
    // Quotes are doubled before a NUL is replaced, because the replacement brings quotes of its
    // own that must stay single. The parentheses keep the joined parts one value beside other
    // operators.
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    // SQLite's tokenizer stops at a NUL character: one inside the text joins in as char(0).
    if (doubled.contains(QChar(0)))
        return QStringLiteral("('") + doubled.replace(QChar(0), QStringLiteral("' || char(0) || '")) +
               QStringLiteral("')");
    return u'\'' + doubled + u'\'';
}

} // namespace SqlDialect
