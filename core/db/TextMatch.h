#pragma once

#include <QString>

#include "Dialect.h"

namespace vespo {

// Text comparisons whose SQL differs between engines, for the request lists' order
// and the search: byte-wise text for text functions, and prefix look-ups that
// ignore case and that an index can serve.
class TextMatch
{
  public:
    // The expression compared byte by byte: PostgreSQL's case-blind collation allows
    // no text functions; elsewhere the expression itself.
    static QString plain(const Dialect& dialect, const QString& expression);

    // A test with one parameter, prefixPattern(text): the column's text begins with
    // the text, case ignored, in a form that an index on prefixIndexKey(column) serves.
    static QString prefixMatch(const Dialect& dialect, const QString& column);
    static QString prefixIndexKey(const Dialect& dialect, const QString& column);
    static QString prefixPattern(const Dialect& dialect, const QString& text);
    // "<expression> LIKE ? ESCAPE ...": the column contains containsPattern(text), case ignored.
    static QString containsMatch(const Dialect& dialect, const QString& expression);
    static QString containsPattern(const QString& text);

    // "CREATE INDEX <name> ON <table> (<key>)" for a key that may be an expression.
    static QString createKeyIndex(const Dialect& dialect, const QString& name, const QString& table,
                                  const QString& key);

    // The text with LIKE's wildcards and its escape character escaped.
    static QString likeEscaped(const QString& text);
};

} // namespace vespo
