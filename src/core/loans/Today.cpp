/*
 * Supplies the current day from one shared slot; a valid day there overrides the wall clock.
 */
#include "Today.h"

namespace Today {
namespace {

QDate& fixed()
{
    static QDate day;
    return day;
}

} // namespace

QDate date()
{
    return fixed().isValid() ? fixed() : QDate::currentDate();
}

// Saves the day already held, so nested objects restore it in turn.
FixedDay::FixedDay(const QDate& day) : m_before(fixed())
{
    fixed() = day;
}

FixedDay::~FixedDay()
{
    fixed() = m_before;
}

} // namespace Today
