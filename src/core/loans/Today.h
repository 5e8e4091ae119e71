#pragma once

#include <QDate>

// The day the loans are measured against: the wall clock's, unless a FixedDay holds another
// (the tests', so that "overdue" does not depend on when they run).
namespace Today {

QDate date();

// While it lives, date() is `day`.
class FixedDay final
{
public:
    explicit FixedDay(const QDate& day);
    ~FixedDay();
    FixedDay(const FixedDay&) = delete;
    FixedDay& operator=(const FixedDay&) = delete;

private:
    QDate m_before;
};

} // namespace Today
