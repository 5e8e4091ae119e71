#pragma once

#include <QString>

// The screens write their statements in the catalogue's classic dialect: back-quoted
// names, `&` joining strings (a null joins as empty text), True/False, `like` with `%`.
// SQLite accepts all of it except `&`, which is rewritten here.
namespace SqlDialect {

// Rewrites `a & b` as `ifnull(a,'') || ifnull(b,'')`; every other character is kept.
QString toSqlite(const QString& statement);

// Quotes a text value as a string literal, doubling any embedded quote; a NUL character in it
// is joined in as char(0), which a literal cannot hold.
QString quoted(const QString& text);

} // namespace SqlDialect
