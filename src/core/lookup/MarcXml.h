#pragma once

#include "lookup/BookFacts.h"

#include <QByteArray>

// Library catalogue records in MARC 21 XML (the Library of Congress's MARCXML, also what the
// national libraries' SRU services answer with), read into the facts the catalogue keeps:
// 245 title, 100/700 authors, 260/264 publisher, place and year, 300 pages and illustrations,
// 650 subjects, 250 edition, 490 series, 020 ISBN.
namespace MarcXml {

// Every MARC record in `xml` with a title, whether bare, in a <collection> or inside an SRU
// answer; the problem says why the text is not XML, or is the SRU service's own diagnostic
// ("Unsupported index").
FoundBooks read(const QByteArray& xml);

} // namespace MarcXml
