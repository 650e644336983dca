#pragma once

#include <QByteArrayView>
#include <QList>

#include <utility>

// Cuts a JSON array's text into runs of whole elements, so that the runs can be parsed apart
// (each as "[" + run + "]") and their elements put back in order.
namespace JsonArrayRuns {

// The byte ranges [first, second) of about `parts` runs, cut at commas between the array's own
// elements, each run at least size / parts bytes long except the last. Strings are followed to
// their closing quote, so brackets and commas inside them do not count. Empty when the text is
// not one array with nothing but white space around it, as far as this scan can tell: a text it
// accepts may still be invalid JSON, which a run's parse then finds.
QList<std::pair<qsizetype, qsizetype>> cut(QByteArrayView text, int parts);

} // namespace JsonArrayRuns
